/*
 * Checks the four rule and mail template tables against real database files: their layouts, the
 * values that come back, the exact characters of a stored row, parent seeks and the default
 * templates. Most tests create a table in a NativeDatabase of their own, write records and then
 * look at them in up to three ways: through a fresh record, through the getters of the current
 * row, or as raw rows from FlushedRecords. The raw form catches what a round trip cannot, since a
 * writer and a reader that are wrong in the same way still agree with each other.
 */
#include "serverbase/codebase/cb_rule_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "common/test_support.h"
#include "model/serverdb/server_user.h"
#include "serverbase/codebase/cb_table_test_support.h"

namespace cb_rule_tables_test {

using namespace nb_cbtable_test;
using nb_table_test::GetLe;

TEST(CbRuleTablesLayoutTest, TablesAreCreatedWithTheirTranscribedLayouts) {
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblAutoAssignRules>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblNotifyRules>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblRuleActions>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblEmailTemplate>();
}

// The two checks look in opposite directions: the first holds each walked column against the
// description, the second holds the description against the list, so a column left out of Columns
// is caught as well.
template <class Table>
void ExpectMemberList(const char* label) {
    ExpectColumnsMatchDescription<Table>(label);
    ExpectEveryColumnWalked<Table>(label);
}

TEST(CbRuleTablesLayoutTest, MemberListsMatchTheirDescriptionsAndWalkEveryColumn) {
    ExpectMemberList<CCbDbTblAutoAssignRules>("AASGNRULE");
    ExpectMemberList<CCbDbTblNotifyRules>("NTFYRULE");
    ExpectMemberList<CCbDbTblRuleActions>("RULEACTN");
    ExpectMemberList<CCbDbTblEmailTemplate>("EMAILTMP");
}

// Writes the record as a new row and reads that row into a fresh record.
template <class Table>
std::unique_ptr<typename Table::Record> RoundTrip(Table& table, typename Table::Record& record,
                                                  int32_t context = 0) {
    int32_t id = 0;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not compile
    // in a function that returns one. After a failed write the later steps still run.
    EXPECT_TRUE(table.WriteRecordToDatabase(&record, id, context))
        << table.GetLastErrorText().GetText();
    // Leaves the table on the row just written. Callers rely on that when they use the table's own
    // getters after RoundTrip.
    bool found = false;
    EXPECT_TRUE(table.SeekByRecordID(id, found));
    EXPECT_TRUE(found);
    auto back = std::make_unique<typename Table::Record>();
    EXPECT_TRUE(table.ReadCurrentRecord(back.get()));
    EXPECT_EQ(back->GetRecordID(), id);
    return back;
}

// Records with their numbers and texts apart from the defaults.
void FillAutoAssignRule(CAutoAssignRule& r) {
    r.SetName("Assign new crashes");
    r.SetRuleType(kRuleTypeStateChange);
    r.SetTypeOption(4);
    // A negative number, so the sign has to survive the stored text form too.
    r.SetFilterId(-1);
    r.SetOrder(3);
    r.SetDisabled(true);
    r.SetEventId(17);
}

// Leaves the three flags and the owner to the caller: the flags are set per case, and the owner is
// not taken from the record but passed as the write's context.
void FillNotifyRule(CNotifyRule& r) {
    r.SetName("Mail me");
    r.SetRuleType(kRuleTypeAssigned);
    r.SetTypeOption(9);
    r.SetFilterId(12);
    r.SetOrder(2);
    r.SetEmailTemplateId(7);
}

// Flags and groups are left to the caller. The body holds a CR LF, so a changed line end shows up
// in the comparison.
void FillEmailTemplate(CEmailTemplate& t) {
    t.SetName("Weekly");
    t.SetDescription("Sent on Mondays");
    t.SetSubject("%DNUM% this week");
    t.SetBody("Line one\r\nLine two");
}

TEST(CbRuleTablesRowTest, RecordsComeBackAsWritten) {
    NativeDatabase db;
    {
        CCbDbTblAutoAssignRules table;
        CreateIn(db, table);
        CAutoAssignRule r;
        FillAutoAssignRule(r);
        auto back = RoundTrip(table, r);
        EXPECT_STREQ(back->GetName().GetText(), "Assign new crashes");
        EXPECT_EQ(back->GetRuleType(), kRuleTypeStateChange);
        EXPECT_EQ(back->GetTypeOption(), 4);
        EXPECT_EQ(back->GetFilterId(), -1);
        EXPECT_EQ(back->GetOrder(), 3);
        EXPECT_TRUE(back->IsDisabled());
        EXPECT_EQ(back->GetEventId(), 17);
        // A stored order other than the fresh rule's 0 marks it modified;
        // the default rule (order 0) reads unchanged.
        EXPECT_TRUE(back->IsModified());
        CAutoAssignRule byDefault;
        EXPECT_FALSE(RoundTrip(table, byDefault)->IsModified());
        // The interface reads the current row.
        EXPECT_EQ(table.GetType(), 1);
        // These are the default rule's values, since the second RoundTrip left the table on its
        // row: event 0 and not the first rule's 17, filter 0 and not its -1. Neither is the -1 the
        // getters give without a row.
        EXPECT_EQ(table.GetEventID(), 0);
        EXPECT_EQ(table.GetFilterID(), 0);
    }
    {
        CCbDbTblNotifyRules table;
        CreateIn(db, table);
        CNotifyRule r;
        FillNotifyRule(r);
        // Both flags are the reverse of a new rule's, which stores "YN" for the pair, so a flag
        // that was never read back would keep its default and fail.
        r.SetOwnChanges(false);
        r.SetOnlyIfAssigned(true);
        // 31 travels as the first context value and ends up in OwnerID. The record does not show
        // it, so it is checked through the table's getter below.
        auto back = RoundTrip(table, r, 31);
        EXPECT_STREQ(back->GetName().GetText(), "Mail me");
        EXPECT_EQ(back->GetRuleType(), kRuleTypeAssigned);
        EXPECT_EQ(back->GetTypeOption(), 9);
        EXPECT_EQ(back->GetFilterId(), 12);
        EXPECT_EQ(back->GetOrder(), 2);
        EXPECT_FALSE(back->IsDisabled());
        EXPECT_EQ(back->GetEmailTemplateId(), 7);
        EXPECT_FALSE(back->GetOwnChanges());
        EXPECT_TRUE(back->GetOnlyIfAssigned());
        EXPECT_EQ(table.GetOwnerID(), 31);
        EXPECT_EQ(table.GetEmailTemplateID(), 7);
    }
    {
        CCbDbTblRuleActions table;
        CreateIn(db, table);
        CRuleAction a;
        a.SetOwnerTableId(kRuleOwnerAutoAssign);
        a.SetOwnerRuleId(5);
        a.SetActionType(kAssignActionType);
        a.SetTarget(kRuleTargetEventUsers);
        a.SetOption(-1);
        a.SetOptionText("3,9");
        auto back = RoundTrip(table, a);
        // Spelled out as a number, because comparing with kRuleOwnerAutoAssign would still pass if
        // the constant changed, while rows already stored would no longer match it.
        EXPECT_EQ(back->GetOwnerTableId(), 1633776499);
        // The write had context 0, so the 5 comes from the record itself, unlike a notification
        // rule's owner.
        EXPECT_EQ(back->GetOwnerRuleId(), 5);
        EXPECT_EQ(back->GetActionType(), kAssignActionType);
        EXPECT_EQ(back->GetTarget(), kRuleTargetEventUsers);
        EXPECT_EQ(back->GetOption(), -1);
        EXPECT_STREQ(back->GetOptionText().GetText(), "3,9");
        CNBString text;
        EXPECT_STREQ(table.GetActionOptionStr(text), "3,9");
        EXPECT_EQ(table.GetOwnerTableID(), 1633776499);
    }
    {
        CCbDbTblEmailTemplate table;
        CreateIn(db, table);
        CEmailTemplate t;
        FillEmailTemplate(t);
        t.SetOneMessageForAll(true);
        t.SetSendAsHTML(true);
        // A new template is open to every group, so false can only come from the stored row.
        t.SetForAllGroups(false);
        t.AddGroup(3);
        t.AddGroup(9);
        auto back = RoundTrip(table, t);
        EXPECT_STREQ(back->GetName().GetText(), "Weekly");
        EXPECT_STREQ(back->GetDescription().GetText(), "Sent on Mondays");
        EXPECT_STREQ(back->GetSubject().GetText(), "%DNUM% this week");
        EXPECT_STREQ(back->GetBody().GetText(), "Line one\r\nLine two");
        EXPECT_TRUE(back->IsOneMessageForAll());
        EXPECT_TRUE(back->IsSendAsHTML());
        EXPECT_FALSE(back->IsForAllGroups());
        EXPECT_EQ(Values(back->GetGroups()), (std::vector<int32_t>{3, 9}));
        CNBString groups;
        EXPECT_STREQ(table.GetStrUserGroupsField(groups), "3,9");
    }
}

// A distinct value in every column, so two columns swapped fail; flags take
// further rows, each flag its own pattern of Y and N over the rows.
TEST(CbRuleTablesRowTest, EveryColumnIsStoredInItsOwnPlace) {
    // The values 1, 4, -1, 3 and 17 are all different, so no two number columns can change places
    // unnoticed. Numbers stand right-aligned in ten characters: 17 is eight blanks and the two
    // digits.
    ExpectStoredColumns<CCbDbTblAutoAssignRules>({
        {FillAutoAssignRule,
         {{"Name", Pad("Assign new crashes", 100)},
          {"RuleType", Right(1, 10)},
          {"TypeOpt", Right(4, 10)},
          {"FilterID", Right(-1, 10)},
          {"Order", Right(3, 10)},
          {"Disabled", "Y"},
          {"EventID", Right(17, 10)}}},
    });

    // Builds a fill function for one row of flags. The inner lambda copies the three values, so it
    // stays valid after the outer one has returned.
    const auto notifyFlags = [](bool disabled, bool own, bool onlyAssigned) {
        return [=](CNotifyRule& r) {
            r.SetDisabled(disabled);
            r.SetOwnChanges(own);
            r.SetOnlyIfAssigned(onlyAssigned);
        };
    };
    // One row cannot tell three flags apart: in the first, Disabled and OwnChanges are both N.
    // Over the two rows Disabled reads N Y, OwnChanges N N and OnlyIfAsgn Y Y, so each swap
    // changes something. The 31 after the first row's columns is the write's context, expected
    // back in OwnerID.
    ExpectStoredColumns<CCbDbTblNotifyRules>({
        {[&](CNotifyRule& r) {
             FillNotifyRule(r);
             notifyFlags(false, false, true)(r);
         },
         {{"Name", Pad("Mail me", 100)},
          {"OwnerID", Right(31, 10)},
          {"RuleType", Right(8, 10)},
          {"TypeOpt", Right(9, 10)},
          {"FilterID", Right(12, 10)},
          {"Order", Right(2, 10)},
          {"Disabled", "N"},
          {"EmailID", Right(7, 10)},
          {"OwnChanges", "N"},
          {"OnlyIfAsgn", "Y"}},
         31},
        {notifyFlags(true, false, true),
         StoredFlags({{"Disabled", true}, {"OwnChanges", false}, {"OnlyIfAsgn", true}})},
    });

    const auto templateFlags = [](bool multiple, bool html, bool allGroups) {
        return [=](CEmailTemplate& t) {
            t.SetOneMessageForAll(multiple);
            t.SetSendAsHTML(html);
            t.SetForAllGroups(allGroups);
        };
    };
    // Over the two rows Multiple reads Y Y, HTML Y N and AllowAll N Y, three different patterns.
    // The second row sets flags only, so its texts are not compared.
    ExpectStoredColumns<CCbDbTblEmailTemplate>({
        {[&](CEmailTemplate& t) {
             FillEmailTemplate(t);
             templateFlags(true, true, false)(t);
             t.AddGroup(3);
             t.AddGroup(9);
         },
         {{"Desc", Pad("Sent on Mondays", 255)},
          {"SUbject", Pad("%DNUM% this week", 255)},
          {"Template", "Line one\r\nLine two"},
          {"Name", Pad("Weekly", 32)},
          {"Multiple", "Y"},
          {"Groups", "3,9"},
          {"HTML", "Y"},
          {"AllowAll", "N"}}},
        {templateFlags(true, false, true),
         StoredFlags({{"Multiple", true}, {"HTML", false}, {"AllowAll", true}})},
    });
}

// Offsets in an EMAILTMP record after the deletion byte.
constexpr size_t kDescAt = 21;
// Each offset is the one before plus that column's width, counted from the start of the row: 1 for
// the deletion byte and two numbers of 10 give 21, then the subject is at 276 and the body memo at
// 531. A changed column width has to be changed here too.
constexpr size_t kSubjectAt = kDescAt + 255;
constexpr size_t kTemplateAt = kSubjectAt + 255;
// A memo takes ten characters in the row however long its text is, because only its block number
// is stored there. The name therefore starts at 541.
constexpr size_t kNameAt = kTemplateAt + 10;
constexpr size_t kMultipleAt = kNameAt + 32;
// The groups memo is at 574 and also ten wide, so the last two flags are found at kGroupsAt + 10,
// which is 584.
constexpr size_t kGroupsAt = kMultipleAt + 1;

TEST(CbRuleTablesRowTest, RowsAreStoredInTheFileForm) {
    NativeDatabase db;
    {
        CCbDbTblNotifyRules table;
        // The 4 is the project id; it returns as the first number of each expected row, ahead of
        // the record id.
        CreateIn(db, table, 4);
        // Twenty characters more than the column holds. The expected row has exactly 100 of them,
        // followed at once by the owner, so the surplus must not spill into the next column.
        const std::string longName(120, 'n');
        CNotifyRule r;
        r.SetName(longName.c_str());
        r.SetRuleType(kRuleTypeCreated);
        r.SetEmailTemplateId(3);
        int32_t id = 0;
        ASSERT_TRUE(table.WriteRecordToDatabase(&r, id, 12));
        // A default record shows how unset members are stored: the name as 100 blanks, but numbers
        // as 0 and not as blanks. The table is declared without kNeedsParent, which would refuse
        // the -1 below and write no row.
        CNotifyRule unnamed;
        ASSERT_TRUE(table.WriteRecordToDatabase(&unnamed, id, -1));  // -1 is stored as given
        const std::vector<std::string> rows = FlushedRecords(db, table);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], " " + Right("4", 10) + Right("1", 10) + std::string(100, 'n') +
                               Right("12", 10) + Right("2", 10) + Right("0", 10) + Right("0", 10) +
                               Right("0", 10) + "N" + Right("3", 10) + "YN");
        EXPECT_EQ(rows[1], " " + Right("4", 10) + Right("2", 10) + std::string(100, ' ') +
                               Right("-1", 10) + Right("0", 10) + Right("0", 10) + Right("0", 10) +
                               Right("0", 10) + "N" + Right("0", 10) + "YN");
    }
    {
        CCbDbTblRuleActions table;
        CreateIn(db, table, 4);
        const struct {
            int32_t owner;
            const char* stored;
        } owners[] = {{kRuleOwnerAutoAssign, "1633776499"}, {kRuleOwnerNotify, "1853122169"}};
        // Both kinds use rule id 5, so the owner's table id is what sets the two rows apart,
        // besides their record ids.
        for (const auto& o : owners) {
            CRuleAction a;
            a.SetOwnerTableId(o.owner);
            a.SetOwnerRuleId(5);
            a.SetTarget(kRuleTargetListedUsers);
            int32_t id = 0;
            ASSERT_TRUE(table.WriteRecordToDatabase(&a, id, 0));
        }
        const std::vector<std::string> rows = FlushedRecords(db, table);
        ASSERT_EQ(rows.size(), 2u);
        // The owner's table id is stored in a column of 100 characters, not ten: its ten digits
        // come after ninety blanks. A width of ten would shift all that follows.
        for (size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(owners[i].stored);
            // The memo column holds its block number: blank while empty.
            EXPECT_EQ(rows[i], " " + Right("4", 10) + Right(std::to_string(i + 1), 10) +
                                   Right(owners[i].stored, 100) + Right("5", 10) + Right("0", 10) +
                                   Right("5", 10) + Right("0", 10) +
                                   rows[i].substr(rows[i].size() - 10));
        }
    }
    {
        CCbDbTblEmailTemplate table;
        CreateIn(db, table, 4);
        CEmailTemplate t;
        t.SetName("Short");
        t.SetSubject("Hi");
        t.SetSendAsHTML(true);
        int32_t id = 0;
        ASSERT_TRUE(table.WriteRecordToDatabase(&t, id, 0));
        const std::vector<std::string> rows = FlushedRecords(db, table);
        ASSERT_EQ(rows.size(), 1u);
        const std::string& row = rows[0];
        // Compares everything before the body memo in one piece, characters 0 to 530. The memo's
        // ten characters are passed over, and the check goes on with the name at 541.
        EXPECT_EQ(row.substr(0, kTemplateAt),
                  " " + Right("4", 10) + Right("1", 10) + std::string(255, ' ') + Pad("Hi", 255));
        // 33 characters are the name's 32 and the Multiple flag behind it, which is N for a
        // template that does not set it.
        EXPECT_EQ(row.substr(kNameAt, 33), Pad("Short", 32) + "N");
        EXPECT_EQ(row.substr(kGroupsAt + 10), "YY");  // HTML, and every group by default
    }
}

// The text is put into the memo directly and not through a template's group list, so the reader
// also meets forms that a list of ids would not be written as.
TEST(CbRuleTablesRowTest, AGroupsMemoReadsAsItsCommaSeparatedIds) {
    const struct {
        const char* stored;
        std::vector<int32_t> groups;
    } cases[] = {
        {"3,5,9", {3, 5, 9}},
        {"3,,x", {3, 0}},  // the empty piece is skipped, the letter counts as 0
        {"", {}},
        {"-1,4,4", {4}},  // -1 is no group; an id is held once
    };
    NativeDatabase db;
    CCbDbTblEmailTemplate table;
    CreateIn(db, table);
    CEmailTemplate t;
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&t, id, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // SetStrUserGroups changes the current row, so the table is put on its only row before
        // each case.
        ASSERT_TRUE(table.Top());
        ASSERT_TRUE(table.SetStrUserGroups(c.stored));
        CEmailTemplate back;
        ASSERT_TRUE(table.ReadCurrentRecord(&back));
        EXPECT_EQ(Values(back.GetGroups()), c.groups);
    }
}

// Writes one row per (owner, order of appearance) through the table.
int32_t AddAction(CCbDbTblRuleActions& table, int32_t ownerKind, int32_t ruleId, int32_t target,
                  const char* text) {
    CRuleAction a;
    a.SetOwnerTableId(ownerKind);
    a.SetOwnerRuleId(ruleId);
    a.SetTarget(target);
    a.SetOptionText(text);
    int32_t id = 0;
    // The context is 0 because an action carries its rule's id itself, set above.
    EXPECT_TRUE(table.WriteRecordToDatabase(&a, id, 0)) << table.GetLastErrorText().GetText();
    return id;
}

// The parts of an action the tests compare, with the option text already turned into user ids:
// "12,3,9" becomes {12, 3, 9}. The defaulted comparison is what lets whole vectors be compared at
// once.
struct ReadAction {
    int32_t id;
    int32_t target;
    std::vector<int32_t> users;
    bool operator==(const ReadAction&) const = default;
};

// Rule 5 exists in both rule tables; rule 6 only as a notification rule.
class CbRuleActionsReaderTest : public ::testing::Test {
protected:
    // Record ids follow the order of writing. Rule 5 gets notification actions 1, 4 and 6 and
    // auto-assign actions 2 and 5; action 3 belongs to notification rule 6. The kinds are
    // interleaved, so a reader that stops at the first row of the other kind loses some. Action 1
    // is deleted at the end.
    void SetUp() override {
        auto table = std::make_unique<CCbDbTblRuleActions>();
        // Taken before the table moves into the manager, which then owns it. The rows are added
        // through this reference while the tests read through the manager.
        CCbDbTblRuleActions& t = *table;
        m_actions.SetTableObject(std::move(table), 0, false);
        ASSERT_TRUE(m_actions.Initialize(&m_db.Manager()));
        ASSERT_TRUE(m_actions.CreateTable());
        m_deleted = AddAction(t, kRuleOwnerNotify, 5, kRuleTargetRulesOwner, "");
        AddAction(t, kRuleOwnerAutoAssign, 5, kRuleTargetNobody, "");
        AddAction(t, kRuleOwnerNotify, 6, kRuleTargetEnteredBy, "");
        AddAction(t, kRuleOwnerNotify, 5, kRuleTargetListedUsers, "12,3,9");
        AddAction(t, kRuleOwnerAutoAssign, 5, kRuleTargetListedUsers, "4");
        AddAction(t, kRuleOwnerNotify, 5, kRuleTargetFoundBy, "");
        ASSERT_TRUE(t.DeleteRecordFromDatabase(m_deleted));
    }

    std::vector<ReadAction> Read(int32_t ownerKind, int32_t ruleId) {
        CRuleActionList list;
        CNBString reason;
        EXPECT_TRUE(ReadOwnRuleActions(m_actions, ownerKind, ruleId, list, reason))
            << reason.GetText();
        std::vector<ReadAction> read;
        // List positions start at 1 and include GetCount; starting at 0 would ask for a position
        // outside the list.
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            const CRuleAction* a = list.GetActionAt(i);
            EXPECT_EQ(a->GetOwnerTableId(), ownerKind);
            EXPECT_EQ(a->GetOwnerRuleId(), ruleId);
            read.push_back({a->GetRecordID(), a->GetTarget(), Values(a->GetUserIds())});
        }
        return read;
    }

    NativeDatabase m_db;
    CRuleActionsTblMgr m_actions;
    int32_t m_deleted = 0;
};

// Of the notification actions 1, 4 and 6 the deleted 1 is missing. Auto-assign rule 6 has none
// although action 3 carries rule id 6, since that one belongs to the other kind. Rule 8 has no
// rows at all, and an empty list still counts as a successful read.
TEST_F(CbRuleActionsReaderTest, EachRuleKindReadsOnlyItsOwnLiveActions) {
    EXPECT_EQ(Read(kRuleOwnerNotify, 5),
              (std::vector<ReadAction>{{4, kRuleTargetListedUsers, {12, 3, 9}},
                                       {6, kRuleTargetFoundBy, {}}}));
    EXPECT_EQ(
        Read(kRuleOwnerAutoAssign, 5),
        (std::vector<ReadAction>{{2, kRuleTargetNobody, {}}, {5, kRuleTargetListedUsers, {4}}}));
    EXPECT_EQ(Read(kRuleOwnerNotify, 6), (std::vector<ReadAction>{{3, kRuleTargetEnteredBy, {}}}));
    EXPECT_EQ(Read(kRuleOwnerAutoAssign, 6), (std::vector<ReadAction>{}));
    EXPECT_EQ(Read(kRuleOwnerNotify, 8), (std::vector<ReadAction>{}));
}

TEST_F(CbRuleActionsReaderTest, ParentSeeksPassOverDeletedRows) {
    // Starts as true, so the seek has to set it and cannot pass by leaving it alone.
    bool found = true;
    ASSERT_TRUE(m_actions.SeekByParentID(5, found));  // its first row is deleted
    ASSERT_TRUE(found);
    // The parent seek knows only the rule id and not the kind, so it lands on action 2, an
    // auto-assign one. Keeping the kinds apart is left to the code that reads the list.
    EXPECT_EQ(m_actions.GetRecordID(), 2);
    // Finding nothing is not an error: the call returns true and only the flag says that there is
    // no row.
    ASSERT_TRUE(m_actions.SeekByParentID(8, found));
    EXPECT_FALSE(found);

    // A parent whose only row is deleted has none.
    CCbDbTblNotifyRules rules;
    CreateIn(m_db, rules);
    // Gives the rules ids 1, 2 and 3, with 2 as the only one of owner 31. Deleting it below leaves
    // that owner with a key but no live row.
    for (int32_t owner : {0, 31, 0}) {
        CNotifyRule r;
        int32_t id = 0;
        ASSERT_TRUE(rules.WriteRecordToDatabase(&r, id, owner));
    }
    ASSERT_TRUE(rules.DeleteRecordFromDatabase(2));
    ASSERT_TRUE(rules.SeekByParentID(31, found));
    EXPECT_FALSE(found);
    std::vector<int32_t> projectRules;
    ASSERT_TRUE(rules.SeekByParentID(0, found));
    // Each step continues from the current row, so nothing in the loop may move the table. The
    // owner's last row ends it by clearing the flag.
    while (found) {
        projectRules.push_back(rules.GetRecordID());
        ASSERT_TRUE(rules.SeekToNextByParentID(0, found));
    }
    EXPECT_EQ(projectRules, (std::vector<int32_t>{1, 3}));
}

// The default templates as a new project gets them, typed in from the
// template list; every line ends with CR LF.
struct ExpectedTemplate {
    int32_t id;
    const char* name;
    const char* description;
    const char* subject;
    std::string body;
};

// Two rule lengths are needed: 62 dashes in the acknowledgement and 71 in the footer. They are
// defined ahead of kFooter71 because constants at this level are built from top to bottom, and the
// footer is put together from one of them.
const std::string kDash71(71, '-');
const std::string kDash62(62, '-');
const std::string kFooter71 =
    kDash71 + "\r\nThis message was sent to you by Nimbra\r\n" + kDash71 + "\r\n";
// Starts and ends with an empty line, so a body places its first line, CR LF included, directly in
// front and the footer directly behind. Templates 2, 3 and 4 share it.
const std::string kFields =
    "\r\n%SUMM_L%: %SUMM%\r\n\r\n%TYPE_L%: %TYPE%\r\n%SEVR_L%: %SEVR%\r\n%PRIO_L%: %PRIO%\r\n"
    "\r\n%DESC_L%: %DESC%\r\n\r\n";

// The order is that of writing, not of the ids: 7 comes fifth, before 5 and 6. The byte test pairs
// the stored rows with this list by position, so sorting it would break that test.
std::vector<ExpectedTemplate> ExpectedDefaults() {
    const std::string acknowledgement =
        "Welcome to the Nimbra technical support system.\r\n"
        "\r\n"
        "This is an automated acknowledgement that we received your message on %DATL%.\r\n"
        "\r\n"
        "\tYour link has been given Reference No. %SEQN%\r\n"
        "\r\n"
        "Should you wish to check on the status of your issue, please refer to the Reference "
        "No.\r\n"
        "\r\n"
        "If you don't receive an answer to your issue in the next few days, please realize we "
        "save all issues that we are unable to process in a timely manner, and plan to answer "
        "them as soon as time permits.\r\n"
        "\r\n"
        "Thank you for your input.\r\n"
        "\r\n"
        "-- Technical Support Group\r\n"
        "   support@example.com\r\n"
        "\r\n"
        "Your original message...\r\n"
        "\r\n"
        "%MAIL%\r\n" +
        kDash62 +
        "\r\n"
        "Sent to you by Nimbra\r\n"
        "Nimbra issue tracking\r\n"
        "https://www.example.com/nimbra\r\n" +
        kDash62 + "\r\n";
    // Merging and renumbering, templates 5 and 6, have the same body and differ in their subjects.
    const std::string change = "%CHNG%\r\n" + kFooter71;
    return {
        {1, "Email Acknowledgement",
         "This message is sent to individuals who submit bug reports via email.", "Re: %SUMM%",
         acknowledgement},
        {2, "%DFUS_L% Assignment",
         "This message is sent to users when %DFLP_L% are assigned to them.",
         "%DFUS_L% %DNUM% has been assigned to you",
         "%DFUS_L% %DNUM% was assigned to you on %DATL%.\r\n" + kFields + kFooter71},
        {3, "%DFUS_L% Changed", "This message is sent to users when %DFLP_L% change.",
         "%DFUS_L% %DNUM% has changed",
         "%DFUS_L% %DNUM% changed on %DATL%.\r\n" + kFields + "Change: %CHNG%\r\n" + kFooter71},
        {4, "%DFUS_L% Added", "This message is sent to users when %DFLP_L% are added.",
         "%DFUS_L% %DNUM% was added to project",
         "%DFUS_L% %DNUM% was added to the project file on %DATL%.\r\n" + kFields + kFooter71},
        {7, "%DFUS_L% Closed",
         "This message is sent to each %FNDB_L% user when a %DFLS_L% is closed.",
         "%DFUS_L% %DNUM% has been closed",
         "%DFUS_L% %DNUM% was closed on %DATL%.\r\n\r\n%SUMM_L%: %SUMM%\r\n\r\n" + kFooter71},
        {5, "%DFUP_L% Merged", "This message is sent to users when %DFLP_L% merge.",
         "%DFUP_L% merged into #%DNUM%", change},
        {6, "%DFUP_L% Renumbered", "This message is sent to users when %DFLP_L% are renumbered.",
         "%DFUP_L% were renumbered", change},
    };
}

TEST(CbEmailTemplateDefaultsTest, ANewTableGetsTheSevenDefaultTemplatesByteForByte) {
    NativeDatabase db;
    CCbDbTblEmailTemplate table;
    CreateIn(db, table, 4);
    // InsertDefaultRecords returns nothing, so a template that could not be stored shows only as a
    // log line. The capture must be in place before the call.
    nb_log_test::LogCapture capture;
    table.InsertDefaultRecords();
    EXPECT_TRUE(capture.Lines().empty());

    const std::vector<ExpectedTemplate> expected = ExpectedDefaults();
    const std::vector<std::string> rows = FlushedRecords(db, table);
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const ExpectedTemplate& e = expected[i];
        const std::string& row = rows[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(row.substr(0, kDescAt), " " + Right("4", 10) + Right(std::to_string(e.id), 10));
        EXPECT_EQ(row.substr(kDescAt, 255), Pad(e.description, 255));
        EXPECT_EQ(row.substr(kSubjectAt, 255), Pad(e.subject, 255));
        EXPECT_EQ(row.substr(kNameAt, 32), Pad(e.name, 32));
        EXPECT_EQ(row.substr(kMultipleAt, 1), "Y");
        EXPECT_EQ(row.substr(kGroupsAt + 10), "NY");  // HTML, AllowAll

        // The raw row has only block numbers for the two memos, so their contents are read through
        // the table, which first has to stand on this template.
        bool found = false;
        ASSERT_TRUE(table.SeekByRecordID(e.id, found));
        ASSERT_TRUE(found);
        CNBString bytes;
        table.ColumnMemo(CEmailTemplateDesc::Template).GetBytes(bytes);
        // Built with the length and not up to a zero byte, so extra bytes after the expected end
        // are noticed too.
        EXPECT_EQ(std::string(bytes.GetText(), bytes.GetLength()), e.body);
        // An appended template assigns no groups; the blanked record leaves the memo empty.
        table.ColumnMemo(CEmailTemplateDesc::Groups).GetBytes(bytes);
        EXPECT_EQ(bytes.GetLength(), 0);
    }
    // The ids given are taken: the next template gets a free one.
    CEmailTemplate mine;
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&mine, id, 0)) << table.GetLastErrorText().GetText();
    // The last template written has id 6, but 7 is the highest. Counting on from the last row
    // would give 7 again, so the next id has to come from the largest one in use.
    EXPECT_EQ(id, 8);
}

TEST(CbEmailTemplateDefaultsTest, ExistingTemplatesGetOnlyTheirSubjectsAndBodiesRewritten) {
    NativeDatabase db;
    CCbDbTblEmailTemplate table;
    CreateIn(db, table);
    // Makes the write keep the id set in the record, so the rows get exactly the ids the defaults
    // use. It is switched off again before the defaults are inserted.
    table.SetInsertWithGivenID(true);
    for (int32_t id = 1; id <= 7; ++id) {
        CEmailTemplate t;
        t.SetRecordID(id);
        t.SetName(("Mine " + std::to_string(id)).c_str());
        t.SetDescription("kept");
        t.SetSubject("old subject");
        t.SetBody("old body");
        t.SetForAllGroups(false);
        // Every row has its own group, so a groups memo that is cleared or ends up on another
        // template is noticed.
        t.AddGroup(id);
        int32_t written = 0;
        ASSERT_TRUE(table.WriteRecordToDatabase(&t, written, 0));
    }
    table.SetInsertWithGivenID(false);
    table.InsertDefaultRecords();

    // Still seven rows: each default found its id and changed that row, where an append would have
    // made it fourteen.
    EXPECT_EQ(table.RecordCount(), 7);
    for (const ExpectedTemplate& e : ExpectedDefaults()) {
        SCOPED_TRACE(e.id);
        bool found = false;
        ASSERT_TRUE(table.SeekByRecordID(e.id, found));
        ASSERT_TRUE(found);
        CEmailTemplate back;
        ASSERT_TRUE(table.ReadCurrentRecord(&back));
        EXPECT_STREQ(back.GetName().GetText(), ("Mine " + std::to_string(e.id)).c_str());
        EXPECT_STREQ(back.GetDescription().GetText(), "kept");
        EXPECT_STREQ(back.GetSubject().GetText(), e.subject);
        CNBString bytes;
        table.ColumnMemo(CEmailTemplateDesc::Template).GetBytes(bytes);
        EXPECT_EQ(std::string(bytes.GetText(), bytes.GetLength()), e.body);
        // An appended default would have Y here, so false shows that the row was updated and not
        // written anew.
        EXPECT_FALSE(back.IsForAllGroups());
        EXPECT_EQ(Values(back.GetGroups()), (std::vector<int32_t>{e.id}));
    }
}

TEST(CbEmailTemplateDefaultsTest, SetEmailTemplateOnAClosedTableIsLoggedAndRefused) {
    NativeDatabase db;
    CCbDbTblEmailTemplate table;
    CreateIn(db, table);
    // The table has existed and was open, so it is the open check that refuses. It returns before
    // the seek, which is why exactly one line is logged.
    table.CloseTable();
    nb_log_test::LogCapture capture;
    CEmailTemplate t;
    EXPECT_FALSE(table.SetEmailTemplate(1, t));
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{
                  "2 Could not email template value because database table was not open."}));
}

TEST(CbRuleTablesManagerTest, ManagersForwardToTheCurrentRowAndAnswerFixedValuesWithout) {
    CAutoAssignRulesTblMgr none;
    EXPECT_EQ(none.GetFilterID(), -1);
    EXPECT_EQ(none.GetEventID(), -1);
    EXPECT_EQ(none.GetType(), 0);
    EXPECT_FALSE(none.SetType(1));
    CNotifyRulesTblMgr noRules;
    EXPECT_EQ(noRules.GetOwnerID(), -1);
    EXPECT_EQ(noRules.GetEmailTemplateID(), -1);
    CRuleActionsTblMgr noActions;
    EXPECT_EQ(noActions.GetOwnerRuleID(), -1);
    // Starts with text in it, so the test sees that the buffer is emptied and old content is not
    // handed back as the answer.
    CNBString text("x");
    EXPECT_STREQ(noActions.GetActionOptionStr(text), "");
    // A table of another kind does not serve a typed manager.
    CEmailTemplateTblMgr wrong;
    // The object is given away here, but a manager for templates does not keep a table of actions:
    // it ends up with no table set, and its setter answers false.
    wrong.SetTableObject(std::make_unique<CCbDbTblRuleActions>(), 0, false);
    EXPECT_FALSE(wrong.SetStrUserGroups("1"));
    EXPECT_FALSE(wrong.IsTableSet());

    NativeDatabase db;
    CNotifyRulesTblMgr rules;
    rules.SetTableObject(std::make_unique<CCbDbTblNotifyRules>(), 0, false);
    ASSERT_TRUE(rules.Initialize(&db.Manager()));
    ASSERT_TRUE(rules.CreateTable());
    CNotifyRule r;
    r.SetEmailTemplateId(3);
    int32_t id = 0;
    // The 9 passes through the manager as the context and becomes the owner, which is what lets
    // the parent seek find the rule.
    ASSERT_TRUE(rules.WriteRecordToDatabase(&r, id, 9));
    bool found = false;
    ASSERT_TRUE(rules.SeekByParentID(9, found));
    ASSERT_TRUE(found);
    EXPECT_EQ(rules.GetEmailTemplateID(), 3);
    // -1 is also the answer without a row, so reading it back proves little alone. The setter's
    // true, and the 3 read just before, show that there is a row and that it changed.
    ASSERT_TRUE(rules.SetEmailTemplateID(-1));
    EXPECT_EQ(rules.GetEmailTemplateID(), -1);
}

// A user is also a record with a database id, so the calls compile; the cast to the table's own
// record class fails at run time and both are refused. The count of 0 shows that the refused write
// leaves no half-filled row behind.
template <class Table>
void ExpectOtherRecordRefused() {
    NativeDatabase db;
    Table table;
    CreateIn(db, table);
    CNBServerUser other;
    int32_t id = 0;
    EXPECT_FALSE(table.WriteRecordToDatabase(&other, id, 0));
    EXPECT_FALSE(table.ReadCurrentRecord(&other));
    EXPECT_EQ(table.RecordCount(), 0);
}

TEST(CbRuleTablesRowTest, ARecordOfAnotherClassIsRefused) {
    ExpectOtherRecordRefused<CCbDbTblAutoAssignRules>();
    ExpectOtherRecordRefused<CCbDbTblNotifyRules>();
    ExpectOtherRecordRefused<CCbDbTblRuleActions>();
    ExpectOtherRecordRefused<CCbDbTblEmailTemplate>();
}

}  // namespace cb_rule_tables_test
