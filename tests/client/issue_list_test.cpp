// The issue list window against both servers as make run starts them: its
// title, the filter choice saved before the rows are read again with the
// selection kept, a second client's add and save reaching the rows, delete
// (Cancel sends nothing, OK takes the row with the change list) and a merge
// of one issue refused before anything goes.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <string>
#include <vector>

#include "client/issues/defect_list_window.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/message_box_recorder.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/server/record_road_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_manager_client.h"

namespace nb_issue_list_test {

using nb_record_road_client::CClient;

class IssueListTest : public NBTwoClientWindowSuite {
protected:
    IssueListTest() : NBTwoClientWindowSuite("issuelist", false) {}
    void RegisterWindows() override { NBRegisterIssueListWindow(); }
    CDefectListWindow* Window() {
        auto& manager = dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager());
        manager.CreateListWindow(kItemKindDefect);
        auto* window = dynamic_cast<CDefectListWindow*>(manager.GetListWindow(kItemKindDefect));
        if (window != nullptr) {
            // The list the logon left in the cache predates B's issues.
            window->Refresh();
        }
        QApplication::processEvents();
        return window;
    }
    static int32_t CountRows(CDefectListWindow& window, int32_t id) {
        const CNBRecordList* rows = window.m_view.m_list.GetRecordList();
        int32_t count = 0;
        for (int32_t row = 1; rows != nullptr && row <= rows->GetRowCount(); ++row) {
            int32_t rowId = 0;
            rows->GetRowInfo(row, &rowId, nullptr, nullptr, nullptr, nullptr);
            count += rowId == id ? 1 : 0;
        }
        return count;
    }
    static int32_t RowCount(CDefectListWindow& window) {
        const CNBRecordList* rows = window.m_view.m_list.GetRecordList();
        return rows != nullptr ? rows->GetRowCount() : 0;
    }
    static void Select(CDefectListWindow& window, std::initializer_list<int32_t> ids) {
        CAdvDynamicArray array(4);
        for (const int32_t id : ids) {
            array.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        window.m_view.m_list.SelectRecordIds(&array, false);
        QApplication::processEvents();
    }
    static std::vector<int32_t> Selected(CDefectListWindow& window) {
        CAdvDynamicArray ids(4);
        window.GetSelectedIds(ids);
        std::vector<int32_t> out;
        for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
            out.push_back(ids.GetValue(i));
        }
        return out;
    }
    void TakeChanges() {
        Doc().CheckForChanges();
        QApplication::processEvents();
    }
};

TEST_F(IssueListTest, TitleFilterChoiceAndAnotherClientsChanges) {
    const int32_t first = AddIssue("Listed first");
    const int32_t second = AddIssue("Listed second");
    ASSERT_NE(first, 0) << m_b.Failure();
    ASSERT_NE(second, 0) << m_b.Failure();
    CDefectListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    const int32_t rows = RowCount(*window);
    ASSERT_GE(rows, 2);
    Select(*window, {second});
    EXPECT_EQ(window->windowTitle().toStdString(),
              "Defects - (" + std::to_string(rows) + " items, 1 selected)");

    // The choice goes to the server before the rows are read again.
    window->ApplyFilter(0);
    EXPECT_EQ(window->GetAppliedFilter(), 0);
    EXPECT_EQ(Selected(*window), std::vector<int32_t>{second});
    std::unique_ptr<CUserDisplaySettings> saved =
        Doc().GetDisplaySettings(Doc().GetUserID(), nullptr);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetFilterID(kItemKindDefect), 0);

    // B's add and save arrive with A's next change list, one row each.
    const int32_t added = AddIssue("Added elsewhere");
    ASSERT_NE(added, 0) << m_b.Failure();
    ASSERT_TRUE(m_b.SaveIssueSummary(first, "Saved elsewhere")) << m_b.Failure();
    TakeChanges();
    EXPECT_EQ(CountRows(*window, added), 1);
    EXPECT_EQ(CountRows(*window, first), 1);
    EXPECT_EQ(RowCount(*window), rows + 1);
    EXPECT_EQ(Selected(*window), std::vector<int32_t>{second});
}

TEST_F(IssueListTest, DeleteAsksFirstAndTheRowGoesWithTheChangeList) {
    const int32_t id = AddIssue("To be deleted");
    ASSERT_NE(id, 0) << m_b.Failure();
    CDefectListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    Select(*window, {id});
    CNBMessageBoxRecorder boxes;
    boxes.QueueAnswer(kIdCancel);
    window->OnCommand(CRecordToZazizBaseWindow::kCmdDeleteItem);
    TakeChanges();
    std::vector<int32_t> ids;
    ASSERT_TRUE(m_b.ListIssues(ids)) << m_b.Failure();
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end());
    EXPECT_EQ(CountRows(*window, id), 1);

    boxes.QueueAnswer(kIdOk);
    window->OnCommand(CRecordToZazizBaseWindow::kCmdDeleteItem);
    EXPECT_EQ(window->GetSelectedCount(), 0);
    TakeChanges();
    EXPECT_EQ(CountRows(*window, id), 0);
    ASSERT_TRUE(m_b.ListIssues(ids)) << m_b.Failure();
    EXPECT_EQ(std::find(ids.begin(), ids.end(), id), ids.end());
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST_F(IssueListTest, MergingOneIssueIsRefusedBeforeAnythingGoes) {
    const int32_t id = AddIssue("Alone");
    ASSERT_NE(id, 0) << m_b.Failure();
    CDefectListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    Select(*window, {id});
    CNBMessageBoxRecorder boxes;
    window->OnCommand(CDefectListWindow::kCmdMerge);
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"You must select two or more defects to merge."});
    TakeChanges();
    EXPECT_EQ(CountRows(*window, id), 1);
}

}  // namespace nb_issue_list_test
