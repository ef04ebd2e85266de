/*
 * Tests the four rule and template tables against a real database, using raw SQL as the second
 * opinion. A test writes through a table object and checks the columns with Query, or inserts rows
 * with Exec and reads them through the object, so matching mistakes in reading and writing cannot
 * cancel out. Further tests compare the schema with the member lists, walk rows by parent, copy
 * one project's rows into another and write the default templates twice. The fixture supplies the
 * database, and each test opens its own tables on it with a project id.
 */
#include "serverbase/rdbms/qt_rule_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "serverbase/rdbms/qt_table_test_support.h"

namespace qt_rule_tables_test {

// GoogleTest builds a new fixture for each test, and m_db with it, which is why tests can expect
// the first id handed out to be 1. Tables are locals of the test body, so they are gone before the
// database they were initialized with.
class QtRuleTablesTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a database.
    void SetUp() override { ASSERT_TRUE(m_db.Ok()) << m_db.Error(); }
    template <class T>
    bool Open(T& table, int32_t projectId = 1) {
        // The project id is set before the table is opened; two tables opened with ids 1 and 2
        // share one SQL table but see different rows.
        table.SetProjectID(projectId);
        return table.Initialize(&m_db.Manager()) && table.OpenTable(false);
    }
    std::string Query(const std::string& sql) { return m_db.Pg().Query(sql); }
    // ASSERT_TRUE returns from this helper only. After a failed statement the calling test is
    // marked failed but still runs on.
    void Exec(const std::string& sql) { ASSERT_TRUE(m_db.Pg().Exec(sql)) << sql; }
    // The columns the schema gives the table, lower case, in any order.
    std::set<std::string> SchemaColumns(const char* table) {
        std::string name(table);
        // PostgreSQL folds unquoted identifiers to lower case, so the catalog has to be asked for
        // the name in that form.
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        const std::string rows = Query(
            "SELECT column_name FROM information_schema.columns WHERE table_name = '" + name + "'");
        std::set<std::string> columns;
        size_t start = 0;
        // Splits the result at its newlines. For "idrecord\nname" the first end is 8 and start
        // moves to 9; the next find gives npos, which min cuts to the size 13, and start 14 ends
        // the loop. An empty result yields an empty set.
        while (start < rows.size()) {
            const size_t end = std::min(rows.find('\n', start), rows.size());
            columns.insert(rows.substr(start, end - start));
            start = end + 1;
        }
        return columns;
    }
    // Runs the table's own column walk with a signature in place of a row, which collects the
    // column names, and compares them with the catalog. No table is opened for it.
    template <class T>
    void ExpectSchemaOfMemberList() {
        using D = typename T::D;
        CQtRowSignature<D> signature;
        typename T::Record record;
        T::Columns(signature, record);
        // These two are not among the walked entries, so they are put in by hand to make the sets
        // comparable.
        std::set<std::string> walked{"idrecord", "projectid"};
        for (const auto& entry : signature.Entries()) {
            std::string name = entry.column;
            std::transform(name.begin(), name.end(), name.begin(), ::tolower);
            walked.insert(name);
        }
        EXPECT_EQ(walked, SchemaColumns(D::kTableName)) << D::kTableName;
        // The set above would hide a column walked twice; the count does not. The 2 stands for the
        // same two key columns.
        EXPECT_EQ(signature.Entries().size() + 2, static_cast<size_t>(D::kColumnCount))
            << D::kTableName << ": every column but the project's walked once";
    }

    NBQtTableDatabase m_db{kNBPgProjectSchema};
};

TEST_F(QtRuleTablesTest, TheSchemaHoldsExactlyTheColumnsTheMemberListsWalk) {
    ExpectSchemaOfMemberList<CQtDbTblAutoAssignRules>();
    ExpectSchemaOfMemberList<CQtDbTblNotifyRules>();
    ExpectSchemaOfMemberList<CQtDbTblRuleActions>();
    ExpectSchemaOfMemberList<CQtDbTblEmailTemplate>();
}

// Writes one record of each rule kind and one action, checks the raw columns, then reads each back
// into a fresh object.
TEST_F(QtRuleTablesTest, RulesAreStoredUnderTheirRelationalNamesAndComeBackAsWritten) {
    CQtDbTblAutoAssignRules assign;
    ASSERT_TRUE(Open(assign));
    CAutoAssignRule a;
    // One character more than the column keeps: 101 go in, 100 are stored and read back.
    a.SetName(std::string(101, 'n').c_str());
    a.SetRuleType(kRuleTypeStateChange);
    a.SetTypeOption(-1);
    a.SetFilterId(-1);
    a.SetOrder(3);
    a.SetDisabled(true);
    a.SetEventId(17);
    int32_t id = 0;
    // The record has no id yet, so this inserts a row and puts the new number into id.
    ASSERT_TRUE(assign.WriteRecordToDatabase(&a, id, 0)) << assign.GetLastErrorText().GetText();
    // The columns hold unsigned 32-bit numbers, so the -1 of TypeOpt and FilterID shows as
    // 4294967295 in SQL and turns back into -1 on reading.
    EXPECT_EQ(Query("SELECT PROJECTID, IDRECORD, length(Name), RuleType, TypeOpt, RuleOrder, "
                    "Disabled, FilterID, EventID FROM AASGNRULE"),
              "1|1|100|" + std::to_string(kRuleTypeStateChange) + "|4294967295|3|1|4294967295|17");
    ASSERT_TRUE(assign.Top());
    CAutoAssignRule backA;
    ASSERT_TRUE(assign.ReadEachField(&backA));
    EXPECT_EQ(backA.GetRecordID(), 1);
    EXPECT_EQ(backA.GetName().GetLength(), 100);
    EXPECT_EQ(backA.GetTypeOption(), -1);
    EXPECT_EQ(backA.GetFilterId(), -1);
    EXPECT_EQ(backA.GetOrder(), 3);
    EXPECT_TRUE(backA.IsModified());  // a stored order other than a new rule's 0
    EXPECT_TRUE(backA.IsDisabled());
    EXPECT_EQ(backA.GetEventId(), 17);

    // Every write of a notification rule sets its owner again.
    CQtDbTblNotifyRules notify;
    ASSERT_TRUE(Open(notify));
    CNotifyRule n;
    // The trailing blanks reach the column as they are and are dropped only on reading, so SQL
    // sees them below and the record read back does not.
    n.SetName("Mail me   ");
    n.SetRuleType(kRuleTypeAssigned);
    n.SetTypeOption(-1);
    n.SetFilterId(12);
    n.SetOrder(2);
    n.SetEmailTemplateId(7);
    n.SetOwnChanges(false);
    n.SetOnlyIfAssigned(true);
    // The last argument is the owner for this table; the record is given none itself.
    ASSERT_TRUE(notify.WriteRecordToDatabase(&n, id, 7)) << notify.GetLastErrorText().GetText();
    // With its id set, the record's next write updates the row. A second insert would make the
    // owner query below return two lines instead of the single 9.
    n.SetRecordID(id);
    EXPECT_EQ(Query("SELECT OwnerID, TypeOpt, NtfyOrder, EmailID, OwnChanges, OnlyIfAsgn, FilterID "
                    "FROM NTFYRULE"),
              "7|4294967295|2|7|0|1|12");
    ASSERT_TRUE(notify.WriteRecordToDatabase(&n, id, 9)) << notify.GetLastErrorText().GetText();
    EXPECT_EQ(Query("SELECT OwnerID FROM NTFYRULE"), "9");
    bool found = false;
    ASSERT_TRUE(notify.SeekByRecordID(id, found));
    CNotifyRule backN;
    int32_t owner = 0;
    ASSERT_TRUE(notify.ReadEachField(&backN, owner));
    // The owner comes from the row as last written, 9, not from the first write's 7.
    EXPECT_EQ(owner, 9);
    EXPECT_STREQ(backN.GetName().GetText(), "Mail me");
    EXPECT_EQ(backN.GetTypeOption(), -1);
    EXPECT_EQ(backN.GetEmailTemplateId(), 7);
    EXPECT_FALSE(backN.GetOwnChanges());
    EXPECT_TRUE(backN.GetOnlyIfAssigned());

    // An existing rule is not written while the cursor is off a row.
    ASSERT_TRUE(notify.Top());
    // The table has a single row, so one step on from the first leaves the cursor past the end.
    notify.Skip(1);
    n.SetName("Changed");
    EXPECT_FALSE(notify.WriteEachField(&n, 9));
    EXPECT_EQ(Query("SELECT Name FROM NTFYRULE"), "Mail me   ");

    CQtDbTblRuleActions actions;
    ASSERT_TRUE(Open(actions));
    CRuleAction act;
    act.SetOwnerTableId(kRuleOwnerNotify);
    // Here id is still the notification rule's number; the write below replaces it with the
    // action's own.
    act.SetOwnerRuleId(id);
    act.SetActionType(kAssignActionType);
    act.SetTarget(kRuleTargetEventUsers);
    act.SetOption(-1);
    ASSERT_TRUE(actions.WriteRecordToDatabase(&act, id, 0));
    // The brackets make the blank visible that is stored for an empty option text.
    EXPECT_EQ(
        Query("SELECT OwnrTblID, OwnrRuleID, ActOpULong, '[' || ActOpStr || ']' FROM RULEACTN"),
        "1853122169|1|4294967295|[ ]");
    ASSERT_TRUE(actions.Top());
    CRuleAction backAct;
    // Text left from earlier use must be replaced by the read: the stored blank has to come back
    // as empty, not leave "stale" standing.
    backAct.SetOptionText("stale");
    ASSERT_TRUE(actions.ReadEachField(&backAct));
    EXPECT_EQ(backAct.GetOwnerTableId(), kRuleOwnerNotify);
    EXPECT_EQ(backAct.GetOption(), -1);
    EXPECT_STREQ(backAct.GetOptionText().GetText(), "");
}

// Covers the length limits, 40 characters cut to 32 for the name and 300 to 255 for the
// description, and the group list, which is stored as comma-separated text.
TEST_F(QtRuleTablesTest, MailTemplatesAreCutToTheirColumnsAndKeepTheirGroups) {
    CQtDbTblEmailTemplate table;
    ASSERT_TRUE(Open(table));
    CEmailTemplate t;
    t.SetName(std::string(40, 'm').c_str());
    t.SetDescription(std::string(300, 'd').c_str());
    t.SetSubject("%DNUM% this week");
    t.SetOneMessageForAll(true);
    t.SetSendAsHTML(true);
    t.SetForAllGroups(false);
    t.AddGroup(3);
    t.AddGroup(12);
    t.AddGroup(40);
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&t, id, 0)) << table.GetLastErrorText().GetText();
    // The body was never set, so its column holds one blank, as for other empty texts in a record
    // write.
    EXPECT_EQ(Query("SELECT length(Name), length(EmailDesc), Subject, '[' || Template || ']', "
                    "Multiple, HTML, AllowAll, MAILGROUPS FROM EMAILTMP"),
              "32|255|%DNUM% this week|[ ]|1|1|0|3,12,40");
    ASSERT_TRUE(table.Top());
    CEmailTemplate back;
    ASSERT_TRUE(table.ReadEachField(&back));
    EXPECT_EQ(back.GetName().GetLength(), 32);
    EXPECT_STREQ(back.GetBody().GetText(), "");
    EXPECT_TRUE(back.IsOneMessageForAll());
    EXPECT_TRUE(back.IsSendAsHTML());
    EXPECT_FALSE(back.IsForAllGroups());
    ASSERT_EQ(back.GetGroups().GetCount(), 3);
    // The list counts from 1, so 3 is the last of the three groups.
    EXPECT_EQ(back.GetGroups().GetValue(3), 40);

    // No group: one blank, read back as none.
    CEmailTemplate none;
    // This record carries no id, so it becomes a new row, number 2, although id still holds 1 from
    // the write above.
    ASSERT_TRUE(table.WriteRecordToDatabase(&none, id, 0));
    EXPECT_EQ(Query("SELECT '[' || MAILGROUPS || ']' FROM EMAILTMP WHERE IDRECORD = 2"), "[ ]");
    bool found = false;
    ASSERT_TRUE(table.SeekByRecordID(2, found));
    CEmailTemplate backNone;
    ASSERT_TRUE(table.ReadEachField(&backNone));
    EXPECT_EQ(backNone.GetGroups().GetCount(), 0);
}

// Each single-column operation: its default and a refused write off a row,
// then the row's value and a write of that column alone.
TEST_F(QtRuleTablesTest, SingleColumnOperationsActOnTheCurrentRowOnly) {
    CQtDbTblAutoAssignRules assign;
    CQtDbTblNotifyRules notify;
    CQtDbTblRuleActions actions;
    CQtDbTblEmailTemplate mail;
    // The tables are opened while still empty. The rows inserted next do not move their cursors,
    // so every table stays off a row until Top is called further down.
    ASSERT_TRUE(Open(assign) && Open(notify) && Open(actions) && Open(mail));
    Exec(
        "INSERT INTO AASGNRULE (PROJECTID, IDRECORD, Name, RuleType, TypeOpt, RuleOrder, "
        "Disabled, FilterID, EventID) VALUES (1, 1, 'a', 2, 4294967295, 1, 0, 11, 12)");
    Exec(
        "INSERT INTO NTFYRULE (PROJECTID, IDRECORD, Name, OwnerID, RuleType, TypeOpt, NtfyOrder, "
        "Disabled, EmailID, OwnChanges, OnlyIfAsgn, FilterID) "
        "VALUES (1, 1, 'n', 21, 3, 5, 1, 0, 22, 1, 0, 23)");
    Exec(
        "INSERT INTO RULEACTN (PROJECTID, IDRECORD, OwnrTblID, OwnrRuleID, ActType, ActTarget, "
        "ActOpULong, ActOpStr) VALUES (1, 1, 1633776499, 31, 1, 4, 32, 'x  ')");

    // One column operation: what its getter gives off a row, what the inserted row holds, and how
    // to write and check it. The lambdas capture the tables by reference, so the cases must not
    // outlive them.
    struct Case {
        const char* name;
        std::function<int32_t()> get;
        int32_t byDefault;
        int32_t stored;
        std::function<bool(int32_t)> set;  // null for a getter alone
        const char* check;                 // the column as the row then holds it
    };
    const std::vector<Case> cases = {
        {"AASGNRULE FilterID", [&] { return assign.GetFilterID(); }, -1, 11,
         [&](int32_t v) { return assign.SetFilterID(v); }, "SELECT FilterID FROM AASGNRULE"},
        {"AASGNRULE EventID", [&] { return assign.GetEventID(); }, -1, 12,
         [&](int32_t v) { return assign.SetEventID(v); }, "SELECT EventID FROM AASGNRULE"},
        {"AASGNRULE RuleType", [&] { return assign.GetType(); }, 0, 2,
         [&](int32_t v) { return assign.SetType(v); }, "SELECT RuleType FROM AASGNRULE"},
        {"AASGNRULE TypeOpt", [&] { return assign.GetOption(); }, 0, -1, nullptr, nullptr},
        {"NTFYRULE FilterID", [&] { return notify.GetFilterID(); }, -1, 23,
         [&](int32_t v) { return notify.SetFilterID(v); }, "SELECT FilterID FROM NTFYRULE"},
        {"NTFYRULE OwnerID", [&] { return notify.GetOwnerID(); }, -1, 21,
         [&](int32_t v) { return notify.SetOwnerID(v); }, "SELECT OwnerID FROM NTFYRULE"},
        {"NTFYRULE RuleType", [&] { return notify.GetType(); }, 0, 3,
         [&](int32_t v) { return notify.SetType(v); }, "SELECT RuleType FROM NTFYRULE"},
        {"NTFYRULE EmailID", [&] { return notify.GetEmailTemplateID(); }, -1, 22,
         [&](int32_t v) { return notify.SetEmailTemplateID(v); }, "SELECT EmailID FROM NTFYRULE"},
        {"NTFYRULE TypeOpt", [&] { return notify.GetOption(); }, 0, 5, nullptr, nullptr},
        {"RULEACTN ActTarget", [&] { return actions.GetActionTarget(); }, 0, 4, nullptr, nullptr},
        {"RULEACTN ActOpULong", [&] { return actions.GetActionOptionULong(); }, 0, 32,
         [&](int32_t v) { return actions.SetActionOptionULong(v); },
         "SELECT ActOpULong || ActOpStr FROM RULEACTN"},
        {"RULEACTN OwnrTblID", [&] { return actions.GetOwnerTableID(); }, 0, 1633776499, nullptr,
         nullptr},
        {"RULEACTN OwnrRuleID", [&] { return actions.GetOwnerRuleID(); }, -1, 31, nullptr, nullptr},
    };
    // First pass, off a row. The rows already exist, so the second pass also proves that these
    // refused writes changed nothing: it still finds the stored values.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.get(), c.byDefault);
        if (c.set) {
            EXPECT_FALSE(c.set(-1));
        }
    }
    // Neither getter may touch this text while its table is off a row; the second check shows that
    // the first one left it alone too.
    CNBString text("kept");
    EXPECT_STREQ(actions.GetActionOptionStr(text), "kept");
    EXPECT_FALSE(actions.SetActionOptionStr("y"));
    EXPECT_STREQ(mail.GetStrUserGroupsField(text), "kept");
    EXPECT_FALSE(mail.SetStrUserGroups("1,2"));

    ASSERT_TRUE(assign.Top() && notify.Top() && actions.Top());
    // Second pass, on the row. The getter runs before its setter, since the write replaces the
    // stored value with -1. Columns of one row are written in turn, so each later getter also
    // shows that the earlier writes left its column alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.get(), c.stored);
        if (c.set) {
            EXPECT_TRUE(c.set(-1));
            // The query for this case appends ActOpStr to the number, so the expected text also
            // proves that the neighbouring column kept its two trailing blanks.
            const std::string expected =
                std::string(c.name) == "RULEACTN ActOpULong" ? "4294967295x  " : "4294967295";
            EXPECT_EQ(Query(c.check), expected);
        }
    }
    // The column still holds the blanks after the x; the getter drops them.
    EXPECT_STREQ(actions.GetActionOptionStr(text), "x");
    EXPECT_TRUE(actions.SetActionOptionStr(""));
    // A single-column write keeps an empty text empty, so no blank stands between the brackets,
    // and ActTarget is still the inserted 4.
    EXPECT_EQ(Query("SELECT '[' || ActOpStr || ']', ActTarget FROM RULEACTN"), "[]|4");

    CEmailTemplate t;
    int32_t id = 0;
    ASSERT_TRUE(mail.WriteRecordToDatabase(&t, id, 0));
    ASSERT_TRUE(mail.Top());
    EXPECT_TRUE(mail.SetStrUserGroups("5,6"));
    // Setting the groups leaves AllowAll at the 1 a new template is written with.
    EXPECT_EQ(Query("SELECT MAILGROUPS, AllowAll FROM EMAILTMP"), "5,6|1");
    ASSERT_TRUE(mail.Top());
    EXPECT_STREQ(mail.GetStrUserGroupsField(text), "5,6");
}

// The ids of the rows a parent walk reaches.
template <class T>
std::vector<int32_t> ParentWalk(T& table, int32_t parent) {
    std::vector<int32_t> ids;
    bool found = false;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(table.SeekByParentID(parent, found));
    // The first seek starts the walk and each further one goes on from the current row, so the
    // row's id is taken before the cursor moves. A parent without rows gives an empty list.
    while (found) {
        ids.push_back(table.GetRecordID());
        EXPECT_TRUE(table.SeekToNextByParentID(parent, found));
    }
    return ids;
}

// Both tables get the same rows, so one set of expected ids serves the owner column of each.
TEST_F(QtRuleTablesTest, ParentSeeksStayWithinTheParentAndTheProject) {
    CQtDbTblNotifyRules notify;
    CQtDbTblRuleActions actions;
    ASSERT_TRUE(Open(notify) && Open(actions));
    // Each entry is project, record id, parent. Row 4 has parent 7 like rows 1 and 3 but belongs
    // to project 2, so a seek that ignored the project would return it too.
    for (const auto& [project, id, parent] :
         std::vector<std::tuple<int, int, int>>{{1, 1, 7}, {1, 2, 9}, {1, 3, 7}, {2, 4, 7}}) {
        const std::string values =
            std::to_string(project) + ", " + std::to_string(id) + ", " + std::to_string(parent);
        Exec("INSERT INTO NTFYRULE (PROJECTID, IDRECORD, OwnerID) VALUES (" + values + ")");
        Exec("INSERT INTO RULEACTN (PROJECTID, IDRECORD, OwnrRuleID) VALUES (" + values + ")");
    }
    EXPECT_EQ(ParentWalk(notify, 7), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(ParentWalk(notify, 9), (std::vector<int32_t>{2}));
    EXPECT_EQ(ParentWalk(notify, 5), (std::vector<int32_t>{}));
    EXPECT_EQ(ParentWalk(actions, 7), (std::vector<int32_t>{1, 3}));
    // Changing the project on the open table is enough to move the next walk to the other
    // project's rows.
    actions.SetProjectID(2);
    EXPECT_EQ(ParentWalk(actions, 7), (std::vector<int32_t>{4}));
}

TEST_F(QtRuleTablesTest, ARuleReadsOnlyTheActionsOfItsOwnKindThroughTheManager) {
    CRuleActionsTblMgr manager;
    // The manager takes over the table object through the unique_ptr and is then initialized and
    // opened in its place.
    manager.SetTableObject(std::make_unique<CQtDbTblRuleActions>(), 1, false);
    ASSERT_TRUE(manager.Initialize(&m_db.Manager()) && manager.OpenTable(false));
    // Only row 1 fits. Row 2 has the right rule number but the other owner table, row 3 belongs to
    // rule 6, and row 4 lies in project 2.
    Exec(
        "INSERT INTO RULEACTN (PROJECTID, IDRECORD, OwnrTblID, OwnrRuleID, ActTarget, ActOpStr) "
        "VALUES (1, 1, 1853122169, 5, 5, '3,9'), (1, 2, 1633776499, 5, 4, ' '), "
        "(1, 3, 1853122169, 6, 4, ' '), (2, 4, 1853122169, 5, 4, ' ')");
    CRuleActionList list;
    CNBString reason;
    ASSERT_TRUE(ReadOwnRuleActions(manager, kRuleOwnerNotify, 5, list, reason)) << reason.GetText();
    ASSERT_EQ(list.GetCount(), 1);
    const CRuleAction* action = list.GetActionAt(1);
    EXPECT_EQ(action->GetRecordID(), 1);
    // The option text '3,9' has been split into user ids; positions count from 1, so the second is
    // 9.
    ASSERT_EQ(action->GetUserIds().GetCount(), 2);
    EXPECT_EQ(action->GetUserIds().GetValue(2), 9);
}

TEST_F(QtRuleTablesTest, ACopyKeepsRecordIdsAndOwners) {
    CQtDbTblNotifyRules source;
    CQtDbTblRuleActions sourceActions;
    ASSERT_TRUE(Open(source) && Open(sourceActions));
    CItemWithDBRecordIdAndParentIdList rows;
    ASSERT_TRUE(source.ReadAllRecordsIntoList(rows));
    EXPECT_EQ(rows.GetCount(), 0);
    CQtDbTblNotifyRules target;
    ASSERT_TRUE(Open(target, 2));
    // Copying an empty list counts as success and writes nothing.
    EXPECT_TRUE(target.WriteAllRecordsFromList(rows));

    // The ids have gaps, and the second rule has owner 0 and no mail template, to show that the
    // copy neither renumbers rows nor alters such values.
    Exec(
        "INSERT INTO NTFYRULE (PROJECTID, IDRECORD, Name, OwnerID, NtfyOrder, EmailID) "
        "VALUES (1, 5, 'five', 7, 0, 3), (1, 9, 'nine', 0, 0, 4294967295)");
    Exec(
        "INSERT INTO RULEACTN (PROJECTID, IDRECORD, OwnrTblID, OwnrRuleID, ActOpStr) "
        "VALUES (1, 12, 1853122169, 5, '3,9')");
    ASSERT_TRUE(source.ReadAllRecordsIntoList(rows));
    ASSERT_EQ(rows.GetCount(), 2);
    // Makes the inserts use the ids carried by the records, so 5 and 9 stay. Actions point at
    // their rule by number, and row 12 would lose its rule 5 if the rules were renumbered.
    target.SetInsertWithGivenID(true);
    ASSERT_TRUE(target.WriteAllRecordsFromList(rows)) << target.GetLastErrorText().GetText();
    EXPECT_EQ(Query("SELECT IDRECORD, Name, OwnerID, EmailID FROM NTFYRULE WHERE PROJECTID = 2 "
                    "ORDER BY 1"),
              "5|five|7|3\n9|nine|0|4294967295");

    CItemWithDBRecordIdAndParentIdList actionRows;
    ASSERT_TRUE(sourceActions.ReadAllRecordsIntoList(actionRows));
    CQtDbTblRuleActions targetActions;
    ASSERT_TRUE(Open(targetActions, 2));
    targetActions.SetInsertWithGivenID(true);
    ASSERT_TRUE(targetActions.WriteAllRecordsFromList(actionRows));
    EXPECT_EQ(Query("SELECT IDRECORD, OwnrTblID, OwnrRuleID, ActOpStr FROM RULEACTN "
                    "WHERE PROJECTID = 2"),
              "12|1853122169|5|3,9");
    // The counter passes the ids copied in.
    CRuleAction fresh;
    int32_t id = 0;
    ASSERT_TRUE(targetActions.WriteRecordToDatabase(&fresh, id, 0));
    // The highest id copied in is 12, so the next one handed out is 13.
    EXPECT_EQ(id, 13);
}

TEST_F(QtRuleTablesTest, DefaultTemplatesAreWrittenWholeUnderTheirIds) {
    CQtDbTblEmailTemplate table;
    ASSERT_TRUE(Open(table));
    table.InsertDefaultRecords();
    const std::string fresh = Query(
        "SELECT IDRECORD, Name, EmailDesc, Subject, Multiple, HTML, AllowAll, MAILGROUPS, "
        "length(Template), right(Template, 2) = E'\\r\\n' FROM EMAILTMP ORDER BY 1");
    std::string expected;
    std::vector<CDefaultEmailTemplate> defaults = GetDefaultEmailTemplates();
    // The query sorts by id, and the defaults need not be listed in that order.
    std::sort(defaults.begin(), defaults.end(),
              [](const auto& a, const auto& b) { return a.id < b.id; });
    for (const CDefaultEmailTemplate& d : defaults) {
        // Builds the line the query should return. The fixed part stands for Multiple 1, HTML 0,
        // AllowAll 1 and the single blank of an empty group list; the closing t says that the body
        // ends in a line break. SQL counts characters and size() bytes, which agree for one-byte
        // text.
        expected += (expected.empty() ? "" : "\n") + std::to_string(d.id) + "|" + d.name + "|" +
                    d.description + "|" + d.subject + "|1|0|1| |" + std::to_string(d.body.size()) +
                    "|t";
    }
    EXPECT_EQ(fresh, expected);

    // A second run overwrites what changed and inserts what is missing.
    Exec("DELETE FROM EMAILTMP WHERE IDRECORD = 3");
    Exec(
        "UPDATE EMAILTMP SET Subject = 'mine', Multiple = 1, AllowAll = 0, MAILGROUPS = '4' "
        "WHERE IDRECORD = 5");
    // Takes both ways through WriteRecordWithID: row 3 is gone and gets inserted, row 5 exists and
    // is updated. The result must equal the first run in full, so the user's subject and groups
    // are overwritten.
    table.InsertDefaultRecords();
    EXPECT_EQ(Query("SELECT IDRECORD, Name, EmailDesc, Subject, Multiple, HTML, AllowAll, "
                    "MAILGROUPS, length(Template), right(Template, 2) = E'\\r\\n' FROM EMAILTMP "
                    "ORDER BY 1"),
              expected);

    // The ids given are taken: the next template gets a free one.
    CEmailTemplate mine;
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&mine, id, 0)) << table.GetLastErrorText().GetText();
    // The defaults were stored under given ids, so this holds only because InsertDefaultRecords
    // sets the counter again at its end.
    EXPECT_EQ(id, 8);
}

}  // namespace qt_rule_tables_test
