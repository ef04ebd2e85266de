/*
 * Runs the saves, reads and deletes around user records against each back end and checks what they
 * leave in the tables. The fixture makes and opens one project per test in m_db, which its helpers
 * and the test bodies share. A test builds objects in memory, saves them through the database, and
 * then looks at the result by a fresh read, by a walk over a table manager, through captured log
 * lines, or by SQL when the project is not native. Table managers work on a current record, so
 * code that uses one directly takes a connection first, and direct edits run inside a transaction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/log_test_support.h"
#include "model/mail/email_template.h"
#include "model/rules/notify_rule.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/defect_records_test_support.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/database/nimbra_test_support.h"

namespace nb_user_records_test {
namespace {

using nb_nimbra_test::NBBackEnd;
using nb_nimbra_test::NBPgProject;
using nb_nimbra_test::NBTestNimbraDatabase;
using nb_nimbra_test::NBTestProject;

// Matches by substring, so an expected text may stop short of the logged reason: a sentence that
// ends in "because " is found whatever follows it.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& entry : lines) {
        if (entry.find(line) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Appends the values in the order given, and the tests depend on that order: Ids({annId, bobId})
// makes Ann the first assigned user of a task.
std::unique_ptr<CAdvDynamicArray> Ids(std::initializer_list<int32_t> values) {
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    for (int32_t value : values) {
        ids->AppendItem(value);
    }
    return ids;
}

// GoogleTest builds a new fixture for each test and back end, so no rows carry over between tests.
// m_db is declared after m_project and is therefore destroyed before it.
class UserRecordsTest : public ::testing::TestWithParam<NBBackEnd> {
protected:
    void SetUp() override {
        m_project = nb_nimbra_test::MakeProject(GetParam());
        // A fatal failure here makes GoogleTest skip the test body, so the bodies can take an open
        // database for granted; TearDown still runs.
        ASSERT_TRUE(m_project->Ok() && m_project->Open(m_db));
    }
    void TearDown() override { NBTestProject::Close(m_db); }

    // The user exists in memory only until a test saves it. The login also serves as last name,
    // which is why the log names the user "First lost" in the test with missing settings.
    std::unique_ptr<CUser> MakeUser(const char* login) {
        auto user = std::make_unique<CUser>();
        user->SetLoginName(login);
        user->SetFirstName("First");
        user->SetLastName(login);
        user->SetGlobal(true);
        return user;
    }
    // Saves with the list-window flag set and answers the new id. The user object is dropped, so
    // tests that go on editing the object use MakeUser and save it themselves.
    int32_t AddUser(const char* login) {
        auto user = MakeUser(login);
        return m_db.SaveUserRecord(user.get(), true);
    }
    // Live rows of the table whose pick answers true, under a held connection.
    template <class Pick>
    int32_t CountRows(CTblMgr& table, Pick&& pick) {
        CDBConnectionSmartPtr holder;
        EXPECT_TRUE(m_db.GetDBConnection(holder));
        int32_t count = 0;
        if (table.Top()) {
            while (!table.Eof()) {
                // The conditional takes the whole && expression as its condition, so a live row
                // that pick accepts adds 1 and others add 0. pick is not called on a deleted row,
                // and it may read the table's getters because the cursor still stands on the row.
                count += !table.IsDeleted() && pick() ? 1 : 0;
                // A failed step ends the walk with the count reached so far; without the break a
                // cursor that cannot move would keep the loop running.
                if (!table.Skip(1)) {
                    break;
                }
            }
        }
        return count;
    }
    // Starts from an empty list each time, because ReadAllUsersIntoUserList refuses a list that
    // already holds items.
    std::unique_ptr<CUserList> ReadUsers() {
        auto users = std::make_unique<CUserList>();
        EXPECT_TRUE(m_db.ReadAllUsersIntoUserList(users.get()));
        return users;
    }
    // The returned pointer belongs to the list, so it must not be used once that list is gone.
    // Positions start at 1, and an unknown id gives nullptr.
    CUser* FindUser(const CUserList& users, int32_t id) {
        for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
            if (users.GetUserAt(i)->GetRecordID() == id) {
                return users.GetUserAt(i);
            }
        }
        return nullptr;
    }

    std::unique_ptr<NBTestProject> m_project;
    NBTestNimbraDatabase m_db;
};

// One save must store the user together with its settings, spelling data, rules and configuration.
// The first three are tied to the user by its id, while the configuration gets a record id of its
// own.
TEST_P(UserRecordsTest, ANewUserIsStoredWithEverythingThatHangsOnIt) {
    auto user = MakeUser("ann");
    user->GetDisplaySettings().SetSccPassword("scc-secret");
    user->GetLexiconInfo().SetLanguageId(24941);
    auto rule = std::make_unique<CNotifyRule>();
    rule->SetName("Mail me");
    user->GetNotifyRules().AddRule(std::move(rule));
    const int32_t id = m_db.SaveUserRecord(user.get(), false);
    ASSERT_GT(id, 0);
    EXPECT_EQ(user->GetRecordID(), id);
    EXPECT_EQ(user->GetDisplaySettings().GetRecordID(), id);
    EXPECT_EQ(user->GetLexiconInfo().GetRecordID(), id);
    EXPECT_EQ(user->GetNotifyRules().GetOwnerId(), id);
    // Kept so that the read further down can prove that the user points to this same configuration
    // and did not get another one.
    const int32_t configId = user->GetSystem()->GetRecordID();
    ASSERT_NE(configId, -1);

    // A free-standing configuration is listed; the user's own is not.
    CSystem free;
    free.SetLocation("lab");
    const int32_t freeId = m_db.SaveTestConfigRecord(&free);
    ASSERT_NE(freeId, -1);
    CSystemList systems;
    ASSERT_TRUE(m_db.ReadAllSystemsIntoSystemList(&systems));
    ASSERT_EQ(systems.GetCount(), 1u);
    EXPECT_EQ(systems.GetRecordAt<CSystem>(1)->GetRecordID(), freeId);

    // One list window per kind, each with its columns, also without the
    // flag: a new user always gets them.
    EXPECT_EQ(CountRows(m_db.m_ListWinAttributeTblMgr, [] { return true; }), 8);
    EXPECT_GT(CountRows(m_db.m_ListWinColAttributeTblMgr, [] { return true; }), 8);

    // The same read fills the dropdown data beside the user list, so one stored user must give one
    // entry in both.
    CNBDropdownData dropdown;
    CUserList users;
    ASSERT_TRUE(m_db.ReadAllUsersIntoUserList(&users, &dropdown));
    ASSERT_EQ(users.GetCount(), 1u);
    CUser* back = users.GetUserAt(1);
    EXPECT_EQ(std::string(back->GetLoginName().GetText()), "ann");
    EXPECT_EQ(back->GetSystem()->GetRecordID(), configId);
    EXPECT_EQ(std::string(back->GetDisplaySettings().GetSccPassword().GetText()), "scc-secret");
    EXPECT_EQ(back->GetLexiconInfo().GetLanguageId(), 24941);
    // Asserted before the list is used: a null list would otherwise crash the test run instead of
    // failing this test.
    ASSERT_NE(back->GetNotifyRules().GetListAt(1), nullptr);
    ASSERT_EQ(back->GetNotifyRules().GetListAt(1)->GetCount(), 1u);
    EXPECT_STREQ(back->GetNotifyRules().GetListAt(1)->GetRuleAt(1)->GetName().GetText(), "Mail me");
    EXPECT_EQ(dropdown.GetCount(), 1u);

    if (!m_project->IsNative()) {
        // The downcast holds because a project that is not native is an NBPgProject here. SQL
        // shows the stored columns themselves, which the getters used above do not.
        const auto& pg = static_cast<const NBPgProject&>(*m_project).Pg();
        EXPECT_EQ(
            pg.Query("SELECT ConfType FROM SYSCONF WHERE IDRECORD = " + std::to_string(configId)),
            "1");
        EXPECT_EQ(pg.Query("SELECT COUNT(*) FROM USERSET WHERE IDRECORD = " + std::to_string(id)),
                  "1");
        EXPECT_EQ(pg.Query("SELECT COUNT(*) FROM SPELLCHK WHERE IDRECORD = " + std::to_string(id)),
                  "1");
        // The source-control password is stored sealed, never as given.
        EXPECT_EQ(pg.Query("SELECT COUNT(*) FROM USERSET WHERE SCCIPwd LIKE '%scc-secret%'"), "0");
    }
}

TEST_P(UserRecordsTest, AnExistingUserKeepsItsListWindowsUnlessAskedToWriteThem) {
    auto user = MakeUser("bob");
    const int32_t id = m_db.SaveUserRecord(user.get(), true);
    ASSERT_GT(id, 0);
    const int32_t columns = CountRows(m_db.m_ListWinColAttributeTblMgr, [] { return true; });
    // Emptying one list in memory makes the two saves tell apart: with false the column count
    // stays as it was, with true it must drop.
    user->GetDisplaySettings().GetColumnAttributeList(NBKindCode("dfct"))->DeleteAll();
    ASSERT_EQ(m_db.SaveUserRecord(user.get(), false), id);
    EXPECT_EQ(CountRows(m_db.m_ListWinColAttributeTblMgr, [] { return true; }), columns);
    ASSERT_EQ(m_db.SaveUserRecord(user.get(), true), id);
    EXPECT_LT(CountRows(m_db.m_ListWinColAttributeTblMgr, [] { return true; }), columns);
    // Only the columns of the emptied list go; its window row stays, so there are still 8 windows.
    EXPECT_EQ(CountRows(m_db.m_ListWinAttributeTblMgr, [] { return true; }), 8);
}

// A user read back holds each list window's stored columns once, in place
// of the defaults it was made with; a column stored twice keeps its first
// entry, which the next save of the list windows stores; a window without
// stored columns keeps its defaults.
TEST_P(UserRecordsTest, StoredListColumnsReplaceTheDefaultsAndAColumnStoredTwiceKeepsItsFirst) {
    // Gives the columns as (id, width) pairs in list order, so the comparisons below check the
    // order too. A missing list gives an empty result.
    auto columnsOf = [](const CUser& user, int32_t kind) {
        std::vector<std::pair<int32_t, int16_t>> columns;
        const CColumnAttributeList* list = user.GetDisplaySettings().GetColumnAttributeList(kind);
        for (ArrayIndexT i = 1; list != nullptr && i <= list->GetCount(); ++i) {
            int32_t id = 0;
            int16_t width = 0;
            list->GetColumnAt(i, id, width);
            columns.emplace_back(id, width);
        }
        return columns;
    };
    using Columns = std::vector<std::pair<int32_t, int16_t>>;
    const int32_t issues = NBKindCode("dfct");
    auto user = MakeUser("cay");
    CColumnAttributeList* stored = user->GetDisplaySettings().GetColumnAttributeList(issues);
    stored->EmptyListAndDeleteContents();
    // Ids 4 and 2 come twice with different widths. All five rows are stored, and the read keeps
    // (4, 50), (2, 60) and (7, 90), dropping the later widths 70 and 80.
    for (const auto& [id, width] : Columns{{4, 50}, {2, 60}, {4, 70}, {2, 80}, {7, 90}}) {
        stored->AddColumn(id, width);
    }
    // With no columns left, this list gets no column rows, which sets up the case where the read
    // falls back to the defaults.
    user->GetDisplaySettings().GetColumnAttributeList(NBKindCode("rprt"))->DeleteAll();
    // Every user's issue-list rows: the project's own users have theirs.
    auto issueRows = [&] {
        return CountRows(m_db.m_ListWinColAttributeTblMgr,
                         [&] { return m_db.m_ListWinColAttributeTblMgr.GetListID() == issues; });
    };
    const int32_t others = issueRows();
    const int32_t id = m_db.SaveUserRecord(user.get(), true);
    ASSERT_GT(id, 0);
    ASSERT_EQ(issueRows(), others + 5);

    std::unique_ptr<CUserList> users = ReadUsers();
    CUser* back = FindUser(*users, id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(columnsOf(*back, issues), (Columns{{4, 50}, {2, 60}, {7, 90}}));
    // This list was saved as it was made, so its stored rows give back the same columns, while the
    // one below has no rows and shows the defaults from construction.
    EXPECT_EQ(columnsOf(*back, NBKindCode("cust")),
              (Columns{{1, 276}, {5, 138}, {9, 138}, {10, 40}}));
    EXPECT_EQ(columnsOf(*back, NBKindCode("rprt")), (Columns{{1, 120}, {2, 252}, {3, 80}}));

    // Saving the user as read replaces its five issue rows by the three that survived the read, so
    // the total falls from others + 5 to others + 3.
    ASSERT_EQ(m_db.SaveUserRecord(back, true), id);
    EXPECT_EQ(issueRows(), others + 3);
    // The assignment destroys the earlier list and the user that back points to, so back must not
    // be used from here on.
    users = ReadUsers();
    EXPECT_EQ(columnsOf(*FindUser(*users, id), issues), (Columns{{4, 50}, {2, 60}, {7, 90}}));
}

TEST_P(UserRecordsTest, AGroupTakesItsMembersAndItsDeleteLeavesNoIdInTemplates) {
    const int32_t a = AddUser("a");
    const int32_t b = AddUser("b");
    const int32_t c = AddUser("c");
    CUserGroup before;
    before.SetName("Old");
    before.SetMemberIds(Ids({c}));
    const int32_t old = m_db.SaveUserGroupRecord(&before);
    ASSERT_NE(old, -1);
    // The same group now names a and b: c leaves it.
    before.SetMemberIds(Ids({b, a}));
    before.SetModified(true);
    ASSERT_EQ(m_db.SaveUserGroupRecord(&before), old);
    {
        auto users = ReadUsers();
        EXPECT_EQ(FindUser(*users, a)->GetGroupId(), old);
        EXPECT_EQ(FindUser(*users, b)->GetGroupId(), old);
        // Group id 0 stands for a user in no group; c had the old id only through the first save.
        EXPECT_EQ(FindUser(*users, c)->GetGroupId(), 0);
    }

    CUserGroup other;
    other.SetName("Other");
    const int32_t otherId = m_db.SaveUserGroupRecord(&other);
    CEmailTemplateList templates;
    for (const char* name : {"One", "Two"}) {
        auto* entry = new CEmailTemplate();
        entry->SetName(name);
        // The old group is put in twice, on both sides of the other one, so a delete that cleared
        // just the first occurrence would be caught.
        entry->GetGroups().AppendItem(old);
        entry->GetGroups().AppendItem(otherId);
        entry->GetGroups().AppendItem(old);
        templates.AddItem(entry);
    }
    ASSERT_TRUE(m_db.SaveEmailTemplates(&templates, nullptr));

    ASSERT_TRUE(m_db.DeleteUserGroupRecord(old));
    CEmailTemplateList back;
    ASSERT_TRUE(m_db.ReadEmailTemplates(&back));
    ASSERT_EQ(back.GetCount(), 2u);
    for (ArrayIndexT i = 1; i <= back.GetCount(); ++i) {
        EXPECT_FALSE(back.GetFullTemplateAt(i)->HasGroup(old));
        EXPECT_TRUE(back.GetFullTemplateAt(i)->HasGroup(otherId));
    }
    // Deleting the group removes no users; its members only fall back to group 0.
    EXPECT_EQ(ReadUsers()->GetCount(), 3u);
    EXPECT_EQ(FindUser(*ReadUsers(), a)->GetGroupId(), 0);
    CUserGroupList groups;
    ASSERT_TRUE(m_db.ReadAllUserGroupsIntoUserGroupList(&groups));
    ASSERT_EQ(groups.GetCount(), 1u);
    if (!m_project->IsNative()) {
        const auto& pg = static_cast<const NBPgProject&>(*m_project).Pg();
        // The delete overwrites each old id with -1 in place, so a list of old, other, old keeps
        // its three positions. Both templates hold the same list, hence the single row from
        // DISTINCT.
        const std::string expected = "-1," + std::to_string(otherId) + ",-1";
        EXPECT_EQ(pg.Query("SELECT DISTINCT MAILGROUPS FROM EMAILTMP"), expected);
    }
}

TEST_P(UserRecordsTest, ADeletedUserLeavesNoReferenceBehind) {
    auto ann = MakeUser("ann");
    ASSERT_GT(m_db.SaveUserRecord(ann.get(), true), 0);
    auto bob = MakeUser("bob");
    ASSERT_GT(m_db.SaveUserRecord(bob.get(), true), 0);
    const int32_t annId = ann->GetRecordID();
    const int32_t bobId = bob->GetRecordID();
    // Bob shares Ann's configuration; Bob's own stays unused.
    const int32_t shared = ann->GetSystem()->GetRecordID();
    // Pointing both users at one record tests that the configuration lives until its last user is
    // deleted, not just until its first owner is.
    bob->GetSystem()->SetRecordID(shared);
    ASSERT_EQ(m_db.SaveUserRecord(bob.get(), false), bobId);

    // A task for several users keeps the first.
    CTask task;
    task.SetSummary("review");
    // The two tasks name the same users in opposite order. As only the first is kept, one task
    // becomes Ann's and the other Bob's, so deleting Ann must remove exactly one.
    task.SetAssignedUsers(*Ids({annId, bobId}));
    ASSERT_NE(m_db.SaveTaskRecord(&task), -1);
    CTask other;
    other.SetAssignedUsers(*Ids({bobId, annId}));
    ASSERT_NE(m_db.SaveTaskRecord(&other), -1);
    {
        CTaskList tasks;
        ASSERT_TRUE(m_db.ReadAllTasksIntoTaskList(&tasks));
        ASSERT_EQ(tasks.GetCount(), 2u);
        EXPECT_EQ(tasks.GetRecordAt<CTask>(1)->GetAssignedToUserID(), annId);
        EXPECT_EQ(tasks.GetRecordAt<CTask>(1)->GetAssignedUsers().GetCount(), 1u);
    }

    // Ann is assigned twice in an event.
    auto issue = nb_defect_records_test_support::MakeNewIssue();
    ASSERT_NE(m_db.SaveDefectRecord(issue.get(), true, nullptr, 25), -1);
    const std::string assigned =
        std::to_string(annId) + " " + std::to_string(bobId) + " " + std::to_string(annId);
    {
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(m_db.GetDBConnection(holder) && holder.StartTransaction());
        ASSERT_TRUE(m_db.m_DefectEventTblMgr.Top());
        // Writes the list straight into the event row, since the case needs the same user at both
        // ends: Ann, Bob, Ann must shrink to Bob alone.
        ASSERT_TRUE(m_db.m_DefectEventTblMgr.SetStrAssignedUsers(assigned.c_str()));
        ASSERT_TRUE(m_db.CommitTransactionWithFileFlushing(holder));
    }

    ASSERT_TRUE(m_db.DeleteUserRecord(annId));
    auto users = ReadUsers();
    ASSERT_EQ(users->GetCount(), 1u);
    EXPECT_EQ(users->GetUserAt(1)->GetRecordID(), bobId);
    {
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(m_db.GetDBConnection(holder));
        ASSERT_TRUE(m_db.m_DefectEventTblMgr.Top());
        CNBString text;
        EXPECT_EQ(std::string(m_db.m_DefectEventTblMgr.GetStrAssignedUsers(text)),
                  std::to_string(bobId));
    }
    CTaskList tasks;
    ASSERT_TRUE(m_db.ReadAllTasksIntoTaskList(&tasks));
    ASSERT_EQ(tasks.GetCount(), 1u);
    EXPECT_EQ(tasks.GetRecordAt<CTask>(1)->GetAssignedToUserID(), bobId);
    auto hasConfig = [&](int32_t id) {
        return CountRows(m_db.m_TestConfigTblMgr,
                         [&] { return m_db.m_TestConfigTblMgr.GetRecordID() == id; });
    };
    // Bob still refers to the shared configuration, so Ann's delete must leave it; it goes with
    // Bob below.
    EXPECT_EQ(hasConfig(shared), 1);

    ASSERT_TRUE(m_db.DeleteUserRecord(bobId));
    EXPECT_EQ(hasConfig(shared), 0);
    EXPECT_EQ(ReadUsers()->GetCount(), 0u);
    EXPECT_EQ(CountRows(m_db.m_ListWinAttributeTblMgr, [] { return true; }), 0);
    EXPECT_EQ(CountRows(m_db.m_ListWinColAttributeTblMgr, [] { return true; }), 0);
}

TEST_P(UserRecordsTest, AUserWithoutSettingsIsReadAndDeletedWithWarnings) {
    const int32_t id = AddUser("lost");
    {
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(m_db.GetDBConnection(holder) && holder.StartTransaction());
        // A settings row carries the id of its user, so the user's id is enough to remove it and
        // leave a user without settings.
        ASSERT_TRUE(m_db.m_UserSettingsTblMgr.DeleteRecordFromDatabase(id));
        ASSERT_TRUE(m_db.CommitTransactionWithFileFlushing(holder));
    }
    nb_log_test::LogCapture log;
    auto users = ReadUsers();
    ASSERT_EQ(users->GetCount(), 1u);
    EXPECT_TRUE(HasLine(
        log.Lines(), std::to_string(kLogWarning) + " No user settings record for user First lost"));
    // The missing settings row is worth a warning only: the delete still answers true and the user
    // is gone afterwards.
    EXPECT_TRUE(m_db.DeleteUserRecord(id));
    EXPECT_TRUE(HasLine(log.Lines(), std::to_string(kLogWarning) +
                                         " Unable to delete the user settings record because"));
    EXPECT_EQ(ReadUsers()->GetCount(), 0u);
}

TEST_P(UserRecordsTest, BadCallsFailWithTheirSentences) {
    ASSERT_GT(AddUser("x"), 0);
    nb_log_test::LogCapture log;
    CUserList full;
    // A single item, even an unsaved user, is enough to make the list count as not empty.
    full.AddItem(new CUser());
    EXPECT_FALSE(m_db.ReadAllUsersIntoUserList(&full));
    EXPECT_FALSE(m_db.DeleteUserRecord(-1));
    EXPECT_FALSE(m_db.DeleteTaskRecord(-1));
    EXPECT_FALSE(m_db.DeleteTestConfigRecord(12345));
    CUserDisplaySettings unsaved;
    EXPECT_FALSE(m_db.SaveUserSettingRecord(&unsaved));
    EXPECT_FALSE(m_db.SaveUserSettingRecord(nullptr));
    EXPECT_FALSE(m_db.SetUserLastLogoutDate(999, CHVDateTime()));
    const std::string error = std::to_string(kLogError) + " ";
    // Each sentence is looked up on its own, and the failing one is printed, so the order of the
    // log lines does not matter.
    for (const std::string& line :
         {error + "Unable to read the list of users from the project because the specified list "
                  "is not empty.",
          error + "Unable to delete user record because record ID is invalid.",
          error + "Unable to delete task record because record ID is invalid.",
          error + "Unable to delete test configuration record because ",
          error + "Unable to save user settings record because cannot save user settings "
                  "without a user ID.",
          error + "An unexpected error occurred in CNimbraDatabase::SaveUserSettingRecord",
          error + "Unable to save last logout value because we are unable to find the record in "
                  "the project"}) {
        EXPECT_TRUE(HasLine(log.Lines(), line)) << line;
    }
    // The refused calls must not have touched the user stored at the start.
    EXPECT_EQ(ReadUsers()->GetCount(), 1u);
}

// A TEST_P body runs only when its suite is instantiated; this line does that for the back ends.
NB_BOTH_BACK_ENDS(UserRecordsTest);

}  // namespace
}  // namespace nb_user_records_test
