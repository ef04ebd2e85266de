// Tools > User Options against both servers as make run starts them,
// offscreen, client A running the sheet on its own user and B the witness:
// what A sends on each way out, the read-only sheet while B holds A's user,
// "Grey out closed" reaching the issue list at once and after a new logon,
// a spelling-only change setting spelling up again, the rights, and the
// Email page's warning.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/config_entries.h"
#include "client/config/options/user_options_sheet.h"
#include "client/issues/defect_event_entry.h"
#include "client/issues/defect_list_window.h"
#include "client/issues/event_dlg.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/locked_dlg.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/warn_static.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/window_manager_client.h"

namespace nb_user_options_test {

using Sheet = CUserOptionsSheet;
using General = CGeneralUserOptionsPage;

// The message types that RunCommand keeps out of everything the watcher recorded. The lists the
// tests expect are in the order sent, so a get followed by an unlock reads as {62, 67}.
constexpr int32_t kMsgGetItem = 62;
constexpr int32_t kMsgSaveItem = 63;
constexpr int32_t kMsgUnlock = 67;

// The cast is unchecked, so it may only be used in a step that answers the options sheet itself. A
// step for another dialog, such as the one that comes first while B holds the user, has to work on
// the plain QDialog.
Sheet& AsSheet(QDialog& dialog) {
    return static_cast<Sheet&>(dialog);
}

// Gives null when the control found is not a check box. The callers use the result at once, so the
// id must belong to the page passed in.
QCheckBox* Check(QWidget* page, int32_t id) {
    return qobject_cast<QCheckBox*>(NBFindControl(page, id));
}

// Records the type of each request A's document sends while the options command runs, so that a
// test can tell a save from a mere unlock. It also keeps a copy of the dialog entries, which are
// shared beyond one test, and puts them back at the end.
class UserOptionsTest : public NBTwoClientWindowSuite {
protected:
    UserOptionsTest() : NBTwoClientWindowSuite("useropts") {}
    void RegisterWindows() override { NBRegisterIssueListWindow(); }
    void SetUp() override {
        NBTwoClientWindowSuite::SetUp();
        // Copied before the registration below, so that TearDown restores the table as it stood
        // before this test.
        m_entries = NBGetDialogEntries();
        NBRegisterConfigDialogEntries();
        Watch();
    }
    void TearDown() override {
        // The watcher writes into m_sent of this fixture, so it is taken off before the base class
        // closes the windows and drops the client.
        if (m_client != nullptr) {
            Doc().SetRequestWatcher({});
        }
        // Assigned through the returned reference, which undoes both the registration in SetUp and
        // any entry a test replaced with a lambda over its own locals.
        NBGetDialogEntries() = m_entries;
        NBTwoClientWindowSuite::TearDown();
    }
    void Watch() {
        Doc().SetRequestWatcher([this](int32_t type) { m_sent.push_back(type); });
    }

    // A's menu command, driven by the steps; what it sent of the session's
    // requests (the change list and lookups that follow a save are the
    // document's own).
    std::vector<int32_t> RunCommand(CNBScriptedModalRunner& runner) {
        // Drops what SetUp, an earlier command or an opened list has sent, so the result covers
        // this run alone.
        m_sent.clear();
        // The steps must be queued before this call, since they are what answers the dialogs while
        // the command runs. Afterwards no dialog may be left open and no step unused.
        NBGetDialogEntries().m_userOptionsSheet(Doc());
        EXPECT_EQ(runner.LeftOpen(), 0);
        EXPECT_TRUE(runner.AllStepsTaken());
        std::vector<int32_t> session;
        for (const int32_t type : m_sent) {
            if (type == kMsgGetItem || type == kMsgSaveItem || type == kMsgUnlock) {
                session.push_back(type);
            }
        }
        return session;
    }
    // The sheet opened on the page, the step run there, then OK.
    static CNBScriptedModalRunner::Step OnPageThenOk(int32_t page,
                                                     std::function<void(QWidget&)> change) {
        // Page and change are captured by value because the step runs only after this function has
        // returned.
        return [page, change](QDialog& dialog) {
            Sheet& sheet = AsSheet(dialog);
            ASSERT_TRUE(sheet.SetActivePage(page));
            change(*sheet.GetActivePage());
            sheet.GetOkButton()->click();
        };
    }
    // B holds A's own user for editing, as an administrator editing it in
    // the users window does.
    void HoldMyUserByB() {
        // The lock is taken under B's own login, so A meets it as another user's. A test that
        // calls this gives the lock back itself with UnlockRecord.
        ASSERT_TRUE(m_b.LockRecord(kItemKindUser, Doc().GetUserID())) << m_b.Failure();
    }

    CNBMessageBoxRecorder& Boxes() { return m_client->m_boxes; }

    CNBDialogEntries m_entries;
    std::vector<int32_t> m_sent;
};

TEST_F(UserOptionsTest, OkWithoutAChangeSendsOnlyTheUnlock) {
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& dialog) {
        Sheet& sheet = AsSheet(dialog);
        EXPECT_EQ(sheet.GetPageCount(), 4);
        // Every page visited and left: their write-back changes nothing.
        for (int32_t tab = 0; tab < sheet.GetPageCount(); ++tab) {
            ASSERT_TRUE(sheet.SetActivePage(tab)) << tab;
        }
        sheet.GetOkButton()->click();
    });
    // The get locked the user and nothing was saved, so the lock goes back by a separate unlock.
    // After a save the tests expect {62, 63} instead, with no unlock following.
    EXPECT_EQ(RunCommand(runner), (std::vector<int32_t>{kMsgGetItem, kMsgUnlock}));
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{Sheet::kCaption});
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(Boxes().Texts().empty()) << Boxes().Texts().front();
    // The lock went back: B takes it.
    HoldMyUserByB();
    EXPECT_TRUE(m_b.UnlockRecord(kItemKindUser, Doc().GetUserID()));
}

TEST_F(UserOptionsTest, WhileBHoldsTheUserTheSheetIsReadOnlyAndSendsNothing) {
    HoldMyUserByB();
    CNBScriptedModalRunner runner;
    // Two dialogs come up in turn: the first is simply accepted, then the sheet opens. That is why
    // two titles are expected below and the sheet's is at index 1.
    runner.Queue([](QDialog& locked) { locked.accept(); });
    runner.Queue([](QDialog& dialog) {
        Sheet& sheet = AsSheet(dialog);
        EXPECT_EQ(sheet.GetMode(), kConfigModeView);
        EXPECT_FALSE(sheet.GetOkButton()->isEnabled());
        EXPECT_TRUE(sheet.GetOkButton()->isHidden());
        // In view mode the real OK button is hidden and the cancel button carries its label, so
        // the step leaves the sheet through the cancel button.
        EXPECT_EQ(sheet.GetCancelButton()->text(), "OK");
        EXPECT_FALSE(Check(sheet.GetActivePage(), General::kIdGreyClosed)->isEnabled());
        ASSERT_TRUE(sheet.SetActivePage(1));
        EXPECT_EQ(sheet.GetEmailPage().GetSelectorMode(), kConfigModeView);
        sheet.GetCancelButton()->click();
    });
    // A never got the lock, so there is neither a save nor an unlock after the get.
    EXPECT_EQ(RunCommand(runner), std::vector<int32_t>{kMsgGetItem});
    ASSERT_EQ(runner.Titles().size(), 2u);
    EXPECT_EQ(runner.Titles()[1], Sheet::kCaption);
    EXPECT_TRUE(m_b.UnlockRecord(kItemKindUser, Doc().GetUserID()));
}

TEST_F(UserOptionsTest, GreyOutClosedShowsAtOnceAndAfterANewLogon) {
    // A closed issue in A's list.
    const int32_t id = AddIssue("Closed, to be greyed");
    ASSERT_GT(id, 0);
    const CEventDefinitionList* events = Doc().GetWorkflow()->GetEventList();
    int32_t close = 0;
    // The event list counts from 1. The command number is the first event command plus the event's
    // order, so order 3 gives kDefectEventCommandFirst + 3; 0 stays when no active event has the
    // name.
    for (uint32_t i = 1; i <= events->GetCount(); ++i) {
        const CEventDefinition* event = events->GetAt(static_cast<int32_t>(i));
        if (event->IsActive() && event->GetName().CompareString("Force Close", false) == 0) {
            close = kDefectEventCommandFirst + event->GetOrder();
        }
    }
    ASSERT_NE(close, 0);
    {
        CAdvDynamicArray ids(4);
        ids.AppendItem(static_cast<ListValue>(id));
        CNBScriptedModalRunner runner;
        runner.Queue([](QDialog& dialog) {
            for (auto* menu : dialog.findChildren<CNBDropdownDataMenu*>()) {
                // Fills in only the dropdowns that are enabled, have nothing chosen yet and offer
                // more than one entry, taking the entry at index 1. A dropdown with a single entry
                // is left alone.
                if (menu->isEnabled() && menu->GetSelectedId() <= 0 && menu->count() > 1) {
                    menu->setCurrentIndex(1);
                }
            }
            qobject_cast<QAbstractButton*>(NBFindControl(&dialog, kIdEventOk))->click();
        });
        ASSERT_TRUE(NBEnterEventOnIssues(Doc(), nullptr, ids, close, 0));
    }
    // Rows count from 1, so 0 can stand for an issue that is not listed; a missing record list
    // gives 0 too.
    const auto rowOf = [id](CDefectListWindow& window) {
        const CNBRecordList* rows = window.m_view.GetDefectList().GetRecordList();
        for (int32_t row = 1; rows != nullptr && row <= rows->GetRowCount(); ++row) {
            int32_t rowId = 0;
            rows->GetRowInfo(row, &rowId, nullptr, nullptr, nullptr, nullptr);
            if (rowId == id) {
                return row;
            }
        }
        return 0;
    };
    const auto greyed = [&](bool on) {
        CDefectListWindow* window = OpenListWindow<CDefectListWindow>(kItemKindDefect);
        ASSERT_NE(window, nullptr);
        // The issue was added by B and may reach A's list late. The wait is up to 20 turns of 50
        // ms, about a second, and the row is looked up again afterwards because its number may
        // have changed.
        TickUntil([&] { return rowOf(*window) != 0; });
        ASSERT_NE(rowOf(*window), 0);
        EXPECT_EQ(window->m_view.GetDefectList().IsRowGreyed(rowOf(*window), false), on);
    };
    // The box must really change: setting it to the state it already has would save nothing, and
    // the save expected here would be missing.
    const auto setGrey = [&](bool on) {
        CNBScriptedModalRunner runner;
        runner.Queue(OnPageThenOk(
            0, [on](QWidget& page) { Check(&page, General::kIdGreyClosed)->setChecked(on); }));
        EXPECT_EQ(RunCommand(runner), (std::vector<int32_t>{kMsgGetItem, kMsgSaveItem}));
    };
    const bool stored = Doc().GetUserDisplaySettings()->GetGreyClosed();
    // Starts from off whatever the user has stored, so that the switch to on below is a real
    // change.
    if (stored) {
        setGrey(false);
    }
    greyed(false);
    setGrey(true);
    EXPECT_TRUE(Doc().GetUserDisplaySettings()->GetGreyClosed());
    greyed(true);

    CloseWindows();
    // The windows show the old client's document and are closed first. The assignment then
    // destroys the old client before the new one logs on as the same user.
    m_client = std::make_unique<CNBWindowManagerClient>(m_prefs.Root());
    ASSERT_TRUE(m_client->ConnectAndLogOn(Port(), "Administrator", Servers().GetAdminPassword()))
        << m_client->Failure();
    // The new client has a new document without a watcher; without this line the last setGrey
    // would record no requests.
    Watch();
    EXPECT_TRUE(Doc().GetUserDisplaySettings()->GetGreyClosed());
    greyed(true);
    // The setting is kept on the server with the administrator's user, so it is put back for
    // whatever runs next.
    if (!stored) {
        setGrey(false);
    }
}

TEST_F(UserOptionsTest, OnlyASpellingChangeSetsSpellingUpAgain) {
    const int32_t bits = Doc().GetLexiconInfo().GetOptionBits();
    // The first check box is "Ignore capitalized words", bit 0x1.
    CNBScriptedModalRunner runner;
    runner.Queue(OnPageThenOk(3, [](QWidget& page) {
        QCheckBox* box = Check(&page, CSpellCheckUserOptionsPage::kIdFirstOption);
        box->setChecked(!box->isChecked());
    }));
    EXPECT_EQ(RunCommand(runner), (std::vector<int32_t>{kMsgGetItem, kMsgSaveItem}));
    // The box was toggled, not set, so the check holds from either state: bits 0x5 become 0x4, and
    // 0x4 become 0x5.
    EXPECT_EQ(Doc().GetLexiconInfo().GetOptionBits(), bits ^ 0x1);

    // A display change leaves the spelling as the document holds it.
    CUserLexiconInfo marked;
    // The saved user now has bit 0x1 flipped while the document gets the old bits back. If the
    // display change below applied the spelling again, the document would show bits ^ 0x1 and the
    // last check would fail.
    marked.SetOptionBits(bits);
    Doc().ApplyUserLexiconSettings(marked);
    runner.Queue(OnPageThenOk(0, [](QWidget& page) {
        QCheckBox* box = Check(&page, General::kIdPlaySound);
        box->setChecked(!box->isChecked());
    }));
    EXPECT_EQ(RunCommand(runner), (std::vector<int32_t>{kMsgGetItem, kMsgSaveItem}));
    EXPECT_EQ(Doc().GetLexiconInfo().GetOptionBits(), bits);
    Boxes().Clear();
}

TEST_F(UserOptionsTest, RightsTurnTheGeneralPageAndTheRulesOff) {
    GrantOnly(AllRightsBut({kUserOptionsGeneralRight, kUserOptionsNotifyRight}));
    int16_t selectorMode = -1;
    auto& selector = NBGetDialogEntries().m_ruleEventSelector;
    // Copied before the entry is replaced, because selector is a reference to that entry and the
    // lambda would otherwise call itself.
    auto made = selector;
    selector = [&](CDBDoc& document, QWidget* parent, CNotifyRulesManager& rules, int32_t id,
                   int32_t group, int16_t mode) -> QWidget* {
        selectorMode = mode;
        return made ? made(document, parent, rules, id, group, mode) : nullptr;
    };
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& dialog) {
        Sheet& sheet = AsSheet(dialog);
        // Missing rights do not make the sheet read-only: A still holds the lock, so OK works and
        // the spelling page stays editable while the general page's boxes are off.
        EXPECT_EQ(sheet.GetMode(), kConfigModeEdit);
        EXPECT_TRUE(sheet.GetOkButton()->isEnabled());
        for (const int32_t id : {General::kIdPlaySound, General::kIdGreyClosed}) {
            EXPECT_FALSE(Check(sheet.GetActivePage(), id)->isEnabled()) << id;
        }
        ASSERT_TRUE(sheet.SetActivePage(1));
        ASSERT_TRUE(sheet.SetActivePage(3));
        EXPECT_TRUE(
            Check(sheet.GetActivePage(), CSpellCheckUserOptionsPage::kIdFirstOption)->isEnabled());
        sheet.GetOkButton()->click();
    });
    EXPECT_EQ(RunCommand(runner), (std::vector<int32_t>{kMsgGetItem, kMsgUnlock}));
    EXPECT_EQ(selectorMode, kConfigModeView);
}

TEST_F(UserOptionsTest, AUserWithoutAnAddressReadsWhyOnTheEmailPage) {
    std::vector<std::string> shown;
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        Sheet& sheet = AsSheet(dialog);
        // Every time the page is shown.
        for (int32_t round = 0; round < 2; ++round) {
            ASSERT_TRUE(sheet.SetActivePage(1));
            shown.push_back(sheet.GetEmailPage().GetMailWarning()->text().toStdString());
            // Leaving the page makes the next round show it anew, so the warning is read on two
            // separate showings.
            ASSERT_TRUE(sheet.SetActivePage(0));
        }
        sheet.GetCancelButton()->click();
    });
    // Cancel gives the lock back just as OK without a change does.
    EXPECT_EQ(RunCommand(runner), (std::vector<int32_t>{kMsgGetItem, kMsgUnlock}));
    const std::string why = "You cannot be sent email because no email address is specified.";
    EXPECT_EQ(shown, (std::vector<std::string>{why, why}));
}

}  // namespace nb_user_options_test
