// Tools > Administration > System Notification Rules against both servers
// as make run starts them, offscreen, with a second client (B) as the
// witness: a rule A adds on new issues with a template mails B when B adds
// an issue (the server's mail queue holds the mail), and the rules that one
// of them edits show the other the lock dialog.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTabBar>

#include <memory>
#include <string>
#include <vector>

#include "client/config/config_entries.h"
#include "client/config/rules/config_notify_rules_dlg.h"
#include "client/config/rules/config_rules_main_dlg.h"
#include "client/config/rules/edit_notify_rule_dlg.h"
#include "client/config/rules/rule_config_sel_event_sub_dlg.h"
#include "client/shell/base/field_labels.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/locked_dlg.h"
#include "client/views/users/user_list_window.h"
#include "client/views/users/user_view.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/multi_user_combo_box.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "messages/options/option_messages.h"
#include "messages/rules/rule_messages.h"
#include "model/items/record_lock.h"
#include "model/mail/email_template.h"
#include "model/rules/notify_rule.h"
#include "model/users/user.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/server/mail_queue_reader.h"
#include "tests/server/mail_queue_suite.h"
#include "tests/server/option_table_rows.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_rule_dialogs_loopback_test {

using nb_record_road_client::kSmtpAddressType;
using nb_record_road_client::kSmtpEnabledOption;
using nb_record_road_client::kSmtpHostOption;
using nb_record_road_client::NBMailQueueSuite;

// Joins client A, the real windows behind Doc(), with B, a bare requester called m_b. The helpers
// on Doc() act as A and those on m_b act as B, and each test checks one side's change through the
// other. B's helpers return a plain failure value and leave the reason in m_b.Failure().
class RuleDialogsLoopbackTest : public NBTwoClientWindowSuite {
protected:
    RuleDialogsLoopbackTest() : NBTwoClientWindowSuite("rules") {}
    void RegisterWindows() override {
        NBRegisterConfigDialogEntries();
        NBRegisterUserWindows();
    }

    // Mail may leave: SMTP on, with a host, in the stopped servers' files;
    // nothing drains the queue.
    static void SetUpTestSuite() {
        // The base set-up has to come first, since it brings up the servers whose option file is
        // then changed. The rows are written between Stop and Restart, so no running server holds
        // the file and the next start reads the new values.
        NBTwoClientWindowSuite::SetUpTestSuite();
        Servers().Stop();
        const std::string options = Servers().Home().Path("NBServDb/SERVOPTN.NBT");
        // True only when both rows were written; the host row is not tried after the first one
        // fails.
        s_bSmtpOn = NBSetOptionRow(options, kSmtpEnabledOption, "Y") &&
                    NBSetOptionRow(options, kSmtpHostOption, "mail.example.org");
        Servers().Restart();
    }

    // The entries this suite registers go back as they were, so a later
    // suite's windows do not grow pages it did not ask for.
    void SetUp() override {
        // Copied before the base set-up, so nothing registered from there on gets into the copy.
        // TearDown puts it back last, after the base has finished with its windows.
        m_entries = NBGetDialogEntries();
        NBTwoClientWindowSuite::SetUp();
    }
    void TearDown() override {
        NBTwoClientWindowSuite::TearDown();
        NBGetDialogEntries() = m_entries;
    }

    CNBMessageBoxRecorder& Boxes() { return m_client->m_boxes; }

    // Looks B up by login name in A's own lookup. The answer is -1 when the users list is absent
    // or of another type, or when nobody has that login, so callers test for an id above 0 before
    // using it.
    int32_t IdOfB() {
        const auto* users = dynamic_cast<const CUserBaseList*>(
            Doc().GetLookup()->GetListInSlot(CNBLookup::kListUsers));
        const CUserBase* b =
            users != nullptr ? users->FindUserByLoginName(m_strLogin.c_str()) : nullptr;
        return b != nullptr ? b->GetRecordID() : -1;
    }
    // A gives B an SMTP address.
    bool GiveBAnAddress(int32_t id, const std::string& address) {
        // The stored user is const and belongs to the document, so the address goes onto a copy
        // and the copy is saved. False means the user could not be had for editing or the save
        // failed.
        const auto* stored =
            dynamic_cast<const CUser*>(Doc().GetItem(kItemKindUser, id, kItemModeEdit, nullptr));
        if (stored == nullptr) {
            return false;
        }
        std::unique_ptr<CUser> b = stored->CreateCopy();
        b->SetEmailType(kSmtpAddressType);
        b->SetEmailAddress(address.c_str());
        // release() gives up the copy here; b is null afterwards and must not be used again.
        return Doc().SaveItem(kItemKindUser, b.release(), true, false, nullptr);
    }
    // B stores a template through the editor: 129 opens it, 130 appends,
    // 131 saves.
    bool SaveTemplateOfB(const std::string& name, const std::string& subject) {
        // The three requests build on each other within B's session: open, change, save. A failure
        // at any step returns false and sends none of the later ones, so the save never follows a
        // refused update.
        std::unique_ptr<CNBRequest> answer;
        CNBRequestLoadEditEmailTemplates load;
        if (!m_b.Ask(load, answer, "open the templates")) {
            return false;
        }
        auto added = std::make_unique<CEmailTemplate>();
        added->SetName(name.c_str());
        added->SetSubject(subject.c_str());
        added->SetBody("%SUMM_L%: %SUMM%");
        CNBRequestUpdateEmailTemplates update;
        update.m_nTemplatePosition = -1;
        update.m_template.Own(std::move(added));
        CNBRequestSaveEditEmailTemplates save;
        return m_b.Ask(update, answer, "add the template") &&
               m_b.Ask(save, answer, "save the templates");
    }
    // The template's id in A's lookup once A's change list brought it; 0
    // until then.
    int32_t TemplateOfA(const std::string& name) {
        const CEmailTemplateBaseList* templates = Doc().GetLookup()->GetEmailTemplates();
        // This list counts from 1, so the last valid index is GetCount() itself. A null list ends
        // the loop at once and gives 0, and a deleted template is passed over even when its name
        // matches.
        for (ArrayIndexT i = 1; templates != nullptr && i <= templates->GetCount(); ++i) {
            const CEmailTemplateBase* mail = templates->GetTemplateAt(i);
            if (mail != nullptr && !mail->IsDeleted() && name == mail->GetName().GetText()) {
                return mail->GetRecordID();
            }
        }
        return 0;
    }
    // B's 243: the lock it met (null when B took the rules), B holding them
    // when it took them.
    std::unique_ptr<CRecordLock> RulesLockMetByB(bool& took) {
        // Null alone does not mean success. A lock with took false means someone else holds the
        // rules, null with took true means B now holds them, and null with took false means the
        // request failed or brought an unexpected answer. Callers therefore check both, and call
        // EndEditOfB once took is true.
        CNBReqGetNotifyRulesManagerForEdit get;
        get.SetOwnerId(0);
        std::unique_ptr<CNBRequest> answer;
        took = false;
        if (!m_b.Ask(get, answer, "the rules for edit")) {
            return nullptr;
        }
        auto* got = dynamic_cast<CNBReqGetNotifyRulesManagerForEditResp*>(answer.get());
        if (got == nullptr) {
            return nullptr;
        }
        std::unique_ptr<CRecordLock> lock = got->ReleaseLock();
        took = lock == nullptr && got->ReleaseManager() != nullptr;
        return lock;
    }
    bool EndEditOfB() {
        CNBReqEndEditOfNotifyRulesManager end;
        // B ends the edit without saving, so taking the rules merely to test the lock changes
        // nothing in them. The owner id is the same 0 that RulesLockMetByB asked for.
        end.SetSave(false);
        end.SetOwnerId(0);
        std::unique_ptr<CNBRequest> answer;
        return m_b.Ask(end, answer, "end the rules edit");
    }

    // Static because SetUpTestSuite runs once, before any test object exists. The mail test
    // asserts it first, so a failed option write shows up there and not as a missing mail at the
    // end.
    static inline bool s_bSmtpOn = false;
    CNBDialogEntries m_entries;
};

TEST_F(RuleDialogsLoopbackTest, ARuleOnNewIssuesQueuesTheTemplatesMailForTheListedUser) {
    ASSERT_TRUE(s_bSmtpOn);
    const int32_t b = IdOfB();
    ASSERT_GT(b, 0);
    const std::string address = m_strLogin + "@example.org";
    ASSERT_TRUE(GiveBAnAddress(b, address));
    NBMailQueueSuite::SetProjectMail(m_b, true);
    const std::string name = "Rule mail " + m_strLogin;
    const std::string subject = "New issue for " + m_strLogin;
    ASSERT_TRUE(SaveTemplateOfB(name, subject)) << m_b.Failure();
    // B saved the template, and A can choose it only after its own lookup has it. The id is read
    // again and asserted below, so a wait that ends without the template stops the test here.
    TickUntil([&] { return TemplateOfA(name) != 0; });
    const int32_t mailTemplate = TemplateOfA(name);
    ASSERT_GT(mailTemplate, 0);

    CNBScriptedModalRunner runner;
    // Steps are queued in the order the dialogs open: main, rules list, editor. They nest: the
    // Configure click opens the second dialog and its Add click opens the third, so each Ok
    // further out is clicked only after the inner dialog has closed.
    runner.Queue([](QDialog& main) {
        auto& dialog = dynamic_cast<CConfigRulesMainDlg&>(main);
        // Rows count from 0, so id and model index 1 both mean the second row. The id is checked
        // first, so a changed trigger order fails here instead of configuring another trigger.
        CNBDropdownDataListBox* triggers = dialog.GetSelector()->GetTriggerList();
        // 8, then 2: "%DFUS_L% is created".
        ASSERT_EQ(triggers->GetItemId(1), kRuleTypeCreated);
        triggers->selectionModel()->select(triggers->model()->index(1, 0),
                                           QItemSelectionModel::ClearAndSelect);
        qobject_cast<QAbstractButton*>(
            NBFindControl(dialog.GetSelector(), CRuleConfigSelEventSubDlg::kIdConfigure))
            ->click();
        qobject_cast<QAbstractButton*>(NBFindControl(&main, kIdOk))->click();
    });
    runner.Queue([](QDialog& rules) {
        qobject_cast<QAbstractButton*>(NBFindControl(&rules, CConfigNotifyRulesDlg::kIdAdd))
            ->click();
        qobject_cast<QAbstractButton*>(NBFindControl(&rules, kIdOk))->click();
    });
    runner.Queue([&](QDialog& editor) {
        auto* edit = qobject_cast<CNBEdit*>(NBFindControl(&editor, CEditNotifyRuleDlg::kIdName));
        // The name is typed as key events, so the edit gets the focus first.
        edit->setFocus();
        nb_widget_input::KeyClicks(edit, QString::fromStdString(name));
        qobject_cast<QAbstractButton*>(NBFindControl(&editor, CEditNotifyRuleDlg::kIdListedCheck))
            ->click();
        LList ids;
        ids.AppendItem(static_cast<ListValue>(b));
        qobject_cast<CMultiUserComboBox*>(NBFindControl(&editor, CEditNotifyRuleDlg::kIdListed))
            ->SetItemChecks(ids, true);
        qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&editor, CEditNotifyRuleDlg::kIdTemplate))
            ->SelectId(mailTemplate);
        qobject_cast<QAbstractButton*>(NBFindControl(&editor, kIdOk))->click();
        // An editor still visible after Ok has refused the input. The last message box text then
        // explains why, and the empty test keeps back() off an empty list.
        EXPECT_FALSE(editor.isVisible()) << (Boxes().Texts().empty() ? "" : Boxes().Texts().back());
    });
    Doc().EditNotificationRules();
    // A dialog that never opened leaves its step in the queue, which this catches; LeftOpen
    // catches the opposite, a dialog no step closed.
    EXPECT_TRUE(runner.AllStepsTaken());
    EXPECT_EQ(runner.LeftOpen(), 0);
    // The streamed text is evaluated only when the expectation fails, so front() is not reached on
    // an empty list.
    EXPECT_TRUE(Boxes().Texts().empty()) << Boxes().Texts().front();

    // The rules are free again, and hold the rule.
    bool took = false;
    EXPECT_EQ(RulesLockMetByB(took), nullptr);
    EXPECT_TRUE(took);
    EXPECT_TRUE(EndEditOfB());

    ASSERT_GT(AddIssue("Mailed issue " + m_strLogin), 0) << m_b.Failure();
    NBMailQueueSuite::SetProjectMail(m_b, false);
    // The queue is read from the server's files while it is stopped. Restart comes before the
    // assertions, because a failing ASSERT returns at once and would leave the servers down for
    // the next test.
    Servers().Stop();
    const SQueuedMail mail = NBFindQueuedMail(Servers().Home().Path("NBServDb"), subject);
    Servers().Restart();
    ASSERT_TRUE(mail.found) << subject;
    // Comparing the whole list also proves that nobody besides B was mailed.
    EXPECT_EQ(mail.recipients, std::vector<std::string>{address});
}

TEST_F(RuleDialogsLoopbackTest, TheRulesOneEditsShowTheOtherTheLockDialog) {
    // While A's dialog is open, B meets A's lock.
    CNBScriptedModalRunner runner;
    // Starts as true, and metByB as null, so both expectations fail if the step never runs.
    bool tookWhileAEdits = true;
    std::unique_ptr<CRecordLock> metByB;
    runner.Queue([&](QDialog& main) {
        metByB = RulesLockMetByB(tookWhileAEdits);
        // Closing A's dialog has to free the rules, since B takes them next.
        main.reject();
    });
    Doc().EditNotificationRules();
    EXPECT_NE(metByB, nullptr);
    EXPECT_FALSE(tookWhileAEdits);

    // B holds them: A gets the lock dialog naming B, and no rules dialog.
    bool took = false;
    ASSERT_EQ(RulesLockMetByB(took), nullptr);
    ASSERT_TRUE(took);
    std::string named;
    runner.Queue([&](QDialog& locked) {
        if (auto* who = qobject_cast<QLabel*>(NBFindControl(&locked, CLockedDlg::kIdLockedBy))) {
            named = who->text().toStdString();
        }
        locked.accept();
    });
    Doc().EditNotificationRules();
    // The same runner has already shown A's rules dialog, so the latest title is the one to check.
    EXPECT_EQ(runner.Titles().back(), "Locked by");
    // If the label was not found, named is still empty and this fails.
    EXPECT_NE(named.find(m_strLogin), std::string::npos) << named;
    EXPECT_TRUE(EndEditOfB());
}

TEST_F(RuleDialogsLoopbackTest, AUsersNotifyPageListsTheTriggersOfThatUsersRules) {
    const int32_t b = IdOfB();
    ASSERT_GT(b, 0);
    QMdiSubWindow* window = Opened([&] {
        auto* ids = new CAdvDynamicArray(4);
        ids->AppendItem(static_cast<ListValue>(b));
        Doc().OpenItemWindow(kItemKindUser, kItemModeView, ids, 1, true, nullptr);
    });
    ASSERT_NE(window, nullptr);
    auto* view = window->findChild<CUserView*>();
    ASSERT_NE(view, nullptr);
    auto* tabs = view->GetTabCtrl();
    QWidget* notify = nullptr;
    // Pages are found by tab text, not position; without a Notify tab the pointer stays null and
    // the assertion below stops the test.
    for (int32_t i = 0; i < tabs->GetItemCount(); ++i) {
        if (tabs->GetTabBar()->tabText(i) == QLatin1String("Notify")) {
            notify = tabs->GetPage(i);
        }
    }
    ASSERT_NE(notify, nullptr);
    auto* selector = notify->findChild<CRuleConfigSelEventSubDlg*>();
    ASSERT_NE(selector, nullptr);
    // Another person's rules, read only in a view window.
    EXPECT_EQ(selector->GetRulesKind(), 4);
    EXPECT_EQ(selector->GetMode(), 2);
    CNBString assigned("%DFUS_L% is assigned to user");
    // Expands the placeholder with A's own field labels, so the comparison holds whatever the
    // defect label is set to.
    ExpandDocFieldLabels(&Doc(), assigned);
    // Guards the reads of rows 0 and 7 below, which count from 0.
    ASSERT_GT(selector->GetTriggerList()->GetCount(), 8);
    EXPECT_STREQ(selector->GetTriggerList()->GetItemText(0).GetText(), assigned.GetText());
    EXPECT_EQ(selector->GetTriggerList()->GetItemId(7),
              CRuleConfigSelEventSubDlg::kAnyStateTrigger);
}

}  // namespace nb_rule_dialogs_loopback_test
