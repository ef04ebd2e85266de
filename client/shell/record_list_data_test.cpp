/*
 * Tests how a list answer becomes list data and how record lists merge. The first tests write an
 * answer's bytes, read them through the message factory and check what the data took or copied.
 * The merge tests then build lists by hand and check column matching, the choice of rows, the
 * ownership of copied cells and cells that do not fit their column. The last test passes a list
 * through its buffer form, then merges, sorts and removes rows in three rounds, checking the cells
 * after each.
 */
#include "client/shell/record_list_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

#include "client/shell/record_list_sort.h"
#include "client/shell/record_list_test_support.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire/message_factory.h"
#include "common/wire_test_builder.h"
#include "messages/lists/record_list_messages.h"
#include "messages/message_registry.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/hv_user.h"

namespace {

using namespace nb_client_list_test;

// A list answer as the server sends it; the record list's part given.
NBWireBuilder ListAnswerBytes(const std::function<void(NBWireBuilder&)>& recordList,
                              uint8_t sessionFlag) {
    // The fields carry no names, so their order is what gives them their meaning. The callback
    // writes its part between the column headings and the global users; a lone -1 there means no
    // list.
    NBWireBuilder b;
    b.Long(5).Byte(0).Long(5).Text("");       // session id, status, message
    // The two bytes differ, so a swapped byte order would show up as 0x0201.
    b.Short(0x0102);                          // command mask
    b.Long(1).Long(-1).Long(2).Text("Open");  // filters
    b.Long(1).Long(1).Long(1).Long(1);        // position, items, columns, rows
    // The first, fourth and fifth of these, 15, 9 and 7, come back as GetValue2, GetValue3 and
    // GetValue4.
    b.Short(15).Short(3).Short(25).Short(9).Short(7).Short(1);
    // The first flag is the one that ends up as the record list's natural text order.
    b.Long(0x30).Byte(sessionFlag).Byte(0);      // quick links, two flags
    b.Long(0);                                   // display names
    b.Long(1).Long(-1).Long(7).Text("Summary");  // column headings
    recordList(b);
    b.Long(4).Long(0).Byte(0);  // global users, project flag
    b.Byte(0).Byte(0).Byte(0);  // no web members
    return b;
}

// Puts the body behind a response header and lets the factory read it as a received message. Null
// when the factory makes no message or one of another type.
std::unique_ptr<CNBRequestGetRecordListResp> ReadListAnswer(const NBWireBuilder& body) {
    CNBReqBuffer buffer;
    buffer.Reset();
    buffer.SetHeaderType(kMsgTypeGetRecordList);
    buffer.SetHeaderFlags(kMsgFlagResponse);
    buffer.SetPosition(CNBReqBuffer::kHeaderSize);
    buffer.AppendBytes(body.Bytes().data(), static_cast<int32_t>(body.Size()));
    CNBMessageFactory factory;
    // The factory is a new one on each call, so the messages are registered before it is asked for
    // one.
    RegisterServerMessages(factory);
    int32_t answer = 0;
    std::unique_ptr<CNBRequest> read = factory.CreateServerMessage(buffer, &answer);
    auto* typed = dynamic_cast<CNBRequestGetRecordListResp*>(read.get());
    // Ownership moves only when the cast succeeded; otherwise the first pointer still holds the
    // message and deletes it.
    if (typed) {
        read.release();
    }
    return std::unique_ptr<CNBRequestGetRecordListResp>(typed);
}

TEST(RecordListData, TakesTheAnswersListAndCopiesTheRest) {
    // The two runs differ in the flag byte alone, so a difference in the text order can come only
    // from it.
    for (const uint8_t flag : {0, 1}) {
        SCOPED_TRACE(flag);
        auto answer = ReadListAnswer(ListAnswerBytes(
            [](NBWireBuilder& b) {
                b.Long(1).Long(7).Long(kRecordListKindText);        // columns
                b.Long(kItemKindDefect).Short(1).Long(7).Long(-1);  // kind, order, sort fields
                // The id 42 and the text are checked below; the numbers between them are not.
                b.Long(1).Long(42).Long(2).Long(5).Long(3).Long(1).Byte(1).Text("Crash");
            },
            flag));
        ASSERT_NE(answer, nullptr);
        CNBRecordListData data(*answer);
        // The list was moved out of the answer, not copied.
        EXPECT_EQ(answer->GetRecordList(), nullptr);
        EXPECT_EQ(data.GetValue1(), 0x0102);
        EXPECT_EQ(data.GetValue2(), 15);
        EXPECT_EQ(data.GetValue3(), 9);
        EXPECT_EQ(data.GetValue4(), 7);
        ASSERT_NE(data.GetPopupList(), nullptr);
        ASSERT_EQ(data.GetPopupList()->GetCount(), 1);
        EXPECT_STREQ(data.GetPopupList()->GetItemTextPtr(1)->GetText(), "Open");
        ASSERT_NE(data.GetColumnHeadings(), nullptr);
        ASSERT_EQ(data.GetColumnHeadings()->GetCount(), 1);
        EXPECT_EQ(data.GetColumnHeadings()->GetItemId(1), 7);
        EXPECT_STREQ(data.GetColumnHeadings()->GetItemTextPtr(1)->GetText(), "Summary");
        // The copies are the data's own.
        answer.reset();
        const CNBRecordList* list = data.GetRecordList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->UsesNaturalTextOrder(), flag == 1);
        EXPECT_EQ(NBRecordListRowIds(*list), (std::vector<int32_t>{42}));
        const CNBRecordListCell* cell = nullptr;
        ASSERT_TRUE(list->GetCell(1, 1, &cell, nullptr));
        EXPECT_STREQ(cell->GetObject<CNBString>()->GetText(), "Crash");
    }
}

TEST(RecordListData, AnAnswerWithoutAListGivesDataWithoutOne) {
    // The -1 stands in the record list's place. The answer is still read, and its other values
    // still arrive.
    auto answer = ReadListAnswer(ListAnswerBytes([](NBWireBuilder& b) { b.Long(-1); }, 1));
    ASSERT_NE(answer, nullptr);
    CNBRecordListData data(*answer);
    EXPECT_EQ(data.GetRecordList(), nullptr);
    EXPECT_EQ(data.GetValue1(), 0x0102);
    CNBRecordList shown;
    // A null fresh list and a null target are both refused, so a caller may pass GetRecordList's
    // result on without a check.
    EXPECT_FALSE(MergeRecordList(&shown, data.GetRecordList(), 0));
    EXPECT_FALSE(MergeRecordList(nullptr, &shown, 0));
}

// ---- merging

// Columns of the given keys and kinds.
void Columns(CNBRecordList& list, int32_t recordType,
             std::initializer_list<std::pair<int32_t, int32_t>> columns) {
    // The pairs become columns 1, 2 and so on, in the order given.
    list.SetRecordType(recordType);
    for (const auto& [key, kind] : columns) {
        list.AppendColumn(key, kind);
    }
}

std::vector<int32_t> Kinds(const CNBRecordList& list) {
    std::vector<int32_t> kinds;
    for (int32_t c = 1; c <= list.GetColumnCount(); ++c) {
        kinds.push_back(list.GetColumnType(c));
    }
    return kinds;
}

// Each case states the target's kinds after the merge as well as its result, because a refused
// merge can still have changed them.
TEST(RecordListMerge, ListsMustMatch) {
    const int32_t dfct = kItemKindDefect;
    struct Case {
        const char* name;
        std::initializer_list<std::pair<int32_t, int32_t>> target;
        int32_t targetKind;
        bool targetHasRows;
        std::initializer_list<std::pair<int32_t, int32_t>> fresh;
        int32_t freshKind;
        bool merged;
        std::vector<int32_t> kindsAfter;
    };
    // In the case of another key after which kinds were taken, the check starts at column 3: key 9
    // matches, so its kind becomes 5. At column 2 key 8 meets key 7 and the check stops, which
    // leaves the kinds 0, 0 and 5.
    const Case cases[] = {
        {"same columns", {{1, 1}, {7, 2}}, dfct, true, {{1, 1}, {7, 2}}, dfct, true, {1, 2}},
        {"another column count", {{1, 1}}, dfct, false, {{1, 1}, {7, 2}}, dfct, false, {1}},
        {"another record kind",
         {{1, 1}, {7, 2}},
         kItemKindUser,
         false,
         {{1, 1}, {7, 2}},
         dfct,
         false,
         {1, 2}},
        {"another kind in a shown list",
         {{1, 1}, {7, 0}},
         dfct,
         true,
         {{1, 1}, {7, 2}},
         dfct,
         false,
         {1, 0}},
        {"an empty list takes the kinds",
         {{1, 0}, {7, 0}},
         dfct,
         false,
         {{1, 1}, {7, 2}},
         dfct,
         true,
         {1, 2}},
        {"another key: kinds after it were taken",
         {{1, 0}, {8, 0}, {9, 0}},
         dfct,
         false,
         {{1, 5}, {7, 5}, {9, 5}},
         dfct,
         false,
         {0, 0, 5}},
        {"another key in a shown list",
         {{1, 1}, {8, 2}},
         dfct,
         true,
         {{1, 1}, {7, 2}},
         dfct,
         false,
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBRecordList target;
        Columns(target, c.targetKind, c.target);
        if (c.targetHasRows) {
            // A row without cells is enough here: once the row count is not 0, the kinds are
            // compared and no longer taken over.
            target.AddRow(100, 0, nullptr, true, 0, 0);
        }
        CNBRecordList fresh;
        Columns(fresh, c.freshKind, c.fresh);
        auto cells = std::make_unique<CNBRecordListCells>();
        for (int32_t col = 1; col <= fresh.GetColumnCount(); ++col) {
            // The cells must have the form of their columns. The fresh lists here have only
            // number, flag and text kinds, so whatever is not a value can be a text.
            const bool value = NBCellFormOfKind(fresh.GetColumnType(col)) == NBCellForm::kValue;
            cells->push_back(value ? Value(col) : Text("x"));
        }
        ASSERT_TRUE(fresh.AddRow(7, 0, std::move(cells), true, 0, 0));
        const int32_t rowsBefore = target.GetRowCount();
        EXPECT_EQ(MergeRecordList(&target, &fresh, 0), c.merged);
        // The fresh list has a single row, so a merge adds one row and a refusal none.
        EXPECT_EQ(target.GetRowCount(), rowsBefore + (c.merged ? 1 : 0));
        EXPECT_EQ(Kinds(target), c.kindsAfter);
    }
}

// The fresh rows have their own row numbers as ids, so the ids in the target tell which rows were
// taken. The target starts with row 9, which must stay in front.
TEST(RecordListMerge, RowChoice) {
    struct Case {
        const char* name;
        int32_t row;
        std::vector<int32_t> appended;
    };
    const Case cases[] = {
        {"all rows", 0, {1, 3}},      {"the third row", 3, {3}},
        {"past the last row", 4, {}}, {"the second row, which has no cells", 2, {}},
        {"a negative row", -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBRecordList fresh;
        Columns(fresh, kItemKindDefect, {{1, 1}, {7, 2}});
        AddCells(fresh, 1, Value(1), Text("a"));
        // A row without a cell list is not appended.
        fresh.AddRow(2, 0, nullptr, true, 0, 0);
        AddCells(fresh, 3, Value(3), Text("c"));
        CNBRecordList target;
        Columns(target, kItemKindDefect, {{1, 1}, {7, 2}});
        AddCells(target, 9, Value(9), Text("z"));
        // True even where nothing is appended: a row that is not there, or has no cells, is not an
        // error.
        EXPECT_TRUE(MergeRecordList(&target, &fresh, c.row));
        std::vector<int32_t> expected{9};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(NBRecordListRowIds(target), expected);
    }
}

TEST(RecordListMerge, AppendedRowsOwnDeepCopiesOfEveryKind) {
    // Borrowed objects in a list of a kind that may borrow them.
    CNBString summary("Crash on save");
    CPhoneNumber phone;
    phone.SetType(2);
    phone.SetText("555-0100");
    CHVPhoneList phones;
    phones.Add(1, "555-0101");
    CNBDefectStatusColumn status;
    status.SetStateId(3);
    status.GetAssignedTo().AppendItem(4u);
    CAdvDynamicArray ids(4);
    ids.AppendItem(5u);
    ids.AppendItem(6u);
    CNBCustomFieldColumn custom;
    custom.SetRecordType(kItemKindUser);
    custom.SetFieldKey(301);
    custom.SetValueText("Linux");
    auto fresh = std::make_unique<CNBRecordList>();
    Columns(*fresh, kItemKindUser,
            {{1, 1},
             {2, 2},
             {3, 33},
             {4, 4},
             {5, 7},
             {6, 28},
             {7, 16},
             {8, 25},
             {9, 26},
             {10, 29},
             {11, 42},
             {12, 43},
             {13, 5},
             {14, 2}});
    fresh->SetSortOrder(2);
    fresh->SetPrimarySortField(3);
    CHVDateTime when;
    when.SetDateTime(2024, 3, 5, 13, 4, 5);
    // One cell for each of the 14 columns, in their order. Six borrow the objects above and the
    // others hold their own content. Kind 2 appears twice, once with a borrowed text and once with
    // an empty cell, so that an empty cell is copied too.
    auto cells = std::make_unique<CNBRecordListCells>();
    cells->push_back(Value(41));
    cells->push_back(CNBRecordListCell::Borrow(&summary));
    cells->push_back(Text("item 10"));
    cells->push_back(CNBRecordListCell::FromDouble(2.5));
    cells->push_back(CNBRecordListCell::Borrow(&phone));
    cells->push_back(Phone(1, "555-0102"));
    cells->push_back(CNBRecordListCell::Borrow(&status));
    cells->push_back(CNBRecordListCell::FromDate(CHVDate(2024, 3, 5)));
    cells->push_back(CNBRecordListCell::FromDateTime(when));
    cells->push_back(CNBRecordListCell::Borrow(&phones));
    cells->push_back(CNBRecordListCell::Borrow(&ids));
    cells->push_back(CNBRecordListCell::Borrow(&custom));
    cells->push_back(Value(1));
    cells->push_back(CNBRecordListCell());
    // The row value 7 and the values 8 and 9 have to arrive in the target as well. AppendCopy
    // passes true where this call passes false.
    ASSERT_TRUE(fresh->AddRow(41, 7, std::move(cells), false, 8, 9));
    // Written now, because the fresh list is gone by the time the bytes are compared.
    CNBReqBuffer freshBytes;
    ASSERT_TRUE(fresh->WriteToReqBuffer(freshBytes));

    // All kinds start as 0. With no rows in the target, the merge replaces them by the fresh
    // list's kinds before it copies a cell.
    CNBRecordList target;
    Columns(target, kItemKindUser,
            {{1, 0},
             {2, 0},
             {3, 0},
             {4, 0},
             {5, 0},
             {6, 0},
             {7, 0},
             {8, 0},
             {9, 0},
             {10, 0},
             {11, 0},
             {12, 0},
             {13, 0},
             {14, 0}});
    // A list's bytes include its sort order and sort fields, so these must equal the fresh list's
    // for the comparison at the end.
    target.SetSortOrder(2);
    target.SetPrimarySortField(3);
    ASSERT_TRUE(MergeRecordList(&target, fresh.get(), 1));
    // With the fresh list destroyed and two of the borrowed objects changed, a cell that still
    // pointed at them could not write the old bytes.
    fresh.reset();
    summary.Assign("changed");
    status.SetStateId(1);
    EXPECT_TRUE(target.RowOwnsCells(1));
    for (int32_t c = 1; c <= target.GetColumnCount(); ++c) {
        const CNBRecordListCell* cell = nullptr;
        ASSERT_TRUE(target.GetCell(1, c, &cell, nullptr));
        EXPECT_FALSE(cell->IsBorrowed()) << c;
    }
    // The copies write what the fresh list wrote, row values included.
    CNBReqBuffer targetBytes;
    ASSERT_TRUE(target.WriteToReqBuffer(targetBytes));
    EXPECT_EQ(NBBodyBytes(targetBytes), NBBodyBytes(freshBytes));
}

TEST(RecordListMerge, ACellThatDoesNotFitItsColumnIsCopiedEmpty) {
    CNBRecordList fresh;
    Columns(fresh, kItemKindDefect, {{1, 1}, {7, 2}});
    AddCells(fresh, 1, Value(1), Text("a"));
    // The texts now stand under a number column, and the other way round.
    fresh.SetColumnType(1, 2);
    fresh.SetColumnType(2, 0);
    CNBRecordList target;
    Columns(target, kItemKindDefect, {{1, 0}, {7, 0}});
    // The target has no rows and so takes the kinds 2 and 0. The number 1 is then cloned for a
    // text column and comes out empty; the text "a" is cloned for a number column and comes out as
    // the value 0.
    ASSERT_TRUE(MergeRecordList(&target, &fresh, 0));
    const CNBRecordListCell* number = nullptr;
    const CNBRecordListCell* text = nullptr;
    ASSERT_TRUE(target.GetCell(1, 1, &text, nullptr));
    ASSERT_TRUE(target.GetCell(1, 2, &number, nullptr));
    EXPECT_TRUE(text->IsEmpty());
    EXPECT_TRUE(number->IsValue());
    EXPECT_EQ(number->GetValue(), 0);
}

// ---- a received list with merged rows, sorted and compacted

// The row's text: ids far apart sort next to each other, so the sort mixes
// read rows and merged rows.
std::string MixedText(int32_t id) {
    // Ids 1, 2 and 3 give "t137", "t174" and "t110". Adding 100 keeps the numbers at three digits,
    // from 100 to 200, so text order equals number order.
    return "t" + std::to_string((id * 37) % 101 + 100);
}

void AddMixedRow(CNBRecordList& list, int32_t id) {
    // Every cell is derived from the id, which lets ExpectRowsIntact work out what a row must hold
    // from its id alone.
    ASSERT_TRUE(AddCells(list, id, Value(id), Text(MixedText(id).c_str()), Status(id % 4, {id}),
                         Ids({id, id + 1})));
}

// Each row's cells still hold its own values, and lie where the row was
// made: read rows in the list's block, merged rows on the heap.
void ExpectRowsIntact(const CNBRecordList& list) {
    for (int32_t row = 1; row <= list.GetRowCount(); ++row) {
        int32_t id = 0;
        const CNBRecordListCells* cells = nullptr;
        ASSERT_TRUE(list.GetRowInfo(row, &id, nullptr, &cells, nullptr, nullptr));
        ASSERT_NE(cells, nullptr);
        ASSERT_EQ(cells->size(), 4u);
        EXPECT_EQ((*cells)[0].GetValue(), id);
        EXPECT_EQ(std::string((*cells)[1].GetObject<CNBString>()->GetText()), MixedText(id));
        // These arrays count from 1: the first assigned user is the id, and the second entry of
        // the id list is the id plus 1.
        EXPECT_EQ((*cells)[2].GetObject<CNBDefectStatusColumn>()->GetAssignedTo().GetValue(1), id);
        EXPECT_EQ((*cells)[3].GetObject<CAdvDynamicArray>()->GetValue(2), id + 1);
        // The id tells where a row came from: the sent list uses 1 to 60, the merged ones 1001 to
        // 1120.
        const bool merged = id > 1000;
        EXPECT_EQ(cells->get_allocator().resource() == std::pmr::get_default_resource(), merged)
            << "row " << row << ", id " << id;
    }
}

TEST(RecordListMerge, AReadListWithMergedRowsSortsAndCompacts) {
    CNBRecordList sent;
    Columns(sent, kItemKindDefect, {{1, 0}, {7, 2}, {5, 16}, {9, 42}});
    for (int32_t id = 1; id <= 60; ++id) {
        AddMixedRow(sent, id);
    }
    CNBReqBuffer bytes;
    ASSERT_TRUE(sent.WriteToReqBuffer(bytes));
    // Writing leaves the position behind the body, so it has to go back before the same buffer can
    // be read.
    bytes.RewindToBody();
    CNBRecordList shown;
    ASSERT_TRUE(shown.ReadFromReqBuffer(bytes));
    // Field key 7 is column 2, the text made by MixedText.
    shown.SetPrimarySortField(7);

    // An empty lookup will do, since plain texts ask nothing of it, but a null one would make
    // SortRecordList return without sorting.
    const CNBLookup lookup;
    for (int32_t round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        CNBRecordList fresh;
        Columns(fresh, kItemKindDefect, {{1, 0}, {7, 2}, {5, 16}, {9, 42}});
        // The rounds add 1001 to 1040, 1041 to 1080 and 1081 to 1120, so no id comes twice.
        for (int32_t id = 1001 + round * 40; id <= 1040 + round * 40; ++id) {
            AddMixedRow(fresh, id);
        }
        ASSERT_TRUE(MergeRecordList(&shown, &fresh, 0));
        // Ascending, descending, ascending. Since the order changes between rounds, the head
        // sorted in the round before does not count, and every row is sorted again.
        shown.SetSortOrder(round == 1 ? 2 : 1);
        SortRecordList(&shown, &lookup);
        // Every third row goes, read and merged alike.
        CAdvDynamicArray gone(4);
        // The ids are collected first and removed in one call; removing inside this loop would
        // shift the rows still to be visited.
        for (int32_t row = 1; row <= shown.GetRowCount(); row += 3) {
            int32_t id = 0;
            shown.GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
            gone.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        const int32_t before = shown.GetRowCount();
        // Ids are unique in the list, so each one removes exactly one row.
        EXPECT_EQ(shown.RemoveRowsWithIds(gone), static_cast<int32_t>(gone.GetCount()));
        EXPECT_EQ(shown.GetRowCount(), before - static_cast<int32_t>(gone.GetCount()));
        ExpectRowsIntact(shown);
        for (int32_t row = 2; row <= shown.GetRowCount(); ++row) {
            const CNBRecordListCell* a = nullptr;
            const CNBRecordListCell* b = nullptr;
            ASSERT_TRUE(shown.GetCell(row - 1, 2, &a, nullptr));
            ASSERT_TRUE(shown.GetCell(row, 2, &b, nullptr));
            // A plain comparison agrees with the sort's caseless one, as the texts differ only in
            // their digits.
            const int order = std::string(a->GetObject<CNBString>()->GetText())
                                  .compare(b->GetObject<CNBString>()->GetText());
            // Equal neighbours are allowed: ids 1 and 1011 both have the text "t137".
            EXPECT_TRUE(round == 1 ? order >= 0 : order <= 0) << "row " << row;
        }
    }
    int32_t second = 0;
    shown.GetRowInfo(2, &second, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(shown.RemoveRowById(second));
    // The rounds go from 60 to 100 rows less 34, from 66 to 106 less 36, and from 70 to 110 less
    // 37. That leaves 73, and the single removal makes it 72.
    EXPECT_EQ(shown.GetRowCount(), 72);
    ExpectRowsIntact(shown);
}

}  // namespace
