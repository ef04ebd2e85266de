/*
 * Checks the list messages against hand-built bytes and against themselves. The golden tests spell
 * out a body with NBWireBuilder, compare it with what a message writes, and mostly feed the same
 * bytes back through the server's message factory. The streamed-writer tests send one set of rows
 * twice, once from the items and once through a filled record list, and expect equal messages down
 * to the header. The remaining tests cover refused reads, who owns lent and read objects, and
 * round trips of messages filled by an archive.
 */
#include "messages/lists/record_list_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "common/archive_test_support.h"
#include "common/req_buffer.h"
#include "common/wire/message_factory.h"
#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"
#include "messages/message_registry.h"
#include "messages/message_samples_test_support.h"
#include "model/defects/defect.h"
#include "model/items/reported_by.h"
#include "model/lookup/lookup_test_support.h"
#include "model/reports/data/list_report_data.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/workflow/defect_workflow.h"

namespace {

// The bytes after the header: session id and members.
NBBytes ListsBody(CNBRequest& message) {
    NBBytes bytes = WireBytes(message);
    // Without the header an expected body starts at the session id, so golden bytes need not spell
    // sequence, type or flags.
    return NBBytes(bytes.begin() + CNBReqBuffer::kHeaderSize, bytes.end());
}

// A received message of that type and direction with these body bytes.
std::unique_ptr<CNBRequest> ListsReceive(int16_t type, bool response, const NBWireBuilder& body,
                                         int32_t* readAnswer) {
    CNBReqBuffer buffer;
    buffer.Reset();
    buffer.SetHeaderType(type);
    // Request and response of one type share the type number; this flag is what tells the factory
    // which class to build.
    buffer.SetHeaderFlags(response ? kMsgFlagResponse : 0);
    buffer.SetPosition(CNBReqBuffer::kHeaderSize);
    // The body goes in raw, so a test can hand over bytes that no writer here would produce, such
    // as a bad presence byte or a cut message.
    buffer.AppendBytes(body.Bytes().data(), static_cast<int32_t>(body.Size()));
    CNBMessageFactory factory;
    RegisterServerMessages(factory);
    // readAnswer receives the outcome of reading the members: 0, or kMessageReadRefused.
    return factory.CreateServerMessage(buffer, readAnswer);
}

// The same, as the class the test expects (null for another).
template <class T>
std::unique_ptr<T> ListsReceiveAs(int16_t type, bool response, const NBWireBuilder& body,
                                  int32_t& readAnswer) {
    std::unique_ptr<CNBRequest> read = ListsReceive(type, response, body, &readAnswer);
    T* typed = dynamic_cast<T*>(read.get());
    // Ownership moves only when the cast succeeds. For another class read keeps the object and
    // frees it, and the caller gets null.
    if (typed) {
        read.release();
    }
    return std::unique_ptr<T>(typed);
}

// Session id 5 and the common response body: status 0, the id again, no text.
NBWireBuilder ListsResponseBody() {
    NBWireBuilder b;
    b.Long(5).Byte(0).Long(5).Text("");
    return b;
}

NBWireBuilder& ListsIds(NBWireBuilder& b, std::vector<int32_t> ids) {
    // An id array on the wire starts with the 4 it was constructed with, then the count and the
    // ids. {9, 4} becomes 4, 2, 9, 4.
    b.Long(4).Long(static_cast<int32_t>(ids.size()));
    for (int32_t id : ids) {
        b.Long(id);
    }
    return b;
}

std::vector<int32_t> ListsValues(const CAdvDynamicArray* ids) {
    std::vector<int32_t> out;
    // Array positions are 1-based; a null array gives an empty vector, so callers can pass
    // whatever a holder returns.
    for (ArrayIndexT i = 1; ids && i <= ids->GetCount(); ++i) {
        out.push_back(ids->GetValue(i));
    }
    return out;
}

// ---- requests ----------------------------------------------------------------

TEST(ListRequests, GoldenBytesAndReadBack) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CNBRequest>()> make;
        // Used in both directions: as the bytes the made message must write and as the bytes a
        // received one is read from.
        NBWireBuilder body;
    };
    std::vector<Case> cases;
    {
        NBWireBuilder b;
        // Session id, list kind, first position, then the id array.
        b.Long(5).Long(kItemKindTask).Long(3);
        ListsIds(b, {9, 4});
        cases.push_back({"7 with record ids",
                         [] {
                             auto r = std::make_unique<CNBRequestGetRecordList>();
                             r->m_nListKind = kItemKindTask;
                             r->m_nFirstPosition = 3;
                             r->m_recordIds.AppendItem(9u);
                             r->m_recordIds.AppendItem(4u);
                             return r;
                         },
                         b});
    }
    {
        NBWireBuilder b;
        // The request was given no column list, so its writer falls back to an empty one and the
        // body ends in the count 0.
        b.Long(5).Long(kItemKindUser).Long(-1).Long(0);
        cases.push_back({"183 without columns writes the count 0",
                         [] {
                             auto r = std::make_unique<CNBRequestGetSoapRecordList>();
                             r->m_nListKind = kItemKindUser;
                             r->m_nFilterId = -1;
                             return r;
                         },
                         b});
    }
    {
        NBWireBuilder b;
        // Two columns follow the filter id 12, each an int32 field and an int16: 7 with 80, then 3
        // with 0.
        b.Long(5).Long(kItemKindDefect).Long(12).Long(2).Long(7).Short(80).Long(3).Short(0);
        cases.push_back({"183 with columns",
                         [] {
                             auto r = std::make_unique<CNBRequestGetSoapRecordList>();
                             r->m_nListKind = kItemKindDefect;
                             r->m_nFilterId = 12;
                             r->MakeColumns().AddColumn(7, 80);
                             r->GetColumns()->AddColumn(3, 0);
                             return r;
                         },
                         b});
    }
    {
        NBWireBuilder b;
        b.Long(5).Long(-2);
        cases.push_back({"20",
                         [] {
                             auto r = std::make_unique<CNBRequestUseFilter>();
                             r->m_nValue = -2;
                             return r;
                         },
                         b});
    }
    {
        NBWireBuilder b;
        b.Long(5).Long(kItemKindReport);
        cases.push_back({"21",
                         [] {
                             auto r = std::make_unique<CNBRequestLoadEditColumnHeadings>();
                             r->m_nValue = kItemKindReport;
                             return r;
                         },
                         b});
    }
    {
        NBWireBuilder b;
        // The two sort fields are int16 here, while the type-21 answer carries them as int32.
        b.Long(5).Long(kItemKindDefect).Short(2).Short(-1).Long(0x11).Long(1).Long(7).Short(120);
        // Event ids are optional, so a presence byte stands before the array.
        b.Byte(1);
        ListsIds(b, {301});
        cases.push_back({"22 with event ids",
                         [] {
                             auto r = std::make_unique<CNBRequestSaveColumnHeadings>();
                             r->m_nListKind = kItemKindDefect;
                             r->m_nPrimarySortField = 2;
                             r->m_nSecondarySortField = -1;
                             r->m_nQuickLinks = 0x11;
                             r->m_columns.AddColumn(7, 120);
                             r->m_eventIds.Make(4).AppendItem(301u);
                             return r;
                         },
                         b});
    }
    {
        NBWireBuilder b;
        b.Long(5).Long(kItemKindUser).Short(3);
        cases.push_back({"23",
                         [] {
                             auto r = std::make_unique<CNBRequestSortOnColumn>();
                             r->m_nListKind = kItemKindUser;
                             r->m_nColumn = 3;
                             return r;
                         },
                         b});
    }
    {
        NBWireBuilder b;
        // These ids have a bare count of 3 before them, without the leading 4 of an id array,
        // because CountedIds writes them one by one.
        b.Long(5).Long(3).Long(40).Long(7).Long(12);
        cases.push_back({"160 keeps the request order",
                         [] {
                             auto r = std::make_unique<CNBRequestFilterReportListByHiddenFields>();
                             CAdvDynamicArray& ids = r->m_reportIds.Make(4);
                             for (uint32_t id : {40u, 7u, 12u}) {
                                 ids.AppendItem(id);
                             }
                             return r;
                         },
                         b});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CNBRequest> sent = c.make();
        // Matches the 5 that opens each expected body.
        sent->SetSessionId(5);
        EXPECT_EQ(ListsBody(*sent), c.body.Bytes());
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> read = ListsReceive(sent->GetType(), false, c.body, &answer);
        ASSERT_TRUE(read);
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(read->GetType(), sent->GetType());
        // typeid compares the exact class, so a factory that built some other request with the
        // same type number would fail here.
        EXPECT_EQ(typeid(*read), typeid(*sent));
        // Writing the received message again shows that reading lost no member.
        EXPECT_EQ(ListsBody(*read), c.body.Bytes());
    }
}

// For type 183 the count 0 still yields a list, since the reader makes one before it reads. That
// differs from type 160, where 0 leaves the holder empty.
TEST(ListRequests, SoapRequestReadsAnEmptyColumnListItOwns) {
    NBWireBuilder b;
    b.Long(5).Long(kItemKindUser).Long(-1).Long(0);
    int32_t answer = -1;
    auto request =
        ListsReceiveAs<CNBRequestGetSoapRecordList>(kMsgTypeGetSoapRecordList, false, b, answer);
    ASSERT_TRUE(request);
    ASSERT_TRUE(request->GetColumns());
    EXPECT_EQ(request->GetColumns()->GetCount(), 0u);
}

// ---- type 7 response -----------------------------------------------------------

// A server-filled issue-list answer of one column and one row for a web
// session, lending the workflow and the session's arrays.
struct ListsFilledAnswer {
    // The lent objects are declared before the response. Members are destroyed in reverse order,
    // so the response goes first and does not outlive what it points to.
    CDefectWorkflow workflow;
    CAdvDynamicArray heldIds{4};
    CAdvDynamicArray eventIds{4};
    CNBRecordList list;
    std::unique_ptr<CNBRequestGetRecordListResp> response =
        std::make_unique<CNBRequestGetRecordListResp>();

    // Without events that holder stays empty and is written as absent.
    explicit ListsFilledAnswer(bool withEvents = false) {
        heldIds.AppendItem(8u);
        eventIds.AppendItem(301u);
        response->SetSessionId(5);
        response->m_nCommandMask = 0x0102;
        response->m_filters.InsertItem(-1, 2, "Open");
        response->m_nFirstPosition = 1;
        response->m_nItemCount = 1;
        response->m_nColumnCount = 1;
        // Set by hand: writing through Members sends this value as it stands, and only the
        // streamed path counts rows itself.
        response->m_nRowsSent = 1;
        response->m_nKindRights = 15;
        response->m_nGlobalUserRights = 15;
        response->m_nRowsPerPage = 25;
        response->m_nIssueRights = 7;
        response->m_nRight116 = 1;
        response->m_nQuickLinks = 0x30;
        response->m_bSessionFlag = true;
        response->m_displayNames.Add("%DFCT%", "Issue", 9);
        response->m_columns.InsertItem(-1, 7, "Summary");
        // The response's Init has already made this list, so there is one to fill.
        CNBRecordList& own = *response->GetOwnedRecordList();
        own.SetRecordType(kItemKindDefect);
        own.AddColumn(7, kRecordListKindText);
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>("Crash")));
        // Record id 42, state 2, permission 5 and extra value 3; on the wire they stand in that
        // order, followed by the number of cells.
        own.AddRow(42, 2, std::move(cells), true, 5, 3);
        response->m_globalUsers.AppendItem(4u);
        response->m_bWebProjectFlag = true;
        // Lent, not copied: the response borrows the arrays and the workflow of this struct.
        response->Web().HeldIds().Lend(&heldIds);
        response->Web().LendWorkflow(&workflow);
        if (withEvents) {
            response->Web().EventIds().Lend(&eventIds);
        }
    }
};

// The bytes of ListsFilledAnswer up to the workflow's presence byte.
NBWireBuilder ListsFilledAnswerHead() {
    // Stops before the workflow so that each test can append its own ending.
    NBWireBuilder b = ListsResponseBody();
    b.Short(0x0102);
    b.Long(1).Long(-1).Long(2).Text("Open");  // filters
    b.Long(1).Long(1).Long(1).Long(1);        // position, items, columns, rows
    b.Short(15).Short(15).Short(25).Short(0).Short(7).Short(1);
    b.Long(0x30).Byte(1).Byte(0);
    b.Long(1).Text("%DFCT%").Text("Issue").Long(9);     // display names
    b.Long(1).Long(-1).Long(7).Text("Summary");         // columns
    b.Long(1).Long(7).Long(kRecordListKindText);        // record list: columns
    b.Long(kItemKindDefect).Short(1).Long(0).Long(-1);  // kind, order, sort fields
    // One row: id, state, permission, extra value, one cell, then the cell's presence byte and
    // text.
    b.Long(1).Long(42).Long(2).Long(5).Long(3).Long(1).Byte(1).Text("Crash");
    ListsIds(b, {4}).Byte(1);  // global users, project flag
    // Presence byte of the session's id array, which is written next.
    b.Byte(1);
    return ListsIds(b, {8});  // held ids
}

// An empty issue workflow's own form.
NBBytes ListsEmptyWorkflowBytes() {
    // Taken from the workflow's own writer, so these tests check where the workflow stands in a
    // message and not how it is laid out.
    CDefectWorkflow workflow;
    CNBReqBuffer buffer;
    workflow.WriteMembersToReqBuffer(buffer);
    return NBBytes(buffer.GetData() + CNBReqBuffer::kHeaderSize,
                   buffer.GetData() + buffer.GetLength());
}

// Covers the answer with all three web members present; the presence byte and the kind stand
// before the workflow's bytes.
TEST(RecordListResponse, GoldenBytes) {
    ListsFilledAnswer filled(/*withEvents=*/true);
    NBWireBuilder expected = ListsFilledAnswerHead();
    expected.Byte(1).Long(kItemKindDefect).Append(ListsEmptyWorkflowBytes());
    expected.Byte(1);
    ListsIds(expected, {301});
    filled.response->PrepareBuffer();
    EXPECT_EQ(ListsBody(*filled.response), expected.Bytes());
}

TEST(RecordListResponse, MemberReadRefusals) {
    struct Case {
        const char* name;
        NBWireBuilder tail;
        int32_t answer;
    };
    // Each tail begins at the workflow's presence byte and ends with an absent event-id array.
    NBWireBuilder dfct;
    dfct.Byte(1).Long(kItemKindDefect).Append(ListsEmptyWorkflowBytes()).Byte(0);
    NBWireBuilder user;
    // The bytes are a valid issue workflow, but the kind names users; NBMakeListWorkflow returns
    // null for it, so the read is refused.
    user.Byte(1).Long(kItemKindUser).Append(ListsEmptyWorkflowBytes()).Byte(0);
    // A presence byte has to be 0 or 1.
    NBWireBuilder badFlag;
    badFlag.Byte(2).Long(kItemKindDefect).Append(ListsEmptyWorkflowBytes()).Byte(0);
    NBWireBuilder noWorkflow;
    noWorkflow.Byte(0).Byte(0);
    const Case cases[] = {
        {"the issue workflow", dfct, 0},
        {"a workflow of another kind", user, kMessageReadRefused},
        {"presence byte 2", badFlag, kMessageReadRefused},
        {"no workflow", noWorkflow, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NBWireBuilder body = ListsFilledAnswerHead();
        body.Cat(c.tail);
        int32_t answer = -1;
        auto response =
            ListsReceiveAs<CNBRequestGetRecordListResp>(kMsgTypeGetRecordList, true, body, answer);
        // A refused read still hands back a message, so the answer code is what tells a caller
        // that the members cannot be used.
        ASSERT_TRUE(response);
        EXPECT_EQ(answer, c.answer);
        if (c.answer == 0) {
            // The tail's first byte is the presence byte, so it also says whether a workflow must
            // be held after reading.
            EXPECT_EQ(response->Web().Workflow().IsHeld(), c.tail.Bytes()[0] == 1);
            EXPECT_EQ(ListsBody(*response), body.Bytes());
        }
    }
}

TEST(RecordListResponse, NoRecordListIsMinusOneAndReadsAsNone) {
    CNBRequestGetRecordListResp response;
    response.SetSessionId(5);
    // Lending null replaces the empty list that Init made; otherwise an empty list would be
    // written instead of -1.
    response.LendRecordList(nullptr);
    NBWireBuilder expected = ListsResponseBody();
    // An empty dropdown list is the count 0 and then -1. The display names further down are a
    // single 0.
    expected.Short(0).Long(0).Long(-1);  // mask, empty filters
    expected.Long(0).Long(0).Long(0).Long(0);
    expected.Short(0).Short(0).Short(0).Short(0).Short(0).Short(0).Long(0).Byte(0).Byte(0);
    expected.Long(0).Long(0).Long(-1);                         // display names, columns
    expected.Long(-1);                                         // no record list
    expected.Long(4).Long(0).Byte(0).Byte(0).Byte(0).Byte(0);  // ids, flag, three absent
    EXPECT_EQ(ListsBody(response), expected.Bytes());
    int32_t answer = -1;
    auto readResponse =
        ListsReceiveAs<CNBRequestGetRecordListResp>(kMsgTypeGetRecordList, true, expected, answer);
    ASSERT_TRUE(readResponse);
    EXPECT_EQ(answer, 0);
    // The reader takes -1 as no list and drops the one the new response was built with, so absent
    // does not turn into empty.
    EXPECT_EQ(readResponse->GetRecordList(), nullptr);
    EXPECT_EQ(ListsBody(*readResponse), expected.Bytes());
}

TEST(RecordListResponse, FilledLendsAndReadOwns) {
    auto filled = std::make_unique<ListsFilledAnswer>(/*withEvents=*/true);
    CNBRecordList lent;
    lent.SetRecordType(kItemKindDefect);
    // Lending takes the place of the owned list and its row, so the answer now borrows all it
    // carries beside its plain members.
    filled->response->LendRecordList(&lent);
    EXPECT_TRUE(filled->response->BorrowsObjects());
    filled->response->PrepareBuffer();
    std::unique_ptr<CNBReqBuffer> sent = Written(*filled->response);

    CNBReqBuffer received;
    // LoadReceived returns the number of bytes it took; anything but the full length would make
    // the checks below meaningless.
    ASSERT_EQ(received.LoadReceived(sent->GetData(), sent->GetLength()), sent->GetLength());
    CNBMessageFactory factory;
    RegisterServerMessages(factory);
    auto read = factory.CreateServerMessage(received);
    auto* response = dynamic_cast<CNBRequestGetRecordListResp*>(read.get());
    ASSERT_TRUE(response);
    // The received answer has no lender to rely on, so each object it holds must be its own.
    EXPECT_FALSE(response->BorrowsObjects());
    EXPECT_TRUE(response->GetOwnedRecordList());
    EXPECT_TRUE(response->Web().Workflow().IsOwned());
    EXPECT_TRUE(response->Web().HeldIds().IsOwned());
    EXPECT_TRUE(response->Web().EventIds().IsOwned());
    EXPECT_EQ(ListsValues(response->Web().EventIds().Get()), std::vector<int32_t>{301});

    // The lent objects outlive the answer that carried them.
    CDefectWorkflow* workflow = &filled->workflow;
    CAdvDynamicArray* ids = &filled->heldIds;
    // Destroying the answer must not free what it was lent. The lent objects are used afterwards
    // to show that they still hold their contents.
    filled->response.reset();
    EXPECT_EQ(workflow->GetStateList()->GetCount(), 0u);
    EXPECT_EQ(ListsValues(ids), std::vector<int32_t>{8});
    EXPECT_EQ(lent.GetRecordType(), kItemKindDefect);
}

// ---- the streamed type-7 writer ---------------------------------------------

// Rows of tasks, with the record list a response would hold for them.
struct ListsTaskRows {
    // Owns the items that rows only points to. They live on the heap, so their addresses stay
    // valid while this vector grows.
    std::vector<std::unique_ptr<CTask>> tasks;
    CNBListWindowRowList rows;

    explicit ListsTaskRows(const std::vector<const char*>& summaries) {
        int32_t id = 10;
        for (const char* summary : summaries) {
            auto task = std::make_unique<CTask>();
            // id has moved on after this line. The first task gets record id 10, and the rest of
            // its values come from 11: due day 12, assigned user 11, state 1.
            task->SetRecordID(id++);
            task->SetSummary(summary);
            task->SetStatus(CTask::kStatusOpen);
            // The remainder plus 1 lies in 1..28, so the day exists in March for any number of
            // rows.
            task->SetDueDate(CHVDate(2024, 3, static_cast<int>(id % 28) + 1));
            CAdvDynamicArray users(4);
            users.AppendItem(static_cast<uint32_t>(id));
            task->SetAssignedUsers(users);
            rows.Add({task.get(), id % 2, 5, 0});
            tasks.push_back(std::move(task));
        }
    }
};

// The column order is shared: ListsTaskCells has to build its typed cells in this same order.
const int32_t kListsTaskColumns[] = {CTask::kFieldStatus, CTask::kFieldSummary,
                                     CTask::kFieldDueDate, CTask::kFieldAssignedUsers};

void ListsTaskColumns(CNBRecordList& list, bool web, int16_t maxLength) {
    list.SetRecordType(kItemKindTask);
    list.SetSortOrder(kSortDescending);
    list.SetPrimarySortField(CTask::kFieldSummary);
    list.SetMaxTextLength(maxLength);
    for (int32_t field : kListsTaskColumns) {
        // Web sessions get text columns; others keep the value kind of the field, which decides
        // the form of the cell.
        list.AddColumn(field, web ? kRecordListKindText : CTask::GetFieldValueKind(field));
    }
}

// The cells the rows positions first..last give, held in a record list.
void ListsTaskCells(CNBRecordList& list, const ListsTaskRows& source, int32_t first, int32_t last,
                    bool web, CHVLookup* lookup) {
    // A window whose last position is below its first, such as 9..8, adds no rows.
    for (int32_t position = first; position <= last; ++position) {
        CNBListWindowRow row;
        if (!source.rows.GetRow(position, row)) {
            continue;
        }
        const auto& task = static_cast<const CTask&>(*row.m_pItem);
        auto cells = std::make_unique<CNBRecordListCells>();
        if (web) {
            for (int32_t field : kListsTaskColumns) {
                CNBString text;
                // The same call that the streamed writer makes for a web cell. The text is stored
                // at full length, and any cutting is left to the list's writer.
                task.GetFieldValueAsStringForProject(field, text, lookup);
                cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(text)));
            }
        } else {
            // Status, summary, due date and assigned users, as in kListsTaskColumns.
            cells->push_back(CNBRecordListCell::FromValue(task.GetStatus()));
            cells->push_back(
                CNBRecordListCell::Own(std::make_unique<CNBString>(task.GetSummary())));
            cells->push_back(CNBRecordListCell::FromDate(task.GetDueDate()));
            // The cell owns its array, so it gets a copy and not the task's own.
            auto users = std::make_unique<CAdvDynamicArray>(4);
            users->CopyFrom(task.GetAssignedUsers());
            cells->push_back(CNBRecordListCell::Own(std::move(users)));
        }
        // A failing ASSERT returns from this helper only, not from the test that called it, and it
        // compiles only because the helper returns void.
        ASSERT_TRUE(list.AddRow(task.GetRecordID(), row.m_nState, std::move(cells), true,
                                row.m_nPermission, row.m_nExtra));
    }
}

void ListsFillMembers(CNBRequestGetRecordListResp& response, int32_t first, int32_t total) {
    response.SetSessionId(5);
    // The sequence is part of the header. The streamed tests compare whole messages, so both
    // responses need the same one.
    response.SetSequence(77);
    response.m_nFirstPosition = first;
    response.m_nItemCount = total;
    // Goes on the wire as set. The streamed writer takes its columns from the record list, so this
    // number need not match for the issue rows.
    response.m_nColumnCount = 4;
    // The page size behind the web cases; sessions that are not web ignore it when choosing rows.
    response.m_nRowsPerPage = 2;
    response.m_nKindRights = 3;
    response.m_columns.InsertItem(-1, CTask::kFieldSummary, "Summary");
    response.m_displayNames.Add("%TASK%", "Task", 4);
    response.m_globalUsers.AppendItem(3u);
}

NBBytes ListsStreamed(CNBRequestGetRecordListResp& response, const CNBListWindowRows& rows,
                      CHVLookup* lookup) {
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(response.PrepareResponseBuffer());
    EXPECT_TRUE(response.WriteRowsToBuffer(rows, lookup));
    // Set after the header was written and before the last step, so the comparison fails unless
    // FinishResponseBuffer writes the flags again.
    response.SetFlag(kMsgFlagNotificationsWaiting, true);
    EXPECT_TRUE(response.FinishResponseBuffer());
    return WireBytes(response);
}

// The streamed answer must be byte for byte what a response with the same rows in its record list
// would send, since the client reads both the same way.
TEST(RecordListStreamedWriter, GivesTheBytesOfTheSameRowsInARecordList) {
    nb_lookup_test::NBTestProject project;
    struct Case {
        const char* name;
        bool web;
        int32_t first;
        int16_t maxLength;
        // The positions the held list is filled with, written out by hand so that RowWindow is
        // checked against something other than itself.
        int32_t expectFirst;
        int32_t expectLast;
    };
    // With 5 tasks and 2 rows per page, position 2 covers 2 to 2 + 2 - 1 = 3, and position 5 is
    // cut from 6 to 5. Position 9 is past the end and gives no rows, which 9..8 expresses for the
    // filling loop.
    const Case cases[] = {
        {"non-web: every row, whatever the position", false, 3, 0, 1, 5},
        {"non-web: texts cut to the display length", false, 0, 8, 1, 5},
        {"web: one page from the position", true, 2, 0, 2, 3},
        {"web: the last page is short", true, 5, 6, 5, 5},
        {"web: a position past the list sends none", true, 9, 6, 9, 8},
    };
    // The texts lie around the limits: "abcdefgh" has exactly 8 characters, the empty one tests a
    // length of 0, and others are long enough to be cut at 8 or 6.
    ListsTaskRows source({"Backup", "Rotate the logs", "abcdefgh", "", "Renew the certificate"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBRequestGetRecordListResp streamed;
        ListsFillMembers(streamed, c.first, source.rows.GetCount());
        ListsTaskColumns(*streamed.GetOwnedRecordList(), c.web, c.maxLength);
        // Has to be set before preparing, because both the row window and the planned size depend
        // on it.
        streamed.SetWebSession(c.web);
        const NBBytes bytes = ListsStreamed(streamed, source.rows, &project.lookup);

        // This response is not marked as a web session: the flag is not on the wire, and its rows
        // and cells are already those of the page.
        CNBRequestGetRecordListResp held;
        ListsFillMembers(held, c.first, source.rows.GetCount());
        CNBRecordList& list = *held.GetOwnedRecordList();
        ListsTaskColumns(list, c.web, c.maxLength);
        ListsTaskCells(list, source, c.expectFirst, c.expectLast, c.web, &project.lookup);
        // Set by hand here, while the streamed response arrives at the same number by counting.
        held.m_nRowsSent = list.GetRowCount();
        held.SetFlag(kMsgFlagNotificationsWaiting, true);
        // Compares header and body, so sequence, flags and any recorded length have to agree as
        // well.
        EXPECT_EQ(bytes, WireBytes(held));
        EXPECT_EQ(streamed.m_nRowsSent, held.m_nRowsSent);
    }
}

// A record that is gone must be left out of the rows and of both counts without moving the rows
// after it.
TEST(RecordListStreamedWriter, OtherListKindsAndSkippedRecords) {
    // Test configurations: texts and the multiple-monitors flag.
    CSystem laptop;
    laptop.SetRecordID(2);
    laptop.SetName("Laptop");
    laptop.SetMultipleMonitors(true);
    CSystem box;
    box.SetRecordID(5);
    box.SetName("Build Box");
    CNBListWindowRowList rows;
    rows.Add({&laptop, 0, 5, 0});
    rows.Add({nullptr, 0, 5, 0});  // a record the cache no longer has
    // Stands behind the missing record, to show that the loop goes on after a skip. Permission 1
    // also differs from the laptop's 5.
    rows.Add({&box, 0, 1, 0});
    const int32_t fields[] = {1, 13};

    CNBRequestGetRecordListResp streamed;
    streamed.SetSessionId(5);
    // Stays 3 although two rows are sent: it is the number of items in the list, not of rows in
    // the answer.
    streamed.m_nItemCount = 3;
    CNBRecordList& columns = *streamed.GetOwnedRecordList();
    columns.SetRecordType(kItemKindSystem);
    for (int32_t field : fields) {
        columns.AddColumn(field, CSystem::GetFieldValueKind(field));
    }
    // These two fields are written without a lookup, so none is passed.
    const NBBytes bytes = ListsStreamed(streamed, rows, nullptr);
    EXPECT_EQ(streamed.m_nRowsSent, 2);

    CNBRequestGetRecordListResp held;
    held.SetSessionId(5);
    held.m_nItemCount = 3;
    // Two of the three offered rows remain.
    held.m_nRowsSent = 2;
    held.SetFlag(kMsgFlagNotificationsWaiting, true);
    CNBRecordList& list = *held.GetOwnedRecordList();
    list.SetRecordType(kItemKindSystem);
    for (int32_t field : fields) {
        list.AddColumn(field, CSystem::GetFieldValueKind(field));
    }
    for (const CSystem* system : {&laptop, &box}) {
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(system->GetName())));
        // A flag travels as an int32 cell: 1 for the laptop, 0 for the other one.
        cells->push_back(CNBRecordListCell::FromValue(system == &laptop ? 1 : 0));
        list.AddRow(system->GetRecordID(), 0, std::move(cells), true, system == &laptop ? 5 : 1, 0);
    }
    EXPECT_EQ(bytes, WireBytes(held));
}

// Issues varied over the cells a list window shows: long, short and empty
// texts, numbers set and left 0, states with none, one or several assigned
// users, dates set and unset.
struct ListsIssueRows {
    // The row list borrows these issues, so both live together in one struct.
    std::vector<std::unique_ptr<CDefect>> issues;
    CNBListWindowRowList rows;

    ListsIssueRows() {
        const char* texts[] = {
            "", "Crash", "Crash on save when the disk is full and the log rotates", "abcdefgh"};
        // The different remainders of n mix the cases from row to row: texts repeat every 4 rows,
        // users and modifiers every 3, dates every 2.
        for (int32_t n = 1; n <= 9; ++n) {
            auto issue = std::make_unique<CDefect>();
            issue->SetRecordID(100 + n);
            issue->SetDefectNum(n * 7);
            issue->SetSummary(texts[n % 4]);
            // Shifting the index gives each text field of one issue a different text. Issue 1 has
            // the summary "Crash", the long text as reference and "abcdefgh" as workaround.
            issue->SetReference(texts[(n + 1) % 4]);
            issue->SetWorkaround(texts[(n + 2) % 4]);
            issue->SetProductID(n % 3);
            issue->SetTypeID(n % 2);
            issue->SetPriorityID(1 + n % 3);
            issue->SetComponentID(n % 4);
            issue->SetSeverityID(n % 5);
            issue->SetDispositionID(n % 2);
            issue->SetEnteredByID(n);
            issue->SetCreatedByID(n + 1);
            // -1 in every third row, so that an id that names nobody is written as well.
            issue->SetModifiedByID(n % 3 == 0 ? -1 : n + 2);
            issue->SetCreationMethod(static_cast<int16_t>(n % 3));
            // Gives -1 as well as the ids 0 to 3 over the nine rows.
            issue->SetCurrentState(n % 3 == 0 ? -1 : n % 4);
            // Even rows keep their date unset, which must still fill its cell.
            if (n % 2 == 1) {
                issue->SetDateEntered(CHVDate(2024, 3, n));
            }
            CAdvDynamicArray users(4);
            // n % 3 users: issue 3 gets none, issue 4 gets user 4, and issue 5 gets users 5 and
            // 10.
            for (int32_t u = 1; u <= n % 3; ++u) {
                users.AppendItem(static_cast<uint32_t>(u * n));
            }
            issue->SetAssignedUsers(users);
            // The found-by, version, description, steps and other-hardware texts belong to a
            // report record, so each issue needs one for those columns to have values.
            auto report = std::make_unique<CReportedByRecord>();
            report->SetFoundByID(n % 4);
            report->SetVersionFound(texts[(n + 3) % 4]);
            report->SetDescription(texts[n % 4]);
            report->SetStepsToReproduce(texts[(n + 1) % 4]);
            report->SetOtherHwSw(texts[(n + 2) % 4]);
            issue->AddReportedByRecord(std::move(report), true);
            // Odd rows get permission 5, view and edit; even rows get 1, view only.
            rows.Add({issue.get(), n % 2, 1 | (n % 2) * 4, n % 4});
            // The pointer taken above stays good: the move hands over ownership and leaves the
            // issue where it is.
            issues.push_back(std::move(issue));
        }
    }
};

// Ties two ways of reading an item together: the streamed writer lets the item write its field
// straight into the buffer, while the held list goes through GetFieldValue and MakeCell.
TEST(RecordListStreamedWriter, IssueRowsGiveTheBytesOfTheirFieldValuesInARecordList) {
    nb_lookup_test::NBTestProject project;
    ListsIssueRows source;
    const int32_t fields[] = {1,  2,  3,  4,  5,  6,  9,  12, 24, 25, 27,  28, 33,
                              39, 43, 44, 51, 52, 53, 54, 55, 58, 64, 100, 101};
    // Used for both responses, so they cannot differ in columns, kinds or length limit.
    const auto columns = [&](CNBRecordList& list, int16_t maxLength) {
        list.SetRecordType(kItemKindDefect);
        list.SetMaxTextLength(maxLength);
        for (int32_t field : fields) {
            list.AddColumn(field, CDefect::GetFieldValueKind(field));
        }
    };
    // 8 cuts the longer texts. 80 leaves the longest one, 55 characters, whole, although only 32
    // bytes a cell are planned for it. 0 takes the path without a limit.
    for (const int16_t maxLength : {int16_t{0}, int16_t{8}, int16_t{80}}) {
        SCOPED_TRACE(maxLength);
        const int32_t total = source.rows.GetCount();
        CNBRequestGetRecordListResp streamed;
        ListsFillMembers(streamed, 1, total);
        columns(*streamed.GetOwnedRecordList(), maxLength);
        const NBBytes bytes = ListsStreamed(streamed, source.rows, &project.lookup);

        CNBRequestGetRecordListResp held;
        ListsFillMembers(held, 1, total);
        CNBRecordList& list = *held.GetOwnedRecordList();
        columns(list, maxLength);
        for (int32_t position = 1; position <= total; ++position) {
            CNBListWindowRow row;
            ASSERT_TRUE(source.rows.GetRow(position, row));
            auto cells = std::make_unique<CNBRecordListCells>();
            for (int32_t field : fields) {
                CNBFieldValue value;
                int32_t valueKind = 0;
                // The item reports the kind of the value it returned, and MakeCell needs that kind
                // to choose the cell's form.
                ASSERT_TRUE(row.m_pItem->GetFieldValue(field, value, valueKind, &project.lookup));
                cells->push_back(
                    CNBItemListReportData::MakeCell(value, valueKind, kItemKindDefect));
            }
            ASSERT_TRUE(list.AddRow(row.m_pItem->GetRecordID(), row.m_nState, std::move(cells),
                                    true, row.m_nPermission, row.m_nExtra));
        }
        held.m_nRowsSent = total;
        held.SetFlag(kMsgFlagNotificationsWaiting, true);
        EXPECT_EQ(bytes, WireBytes(held));
        EXPECT_EQ(streamed.m_nRowsSent, total);
    }
}

// One row is offered and none may be written: with no list there is nowhere to put it, yet all
// three steps succeed.
TEST(RecordListStreamedWriter, WithoutARecordListWritesMinusOne) {
    ListsTaskRows source({"Backup"});
    CNBRequestGetRecordListResp streamed;
    ListsFillMembers(streamed, 1, 1);
    streamed.LendRecordList(nullptr);
    const NBBytes bytes = ListsStreamed(streamed, source.rows, nullptr);
    CNBRequestGetRecordListResp held;
    // Its row count stays 0, which is also what the streamed answer must show.
    ListsFillMembers(held, 1, 1);
    held.LendRecordList(nullptr);
    held.SetFlag(kMsgFlagNotificationsWaiting, true);
    EXPECT_EQ(bytes, WireBytes(held));
}

TEST(RecordListStreamedWriter, WebCellCutToTheDisplayLength) {
    nb_lookup_test::NBTestProject project;
    ListsTaskRows source({"abcdefgh"});
    CNBRequestGetRecordListResp streamed;
    streamed.SetSessionId(5);
    streamed.m_nFirstPosition = 1;
    streamed.m_nItemCount = 1;
    streamed.m_nRowsPerPage = 10;
    CNBRecordList& list = *streamed.GetOwnedRecordList();
    list.SetRecordType(kItemKindTask);
    // The three dots count towards the limit, so 6 leaves room for the first three letters:
    // "abcdefgh" becomes "abc...".
    list.SetMaxTextLength(6);
    list.AddColumn(CTask::kFieldSummary, kRecordListKindText);
    streamed.SetWebSession(true);
    const NBBytes bytes = ListsStreamed(streamed, source.rows, &project.lookup);
    NBWireBuilder row;
    // The first 1 is the list's row count, patched after the row was written. Then come record id
    // 10, state 1, permission 5, extra value 0, one cell and its presence byte.
    row.Long(1).Long(10).Long(1).Long(5).Long(0).Long(1).Byte(1).Text("abc...");
    // Rows, then the global users, the project flag and three absent objects.
    NBWireBuilder tail;
    ListsIds(tail, {}).Byte(0).Byte(0).Byte(0).Byte(0);
    // Counted back from the end, so the members before the rows need not be spelled out here.
    const size_t rowsAt = bytes.size() - tail.Size() - row.Size();
    EXPECT_EQ(NBBytes(bytes.begin() + static_cast<long>(rowsAt), bytes.end()),
              NBWireBuilder(row).Cat(tail).Bytes());
}

// The answer already has a row in its list, and mixing stored with streamed rows would leave the
// row count in the wrong place.
TEST(RecordListStreamedWriter, RefusesAListThatHoldsRows) {
    ListsFilledAnswer filled;
    EXPECT_FALSE(filled.response->PrepareResponseBuffer());
    CNBListWindowRowList none;
    // The later steps fail because no buffer was prepared; the empty row source has no part in it.
    EXPECT_FALSE(filled.response->WriteRowsToBuffer(none, nullptr));
    EXPECT_FALSE(filled.response->FinishResponseBuffer());
}

// ---- 19, 21, 160 -----------------------------------------------------------------

TEST(ListWindowResponses, GoldenBytes) {
    CNBRequestGetListAvailFlagsAndFieldLookupListResp flags;
    flags.SetSessionId(5);
    flags.m_nCommandMask = 0x0c;
    flags.m_nGlobalUserRights = 15;
    // The display names are optional here, so the test makes them and a presence byte stands
    // before them. In types 7 and 21 the list is written without one.
    flags.m_displayNames.Make().Add("%USER%", "User", 2);
    NBWireBuilder flagBytes = ListsResponseBody();
    flagBytes.Short(0x0c).Short(15).Byte(1).Long(1).Text("%USER%").Text("User").Long(2);
    EXPECT_EQ(ListsBody(flags), flagBytes.Bytes());

    CDefectWorkflow workflow;
    CNBRequestLoadEditColumnHeadingsResp headings;
    headings.SetSessionId(5);
    headings.m_nCommandMask = 1;
    headings.m_nPrimarySortField = 7;
    headings.m_nSecondarySortField = -1;
    headings.m_nKindRights = 15;
    headings.m_nQuickLinks = 2;
    headings.m_columns.AddColumn(7, 200);
    headings.m_fields.InsertItem(-1, 0, "-- Not Used --");
    // Only the workflow is lent, which alone is enough for the answer to count as borrowing.
    headings.Web().LendWorkflow(&workflow);
    EXPECT_TRUE(headings.BorrowsObjects());
    headings.PrepareBuffer();
    NBWireBuilder headingBytes = ListsResponseBody();
    // Both sort fields are int32 in this answer; the request that saves them sends int16.
    headingBytes.Short(1).Long(7).Long(-1).Short(15).Short(0).Long(2);
    headingBytes.Long(1).Long(7).Short(200);
    // One entry: the count, -1, then the id 0 with its text.
    headingBytes.Long(1).Long(-1).Long(0).Text("-- Not Used --");
    headingBytes.Long(0);
    // The session's ids are absent, the workflow follows with its kind, and the event ids are
    // absent too.
    headingBytes.Byte(0).Byte(1).Long(kItemKindDefect).Append(ListsEmptyWorkflowBytes()).Byte(0);
    EXPECT_EQ(ListsBody(headings), headingBytes.Bytes());

    int32_t answer = -1;
    auto read = ListsReceiveAs<CNBRequestLoadEditColumnHeadingsResp>(kMsgTypeLoadEditColumnHeadings,
                                                                     true, headingBytes, answer);
    ASSERT_TRUE(read);
    EXPECT_EQ(answer, 0);
    // The received answer owns its workflow, and it has to write the same bytes as the one that
    // was lent.
    EXPECT_EQ(ListsBody(*read), headingBytes.Bytes());
}

// The count comes from the sender, so the reader has to check it against the bytes that are really
// there before it makes an array.
TEST(ListWindowResponses, HiddenFieldReportCounts) {
    struct Case {
        const char* name;
        NBWireBuilder ids;
        int32_t answer;
        std::vector<int32_t> read;
    };
    NBWireBuilder none;
    none.Long(0);
    NBWireBuilder two;
    two.Long(2).Long(9).Long(3);
    NBWireBuilder hostile;
    // Claims over two billion ids and supplies four bytes. The read must end as refused and leave
    // no list.
    hostile.Long(0x7fffffff).Long(9);
    NBWireBuilder negative;
    negative.Long(-5);
    // Nothing follows the common response body. The reader takes missing bytes as zeros, so this
    // is the count 0 and not an error.
    NBWireBuilder cut;  // ends before the count: zeros
    const Case cases[] = {
        {"count 0 is no list", none, 0, {}},
        {"two ids in order", two, 0, {9, 3}},
        {"a count the message cannot hold", hostile, kMessageReadRefused, {}},
        {"a negative count", negative, kMessageReadRefused, {}},
        {"cut before the count", cut, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NBWireBuilder body = ListsResponseBody();
        body.Cat(c.ids);
        int32_t answer = -1;
        auto response = ListsReceiveAs<CNBRequestFilterReportListByHiddenFieldsResp>(
            kMsgTypeFilterReportListByHiddenFields, true, body, answer);
        ASSERT_TRUE(response);
        EXPECT_EQ(answer, c.answer);
        // An empty expectation means no list at all, for the refused counts as well as for the
        // count 0.
        EXPECT_EQ(response->m_reportIds.IsHeld(), !c.read.empty());
        EXPECT_EQ(ListsValues(response->m_reportIds.Get()), c.read);
    }
    // The writer's side of the same rule: a response without a list sends the count 0.
    CNBRequestFilterReportListByHiddenFieldsResp empty;
    empty.SetSessionId(5);
    EXPECT_EQ(ListsBody(empty), ListsResponseBody().Long(0).Bytes());
}

// ---- populated round trips ----------------------------------------------------

template <class T>
void ListsRoundTrip(bool response) {
    // Each variant is run with its objects present and with them absent, so six messages per type
    // take the full way out and back.
    for (int variant = 0; variant < 3; ++variant) {
        for (bool absent : {false, true}) {
            SCOPED_TRACE(testing::Message() << typeid(T).name() << " variant " << variant
                                            << (absent ? " all absent" : ""));
            T sent;
            CNBArchivePopulator fill(variant, absent);
            // The populator walks the same Members function that reading and writing use, so a
            // member added there is filled and compared without a change to this test.
            sent.Members(fill);
            std::unique_ptr<CNBReqBuffer> bytes = Written(sent);
            CNBReqBuffer received;
            ASSERT_EQ(received.LoadReceived(bytes->GetData(), bytes->GetLength()),
                      bytes->GetLength());
            CNBMessageFactory factory;
            RegisterServerMessages(factory);
            int32_t answer = -1;
            auto read = factory.CreateServerMessage(received, &answer);
            ASSERT_TRUE(dynamic_cast<T*>(read.get()));
            EXPECT_EQ(answer, 0);
            // A response must come back as one; the flag in the header is what keeps it apart from
            // the request of the same type.
            EXPECT_EQ(read->HasFlag(kMsgFlagResponse), response);
            // Compares the rewritten message with the first one as bytes, so the test needs no
            // equality operator for any message class.
            EXPECT_TRUE(Written(*read)->IsEqual(*bytes));
        }
    }
}

// Picks the messages that have lists or optional objects; the argument says whether the type is a
// response.
TEST(ListMessages, PopulatedRoundTrips) {
    ListsRoundTrip<CNBRequestGetRecordListResp>(true);
    ListsRoundTrip<CNBRequestLoadEditColumnHeadingsResp>(true);
    ListsRoundTrip<CNBRequestGetSoapRecordListResp>(true);
    ListsRoundTrip<CNBRequestSaveColumnHeadings>(false);
    ListsRoundTrip<CNBRequestFilterReportListByHiddenFields>(false);
}

}  // namespace
