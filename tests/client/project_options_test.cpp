// Tools > Administration > Project Options against both servers as make run
// starts them, offscreen, client A running the sheet and B the witness: what
// A sends on each way out, the read-only sheet while B holds the options,
// a page that refuses its number, and a new project name reaching B.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/config_entries.h"
#include "client/config/options/db_options_sheet.h"
#include "client/issues/defect_list_window.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/widgets/control_id.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "messages/options/option_messages.h"
#include "messages/session/session_messages.h"
#include "model/options/db_options.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/server/project_options_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/window_manager_client.h"

namespace nb_project_options_test {

using Sheet = CDBOptionsSheet;
using Issues = CDBOptionsDefectsPage;

constexpr char kLockedTitle[] = "Locked by";
constexpr int32_t kMsgGetOptions = 69;
constexpr int32_t kMsgSaveOptions = 70;
constexpr int32_t kMsgUnlock = 67;

Sheet& AsSheet(QDialog& dialog) {
    return static_cast<Sheet&>(dialog);
}

class ProjectOptionsTest : public NBTwoClientWindowSuite {
protected:
    ProjectOptionsTest() : NBTwoClientWindowSuite("options") {}
    void RegisterWindows() override { NBRegisterIssueListWindow(); }
    void SetUp() override {
        NBTwoClientWindowSuite::SetUp();
        m_entries = NBGetDialogEntries();
        NBRegisterConfigDialogEntries();
        Doc().SetRequestWatcher([this](int32_t type) { m_sent.push_back(type); });
    }
    void TearDown() override {
        if (m_client != nullptr) {
            Doc().SetRequestWatcher({});
        }
        NBGetDialogEntries() = m_entries;
        NBTwoClientWindowSuite::TearDown();
    }

    // A's menu command, driven by the steps.
    void RunCommand(CNBScriptedModalRunner& runner) {
        m_sent.clear();
        NBGetDialogEntries().m_dbOptionsSheet(Doc());
        EXPECT_EQ(runner.LeftOpen(), 0);
        EXPECT_TRUE(runner.AllStepsTaken());
    }

    // B fetches the options, with their lock when asked: whether another
    // session holds them, and their project name.
    bool FetchByB(bool lock, bool& lockedByOther, std::string& name) {
        CNBRequestGetNBDbOptions get;
        get.m_bLock = lock;
        std::unique_ptr<CNBRequest> answer;
        if (!m_b.Ask(get, answer, "options")) {
            return false;
        }
        auto* got = dynamic_cast<CNBRequestGetNBDbOptionsResp*>(answer.get());
        if (got == nullptr || !got->m_options) {
            return false;
        }
        lockedByOther = static_cast<bool>(got->m_recordLock);
        name = got->m_options->GetText(kOptProjectName).GetText();
        return true;
    }
    void UnlockByB() {
        CNBRequestUnlockItemToZaziz unlock;
        unlock.SetRecordType(Sheet::kLockKind);
        unlock.SetRecordId(0);
        std::unique_ptr<CNBRequest> answer;
        m_b.Ask(unlock, answer, "unlock");
    }
    // The options are free: B takes their lock and gives it back.
    void ExpectFree() {
        bool locked = true;
        std::string name;
        ASSERT_TRUE(FetchByB(true, locked, name)) << m_b.Failure();
        EXPECT_FALSE(locked);
        UnlockByB();
    }

    // What the session sent: a later 69 is the document's own refresh of
    // its options (without the lock) after the change list that the unlock
    // or the save announced.
    std::vector<int32_t> SessionRequests() const {
        std::vector<int32_t> sent;
        for (const int32_t type : m_sent) {
            if (type != kMsgGetOptions || sent.empty()) {
                sent.push_back(type);
            }
        }
        return sent;
    }

    CNBMessageBoxRecorder& Boxes() { return m_client->m_boxes; }

    CNBDialogEntries m_entries;
    std::vector<int32_t> m_sent;
};

TEST_F(ProjectOptionsTest, OkWithoutAChangeSendsOnlyTheUnlock) {
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& dialog) {
        Sheet& sheet = AsSheet(dialog);
        // Every page visited and left: their write-back changes nothing.
        for (int32_t tab = 0; tab < sheet.GetPageCount(); ++tab) {
            ASSERT_TRUE(sheet.SetActivePage(tab)) << tab;
        }
        sheet.GetOkButton()->click();
    });
    RunCommand(runner);
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{Sheet::kCaption});
    EXPECT_EQ(SessionRequests(), (std::vector<int32_t>{kMsgGetOptions, kMsgUnlock}));
    EXPECT_TRUE(Boxes().Texts().empty()) << Boxes().Texts().front();
    ExpectFree();
}

TEST_F(ProjectOptionsTest, WhileBEditsALearnsWhoAndGetsAReadOnlySheet) {
    bool locked = true;
    std::string name;
    ASSERT_TRUE(FetchByB(true, locked, name)) << m_b.Failure();
    ASSERT_FALSE(locked);
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& dialog) { dialog.accept(); });
    runner.Queue([](QDialog& dialog) {
        Sheet& sheet = AsSheet(dialog);
        EXPECT_TRUE(sheet.GetOkButton()->isHidden());
        EXPECT_EQ(sheet.GetCancelButton()->text(), "OK");
        QWidget* issues = sheet.GetPage(1);
        ASSERT_TRUE(sheet.SetActivePage(1));
        auto* sequence =
            qobject_cast<CNBEdit*>(NBFindControl(issues, Issues::kIdNextSequenceNumber));
        ASSERT_NE(sequence, nullptr);
        EXPECT_FALSE(sequence->isEnabled());
        for (QCheckBox* check : issues->findChildren<QCheckBox*>()) {
            EXPECT_FALSE(check->isEnabled()) << check->text().toStdString();
        }
        sheet.GetCancelButton()->click();
    });
    RunCommand(runner);
    EXPECT_EQ(runner.Titles(), (std::vector<std::string>{kLockedTitle, Sheet::kCaption}));
    EXPECT_EQ(m_sent, std::vector<int32_t>{kMsgGetOptions});
    EXPECT_TRUE(Boxes().Texts().empty()) << Boxes().Texts().front();
    // B still holds them.
    ASSERT_TRUE(FetchByB(false, locked, name)) << m_b.Failure();
    UnlockByB();
    ExpectFree();
}

TEST_F(ProjectOptionsTest, ASequenceNumberOfZeroIsRefusedByItsPage) {
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        Sheet& sheet = AsSheet(dialog);
        ASSERT_TRUE(sheet.SetActivePage(1));
        auto* sequence =
            qobject_cast<CNBEdit*>(NBFindControl(sheet.GetPage(1), Issues::kIdNextSequenceNumber));
        ASSERT_NE(sequence, nullptr);
        sequence->setText("0");
        sheet.GetOkButton()->click();
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_FALSE(sheet.SetActivePage(0));
        // Nothing else changed: Cancel closes without a question.
        sheet.GetCancelButton()->click();
    });
    RunCommand(runner);
    EXPECT_EQ(Boxes().Texts(), (std::vector<std::string>{Issues::kRangeText, Issues::kRangeText}));
    EXPECT_EQ(SessionRequests(), (std::vector<int32_t>{kMsgGetOptions, kMsgUnlock}));
    ExpectFree();
}

TEST_F(ProjectOptionsTest, ANewProjectNameReachesBAfterItsChangeList) {
    bool locked = true;
    std::string before;
    ASSERT_TRUE(FetchByB(false, locked, before)) << m_b.Failure();
    const std::string renamed = "Brakes " + std::to_string(getpid());
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        Sheet& sheet = AsSheet(dialog);
        auto* name = qobject_cast<CNBEdit*>(
            NBFindControl(sheet.GetPage(0), CDBOptionsProjInfoPage::kIdName));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text().toStdString(), before);
        name->setText(QString::fromStdString(renamed));
        // Left for another page: Cancel still sees the change and Yes saves.
        ASSERT_TRUE(sheet.SetActivePage(3));
        Boxes().QueueAnswer(kIdYes);
        sheet.GetCancelButton()->click();
    });
    RunCommand(runner);
    EXPECT_EQ(Boxes().Texts(), std::vector<std::string>{kConfigChangesQuestion});
    EXPECT_EQ(SessionRequests(), (std::vector<int32_t>{kMsgGetOptions, kMsgSaveOptions}));
    // A's own document holds the new name.
    EXPECT_STREQ(Doc().GetProjectOptions()->GetText(kOptProjectName).GetText(), renamed.c_str());

    CNBRequestGetChangeNotifications changes;
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(m_b.Ask(changes, answer, "change list")) << m_b.Failure();
    std::string seen;
    ASSERT_TRUE(FetchByB(false, locked, seen)) << m_b.Failure();
    EXPECT_EQ(seen, renamed);
    ExpectFree();

    // Put back for the suite's other tests.
    ASSERT_TRUE(NBStoreProjectOptions(m_b, [&](CNBDbOptions& options) {
        options.SetText(kOptProjectName, before.c_str());
    })) << m_b.Failure();
}

}  // namespace nb_project_options_test
