/*
 * Checks CTask and CTaskList from the outside: wire bytes, list cells, texts, import answers,
 * validation and sort order. FullTask and FullTaskBytes describe the same task, once as an object
 * and once as the bytes expected for it, so the wire tests compare both directions with a fixed
 * form instead of with the code's own output. Tests with several inputs run through a local Case
 * table, and SCOPED_TRACE names the failing row. The sort tests share a fixture holding a test
 * project's lookup and one task list.
 */
#include "model/tasks/task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/defects/defect.h"
#include "model/fields/field_item_name.h"
#include "model/lookup/lookup_test_support.h"

namespace {

// A fixed day handed to the constructor keeps the expected bytes and texts independent of the
// clock.
const CHVDate kToday(2026, 1, 20);

// Builds a code from a Case table's text at run time. It reads text[0] to text[3] without a length
// check, so each row must give at least four characters.
int32_t TaskCodeOf(const char* text) {
    char code[5] = {text[0], text[1], text[2], text[3], 0};
    return NBKindCode(code);
}

// Each value set here differs from what the constructor leaves, so a member dropped from the wire
// form shows up in the byte comparison. The assigned date comes from kToday. A change here needs
// the same change in FullTaskBytes.
std::unique_ptr<CTask> FullTask() {
    auto task = std::make_unique<CTask>(kToday);
    task->SetRecordID(12);
    task->SetType(CTask::kTypeReminder);
    task->SetStatus(CTask::kStatusOnHold);
    task->SetPriorityID(2);
    task->SetSummary("Ship it");
    task->SetDescription("All of it");
    task->SetVersionDue("2.0");
    task->SetDueDate(CHVDate(2026, 2, 1));
    task->SetAssignedByID(1);
    task->SetLinkCode(5);
    task->SetLinkedIssueID(88);
    task->SetAssignedUsers(*NBIdArray({2, 1}));
    return task;
}

// The expected body is written by hand in wire order. Type 2 stands before status 1, and because
// the two differ, swapping them would change the bytes. The last line is the user array: item size
// 4, count 2, then users 2 and 1 in the order they were set.
NBWireBuilder FullTaskBytes() {
    NBWireBuilder b;
    b.RecordPart(12).Short(2).Short(1).Long(2).Text("Ship it").Text("All of it").Text("2.0");
    b.Date(true, CHVDate(2026, 2, 1).GetValue()).Date(true, kToday.GetValue());
    b.Long(1).Short(5).Long(88);
    b.Long(4).Long(2).Long(2).Long(1);
    return b;
}

}  // namespace

TEST(Task, NewTaskIsOpenTypeNoneAssignedTodayWithLinkCode3) {
    CTask task(kToday);
    EXPECT_EQ(task.GetStatus(), CTask::kStatusOpen);
    EXPECT_EQ(task.GetType(), CTask::kTypeNone);
    EXPECT_EQ(task.GetLinkCode(), 3);
    EXPECT_EQ(task.GetLinkedIssueID(), 0);
    EXPECT_TRUE(task.GetAssignedDate().IsSameDay(kToday));
    EXPECT_FALSE(task.GetDueDate().IsSet());
    EXPECT_EQ(task.GetAssignedToUserID(), 0);
    EXPECT_TRUE(task.IsTaskItem());
    // The default constructor takes the day from the local calendar, so the test can only ask that
    // a date is set, not which one.
    EXPECT_TRUE(CTask().GetAssignedDate().IsSet());
}

TEST(TaskWire, WritesTypeBeforeStatusAndReadsBack) {
    auto task = FullTask();
    CNBReqBuffer buffer;
    ASSERT_TRUE(task->WriteMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), FullTaskBytes().Bytes());

    // Starts on another day than kToday, so the assigned date checked below can only have come
    // from the message.
    CTask read(CHVDate(2000, 1, 1));
    CNBReqBuffer in;
    FullTaskBytes().LoadInto(in);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(in));
    EXPECT_EQ(read.GetType(), CTask::kTypeReminder);
    EXPECT_EQ(read.GetStatus(), CTask::kStatusOnHold);
    EXPECT_EQ(read.GetLinkCode(), 5);
    EXPECT_EQ(read.GetLinkedIssueID(), 88);
    EXPECT_TRUE(read.GetAssignedDate().IsSameDay(kToday));
    // The array holds 2 and then 1; the first entry is the one reported.
    EXPECT_EQ(read.GetAssignedToUserID(), 2);

    // CreateCopy goes through the wire form, so writing the copy again must give the same bytes as
    // the original.
    auto copy = task->CreateCopy();
    ASSERT_NE(copy, nullptr);
    CNBReqBuffer again;
    copy->WriteMembersToReqBuffer(again);
    EXPECT_EQ(NBBodyBytes(again), FullTaskBytes().Bytes());
}

TEST(TaskWire, RefusesBadUserArrays) {
    // A well-formed message up to the user array. Each case then adds its own item size and count,
    // so a refusal can only be due to the array.
    NBWireBuilder head;
    head.RecordPart(1).Short(0).Short(2).Long(0).Text("s").Text("").Text("");
    head.NoDate().NoDate().Long(0).Short(3).Long(0);
    struct Case {
        const char* name;
        int32_t itemSize;
        int32_t count;
    };
    for (const Case& c : {Case{"huge count", 4, 50000000}, Case{"negative count", 4, -2},
                          Case{"item size 3", 3, 1}, Case{"count past the end", 4, 3}}) {
        SCOPED_TRACE(c.name);
        NBWireBuilder bytes = head;
        // Just one user value, 7, follows the header. A count of 3 would need 12 bytes where 4 are
        // present, and a count of 50000000 must be refused from the header, before room is made
        // for it.
        bytes.Long(c.itemSize).Long(c.count).Long(7);
        CNBReqBuffer buffer;
        bytes.LoadInto(buffer);
        CTask task(kToday);
        // Gives the task a user beforehand. The count of 0 below then shows that a refused message
        // empties the array rather than leaving the old one in place.
        task.SetAssignedToUserID(9);
        EXPECT_FALSE(task.ReadMembersFromReqBuffer(buffer));
        EXPECT_EQ(task.GetAssignedUsers().GetCount(), 0u);
    }
}

TEST(TaskFields, ListCells) {
    auto task = FullTask();
    // Eleven characters, long enough for the cut at width 8 to show.
    task->SetSummary("Hello World");
    struct Case {
        int32_t field;
        int32_t width;
        NBWireBuilder bytes;
        int32_t kind;
    };
    // Status, type and priority are bare 32-bit numbers, while texts, dates and users have a
    // leading byte of 1. At width 8 the summary keeps five characters and gets three dots, 5 + 3 =
    // 8. At width 3 the dots alone would fill the cell, and the text is expected whole.
    const std::vector<Case> cases = {
        {1, 4, NBWireBuilder().Long(1), 12},
        {2, 4, NBWireBuilder().Long(2), 11},
        {3, 4, NBWireBuilder().Long(2), NBKindCode("prio")},
        {4, 8, NBWireBuilder().Byte(1).Long(8).Raw("Hello...", 8), 2},
        {4, 3, NBWireBuilder().Byte(1).Text("Hello World"), 2},
        {4, 255, NBWireBuilder().Byte(1).Text("Hello World"), 2},
        {6, 32, NBWireBuilder().Byte(1).Text("2.0"), 2},
        {5, 10, NBWireBuilder().Byte(1).Date(true, CHVDate(2026, 2, 1).GetValue()), 25},
        {7, 10, NBWireBuilder().Byte(1).Date(true, kToday.GetValue()), 25},
        {8, 8, NBWireBuilder().Byte(1).Long(4).Long(2).Long(2).Long(1), 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        CNBReqBuffer buffer;
        int32_t kind = 0;
        EXPECT_TRUE(task->WriteFieldValueToReqBuffer(c.field, buffer, kind, nullptr, c.width));
        EXPECT_EQ(NBBodyBytes(buffer), c.bytes.Bytes());
        EXPECT_EQ(kind, c.kind);
    }
    // A field number outside 1..8 still writes one byte, a 0, so the message has a cell for it
    // although the call answers false.
    CNBReqBuffer buffer;
    int32_t kind = 0;
    EXPECT_FALSE(task->WriteFieldValueToReqBuffer(9, buffer, kind, nullptr, 4));
    EXPECT_EQ(NBBodyBytes(buffer), NBWireBuilder().Byte(0).Bytes());
}

TEST(TaskFields, KindsAndWidths) {
    struct Case {
        int32_t field;
        int32_t kind;
        int32_t text;
        int32_t plain;
    };
    // The text column is the width of the field shown as text, the plain one its width as a raw
    // value: a status is 4 bytes as a number but up to 32 characters as a name. Fields 0 and 9 lie
    // just outside the range and must give kind 2 and width 0.
    for (const Case& c :
         {Case{1, 12, 32, 4}, Case{2, 11, 32, 4}, Case{3, NBKindCode("prio"), 32, 4},
          Case{4, 2, 255, 255}, Case{5, 25, 10, 10}, Case{6, 2, 32, 32}, Case{7, 25, 10, 10},
          Case{8, 42, 32, 8}, Case{0, 2, 0, 0}, Case{9, 2, 0, 0}}) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(CTask::GetFieldValueKind(c.field), c.kind);
        EXPECT_EQ(CTask::GetFieldMaxLength(c.field, true), c.text);
        EXPECT_EQ(CTask::GetFieldMaxLength(c.field, false), c.plain);
    }
}

TEST(TaskFields, TextsThroughTheProjectLookup) {
    nb_lookup_test::NBTestProject project;
    auto task = FullTask();
    task->SetType(CTask::kTypeIssue);
    // One user only, so the expected text of field 8 is a single name. That name is fetched from
    // the same lookup, so the test doesn't depend on how names are put together.
    task->SetAssignedUsers(*NBIdArray({1}));
    CNBString ada;
    project.lookup.GetUserName(ada, 1);
    struct Case {
        int32_t field;
        std::string text;
    };
    for (const Case& c : {Case{1, "On Hold"}, Case{2, "Defect"}, Case{3, "Low"}, Case{4, "Ship it"},
                          Case{6, "2.0"}, Case{7, "1/20/2026"}, Case{8, ada.GetText()}}) {
        SCOPED_TRACE(c.field);
        // Starting from a filled text shows that the call replaces the old content instead of
        // adding to it. The check on field 9 below does the same for emptying.
        CNBString text("stale");
        EXPECT_TRUE(task->GetFieldValueAsString(c.field, text, &project.lookup));
        EXPECT_EQ(std::string(text.GetText()), c.text);
    }
    CNBString text("stale");
    EXPECT_FALSE(task->GetFieldValueAsString(9, text, &project.lookup));
    EXPECT_TRUE(text.IsEmpty());

    // The id array handed out is the caller's own copy.
    CNBFieldValue value;
    int32_t kind = 0;
    ASSERT_TRUE(task->GetFieldValue(8, value, kind, &project.lookup));
    // Changes the task after the value was handed out. If both shared one array, the check below
    // would find user 2 instead of 1.
    task->SetAssignedToUserID(2);
    auto* ids = dynamic_cast<CNBIdListValue*>(value.m_pObject.get());
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->m_ids.GetValue(1), 1);
}

TEST(TaskImport, CodesAndAnswers) {
    struct Case {
        const char* code;
        const char* text;
        int32_t answer;
    };
    // Answer 0 means set, 3 set from an empty text, 2 a date that can't be parsed and 1 an unknown
    // code. An empty date also gives 3, yet it leaves the date as it was.
    for (const Case& c : {Case{"TODO", "Sum", 0}, Case{"DESC", "", 3}, Case{"BYVR", "3.1", 0},
                          Case{"PRIO", "2", 0}, Case{"XXXX", "1", 1}, Case{"BYDT", "", 3},
                          Case{"BYDT", "not a date", 2}, Case{"DATE", "zz/qq", 2}}) {
        SCOPED_TRACE(std::string(c.code) + " " + c.text);
        auto task = FullTask();
        const int32_t code = TaskCodeOf(c.code);
        EXPECT_EQ(task->SetFieldFromImportCode(code, CNBString(c.text)), c.answer);
        // In these rows the date text is empty or unreadable, so both dates must still hold
        // FullTask's values.
        if (std::string(c.code).rfind("BYDT", 0) == 0 || std::string(c.code) == "DATE") {
            EXPECT_TRUE(task->GetDueDate().IsSameDay(CHVDate(2026, 2, 1)));
            EXPECT_TRUE(task->GetAssignedDate().IsSameDay(kToday));
        }
    }
    auto task = FullTask();
    // Unlike a date, a text field does take the empty value: "All of it" is gone afterwards.
    task->SetFieldFromImportCode(NBKindCode("DESC"), CNBString(""));
    EXPECT_TRUE(task->GetDescription().IsEmpty());
    task->SetFieldFromImportCode(NBKindCode("PRIO"), CNBString("7"));
    EXPECT_EQ(task->GetPriorityID(), 7);
    // Import texts put the month first: 3/4/2027 is the 4th of March.
    EXPECT_EQ(task->SetFieldFromImportCode(NBKindCode("BYDT"), CNBString("3/4/2027")), 0);
    EXPECT_TRUE(task->GetDueDate().IsSameDay(CHVDate(2027, 3, 4)));
}

TEST(TaskImport, DoneOnlyForExactlyOne) {
    struct Case {
        const char* text;
        int16_t status;
    };
    for (const Case& c : {Case{"1", 3}, Case{"0", 2}, Case{"10", 2}, Case{"yes", 2}, Case{"", 2}}) {
        SCOPED_TRACE(c.text);
        CTask task(kToday);
        // Starts from on hold, which no row expects. A text other than "1" must therefore set the
        // status to open, not merely leave it alone; "10" shows that the whole text counts, not
        // just its first character.
        task.SetStatus(CTask::kStatusOnHold);
        task.SetFieldFromImportCode(NBKindCode("DONE"), CNBString(c.text));
        EXPECT_EQ(task.GetStatus(), c.status);
    }
    CTask task(kToday);
    task.SetStatus(CTask::kStatusDone);
    // The group number plays no part; clearing any group reopens the task.
    task.ClearFieldGroup(7);
    EXPECT_EQ(task.GetStatus(), CTask::kStatusOpen);
}

TEST(TaskValidate, EmptySummaryMessageByType) {
    struct Case {
        int16_t type;
        const char* message;
    };
    // Only type 3 has wording of its own; the other three types share the task message.
    for (const Case& c : {Case{3, "Please enter a short summary about this notification."},
                          Case{2, "Please enter a short summary about this task."},
                          Case{1, "Please enter a short summary about this task."},
                          Case{0, "Please enter a short summary about this task."}}) {
        SCOPED_TRACE(c.type);
        CTask task(kToday);
        task.SetType(c.type);
        CNBString message;
        EXPECT_FALSE(task.Validate(message, nullptr, 0, 0));
        EXPECT_EQ(std::string(message.GetText()), c.message);
        // The same task passes once it has a summary, so the empty summary was the only objection.
        task.SetSummary("x");
        EXPECT_TRUE(task.Validate(message, nullptr, 0, 0));
    }
}

TEST(Task, AssignedUserHelpersAndInitFromDefect) {
    CTask task(kToday);
    task.SetAssignedUsers(*NBIdArray({4, 5}));
    // Replaces both users 4 and 5, it doesn't put 3 in front of them.
    task.SetAssignedToUserID(3);
    ASSERT_EQ(task.GetAssignedUsers().GetCount(), 1u);
    EXPECT_EQ(task.GetAssignedToUserID(), 3);

    CDefect defect;
    defect.SetRecordID(501);
    defect.SetPriorityID(2);
    defect.SetAssignedUsers(*NBIdArray({2, 1, 4}));
    // User 3 gives way to the issue's three users. Positions in the array count from 1, so
    // GetValue(3) is the last one, 4.
    task.InitFromDefect(&defect);
    EXPECT_EQ(task.GetLinkedIssueID(), 501);
    EXPECT_EQ(task.GetPriorityID(), 2);
    ASSERT_EQ(task.GetAssignedUsers().GetCount(), 3u);
    EXPECT_EQ(task.GetAssignedUsers().GetValue(3), 4);
    // Null changes nothing: the link to issue 501 stays.
    task.InitFromDefect(nullptr);
    EXPECT_EQ(task.GetLinkedIssueID(), 501);
}

// ---------------------------------------------------------------- list

class TaskListSort : public ::testing::Test {
protected:
    // The list takes ownership, and the pointer returned is only borrowed for further changes.
    // Type and status are set before AddItem because the list places a task by its sort field as
    // it is added: TypeAsPrimaryFieldLeavesTiesEqual finds task 6 in front without sorting.
    CTask* Add(int32_t id, int16_t type, int16_t status) {
        auto* task = new CTask(kToday);
        task->SetRecordID(id);
        task->SetType(type);
        task->SetStatus(status);
        m_list.AddItem(task);
        return task;
    }
    // Sorts again first, because tests change tasks and sort settings after adding. The lookup
    // serves this one sort only; comparisons made afterwards run without it.
    std::vector<int32_t> Order() {
        m_list.SortWithLookup(&m_project.lookup);
        std::vector<int32_t> ids;
        for (ArrayIndexT i = 1; i <= m_list.GetCount(); ++i) {
            ids.push_back(m_list.GetTaskAt(i)->GetRecordID());
        }
        return ids;
    }

    nb_lookup_test::NBTestProject m_project;
    CTaskList m_list{7};
};

TEST_F(TaskListSort, TiesOnThePrimaryFieldGoToTheType) {
    m_list.SetPrimarySortField(CTask::kFieldStatus);
    Add(1, 3, 2);
    Add(2, 1, 2);
    Add(3, 2, 1);
    // Task 3 leads with status 1. Tasks 1 and 2 tie on status 2, and type 1 before type 3 puts
    // task 2 ahead.
    EXPECT_EQ(Order(), (std::vector<int32_t>{3, 2, 1}));
    m_list.SetPrimarySortDirection(kSortDescending);
    // The tie follows the primary direction: type 3 now comes before type 1, so task 1 precedes
    // task 2.
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 3}));
    // A secondary field replaces the type as tie-breaker.
    m_list.SetPrimarySortDirection(kSortAscending);
    m_list.SetSecondarySortField(kSortByRecordId);
    m_list.SetSecondarySortDirection(kSortDescending);
    // Task 3 leads by status again; the tie is now settled by record id in the secondary
    // direction, 2 before 1.
    EXPECT_EQ(Order(), (std::vector<int32_t>{3, 2, 1}));
}

TEST_F(TaskListSort, TypeAsPrimaryFieldLeavesTiesEqual) {
    EXPECT_EQ(m_list.GetPrimarySortField(), CTask::kFieldType);
    Add(5, 1, 1);
    Add(4, 1, 3);
    Add(6, 0, 2);
    const CTask* a = m_list.GetTaskAt(2);
    const CTask* b = m_list.GetTaskAt(3);
    // CompareValues takes list entries, which are item pointers held as ListValue, hence the
    // casts. Both tasks have type 1, and with the type already the primary field there is nothing
    // left to separate them.
    EXPECT_EQ(m_list.CompareValues(reinterpret_cast<ListValue>(a), reinterpret_cast<ListValue>(b)),
              0);
    EXPECT_EQ(m_list.GetTaskAt(1)->GetRecordID(), 6);
}

TEST_F(TaskListSort, PriorityByDisplayOrderAndUsersByName) {
    auto* priorities =
        static_cast<CFieldItemNameList*>(m_project.lookup.GetListByCode(NBKindCode("prio")));
    priorities->GetItemNameAt(1)->SetOrder(2);  // "High" shown after "Low"
    static_cast<CFieldItemName*>(priorities->FindItemByRecordID(2))->SetOrder(1);
    CTask* high = Add(1, 0, 2);
    high->SetPriorityID(1);
    high->SetAssignedToUserID(2);  // Bob Stone
    CTask* low = Add(2, 0, 2);
    low->SetPriorityID(2);
    low->SetAssignedToUserID(1);  // Ada Lovelace
    m_list.SetPrimarySortField(CTask::kFieldPriority);
    // By record id task 1 would come first. The swapped display order gives priority 2 the
    // position 1, so task 2 leads.
    EXPECT_EQ(Order(), (std::vector<int32_t>{2, 1}));
    m_list.SetPrimarySortField(CTask::kFieldAssignedUsers);
    m_list.SetPrimarySortDirection(kSortDescending);
    // User 2's name sorts after user 1's, so descending order puts task 1 first.
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2}));

    // Without a lookup both compare equal.
    EXPECT_EQ(m_list.CompareItemsByField(CTask::kFieldPriority, high, low), 0);
    EXPECT_EQ(m_list.CompareItemsByField(CTask::kFieldAssignedUsers, high, low), 0);
}

TEST_F(TaskListSort, TextsWithoutCaseAndDatesUnsetFirst) {
    CTask* a = Add(1, 0, 2);
    CTask* b = Add(2, 0, 2);
    a->SetSummary("apple");
    b->SetSummary("Banana");
    // A plain byte comparison would put the capital B first; ignoring case, a comes before b.
    EXPECT_LT(m_list.CompareItemsByField(CTask::kFieldSummary, a, b), 0);
    b->SetDueDate(CHVDate(2026, 1, 1));
    // Task a has no due date and counts as earlier than a set one.
    EXPECT_LT(m_list.CompareItemsByField(CTask::kFieldDueDate, a, b), 0);
    // An unknown field number makes items equal rather than failing.
    EXPECT_EQ(m_list.CompareItemsByField(99, a, b), 0);
}

TEST(TaskList, WireRoundTripMakesTasks) {
    CTaskList list(7);
    list.AddItem(FullTask().release());
    CNBReqBuffer buffer;
    ASSERT_TRUE(list.WriteToReqBuffer(buffer));
    // The same buffer serves for reading, so it has to go back to the start of the body first.
    buffer.RewindToBody();
    CTaskList read(0);
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    ASSERT_EQ(read.GetCount(), 1u);
    // The reading list began with owner value 0, so the 7 came from the message.
    EXPECT_EQ(read.GetOwnerValue(), 7);
    EXPECT_TRUE(read.GetTaskAt(1)->GetSummary() == "Ship it");
    EXPECT_EQ(read.GetItemKind(), kItemKindTask);
    EXPECT_NE(dynamic_cast<CTaskList*>(list.CreateEmptyList().get()), nullptr);
}

TEST(TaskWire, EveryTruncationReadsSafely) {
    const std::vector<uint8_t> bytes = FullTaskBytes().Bytes();
    // Cuts the message at each length short of the full one. Some cuts are accepted, as missing
    // members read as zeros; what must hold is that a refused one leaves no users.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        CNBReqBuffer buffer;
        NBWireBuilder().Raw(bytes.data(), n).LoadInto(buffer);
        CTask task(kToday);
        if (!task.ReadMembersFromReqBuffer(buffer)) {
            EXPECT_EQ(task.GetAssignedUsers().GetCount(), 0u);
        }
    }
    // A message that ends after the record part reads the rest as zeros.
    CNBReqBuffer buffer;
    NBWireBuilder().RecordPart(4).LoadInto(buffer);
    CTask task(kToday);
    EXPECT_TRUE(task.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(task.GetRecordID(), 4);
    // Zeros replace the constructor's values: the status is 0, none of the named ones, and the
    // assigned date is no longer set.
    EXPECT_EQ(task.GetStatus(), 0);
    EXPECT_FALSE(task.GetAssignedDate().IsSet());
}
