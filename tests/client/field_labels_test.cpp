// Tools > Administration > Rename Field Labels against both servers as make
// run starts them, offscreen, client A running the dialog and B the
// witness: what A sends on each way out, the lock B holds, and a renamed
// label reaching B's texts and windows.

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/config_entries.h"
#include "client/config/labels/edit_field_label_value_dlg.h"
#include "client/config/labels/edit_field_labels_dlg.h"
#include "client/issues/defect_list_window.h"
#include "client/shell/base/field_labels.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/widgets/control_id.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "messages/lookup/lookup_messages.h"
#include "messages/relations/relation_messages.h"
#include "messages/session/session_messages.h"
#include "model/fields/field_display_name.h"
#include "model/items/record_lock.h"
#include "model/lookup/nb_lookup.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/window_manager_client.h"

namespace nb_field_labels_test {

using Labels = CEditFieldLabelsDlg;
using Value = CEditFieldLabelValueDlg;

constexpr char kLockedTitle[] = "Locked by";
// The request types as the document's request watcher reports them. The tests compare m_sent with
// these in the order sent, so {176, 67} reads as a fetch followed by an unlock, with no save in
// between.
constexpr int32_t kMsgGetLabels = 176;
constexpr int32_t kMsgSaveLabels = 177;
constexpr int32_t kMsgUnlock = 67;

void Click(QWidget* dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Selects the row of the label id and types the text into its label.
void Rename(CNBScriptedModalRunner& runner, QDialog& dialog, const char* description,
            const char* text) {
    auto* list = qobject_cast<CCustomListCtrl*>(NBFindControl(&dialog, Labels::kIdList));
    for (int32_t row = 0; row < list->GetItemCount(); ++row) {
        if (list->GetItemText(row, 0) == description) {
            list->clearSelection();
            list->SelectItem(row);
        }
    }
    // The step is queued before Edit is clicked because the click opens the value dialog modally
    // and returns only once that has closed. The step keeps just the pointer to the text, so the
    // string has to outlive it; the callers pass literals.
    runner.Queue([text](QDialog& value) {
        auto* box = qobject_cast<CNBEdit*>(NBFindControl(&value, Value::kIdLabel));
        box->selectAll();
        nb_widget_input::KeyClicks(box, QString::fromLatin1(text));
        Click(&value, kIdOk);
    });
    Click(&dialog, Labels::kIdEdit);
}

// m_client is A, whose menu command runs under a scripted runner, and m_b is B, which asks the
// server directly. The watcher set in SetUp appends each request type A sends to m_sent, so a test
// can check the whole exchange, and then ask through B whether the labels are free and what they
// contain.
class FieldLabelsTest : public NBTwoClientWindowSuite {
protected:
    FieldLabelsTest() : NBTwoClientWindowSuite("labels") {}
    void RegisterWindows() override { NBRegisterIssueListWindow(); }
    void SetUp() override {
        NBTwoClientWindowSuite::SetUp();
        // The table as the program fills it, put back for the suites after.
        m_entries = NBGetDialogEntries();
        NBRegisterConfigDialogEntries();
        Doc().SetRequestWatcher([this](int32_t type) { m_sent.push_back(type); });
    }
    void TearDown() override {
        // The rename test drops m_client and makes a new one. If an assertion stops it between the
        // two, there is no client left here to take the watcher from. Otherwise the watcher has to
        // go, since it captures this fixture.
        if (m_client != nullptr) {
            Doc().SetRequestWatcher({});
        }
        NBGetDialogEntries() = m_entries;
        NBTwoClientWindowSuite::TearDown();
    }

    // A's menu command, driven by the steps.
    void RunCommand(CNBScriptedModalRunner& runner) {
        // Clearing here leaves out whatever was sent before the command, such as the requests of
        // the log-on. The command returns after its dialogs have closed, so the steps must be
        // queued beforehand, and the two checks below then find a dialog nobody closed or a step
        // that no dialog took.
        m_sent.clear();
        NBGetDialogEntries().m_editFieldLabelsDlg(Doc());
        EXPECT_EQ(runner.LeftOpen(), 0);
        EXPECT_TRUE(runner.AllStepsTaken());
    }

    // B fetches the labels for editing: their bytes, and the holder's
    // lock (B gives its own session back at once).
    bool FetchByB(std::string& bytes, bool& lockedByOther, bool keep = false) {
        // Returns false when the request fails or the answer is of another type, and then leaves
        // lockedByOther as it was. That is why callers start it at true and assert the result
        // before they read it.
        CNBRequestGetFieldDisplayNameList get;
        std::unique_ptr<CNBRequest> answer;
        if (!m_b.Ask(get, answer, "labels")) {
            return false;
        }
        auto* got = dynamic_cast<CNBRequestGetFieldDisplayNameListResp*>(answer.get());
        if (got == nullptr) {
            return false;
        }
        lockedByOther = static_cast<bool>(got->m_recordLock);
        bytes.clear();
        if (const CFieldDisplayNameList* labels = got->m_labels.Get()) {
            CNBReqBuffer buffer;
            labels->WriteToReqBuffer(buffer);
            bytes.assign(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
        }
        // A lock in the answer belongs to someone else, so there is nothing for B to give back.
        // Without one, this fetch has itself taken the labels, and unless keep is set they must be
        // released or A's next fetch would find them locked.
        if (!lockedByOther && !keep) {
            UnlockByB();
        }
        return true;
    }
    void UnlockByB() {
        CNBRequestUnlockItemToZaziz unlock;
        // The labels are locked as one set, under this kind with record id 0. A's own unlock calls
        // in this file use the same pair.
        unlock.SetRecordType(NBKindCode("fldn"));
        unlock.SetRecordId(0);
        std::unique_ptr<CNBRequest> answer;
        m_b.Ask(unlock, answer, "unlock");
    }

    CNBMessageBoxRecorder& Boxes() { return m_client->m_boxes; }

    CNBDialogEntries m_entries;
    std::vector<int32_t> m_sent;
};

TEST_F(FieldLabelsTest, OkWithoutAChangeUnlocksAndSavesNothing) {
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& dialog) { Click(&dialog, kIdOk); });
    RunCommand(runner);
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{Labels::kCaption});
    EXPECT_EQ(m_sent, (std::vector<int32_t>{kMsgGetLabels, kMsgUnlock}));
    EXPECT_TRUE(Boxes().Texts().empty());
    std::string bytes;
    bool locked = true;
    ASSERT_TRUE(FetchByB(bytes, locked)) << m_b.Failure();
    EXPECT_FALSE(locked);
}

TEST_F(FieldLabelsTest, WhileBHoldsTheLabelsALearnsWhoAndSendsNothingMore) {
    std::string bytes;
    bool locked = true;
    // With keep set, B still holds the labels when A's command runs. The command then shows the
    // lock dialog in place of the label list, which is why the step below looks for the holder's
    // name and the runner records a single title.
    ASSERT_TRUE(FetchByB(bytes, locked, true)) << m_b.Failure();
    ASSERT_FALSE(locked);
    CNBScriptedModalRunner runner;
    std::string holder;
    runner.Queue([&](QDialog& dialog) {
        if (auto* who = qobject_cast<QLabel*>(NBFindControl(&dialog, CLockedDlg::kIdLockedBy))) {
            holder = who->text().toStdString();
        }
        dialog.accept();
    });
    RunCommand(runner);
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{kLockedTitle});
    EXPECT_FALSE(holder.empty());
    EXPECT_EQ(m_sent, std::vector<int32_t>{kMsgGetLabels});
    EXPECT_TRUE(Boxes().Texts().empty());
    UnlockByB();
}

TEST_F(FieldLabelsTest, CancelAndNoSavesNothingAndGivesTheLabelsBack) {
    std::string before;
    bool locked = true;
    ASSERT_TRUE(FetchByB(before, locked)) << m_b.Failure();
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        Rename(runner, dialog, "Summary", "Synopsis");
        // The answer must be waiting before Cancel is clicked, because the question comes up
        // during that click. No then discards the rename, and the session ends with an unlock,
        // giving {176, 67} just as an unchanged OK does.
        Boxes().QueueAnswer(kIdNo);
        Click(&dialog, kIdCancel);
    });
    RunCommand(runner);
    EXPECT_EQ(runner.Titles(), (std::vector<std::string>{Labels::kCaption, Value::kCaption}));
    EXPECT_EQ(Boxes().Texts(), std::vector<std::string>{kConfigChangesQuestion});
    EXPECT_EQ(m_sent, (std::vector<int32_t>{kMsgGetLabels, kMsgUnlock}));
    std::string after;
    ASSERT_TRUE(FetchByB(after, locked)) << m_b.Failure();
    EXPECT_FALSE(locked);
    EXPECT_EQ(after, before);
}

TEST_F(FieldLabelsTest, ARefusedSaveIsShownAndFollowedByTheUnlock) {
    // A's session ends under the open dialog and B takes the labels: the
    // server refuses A's save.
    std::string bytes;
    bool locked = true;
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        // This unlock goes through A's document, so the watcher records it too. The full sequence
        // is 176 for the dialog's fetch, 67 from here, 177 for the save that is refused and 67 for
        // the unlock the dialog sends after the refusal.
        Doc().UnlockItem(NBKindCode("fldn"), 0);
        ASSERT_TRUE(FetchByB(bytes, locked, true)) << m_b.Failure();
        ASSERT_FALSE(locked);
        Rename(runner, dialog, "Summary", "Synopsis");
        Click(&dialog, kIdOk);
    });
    RunCommand(runner);
    EXPECT_EQ(m_sent,
              (std::vector<int32_t>{kMsgGetLabels, kMsgUnlock, kMsgSaveLabels, kMsgUnlock}));
    EXPECT_EQ(Boxes().Texts().size(), 1u);
    // B's lock stands, and nothing was saved.
    Doc().SetRequestWatcher({});
    std::unique_ptr<CRecordLock> lock;
    std::unique_ptr<CFieldDisplayNameList> labels = Doc().GetFieldLabels(&lock);
    // A lock handed back means that another session holds the labels. Once B has let go, the
    // second fetch returns none, which also means A now holds them itself and has to unlock them
    // at the end.
    EXPECT_NE(lock, nullptr);
    UnlockByB();
    labels = Doc().GetFieldLabels(&lock);
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(lock, nullptr);
    EXPECT_STREQ(labels->GetDisplayName(26007)->GetText(), "Summary");
    Doc().UnlockItem(NBKindCode("fldn"), 0);
}

TEST_F(FieldLabelsTest, ARenamedLabelReachesBsTextsAndBsIssueList) {
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        Rename(runner, dialog, "Defects", "Bugs");
        Click(&dialog, kIdOk);
    });
    RunCommand(runner);
    // No unlock follows a successful save, because the save itself ends the editing session. B's
    // later fetch, which finds no lock, confirms that from the server's side.
    EXPECT_EQ(m_sent, (std::vector<int32_t>{kMsgGetLabels, kMsgSaveLabels}));
    EXPECT_TRUE(Boxes().Texts().empty());

    std::unique_ptr<CNBLookup> lookup = LookupOfB();
    ASSERT_NE(lookup, nullptr) << m_b.Failure();
    // Only the label \"Defects\" was renamed, so the first placeholder becomes \"Bugs\" while the
    // second still gives \"Defect\". A rename that spilled over to the other label would show
    // here.
    CNBString text("%DFUP_L% and %DFUS_L%");
    ExpandFieldLabelsWith(lookup.get(), text);
    EXPECT_STREQ(text.GetText(), "Bugs and Defect");
    // Saved, the session ended: B may edit them now.
    std::string bytes;
    bool locked = true;
    ASSERT_TRUE(FetchByB(bytes, locked)) << m_b.Failure();
    EXPECT_FALSE(locked);

    // B, now a client with windows of its own, opens the issue list.
    Doc().SetRequestWatcher({});
    CloseWindows();
    // A's client goes first and B's plain connection logs off, then a new window client logs on
    // with B's login and takes the place of m_client. From here on Doc() is that client's
    // document, and its issue list takes the label from what the server stored.
    m_client.reset();
    ASSERT_TRUE(m_b.LogOff()) << m_b.Failure();
    m_client = std::make_unique<CNBWindowManagerClient>(m_prefs.Root());
    ASSERT_TRUE(m_client->ConnectAndLogOn(Port(), m_strLogin, m_strLogin + "-pass"))
        << m_client->Failure();
    auto* list = OpenListWindow<CDefectListWindow>(kItemKindDefect);
    ASSERT_NE(list, nullptr);
    QApplication::processEvents();
    // rfind with position 0 can match only at the start, so this is a prefix test. What follows
    // the opening bracket in the title is left open.
    EXPECT_EQ(list->windowTitle().toStdString().rfind("Bugs - (", 0), 0u)
        << list->windowTitle().toStdString();
}

}  // namespace nb_field_labels_test
