/*
 * Checks a list of typed columns and rows: its exact wire bytes, its lookups, the ownership of its
 * cells, its size estimate, and how it takes damaged input. FillEveryKind builds one list through
 * the public calls while EveryKindBytes spells out the same content by hand, so writing and
 * reading are each compared with an independent form rather than only with each other. Written and
 * ReadBackList carry a list through a request buffer in either direction. Rows and columns count
 * from 1 in the lookups, but reorder, merge and mark arguments count from 0. Each test builds its
 * own objects, so the order of the tests doesn't matter.
 */
#include "model/reports/record_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire_test_builder.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list_test_support.h"

namespace {

// One column of each cell form, in this order.
constexpr int32_t kKeyId = 1, kKeyText = 7, kKeyHours = 40, kKeyPhone = 301, kKeyStatus = 100,
                  kKeyDate = 25, kKeyWhen = 26, kKeyPhones = 302, kKeyIds = 303, kKeyCustom = 305;

// The order here fixes the order of the cells in FullCells and EmptyCells and of the pairs in
// EveryKindBytes. A column added in one place has to be added in all four, along with the counts
// of 10.
void AddEveryKind(CNBRecordList& list) {
    list.AddColumn(kKeyId, 1);
    list.AddColumn(kKeyText, kRecordListKindText);
    list.AddColumn(kKeyHours, kRecordListKindDouble);
    list.AddColumn(kKeyPhone, kRecordListKindPhone);
    list.AddColumn(kKeyStatus, kRecordListKindStatus);
    list.AddColumn(kKeyDate, kRecordListKindDate);
    list.AddColumn(kKeyWhen, kRecordListKindDateTime);
    // Kind 30 also holds a CHVPhoneList, like kRecordListKindPhoneList, which goes out as 29 in
    // the PhoneLists test. Using the plain number here covers the second kind of the same cell
    // form.
    list.AddColumn(kKeyPhones, 30);
    list.AddColumn(kKeyIds, kRecordListKindIdArray);
    list.AddColumn(kKeyCustom, kRecordListKindCustom);
}

// The date and the time below fall on the same day, so the expected bytes of the two cells differ
// by the time of day and not by the day.
CHVDate SomeDate() {
    return CHVDate(2024, 3, 5);
}
CHVDateTime SomeTime() {
    CHVDateTime when;
    when.SetDateTime(2024, 3, 5, 13, 4, 5);
    return when;
}

// Every cell filled, each object owned by the row.
std::unique_ptr<CNBRecordListCells> FullCells() {
    // The cells go in by position: cell n belongs to column n of AddEveryKind, and AddRow refuses
    // a cell whose form doesn't suit its column.
    auto cells = std::make_unique<CNBRecordListCells>();
    cells->push_back(CNBRecordListCell::FromValue(77));
    cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>("Crash on save")));
    cells->push_back(CNBRecordListCell::FromDouble(2.5));
    auto phone = std::make_unique<CPhoneNumber>();
    phone->SetRecordID(9);
    phone->SetUserId(4);
    phone->SetType(5);
    phone->SetText("555-0100");
    cells->push_back(CNBRecordListCell::Own(std::move(phone)));
    auto status = std::make_unique<CNBDefectStatusColumn>();
    status->SetStateId(3);
    status->GetAssignedTo().AddUnique(12);
    // A negative id beside a positive one shows that ids keep their sign on the wire; the reading
    // test expects -2 back as the second entry.
    status->GetAssignedTo().AddUnique(-2);
    cells->push_back(CNBRecordListCell::Own(std::move(status)));
    cells->push_back(CNBRecordListCell::FromDate(SomeDate()));
    cells->push_back(CNBRecordListCell::FromDateTime(SomeTime()));
    auto phones = std::make_unique<CHVPhoneList>();
    phones->Add(1, "555-0101");
    cells->push_back(CNBRecordListCell::Own(std::move(phones)));
    // The 4 is the item size in bytes, not a count. It is sent ahead of the count, so this array
    // travels as 4, 1, 5.
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    ids->AddUnique(5);
    cells->push_back(CNBRecordListCell::Own(std::move(ids)));
    auto custom = std::make_unique<CNBCustomFieldColumn>();
    custom->SetRecordType(NBKindCode("dfct"));
    custom->SetFieldKey(kKeyCustom);
    custom->SetValueText("blue");
    cells->push_back(CNBRecordListCell::Own(std::move(custom)));
    return cells;
}

// Every object cell empty; the value cell 0.
std::unique_ptr<CNBRecordListCells> EmptyCells() {
    // Ten default cells are all empty. That suits the nine object columns, but the first column
    // holds plain values and AddRow refuses an empty cell there, hence the explicit 0 that
    // follows.
    auto cells = std::make_unique<CNBRecordListCells>(10);
    (*cells)[0] = CNBRecordListCell::FromValue(0);
    return cells;
}

// Appends a phone number as a fixed block: the count 33 and then 33 bytes. It returns the caller's
// own builder, so more fields can be chained on.
NBWireBuilder& Counted33(NBWireBuilder& b, const std::string& number) {
    std::string field = number;
    // Pads with zero bytes, or cuts if the number is longer. "555-0101" has 8 characters and gets
    // 25 zeros after it.
    field.resize(CHVPhoneList::kNumberBytes, '\0');
    b.Long(CHVPhoneList::kNumberBytes);
    return b.Raw(field.data(), field.size());
}

// The two rows above as the wire carries them.
NBWireBuilder EveryKindBytes() {
    NBWireBuilder b;
    // The columns come first as a count and then a key and a kind for each. The kinds are literal
    // numbers here, so a changed kind constant shows up as a byte difference instead of changing
    // both sides at once.
    b.Long(10);
    b.Long(kKeyId).Long(1).Long(kKeyText).Long(2).Long(kKeyHours).Long(4);
    b.Long(kKeyPhone).Long(7).Long(kKeyStatus).Long(16).Long(kKeyDate).Long(25);
    b.Long(kKeyWhen).Long(26).Long(kKeyPhones).Long(30).Long(kKeyIds).Long(42);
    b.Long(kKeyCustom).Long(43);
    // After the columns come the record type, the sort order in 16 bits, and the primary and
    // secondary sort fields. The -1 is the secondary field of a list on which none was set.
    b.Long(NBKindCode("dfct")).Short(2).Long(kKeyText).Long(-1);
    b.Long(2);
    // Row 1.
    b.Long(77).Long(0).Long(0).Long(0).Long(10);
    // A plain value has no presence byte in front of it. The object cells that follow each begin
    // with 1 for present or 0 for empty.
    b.Long(77);
    b.Byte(1).Text("Crash on save");
    b.Byte(1).Double(2.5);
    b.Byte(1).RecordPart(9).Long(4).Long(5).Text("555-0100");
    // State id 3, then the assigned ids as an array: item size 4, count 2, and the ids 12 and -2
    // in the order they were added.
    b.Byte(1).Long(3).Long(4).Long(2).Long(12).Long(-2);
    b.Byte(1).Date(true, SomeDate().GetValue());
    b.Byte(1).Date(true, SomeTime().GetValue());
    b.Byte(1).Long(1).Byte(1);
    Counted33(b, "555-0101");
    b.Byte(1).Long(4).Long(1).Long(5);
    b.Byte(1).Long(NBKindCode("dfct")).Long(kKeyCustom).Text("blue");
    // Row 2: the empty form of every kind.
    b.Long(78).Long(6).Long(7).Long(8).Long(10);
    // Only the value column still takes four bytes in the empty row; the nine object columns
    // shrink to one zero byte each.
    b.Long(0);
    for (int i = 0; i < 9; ++i) {
        b.Byte(0);
    }
    return b;
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves this helper only, and the
// calling test goes on with a list that is short of rows.
void FillEveryKind(CNBRecordList& list) {
    list.SetRecordType(NBKindCode("dfct"));
    list.SetSortOrder(2);
    list.SetPrimarySortField(kKeyText);
    AddEveryKind(list);
    ASSERT_TRUE(list.AddRow(77, 0, FullCells(), true, 0, 0));
    // The arguments are id, row value, cells, whether the row owns its cells, and the two extra
    // values. The wire has 78, 6, 7, 8 and then the cell count; the ownership flag isn't sent.
    ASSERT_TRUE(list.AddRow(78, 6, EmptyCells(), true, 7, 8));
}

// Expects the write to succeed, so a test in which WriteToReqBuffer has to answer false must use a
// buffer of its own.
std::vector<uint8_t> Written(const CNBRecordList& list) {
    CNBReqBuffer buffer;
    EXPECT_TRUE(list.WriteToReqBuffer(buffer));
    return NBBodyBytes(buffer);
}

// Gives null when the reader refuses the bytes. Callers check for that with ASSERT_NE before they
// use the list.
std::unique_ptr<CNBRecordList> ReadBackList(const std::vector<uint8_t>& bytes) {
    CNBReqBuffer buffer;
    NBWireBuilder().Append(bytes).LoadInto(buffer);
    auto list = std::make_unique<CNBRecordList>();
    return list->ReadFromReqBuffer(buffer) ? std::move(list) : nullptr;
}

// Row and column count from 1. Null means that GetCell found no cell, which differs from a cell
// that is there but empty. The pointer refers to the list's own cell, so it mustn't be used once
// the list is gone.
const CNBRecordListCell* Cell(const CNBRecordList& list, int32_t row, int32_t column) {
    const CNBRecordListCell* cell = nullptr;
    return list.GetCell(row, column, &cell, nullptr) ? cell : nullptr;
}

TEST(RecordListWire, EveryValueKindIsByteExact) {
    CNBRecordList list;
    FillEveryKind(list);
    EXPECT_EQ(Written(list), EveryKindBytes().Bytes());
}

// Reads the hand-built bytes, so a mistake made alike by the writer and the reader can't cancel
// itself out here.
TEST(RecordListWire, ReadGivesBackEveryCellAndWritesTheSameBytes) {
    auto list = ReadBackList(EveryKindBytes().Bytes());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetRecordType(), NBKindCode("dfct"));
    EXPECT_EQ(list->GetSortOrder(), 2);
    EXPECT_EQ(list->GetPrimarySortField(), kKeyText);
    // FillEveryKind sets no secondary field, so this checks that the -1 in the bytes comes back
    // unchanged.
    EXPECT_EQ(list->GetSecondarySortField(), -1);
    ASSERT_EQ(list->GetColumnCount(), 10);
    ASSERT_EQ(list->GetRowCount(), 2);

    int32_t kind = 0;
    const CNBRecordListCell* cell = nullptr;
    ASSERT_TRUE(list->GetCell(1, 2, &cell, &kind));
    EXPECT_EQ(kind, kRecordListKindText);
    EXPECT_STREQ(cell->GetObject<CNBString>()->GetText(), "Crash on save");
    EXPECT_EQ(Cell(*list, 1, 1)->GetValue(), 77);
    EXPECT_EQ(Cell(*list, 1, 3)->GetDouble(), 2.5);
    EXPECT_STREQ(Cell(*list, 1, 4)->GetObject<CPhoneNumber>()->GetText().GetText(), "555-0100");
    const auto* status = Cell(*list, 1, 5)->GetObject<CNBDefectStatusColumn>();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetStateId(), 3);
    // Positions inside id arrays and phone lists count from 1 as well, so 2 is the second id
    // added.
    EXPECT_EQ(status->GetAssignedTo().GetValue(2), -2);
    EXPECT_TRUE(Cell(*list, 1, 6)->GetDate()->IsSameDay(SomeDate()));
    EXPECT_EQ(Cell(*list, 1, 7)->GetDateTime()->GetValue(), SomeTime().GetValue());
    EXPECT_STREQ(Cell(*list, 1, 8)->GetObject<CHVPhoneList>()->GetNumber(1).GetText(), "555-0101");
    EXPECT_EQ(Cell(*list, 1, 9)->GetObject<CAdvDynamicArray>()->GetValue(1), 5);
    EXPECT_STREQ(Cell(*list, 1, 10)->GetObject<CNBCustomFieldColumn>()->GetValueText().GetText(),
                 "blue");
    // Starts at column 2 because column 1 holds a plain value, and there the empty row carries 0
    // rather than an empty cell.
    for (int32_t column = 2; column <= 10; ++column) {
        EXPECT_TRUE(Cell(*list, 2, column)->IsEmpty()) << column;
    }
    int32_t rowValue = 0, value1 = 0, value2 = 0;
    ASSERT_TRUE(list->GetRowInfo(2, nullptr, &rowValue, nullptr, &value1, &value2));
    EXPECT_EQ(rowValue, 6);
    EXPECT_EQ(value1, 7);
    EXPECT_EQ(value2, 8);

    // Writing what was read closes the circle: a field that the checks above don't look at would
    // still show as a byte difference.
    EXPECT_EQ(Written(*list), EveryKindBytes().Bytes());
}

TEST(RecordListWire, EachValueKindHasItsCellForm) {
    // An empty cell of an object kind is the byte 0; every other kind sends
    // the value itself.
    const int32_t objectKinds[] = {2,  13, 14, 15, 21, 33, 4,  7,  28,
                                   16, 25, 26, 29, 30, 31, 32, 42, 43};
    // Kinds that are four-character codes, such as "stat" and "user", are sent as plain values
    // too, just like the small numbers.
    const int32_t valueKinds[] = {
        1, 3, 5, 6, 27, 40, 41, 44, NBKindCode("stat"), NBKindCode("user")};
    // Builds everything up to the first cell of a list with one column and one row. With no return
    // type given, the lambda returns a copy of the builder, though the chained calls yield a
    // reference; a reference return would point at the local b after it is destroyed.
    auto rowBytes = [](int32_t kind) {
        NBWireBuilder b;
        b.Long(1).Long(9).Long(kind).Long(0).Short(1).Long(0).Long(-1);
        return b.Long(1).Long(1).Long(0).Long(0).Long(0).Long(1);
    };
    for (int32_t kind : objectKinds) {
        CNBRecordList list;
        list.AddColumn(9, kind);
        // The single default cell is empty, which each object kind accepts and sends as one zero
        // byte.
        auto cells = std::make_unique<CNBRecordListCells>(1);
        EXPECT_FALSE(NBCellFormOfKind(kind) == NBCellForm::kValue) << kind;
        ASSERT_TRUE(list.AddRow(1, 0, std::move(cells), true, 0, 0)) << kind;
        EXPECT_EQ(Written(list), rowBytes(kind).Byte(0).Bytes()) << kind;
        auto read = ReadBackList(Written(list));
        ASSERT_NE(read, nullptr) << kind;
        EXPECT_TRUE(Cell(*read, 1, 1)->IsEmpty()) << kind;
    }
    for (int32_t kind : valueKinds) {
        CNBRecordList list;
        list.AddColumn(9, kind);
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->push_back(CNBRecordListCell::FromValue(-7));
        ASSERT_TRUE(list.AddRow(1, 0, std::move(cells), true, 0, 0)) << kind;
        // The four bytes of -7 follow the row header directly. A presence byte here would shift
        // every later cell for the receiver.
        EXPECT_EQ(Written(list), rowBytes(kind).Long(-7).Bytes()) << kind;
        auto read = ReadBackList(Written(list));
        ASSERT_NE(read, nullptr) << kind;
        EXPECT_EQ(Cell(*read, 1, 1)->GetValue(), -7) << kind;
    }
}

// One text column, one row: the bytes of the text cell as sent.
std::vector<uint8_t> TextRowBytes(const std::string& sent) {
    NBWireBuilder b;
    b.Long(1).Long(kKeyText).Long(13);
    // Defaults of a list on which nothing was set: record type 0, sort order 1, primary field 0
    // and secondary field -1.
    b.Long(0).Short(1).Long(0).Long(-1);
    b.Long(1).Long(5).Long(0).Long(0).Long(0).Long(1);
    b.Byte(1).Text(sent);
    return b.Bytes();
}

// The limit counts the three dots: with a limit of 10, a text of 12 characters keeps 7 and gets
// "...". Limits of 3 or less leave no room for a letter before the dots and count as no limit. An
// empty text still goes out as a present cell with length 0, unlike an empty cell.
TEST(RecordListWire, LongTextsAreCutToTheMaximumLength) {
    struct Case {
        int16_t maxLength;
        std::string text;
        std::string sent;
    };
    const Case cases[] = {
        {10, "abcdefghijkl", "abcdefg..."},  // 12 characters: count 10
        {10, "abcdefghij", "abcdefghij"},    // exactly 10: whole
        {4, "abcde", "a..."},
        {3, "abcdefghijkl", "abcdefghijkl"},  // 3 or less: no limit
        {1, "abcdefghijkl", "abcdefghijkl"},
        {0, "abcdefghijkl", "abcdefghijkl"},
        {10, "", ""},
    };
    for (const Case& c : cases) {
        CNBRecordList list;
        // The limit works on the bytes sent: the cell is given the whole text, and the expected
        // bytes hold the shortened one.
        list.SetMaxTextLength(c.maxLength);
        list.AddColumn(kKeyText, 13);
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(c.text.c_str())));
        ASSERT_TRUE(list.AddRow(5, 0, std::move(cells), true, 0, 0));
        EXPECT_EQ(Written(list), TextRowBytes(c.sent)) << c.maxLength << " " << c.text;
    }
}

TEST(RecordListWire, MissingListIsMinusOneAndReadsAsNoList) {
    CNBReqBuffer buffer;
    // Writing a null list counts as success and leaves a -1 where the column count would stand.
    EXPECT_TRUE(CNBRecordList::WriteToReqBuffer(nullptr, buffer));
    EXPECT_EQ(NBBodyBytes(buffer), NBWireBuilder().Long(-1).Bytes());

    // The list is filled first so that the zero counts below prove that reading cleared it, not
    // that it was empty from the start.
    CNBRecordList list;
    FillEveryKind(list);
    buffer.RewindToBody();
    // A missing list gives the same false as refused input, and in both cases the list ends up
    // empty.
    EXPECT_FALSE(list.ReadFromReqBuffer(buffer));
    EXPECT_EQ(list.GetColumnCount(), 0);
    EXPECT_EQ(list.GetRowCount(), 0);
}

TEST(RecordListWire, ReadReplacesWhatTheListHeld) {
    // Appending the received columns to old ones would give cells the wrong kinds.
    CNBRecordList list;
    // Key 999 isn't among the received columns, so a leftover column would show in the count and
    // in the first key.
    list.AddColumn(999, kRecordListKindText);
    ASSERT_TRUE(list.AddRow(1, 0, nullptr, false, 0, 0));
    CNBReqBuffer buffer;
    EveryKindBytes().LoadInto(buffer);
    ASSERT_TRUE(list.ReadFromReqBuffer(buffer));
    EXPECT_EQ(list.GetColumnCount(), 10);
    EXPECT_EQ(list.GetColumnKey(1), kKeyId);
    EXPECT_EQ(Written(list), EveryKindBytes().Bytes());
}

TEST(RecordListWire, PhoneLists) {
    CNBRecordList list;
    list.AddColumn(kKeyPhones, kRecordListKindPhoneList);
    auto cells = std::make_unique<CNBRecordListCells>();
    // A phone list without entries is still an object: it goes out as the byte 1 and a count of 0,
    // whereas an empty cell would be the single byte 0.
    cells->push_back(CNBRecordListCell::Own(std::make_unique<CHVPhoneList>()));
    ASSERT_TRUE(list.AddRow(3, 0, std::move(cells), true, 0, 0));
    NBWireBuilder empty;
    empty.Long(1).Long(kKeyPhones).Long(29).Long(0).Short(1).Long(0).Long(-1);
    empty.Long(1).Long(3).Long(0).Long(0).Long(0).Long(1);
    // Appending goes to a copy, because the same header is needed again for the received and the
    // resent bytes.
    EXPECT_EQ(Written(list), NBWireBuilder(empty).Byte(1).Long(0).Bytes());

    // A received number longer than the field keeps its first 33 bytes.
    const std::string longNumber(40, '7');
    // Both numbers arrive with their natural lengths, 40 and 2. The reader accepts any length that
    // the message really holds, though the writer sends blocks of 33.
    NBWireBuilder received(empty);
    received.Byte(1).Long(2).Byte(3).Text(longNumber).Byte(4).Text("12");
    auto read = ReadBackList(received.Bytes());
    ASSERT_NE(read, nullptr);
    const auto* phones = Cell(*read, 1, 1)->GetObject<CHVPhoneList>();
    ASSERT_EQ(phones->GetCount(), 2);
    EXPECT_EQ(phones->GetEntry(1)->kind, 3);
    // All 33 bytes of the field are digits here, so no byte is left for a terminating zero and
    // GetNumber must still stop at 33.
    EXPECT_EQ(std::string(phones->GetNumber(1).GetText()), longNumber.substr(0, 33));
    EXPECT_STREQ(phones->GetNumber(2).GetText(), "12");
    NBWireBuilder resent(empty);
    // The resent bytes differ from the received ones on purpose: 40 became 33 by cutting, and "12"
    // became 33 by adding 31 zeros.
    resent.Byte(1).Long(2).Byte(3).Long(33).Raw(longNumber.data(), 33).Byte(4);
    Counted33(resent, "12");
    EXPECT_EQ(Written(*read), resent.Bytes());
}

TEST(RecordListColumns, AddColumnKeepsKeysUniqueAndIndexesAreChecked) {
    CNBRecordList list;
    list.AddColumn(7, 2);
    // Adding a key that is already there changes nothing, so the column keeps kind 2 and doesn't
    // turn into kind 4.
    list.AddColumn(7, 4);
    ASSERT_EQ(list.GetColumnCount(), 1);
    EXPECT_EQ(list.GetColumnType(1), 2);
    // AppendColumn skips the test for an existing key, so the list now has two columns with key 7.
    list.AppendColumn(7, 4);
    EXPECT_EQ(list.GetColumnCount(), 2);

    // With two columns, the positions below, at and above the valid range are tried. Reading
    // answers 0, and setting a type must leave the real columns alone, which the last check
    // confirms.
    for (int32_t outside : {0, -1, 3}) {
        EXPECT_EQ(list.GetColumnKey(outside), 0);
        EXPECT_EQ(list.GetColumnType(outside), 0);
        list.SetColumnType(outside, 99);
    }
    list.SetColumnType(2, 5);
    EXPECT_EQ(list.GetColumnType(2), 5);
    EXPECT_EQ(list.GetColumnType(1), 2);
}

// GetCell answers false for a row or column outside the list, for a row with fewer cells than
// columns, and for a row without a cell list. The last two are legal rows, so callers have to
// expect false even when both positions are in range.
TEST(RecordListRows, LookUpsAnswerFalseOutsideTheList) {
    CNBRecordList list;
    list.AddColumn(1, 1);
    list.AddColumn(2, 1);
    auto one = std::make_unique<CNBRecordListCells>();
    one->push_back(CNBRecordListCell::FromValue(5));
    ASSERT_TRUE(list.AddRow(10, 0, std::move(one), false, 0, 0));
    ASSERT_TRUE(list.AddRow(11, 0, nullptr, false, 0, 0));

    const CNBRecordListCell* cell = nullptr;
    int32_t kind = 0;
    EXPECT_TRUE(list.GetCell(1, 1, &cell, &kind));
    EXPECT_EQ(cell->GetValue(), 5);
    EXPECT_EQ(kind, 1);
    EXPECT_FALSE(list.GetCell(1, 2, &cell, &kind));  // the row has one cell
    EXPECT_FALSE(list.GetCell(1, 3, &cell, &kind));
    EXPECT_FALSE(list.GetCell(2, 1, &cell, &kind));  // no cell list
    EXPECT_FALSE(list.GetCell(0, 1, &cell, &kind));
    EXPECT_FALSE(list.GetCell(3, 1, &cell, &kind));
    int32_t id = 0;
    // A row without cells still has its id and values, and GetRowInfo takes null for the outputs
    // that the caller doesn't want.
    EXPECT_TRUE(list.GetRowInfo(2, &id, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(id, 11);
    EXPECT_FALSE(list.GetRowInfo(3, &id, nullptr, nullptr, nullptr, nullptr));
}

TEST(RecordListRows, CellValuesAreFoundByFieldKeyAndAMissingCellIsNone) {
    CNBRecordList list;
    // Comes to 196615, a key with bits set above the lower 16. It is found only when the whole
    // 32-bit key is compared.
    const int32_t summaryKey = (3 << 16) | 7;
    list.AddColumn(summaryKey, 13);
    // Kind 0 takes plain value cells, as the 42 added below shows.
    list.AddColumn(4, 0);
    auto full = std::make_unique<CNBRecordListCells>();
    full->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>("Crash on save")));
    full->push_back(CNBRecordListCell::FromValue(42));
    ASSERT_TRUE(list.AddRow(10, 0, std::move(full), true, 0, 0));
    auto shortRow = std::make_unique<CNBRecordListCells>();
    shortRow->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>("x")));
    ASSERT_TRUE(list.AddRow(11, 0, std::move(shortRow), true, 0, 0));

    // One value object serves several calls on purpose: each call must clear what the previous one
    // left, or the text would still be there beside the number 42.
    CNBFieldValue value;
    int32_t kind = -1;
    ASSERT_TRUE(list.GetCellValue(1, summaryKey, value, kind));
    EXPECT_STREQ(value.m_strText.GetText(), "Crash on save");
    EXPECT_EQ(kind, 13);
    ASSERT_TRUE(list.GetCellValue(1, 4, value, kind));
    EXPECT_EQ(value.m_nValue, 42);
    EXPECT_TRUE(value.m_strText.IsEmpty());              // cleared from the text before
    EXPECT_FALSE(list.GetCellValue(2, 4, value, kind));  // the row stops short
    EXPECT_FALSE(list.GetCellValue(1, 5, value, kind));  // no such column
    EXPECT_FALSE(list.GetCellValue(3, 4, value, kind));
}

// AddRow checks each cell against the form its column needs, and the row count at the end shows
// that a refused row leaves nothing behind. An empty cell suits the text column but not the value
// column.
TEST(RecordListRows, RowsThatDoNotFitTheColumnsAreRefused) {
    CNBRecordList list;
    list.AddColumn(1, 1);
    list.AddColumn(2, kRecordListKindText);
    auto make = [](CNBRecordListCell a, CNBRecordListCell b) {
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->push_back(std::move(a));
        cells->push_back(std::move(b));
        return cells;
    };
    // A text where a value belongs, a value where a text belongs, an empty
    // cell in a value column.
    EXPECT_FALSE(list.AddRow(
        1, 0, make(CNBRecordListCell::Own(std::make_unique<CNBString>("x")), CNBRecordListCell()),
        true, 0, 0));
    EXPECT_FALSE(list.AddRow(
        1, 0, make(CNBRecordListCell::FromValue(1), CNBRecordListCell::FromValue(2)), true, 0, 0));
    EXPECT_FALSE(list.AddRow(1, 0, make(CNBRecordListCell(), CNBRecordListCell()), true, 0, 0));
    // The first two cells fit their columns, so the third one, for which there is no column, is
    // the sole reason for the refusal.
    auto three = make(CNBRecordListCell::FromValue(1), CNBRecordListCell());
    three->push_back(CNBRecordListCell::FromValue(3));
    EXPECT_FALSE(list.AddRow(1, 0, std::move(three), true, 0, 0));
    EXPECT_EQ(list.GetRowCount(), 0);
}

// The inner block ends the list's life before the borrowed objects are looked at again. One row
// mixes borrowed and owned cells, which is allowed because its ownership flag is false.
TEST(RecordListOwnership, BorrowedCellsOutliveTheListAndOwnedOnesGoWithIt) {
    // Under the sanitizers a freed borrowed object or a leaked owned one fails.
    CNBString cached("kept by the cache");
    CAdvDynamicArray cachedIds(4);
    cachedIds.AddUnique(8);
    {
        CNBRecordList list;
        list.SetRecordType(NBKindCode("user"));
        list.AddColumn(2, kRecordListKindText);
        list.AddColumn(3, kRecordListKindIdArray);
        list.AddColumn(4, kRecordListKindText);
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->push_back(CNBRecordListCell::Borrow(&cached));
        cells->push_back(CNBRecordListCell::Borrow(&cachedIds));
        cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>("made for the row")));
        ASSERT_TRUE(list.AddRow(1, 0, std::move(cells), false, 0, 0));
        EXPECT_TRUE(Cell(list, 1, 1)->IsBorrowed());
        EXPECT_FALSE(Cell(list, 1, 3)->IsBorrowed());
        // Compares addresses, not texts: borrowing has to keep the caller's object itself and not
        // a copy.
        EXPECT_EQ(Cell(list, 1, 1)->GetObject<CNBString>(), &cached);
    }
    EXPECT_STREQ(cached.GetText(), "kept by the cache");
    EXPECT_EQ(cachedIds.GetValue(1), 8);
}

// Two rules are at work. A list of issues or tasks refuses borrowed objects in kinds 16, 21, 42
// and 43, and a row that claims to own its cells refuses a borrowed one whatever the record type.
TEST(RecordListOwnership, RowsMustOwnWhatTheRulesGiveThem) {
    CNBString cached("cached");
    CNBDefectStatusColumn cachedStatus;
    CAdvDynamicArray cachedIds(4);
    CNBCustomFieldColumn cachedCustom;
    struct Case {
        int32_t recordType;
        int32_t kind;
        bool ownsCells;
        bool accepted;
    };
    const Case cases[] = {
        // Issues and tasks make kinds 16, 21, 42 and 43 for the query.
        {NBKindCode("dfct"), 16, false, false},
        {NBKindCode("dfct"), 21, false, false},
        {NBKindCode("task"), 42, false, false},
        {NBKindCode("task"), 43, false, false},
        {NBKindCode("dfct"), 2, false, true},
        {NBKindCode("user"), 21, false, true},
        {NBKindCode("cust"), 16, false, true},
        // A row that owns its cells owns all of them.
        {NBKindCode("user"), 2, true, false},
        {NBKindCode("user"), 42, true, false},
    };
    for (const Case& c : cases) {
        CNBRecordList list;
        // Comes before AddRow because the first rule depends on the record type that the list has
        // at that moment.
        list.SetRecordType(c.recordType);
        list.AddColumn(1, c.kind);
        auto cells = std::make_unique<CNBRecordListCells>();
        // Picks a borrowed object of the form that the kind needs. With a cell of the wrong form
        // AddRow would refuse the row anyway, and the case would say nothing about ownership.
        // Kinds 2 and 21 are texts and take the default branch.
        switch (NBCellFormOfKind(c.kind)) {
            case NBCellForm::kStatus:
                cells->push_back(CNBRecordListCell::Borrow(&cachedStatus));
                break;
            case NBCellForm::kIdArray:
                cells->push_back(CNBRecordListCell::Borrow(&cachedIds));
                break;
            case NBCellForm::kCustomField:
                cells->push_back(CNBRecordListCell::Borrow(&cachedCustom));
                break;
            default:
                cells->push_back(CNBRecordListCell::Borrow(&cached));
                break;
        }
        EXPECT_EQ(list.AddRow(1, 0, std::move(cells), c.ownsCells, 0, 0), c.accepted)
            << c.kind << " " << c.ownsCells;
    }
    // Owned objects are welcome in any row.
    CNBRecordList list;
    list.SetRecordType(NBKindCode("dfct"));
    list.AddColumn(1, 21);
    auto cells = std::make_unique<CNBRecordListCells>();
    // Kind 21 was refused above when borrowed. The same kind passes here with an owned cell
    // although the flag is false, so the rule looks at the cell and not at the flag.
    cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>("mine")));
    EXPECT_TRUE(list.AddRow(1, 0, std::move(cells), false, 0, 0));
}

// Reading creates the objects, so nobody outside the list could free them. Empty cells are checked
// too and mustn't count as borrowed.
TEST(RecordListOwnership, ReadRowsOwnEverything) {
    auto list = ReadBackList(EveryKindBytes().Bytes());
    ASSERT_NE(list, nullptr);
    for (int32_t row = 1; row <= list->GetRowCount(); ++row) {
        EXPECT_TRUE(list->RowOwnsCells(row));
        for (int32_t column = 1; column <= list->GetColumnCount(); ++column) {
            EXPECT_FALSE(Cell(*list, row, column)->IsBorrowed()) << row << " " << column;
        }
    }
}

TEST(RecordListWire, CellThatNoLongerFitsItsColumnIsSentEmpty) {
    CNBRecordList list;
    list.AddColumn(1, kRecordListKindText);
    list.AddColumn(2, 1);
    auto cells = std::make_unique<CNBRecordListCells>();
    cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>("x")));
    cells->push_back(CNBRecordListCell::FromValue(9));
    ASSERT_TRUE(list.AddRow(1, 0, std::move(cells), true, 0, 0));
    // Changing a column's kind leaves the cells as they are, so the row that AddRow accepted no
    // longer fits: a text now sits in a number column and a plain value in a date column.
    list.SetColumnType(1, kRecordListKindDouble);
    list.SetColumnType(2, kRecordListKindDate);
    CNBReqBuffer buffer;
    // False reports the misfit, but the message is still written to its end. Each misfit goes out
    // as the byte 0 that an object kind uses for empty, so the receiver stays in step.
    EXPECT_FALSE(list.WriteToReqBuffer(buffer));
    NBWireBuilder expected;
    expected.Long(2).Long(1).Long(4).Long(2).Long(25).Long(0).Short(1).Long(0).Long(-1);
    expected.Long(1).Long(1).Long(0).Long(0).Long(0).Long(2).Byte(0).Byte(0);
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());
}

// Each row counts 12 bytes plus an amount for its column. Text adds the maximum length, but at
// most 30: a limit of 20 gives 32, while 200 gives 42. A custom field adds 8 more, so a limit of
// 50 gives 12 + 8 + 30 = 50.
TEST(RecordListSize, EstimateFollowsTheValueKinds) {
    struct Case {
        int32_t kind;
        int16_t maxLength;
        int32_t perRow;
    };
    const Case cases[] = {
        {2, 0, 12},  {13, 20, 32}, {33, 200, 42}, {21, 30, 42}, {4, 0, 21},
        {16, 0, 21}, {5, 0, 14},   {40, 0, 14},   {7, 0, 48},   {28, 0, 48},
        {30, 0, 48}, {32, 0, 48},  {29, 0, 16},   {25, 0, 22},  {26, 0, 22},
        {43, 0, 20}, {43, 50, 50}, {42, 0, 16},   {1, 0, 16},   {NBKindCode("stat"), 0, 16},
    };
    for (const Case& c : cases) {
        CNBRecordList list;
        list.SetMaxTextLength(c.maxLength);
        list.AddColumn(1, c.kind);
        // Asked before any row is added: a list without rows is estimated as if it had one.
        EXPECT_EQ(list.EstimateWireSize(), c.perRow) << c.kind;
        ASSERT_TRUE(list.AddRow(1, 0, nullptr, false, 0, 0));
        ASSERT_TRUE(list.AddRow(2, 0, nullptr, false, 0, 0));
        ASSERT_TRUE(list.AddRow(3, 0, nullptr, false, 0, 0));
        EXPECT_EQ(list.EstimateWireSize(), 3 * c.perRow) << c.kind;
    }
    // With neither columns nor rows, just the 12 bytes of that one assumed row remain.
    CNBRecordList empty;
    EXPECT_EQ(empty.EstimateWireSize(), 12);
}

// Unlike ReadBackList, this reads into the caller's list, so a test can fill the list beforehand
// and look at it after a refusal.
bool Reads(const std::vector<uint8_t>& bytes, CNBRecordList& list) {
    CNBReqBuffer buffer;
    NBWireBuilder().Append(bytes).LoadInto(buffer);
    return list.ReadFromReqBuffer(buffer);
}

TEST(RecordListBadInput, EveryTruncationIsRefusedAndLeavesTheListEmpty) {
    const std::vector<uint8_t> whole = EveryKindBytes().Bytes();
    // Tries each length from 0 up to one byte short of the whole. Every count stands ahead of what
    // it counts, so no shortened message is complete in itself.
    for (size_t n = 0; n < whole.size(); ++n) {
        CNBRecordList list;
        // The list starts out full, so the zero counts show that a failed read drops both the old
        // content and the part already read.
        FillEveryKind(list);
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n));
        EXPECT_FALSE(Reads(cut, list)) << n;
        EXPECT_EQ(list.GetColumnCount(), 0) << n;
        EXPECT_EQ(list.GetRowCount(), 0) << n;
    }
}

TEST(RecordListBadInput, HostileCountsAreRefused) {
    // Makes the part of the message before the row count. The first column is a text, so a test
    // can attach a text cell, and the others are plain values.
    auto header = [](int32_t columns) {
        NBWireBuilder b;
        b.Long(columns);
        for (int32_t i = 0; i < columns; ++i) {
            b.Long(i + 1).Long(i == 0 ? 2 : 1);
        }
        return b.Long(0).Short(1).Long(0).Long(-1);
    };
    // Extends the header to two columns and one row, ending with the cell count under test; the
    // cases add the cell bytes themselves.
    auto oneRow = [&](int32_t cells) {
        return header(2).Long(1).Long(1).Long(0).Long(0).Long(0).Long(cells);
    };
    struct Case {
        const char* what;
        NBWireBuilder bytes;
    };
    // The count of -2 is used because -1 already means a missing list. At eight bytes a column,
    // 0x10000000 columns come to 2^31 bytes, one more than int32_t can hold. The row with three
    // cells carries bytes for all three, so it is refused for having more cells than columns and
    // not for running out of data.
    const Case cases[] = {
        {"negative column count", NBWireBuilder().Long(-2)},
        {"column count past the end", NBWireBuilder().Long(0x10000000)},
        {"negative row count", header(1).Long(-1)},
        {"row count past the end", header(1).Long(0x7fffffff)},
        {"negative cell count", oneRow(-1)},
        {"more cells than columns", NBWireBuilder(oneRow(3)).Byte(0).Long(1).Long(2)},
        {"text count past the end", NBWireBuilder(oneRow(1)).Byte(1).Long(1000).Raw("ab", 2)},
        {"negative text count", NBWireBuilder(oneRow(1)).Byte(1).Long(-5)},
    };
    for (const Case& c : cases) {
        CNBRecordList list;
        EXPECT_FALSE(Reads(c.bytes.Bytes(), list)) << c.what;
        EXPECT_EQ(list.GetColumnCount(), 0) << c.what;
    }

    // Objects with counts of their own.
    auto objectRow = [](int32_t kind) {
        // Ends after the presence byte 1, so each case continues inside the object, where the
        // object's own counts are read.
        NBWireBuilder b;
        b.Long(1).Long(1).Long(kind).Long(0).Short(1).Long(0).Long(-1);
        return b.Long(1).Long(1).Long(0).Long(0).Long(0).Long(1).Byte(1);
    };
    // In the list cut after its first entry, 10 bytes follow the count of 2, exactly two entries
    // of one kind byte and a four-byte length. The first entry uses 1 + 4 + 5 = 10, so a check of
    // the count alone isn't enough and the second entry needs its own. The id array has an item
    // size of 3, which is refused whatever its count.
    const Case objects[] = {
        {"phone list count", objectRow(29).Long(0x01000000)},
        {"phone number block", objectRow(29).Long(1).Byte(1).Long(500).Raw("1", 1)},
        // The count fits five bytes an entry, but the first number takes them all.
        {"phone list cut after its first entry",
         objectRow(29).Long(2).Byte(1).Long(5).Raw("12345", 5)},
        {"custom value text", objectRow(43).Long(0).Long(1).Long(99).Raw("a", 1)},
        {"phone text", objectRow(7).RecordPart(1).Long(1).Long(1).Long(99).Raw("a", 1)},
        {"status id count", objectRow(16).Long(1).Long(4).Long(1000)},
        {"id array item size", objectRow(42).Long(3).Long(1).Long(1)},
        {"date out of range", objectRow(25).Date(true, -1.0)},
    };
    for (const Case& c : objects) {
        CNBRecordList list;
        EXPECT_FALSE(Reads(c.bytes.Bytes(), list)) << c.what;
        EXPECT_EQ(list.GetRowCount(), 0) << c.what;
    }
}

TEST(RecordListBadInput, FlippedBytesNeverBreakTheReader) {
    // Each result is either a refusal or a list that writes itself again.
    const std::vector<uint8_t> whole = EveryKindBytes().Bytes();
    // A fixed start makes the same damage in every run, so the round number in a failure message
    // is enough to repeat it.
    uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes = whole;
        for (int flips = 0; flips < 3; ++flips) {
            seed = seed * 1103515245u + 12345u;
            // Different bits of the seed choose the byte and the bit within it. The unsigned
            // arithmetic wraps without undefined behaviour. Two flips may hit the same bit and
            // cancel, which is harmless since the undamaged message must read as well.
            bytes[(seed >> 8) % bytes.size()] ^= static_cast<uint8_t>(1u << ((seed >> 4) & 7));
        }
        CNBRecordList list;
        if (Reads(bytes, list)) {
            CNBReqBuffer buffer;
            list.WriteToReqBuffer(buffer);
            CNBRecordList again;
            // Takes the buffer back to the start of the body, so the second list reads what the
            // first one has just written.
            buffer.RewindToBody();
            EXPECT_TRUE(again.ReadFromReqBuffer(buffer)) << round;
        } else {
            EXPECT_EQ(list.GetColumnCount(), 0) << round;
        }
    }
}

}  // namespace

namespace {

// Makes a row of one plain value. In a list with more columns this is a short row, which AddRow
// and ReplaceRow accept.
std::unique_ptr<CNBRecordListCells> ValueCells(int32_t value) {
    auto cells = std::make_unique<CNBRecordListCells>();
    cells->push_back(CNBRecordListCell::FromValue(value));
    return cells;
}

}  // namespace

TEST(RecordListRows, RemoveReplaceAndReorder) {
    CNBRecordList list;
    list.AddColumn(1, 1);
    list.AddColumn(7, kRecordListKindText);
    // Id 10 appears twice to show that RemoveRowById takes one row per call: 10, 11, 10, 12
    // becomes 11, 10, 12.
    for (int32_t id : {10, 11, 10, 12}) {
        ASSERT_TRUE(list.AddRow(id, 0, ValueCells(id), true, 0, 0));
    }
    // The first row with the id goes.
    EXPECT_TRUE(list.RemoveRowById(10));
    EXPECT_EQ(NBRecordListRowIds(list), (std::vector<int32_t>{11, 10, 12}));
    EXPECT_FALSE(list.RemoveRowById(99));

    auto text = std::make_unique<CNBRecordListCells>();
    text->push_back(CNBRecordListCell::FromValue(20));
    text->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>("new")));
    EXPECT_TRUE(list.ReplaceRow(2, 20, 3, std::move(text), true, 4, 5));
    int32_t id = 0, rowValue = 0, value1 = 0, value2 = 0;
    ASSERT_TRUE(list.GetRowInfo(2, &id, &rowValue, nullptr, &value1, &value2));
    EXPECT_EQ((std::vector<int32_t>{id, rowValue, value1, value2}),
              (std::vector<int32_t>{20, 3, 4, 5}));
    // Refused rows and positions leave the old row.
    auto unfit = std::make_unique<CNBRecordListCells>();
    unfit->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>("not a value")));
    // Position and cells are both checked before anything changes. Row 1 exists but gets a text
    // for its value column; positions 0 and 4 lie outside the three rows.
    EXPECT_FALSE(list.ReplaceRow(1, 30, 0, std::move(unfit), true, 0, 0));
    EXPECT_FALSE(list.ReplaceRow(0, 30, 0, nullptr, true, 0, 0));
    EXPECT_FALSE(list.ReplaceRow(4, 30, 0, nullptr, true, 0, 0));
    EXPECT_EQ(NBRecordListRowIds(list), (std::vector<int32_t>{11, 20, 12}));

    // Entry i names the old row, counted from 0, that moves to place i. From 11, 20, 12 the order
    // 2, 0, 1 gives 12, 11, 20.
    const std::vector<uint32_t> order{2, 0, 1};
    EXPECT_TRUE(list.ReorderRows(order));
    // Each old row must be named exactly once. The three bad orders are too short, name row 0
    // twice, and name a row 3 that doesn't exist; each leaves the rows as they were.
    EXPECT_EQ(NBRecordListRowIds(list), (std::vector<int32_t>{12, 11, 20}));
    for (const std::vector<uint32_t>& bad :
         {std::vector<uint32_t>{0, 1}, std::vector<uint32_t>{0, 0, 1},
          std::vector<uint32_t>{0, 1, 3}}) {
        EXPECT_FALSE(list.ReorderRows(bad));
    }
    EXPECT_EQ(NBRecordListRowIds(list), (std::vector<int32_t>{12, 11, 20}));
    const CNBRecordListCell* cell = nullptr;
    // The replaced row was second and is now third, and its text has to have moved along with it.
    ASSERT_TRUE(list.GetCell(3, 2, &cell, nullptr));
    EXPECT_STREQ(cell->GetObject<CNBString>()->GetText(), "new");
}

namespace {

// Rows of the ids 10, 11, 10, 12, -1, 13: row value id * 2, values id + 1
// and id + 2, a number cell and a text cell of the id.
bool FillRecordListRemovalRows(CNBRecordList& list) {
    list.AddColumn(1, 1);
    list.AddColumn(7, kRecordListKindText);
    // Everything in a row follows from its id, so a test can check any surviving row without
    // knowing where it came from. The row of id 12 has row value 24, values 13 and 14 and the text
    // "12".
    for (int32_t id : {10, 11, 10, 12, -1, 13}) {
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->push_back(CNBRecordListCell::FromValue(id));
        cells->push_back(
            CNBRecordListCell::Own(std::make_unique<CNBString>(std::to_string(id).c_str())));
        // Reports failure through the result, so the calling test can stop with ASSERT_TRUE
        // instead of going on with a partly filled list.
        if (!list.AddRow(id, id * 2, std::move(cells), true, id + 1, id + 2)) {
            return false;
        }
    }
    return true;
}

}  // namespace

TEST(RecordListRows, RemoveRowsWithIds) {
    struct Case {
        const char* name;
        std::vector<int32_t> ids;
        uint32_t itemSize;
        int32_t removed;
        std::vector<int32_t> left;
    };
    // The count is of rows and not of ids: the ids 10 and 12 remove three rows because 10 occurs
    // twice. Naming 13 twice removes its one row and counts once. With 16-bit items, -1 must still
    // match the row whose id is -1.
    const std::vector<Case> cases = {
        {"every row of an id goes, the rest keep their order", {10, 12}, 4, 3, {11, -1, 13}},
        {"ids named twice or absent", {13, 99, 13, 0}, 4, 1, {10, 11, 10, 12, -1}},
        {"no ids", {}, 4, 0, {10, 11, 10, 12, -1, 13}},
        {"negative ids", {-1}, 4, 1, {10, 11, 10, 12, 13}},
        {"every row", {13, 12, 11, 10, -1}, 4, 6, {}},
        {"16-bit ids", {11, -1}, 2, 2, {10, 10, 12, 13}},
        {"ids too far apart for a bit each", {-1, 2000000000, 11}, 4, 2, {10, 10, 12, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBRecordList list;
        ASSERT_TRUE(FillRecordListRemovalRows(list));
        CAdvDynamicArray ids(c.itemSize);
        for (int32_t id : c.ids) {
            // The step through uint32_t keeps a negative id to its 32-bit pattern: -1 goes in as
            // 0xFFFFFFFF even if ListValue is wider.
            ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        EXPECT_EQ(list.RemoveRowsWithIds(ids), c.removed);
        EXPECT_EQ(NBRecordListRowIds(list), c.left);
        // Each row kept its own values and cells.
        for (int32_t row = 1; row <= list.GetRowCount(); ++row) {
            int32_t id = 0, rowValue = 0, value1 = 0, value2 = 0;
            ASSERT_TRUE(list.GetRowInfo(row, &id, &rowValue, nullptr, &value1, &value2));
            EXPECT_EQ((std::vector<int32_t>{rowValue, value1, value2}),
                      (std::vector<int32_t>{id * 2, id + 1, id + 2}));
            const CNBRecordListCell* text = Cell(list, row, 2);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(std::string(text->GetObject<CNBString>()->GetText()), std::to_string(id));
        }
    }
}

// Rows read from a message keep their cells in the list's block, rows added
// after them do not: closing up after a removal and merging the tail into
// the head move both kinds, each keeping its own cells.
TEST(RecordListRows, RemovalAndTailMergeMoveReadAndAddedRowsAlike) {
    // The six rows go through a buffer once so that the list holds rows it has read itself; the
    // three added afterwards have cells that were made one by one.
    CNBRecordList sent;
    ASSERT_TRUE(FillRecordListRemovalRows(sent));
    CNBReqBuffer buffer;
    ASSERT_TRUE(sent.WriteToReqBuffer(buffer));
    buffer.RewindToBody();
    CNBRecordList list;
    ASSERT_TRUE(list.ReadFromReqBuffer(buffer));
    for (int32_t id : {20, 21, 22}) {
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->push_back(CNBRecordListCell::FromValue(id));
        cells->push_back(
            CNBRecordListCell::Own(std::make_unique<CNBString>(std::to_string(id).c_str())));
        ASSERT_TRUE(list.AddRow(id, id * 2, std::move(cells), true, id + 1, id + 2));
    }
    // Captures the list by reference, so each call shows its current order. The texts are read
    // from the cells, which proves that the cells moved and not just the ids.
    const auto texts = [&list] {
        std::vector<std::string> all;
        for (int32_t row = 1; row <= list.GetRowCount(); ++row) {
            const CNBRecordListCell* text = Cell(list, row, 2);
            all.emplace_back(text != nullptr ? text->GetObject<CNBString>()->GetText() : "?");
        }
        return all;
    };
    // The head the last sort left: the six read rows.
    CNBRecordList::SortedHead head;
    // The head is a number of leading rows already in sorted order. The list has to correct this
    // number when rows are removed, replaced or reordered, or a later merge would trust rows that
    // aren't sorted.
    head.rows = 6;
    list.SetSortedHead(head);
    CAdvDynamicArray ids(4);
    for (int32_t id : {11, 21}) {
        ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
    }
    // Id 11 lies inside the head and 21 behind it. Both rows go, but only the first shortens the
    // head, from 6 to 5.
    EXPECT_EQ(list.RemoveRowsWithIds(ids), 2);
    EXPECT_EQ(texts(), (std::vector<std::string>{"10", "10", "12", "-1", "13", "20", "22"}));
    // One of the six went: five are still in order.
    EXPECT_EQ(list.GetSortedHead().rows, 5u);

    // Refused, nothing moved: a tail row named twice or from the head, a
    // place past the head, places that go back, counts that differ.
    const std::vector<std::pair<std::vector<uint32_t>, std::vector<uint32_t>>> bad = {
        {{5, 5}, {0, 1}}, {{4, 6}, {0, 1}}, {{5, 6}, {0, 6}}, {{5, 6}, {3, 2}}, {{5}, {0}}};
    for (const auto& [tail, before] : bad) {
        EXPECT_FALSE(list.MergeTailRows(5, tail, before));
    }
    // The list has seven rows, so a head of eight can't exist, even with nothing to merge.
    EXPECT_FALSE(list.MergeTailRows(8, {}, {}));
    EXPECT_EQ(texts(), (std::vector<std::string>{"10", "10", "12", "-1", "13", "20", "22"}));

    // 22 first, then 20 after the third head row.
    const std::vector<uint32_t> tail{6, 5};
    const std::vector<uint32_t> before{0, 3};
    ASSERT_TRUE(list.MergeTailRows(5, tail, before));
    EXPECT_EQ(texts(), (std::vector<std::string>{"22", "10", "10", "12", "20", "-1", "13"}));
    for (int32_t row = 1; row <= list.GetRowCount(); ++row) {
        int32_t id = 0, rowValue = 0, value1 = 0;
        ASSERT_TRUE(list.GetRowInfo(row, &id, &rowValue, nullptr, &value1, nullptr));
        EXPECT_EQ((std::vector<int32_t>{rowValue, value1}), (std::vector<int32_t>{id * 2, id + 1}));
    }
    // A replaced row ends the head there; a reorder ends it altogether.
    head.rows = list.GetRowCount();
    list.SetSortedHead(head);
    // With the head set to all seven rows, replacing row 3 leaves just the two rows ahead of it
    // known to be in order. The new row has one cell for two columns, which is allowed.
    EXPECT_TRUE(list.ReplaceRow(3, 30, 0, ValueCells(30), true, 0, 0));
    EXPECT_EQ(list.GetSortedHead().rows, 2u);
    const std::vector<uint32_t> order{6, 5, 4, 3, 2, 1, 0};
    // Even a full reversal of a sorted head isn't taken as sorted: any accepted order sets the
    // head to 0.
    EXPECT_TRUE(list.ReorderRows(order));
    EXPECT_EQ(list.GetSortedHead().rows, 0u);
}

// By position: of two rows with one id only the marked one goes.
TEST(RecordListRows, RemoveRowsAt) {
    struct Case {
        const char* name;
        std::vector<uint8_t> marked;
        int32_t removed;
        std::vector<int32_t> left;
    };
    // Mark i, counted from 0, belongs to row i + 1, and any value but 0 removes it. The marks may
    // be shorter or longer than the list: with 0, 1 only the second row goes, and marks past the
    // sixth row add nothing to the count.
    const std::vector<Case> cases = {
        {"the second row of id 10 alone", {0, 0, 1, 0, 0, 0}, 1, {10, 11, 12, -1, 13}},
        {"several, any non-zero mark", {1, 0, 0, 7, 1, 0}, 3, {11, 10, 13}},
        {"rows past the marks stay", {0, 1}, 1, {10, 10, 12, -1, 13}},
        {"marks past the rows count for nothing",
         {0, 0, 0, 0, 0, 1, 1, 1},
         1,
         {10, 11, 10, 12, -1}},
        {"no marks", {}, 0, {10, 11, 10, 12, -1, 13}},
        {"every row", {1, 1, 1, 1, 1, 1}, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBRecordList list;
        ASSERT_TRUE(FillRecordListRemovalRows(list));
        EXPECT_EQ(list.RemoveRowsAt(c.marked), c.removed);
        EXPECT_EQ(NBRecordListRowIds(list), c.left);
        for (int32_t row = 1; row <= list.GetRowCount(); ++row) {
            int32_t id = 0, rowValue = 0;
            ASSERT_TRUE(list.GetRowInfo(row, &id, &rowValue, nullptr, nullptr, nullptr));
            // Two rows share id 10 and all its values, so the row order is checked by ids while
            // this confirms that each remaining row still belongs together.
            EXPECT_EQ(rowValue, id * 2);
            const CNBRecordListCell* text = Cell(list, row, 2);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(std::string(text->GetObject<CNBString>()->GetText()), std::to_string(id));
        }
    }
}

// The lookup, the sort columns and the text order are set on a list that is otherwise the same,
// and its bytes must not change.
TEST(RecordListWire, TheClientsSortSettingsStayOffTheWire) {
    CNBRecordList list;
    FillEveryKind(list);
    const CNBLookup lookup;
    list.SetSortLookup(&lookup);
    list.SetSortColumns({2, kRecordListKindText}, {1, 1});
    list.SetNaturalTextOrder(true);
    EXPECT_EQ(Written(list), EveryKindBytes().Bytes());
    list.Empty();
    // Columns count from 1, so position 0 stands for no sort column. Empty drops these settings
    // together with the rows.
    EXPECT_EQ(list.GetPrimarySortColumn().position, 0);
    EXPECT_EQ(list.GetSecondarySortColumn().position, 0);
}

// A clone of a borrowed cell gets an object of its own, so it can outlive the one that was lent.
TEST(RecordListCells, ClonesOwnWhatTheyHoldAndFitTheirForm) {
    CNBString borrowed("borrowed");
    const CNBRecordListCell cell = CNBRecordListCell::Borrow(&borrowed);
    const CNBRecordListCell copy = cell.Clone();
    EXPECT_FALSE(copy.IsBorrowed());
    ASSERT_NE(copy.GetObject<CNBString>(), nullptr);
    EXPECT_NE(copy.GetObject<CNBString>(), &borrowed);
    EXPECT_STREQ(copy.GetObject<CNBString>()->GetText(), "borrowed");
    // When the held object doesn't suit the requested form, the clone gets that form's neutral
    // content: an empty cell for an object form and the value 0 for the value form. The result
    // therefore fits a column of that form, where AddRow would refuse an empty value cell.
    EXPECT_TRUE(cell.CloneFor(NBCellForm::kStatus).IsEmpty());
    EXPECT_EQ(cell.CloneFor(NBCellForm::kValue).GetValue(), 0);
    EXPECT_TRUE(cell.CloneFor(NBCellForm::kValue).IsValue());
    EXPECT_EQ(CNBRecordListCell::FromValue(4).CloneFor(NBCellForm::kValue).GetValue(), 4);
}
