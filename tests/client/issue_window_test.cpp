// The issue window against both servers as make run starts them, offscreen,
// with a second client (B, a record-road connection in the process): an
// issue added in the close-after-add mode, B's lock shown as Locked By? and
// naming B, B's unlock reaching the window through a change list, the
// window's change saved and read by B; an unchanged edit gives its lock
// back; a missing required field and a missing attachment file stop the
// save, a file that is there goes up with it; Next saves a change without
// asking.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "client/issues/defect_view_window.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/locked_dlg.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/storable_text.h"
#include "client/widgets/widget_test_input.h"
#include "common/adv_dynamic_array.h"
#include "model/defects/defect.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/server/record_road_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_manager_client.h"

namespace nb_issue_window_test {

using nb_record_road_client::CClient;

// Plays client A, whose issue window is driven by direct calls to its view, against B, the
// connection m_b that takes locks and reads issues back. An add test lists the issues first,
// saves, then asks NewId which id has appeared since; 0 means nothing reached the server. An edit
// test starts from a known id and checks the window's lock state against whether B can lock the
// same issue. Message boxes are recorded in m_client, and Shown returns their texts, so an empty
// list proves that nothing was asked. A window closed by a save or cancel is gone once the
// deferred deletes have run, which the tests watch through a QPointer.
class IssueWindowTest : public NBTwoClientWindowSuite {
protected:
    IssueWindowTest() : NBTwoClientWindowSuite("issuewin") {}
    void RegisterWindows() override { NBRegisterIssueWindows(); }

    // The boxes the window showed; the spell edit's note that the project
    // has no lexicons folder is not the window's.
    std::vector<std::string> Shown() const { return m_client->m_boxes.WindowTexts(); }

    // The window the call opened.
    CDefectViewWindow* Opened(const std::function<void()>& open) {
        // The cast gives null both when no window opened and when the new one is of another class,
        // so the tests check the result before they touch View().
        return dynamic_cast<CDefectViewWindow*>(NBTwoClientWindowSuite::Opened(open));
    }

    // A prepared issue stays the caller's: the tests hold it in a unique_ptr that lives to the end
    // of the test, longer than the calls on the window.
    CDefectViewWindow* OpenAdd(int32_t mode, CItemToZaziz* prepared = nullptr) {
        return Opened([&] {
            // The cast is to a reference, so a manager of another class throws std::bad_cast
            // instead of yielding a null pointer.
            dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager())
                .OpenItemWindow(kItemKindDefect, mode, prepared, nullptr, 1, false, nullptr);
        });
    }

    CDefectViewWindow* OpenEdit(std::vector<int32_t> ids) {
        return dynamic_cast<CDefectViewWindow*>(OpenIssue(kItemModeEdit, ids));
    }

    // A new issue of the project with one reported-by file at the path.
    std::unique_ptr<CDefect> PreparedWithFile(const char* summary, const std::string& path) {
        // The factory returns the base type and unique_ptr has no dynamic cast of its own, so
        // ownership is released and taken up again as a CDefect.
        std::unique_ptr<CItemToZaziz> made = Doc().CreateNewItem(kItemKindDefect);
        std::unique_ptr<CDefect> prepared(dynamic_cast<CDefect*>(made.release()));
        prepared->SetSummary(summary);
        // The file needs a reported-by record to hang on. One is added just when the new issue
        // came without any, so record 1 exists below in both cases; these indexes start at 1, not
        // 0.
        if (prepared->GetReportedByCount() == 0) {
            prepared->AddReportedByRecord(std::make_unique<CReportedByRecord>(), true);
        }
        auto attachment = std::make_unique<CFileAttachment>();
        // The path need not lead to a file: one test passes a path where it has created nothing,
        // to see how the save deals with that.
        attachment->SetLocalPath(path.c_str());
        prepared->GetReportedByRecord(1)->AddFileAttachment(std::move(attachment));
        return prepared;
    }

    static CNBSpellEdit* Summary(CDefectView& view) {
        return qobject_cast<CNBSpellEdit*>(NBFindControl(&view, kIdDefectSummary));
    }
    // Null when the control is not found or is not a dropdown of this class.
    static CNBDropdownDataMenu* Priority(CDefectView& view) {
        return qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&view, kIdDefectPriority));
    }
    static QWidget* Button(CDefectView& view, int32_t id) { return NBFindControl(&view, id); }
    // The project requires a type: the first one the menu offers.
    static void ChooseType(CDefectView& view) {
        // An ASSERT or FAIL in this helper returns from the helper alone. The calling test runs
        // on, though it is already marked as failed.
        auto* type = qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&view, kIdDefectType));
        ASSERT_NE(type, nullptr);
        for (int i = 0; i < type->count(); ++i) {
            type->setCurrentIndex(i);
            // An entry with an id of 0 or less does not count as a type. With ids 0, 4 and 9 in
            // the menu, index 0 is tried and passed over, index 1 gives 4, and the loop stops with
            // that entry selected.
            if (type->GetSelectedId() > 0) {
                return;
            }
        }
        FAIL() << "no type to choose";
    }
};

TEST_F(IssueWindowTest, AddedIssueLockedByBShowsLockedByUntilBsUnlockAndTheChangeReachesB) {
    // Taken before the add, because NewId finds the new issue by comparing against this list.
    std::vector<int32_t> before;
    ASSERT_TRUE(m_b.ListIssues(before)) << m_b.Failure();
    CDefectViewWindow* adding = OpenAdd(kItemModeAddOnce);
    ASSERT_NE(adding, nullptr);
    QPointer<CDefectViewWindow> addAlive(adding);
    Summary(adding->View())->setPlainText(QStringLiteral("Window-made issue"));
    ChooseType(adding->View());
    adding->View().OnDefectSaveButton();
    // Qt runs a deleteLater when control returns to an event loop, and the test has none running
    // here. Sending the deferred deletes by hand destroys the closed window now, so the QPointer
    // can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(addAlive.isNull()) << testing::PrintToString(Shown());
    const int32_t id = NewId(before);
    ASSERT_NE(id, 0);

    // B takes the lock first.
    ASSERT_TRUE(m_b.LockRecord(kItemKindDefect, id)) << m_b.Failure();
    // The edit still opens while B has the lock, but as a view: Save is disabled and the summary
    // is read-only.
    CDefectViewWindow* window = OpenEdit({id});
    ASSERT_NE(window, nullptr);
    CDefectView& view = window->View();
    EXPECT_TRUE(view.IsLockedByOther());
    EXPECT_TRUE(Button(view, kIdItemLockedBy)->isVisible());
    EXPECT_FALSE(Button(view, kIdItemSave)->isEnabled());
    EXPECT_TRUE(Summary(view)->isReadOnly());
    const std::string named = LockedByName(view);
    EXPECT_NE(named.find(m_strLogin), std::string::npos) << named;

    // B lets go unchanged; the window takes the lock at its next change list.
    ASSERT_TRUE(m_b.UnlockRecord(kItemKindDefect, id)) << m_b.Failure();
    // The unlock is not pushed into the window by the call above, so the test ticks until the view
    // reports the lock. The ASSERT after it turns a wait that ended without the lock into a
    // failure.
    TickUntil([&] { return view.IsHoldingLock(); });
    ASSERT_TRUE(view.IsHoldingLock());
    EXPECT_FALSE(Button(view, kIdItemLockedBy)->isVisible());
    EXPECT_TRUE(Button(view, kIdItemSave)->isEnabled());
    EXPECT_FALSE(Summary(view)->isReadOnly());
    int32_t holder = 0;
    // B being refused shows that the server counts the lock as taken, not just that the window
    // believes it has it.
    EXPECT_FALSE(m_b.LockRecord(kItemKindDefect, id, &holder));

    // A new priority, saved with OK; B reads it.
    CNBDropdownDataMenu* priority = Priority(view);
    ASSERT_NE(priority, nullptr);
    ASSERT_GE(priority->count(), 2);
    const int32_t was = priority->GetSelectedId();
    // Picks an entry other than the current one: from index 0 it goes to 1, from index 3 to 0.
    // This needs two entries, hence the count check above, and the ids are compared as well so
    // that the stored value proves a real change.
    const int index = priority->currentIndex() == 0 ? 1 : 0;
    priority->setCurrentIndex(index);
    const int32_t chosen = priority->GetSelectedId();
    ASSERT_NE(chosen, was);
    QPointer<CDefectViewWindow> alive(window);
    view.OnDefectSaveButton();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << testing::PrintToString(Shown());
    std::unique_ptr<CDefect> stored = Stored(id);
    ASSERT_NE(stored, nullptr) << m_b.Failure();
    EXPECT_EQ(stored->GetPriorityID(), chosen);
}

// Typed as a person types; the guard is the one the program puts on every edit.
TEST_F(IssueWindowTest, CharactersARecordCannotHoldAreRefusedAsTypedAndTheRestIsSaved) {
    std::vector<std::string> told;
    static std::vector<std::string>* s_told = nullptr;
    // The report lambda captures nothing, so it reaches this test's list through a static pointer,
    // which a lambda may use without a capture. The pointer must be set before the first key is
    // typed.
    s_told = &told;
    const NBStorableTextReport previous = NBSetStorableTextReport(
        [](QWidget*, const QString& message) { s_told->push_back(message.toStdString()); });
    std::vector<int32_t> before;
    ASSERT_TRUE(m_b.ListIssues(before)) << m_b.Failure();
    CDefectViewWindow* adding = OpenAdd(kItemModeAddOnce);
    ASSERT_NE(adding, nullptr);
    CNBSpellEdit* summary = Summary(adding->View());
    NBGuardStorableText(summary);
    summary->setFocus();
    nb_widget_input::KeyClicks(summary, QString::fromUtf8("Größe – 日本語"));
    // Each refused key is told as it is typed.
    const std::string refusal =
        "These characters cannot be stored in Nimbra and were not entered: ";
    // Three refused characters give three separate reports in typing order, while the letters
    // around them, the dash and the spaces go in without one.
    EXPECT_EQ(told, (std::vector<std::string>{refusal + "日", refusal + "本", refusal + "語"}));
    EXPECT_EQ(summary->toPlainText().toStdString(), "Größe – ");
    ChooseType(adding->View());
    adding->View().OnDefectSaveButton();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int32_t id = NewId(before);
    ASSERT_NE(id, 0) << testing::PrintToString(Shown());
    std::unique_ptr<CDefect> stored = Stored(id);
    ASSERT_NE(stored, nullptr) << m_b.Failure();
    // The stored text is Windows-1252, one byte a character: ö is F6, ß is DF and the en dash is
    // 96. The literal is split after DF because a hex escape takes in every hex digit that
    // follows, and the e of the word would be read as one. The trailing space is part of what was
    // typed and must survive the save.
    EXPECT_EQ(std::string(stored->GetSummary().GetText()),
              "Gr\xF6\xDF"
              "e \x96 ");
    // Puts the earlier report back while told still exists, since the one installed above writes
    // to it.
    NBSetStorableTextReport(previous);
}

TEST_F(IssueWindowTest, CancellingAnUnchangedEditGivesTheLockBackWithoutAsking) {
    const int32_t id = AddIssue("Left alone");
    ASSERT_NE(id, 0) << m_b.Failure();
    CDefectViewWindow* window = OpenEdit({id});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->View().IsHoldingLock());
    int32_t holder = 0;
    // The refusal here gives the last line its meaning: B can lock the issue after the cancel
    // because the window let it go, not because it was free all along.
    EXPECT_FALSE(m_b.LockRecord(kItemKindDefect, id, &holder));
    QPointer<CDefectViewWindow> alive(window);
    window->View().OnDefectCancelButton();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(Shown().empty()) << testing::PrintToString(Shown());
    EXPECT_TRUE(m_b.LockRecord(kItemKindDefect, id)) << m_b.Failure();
}

TEST_F(IssueWindowTest, AMissingRequiredFieldStopsTheSaveWithTheFieldNamed) {
    std::vector<int32_t> before;
    ASSERT_TRUE(m_b.ListIssues(before)) << m_b.Failure();
    CDefectViewWindow* window = OpenAdd(kItemModeAddOnce);
    ASSERT_NE(window, nullptr);
    // No summary: the project requires one.
    window->View().OnDefectSaveButton();
    // No type was chosen either, so the box may name more than the summary. The checks therefore
    // ask for the opening words and for Summary somewhere in the text, not for the whole message.
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 1U) << testing::PrintToString(shown);
    // Searching backwards from position 0 can match at the very start or not at all, so a result
    // of 0 means that the text begins with the constant.
    EXPECT_EQ(shown[0].rfind(kDefectRequiredFields, 0), 0U) << shown[0];
    EXPECT_NE(shown[0].find("Summary"), std::string::npos) << shown[0];
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(NewId(before), 0);
}

TEST_F(IssueWindowTest, APreparedAddWithAMissingFileAsksAndNoSendsNothing) {
    std::vector<int32_t> before;
    ASSERT_TRUE(m_b.ListIssues(before)) << m_b.Failure();
    std::unique_ptr<CDefect> prepared =
        PreparedWithFile("With a lost file", m_prefs.Root() + "/gone.log");
    CDefectViewWindow* window = OpenAdd(kItemModeAddOnce, prepared.get());
    ASSERT_NE(window, nullptr);
    ChooseType(window->View());
    // The answer has to be queued before the save, because the box comes up and is answered inside
    // that call.
    m_client->m_boxes.QueueAnswer(kIdNo);
    window->View().OnDefectSaveButton();
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 1U) << testing::PrintToString(shown);
    EXPECT_NE(shown[0].find("gone.log"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("Do you want to save without these attachments?"), std::string::npos);
    ASSERT_FALSE(m_client->m_boxes.Boxes().empty());
    const uint32_t style = m_client->m_boxes.Boxes().back().style;
    // Both flags must be set, and other style bits are masked out. The second button of a Yes/No
    // box is No, so the default choice is the one that does not save.
    EXPECT_EQ(style & (kMbYesNo | kMbDefButton2), static_cast<uint32_t>(kMbYesNo | kMbDefButton2));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(NewId(before), 0);
}

// A file that is there goes up with the save, asks nothing, and the stored
// issue names it by its archive name.
TEST_F(IssueWindowTest, AnAttachedFileGoesUpWithTheSave) {
    std::vector<int32_t> before;
    ASSERT_TRUE(m_b.ListIssues(before)) << m_b.Failure();
    // The file is written and closed before the save, so its whole content is on disk when the
    // window goes looking for it.
    const std::string path = m_prefs.Root() + "/crash.log";
    {
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("stack trace\n", file);
        std::fclose(file);
    }
    std::unique_ptr<CDefect> prepared = PreparedWithFile("With a log", path);
    CDefectViewWindow* window = OpenAdd(kItemModeAddOnce, prepared.get());
    ASSERT_NE(window, nullptr);
    ChooseType(window->View());
    window->View().OnDefectSaveButton();
    EXPECT_TRUE(Shown().empty()) << testing::PrintToString(Shown());
    const int32_t id = NewId(before);
    ASSERT_NE(id, 0);
    // Read back from the server, not from prepared: the archive name checked below is one the test
    // never set on the issue it made.
    std::unique_ptr<CDefect> stored = Stored(id);
    ASSERT_NE(stored, nullptr) << m_b.Failure();
    ASSERT_GE(stored->GetReportedByCount(), 1);
    CReportedByRecord* record = stored->GetReportedByRecord(1);
    ASSERT_EQ(record->GetFileAttachmentCount(), 1);
    EXPECT_FALSE(record->GetFileAttachment(1)->GetArchiveFile().IsEmpty());
}

TEST_F(IssueWindowTest, NextInEditModeSavesAChangeWithoutAsking) {
    const int32_t first = AddIssue("Old summary");
    const int32_t second = AddIssue("Second issue");
    ASSERT_NE(first, 0) << m_b.Failure();
    ASSERT_NE(second, 0) << m_b.Failure();
    // The order of the ids matters: the window starts on the first, and Next moves on to the
    // second.
    CDefectViewWindow* window = OpenEdit({first, second});
    ASSERT_NE(window, nullptr);
    CDefectView& view = window->View();
    Summary(view)->setPlainText(QStringLiteral("New summary"));
    view.OnDefectNextRecord();
    EXPECT_TRUE(Shown().empty()) << testing::PrintToString(Shown());
    // After Next the same view shows the second issue with its own summary and lock, so the typed
    // text has not carried over to it. The first issue is then read back to prove that the change
    // was stored on the way.
    EXPECT_EQ(view.GetRecordId(), second);
    EXPECT_EQ(Summary(view)->toPlainText().toStdString(), "Second issue");
    EXPECT_TRUE(view.IsHoldingLock());
    std::unique_ptr<CDefect> stored = Stored(first);
    ASSERT_NE(stored, nullptr) << m_b.Failure();
    EXPECT_STREQ(stored->GetSummary().GetText(), "New summary");
}

}  // namespace nb_issue_window_test
