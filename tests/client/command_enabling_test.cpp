// The command handler's enabling table on the real project, against the
// account server and the issue server as make run starts them: users of
// security groups that grant chosen rights (and hide chosen fields), a
// global user, and no project at all. The handler gets the logged-on
// document as the application hands it over, own record fetched quietly.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/shell/commands/command_handler.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "common/adv_dynamic_array.h"
#include "model/fields/field_security.h"
#include "model/items/security.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "tests/support/dialog_entry_fakes.h"
#include "tests/support/group_user.h"
#include "tests/support/headless_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/temp_folder.h"

namespace nb_command_enabling_test {

constexpr int16_t kRightWindowsLogon = 112;

// Who logs on: the rights his group grants (every one but these are
// denied) and the issue fields it hides.
struct Person {
    std::vector<int16_t> granted;
    std::vector<int32_t> hiddenFields;
};

class CommandEnablingTest : public NBRunHelperSuite {
protected:
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        NBFillDialogEntryFakes();
        m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
        m_handler.SetApp(m_client.get(), nullptr);
    }
    void TearDown() override {
        m_handler.SetDocument(nullptr);
        m_client.reset();
        NBClearDialogEntryFakes();
        NBRunHelperSuite::TearDown();
    }

    static int32_t Port() { return Servers().GetIssueServerPort(); }
    CDBDoc& Doc() { return *m_client->GetDBDoc(); }
    bool LogOnAsAdministrator() {
        return m_client->ConnectAndLogOn(Port(), "Administrator", Servers().GetAdminPassword());
    }
    // The handler gets the project as the application hands it over.
    void HandOver() {
        m_handler.SetDocument(&Doc());
        m_handler.SetSecurity(Doc().GetSecurity());
    }
    static std::string Unique(const char* stem) {
        static int32_t s_nNames = 0;
        return std::string(stem) + std::to_string(getpid()) + "-" + std::to_string(++s_nNames);
    }

    // A group made by the Administrator from his own, then a user of it;
    // the client is then logged on as that user with the handler handed
    // the project.
    void LogOnAs(const Person& person) {
        ASSERT_TRUE(LogOnAsAdministrator()) << m_client->Failure();
        std::set<int32_t> denied;
        std::set<int16_t> granted(person.granted.begin(), person.granted.end());
        // Without it nobody logs on with this client.
        granted.insert(kRightWindowsLogon);
        for (int32_t right = 1; right <= CSecurity::kCommandCount; ++right) {
            if (granted.count(static_cast<int16_t>(right)) == 0) {
                denied.insert(right);
            }
        }
        const std::string login = Unique("rights-user");
        ASSERT_TRUE(NBAddUserOfNewGroup(Doc(), Unique("rights"), denied, person.hiddenFields, login,
                                        "rights-pass"));
        ASSERT_TRUE(m_client->CloseProject());
        m_client->m_boxes.Clear();
        ASSERT_TRUE(m_client->ConnectAndLogOn(Port(), login, "rights-pass")) << m_client->Failure();
        HandOver();
    }
    bool Enabled(int32_t id) {
        CNBCommandRule rule;
        return m_handler.OnUpdateCommand(id, rule) && rule.bEnabled;
    }

    NBTempFolder m_prefs;
    std::unique_ptr<CNBHeadlessClient> m_client;
    CNimbraCommandHandler m_handler;
};

TEST_F(CommandEnablingTest, WithoutAProjectOnlyLocalOptionsWithItsEntry) {
    ASSERT_TRUE(LogOnAsAdministrator()) << m_client->Failure();
    HandOver();
    ASSERT_TRUE(Enabled(kCmdDefectList));
    ASSERT_TRUE(m_client->CloseProject());
    m_handler.SetDocument(nullptr);
    for (const NBCommand& command : NBCommands()) {
        EXPECT_EQ(Enabled(command.id), command.id == kCmdLocalOptions) << command.id;
    }
    NBGetDialogEntries().m_machineOptionsSheet = nullptr;
    EXPECT_FALSE(Enabled(kCmdLocalOptions));
}

TEST_F(CommandEnablingTest, TheRightsOfTheGroupAndTheFieldsItHides) {
    const struct {
        const char* who;
        Person person;
        // Enabled, then disabled.
        std::vector<int32_t> on;
        std::vector<int32_t> off;
    } kCases[] = {
        {"right 2 with one searched field in sight",
         {{2}, {2, 54}},
         {kCmdFind, kCmdFindButton, kCmdGoToNumber, kCmdDefectList, kCmdAdvancedFind},
         {kCmdNewDefect, kCmdLoadFenlarkFiles, kCmdFilterList, kCmdRefresh}},
        {"right 2 with the three searched fields hidden",
         {{2}, {2, 54, 87}},
         {kCmdGoToNumber, kCmdDefectListButton},
         {kCmdFind, kCmdFindButton}},
        {"right 1 alone",
         {{1}, {}},
         {kCmdDefectList, kCmdAdvancedFindButton, kCmdNewDefect, kCmdLoadFenlarkFiles},
         {kCmdFind, kCmdGoToNumber, kCmdUserList}},
        {"none of 1 to 4",
         {{5, 6, 7, 8}, {}},
         {kCmdUserList, kCmdNewUser, kCmdProjectInfo, kCmdCloseAll},
         {kCmdDefectList, kCmdDefectListButton, kCmdAdvancedFind, kCmdFind, kCmdGoToNumber}},
        {"right 21 alone",
         {{21}, {}},
         {kCmdFilterList, kCmdFilterListButton},
         {kCmdNewFilter, kCmdReportList, kCmdDefectList, kCmdShowLoggedInUsers}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.who);
        ASSERT_NO_FATAL_FAILURE(LogOnAs(c.person));
        for (const int32_t id : c.on) {
            EXPECT_TRUE(Enabled(id)) << id;
        }
        for (const int32_t id : c.off) {
            EXPECT_FALSE(Enabled(id)) << id;
        }
        EXPECT_TRUE(m_client->m_boxes.Texts().empty());
        m_handler.SetDocument(nullptr);
        ASSERT_TRUE(m_client->CloseProject());
    }
}

TEST_F(CommandEnablingTest, ChangePasswordNeverForAGlobalUserAndItsRecordFollowsChanges) {
    ASSERT_NO_FATAL_FAILURE(LogOnAs({{1, 2, 5, 6, 7}, {}}));
    const auto* me =
        dynamic_cast<const CUser*>(Doc().FindCachedItem(kItemKindUser, Doc().GetUserID()));
    ASSERT_NE(me, nullptr) << "fetched when the handler got the document";
    EXPECT_TRUE(me->IsGlobal());
    EXPECT_TRUE(me->CanChangePassword());
    EXPECT_FALSE(Enabled(kCmdChangePassword));

    // The record changes on the server: the notice drops the cached copy,
    // and the next turn of the loop fetches it again.
    const auto* editing = dynamic_cast<const CUser*>(
        Doc().GetItem(kItemKindUser, Doc().GetUserID(), kItemModeEdit, nullptr));
    ASSERT_NE(editing, nullptr);
    std::unique_ptr<CUser> changed = editing->CreateCopy();
    changed->SetGlobal(false);
    ASSERT_TRUE(Doc().SaveItem(kItemKindUser, changed.release(), true, false, nullptr))
        << (m_client->m_boxes.Texts().empty() ? "" : m_client->m_boxes.Texts().back());
    Doc().CheckForChanges();
    EXPECT_FALSE(Enabled(kCmdChangePassword));
    QApplication::processEvents();
    const auto* fetched =
        dynamic_cast<const CUser*>(Doc().FindCachedItem(kItemKindUser, Doc().GetUserID()));
    ASSERT_NE(fetched, nullptr);
    EXPECT_FALSE(fetched->IsGlobal());
    EXPECT_TRUE(Enabled(kCmdChangePassword));
    EXPECT_TRUE(m_client->m_boxes.Texts().empty());
}

TEST_F(CommandEnablingTest, TheAdministratorsCommandsAndTheirEntries) {
    ASSERT_TRUE(LogOnAsAdministrator()) << m_client->Failure();
    HandOver();
    // Never here, whoever logs on.
    const std::set<int32_t> never = {kCmdRefresh, kCmdAssignNumbers, kCmdRenumber,
                                     kCmdDiagramLinks};
    // The project's and the person's own state decide these.
    const std::set<int32_t> stateful = {kCmdSendEmail, kCmdChangePassword};
    for (const NBCommand& command : NBCommands()) {
        CNBCommandRule rule;
        if (!m_handler.OnUpdateCommand(command.id, rule) || stateful.count(command.id) != 0) {
            continue;
        }
        EXPECT_EQ(rule.bEnabled, never.count(command.id) == 0) << command.id;
    }
    // Without their dialogs and windows (as the program stands until the
    // later windows land) those commands go dark; the shell's own stay.
    NBClearDialogEntryFakes();
    for (const int32_t id : std::vector<int32_t>{
             kCmdImportXML, kCmdFind, kCmdAdvancedFind, kCmdGoToNumber, kCmdWorkflow,
             kCmdProjectOptions, kCmdTypeNames, kCmdLocalOptions, kCmdAddLink,
             kCmdCustomFieldItemsFirst + 1, kCmdDefectList, kCmdNewDefect}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    for (const int32_t id :
         {kCmdShowLoggedInUsers, kCmdProjectInfo, kCmdCloseAll, kCmdLoadFenlarkFiles}) {
        EXPECT_TRUE(Enabled(id)) << id;
    }
}

}  // namespace nb_command_enabling_test
