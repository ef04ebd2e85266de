// The Workflow page of an issue window opened without a server on a
// prepared issue: the event rows, the last event's notes by field
// security, and the whole status text after an event change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>

#include <memory>
#include <string>

#include "client/issues/defect_pages.h"
#include "client/issues/defect_tables.h"
#include "client/issues/defect_tables_test_support.h"
#include "client/issues/defect_view_window.h"
#include "client/issues/issue_window_test_suite.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/message_box_recorder.h"
#include "common/registry/program_keys.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace nb_defect_view_events_test {

using nb_defect_tables_test::AddIssueEvent;
using nb_defect_tables_test::kTableAssign;
using nb_defect_tables_test::kTableResolve;

class DefectViewEventsTest : public NBIssueWindowSuite<> {
protected:
    // An add window (setting kind 1) on a copy of the issue.
    CDefectView& Open(CDefect& issue) {
        m_pWindow = new CDefectViewWindow(m_project.Doc());
        EXPECT_TRUE(m_pWindow->Open());
        m_pWindow->SetExtraData(nullptr);
        m_pWindow->Setup(m_project.Doc(), kItemModeAddOnce, nullptr, 0, false, &issue);
        m_project.Doc().GetWindowManager()->AddWindow(m_pWindow);
        QApplication::processEvents();
        return m_pWindow->View();
    }
    // On the Workflow page: the Detail page's reproduced menu shares the table's id.
    template <class T>
    T* PageControl(int32_t id) {
        QWidget* page = m_pWindow->View().GetWorkflowPage();
        return page ? qobject_cast<T*>(NBFindControl(page, id)) : nullptr;
    }

    nb_defect_tables_test::TablesDocument m_project;
    CDefectViewWindow* m_pWindow = nullptr;
};

TEST_F(DefectViewEventsTest, LastEventSelectedAndItsNotesShownByFieldSecurity) {
    CDefect issue;
    AddIssueEvent(issue, kTableAssign, 1, CHVDate(2026, 6, 1))->SetNotes("First\r\nlook");
    AddIssueEvent(issue, kTableResolve, 2, CHVDate(2026, 6, 2))->SetNotes("Secret");
    CDefectView& view = Open(issue);
    ASSERT_NE(view.GetWorkflowPage(), nullptr);
    auto* table = PageControl<CDefectEventTable>(kIdDefectEventTable);
    auto* notes = PageControl<QPlainTextEdit>(kIdDefectNotes);
    QWidget* label = PageControl<QWidget>(kIdDefectNotesLabel);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(label, nullptr);

    // The rows are the window's own copy of the issue, never the caller's.
    ASSERT_EQ(table->GetItemCount(), 2);
    EXPECT_EQ(table->GetEventAt(1), view.GetDefect()->GetEvent(2));
    EXPECT_NE(table->GetEventAt(1), issue.GetEvent(2));
    EXPECT_EQ(table->GetSelectedIndex(), 1);
    // Resolve's notes are hidden in the add modes: label and box go.
    EXPECT_FALSE(view.IsEventNotesVisible(table->GetEventAt(1)));
    EXPECT_TRUE(view.IsEventNotesVisible(table->GetEventAt(0)));
    EXPECT_FALSE(view.IsEventNotesVisible(nullptr));
    EXPECT_TRUE(label->isHidden());
    EXPECT_TRUE(notes->isHidden());
    EXPECT_TRUE(notes->toPlainText().isEmpty());

    // Without the Resolve event the Assign notes show, line ends and all.
    view.GetDefect()->RemoveEvent(2);
    view.RefreshEventList();
    ASSERT_EQ(table->GetItemCount(), 1);
    EXPECT_EQ(table->GetSelectedIndex(), 0);
    EXPECT_FALSE(label->isHidden());
    EXPECT_FALSE(notes->isHidden());
    EXPECT_EQ(notes->toPlainText().toStdString(), "First\nlook");

    // No events: the box is emptied.
    view.GetDefect()->RemoveEvent(1);
    view.RefreshEventList();
    EXPECT_EQ(table->GetItemCount(), 0);
    EXPECT_TRUE(notes->toPlainText().isEmpty());
}

TEST_F(DefectViewEventsTest, AnEventChangeShowsTheWholeStatus) {
    CDefect issue;
    issue.SetCurrentState(2);
    CDefectView& view = Open(issue);
    auto* status = NBFindControl(&view, kIdDefectStatus);
    ASSERT_NE(status, nullptr);
    CNBString whole;
    view.GetDefect()->GetFieldValueAsStringForProject(6, whole, m_project.Doc().GetLookup());
    ASSERT_FALSE(whole.IsEmpty());
    status->resize(12, status->height());
    view.RefreshEventList();
    EXPECT_EQ(status->property("text").toString(), NBToQString(whole));
}

}  // namespace nb_defect_view_events_test
