// Tools > Administration > Email Templates and Delete Historical Issue Info
// against both servers as make run starts them, offscreen, client A
// running the dialogs and B the witness: what A sends, a new template
// reaching B's lists, and a signed history deletion reaching B's issue, or
// the logoff when the signature attempts run out.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "client/config/admin/delete_defect_history_dlg.h"
#include "client/config/admin/edit_email_template.h"
#include "client/config/admin/edit_email_templates.h"
#include "client/config/config_entries.h"
#include "client/issues/defect_list_window.h"
#include "client/shell/base/app_base.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/locked_dlg.h"
#include "client/shell/manager/electronic_signature_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "common/time/date_time.h"
#include "messages/lookup/lookup_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/session/session_messages.h"
#include "messages/users/user_messages.h"
#include "model/defects/defect.h"
#include "model/lookup/nb_lookup.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/server/project_options_client.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_admin_dialogs_test {

using Templates = CEditEmailTemplates;
using Editor = CEditEmailTemplate;
using History = CDeleteDefectHistoryDlg;
using Signature = CElectronicSignatureDialog;

// Request types as the watcher reports them. The tests compare these against the whole recorded
// sequence, so an extra request of another type fails the comparison as surely as a missing one.
constexpr int32_t kMsgGetTemplates = 96;
constexpr int32_t kMsgSaveTemplates = 97;
constexpr int32_t kMsgUnlock = 67;
constexpr char kSignatureTitle[] = "Signature Required";

// The slots run inside click(), so when a button opens a modal dialog this returns only after that
// dialog has closed. Whatever must answer the dialog is therefore queued before the call. A failed
// ASSERT leaves this helper only, and the calling step carries on.
void Click(QWidget* dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Selecting everything first makes the insert replace the text already in the box instead of
// adding to it.
void TypeName(QWidget& editor, const char* name) {
    auto* box = qobject_cast<CNBEdit*>(NBFindControl(&editor, Editor::kIdName));
    box->selectAll();
    box->insert(QString::fromLatin1(name));
}

// The signature prompt answered with the password.
CNBScriptedModalRunner::Step Sign(const std::string& password) {
    // The password is captured by value because the step runs later, when the prompt opens, and
    // the caller's string may be a temporary that is gone by then.
    return [password](QDialog& prompt) {
        auto* box = qobject_cast<QLineEdit*>(NBFindControl(&prompt, Signature::kIdPassword));
        ASSERT_NE(box, nullptr);
        box->setText(QString::fromStdString(password));
        Click(&prompt, kIdOk);
    };
}

class AdminDialogsTest : public NBTwoClientWindowSuite {
protected:
    AdminDialogsTest() : NBTwoClientWindowSuite("admin") {}
    void RegisterWindows() override { NBRegisterIssueListWindow(); }
    void SetUp() override {
        NBTwoClientWindowSuite::SetUp();
        // The copy has to be taken before the config entries are registered, otherwise TearDown
        // would put back the changed table instead of the earlier one.
        m_entries = NBGetDialogEntries();
        NBRegisterConfigDialogEntries();
        // Each request type A's document reports is appended to m_sent. Setup work is recorded
        // too, so a test clears the list just before the action it measures.
        Doc().SetRequestWatcher([this](int32_t type) { m_sent.push_back(type); });
    }
    void TearDown() override {
        // The watcher holds a pointer to this fixture, so it is taken off before the fixture goes
        // away. The client or its document can be absent here, and then there is nothing to detach
        // from.
        if (m_client != nullptr && m_client->GetDBDoc() != nullptr) {
            Doc().SetRequestWatcher({});
        }
        NBGetDialogEntries() = m_entries;
        NBTwoClientWindowSuite::TearDown();
        // The forced logoff flag lives outside the fixture. The test that runs out of attempts
        // leaves it set, and without this reset it would carry over into the next test in the
        // process.
        NBSetLogoffForced(false);
    }

    CNBMessageBoxRecorder& Boxes() { return m_client->m_boxes; }

    // The template names B fetches for editing; B gives the lock back
    // unless it keeps it.
    std::vector<std::string> TemplatesOfB(bool keep = false) {
        // An empty result stands for a failed request or an unexpected answer as well as for an
        // empty list. The early returns send no unlock, and callers check the content of what they
        // get.
        std::vector<std::string> names;
        CNBRequestGetEmailTemplateList get;
        std::unique_ptr<CNBRequest> answer;
        if (!m_b.Ask(get, answer, "templates")) {
            return names;
        }
        auto* got = dynamic_cast<CNBRequestGetEmailTemplateListResp*>(answer.get());
        if (got == nullptr || got->GetTemplates() == nullptr) {
            return names;
        }
        // These arrays count from 1, so the last valid index is GetCount() itself.
        for (ArrayIndexT i = 1; i <= got->GetTemplates()->GetCount(); ++i) {
            names.push_back(got->GetTemplates()->GetTemplateAt(i)->GetName().GetText());
        }
        if (!keep) {
            UnlockByB();
        }
        return names;
    }
    void UnlockByB() {
        std::unique_ptr<CNBRequest> answer;
        CNBRequestUnlockItemToZaziz unlock;
        // The unlock names the kind with record id 0, so it applies to the templates as a whole
        // and not to one of them.
        unlock.SetRecordType(NBKindCode("etmp"));
        unlock.SetRecordId(0);
        m_b.Ask(unlock, answer, "unlock");
    }

    // Signatures of the password alone, with the attempts given, and the
    // issue history kept (B stores them); with waitForA until A's document
    // knows them.
    void RequireSignatures(bool on, int32_t attempts, bool waitForA = true) {
        ASSERT_TRUE(NBStoreProjectOptions(m_b, [&](CNBDbOptions& options) {
            // History logging stays on whichever way the signatures are switched, so turning
            // signatures off does not stop issues from collecting the history these tests count.
            options.SetFlag(kOptLogHistory, true);
            options.SetFlag(kOptAuditTrailEnabled, on);
            options.SetFlag(kOptSignaturesRequired, on);
            options.SetFlag(kOptSignatureComponentOnly, true);
            options.SetNumber(kOptMaxSignatureAttempts, attempts);
        })) << m_b.Failure();
        if (!waitForA) {
            return;
        }
        // A learns of B's change only while events are processed. Both values are compared because
        // the flag alone may already match: going from 3 attempts to 1 with signatures still on
        // would otherwise pass at once with the old limit.
        TickUntil([&] {
            const CNBDbOptions* options = Doc().GetProjectOptions();
            return options != nullptr && options->GetFlag(kOptSignaturesRequired) == on &&
                   options->GetNumber(kOptMaxSignatureAttempts) == attempts;
        });
        ASSERT_TRUE(Doc().GetProjectOptions()->GetFlag(kOptSignaturesRequired) == on);
    }

    // B's issue, changed once so the server keeps its history, the list
    // window open with it alone selected.
    int32_t IssueSelectedInTheList(const std::string& summary) {
        // The options come first so that history is logged from the issue's first save, and
        // signatures are off while the issue is added and changed. A is not waited for at this
        // point.
        RequireSignatures(false, 3, false);
        const int32_t id = AddIssue(summary);
        EXPECT_NE(id, 0);
        EXPECT_TRUE(m_b.SaveIssueSummary(id, summary + ", changed")) << m_b.Failure();
        auto* list = OpenListWindow<CDefectListWindow>(kItemKindDefect);
        EXPECT_NE(list, nullptr);
        if (list == nullptr) {
            return 0;
        }
        // The selection is made anew on every pass, since the new row may not be in A's list yet.
        // The wait ends when the document itself reports exactly one selected issue, which is what
        // the dialog works from.
        TickUntil([&] {
            CAdvDynamicArray ids(4);
            SelectIds(*list, {id});
            Doc().GetSelectedDefectIds(ids);
            return ids.GetCount() == 1;
        });
        return id;
    }
    // Gives -1 when the issue cannot be read, so a failed read is not mistaken for an emptied
    // history, which is 0.
    int32_t HistoryOf(int32_t id) {
        std::unique_ptr<CDefect> issue = Stored(id);
        return issue != nullptr ? issue->GetHistoryEventCount() : -1;
    }

    CNBDialogEntries m_entries;
    std::vector<int32_t> m_sent;
};

TEST_F(AdminDialogsTest, ANewTemplateIsSavedOnceAndReachesBWhileAClashingNameIsRefused) {
    // OK without a change gives the lock back and saves nothing.
    {
        CNBScriptedModalRunner runner;
        // The dialog entry runs modally and returns only once the dialog is closed, so its step is
        // queued beforehand.
        runner.Queue([](QDialog& dialog) { Click(&dialog, kIdOk); });
        m_sent.clear();
        NBGetDialogEntries().m_editEmailTemplates(Doc());
        EXPECT_EQ(runner.Titles(), std::vector<std::string>{Templates::kCaption});
        EXPECT_EQ(m_sent, (std::vector<int32_t>{kMsgGetTemplates, kMsgUnlock}));
    }
    const std::string name = "Release notice " + m_strLogin;
    {
        CNBScriptedModalRunner runner;
        // This step queues further steps while it runs: each editor's step is added just before
        // the Add click that opens the editor, so the queue order matches the order in which the
        // dialogs appear.
        runner.Queue([&](QDialog& dialog) {
            runner.Queue([&](QDialog& editor) {
                TypeName(editor, name.c_str());
                Click(&editor, kIdOk);
            });
            Click(&dialog, Templates::kIdAdd);
            // The same name in other case, blanks around it: refused.
            runner.Queue([&](QDialog& editor) {
                std::string upper = name;
                for (char& c : upper) {
                    // toupper is undefined for negative values other than EOF, hence the detour
                    // through unsigned char. A name "Release notice x" becomes "RELEASE NOTICE X"
                    // and is then typed with a blank at either end.
                    c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
                }
                TypeName(editor, (" " + upper + " ").c_str());
                Click(&editor, kIdOk);
            });
            // The refusal leaves the editor open, so a second step is needed to close the same
            // editor before the outer step can go on to OK.
            runner.Queue([](QDialog& editor) { editor.reject(); });
            Click(&dialog, Templates::kIdAdd);
            Click(&dialog, kIdOk);
        });
        m_sent.clear();
        NBGetDialogEntries().m_editEmailTemplates(Doc());
        EXPECT_EQ(runner.LeftOpen(), 0);
        EXPECT_TRUE(runner.AllStepsTaken());
    }
    EXPECT_EQ(Boxes().Texts(), std::vector<std::string>{Templates::kNameExistsText});
    // No unlock follows the save, yet B can fetch the templates right afterwards: the save itself
    // ends A's hold on them.
    EXPECT_EQ(m_sent, (std::vector<int32_t>{kMsgGetTemplates, kMsgSaveTemplates}));
    const std::vector<std::string> stored = TemplatesOfB();
    EXPECT_EQ(std::count(stored.begin(), stored.end(), name), 1) << "the lock is free again";

    // B's lists of templates (the mail options offer them) after its change list.
    std::unique_ptr<CNBLookup> lookup = LookupOfB();
    ASSERT_NE(lookup, nullptr);
    ASSERT_NE(lookup->GetEmailTemplates(), nullptr);
    bool offered = false;
    for (ArrayIndexT i = 1; i <= lookup->GetEmailTemplates()->GetCount(); ++i) {
        offered =
            offered || lookup->GetEmailTemplates()->GetTemplateAt(i)->GetName() == name.c_str();
    }
    EXPECT_TRUE(offered);
}

TEST_F(AdminDialogsTest, WhileBHoldsTheTemplatesALearnsWhoAndSendsNothingMore) {
    // Fetching is what takes the lock, and keep leaves it with B. A non-empty list shows that B's
    // fetch was answered before A tries.
    ASSERT_FALSE(TemplatesOfB(true).empty()) << m_b.Failure();
    CNBScriptedModalRunner runner;
    std::string holder;
    runner.Queue([&](QDialog& dialog) {
        // The label is read before accept() while the dialog is certain to exist. If it is not
        // found, holder stays empty and the check below fails.
        if (auto* who = qobject_cast<QLabel*>(NBFindControl(&dialog, CLockedDlg::kIdLockedBy))) {
            holder = who->text().toStdString();
        }
        dialog.accept();
    });
    m_sent.clear();
    NBGetDialogEntries().m_editEmailTemplates(Doc());
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Locked by"});
    EXPECT_FALSE(holder.empty());
    // A never got the lock, so there must be no unlock request from its side either.
    EXPECT_EQ(m_sent, std::vector<int32_t>{kMsgGetTemplates});
    EXPECT_TRUE(Boxes().Texts().empty());
    UnlockByB();
}

TEST_F(AdminDialogsTest, ASignedDeletionUpToTodayEmptiesTheSelectedIssuesHistory) {
    const int32_t id = IssueSelectedInTheList("History to go");
    ASSERT_NE(id, 0);
    const int32_t before = HistoryOf(id);
    // Without entries to begin with, a count of 0 at the end would prove nothing.
    ASSERT_GT(before, 0) << "a new issue has its history";
    RequireSignatures(true, 3);

    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        EXPECT_TRUE(NBFindControl(&dialog, History::kIdDeleteSelected)->isEnabled());
        Click(&dialog, History::kIdPriorTo);
        auto* picker = qobject_cast<CHVDateTimeCtrl*>(NBFindControl(&dialog, History::kIdDate));
        CHVDate day;
        day.SetToday();
        // With today the 10th, the picker first shows the 9th and the entries just written on the
        // 10th survive. The second round sets the 10th, and the limit includes that day.
        day.AddDays(-1);
        picker->SetDate(day);
        // Up to yesterday: today's entries stay.
        Boxes().QueueAnswer(kIdYes);
        runner.Queue(Sign(Servers().GetAdminPassword()));
        Click(&dialog, History::kIdDeleteSelected);
        EXPECT_EQ(HistoryOf(id), before);
        // Up to and including today: they go, and the dialog stays.
        day.SetToday();
        picker->SetDate(day);
        Boxes().QueueAnswer(kIdYes);
        runner.Queue(Sign(Servers().GetAdminPassword()));
        // Cleared between the two rounds, so the count of deletion requests after the dialog
        // covers the second round only.
        m_sent.clear();
        Click(&dialog, History::kIdDeleteSelected);
        EXPECT_TRUE(dialog.isVisible());
        Click(&dialog, kIdCancel);
    });
    NBGetDialogEntries().m_deleteDefectHistoryDlg(Doc());
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_TRUE(runner.AllStepsTaken());
    // The signature goes by the prompt's own road; the deletion by the document's.
    EXPECT_EQ(std::count(m_sent.begin(), m_sent.end(), kMsgTypeDeleteDefectHistoryLog), 1);
    // The history dialog itself plus one signature prompt for each of the two rounds.
    EXPECT_EQ(runner.Titles().size(), 3u);
    EXPECT_EQ(runner.Titles().back(), kSignatureTitle);
    EXPECT_EQ(HistoryOf(id), 0);
    EXPECT_EQ(Boxes().Texts(),
              (std::vector<std::string>{History::kConfirmText, History::kConfirmText}));
    RequireSignatures(false, 3);
}

TEST_F(AdminDialogsTest, RunningOutOfSignatureAttemptsLogsOffAndDeletesNothing) {
    const int32_t id = IssueSelectedInTheList("History to keep");
    ASSERT_NE(id, 0);
    const int32_t before = HistoryOf(id);
    // With a limit of 1, the first wrong password already uses up the attempts.
    RequireSignatures(true, 1);

    CNBScriptedModalRunner runner;
    bool closed = false;
    runner.Queue([&](QDialog& dialog) {
        Boxes().QueueAnswer(kIdYes);
        runner.Queue(Sign("not the password"));
        m_sent.clear();
        Click(&dialog, History::kIdDeleteAll);
        // Read inside the step, right after the click returns, because the dialog reference may
        // not be used once the entry has returned.
        closed = !dialog.isVisible();
    });
    NBGetDialogEntries().m_deleteDefectHistoryDlg(Doc());
    EXPECT_TRUE(closed) << "the dialog closes at the lock-out";
    EXPECT_EQ(runner.Titles().back(), kSignatureTitle);
    EXPECT_TRUE(NBIsLogoffForced());
    EXPECT_EQ(std::count(m_sent.begin(), m_sent.end(), kMsgTypeDeleteDefectHistoryLog), 0);
    // The deletion was confirmed before the signature was asked for, so the confirmation comes
    // first and the lock-out message second.
    EXPECT_EQ(Boxes().Texts(),
              (std::vector<std::string>{History::kConfirmText,
                                        "The maximum number of electronic signature attempts has "
                                        "been exceeded.\nThis session will now be logged off."}));
    EXPECT_EQ(HistoryOf(id), before);
    // A's session has been told to log off, so this does not wait for its document to take in the
    // options.
    RequireSignatures(false, 3, false);
}

}  // namespace nb_admin_dialogs_test
