// Event attachments against both servers as make run starts them,
// offscreen: a file attached on the event dialog's Attachments tab in the
// issue window, the event edited once more before the save, goes up with
// the issue; a second client views it from the event's tab in the modal
// text preview, and the download is gone once the preview closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include <memory>
#include <string>
#include <vector>

#include "client/issues/defect_event_dlg.h"
#include "client/issues/defect_event_entry.h"
#include "client/issues/defect_pages.h"
#include "client/issues/defect_tables.h"
#include "client/issues/defect_view_window.h"
#include "client/issues/file_attachments_tab.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/file_attachment.h"
#include "model/workflow/defect_workflow.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_manager_client.h"

namespace nb_event_attachments_test {

// The trailing newline is part of the check: these bytes are written to crash.txt untranslated and
// later compared whole with the text the preview shows.
constexpr char kText[] = "stack trace of the crash\n";

// The fixture adds helpers but no data of its own. The helpers that return a pointer give null on
// failure instead of asserting, so each caller has to check the result before using it.
class EventAttachmentsTest : public NBTwoClientWindowSuite {
protected:
    EventAttachmentsTest() : NBTwoClientWindowSuite("evattach") {}
    void RegisterWindows() override { NBRegisterIssueWindows(); }

    // The project's informational event, with files allowed in this
    // client's copy of the workflow (no event of the default project allows
    // them; the server stores event files whatever the definition says).
    int32_t CommandAllowingFiles(int32_t& definitionId) {
        const CEventDefinitionList* events = Doc().GetWorkflow()->GetEventList();
        // The event list counts from 1: with three events i takes 1, 2 and 3, and index 0 is not
        // asked for.
        for (uint32_t i = 1; i <= events->GetCount(); ++i) {
            CEventDefinition* event = events->GetAt(static_cast<int32_t>(i));
            if (event->IsActive() && !event->IsDeleted() && event->IsInformational()) {
                // The flag is set on this document's workflow object, so the second client needs
                // its own call before it opens the issue.
                event->SetAllowAttachments(true);
                definitionId = event->GetRecordID();
                // The command is built from the event's order, not from its record ID or the loop
                // index: order 3 gives kDefectEventCommandFirst + 3. The record ID goes out
                // through definitionId, by which the test later recognises the stored event.
                return kDefectEventCommandFirst + event->GetOrder();
            }
        }
        // On no match definitionId keeps the caller's value, so the returned command is what has
        // to be tested.
        return 0;
    }

    CDefectViewWindow* OpenIssue(int32_t id, int32_t mode) {
        // The new window is found by difference: whatever is in the area after the call but not in
        // this snapshot was opened by it. If no subwindow is added, or the first new one is not a
        // CDefectViewWindow, the result is null.
        const QList<QMdiSubWindow*> before = m_pArea->subWindowList();
        auto* list = new CAdvDynamicArray(4);
        list->AppendItem(static_cast<ListValue>(id));
        Doc().OpenItemWindow(kItemKindDefect, mode, list, 1, true, nullptr);
        for (QMdiSubWindow* opened : m_pArea->subWindowList()) {
            if (!before.contains(opened)) {
                return dynamic_cast<CDefectViewWindow*>(opened);
            }
        }
        return nullptr;
    }

    // The dialog's Attachments tab made current, so its buttons take clicks.
    static CFileAttachmentsTab* AttachmentsPage(QDialog& dialog) {
        // The runner hands over a plain QDialog. A dialog of another type leaves page null, while
        // a missing tab control still returns the page, just without making it current.
        auto* events = dynamic_cast<CAddEditEventDlg*>(&dialog);
        CFileAttachmentsTab* page = events != nullptr ? events->GetAttachmentsPage() : nullptr;
        auto* tabs = qobject_cast<CCustomTabCtrl*>(NBFindControl(&dialog, kIdEventTabs));
        for (int32_t i = 0; page != nullptr && tabs != nullptr && i < tabs->GetItemCount(); ++i) {
            // The tab is matched by its page pointer, so the helper does not depend on a tab's
            // title or position.
            if (tabs->GetPage(i) == page) {
                tabs->GetTabBar()->setCurrentIndex(i);
            }
        }
        return page;
    }
    static void Click(QWidget* parent, int32_t id) {
        auto* button = qobject_cast<QPushButton*>(NBFindControl(parent, id));
        // A fatal assertion returns from this helper only; the step that called it carries on with
        // its next line.
        ASSERT_NE(button, nullptr) << id;
        // Qt ignores click() on a disabled button, so without this check the cause would only show
        // up as a puzzling failure further on.
        EXPECT_TRUE(button->isEnabled()) << id;
        button->click();
    }
    // The boxes the client showed; the spell edit's note that the project
    // has no lexicons folder is not the tab's.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const std::string& text : m_client->m_boxes.Texts()) {
            // The whole text has to match to be dropped; a box with even one more word is still
            // reported.
            if (text != "The file specified in a parameter does not exist") {
                texts.push_back(text);
            }
        }
        return texts;
    }
    QStringList PrivateFiles() {
        // Only names of files directly in the folder are listed, in QDir's default name order, so
        // two listings can be compared with ==.
        return QDir(QString::fromStdString(Doc().GetTempFolder()))
            .entryList(QDir::Files | QDir::NoDotAndDotDot);
    }
    static void NotesAndOk(QDialog& dialog) {
        if (auto* notes = NBFindControl(&dialog, kIdEventNotes)) {
            // The text is set through the slot's name, so the notes control only has to offer
            // setPlainText and its class need not be known here.
            QMetaObject::invokeMethod(notes, "setPlainText",
                                      Q_ARG(QString, QStringLiteral("Log attached")));
        }
        Click(&dialog, kIdEventOk);
    }
};

TEST_F(EventAttachmentsTest, AFileOnTheEventsTabGoesUpWithTheIssueAndASecondClientViewsIt) {
    const std::string path = m_prefs.Root() + "/crash.txt";
    {
        // The inner scope closes the file, which flushes its buffer to disk before the dialog
        // attaches it.
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kText);
    }
    const int32_t id = AddIssue("Event with a log");
    ASSERT_NE(id, 0);
    int32_t definition = 0;
    const int32_t command = CommandAllowingFiles(definition);
    ASSERT_NE(command, 0) << "the project's workflow has no informational event";

    CDefectViewWindow* window = OpenIssue(id, kItemModeEdit);
    ASSERT_NE(window, nullptr);
    CDefectView& view = window->View();
    {
        CNBDesktopServicesRecorder desktop;
        // The path is queued before the Attach button is clicked, so the file chooser has its
        // answer ready.
        desktop.QueueFileName(QString::fromStdString(path));
        CNBScriptedModalRunner runner;
        // The step is queued before OnCommand because that call opens the dialog modally and the
        // test cannot act again until it is closed.
        runner.Queue([](QDialog& dialog) {
            CFileAttachmentsTab* page = AttachmentsPage(dialog);
            ASSERT_NE(page, nullptr);
            Click(page, kIdAttachmentsAttach);
            EXPECT_EQ(page->GetTable()->GetItemCount(), 1);
            NotesAndOk(dialog);
        });
        view.OnCommand(command);
        // Edited once more before the save: the copy keeps the file's path.
        runner.Queue([](QDialog& dialog) {
            CFileAttachmentsTab* page = AttachmentsPage(dialog);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->GetTable()->GetItemCount(), 1);
            Click(&dialog, kIdEventOk);
        });
        view.EditEvent();
        EXPECT_EQ(runner.LeftOpen(), 0);
        EXPECT_TRUE(runner.AllStepsTaken());
    }
    view.OnDefectSaveButton();
    // No event loop runs between the lines of a test, so objects waiting on deleteLater are
    // destroyed here explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Shown().empty()) << testing::PrintToString(Shown());

    std::unique_ptr<CDefect> stored = Stored(id);
    ASSERT_NE(stored, nullptr) << m_b.Failure();
    // This will point into the issue owned by stored, which has to stay alive until the last check
    // on it.
    const CFileAttachment* sent = nullptr;
    for (int32_t i = 1; i <= stored->GetEventCount(); ++i) {
        const CDefectEvent* event = stored->GetEvent(i);
        // Both conditions are needed: the definition picks the event added above, and the count
        // picks it only if its file was stored too.
        if (event->GetEventDefinitionID() == definition && event->GetFileAttachmentCount() == 1) {
            sent = event->GetFileAttachment(1);
        }
    }
    ASSERT_NE(sent, nullptr);
    EXPECT_FALSE(sent->GetArchiveFile().IsEmpty());
    // The file was attached by its full path, but the stored name carries no folder.
    EXPECT_EQ(sent->GetFileName(), CNBString("crash.txt"));
    EXPECT_NE(sent->GetRecordID(), -1);

    // A second client, a document of its own, views it from the event's tab.
    CloseWindows();
    // The first client's windows have to be gone before its document is destroyed with m_client.
    // From here on view and the old window pointer are dead; window is assigned again below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_client.reset();
    NBTempFolder secondPrefs;
    m_client = std::make_unique<CNBWindowManagerClient>(secondPrefs.Root());
    ASSERT_TRUE(m_client->ConnectAndLogOn(Port(), "Administrator", Servers().GetAdminPassword()))
        << m_client->Failure();
    // Only the flag matters this time, so the returned command is not used.
    CommandAllowingFiles(definition);
    window = OpenIssue(id, kItemModeView);
    ASSERT_NE(window, nullptr);
    CDefectEventTable* events = qobject_cast<CDefectEventTable*>(
        NBFindControl(window->View().GetWorkflowPage(), kIdDefectEventTable));
    ASSERT_NE(events, nullptr);
    // Table rows count from 0, unlike the stored issue's events, which are read from 1.
    for (int32_t row = 0; row < events->GetItemCount(); ++row) {
        if (events->GetEventAt(row)->GetFileAttachmentCount() == 1) {
            events->SelectRow(row);
        }
    }
    ASSERT_NE(events->GetSelectedEvent(), nullptr);
    // Taken after the issue window is open and before the preview, so files the client had already
    // put there appear in both listings.
    const QStringList before = PrivateFiles();
    std::string shown;
    {
        CNBScriptedModalRunner runner;
        // The two steps nest. Clicking View opens the preview inside this step, the second step
        // reads and accepts it, and only then does Click return and OK close the event dialog.
        runner.Queue([](QDialog& dialog) {
            CFileAttachmentsTab* page = AttachmentsPage(dialog);
            ASSERT_NE(page, nullptr);
            page->GetTable()->SelectRow(0);
            Click(page, kIdAttachmentsView);
            Click(&dialog, kIdEventOk);
        });
        runner.Queue([&shown](QDialog& preview) {
            // If the preview holds no plain text edit, shown stays empty and the comparison with
            // kText fails; accept() runs either way, so the outer step can go on.
            if (auto* text = preview.findChild<QPlainTextEdit*>()) {
                shown = text->toPlainText().toStdString();
            }
            preview.accept();
        });
        window->View().ViewEvent();
        EXPECT_EQ(runner.LeftOpen(), 0);
        // The size is asserted because the next line indexes the second title, the preview's,
        // which follows the event dialog's.
        ASSERT_EQ(runner.Titles().size(), 2u);
        EXPECT_NE(runner.Titles()[1].find("crash.txt"), std::string::npos) << runner.Titles()[1];
    }
    EXPECT_EQ(shown, kText);
    EXPECT_TRUE(Shown().empty()) << testing::PrintToString(Shown());
    // The project's spelling files share the folder; the download is gone.
    EXPECT_EQ(PrivateFiles(), before);
}

}  // namespace nb_event_attachments_test
