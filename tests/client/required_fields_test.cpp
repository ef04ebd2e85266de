// Tools > Administration > Required Fields & Default Values against both
// servers as make run starts them, offscreen, with a second client (B) as
// the witness: every way out ends the session so B can take it, a session
// B holds shows only the lock dialog, Cancel then No leaves the server's
// definitions as they were, and a field marked required is refused empty
// in B's next issue.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/config_entries.h"
#include "client/config/required/req_field_row.h"
#include "client/config/required/required_dlg.h"
#include "client/config/required/required_rows_view.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/locked_dlg.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/message_box_recorder.h"
#include "messages/fields/field_default_messages.h"
#include "messages/lookup/lookup_messages.h"
#include "messages/session/session_messages.h"
#include "model/fields/field_definition.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_required_fields_test {

constexpr int32_t kSeverity = MakeFieldKey(0, 33);

class RequiredFieldsTest : public NBTwoClientWindowSuite {
protected:
    RequiredFieldsTest() : NBTwoClientWindowSuite("reqf") {}
    void RegisterWindows() override {}

    CNBMessageBoxRecorder& Boxes() { return m_client->m_boxes; }

    // B's fetch for editing: the definitions, or nothing when someone holds
    // the session. keep: B goes on holding it.
    std::unique_ptr<CNBFieldDefinitionListEditObj> FetchOfB(bool keep = false) {
        CNBRequestGetFieldDefListForReqFldsDefValsEdit get;
        get.m_nValue = kRecordKindDefect;
        std::unique_ptr<CNBRequest> answer;
        if (!m_b.Ask(get, answer, "required fields")) {
            return nullptr;
        }
        auto* got = dynamic_cast<CNBRequestGetFieldDefListForReqFldsDefValsEditResp*>(answer.get());
        if (got == nullptr || got->m_lock.Get() != nullptr) {
            return nullptr;
        }
        std::unique_ptr<CNBFieldDefinitionListEditObj> definitions(got->m_definitions.Release());
        if (!keep) {
            UnlockOfB();
        }
        return definitions;
    }
    bool UnlockOfB() {
        CNBRequestUnlockItemToZaziz unlock;
        unlock.SetRecordType(kLockCodeFieldDefaults);
        unlock.SetRecordId(0);
        std::unique_ptr<CNBRequest> answer;
        return m_b.Ask(unlock, answer, "unlock");
    }
    bool SeverityRequiredForB() {
        std::unique_ptr<CNBFieldDefinitionListEditObj> definitions = FetchOfB();
        return definitions != nullptr &&
               definitions->FindFieldByKey(kRecordKindDefect, kSeverity)->IsRequired();
    }

    // Runs the dialog with the step; DoModal's answer.
    int32_t RunDialog(const std::function<void(QDialog&)>& step,
                      std::vector<std::string>* titles = nullptr) {
        CNBScriptedModalRunner runner;
        runner.Queue(step);
        CRequiredDlg dialog(&Doc());
        const int32_t result = dialog.DoModal();
        if (titles != nullptr) {
            *titles = runner.Titles();
        }
        EXPECT_EQ(runner.LeftOpen(), 0);
        return result;
    }
    static void ClickSeverity(QDialog& dialog) {
        auto& shown = static_cast<CRequiredDlg&>(dialog);
        for (const auto& row : shown.GetRowsView()->GetRows()) {
            if (row->GetFieldKey() == kSeverity) {
                qobject_cast<CNBButton*>(NBFindControl(row.get(), CReqFieldRow::kIdRequired))
                    ->click();
                return;
            }
        }
        ADD_FAILURE() << "no Severity row";
    }
    static void Click(QDialog& dialog, int32_t id) {
        qobject_cast<QAbstractButton*>(NBFindControl(&dialog, id))->click();
    }
};

TEST_F(RequiredFieldsTest, TheMenusEntryOpensTheDialogAndOkUnchangedEndsTheSession) {
    NBRegisterConfigDialogEntries();
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& dialog) { Click(dialog, kIdOk); });
    NBGetDialogEntries().m_requiredDlg(Doc());
    NBGetDialogEntries() = CNBDialogEntries();
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{CRequiredDlg::kCaption});
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_TRUE(Boxes().Texts().empty());
    EXPECT_NE(FetchOfB(), nullptr) << m_b.Failure();
}

TEST_F(RequiredFieldsTest, ASessionBHoldsShowsOnlyTheLockDialog) {
    ASSERT_NE(FetchOfB(true), nullptr) << m_b.Failure();
    std::vector<std::string> titles;
    const int32_t result = RunDialog([](QDialog& locked) { locked.accept(); }, &titles);
    EXPECT_EQ(result, kConfigNotShown);
    ASSERT_EQ(titles.size(), 1U);
    EXPECT_NE(titles[0], CRequiredDlg::kCaption);
    ASSERT_TRUE(UnlockOfB()) << m_b.Failure();
    // A sent nothing that took the session from B.
    EXPECT_NE(FetchOfB(), nullptr) << m_b.Failure();
}

TEST_F(RequiredFieldsTest, CancelThenNoLeavesTheDefinitionsAndUnlocks) {
    std::unique_ptr<CNBFieldDefinitionListEditObj> before = FetchOfB();
    ASSERT_NE(before, nullptr) << m_b.Failure();
    Boxes().QueueAnswer(kIdNo);
    const int32_t result = RunDialog([](QDialog& dialog) {
        ClickSeverity(dialog);
        Click(dialog, kIdCancel);
    });
    EXPECT_EQ(result, kIdCancel);
    EXPECT_EQ(Boxes().Texts(), std::vector<std::string>{kConfigChangesQuestion});
    std::unique_ptr<CNBFieldDefinitionListEditObj> after = FetchOfB();
    ASSERT_NE(after, nullptr) << "the session was left open";
    CNBReqBuffer was;
    CNBReqBuffer now;
    before->WriteToReqBuffer(was);
    after->WriteToReqBuffer(now);
    EXPECT_TRUE(now.IsEqual(was));
}

TEST_F(RequiredFieldsTest, ASeverityMarkedRequiredIsRefusedEmptyInBsNextIssue) {
    ASSERT_FALSE(SeverityRequiredForB());
    ASSERT_EQ(RunDialog([](QDialog& dialog) {
                  ClickSeverity(dialog);
                  Click(dialog, kIdOk);
              }),
              kIdOk);
    EXPECT_TRUE(Boxes().Texts().empty()) << Boxes().Texts().front();
    EXPECT_TRUE(SeverityRequiredForB());

    // B's session takes the new lookup with its change list.
    CNBRequestGetChangeNotifications changes;
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(m_b.Ask(changes, answer, "change list")) << m_b.Failure();
    CNBRequestGetLookupObject lookup;
    ASSERT_TRUE(m_b.Ask(lookup, answer, "the lookup")) << m_b.Failure();
    EXPECT_FALSE(m_b.AddIssue("without severity " + std::to_string(getpid())));
    EXPECT_NE(m_b.Failure().find("required"), std::string::npos) << m_b.Failure();

    // Put back for the suite's other tests: A clears it again.
    ASSERT_EQ(RunDialog([](QDialog& dialog) {
                  ClickSeverity(dialog);
                  Click(dialog, kIdOk);
              }),
              kIdOk);
    EXPECT_FALSE(SeverityRequiredForB());
}

}  // namespace nb_required_fields_test
