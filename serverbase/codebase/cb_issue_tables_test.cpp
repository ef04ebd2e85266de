/*
 * Checks the issue, event, history log and custom value tables at three levels: records read back
 * through the classes, raw rows and memo texts in the files, and the managers that pass calls to a
 * table. A typical test creates a table in its own NativeDatabase, writes records with an owner id
 * as context, then flushes and closes before it reads the files or reopens. Describe turns a
 * record into one text, so a round trip is a single comparison. Templates repeat the same checks
 * over the child tables, and a fixture covers issue stamps and the next issue number, which is
 * rebuilt on opening.
 */
#include "serverbase/codebase/cb_issue_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/time/date_time.h"
#include "serverbase/codebase/cb_table_test_support.h"

namespace nb_issue_tables_test {

using namespace nb_cbtable_test;

// 2026-12-15 at midnight: a date written as a date-time.
const std::string kDayBytes = StampBytes(15, 0, 0, 0);

// Walks the table from the top and leaves its current row moved, so a caller must seek again
// before using row getters. Deleted rows are still visited by the walk and have to be filtered out
// here.
std::vector<int32_t> LiveRowIds(CCbDbTblGeneric& table) {
    std::vector<int32_t> ids;
    table.Top();
    while (!table.Eof()) {
        if (!table.IsDeleted()) {
            ids.push_back(table.GetRecordID());
        }
        // A failed Skip ends the walk with the ids gathered so far instead of looping forever on
        // the same row.
        if (!table.Skip(1)) {
            break;
        }
    }
    return ids;
}

// A null list gives the same empty text as a list without ids. The round trip depends on this,
// because an issue written without a notify list comes back with an empty one.
std::string IdsText(const CAdvDynamicArray* ids) {
    CNBString text;
    if (ids != nullptr) {
        ids->FormatCommaList(text);
    }
    return text.GetText();
}

// Converts to CHVDateTime first, so a plain date and a date-time at midnight give the same text.
// The form is the one seen further down, such as "2026121513:45:30".
std::string DateText(const CHVBaseDateTime& when) {
    CNBString text;
    CHVDateTime(when).GetStorageText(text);
    return text.GetText();
}

// The stored members of each record, as one text to compare.
std::string Describe(const CDefect& r) {
    // The record id comes first, so the written record must be given its new id before it is
    // compared with the one read back. A member added to the class is not covered by the round
    // trip until it is added here.
    return std::to_string(r.GetRecordID()) + "|" + DateText(r.GetDateCreated()) + "|" +
           std::to_string(r.GetCreatedByID()) + "|" + DateText(r.GetDateModified()) + "|" +
           std::to_string(r.GetModifiedByID()) + "|" + std::to_string(r.GetDefectNum()) + "|" +
           r.GetSummary().GetText() + "|" + std::to_string(r.GetCurrentState()) + "|" +
           std::to_string(r.GetInitialState()) + "|" + std::to_string(r.GetTypeID()) + "|" +
           std::to_string(r.GetProductID()) + "|" + r.GetReference().GetText() + "|" +
           std::to_string(r.GetEnteredByID()) + "|" + std::to_string(r.GetDispositionID()) + "|" +
           std::to_string(r.GetPriorityID()) + "|" + std::to_string(r.GetComponentID()) + "|" +
           std::to_string(r.GetSeverityID()) + "|" + DateText(r.GetDateEntered()) + "|" +
           std::to_string(r.GetCreationMethod()) + "|" + r.GetWorkaround().GetText() + "|" +
           std::to_string(r.GetTicketID()) + "|" + IdsText(r.GetNotifyList());
}

// std::to_string prints six decimals, so the time spent appears as 1.250000 and a smaller
// difference than that would not show. The assigned users are passed by address because IdsText
// takes a pointer.
std::string Describe(const CDefectEvent& r) {
    return std::to_string(r.GetRecordID()) + "|" + std::to_string(r.GetEventDefinitionID()) + "|" +
           std::to_string(r.GetAddOrder()) + "|" + std::to_string(r.GetMultiUserParent()) + "|" +
           std::to_string(r.GetUserID()) + "|" + DateText(r.GetDate()) + "|" +
           r.GetNotes().GetText() + "|" + IdsText(&r.GetAssignedUsers()) + "|" +
           std::to_string(r.GetTimeSpent()) + "|" + std::to_string(r.GetResultingState()) + "|" +
           r.GetReleaseVersion().GetText() + "|" + std::to_string(r.GetGeneratedBy()) + "|" +
           std::to_string(r.GetCreatorID()) + "|" + std::to_string(r.GetAssignmentEffect()) + "|" +
           std::to_string(r.IsOverrideWorkflow()) + "|" + std::to_string(r.GetOverrideUserID());
}

// The owning issue is not part of this text: it reaches the table as the context argument of the
// write, so the row tests check it in the stored bytes instead.
std::string Describe(const CDefectHistoryEvent& r) {
    return std::to_string(r.GetRecordID()) + "|" + std::to_string(r.GetUserId()) + "|" +
           DateText(r.GetDate()) + "|" + r.GetText().GetText();
}

// Serves both custom value tables, as they share this record class. The value is compared as plain
// text, whatever kind of field it belongs to.
std::string Describe(const CCustomValue& r) {
    return std::to_string(r.GetRecordID()) + "|" + std::to_string(r.GetFieldId()) + "|" +
           r.GetValue().GetText();
}

// The ids differ from one another, so two members swapped on the way to or from the file change
// the result. The column test fills its issue here as well and repeats these values in its
// expectations; change both together.
void FillIssue(CDefect& issue) {
    CDefect* r = &issue;
    r->SetDateCreated(Stamp(1, 8, 0, 0));
    r->SetCreatedByID(3);
    r->SetDateModified(Stamp(2, 9, 30, 15));
    r->SetModifiedByID(4);
    r->SetDefectNum(57);
    r->SetSummary("Crash on save");
    r->SetCurrentState(6);
    r->SetInitialStateID(1);
    r->SetTypeID(11);
    r->SetProductID(12);
    r->SetReference("REF-9");
    r->SetEnteredByID(5);
    r->SetDispositionID(13);
    r->SetPriorityID(14);
    r->SetComponentID(15);
    r->SetSeverityID(16);
    // A date without a time, unlike the two stamps above, so the round trip also covers a value
    // that has only a day.
    r->SetDateEntered(CHVDate(2026, 3, 1));
    r->SetCreationMethod(kDefectAddedByXmlImport);
    r->SetWorkaround("Save twice\r\nthen reload");
    r->SetTicketID(77);
    auto notify = std::make_unique<CAdvDynamicArray>(4);
    // The negative id is deliberate: it is stored as an unsigned number, so -2 becomes 4294967296
    // - 2 = 4294967294 in the memo and must come back as -2.
    notify->ParseCommaList("1,4,-2");
    // The issue takes over the list, so notify is empty after this line and must not be used
    // again.
    r->SetNotifyList(std::move(notify));
}

std::unique_ptr<CDefect> FullIssue() {
    auto r = std::make_unique<CDefect>();
    FillIssue(*r);
    return r;
}

// An event with its members set except the record id, which the write hands out. Changing a value
// here also changes the byte checks in RowsAreStoredInTheFileForm, which spell the same values
// out.
std::unique_ptr<CDefectEvent> FullEvent() {
    auto r = std::make_unique<CDefectEvent>();
    r->SetEventDefinitionID(21);
    r->SetAddOrder(3);
    r->SetMultiUserParent(40);
    r->SetUserID(2);
    r->SetDate(CHVDate(2026, 12, 15));
    r->SetNotes("Fixed in the parser");
    // Two users, so the stored text shows the separator: the memo holds "2 3".
    r->AddAssignedUser(2);
    r->AddAssignedUser(3);
    r->SetTimeSpent(1.25);
    r->SetResultingState(6);
    r->SetReleaseVersion("7.0.1");
    r->SetGeneratedBy(kEventGeneratedByResolution);
    r->SetCreatorID(9);
    r->SetAssignmentEffect(1);
    r->SetOverrideWorkflow(true);
    r->SetOverrideUserID(8);
    return r;
}

std::unique_ptr<CDefectHistoryEvent> FullHistory() {
    auto r = std::make_unique<CDefectHistoryEvent>();
    r->SetUserId(4);
    r->SetDate(Stamp(15, 13, 45, 30));
    r->SetText("Status changed from Open to Fixed");
    return r;
}

// One round trip: write the record under a context, read the row back into a
// fresh record and compare the stored members.
template <class Table>
void ExpectRoundTrip(typename Table::Record& record, int32_t context, bool givenIds) {
    // Several tables go through this template, so the table name is added to failure messages;
    // without it they would all point at the same lines.
    SCOPED_TRACE(Table().GetTableName().GetText());
    NativeDatabase db;
    Table table;
    CreateIn(db, table);
    // Has to be set before the write, since it decides whether the record's own id and stamps are
    // kept or the table supplies them.
    table.SetInsertWithGivenID(givenIds);
    int32_t id = 0;
    // An ASSERT in a helper ends only the helper. The calling test goes on with its next table, so
    // one broken table does not hide the results of the others.
    ASSERT_TRUE(table.WriteRecordToDatabase(&record, id, context))
        << table.GetLastErrorText().GetText();
    // Describe includes the id, and the id the row was stored under is known only after the write.
    record.SetRecordID(id);
    // Flush, close and reopen make the row come from the files; reading it straight after the
    // write could be answered from values still held by the table object.
    ASSERT_TRUE(table.Flush());
    table.CloseTable();
    ASSERT_TRUE(table.OpenTable(false)) << table.GetLastErrorText().GetText();
    bool found = false;
    // The return value tells whether the seek worked, and found whether there is such a row, so
    // both are checked before the current row is read.
    ASSERT_TRUE(table.SeekByRecordID(id, found));
    ASSERT_TRUE(found);
    typename Table::Record back;
    ASSERT_TRUE(table.ReadCurrentRecord(&back));
    EXPECT_EQ(Describe(back), Describe(record));
}

TEST(CbIssueTablesLayoutTest, TablesAreCreatedWithTheirTranscribedLayouts) {
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblDefect>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblDefectEvent>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblDefectLog>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblCustomFieldValue>();
    nb_cbtable_test::ExpectGoldenLayout<CbDbTblCustomDefectEventFields>();
}

TEST(CbIssueTablesLayoutTest, MemberListsMatchTheirDescriptions) {
    // The texts are the tables' base names, which also name the files: DEFECTEVTS is read below as
    // DEFECTEVTS.NBT, with its memo texts in DEFECTEVTS.FPT.
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblDefect>("DEFECTS");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblDefectEvent>("DEFECTEVTS");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblDefectLog>("DEFLOG");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblCustomFieldValue>("CUSTMVAL");
    nb_cbtable_test::ExpectColumnsMatchDescription<CbDbTblCustomDefectEventFields>("CSTDEVTVAL");
}

TEST(CbIssueTablesRowTest, RecordsComeBackAsTheyWereWritten) {
    // Issues have no owner and are written with context 0. The child tables below need one and use
    // 5.
    std::unique_ptr<CDefect> issue = FullIssue();
    ExpectRoundTrip<CCbDbTblDefect>(*issue, 0, true);  // a copy keeps its own stamps
    std::unique_ptr<CDefect> bare = FullIssue();       // under an id of its own
    bare->SetNotifyList(nullptr);                      // no list reads back as an empty one
    bare->SetWorkaround("");
    // An entry date that was never set has to come back unset too, not as some default day.
    bare->ClearDateEntered();
    bare->SetRecordID(8);
    ExpectRoundTrip<CCbDbTblDefect>(*bare, 0, true);

    std::unique_ptr<CDefectEvent> event = FullEvent();
    ExpectRoundTrip<CCbDbTblDefectEvent>(*event, 5, false);
    std::unique_ptr<CDefectHistoryEvent> history = FullHistory();
    ExpectRoundTrip<CCbDbTblDefectLog>(*history, 5, false);
    // Values as the record holds them: a date in its storage form, a number
    // as unsigned text.
    for (const char* text : {"2026121513:45:30", "4294967293", "Y", ""}) {
        // The column is 255 characters wide and padded, so reading has to drop the padding again;
        // the one-letter and empty texts would show padding left behind. Both value tables get the
        // same texts because they store them alike.
        CCustomValue issueValue(305, text);
        ExpectRoundTrip<CCbDbTblCustomFieldValue>(issueValue, 5, false);
        CCustomValue eventValue(305, text);
        ExpectRoundTrip<CbDbTblCustomDefectEventFields>(eventValue, 5, false);
    }
}

TEST(CbIssueTablesRowTest, RowsAreStoredInTheFileForm) {
    NativeDatabase db;
    {
        CCbDbTblDefectEvent events;
        CreateIn(db, events);
        // The project id belongs to the table, not to the record, and fills the first column of
        // the rows written from here on.
        events.SetProjectID(1);
        std::unique_ptr<CDefectEvent> event = FullEvent();
        int32_t id = 0;
        ASSERT_TRUE(events.WriteRecordToDatabase(event.get(), id, 5));
        CDefectEvent empty;  // no assigned users, no texts
        ASSERT_TRUE(events.WriteRecordToDatabase(&empty, id, 5));
        ASSERT_TRUE(events.Flush());
        // The table must be closed before StoredRecords reads the file, otherwise the check would
        // depend on what has been written out so far.
        events.CloseTable();
        const std::vector<std::string> rows = StoredRecords(db.Path("DEFECTEVTS.NBT"));
        ASSERT_EQ(rows.size(), 2u);
        // Offsets count from the blank that precedes the first column. Project, id, owner and
        // definition take 10 each, the order 5, parent and user 10 each and the date 8, so 1 + 40
        // + 5 + 20 + 8 = 74, where the memo references begin.
        const std::string& row = rows[0];
        // Memo references at 74 (Notes), 84 (AsgndUsers), 124 (RelVersion).
        EXPECT_EQ(row.substr(0, 74), " " + Right("1", 10) + Right("1", 10) + Right("5", 10) +
                                         Right("21", 10) + Right("3", 5) + Right("40", 10) +
                                         Right("2", 10) + kDayBytes);
        // The two 10-wide memo references at 74 and 84 end at 94. Time spent fills 20 and the
        // resulting state 10, which leads to the third reference at 124.
        EXPECT_EQ(row.substr(94, 30), Right("1.25", 20) + Right("6", 10));
        // What follows the release version's reference: generated by, creator, assignment effect,
        // override flag and override user, with widths 2, 10, 2, 1 and 10.
        EXPECT_EQ(row.substr(134),
                  Right("1", 2) + Right("9", 10) + Right("1", 2) + "Y" + Right("8", 10));
        const std::string fpt = db.Path("DEFECTEVTS.FPT");
        EXPECT_EQ(MemoAt(fpt, row.substr(74, 10)), "Fixed in the parser");
        EXPECT_EQ(MemoAt(fpt, row.substr(84, 10)), "2 3");
        EXPECT_EQ(MemoAt(fpt, row.substr(124, 10)), "7.0.1");
        // The second event has no assigned users; its reference must read as an empty text and not
        // pick up the "2 3" of the first row.
        EXPECT_EQ(MemoAt(fpt, rows[1].substr(84, 10)), "");
        // The override flag sits at 134 + 2 + 10 + 2 = 148 and is written as a letter, N when it
        // is not set.
        EXPECT_EQ(rows[1].substr(148, 1), "N");
    }
    {
        CCbDbTblCustomFieldValue values;
        CreateIn(db, values);
        values.SetProjectID(1);
        // A number above the signed 32-bit range: the value has to stay text all the way to the
        // file, as a detour through int32_t would change it.
        CCustomValue value(305, "4294967293");
        int32_t id = 0;
        ASSERT_TRUE(values.WriteRecordToDatabase(&value, id, 12));
        CCustomValue date(306, "2026121513:45:30");
        ASSERT_TRUE(values.WriteRecordToDatabase(&date, id, 12));
        ASSERT_TRUE(values.Flush());
        values.CloseTable();
        const std::vector<std::string> rows = StoredRecords(db.Path("CUSTMVAL.NBT"));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], " " + Right("1", 10) + Right("1", 10) + Right("12", 10) +
                               Right("305", 10) + Pad("4294967293", 255));
        // The value begins after the leading blank and four columns of 10, which is 1 + 40 = 41. A
        // date value is stored as its text and not in the 8 bytes of a stamp.
        EXPECT_EQ(rows[1].substr(41), Pad("2026121513:45:30", 255));
    }
    {
        CCbDbTblDefectLog log;
        CreateIn(db, log);
        CDefectHistoryEvent entry;
        entry.SetUserId(4);
        entry.SetDate(Stamp(15, 13, 45, 30));
        // 3999 + 3 + 998 = 5000 characters. The limit is 4000, so the kept part must end with the
        // "b"; a cut that is off by one either way would lose the "b" or let the "c" through.
        const std::string longText = std::string(3999, 'a') + "bcd" + std::string(998, 'e');
        entry.SetText(longText.c_str());
        int32_t id = 0;
        ASSERT_TRUE(log.WriteRecordToDatabase(&entry, id, 9));
        ASSERT_TRUE(log.Flush());
        log.CloseTable();
        const std::vector<std::string> rows = StoredRecords(db.Path("DEFLOG.NBT"));
        ASSERT_EQ(rows.size(), 1u);
        // No project id was set on this table, so the first column holds 0. The memo reference
        // follows the stamp at 41 + 8 = 49.
        EXPECT_EQ(rows[0].substr(0, 49), " " + Right("0", 10) + Right("1", 10) + Right("9", 10) +
                                             Right("4", 10) + kStampBytes);
        EXPECT_EQ(MemoAt(db.Path("DEFLOG.FPT"), rows[0].substr(49, 10)), longText.substr(0, 4000));
    }
}

TEST(CbIssueTablesRowTest, AnIssueRowHoldsItsNotifyListInTheBlankForm) {
    NativeDatabase db;
    CCbDbTblDefect defects;
    CreateIn(db, defects);
    std::unique_ptr<CDefect> issue = FullIssue();
    int32_t id = 0;
    ASSERT_TRUE(defects.WriteRecordToDatabase(issue.get(), id, 0));
    ASSERT_TRUE(defects.Flush());
    defects.CloseTable();
    const std::vector<std::string> rows = StoredRecords(db.Path("DEFECTS.NBT"));
    ASSERT_EQ(rows.size(), 1u);
    // Notify is the row's last column; ids as unsigned numbers.
    EXPECT_EQ(MemoAt(db.Path("DEFECTS.FPT"), rows[0].substr(rows[0].size() - 10)),
              "1 4 4294967294");
    // The ticket id is the column just before Notify, which puts it 20 bytes from the end.
    EXPECT_EQ(rows[0].substr(rows[0].size() - 20, 10), Right("77", 10));
}

// Every column holds a value of its own, so one written into another
// column's place shows.
TEST(CbIssueTablesRowTest, EveryColumnIsStoredInItsOwnPlace) {
    // None of the other numbers written out in these expectations is 2, so a project id in the
    // wrong column cannot pass for another value.
    constexpr int32_t kProject = 2;
    // Under its own id, so the stamps are stored as the issue holds them.
    ExpectStoredColumns<CCbDbTblDefect>({{[](CDefect& issue) {
                                              FillIssue(issue);
                                              issue.SetRecordID(8);
                                              // StampBytes takes a day of December 2026, so the
                                              // entry date from FillIssue, a day in March, could
                                              // not be written in the list of expected columns.
                                              // Day 3 also keeps it apart from the creation and
                                              // modification stamps of days 1 and 2.
                                              issue.SetDateEntered(CHVDate(2026, 12, 3));
                                          },
                                          {{"ProjectID", Right(kProject, 10)},
                                           {"idRecord", Right(8, 10)},
                                           {"dateCreate", StampBytes(1, 8, 0, 0)},
                                           {"idCreateBy", Right(3, 10)},
                                           {"dateModify", StampBytes(2, 9, 30, 15)},
                                           {"idModifyBy", Right(4, 10)},
                                           {"DefectNum", Right(57, 10)},
                                           {"Summary", Pad("Crash on save", 255)},
                                           {"Status", Right(6, 10)},
                                           {"InitStatus", Right(1, 10)},
                                           {"idType", Right(11, 10)},
                                           {"idProduct", Right(12, 10)},
                                           {"Reference", Pad("REF-9", 255)},
                                           {"idEnterBy", Right(5, 10)},
                                           {"idDisposit", Right(13, 10)},
                                           {"idPriority", Right(14, 10)},
                                           {"idCompon", Right(15, 10)},
                                           {"idSeverity", Right(16, 10)},
                                           {"dateEnter", StampBytes(3, 0, 0, 0)},
                                           {"AddLocat", Right(kDefectAddedByXmlImport, 5)},
                                           {"Workaround", "Save twice\r\nthen reload"},
                                           {"idTicket", Right(77, 10)},
                                           {"Notify", "1 4 4294967294"}}}},
                                        {.projectId = kProject, .givenIds = true});
    // The 12 after the column list is the owner given to the write and has to turn up in idDefEvt.
    // Ids are not given here, so the first row gets id 1.
    ExpectStoredColumns<CbDbTblCustomDefectEventFields>(
        {{[](CCustomValue& value) { value = CCustomValue(305, "4294967293"); },
          {{"ProjectID", Right(kProject, 10)},
           {"idRecord", Right(1, 10)},
           {"idDefEvt", Right(12, 10)},
           {"idCustRec", Right(305, 10)},
           {"CustValue", Pad("4294967293", 255)}},
          12}},
        {.projectId = kProject});
}

// Without a table of their kind the managers answer: 1 for the next issue
// number, -1 for user and record ids, 0 for pop-up item ids, true for the
// bulk reads.
TEST(CbIssueManagerTest, WithoutATableTheManagersGiveTheirFixedAnswers) {
    CDefectTblMgr defects;
    CDefectEventTblMgr events;
    CDefectLogTblMgr log;
    CCustomFieldValueTblMgr values;
    // The answers are functions rather than values, so the same list can be asked again once the
    // managers have been given a table. Truth values are widened to int32_t to fit the list, with
    // true as 1.
    const struct {
        const char* name;
        std::function<int32_t()> answer;
        int32_t expected;
    } cases[] = {
        {"GetNextDefectNum", [&] { return defects.GetNextDefectNum(); }, 1},
        {"GetAndIncrementNextDefectNum", [&] { return defects.GetAndIncrementNextDefectNum(); }, 1},
        {"GetCreatedByUserID", [&] { return defects.GetCreatedByUserID(); }, -1},
        {"GetModifiedByUserID", [&] { return defects.GetModifiedByUserID(); }, -1},
        {"GetEnteredByID", [&] { return defects.GetEnteredByID(); }, -1},
        {"GetProductID", [&] { return defects.GetProductID(); }, 0},
        {"GetDispositionID", [&] { return defects.GetDispositionID(); }, 0},
        {"GetTypeID", [&] { return defects.GetTypeID(); }, 0},
        {"GetPriorityID", [&] { return defects.GetPriorityID(); }, 0},
        {"GetComponentID", [&] { return defects.GetComponentID(); }, 0},
        {"GetSeverityID", [&] { return defects.GetSeverityID(); }, 0},
        {"ReadAllDefectsIntoList", [&] { return int32_t{defects.ReadAllDefectsIntoList(nullptr)}; },
         1},
        {"GetEnteredByUserID", [&] { return events.GetEnteredByUserID(); }, -1},
        {"GetOverrideWorkflowUserID", [&] { return events.GetOverrideWorkflowUserID(); }, -1},
        {"ReadAllEventsIntoEventList",
         [&] { return int32_t{events.ReadAllEventsIntoEventList(nullptr)}; }, 1},
        {"GetUserID", [&] { return log.GetUserID(); }, -1},
        {"ReadAllLogEntriesIntoDefects",
         [&] { return int32_t{log.ReadAllLogEntriesIntoDefects(nullptr)}; }, 1},
        {"GetCustomFieldDefinitionRecID", [&] { return values.GetCustomFieldDefinitionRecID(); },
         -1},
        {"ReadAllCustomFieldValuesIntoDefects",
         [&] { return int32_t{values.ReadAllCustomFieldValuesIntoDefects(nullptr)}; }, 1},
        {"ReadAllCustomFieldValuesIntoEvents",
         [&] { return int32_t{values.ReadAllCustomFieldValuesIntoEvents(nullptr)}; }, 1},
    };
    // The first pass runs before a table is set. Its end installs tables of the wrong kind, and
    // the second pass then expects the same answers from them: a manager has to check the kind of
    // its table and not merely that there is one.
    for (const char* setting : {"no table", "a table of another kind"}) {
        for (const auto& c : cases) {
            EXPECT_EQ(c.answer(), c.expected) << c.name << " with " << setting;
        }
        // The issue manager gets a log table and the other three an issue table, so none of them
        // holds a table it can work with.
        defects.SetTableObject(std::make_unique<CCbDbTblDefectLog>(), 1, false);
        events.SetTableObject(std::make_unique<CCbDbTblDefect>(), 1, false);
        log.SetTableObject(std::make_unique<CCbDbTblDefect>(), 1, false);
        values.SetTableObject(std::make_unique<CCbDbTblDefect>(), 1, false);
    }
}

// DEFECTS: stamps and issue numbers.

class CbDefectTableTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the tests start with an empty table and a
    // counter of 1.
    void SetUp() override { CreateIn(m_db, m_defects); }

    // Returns the id of the new row. The checks are EXPECT and not ASSERT because a fatal
    // GoogleTest assertion can be used only in a function returning void.
    int32_t Store(int32_t number) {
        CDefect issue;
        issue.SetDefectNum(number);
        int32_t id = 0;
        EXPECT_TRUE(m_defects.WriteRecordToDatabase(&issue, id, 0));
        return id;
    }
    // Rebuilds the issue counter from the stored rows, which happens on opening. A test that
    // deletes or stores rows and then looks at the next number has to call this in between.
    void Reopen() {
        ASSERT_TRUE(m_defects.Flush());
        m_defects.CloseTable();
        ASSERT_TRUE(m_defects.OpenTable(false)) << m_defects.GetLastErrorText().GetText();
    }
    // Moves the table to the row it reads and leaves it there. The record returned is a separate
    // object, so changing it does not touch the row until it is written again.
    std::unique_ptr<CDefect> ReadBack(int32_t id) {
        auto back = std::make_unique<CDefect>();
        bool found = false;
        EXPECT_TRUE(m_defects.SeekByRecordID(id, found));
        EXPECT_TRUE(found);
        EXPECT_TRUE(m_defects.ReadCurrentRecord(back.get()));
        return back;
    }

    // Declared before the table on purpose: members are destroyed in reverse order, so the table
    // goes away while its database still exists.
    NativeDatabase m_db;
    CCbDbTblDefect m_defects;
};

TEST_F(CbDefectTableTest, ANewIssueIsStampedNowAndAnUpdateKeepsItsCreationAndNumber) {
    // Taken before the first write, as the lower bound for the stamps that the table sets itself.
    const CHVDateTime before(CHVBaseDateTime::kKindNow);
    std::unique_ptr<CDefect> issue = FullIssue();  // stamps of 2026-12-01/02
    int32_t id = 0;
    ASSERT_TRUE(m_defects.WriteRecordToDatabase(issue.get(), id, 0));
    std::unique_ptr<CDefect> stored = ReadBack(id);
    EXPECT_GE(stored->GetDateCreated().Compare(before, true), 0);
    EXPECT_GE(stored->GetDateModified().Compare(before, true), 0);
    EXPECT_EQ(stored->GetCreatedByID(), 3);
    EXPECT_EQ(stored->GetModifiedByID(), 4);
    EXPECT_EQ(stored->GetDefectNum(), 57);

    // Kept as text now, because the record it comes from is given another creation date just
    // below.
    const std::string created = DateText(stored->GetDateCreated());
    // The update carries other stamps and another number: only the
    // modification is taken, with the time of the write.
    stored->SetDateCreated(Stamp(1, 0, 0, 0));
    stored->SetCreatedByID(99);
    stored->SetDefectNum(58);
    stored->SetModifiedByID(7);
    stored->SetDateModified(Stamp(1, 0, 0, 0));
    stored->SetSummary("Crash on save as");
    // The record read back carries its row's id, which makes this write an update of that row and
    // not a second insert.
    ASSERT_TRUE(m_defects.WriteRecordToDatabase(stored.get(), id, 0));
    std::unique_ptr<CDefect> again = ReadBack(id);
    EXPECT_EQ(DateText(again->GetDateCreated()), created);
    EXPECT_EQ(again->GetCreatedByID(), 3);
    EXPECT_EQ(again->GetDefectNum(), 57);
    EXPECT_EQ(again->GetModifiedByID(), 7);
    EXPECT_GE(again->GetDateModified().Compare(before, true), 0);
    EXPECT_STREQ(again->GetSummary().GetText(), "Crash on save as");

    // SetDefectNum is the one way to renumber a stored issue.
    CDefectTblMgr manager;
    auto table = std::make_unique<CCbDbTblDefect>();
    // The manager takes over the table on the next line. This reference stays usable as long as
    // the manager keeps it, and gives a view of the column behind the manager's interface.
    CCbDbTblDefect& raw = *table;
    manager.SetTableObject(std::move(table), 0, false);
    ASSERT_TRUE(manager.Initialize(&m_db.Manager()));
    // Flushed and closed first, because the manager opens the same files through a table object of
    // its own and has to see the update in them.
    m_defects.Flush();
    m_defects.CloseTable();
    ASSERT_TRUE(manager.OpenTable(false));
    bool found = false;
    ASSERT_TRUE(manager.SeekByRecordID(id, found));
    EXPECT_EQ(manager.GetCreatedByUserID(), 3);
    // Works on the current row, so the seek above is required.
    ASSERT_TRUE(manager.SetDefectNum(60));
    ASSERT_TRUE(manager.Flush());
    EXPECT_EQ(raw.Column(CDefectsDesc::DefectNum).GetLong(), 60);
    // The counter was set on opening, when 57 was the highest number. Renumbering the issue to 60
    // leaves it at 57 + 1 = 58.
    EXPECT_EQ(manager.GetNextDefectNum(), 58);  // not rebuilt until the next open
}

TEST_F(CbDefectTableTest, TheNextNumberFollowsTheHighestUndeletedIssue) {
    EXPECT_EQ(m_defects.GetNextDefectNum(), 1);  // empty
    const int32_t only = Store(12);
    ASSERT_TRUE(m_defects.DeleteRecordFromDatabase(only));
    Reopen();
    EXPECT_EQ(m_defects.GetNextDefectNum(), 1);  // only deleted rows

    Store(41);
    const int32_t highest = Store(57);
    Store(3);
    Store(41);  // the same number twice
    ASSERT_TRUE(m_defects.DeleteRecordFromDatabase(highest));
    Reopen();
    // The numbers left are 41, 3 and 41, so the next is 41 + 1 = 42: the deleted 57 does not
    // count, the duplicate makes no difference, and neither does the order of writing.
    EXPECT_EQ(m_defects.GetNextDefectNum(), 42);
    // Returns the number before raising the counter, so 42 is handed out and 43 is next.
    EXPECT_EQ(m_defects.GetAndIncrementNextDefectNum(), 42);
    EXPECT_EQ(m_defects.GetNextDefectNum(), 43);
}

TEST_F(CbDefectTableTest, SetNextDefectNumRaisesAlwaysAndLowersOnlyPastTheStoredNumbers) {
    // Without the scan the result is the larger of number and counter: 10 against 42 stays 42, and
    // 50 raises it. With the scan it is the larger of number and highest stored number + 1: with 5
    // stored, 10 gives 10 and 0 gives 6; with 41 stored, 10 gives 42.
    const struct {
        int32_t stored;  // highest stored number, 0 for none
        int32_t counter;
        int32_t number;
        bool scan;
        int32_t expected;
    } cases[] = {
        {41, 42, 10, false, 42}, {41, 42, 10, true, 42}, {5, 42, 10, true, 10},
        {41, 42, 50, false, 50}, {0, 42, 10, true, 10},  {5, 42, 0, true, 6},
        {0, 1, 0, false, 1},     {0, 3, 0, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " " + std::to_string(c.counter) + " " +
                     std::to_string(c.number) + " " + std::to_string(c.scan));
        // The cases share one table, so the rows of the case before have to go, or their numbers
        // would count as stored.
        ASSERT_TRUE(m_defects.DeleteAllRecords());
        if (c.stored != 0) {
            Store(c.stored);
        }
        Reopen();
        CDefectTblGeneric& numbers = m_defects;
        // Brings the counter to the starting value of the case. Without the scan it can only be
        // raised, so a case's counter must be at least its stored number + 1, which is what Reopen
        // leaves.
        numbers.SetNextDefectNum(c.counter, false);
        ASSERT_EQ(numbers.GetNextDefectNum(), c.counter);
        EXPECT_TRUE(numbers.SetNextDefectNum(c.number, c.scan));
        EXPECT_EQ(numbers.GetNextDefectNum(), c.expected);
    }
}

// The counter stops below the largest number instead of wrapping: the issue
// save gives an issue no number once it reads 2147483647.
TEST_F(CbDefectTableTest, NoNumberIsHandedOutPastTheLargestOne) {
    constexpr int32_t kTop = CCbDbTblDefect::kNoNumberLeft;
    // After reopening, the counter stands at kTop - 1, the last number that can be handed out.
    // Taking it moves the counter to kTop, and from there the answer is 0, meaning no number.
    Store(kTop - 2);
    Reopen();
    EXPECT_EQ(m_defects.GetAndIncrementNextDefectNum(), kTop - 1);
    EXPECT_EQ(m_defects.GetNextDefectNum(), kTop);
    EXPECT_EQ(m_defects.GetAndIncrementNextDefectNum(), 0);

    m_defects.SetInsertWithGivenID(true);  // a converted issue holds the top
    CDefect last;
    last.SetRecordID(9);
    last.SetDefectNum(kTop);
    int32_t id = 0;
    ASSERT_TRUE(m_defects.WriteRecordToDatabase(&last, id, 0));
    m_defects.SetInsertWithGivenID(false);
    Reopen();
    // The highest stored number is now kTop itself, and adding 1 would overflow, so the counter
    // has to stop at kTop.
    EXPECT_EQ(m_defects.GetNextDefectNum(), kTop);
    EXPECT_EQ(m_defects.GetAndIncrementNextDefectNum(), 0);
    EXPECT_EQ(m_defects.GetNextDefectNum(), kTop);
    // The scan finds kTop stored, so 10 cannot lower the counter. The call still reports success:
    // keeping the counter is a valid outcome, not a failure.
    EXPECT_TRUE(m_defects.SetNextDefectNum(10, true));  // past the stored top
    EXPECT_EQ(m_defects.GetNextDefectNum(), kTop);
}

// Child tables: owners, parent seeks and refusals.

template <class Table>
std::unique_ptr<typename Table::Record> MakeRow() {
    // A record with nothing set, enough for tests that look only at ids and owners.
    return std::make_unique<typename Table::Record>();
}

// The ids of an owner's rows as the parent seeks give them.
template <class Table>
std::vector<int32_t> RowsOf(Table& table, int32_t owner) {
    std::vector<int32_t> ids;
    bool found = false;
    // Having no row for the owner is not an error: the seek returns true with found false, and the
    // list stays empty. The same holds for the end of the owner's rows in the loop.
    EXPECT_TRUE(table.SeekByParentID(owner, found));
    while (found) {
        ids.push_back(table.GetRecordID());
        EXPECT_TRUE(table.SeekToNextByParentID(owner, found));
    }
    return ids;
}

template <class Table>
void ExpectOwnersRowsPassOverDeletedOnes() {
    SCOPED_TRACE(Table().GetTableName().GetText());
    NativeDatabase db;
    Table table;
    CreateIn(db, table);
    // Rows 1..6 for the owners 7, 8, 7, 7, 7, 9.
    for (int32_t owner : {7, 8, 7, 7, 7, 9}) {
        auto row = MakeRow<Table>();
        int32_t id = 0;
        ASSERT_TRUE(table.WriteRecordToDatabase(row.get(), id, owner));
    }
    ASSERT_TRUE(table.DeleteRecordFromDatabase(1));  // the owner's first
    ASSERT_TRUE(table.DeleteRecordFromDatabase(4));  // one in the middle
    // Owner 7 had rows 1, 3, 4 and 5. With 1 and 4 deleted, the first seek must step past a
    // deleted row and the next seek must do so between 3 and 5.
    EXPECT_EQ(RowsOf(table, 7), (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(RowsOf(table, 8), (std::vector<int32_t>{2}));
    EXPECT_EQ(RowsOf(table, 10), (std::vector<int32_t>{}));
    ASSERT_TRUE(table.DeleteRecordFromDatabase(6));
    // The owner's only row is deleted, so passing over it must end the search without running on
    // into another owner's rows.
    EXPECT_EQ(RowsOf(table, 9), (std::vector<int32_t>{}));  // only a deleted row
    ASSERT_TRUE(table.DeleteRecordFromDatabase(3));
    ASSERT_TRUE(table.DeleteRecordFromDatabase(5));
    EXPECT_EQ(RowsOf(table, 7), (std::vector<int32_t>{}));
}

TEST(CbIssueChildTablesTest, AnOwnersRowsAreFoundPassingOverDeletedOnes) {
    ExpectOwnersRowsPassOverDeletedOnes<CCbDbTblDefectEvent>();
    ExpectOwnersRowsPassOverDeletedOnes<CCbDbTblDefectLog>();
    ExpectOwnersRowsPassOverDeletedOnes<CCbDbTblCustomFieldValue>();
    ExpectOwnersRowsPassOverDeletedOnes<CbDbTblCustomDefectEventFields>();
}

TEST(CbIssueChildTablesTest, IssuesHaveNoParentSeek) {
    NativeDatabase db;
    CCbDbTblDefect defects;
    CreateIn(db, defects);
    bool found = true;
    // False here means the call itself is refused, unlike on a child table, where an owner without
    // rows gives true with found false.
    EXPECT_FALSE(defects.SeekByParentID(1, found));
    EXPECT_FALSE(defects.SeekToNextByParentID(1, found));
}

// A row without an owner, or a record of another class, is refused and
// stores nothing, also where a deleted row's id would be taken again.
template <class Table>
void ExpectOwnerlessAndForeignRowsRefused() {
    SCOPED_TRACE(Table().GetTableName().GetText());
    NativeDatabase db;
    Table table;
    CreateIn(db, table);
    auto row = MakeRow<Table>();
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(row.get(), id, 7));
    // The owner -1 stands for none. The refusal also sets id to -1, so a caller cannot go on with
    // the id of the earlier write.
    EXPECT_FALSE(table.WriteRecordToDatabase(row.get(), id, -1));
    EXPECT_EQ(id, -1);
    EXPECT_STREQ(table.GetLastErrorText().GetText(), "Writing the record values failed");
    EXPECT_EQ(table.RecordCount(), 1);

    // The highest id taken: ids wrap, and a new row takes a deleted row's id.
    table.SetInsertWithGivenID(true);
    // Taking the largest id by hand is the short way to make ids wrap; otherwise a new row would
    // get a fresh id and never reach the deleted row 1.
    auto last = MakeRow<Table>();
    last->SetRecordID(2147483647);
    ASSERT_TRUE(table.WriteRecordToDatabase(last.get(), id, 7));
    table.SetInsertWithGivenID(false);
    ASSERT_TRUE(table.DeleteRecordFromDatabase(1));
    auto again = MakeRow<Table>();
    EXPECT_FALSE(table.WriteRecordToDatabase(again.get(), id, -1));
    // Here the owner is valid and only the class of the record is wrong, so the two reasons for
    // refusal are tested apart.
    CDefect other;
    EXPECT_FALSE(table.WriteRecordToDatabase(&other, id, 7));
    // Both refused writes could have taken over row 1. It must still be deleted afterwards, which
    // leaves only the row with the largest id alive.
    EXPECT_EQ(LiveRowIds(table), (std::vector<int32_t>{2147483647}));
    // The same record with an owner is accepted and gets id 1, which shows that the deleted row
    // really was open to reuse during the refusals above.
    ASSERT_TRUE(table.WriteRecordToDatabase(again.get(), id, 7));
    EXPECT_EQ(id, 1);
}

TEST(CbIssueChildTablesTest, RowsWithoutAnOwnerOrOfAnotherClassAreRefused) {
    ExpectOwnerlessAndForeignRowsRefused<CCbDbTblDefectEvent>();
    ExpectOwnerlessAndForeignRowsRefused<CCbDbTblDefectLog>();
    ExpectOwnerlessAndForeignRowsRefused<CCbDbTblCustomFieldValue>();
    ExpectOwnerlessAndForeignRowsRefused<CbDbTblCustomDefectEventFields>();
}

TEST(CbIssueChildTablesTest, TheInterfacesWorkOnTheCurrentRow) {
    NativeDatabase db;
    {
        CDefectEventTblMgr manager;
        manager.SetTableObject(std::make_unique<CCbDbTblDefectEvent>(), 1, false);
        // The manager needs its table object before Initialize, and the database from Initialize
        // before it can create the table.
        ASSERT_TRUE(manager.Initialize(&db.Manager()));
        ASSERT_TRUE(manager.CreateTable());
        std::unique_ptr<CDefectEvent> event = FullEvent();
        int32_t id = 0;
        ASSERT_TRUE(manager.WriteRecordToDatabase(event.get(), id, 5));
        bool found = false;
        // The getters and setters below have no id argument and act on the current row, so the row
        // just written is sought first.
        ASSERT_TRUE(manager.SeekByRecordID(id, found));
        CNBString text;
        EXPECT_STREQ(manager.GetReleaseNotesVersion(text), "7.0.1");
        EXPECT_STREQ(manager.GetStrAssignedUsers(text), "2 3");
        EXPECT_EQ(manager.GetEnteredByUserID(), 2);
        EXPECT_EQ(manager.GetOverrideWorkflowUserID(), 8);
        // Moves the row from owner 5 to owner 6. After the flush, the parent seek for 6 must find
        // it, so the change has to reach the lookup by owner as well as the column.
        ASSERT_TRUE(manager.SetDefectRecID(6));
        ASSERT_TRUE(manager.SetStrAssignedUsers("4"));
        ASSERT_TRUE(manager.SetEventAddOrder(9));
        ASSERT_TRUE(manager.Flush());
        ASSERT_TRUE(manager.SeekByParentID(6, found));
        ASSERT_TRUE(found);
        CDefectEvent back;
        ASSERT_TRUE(manager.ReadCurrentRecord(&back));
        EXPECT_EQ(IdsText(&back.GetAssignedUsers()), "4");
        EXPECT_EQ(back.GetAddOrder(), 9);
        // With a table of the right kind, a missing list is refused. Without such a table the same
        // call answers true, as the manager test above expects.
        EXPECT_FALSE(manager.ReadAllEventsIntoEventList(nullptr));
    }
    {
        CCustomFieldValueTblMgr manager;
        // The same manager class serves the values of issues and of events; here it is given the
        // table for events.
        manager.SetTableObject(std::make_unique<CbDbTblCustomDefectEventFields>(), 1, false);
        ASSERT_TRUE(manager.Initialize(&db.Manager()));
        ASSERT_TRUE(manager.CreateTable());
        CCustomValue value(305, "12");
        int32_t id = 0;
        ASSERT_TRUE(manager.WriteRecordToDatabase(&value, id, 5));
        bool found = false;
        ASSERT_TRUE(manager.SeekByParentID(5, found));
        ASSERT_TRUE(found);
        CNBString text;
        EXPECT_STREQ(manager.GetStrValue(text), "12");
        EXPECT_EQ(manager.GetCustomFieldDefinitionRecID(), 305);
        ASSERT_TRUE(manager.SetStrValue("13"));
        // Read again without a flush or a new seek: the current row must already show the value
        // just set.
        EXPECT_STREQ(manager.GetStrValue(text), "13");
        EXPECT_FALSE(manager.ReadAllCustomFieldValuesIntoDefects(nullptr));
        EXPECT_FALSE(manager.ReadAllCustomFieldValuesIntoEvents(nullptr));
    }
    {
        CDefectLogTblMgr manager;
        manager.SetTableObject(std::make_unique<CCbDbTblDefectLog>(), 1, false);
        ASSERT_TRUE(manager.Initialize(&db.Manager()));
        ASSERT_TRUE(manager.CreateTable());
        std::unique_ptr<CDefectHistoryEvent> entry = FullHistory();
        int32_t id = 0;
        ASSERT_TRUE(manager.WriteRecordToDatabase(entry.get(), id, 5));
        bool found = false;
        ASSERT_TRUE(manager.SeekByRecordID(id, found));
        CHVDateTime when;
        // The caller passes in the date-time to be filled, and the result returned is compared in
        // its storage form, down to the second.
        EXPECT_EQ(DateText(manager.GetLogDateTime(when)), "2026121513:45:30");
        EXPECT_EQ(manager.GetUserID(), 4);
        ASSERT_TRUE(manager.SetUserID(6));
        EXPECT_EQ(manager.GetUserID(), 6);
    }
}

}  // namespace nb_issue_tables_test
