/*
 * Checks the issue tables against a real PostgreSQL database, comparing what the table classes
 * write with what plain SQL finds, and rows changed by SQL with what the classes read. The fixture
 * supplies the database and short helpers to open a table, write a record and run SQL; the record
 * builders fill fields with values that can be told apart. Shared routines run the same checks
 * over several tables: column lists, single-column access and parent seeks. The later tests load a
 * whole project in the order a caller must keep, issues and events sorted before their children,
 * and then repeat the bulk reads on dropped tables.
 */
#include "serverbase/rdbms/qt_issue_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "common/db_record_parent_list.h"
#include "common/log_test_support.h"
#include "serverbase/rdbms/qt_table_test_support.h"

namespace qt_issue_test {

// The seconds are fixed at 30, which is why the expected SQL texts end in :30.
CHVDateTime MakeTime(int16_t year, int16_t month, int16_t day, int16_t hour, int16_t minute) {
    CHVDateTime when;
    when.SetDateTime(year, month, day, hour, minute, 30);
    return when;
}

// Gives the id fields different numbers, so that two swapped columns show up in a comparison. The
// issue has no record id yet; writing it assigns one.
std::unique_ptr<CDefect> MakeIssue(int32_t number, const char* summary) {
    auto issue = std::make_unique<CDefect>();
    issue->SetDefectNum(number);
    issue->SetSummary(summary);
    issue->SetCreatedByID(3);
    issue->SetModifiedByID(4);
    issue->SetCurrentState(5);
    issue->SetInitialStateID(6);
    issue->SetTypeID(7);
    issue->SetProductID(8);
    issue->SetReference("ref-9");
    issue->SetEnteredByID(10);
    issue->SetDispositionID(11);
    issue->SetCreationMethod(-3);
    issue->SetPriorityID(12);
    issue->SetComponentID(13);
    issue->SetSeverityID(14);
    issue->SetDateEntered(CHVDate(2004, 1, 15));
    issue->SetWorkaround("reboot");
    // A negative id, to show that it is stored as 4294967295 and read back as -1.
    issue->SetTicketID(-1);
    auto notify = std::make_unique<CAdvDynamicArray>(4);
    // Deliberately not in rising order: the stored form "5 12 7" shows that the order is kept and
    // commas become blanks.
    notify->ParseCommaList("5,12,7");
    issue->SetNotifyList(std::move(notify));
    return issue;
}

// Like MakeIssue, with negative numbers and empty texts where the stored form differs from the
// value in memory. The owner is not set here; it is given when the event is written.
std::unique_ptr<CDefectEvent> MakeEvent() {
    auto event = std::make_unique<CDefectEvent>();
    event->SetEventDefinitionID(21);
    // Stored with its sign, unlike the -1 on the next line, which is stored in unsigned form.
    event->SetAddOrder(-2);
    event->SetMultiUserParent(-1);
    event->SetUserID(22);
    event->SetDate(CHVDate(2005, 6, 7));
    event->SetNotes("");
    CAdvDynamicArray assigned(4);
    assigned.ParseCommaList("5,12,7");
    event->SetAssignedUsers(assigned);
    event->SetTimeSpent(-1.0);
    event->SetResultingState(23);
    event->SetReleaseVersion("");
    event->SetGeneratedBy(2);
    event->SetCreatorID(24);
    event->SetAssignmentEffect(-1);
    event->SetOverrideWorkflow(true);
    event->SetOverrideUserID(25);
    return event;
}

// Writes the ids with blanks between them, as the columns store them. A missing list and an empty
// one both give an empty text, so the tests do not tell these apart.
std::string Ids(const LArray* ids) {
    CNBString text;
    if (ids != nullptr) {
        CTblGeneric::IDListToText(ids, text, 4000, ' ');
    }
    return text.GetText();
}

std::string Lower(std::string text) {
    // The character goes in as unsigned char because tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The five tables a project load reads.
struct CIssueTables {
    // The order of these members matters: the project load test takes them apart by position.
    CQtDbTblDefect issues;
    CQtDbTblDefectEvent events;
    CQtDbTblDefectLog log;
    CQtDbTblCustomFieldValue values;
    QtDbTblCustomDefectEventFields eventValues;
};

// Googletest makes a new fixture object for each test, so every test starts with its own m_db and
// rows left by one are not seen by the next.
class QtIssueTablesTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a missing database gives one
    // clear message.
    void SetUp() override { ASSERT_TRUE(m_db.Ok()) << m_db.Error(); }
    std::string Query(const std::string& sql) { return m_db.Pg().Query(sql); }
    // The assertion leaves just this helper; the calling test goes on with its next line even if
    // the statement failed.
    void Exec(const std::string& sql) { ASSERT_TRUE(m_db.Pg().Exec(sql)) << sql; }
    // The project is set first because opening the issue table already searches that project for
    // its highest number.
    bool Open(CQtDbTblGeneric& table, uint32_t project = 1) {
        table.SetProjectID(project);
        return table.Initialize(&m_db.Manager()) && table.OpenTable(false);
    }
    bool OpenAll(CIssueTables& t) {
        return Open(t.issues) && Open(t.events) && Open(t.log) && Open(t.values) &&
               Open(t.eventValues);
    }
    // Stores the id it was given in the record, so writing the same object again updates its row
    // instead of adding another. Issues have no owner and use the default of 0; child rows need a
    // real one.
    int32_t Write(CQtDbTblGeneric& table, CItemWithDBRecordId& record, int32_t owner = 0) {
        int32_t id = -1;
        EXPECT_TRUE(table.WriteRecordToDatabase(&record, id, owner))
            << table.GetLastErrorText().GetText();
        record.SetRecordID(id);
        return id;
    }

    NBQtTableDatabase m_db{kNBPgProjectSchema};
};

// Each member list walks every column of its description but the frame's.
template <class Table>
void ExpectWalksItsDescription() {
    using D = typename Table::Desc;
    // A reader that notes the column names it is led through instead of reading values, so no
    // database or current row is needed.
    CQtRowSignature<D> signature;
    typename Table::Record record;
    Table::Columns(signature, record);
    std::vector<std::string> walked;
    for (const auto& entry : signature.Entries()) {
        // Both sides are put in lower case, since the spelling of a column name may differ in case
        // between the two.
        walked.push_back(Lower(entry.column));
    }
    std::vector<std::string> described;
    for (int32_t c = 0; c < D::kColumnCount; ++c) {
        const std::string name = Lower(QtColumnName<D>(c));
        // These two belong to the table frame and not to the member list: the project is set on
        // the table, and the record id is copied apart from the columns.
        if (name != "projectid" && name != "idrecord") {
            described.push_back(name);
        }
    }
    // Sorted because order does not matter here. Comparing vectors rather than sets also catches a
    // column that is walked twice.
    std::sort(walked.begin(), walked.end());
    std::sort(described.begin(), described.end());
    EXPECT_EQ(walked, described) << D::kTableName;
}

// A plain TEST, since comparing the lists needs no database.
TEST(QtIssueColumnsTest, EveryMemberListWalksItsDescription) {
    ExpectWalksItsDescription<CQtDbTblDefect>();
    ExpectWalksItsDescription<CQtDbTblDefectEvent>();
    ExpectWalksItsDescription<CQtDbTblDefectLog>();
    ExpectWalksItsDescription<CQtDbTblCustomFieldValue>();
    ExpectWalksItsDescription<QtDbTblCustomDefectEventFields>();
}

TEST_F(QtIssueTablesTest, AnIssueRowHoldsEveryColumnInItsStoredForm) {
    CQtDbTblDefect table;
    ASSERT_TRUE(Open(table));
    // Longer than the column, to show that writing a record cuts the summary to 255 characters.
    auto issue = MakeIssue(41, std::string(300, 's').c_str());
    issue->SetReference("");
    issue->SetWorkaround("");
    issue->SetNotifyList(std::make_unique<CAdvDynamicArray>(4));
    issue->ClearDateEntered();
    const int32_t id = Write(table, *issue);
    // The brackets make blanks visible: an empty reference is stored as an empty text, while an
    // empty workaround and an empty notify list are stored as one blank. The cleared date becomes
    // NULL, and the ticket id -1 becomes 4294967295. On a new issue both stamps are set and equal.
    EXPECT_EQ(
        Query("SELECT IDRECORD, PROJECTID, idCreateBy, idModifyBy, DefectNum, "
              "length(Summary), Status, InitStatus, idType, idProduct, '[' || Reference || "
              "']', idEnterBy, idDisposit, idPriority, idCompon, idSeverity, dateEnter IS "
              "NULL, AddLocat, '[' || Workaround || ']', idTicket, '[' || Notify || ']', "
              "dateCreate = dateModify, dateCreate IS NOT NULL FROM DEFECTS"),
        std::to_string(id) + "|1|3|4|41|255|5|6|7|8|[]|10|11|12|13|14|t|-3|[ ]|4294967295|[ ]|t|t");

    auto full = MakeIssue(42, "  padded summary  ");
    const int32_t fullId = Write(table, *full);
    // A date without a time is stored as midnight of that day.
    EXPECT_EQ(
        Query("SELECT Notify, dateEnter FROM DEFECTS WHERE IDRECORD = " + std::to_string(fullId)),
        "5 12 7|2004-01-15 00:00:00");

    struct Case {
        int32_t id;
        std::string summary, reference, workaround, notify;
        bool entered;
    };
    // The first row shows the cut summary and that the single blanks read back as empty. The
    // second shows that reading one record trims the end only: the two leading blanks of the
    // summary stay, unlike in a bulk read.
    for (const Case& c : {Case{id, std::string(255, 's'), "", "", "", false},
                          Case{fullId, "  padded summary", "ref-9", "reboot", "5 12 7", true}}) {
        bool found = false;
        ASSERT_TRUE(table.SeekByRecordID(c.id, found));
        ASSERT_TRUE(found);
        CDefect back;
        ASSERT_TRUE(table.ReadCurrentRecord(&back));
        EXPECT_EQ(back.GetRecordID(), c.id);
        EXPECT_EQ(std::string(back.GetSummary().GetText()), c.summary);
        EXPECT_EQ(std::string(back.GetReference().GetText()), c.reference);
        EXPECT_EQ(std::string(back.GetWorkaround().GetText()), c.workaround);
        EXPECT_EQ(Ids(back.GetNotifyList()), c.notify);
        EXPECT_EQ(back.GetDateEntered().IsSet(), c.entered);
        // From here on the expected values are the same for both rows, because both issues come
        // from MakeIssue.
        EXPECT_EQ(back.GetTicketID(), -1);
        EXPECT_EQ(back.GetCreationMethod(), -3);
        EXPECT_EQ(back.GetSeverityID(), 14);
        EXPECT_EQ(back.GetInitialState(), 6);
        EXPECT_EQ(back.GetCreatedByID(), 3);
        EXPECT_TRUE(back.GetDateCreated().IsSet());
    }
}

TEST_F(QtIssueTablesTest, AnUpdateStampsTheChangeAndLeavesCreationAndNumber) {
    CQtDbTblDefect table;
    ASSERT_TRUE(Open(table));
    auto issue = MakeIssue(41, "first");
    const int32_t id = Write(table, *issue);
    // Puts both stamps far into the past, so that a new change stamp is surely later and a touched
    // creation stamp would be noticed.
    Exec(
        "UPDATE DEFECTS SET dateCreate = '2001-02-03 04:05:06', dateModify = '2001-02-03 "
        "04:05:06'");
    issue->SetSummary("second");
    issue->SetModifiedByID(9);
    // Creator, number and creation date are changed in memory to show that an update does not
    // write them; the summary and the last modifier do change.
    issue->SetCreatedByID(99);
    issue->SetDefectNum(77);
    issue->SetDateCreated(MakeTime(1999, 1, 1, 0, 0));
    Write(table, *issue);
    // The row still has creator 3, number 41 and the old creation date; only one row exists, so
    // the second write was an update.
    EXPECT_EQ(Query("SELECT IDRECORD, Summary, idModifyBy, idCreateBy, DefectNum, dateCreate, "
                    "dateModify > dateCreate FROM DEFECTS"),
              std::to_string(id) + "|second|9|3|41|2001-02-03 04:05:06|t");
}

TEST_F(QtIssueTablesTest, AConversionKeepsIdsStampsAndOwners) {
    CQtDbTblDefect issues;
    CQtDbTblDefectEvent events;
    ASSERT_TRUE(Open(issues));
    ASSERT_TRUE(Open(events));
    // In this mode the records bring their own ids, so the rows get 7, 12 and 13 instead of
    // numbers from the counter.
    issues.SetInsertWithGivenID(true);
    events.SetInsertWithGivenID(true);

    CItemWithDBRecordIdAndParentIdList issueRows;
    auto issue = MakeIssue(5, "copied");
    issue->SetRecordID(7);
    // Two different times, so the result shows that neither stamp was replaced by the current time
    // and that they were not swapped.
    issue->SetDateCreated(MakeTime(2002, 3, 4, 5, 6));
    issue->SetDateModified(MakeTime(2003, 3, 4, 5, 6));
    issueRows.AddItem(std::move(issue));
    ASSERT_TRUE(issues.WriteAllRecordsFromList(issueRows));
    EXPECT_EQ(Query("SELECT IDRECORD, dateCreate, dateModify, idCreateBy FROM DEFECTS"),
              "7|2002-03-04 05:06:30|2003-03-04 05:06:30|3");

    CItemWithDBRecordIdAndParentIdList eventRows;
    for (int32_t i : {12, 13}) {
        auto event = MakeEvent();
        event->SetRecordID(i);
        // Event 13 names issue 8, which was never written: a conversion needs an owner id but does
        // not ask whether that row exists.
        const int32_t owner = i == 12 ? 7 : 8;
        eventRows.AddItem(std::move(event), &owner);
    }
    ASSERT_TRUE(events.WriteAllRecordsFromList(eventRows));
    EXPECT_EQ(Query("SELECT IDRECORD, ParentID FROM DEFECTEVTS ORDER BY IDRECORD"), "12|7\n13|8");

    CItemWithDBRecordIdAndParentIdList back;
    ASSERT_TRUE(events.ReadAllRecordsIntoList(back));
    ASSERT_EQ(back.GetCount(), 2);
    ASSERT_EQ(back.GetParentIdCount(), 2);
    CItemWithDBRecordId* record = nullptr;
    int32_t owner = 0;
    // Positions count from 1, so 2 is the last event, with record id 13 and owner 8.
    ASSERT_TRUE(back.GetItemAt(2, &record, &owner));
    EXPECT_EQ(record->GetRecordID(), 13);
    EXPECT_EQ(owner, 8);
    // The counter goes on past the copied ids.
    int32_t next = 0;
    bool reused = false;
    ASSERT_TRUE(events.GetNextAvailableRecID(next, reused));
    EXPECT_EQ(next, 14);
}

TEST_F(QtIssueTablesTest, TheIssueNumberCounterStartsPastTheProjectsHighestNumber) {
    struct Case {
        const char* rows;  // DefectNum values of project 1, or empty
        int32_t next;
    };
    for (const Case& c : {Case{"", 1}, Case{"57, 12", 58},
                          // A number stored in the unsigned form of -1 counts for nothing.
                          Case{"30, 4294967295", 31}}) {
        Exec("DELETE FROM DEFECTS");
        // A higher number in another project, which must not push up the counter of project 1.
        Exec("INSERT INTO DEFECTS (PROJECTID, IDRECORD, DefectNum) VALUES (2, 900, 500)");
        std::string rows = c.rows;
        int32_t recordId = 1;
        // Cuts the list at its commas and inserts one row per number. For "57, 12" it takes "57"
        // up to position 2 and then " 12"; the leading blank does no harm in SQL. At the last
        // number find gives npos, and substr then takes the rest.
        for (size_t at = 0; !rows.empty();) {
            const size_t comma = rows.find(',', at);
            const std::string number = rows.substr(at, comma - at);
            Exec("INSERT INTO DEFECTS (PROJECTID, IDRECORD, DefectNum) VALUES (1, " +
                 std::to_string(recordId++) + ", " + number + ")");
            if (comma == std::string::npos) {
                break;
            }
            at = comma + 1;
        }
        // A new table for each case, because the counter gets its start when the table opens.
        CQtDbTblDefect table;
        ASSERT_TRUE(Open(table));
        EXPECT_EQ(table.GetNextDefectNum(), c.next) << c.rows;
    }
}

TEST_F(QtIssueTablesTest, TheIssueNumberCounterMovesAsTheInterfaceSays) {
    Exec("INSERT INTO DEFECTS (PROJECTID, IDRECORD, DefectNum) VALUES (1, 1, 57)");
    struct Case {
        int32_t counter, number;
        bool scan;
        const char* highest;  // stored highest number replacing 57, or null
        int32_t after;
    };
    // A lower number is ignored without a scan, and also with one while 57 is stored, since 40
    // could collide with existing issues. Once the highest is 30, 40 is free and accepted. A
    // higher number needs no scan. The last case, marked by a counter of 0, empties the table and
    // falls back to 1.
    for (const Case& c : {Case{58, 40, false, nullptr, 58}, Case{58, 40, true, nullptr, 58},
                          Case{58, 40, true, "30", 40}, Case{58, 70, false, nullptr, 70},
                          Case{0, 0, false, nullptr, 1}}) {
        // Runs before the table opens, so each case starts from a known highest number, whatever
        // the case before it left.
        Exec(std::string("UPDATE DEFECTS SET DefectNum = ") + (c.highest ? c.highest : "57"));
        CQtDbTblDefect table;
        ASSERT_TRUE(Open(table));
        if (c.counter == 0) {
            Exec("DELETE FROM DEFECTS");
            ASSERT_TRUE(table.SetNextDefectNum(0, true));
        } else {
            // Raises the counter to 58 first. In the case with 30 stored it would otherwise start
            // at 31, and the move to 40 would be a plain rise.
            ASSERT_TRUE(table.SetNextDefectNum(c.counter, false));
            ASSERT_TRUE(table.SetNextDefectNum(c.number, c.scan));
        }
        EXPECT_EQ(table.GetNextDefectNum(), c.after) << c.number << " " << c.scan;
        if (c.counter == 0) {
            // Puts the row back, since the checks after the loop expect 57 as the highest number.
            Exec("INSERT INTO DEFECTS (PROJECTID, IDRECORD, DefectNum) VALUES (1, 1, 57)");
        }
    }
    CQtDbTblDefect table;
    ASSERT_TRUE(Open(table));
    // Taking a number gives the current one and then moves on, so 58 is handed out once and 59 is
    // next.
    EXPECT_EQ(table.GetAndIncrementNextDefectNum(), 58);
    EXPECT_EQ(table.GetNextDefectNum(), 59);
    ASSERT_TRUE(table.SetNextDefectNum(CDefectNumberCounter::kNoNumberLeft, false));
    // With no number left the answer is 0, which is not a valid issue number, instead of a number
    // that wraps round.
    EXPECT_EQ(table.GetAndIncrementNextDefectNum(), 0);
}

TEST_F(QtIssueTablesTest, AFailedNumberSearchKeepsTheIssueTableClosed) {
    CQtDbTblDefect table;
    table.SetProjectID(1);
    ASSERT_TRUE(table.Initialize(&m_db.Manager()));
    // The table goes after Initialize and before OpenTable, so that the opening itself meets the
    // missing table.
    Exec("DROP TABLE DEFECTS");
    nb_log_test::LogCapture log;
    EXPECT_FALSE(table.OpenTable(false));
}

// One column of the current row through the interface: set, stored, read.
struct ColumnOp {
    // Also used as it stands in the SELECT that checks the stored value.
    const char* column;
    std::function<bool()> set;  // sets the column to 4294967295's id (-1) or a text
    std::function<std::string()> get;
    const char* stored;  // what the column then holds
    std::string offRow;  // what the getter answers without a row
};

// Runs each operation on the current row, then again past the last row. The SELECT has no WHERE,
// so the table must hold exactly one row. The query comes in as a function because the fixture's
// own Query is protected and cannot be called from here.
void ExpectColumnOps(QtIssueTablesTest& test, CQtDbTblGeneric& table, const char* sqlTable,
                     const std::vector<ColumnOp>& ops,
                     const std::function<std::string(const std::string&)>& query) {
    for (const ColumnOp& op : ops) {
        // Returns to the row before each set, and again before each get, so no operation depends
        // on where the one before it left the cursor.
        ASSERT_TRUE(table.Top()) << op.column;
        EXPECT_TRUE(op.set()) << op.column;
        EXPECT_EQ(query(std::string("SELECT ") + op.column + " FROM " + sqlTable), op.stored)
            << op.column;
        ASSERT_TRUE(table.Top());
        // An id stored as 4294967295 must come back as -1; other values come back as they are
        // stored.
        EXPECT_EQ(op.get(), op.stored == std::string("4294967295") ? "-1" : op.stored) << op.column;
    }
    ASSERT_TRUE(table.Top());
    EXPECT_FALSE(table.Skip(1));  // past the only row
    for (const ColumnOp& op : ops) {
        // Without a current row a setter has to refuse, and a getter has to give its fallback
        // instead of the value last read.
        EXPECT_FALSE(op.set()) << op.column;
        EXPECT_EQ(op.get(), op.offRow) << op.column;
    }
    (void)test;
}

TEST_F(QtIssueTablesTest, TheSingleColumnOperationsWorkOnTheCurrentRow) {
    auto query = [&](const std::string& sql) { return Query(sql); };
    auto n = [](int32_t v) { return std::to_string(v); };
    {
        CQtDbTblDefect table;
        ASSERT_TRUE(Open(table));
        auto issue = MakeIssue(41, "one");
        Write(table, *issue);
        using S = bool (CQtDbTblDefect::*)(int32_t);
        using G = int32_t (CQtDbTblDefect::*)();
        // Keeps setter, getter and SQL name together, so a method that works on the wrong column
        // is caught by the direct SELECT.
        struct Pair {
            const char* column;
            S set;
            G get;
        };
        std::vector<ColumnOp> ops;
        for (const Pair& p :
             {Pair{"idType", &CQtDbTblDefect::SetTypeID, &CQtDbTblDefect::GetTypeID},
              Pair{"idProduct", &CQtDbTblDefect::SetProductID, &CQtDbTblDefect::GetProductID},
              Pair{"idDisposit", &CQtDbTblDefect::SetDispositionID,
                   &CQtDbTblDefect::GetDispositionID},
              Pair{"idPriority", &CQtDbTblDefect::SetPriorityID, &CQtDbTblDefect::GetPriorityID},
              Pair{"idCompon", &CQtDbTblDefect::SetComponentID, &CQtDbTblDefect::GetComponentID},
              Pair{"idSeverity", &CQtDbTblDefect::SetSeverityID, &CQtDbTblDefect::GetSeverityID},
              Pair{"idEnterBy", &CQtDbTblDefect::SetEnteredByID, &CQtDbTblDefect::GetEnteredByID},
              Pair{"idCreateBy", &CQtDbTblDefect::SetCreatedByUserID,
                   &CQtDbTblDefect::GetCreatedByUserID},
              Pair{"idModifyBy", &CQtDbTblDefect::SetModifiedByUserID,
                   &CQtDbTblDefect::GetModifiedByUserID}}) {
            // p is captured by value because the operations run after the loop, when its list of
            // pairs no longer exists; table outlives them and is captured by reference.
            ops.push_back({p.column, [&table, p] { return (table.*p.set)(-1); },
                           [&table, p, n] { return n((table.*p.get)()); }, "4294967295", "-1"});
        }
        ExpectColumnOps(*this, table, "DEFECTS", ops, query);
        // The shared routine leaves the cursor past the row, so it has to go back before the
        // number can be set.
        ASSERT_TRUE(table.Top());
        EXPECT_TRUE(table.SetDefectNum(-1));
        EXPECT_EQ(Query("SELECT DefectNum FROM DEFECTS"), "4294967295");
    }
    {
        CQtDbTblDefectEvent table;
        ASSERT_TRUE(Open(table));
        auto event = MakeEvent();
        Write(table, *event, 7);
        CNBString text("untouched");
        // Makes a getter call that refills text first. Off the row the answer is then "untouched",
        // which proves that the target was left alone and that no earlier value shows through.
        auto textGet = [&](const char* (CQtDbTblDefectEvent::*get)(CNBString&)) {
            return [&table, &text, get] {
                text.Assign("untouched");
                return std::string((table.*get)(text));
            };
        };
        ExpectColumnOps(
            *this, table, "DEFECTEVTS",
            {{"ParentID", [&] { return table.SetDefectRecID(-1); },
              [&] {
                  CNBString dummy;
                  QVariant value;
                  // No getter of this table gives the parent, so the raw column is read; the -1
                  // for a missing row comes from the test itself.
                  return table.GetCurrentValue("ParentID", value) ? n(QtDbLongFromValue(value))
                                                                  : std::string("-1");
              },
              "4294967295", "-1"},
             {"idUser", [&] { return table.SetEnteredByUserID(-1); },
              [&] { return n(table.GetEnteredByUserID()); }, "4294967295", "-1"},
             {"OvrWFUsrID", [&] { return table.SetOverrideWorkflowUserID(-1); },
              [&] { return n(table.GetOverrideWorkflowUserID()); }, "4294967295", "-1"},
             {"OrderNum", [&] { return table.SetEventAddOrder(-7); },
              [&] {
                  QVariant value;
                  return table.GetCurrentValue("OrderNum", value) ? value.toString().toStdString()
                                                                  : std::string("-1");
              },
              "-7", "-1"},
             {"RelVersion", [&] { return table.SetReleaseNotesVersion("7.1"); },
              textGet(&CQtDbTblDefectEvent::GetReleaseNotesVersion), "7.1", "untouched"},
             {"AsgndUsers", [&] { return table.SetStrAssignedUsers("3 4"); },
              textGet(&CQtDbTblDefectEvent::GetStrAssignedUsers), "3 4", "untouched"}},
            query);
    }
    {
        CQtDbTblDefectLog table;
        ASSERT_TRUE(Open(table));
        CDefectHistoryEvent entry;
        entry.SetUserId(5);
        entry.SetDate(MakeTime(2004, 1, 15, 13, 7));
        entry.SetText("changed");
        Write(table, entry, 7);
        ExpectColumnOps(*this, table, "DEFLOG",
                        {{"idUser", [&] { return table.SetUserID(-1); },
                          [&] { return n(table.GetUserID()); }, "4294967295", "-1"}},
                        query);
        ASSERT_TRUE(table.Top());
        CHVDateTime when;
        table.GetLogDateTime(when);
        EXPECT_EQ(when.Compare(MakeTime(2004, 1, 15, 13, 7), true), 0);
        EXPECT_FALSE(table.Skip(1));
        // A time that differs from the stored one, to show that a read past the last row leaves
        // the target as it was.
        CHVDateTime untouched = MakeTime(1999, 9, 9, 9, 9);
        table.GetLogDateTime(untouched);
        EXPECT_EQ(untouched.Compare(MakeTime(1999, 9, 9, 9, 9), true), 0);
    }
    {
        CQtDbTblCustomFieldValue table;
        ASSERT_TRUE(Open(table));
        CCustomValue value(31, "old");
        Write(table, value, 7);
        CNBString text;
        // Setting the column directly stores all 300 characters, while writing a whole record cuts
        // the value to 255.
        const std::string longText(300, 'v');
        ExpectColumnOps(*this, table, "CUSTMVAL",
                        {{"CustValue", [&] { return table.SetStrValue(longText.c_str()); },
                          [&] {
                              text.Assign("untouched");
                              return std::string(table.GetStrValue(text));
                          },
                          longText.c_str(), "untouched"}},
                        query);
        // The cursor still stands past the row here, so the first answer is the fallback; back on
        // the row it is the field id 31.
        EXPECT_EQ(table.GetCustomFieldDefinitionRecID(), -1);
        ASSERT_TRUE(table.Top());
        EXPECT_EQ(table.GetCustomFieldDefinitionRecID(), 31);
    }
}

TEST_F(QtIssueTablesTest, TheChildTablesStoreTheirTextsAsTheColumnsSay) {
    CQtDbTblDefectEvent events;
    CQtDbTblDefectLog log;
    CQtDbTblCustomFieldValue values;
    ASSERT_TRUE(Open(events));
    ASSERT_TRUE(Open(log));
    ASSERT_TRUE(Open(values));
    auto event = MakeEvent();
    const int32_t eventId = Write(events, *event, 7);
    // Shows the stored forms side by side: the add order -2 and the assignment effect -1 keep
    // their sign, the multi-user parent -1 becomes 4294967295, and the empty notes and release
    // version are stored as one blank.
    EXPECT_EQ(Query("SELECT ParentID, EvtDefID, OrderNum, EvtMUParnt, idUser, dateEvent, '[' || "
                    "Notes || ']', AsgndUsers, TimeSpent, RsltState, '[' || RelVersion || ']', "
                    "GenByType, CreatorID, DefAsgEff, OvrWF, OvrWFUsrID FROM DEFECTEVTS"),
              "7|21|-2|4294967295|22|2005-06-07 00:00:00|[ ]|5 12 7|-1|23|[ ]|2|24|-1|1|25");
    bool found = false;
    ASSERT_TRUE(events.SeekByRecordID(eventId, found));
    CDefectEvent back;
    // A value the row does not hold, so a read that touched the link would replace it with 7.
    back.SetDefectID(99);
    ASSERT_TRUE(events.ReadCurrentRecord(&back));
    EXPECT_EQ(back.GetDefectID(), 99);  // the issue link is the caller's
    EXPECT_EQ(back.GetMultiUserParent(), -1);
    EXPECT_EQ(back.GetTimeSpent(), -1.0);
    EXPECT_STREQ(back.GetNotes().GetText(), "");
    EXPECT_STREQ(back.GetReleaseVersion().GetText(), "");
    EXPECT_EQ(Ids(&back.GetAssignedUsers()), "5 12 7");
    EXPECT_EQ(back.GetAddOrder(), -2);
    EXPECT_TRUE(back.IsOverrideWorkflow());

    CDefectHistoryEvent entry;
    entry.SetUserId(5);
    entry.SetDate(MakeTime(2004, 1, 15, 13, 7));
    // Log texts have a longer limit than the summary: 5000 characters are cut to 4000.
    entry.SetText(std::string(5000, 'h').c_str());
    Write(log, entry, 7);
    // An entry with nothing set: its text is stored as one blank, hence the length 1, and its date
    // as NULL.
    CDefectHistoryEvent empty;
    Write(log, empty, 7);
    EXPECT_EQ(Query("SELECT idDefRec, length(Notes), dateLog IS NULL FROM DEFLOG ORDER BY "
                    "IDRECORD"),
              "7|4000|f\n7|1|t");

    CCustomValue value(31, std::string(300, 'c').c_str());
    Write(values, value, 7);
    // An empty custom value stays empty, length 0, where empty notes would become one blank.
    CCustomValue blank(32, "");
    Write(values, blank, 7);
    EXPECT_EQ(Query("SELECT idDefRec, idCustRec, length(CustValue) FROM CUSTMVAL ORDER BY "
                    "IDRECORD"),
              "7|31|255\n7|32|0");
}

TEST_F(QtIssueTablesTest, AChildRowWithoutOwnerIsRefused) {
    CQtDbTblDefectEvent events;
    CQtDbTblDefectLog log;
    QtDbTblCustomDefectEventFields values;
    // Opening goes through the common base class, so one loop serves three different tables.
    for (CQtDbTblGeneric* table : std::vector<CQtDbTblGeneric*>{&events, &log, &values}) {
        ASSERT_TRUE(Open(*table));
    }
    auto event = MakeEvent();
    CDefectHistoryEvent entry;
    CCustomValue value(31, "x");
    int32_t id = 0;
    // An owner of -1 stands for no owner, and the write must fail before any row is added.
    EXPECT_FALSE(events.WriteRecordToDatabase(event.get(), id, -1));
    EXPECT_FALSE(log.WriteRecordToDatabase(&entry, id, -1));
    EXPECT_FALSE(values.WriteRecordToDatabase(&value, id, -1));
    // Counts cannot be negative, so a sum of 0 shows that each of the three tables is empty.
    EXPECT_EQ(Query("SELECT (SELECT COUNT(*) FROM DEFECTEVTS) + (SELECT COUNT(*) FROM DEFLOG) + "
                    "(SELECT COUNT(*) FROM CSTDEVTVAL)"),
              "0");
}

// Rows of owners 10 and 11 in project 1 and of owner 10 in project 2: the
// parent seeks walk only the project's rows of the owner asked for.
template <class Table, class Make>
void ExpectParentSeeks(QtIssueTablesTest& test, NBQtTableDatabase& db, Make make) {
    // Two table objects on one connection manager, one per project, so that both projects have
    // rows for the same owner id.
    Table other;
    other.SetProjectID(2);
    ASSERT_TRUE(other.Initialize(&db.Manager()) && other.OpenTable(false));
    Table table;
    table.SetProjectID(1);
    ASSERT_TRUE(table.Initialize(&db.Manager()) && table.OpenTable(false));
    std::vector<int32_t> ofTen;
    // The row of owner 11 lies between the two of owner 10, so the walk has to pass over it and
    // not merely stop at the first other owner.
    for (int32_t owner : {10, 11, 10}) {
        auto record = make();
        int32_t id = -1;
        ASSERT_TRUE(table.WriteRecordToDatabase(record.get(), id, owner));
        if (owner == 10) {
            ofTen.push_back(id);
        }
    }
    auto foreign = make();
    int32_t id = -1;
    ASSERT_TRUE(other.WriteRecordToDatabase(foreign.get(), id, 10));
    std::vector<int32_t> walked;
    bool found = false;
    // The return value tells whether the search could run, and found whether it hit a row. The
    // walk therefore goes on while found is true and treats a false return as an error.
    ASSERT_TRUE(table.SeekByParentID(10, found));
    while (found) {
        walked.push_back(table.GetRecordID());
        ASSERT_TRUE(table.SeekToNextByParentID(10, found));
    }
    // The walk promises no order, so its ids are sorted before they are compared with the ids in
    // the order of writing.
    std::sort(walked.begin(), walked.end());
    EXPECT_EQ(walked, ofTen) << typeid(Table).name();
    // An owner without rows is no error: the seek succeeds and found becomes false.
    ASSERT_TRUE(table.SeekByParentID(12, found));
    EXPECT_FALSE(found);
    (void)test;
}

TEST_F(QtIssueTablesTest, TheParentSeeksWalkOneOwnersRowsOfTheProject) {
    ExpectParentSeeks<CQtDbTblDefectEvent>(*this, m_db, [] { return MakeEvent(); });
    ExpectParentSeeks<CQtDbTblDefectLog>(*this, m_db,
                                         [] { return std::make_unique<CDefectHistoryEvent>(); });
    ExpectParentSeeks<CQtDbTblCustomFieldValue>(
        *this, m_db, [] { return std::make_unique<CCustomValue>(31, "v"); });
    ExpectParentSeeks<QtDbTblCustomDefectEventFields>(
        *this, m_db, [] { return std::make_unique<CCustomValue>(31, "v"); });
    // Two rows of owner 10 in project 1 and one in project 2, which shows that the foreign row
    // existed and was left out by the seek.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM CSTDEVTVAL WHERE idDefEvt = 10"), "3");
}

// A project loaded as the database layer does: issues, then each child table
// with one read, joined by record id.
TEST_F(QtIssueTablesTest, AProjectLoadsWithOneReadOfEachTable) {
    CIssueTables tables;
    ASSERT_TRUE(OpenAll(tables));
    // Binds by position, in the order in which CIssueTables declares its members.
    auto& [issues, events, log, values, eventValues] = tables;
    auto first = MakeIssue(1, "first");
    auto second = MakeIssue(2, "second");
    const int32_t a = Write(issues, *first);
    const int32_t b = Write(issues, *second);
    // The first event belongs to the second issue, so a join by position instead of by record id
    // would give the wrong links.
    auto eventOfB = MakeEvent();
    const int32_t e1 = Write(events, *eventOfB, b);
    auto eventOfA = MakeEvent();
    const int32_t e2 = Write(events, *eventOfA, a);
    // Two values of the same field for one issue and for one event, because the two kinds of owner
    // treat them differently.
    for (auto [field, text] : {std::pair{31, "x"}, std::pair{31, "y"}}) {
        CCustomValue value(field, text);
        Write(values, value, a);  // both kept
        CCustomValue eventValue(field, text);
        Write(eventValues, eventValue, e1);  // the later one replaces
    }
    // Owner 999 does not exist in either list; its values have to vanish without making the read
    // fail.
    CCustomValue orphan(33, "z");
    Write(values, orphan, 999);
    CCustomValue eventOrphan(33, "z");
    Write(eventValues, eventOrphan, 999);
    // The entry without an issue stands between two good ones, to show that the read goes on after
    // dropping it.
    for (int32_t owner : {b, 999, b}) {
        CDefectHistoryEvent entry;
        entry.SetUserId(owner);
        entry.SetText("entry");
        Write(log, entry, owner);
    }
    // Blanks at both ends go; another project's rows stay out.
    Exec("UPDATE DEFECTS SET Summary = '  first  ' WHERE IDRECORD = " + std::to_string(a));
    // The blanks are put in by SQL, so they are surely in the rows when the bulk reads trim them.
    Exec("UPDATE DEFLOG SET Notes = '  entry  '");
    Exec("UPDATE DEFECTEVTS SET Notes = '  note  '");
    Exec("INSERT INTO DEFECTS (PROJECTID, IDRECORD, DefectNum) VALUES (2, 50, 9)");
    Exec("INSERT INTO DEFECTEVTS (PROJECTID, IDRECORD, ParentID) VALUES (2, 51, 50)");

    CDefectList list;
    // The children are looked up by record id, so this order has to be set and the list sorted
    // before the child tables are read.
    list.SetPrimarySortField(kSortByRecordId);
    list.SetPrimarySortDirection(1);
    ASSERT_TRUE(issues.ReadAllDefectsIntoList(&list));
    list.Sort();
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_TRUE(log.ReadAllLogEntriesIntoDefects(&list));
    EXPECT_TRUE(values.ReadAllCustomFieldValuesIntoDefects(&list));
    // This table serves issues only and answers false for events before it looks at the list, so a
    // null pointer does no harm.
    EXPECT_FALSE(values.ReadAllCustomFieldValuesIntoEvents(nullptr));
    CDefectEventLoadList loaded;
    ASSERT_TRUE(events.ReadAllEventsIntoEventList(&loaded));
    // The events need the same sorting before their values are read, since FindEventByRecordID
    // relies on it.
    loaded.SetPrimarySortField(kSortByRecordId);
    loaded.Sort();
    EXPECT_FALSE(eventValues.ReadAllCustomFieldValuesIntoDefects(&list));
    EXPECT_TRUE(eventValues.ReadAllCustomFieldValuesIntoEvents(&loaded));

    // Positions count from 1, and the issue written first has the lower record id, so it comes
    // first.
    CDefect* issueA = list.GetDefectAt(1);
    CDefect* issueB = list.GetDefectAt(2);
    ASSERT_EQ(issueA->GetRecordID(), a);
    EXPECT_STREQ(issueA->GetSummary().GetText(), "first");
    EXPECT_EQ(Ids(issueA->GetNotifyList()), "5 12 7");
    // Its history is empty and the other issue has two entries, so the entry of owner 999 was not
    // given to a neighbour.
    EXPECT_EQ(issueA->GetHistoryEventCount(), 0);
    ASSERT_EQ(issueB->GetHistoryEventCount(), 2);
    EXPECT_STREQ(issueB->GetHistoryEvent(1)->GetText().GetText(), "entry");
    const CCustomValueList& valuesOfA = issueA->GetCustomValues();
    // Both values of field 31 are kept for the issue, in the order in which they were written.
    ASSERT_EQ(valuesOfA.GetCount(), 2u);
    EXPECT_STREQ(valuesOfA.GetValueAt(1)->GetValue().GetText(), "x");
    EXPECT_STREQ(valuesOfA.GetValueAt(2)->GetValue().GetText(), "y");
    EXPECT_EQ(issueB->GetCustomValues().GetCount(), 0u);

    ASSERT_EQ(loaded.GetCount(), 2u);
    CDefectEvent* first_event = loaded.FindEventByRecordID(e1);
    CDefectEvent* second_event = loaded.FindEventByRecordID(e2);
    ASSERT_NE(first_event, nullptr);
    ASSERT_NE(second_event, nullptr);
    EXPECT_EQ(first_event->GetDefectID(), b);
    EXPECT_EQ(second_event->GetDefectID(), a);
    EXPECT_STREQ(first_event->GetNotes().GetText(), "note");
    CCustomValueList& eventValuesOfB = first_event->GetCustomValueList();
    // The event has one value of the field, and it is "y": the value read later replaced "x".
    ASSERT_EQ(eventValuesOfB.GetCount(), 1u);
    EXPECT_STREQ(eventValuesOfB.GetValueAt(1)->GetValue().GetText(), "y");
    EXPECT_EQ(second_event->GetCustomValueList().GetCount(), 0u);
    // The load list does not own its events, so the test deletes them itself; the issues are left
    // to their list.
    for (ArrayIndexT i = 1; i <= loaded.GetCount(); ++i) {
        delete loaded.GetEventAt(i);
    }
}

TEST_F(QtIssueTablesTest, ABulkReadOnAMissingTableMarksTheConnectionAndAddsNothing) {
    struct Case {
        const char* table;
        std::function<bool(CDefectList&, CDefectEventLoadList&)> read;
    };
    // The tables are opened while they still exist, so that the failure comes from the bulk read's
    // own selection and not from opening.
    CIssueTables tables;
    ASSERT_TRUE(OpenAll(tables));
    auto& issues = tables.issues;
    auto& events = tables.events;
    auto& log = tables.log;
    auto& values = tables.values;
    auto& eventValues = tables.eventValues;
    // Pairs each table with its read, because the error text is later asked of that same table.
    // The lambdas share one signature and leave the list they do not need unnamed.
    const std::vector<std::pair<CQtDbTblGeneric*, Case>> cases = {
        {&issues,
         {"DEFECTS", [&](CDefectList& l, auto&) { return issues.ReadAllDefectsIntoList(&l); }}},
        {&events,
         {"DEFECTEVTS",
          [&](auto&, CDefectEventLoadList& e) { return events.ReadAllEventsIntoEventList(&e); }}},
        {&log,
         {"DEFLOG", [&](CDefectList& l, auto&) { return log.ReadAllLogEntriesIntoDefects(&l); }}},
        {&values,
         {"CUSTMVAL",
          [&](CDefectList& l, auto&) { return values.ReadAllCustomFieldValuesIntoDefects(&l); }}},
        {&eventValues, {"CSTDEVTVAL", [&](auto&, CDefectEventLoadList& e) {
                            return eventValues.ReadAllCustomFieldValuesIntoEvents(&e);
                        }}}};
    for (const auto& [table, c] : cases) {
        Exec(std::string("DROP TABLE ") + c.table);
        nb_log_test::LogCapture capture;
        CDefectList list;
        CDefectEventLoadList loaded;
        // A failed selection answers true, so the empty lists, the error text and the broken mark
        // are what shows the failure.
        EXPECT_TRUE(c.read(list, loaded)) << c.table;
        EXPECT_EQ(list.GetCount(), 0u) << c.table;
        EXPECT_EQ(loaded.GetCount(), 0u) << c.table;
        const std::string text = std::string("A query for table ") + c.table +
                                 " failed because the RDBMS database connection was broken.";
        // The same sentence has to appear in the table's last error and in the log, and it must
        // name the table that was dropped.
        EXPECT_EQ(table->GetLastErrorText().GetText(), text);
        const auto lines = capture.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "1 " + text), lines.end()) << c.table;
        EXPECT_TRUE(m_db.Connection().IsInvalid());
    }
}

}  // namespace qt_issue_test
