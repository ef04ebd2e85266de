/*
 * Checks the display settings against wire bytes built by hand, so that a mistake shared by the
 * writing and the reading side of Members still shows. Fill sets an object through its setters and
 * FilledBytes spells the same values as bytes; both take their list windows from TestBlock, and
 * the two must change together. Written turns an object back into bytes for a whole-message
 * comparison, and ExpectDefaults states what a new or a refused object holds. The last tests feed
 * the reader bad counts, an absent list and a cut-off message: a bad count resets the whole
 * object, a message that merely ends early does not.
 */
#include "model/users/display_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"

namespace {

// A four-letter code packed test-side, first letter most significant.
int32_t KindCodeOf(const char* letters) {
    // Unsigned arithmetic keeps the shifts well defined whatever the letters are. "dfct" gives
    // 0x64666374.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v = v << 8 | static_cast<uint8_t>(letters[i]);
    }
    return static_cast<int32_t>(v);
}

// The order is the wire order of the list windows. The index into this array is also the argument
// of TestBlock and the index into the expected default columns, so "task" is window 7 throughout.
const char* const kKinds[] = {"dfct", "cust", "user", "ugrp", "scfg", "rprt", "dflt", "task"};

// The initial values are those of a list window standing alone, with quick links 0. Inside a new
// CUserDisplaySettings every window has quick links 4 and the issue list sorts by field 2.
struct Block {
    int32_t filter = -1;
    int32_t primary = 1;
    int32_t secondary = -1;
    int16_t order = 1;
    int32_t quick = 0;
    std::vector<int32_t> events;
    std::vector<std::pair<int32_t, int16_t>> columns;
};

// One list window as the layout gives it: five numbers, the event-id array
// (item size 4, count, items), the column list (count, id + width).
void AddBlock(NBWireBuilder& b, const Block& block) {
    b.Long(block.filter).Long(block.primary).Long(block.secondary).Short(block.order);
    b.Long(block.quick);
    // The item size is written even when there are no events, so an empty array still takes eight
    // bytes.
    b.Long(4).Long(static_cast<int32_t>(block.events.size()));
    for (int32_t id : block.events) {
        b.Long(id);
    }
    b.Long(static_cast<int32_t>(block.columns.size()));
    for (const auto& [id, width] : block.columns) {
        b.Long(id).Short(width);
    }
}

// Every block and member distinct, so a member out of place shows.
Block TestBlock(int i) {
    Block block;
    block.filter = 100 + i;
    block.primary = 200 + i;
    block.secondary = 300 + i;
    block.order = static_cast<int16_t>(i % 2);
    block.quick = 400 + i;
    // Events in one window are enough to show that the blocks after it still line up. The negative
    // id checks the sign, and the id with four different bytes checks the byte order.
    if (i == 0) {
        block.events = {7, -3, 0x11223344};
    }
    // Window 7 gets the columns (8, 75) and (57, 99), window 0 the columns (1, 5) and (50, 99).
    block.columns = {{i + 1, static_cast<int16_t>(10 * i + 5)}, {50 + i, 99}};
    return block;
}

// The ASSERT macros need a void function and leave just this helper, not the calling test. After a
// failure here the caller goes on with a half-filled object, and its own comparison fails as well.
void Fill(CUserDisplaySettings& s, const char* password) {
    s.SetRecordID(0x0A0B0C0D);
    s.SetModified(true);
    for (int i = 0; i < 8; ++i) {
        const Block block = TestBlock(i);
        CListWindowAttribute* w = s.GetListWindowAttribute(KindCodeOf(kKinds[i]));
        ASSERT_NE(w, nullptr);
        w->SetFilterID(block.filter);
        w->SetPrimarySortField(block.primary);
        w->SetSecondarySortField(block.secondary);
        w->SetSortOrder(block.order);
        w->SetQuickLinks(block.quick);
        for (int32_t id : block.events) {
            // Appends one id at a time, which keeps the order of the vector. A result of 0 is
            // taken as a failed insert.
            ASSERT_NE(w->GetEventList().InsertItems(1, kArrayLastIndex, &id, 4), 0u);
        }
        for (const auto& [id, width] : block.columns) {
            ASSERT_TRUE(w->GetColumnAttributeList().AddColumn(id, width));
        }
    }
    s.SetPlaySound(false);
    s.SetShowDialog(true);
    s.SetDoubleClickEdits(false);
    s.SetNameOrder(0);
    s.SetAssignmentInStatus(false);
    s.SetRecordsPerPage(55);
    s.SetGreyClosed(false);
    s.SetWarnFieldRelation(false);
    s.SetAfterAdd(2);
    s.SetSccUserName("scc-user");
    s.SetSccPassword(password);
    s.SetSccProjectName("$/Main");
    s.SetSccDatabasePath("/srv/scc");
    s.SetWebTimeZoneOption(2);
    s.SetWebTimeZoneOffset(-330);
}

// The expected message in wire order, written without using Members. The password is a parameter
// because the server form, the client form and the empty case differ in that text alone.
std::vector<uint8_t> FilledBytes(const std::string& password) {
    NBWireBuilder b;
    b.RecordPart(0x0A0B0C0D, true, false);
    for (int i = 0; i < 8; ++i) {
        AddBlock(b, TestBlock(i));
    }
    b.Byte(0);   // play sound
    b.Byte(1);   // show dialog
    b.Byte(0);   // double-click edits
    b.Short(0);  // name order
    b.Byte(0);   // assignment in status
    b.Short(55);
    b.Byte(0);  // grey closed
    b.Byte(0);  // warn of field relation
    b.Short(2);
    b.Text("scc-user").Text(password).Text("$/Main").Text("/srv/scc");
    b.Short(2).Long(-330);
    return b.Bytes();
}

// EXPECT is used because ASSERT would need a function that returns nothing. A failed write is
// reported, and whatever bytes exist are still returned for the caller's comparison.
std::vector<uint8_t> Written(const CUserDisplaySettings& s, bool forClient = false) {
    CNBReqBuffer buffer;
    EXPECT_TRUE(forClient ? s.WriteMembersForClient(buffer) : s.WriteMembersToReqBuffer(buffer));
    return NBBodyBytes(buffer);
}

// Also used after a refused read, so the record id must be back at -1 and not at the value the
// message carried.
void ExpectDefaults(const CUserDisplaySettings& s) {
    EXPECT_EQ(s.GetRecordID(), -1);
    for (const char* kind : kKinds) {
        const CListWindowAttribute* w = s.GetListWindowAttribute(KindCodeOf(kind));
        ASSERT_NE(w, nullptr) << kind;
        EXPECT_EQ(w->GetFilterID(), -1) << kind;
        EXPECT_EQ(w->GetPrimarySortField(), std::string(kind) == "dfct" ? 2 : 1) << kind;
        EXPECT_EQ(w->GetSecondarySortField(), -1) << kind;
        EXPECT_EQ(w->GetSortOrder(), 1) << kind;
        EXPECT_EQ(w->GetQuickLinks(), 4) << kind;
        EXPECT_EQ(w->GetEventList().GetCount(), 0u) << kind;
        EXPECT_EQ(w->GetColumnAttributeList().GetCount(), 0u) << kind;
    }
    EXPECT_TRUE(s.GetPlaySound());
    EXPECT_FALSE(s.GetShowDialog());
    EXPECT_TRUE(s.GetDoubleClickEdits());
    EXPECT_TRUE(s.IsLastNameFirst());
    EXPECT_TRUE(s.GetAssignmentInStatus());
    EXPECT_EQ(s.GetRecordsPerPage(), 20);
    EXPECT_TRUE(s.GetGreyClosed());
    EXPECT_TRUE(s.GetWarnFieldRelation());
    EXPECT_EQ(s.GetAfterAdd(), 1);
    EXPECT_TRUE(s.GetSccPassword().IsEmpty());
    EXPECT_EQ(s.GetWebTimeZoneOption(), 0);
    EXPECT_EQ(s.GetWebTimeZoneOffset(), 0);
}

// A window on its own is not a window of a new user: quick links are 0 here, not 4. With both
// lists empty the block has its smallest size, 4+4+4+2+4+8+4 = 30 bytes.
TEST(ListWindowAttribute, DefaultBlockBytes) {
    CListWindowAttribute w;
    CNBReqBuffer buffer;
    ASSERT_TRUE(w.WriteMembersToReqBuffer(buffer));
    NBWireBuilder b;
    AddBlock(b, Block{});
    EXPECT_EQ(NBBodyBytes(buffer), b.Bytes());
}

TEST(UserDisplaySettings, NewSettingsAreANewUsersDefaults) {
    CUserDisplaySettings s;
    ExpectDefaults(s);
}

TEST(UserDisplaySettings, WritesTheWireLayout) {
    CUserDisplaySettings s;
    Fill(s, "hunter2");
    EXPECT_EQ(Written(s), FilledBytes("hunter2"));
}

TEST(UserDisplaySettings, ReadsTheWireLayout) {
    CNBReqBuffer buffer;
    NBWireBuilder b;
    b.Append(FilledBytes("hunter2"));
    b.LoadInto(buffer);
    CUserDisplaySettings s;
    ASSERT_TRUE(s.ReadMembersFromReqBuffer(buffer));
    // Nothing may be left over: a field read too narrow or skipped would leave bytes behind even
    // if the members checked below happened to match.
    EXPECT_EQ(buffer.GetRemaining(), 0);
    EXPECT_EQ(s.GetRecordID(), 0x0A0B0C0D);
    const CAdvDynamicArray* events = s.GetEventList(KindCodeOf("dfct"));
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->GetCount(), 3u);
    // Positions in the event array start at 1, so position 2 is the second id of {7, -3,
    // 0x11223344}.
    EXPECT_EQ(events->GetValue(2), -3);
    EXPECT_EQ(events->GetValue(3), 0x11223344);
    const CColumnAttributeList* tasks = s.GetColumnAttributeList(KindCodeOf("task"));
    ASSERT_NE(tasks, nullptr);
    int32_t id = 0;
    int16_t width = 0;
    // The first column of window 7 has id 7 + 1 = 8 and width 10 * 7 + 5 = 75. Being the last
    // window, it is right only if the seven blocks before it were read at their full length.
    ASSERT_TRUE(tasks->GetColumnAt(1, id, width));
    EXPECT_EQ(id, 8);
    EXPECT_EQ(width, 75);
    EXPECT_EQ(s.GetFilterID(KindCodeOf("rprt")), 105);
    EXPECT_EQ(s.GetSecondarySortField(KindCodeOf("ugrp")), 303);
    EXPECT_EQ(s.GetRecordsPerPage(), 55);
    EXPECT_EQ(Text(s.GetSccPassword()), "hunter2");
    EXPECT_EQ(Text(s.GetSccDatabasePath()), "/srv/scc");
    EXPECT_EQ(s.GetWebTimeZoneOffset(), -330);
    // And back out byte for byte.
    EXPECT_EQ(Written(s), FilledBytes("hunter2"));
}

TEST(UserDisplaySettings, ConversionFormAppendsFlagsAndFilters) {
    CConversionUserDisplaySettings s;
    EXPECT_EQ(s.GetNotificationFlags(), 0x8001);
    Fill(s, "pw");
    ASSERT_EQ(s.SetFieldFromImportCode(KindCodeOf("FILS"), "11"), 0);
    ASSERT_EQ(s.SetFieldFromImportCode(KindCodeOf("FILA"), "12"), 0);
    ASSERT_EQ(s.SetFieldFromImportCode(KindCodeOf("FILC"), "13"), 0);
    NBWireBuilder b;
    // The conversion form is the plain form followed by four int32, 16 bytes more. A reader of the
    // plain form would leave them in the buffer.
    b.Append(FilledBytes("pw")).Long(0x8001).Long(11).Long(12).Long(13);
    EXPECT_EQ(Written(s), b.Bytes());

    CNBReqBuffer buffer;
    b.LoadInto(buffer);
    CConversionUserDisplaySettings back;
    ASSERT_TRUE(back.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(back.GetFilterA(), 12);
    EXPECT_EQ(back.GetFilterC(), 13);
    EXPECT_EQ(Written(back), b.Bytes());
}

TEST(UserDisplaySettings, SourceControlPasswordReachesClientsAsPlaceholder) {
    CUserDisplaySettings s;
    Fill(s, "hunter2");
    const std::string placeholder = Text(PasswordPlaceholder);
    ASSERT_FALSE(placeholder.empty());
    EXPECT_EQ(Written(s, true), FilledBytes(placeholder));
    // Servers keep the real value.
    EXPECT_EQ(Written(s, false), FilledBytes("hunter2"));

    // An empty password must not become the placeholder, or a client would be told of a password
    // where none is stored.
    CUserDisplaySettings none;
    Fill(none, "");
    EXPECT_EQ(Written(none, true), FilledBytes(""));
}

TEST(UserDisplaySettings, PlaceholderFromClientKeepsThePassword) {
    const std::string placeholder = Text(PasswordPlaceholder);
    struct Case {
        const char* sent;
        // The placeholder keeps the stored password, another text replaces it, and an empty text
        // clears it. The string above must outlive this table, which holds a pointer into it.
        const char* kept;
    } cases[] = {{placeholder.c_str(), "hunter2"}, {"new-one", "new-one"}, {"", ""}};
    for (const Case& c : cases) {
        CUserDisplaySettings s;
        s.SetSccPassword("hunter2");
        CNBReqBuffer buffer;
        NBWireBuilder b;
        b.Append(FilledBytes(c.sent));
        b.LoadInto(buffer);
        ASSERT_TRUE(s.ReadMembersFromClient(buffer)) << c.sent;
        EXPECT_EQ(Text(s.GetSccPassword()), c.kept) << c.sent;
        // Keeping the password does not mean ignoring the message: the records per page change
        // from the default 20 to 55.
        EXPECT_EQ(s.GetRecordsPerPage(), 55);
    }
}

TEST(UserDisplaySettings, UnknownListKind) {
    int deaths = 0;  // outlives the settings, whose end deletes the columns they took
    CUserDisplaySettings s;
    const int32_t wste = KindCodeOf("wste");
    EXPECT_EQ(s.GetListWindowAttribute(wste), nullptr);
    EXPECT_EQ(s.GetColumnAttributeList(wste), nullptr);
    EXPECT_EQ(s.GetEventList(wste), nullptr);
    EXPECT_EQ(s.GetFilterID(wste), 0);
    EXPECT_EQ(s.GetPrimarySortField(wste), 0);
    // These calls must have no effect at all. ExpectDefaults below would show a value that landed
    // in one of the eight real windows.
    s.SetFilterID(wste, 9);
    s.SetPrimarySortField(wste, 9);
    s.SetQuickLinks(wste, 9);
    CListWindowAttribute target;
    target.SetFilterID(77);
    // The refusal comes before the target is touched, so its filter stays 77 and is not reset to
    // -1.
    EXPECT_FALSE(s.CopyListWindowAttribute(wste, target));
    EXPECT_EQ(target.GetFilterID(), 77);
    ExpectDefaults(s);

    // Counts destructions, to show who owns a column after AddColumnAttribute.
    struct Counted : CColumnAttribute {
        explicit Counted(int* deaths) : CColumnAttribute(3, 30), m_pDeaths(deaths) {}
        ~Counted() override { ++*m_pDeaths; }
        int* m_pDeaths;
    };
    // The column passed for an unknown kind is destroyed by the time the call has returned, so the
    // count is 1. The one accepted for "cust" belongs to the list and leaves the count at 1 until
    // the settings end.
    EXPECT_FALSE(s.AddColumnAttribute(wste, std::make_unique<Counted>(&deaths)));
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(s.AddColumnAttribute(KindCodeOf("cust"), std::make_unique<Counted>(&deaths)));
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(s.GetColumnAttributeList(KindCodeOf("cust"))->GetCount(), 1u);
}

TEST(UserDisplaySettings, DefaultColumns) {
    // Pairs of column id and width, one row per kind in the order of kKinds. The order within a
    // row counts too: the task list ends with column 3.
    const std::vector<std::pair<int32_t, int16_t>> expected[] = {
        {{1, 32}, {2, 234}, {4, 112}, {5, 78}, {6, 102}},
        {{1, 276}, {5, 138}, {9, 138}, {10, 40}},
        {{1, 276}, {2, 138}, {11, 52}},
        {{1, 128}, {2, 372}, {3, 120}},
        {{1, 292}, {2, 88}, {3, 88}},
        {{1, 120}, {2, 252}, {3, 80}},
        {{1, 120}, {2, 332}},
        {{1, 44}, {2, 36}, {4, 234}, {5, 112}, {3, 78}},
    };
    CUserDisplaySettings s;
    // Column 40 must be gone afterwards, which shows that SetDefaultColumns replaces the list and
    // does not append to it.
    s.AddColumnAttribute(KindCodeOf("dfct"), std::make_unique<CColumnAttribute>(40, 1));
    s.SetDefaultColumns();
    for (int i = 0; i < 8; ++i) {
        const CColumnAttributeList* list = s.GetColumnAttributeList(KindCodeOf(kKinds[i]));
        std::vector<std::pair<int32_t, int16_t>> got;
        // List positions run from 1 up to and including the count.
        for (ArrayIndexT at = 1; at <= list->GetCount(); ++at) {
            got.emplace_back(list->GetAt(at)->GetColumnId(), list->GetAt(at)->GetWidth());
        }
        EXPECT_EQ(got, expected[i]) << kKinds[i];
    }
    s.ClearColumnLists();
    for (const char* kind : kKinds) {
        EXPECT_EQ(s.GetColumnAttributeList(KindCodeOf(kind))->GetCount(), 0u) << kind;
    }
}

TEST(UserDisplaySettings, CopiesValuesAndListWindowsSeparately) {
    CUserDisplaySettings source;
    Fill(source, "hunter2");

    CUserDisplaySettings values;
    values.CopyValues(source);
    EXPECT_EQ(values.GetRecordsPerPage(), 55);
    EXPECT_EQ(Text(values.GetSccPassword()), "hunter2");
    // CopyValues leaves the list windows alone, so the filter is still -1 and not the source's
    // 100.
    EXPECT_EQ(values.GetFilterID(KindCodeOf("dfct")), -1);

    CUserDisplaySettings windows;
    ASSERT_TRUE(source.CopyListWindowsTo(windows));
    // The reverse case: the windows arrive, while the records per page stay at the default 20 and
    // not the source's 55.
    EXPECT_EQ(windows.GetRecordsPerPage(), 20);
    EXPECT_EQ(windows.GetFilterID(KindCodeOf("task")), 107);
    EXPECT_EQ(windows.GetEventList(KindCodeOf("dfct"))->GetCount(), 3u);

    CUserDisplaySettings whole;
    ASSERT_TRUE(source.CopyTo(whole));
    EXPECT_EQ(Written(whole), FilledBytes("hunter2"));
}

TEST(UserDisplaySettings, ImportCodes) {
    // MLCM works on bit 0x8000 with the sense turned round: "1" clears it and leaves 0x0001, "0"
    // sets it and leaves 0x8001. An empty text for a flag code still clears the bit, although the
    // result is 3. "1yes" counts as set because the first character decides. An empty FILS changes
    // nothing, and TZOF is answered by the base class.
    struct Case {
        const char* code;
        const char* text;
        int32_t result;
        int32_t flags;  // after the code, from 0x8001
    } cases[] = {
        {"MLCM", "1", 0, 0x0001},  {"MLCM", "0", 0, 0x8001}, {"MLAS", "0", 0, 0x8000},
        {"MLAS", "", 3, 0x8000},   {"MLMS", "1", 0, 0x8003}, {"MLNR", "1yes", 0, 0x2008001},
        {"MLSC", "1", 0, 0x18001}, {"FILS", "", 3, 0x8001},  {"TZOF", "-300", 0, 0x8001},
        {"NOPE", "1", 1, 0x8001},
    };
    for (const Case& c : cases) {
        // A new object for each case, so that every row starts from 0x8001 and not from the flags
        // of the row before.
        CConversionUserDisplaySettings s;
        EXPECT_EQ(s.SetFieldFromImportCode(KindCodeOf(c.code), c.text), c.result)
            << c.code << c.text;
        EXPECT_EQ(s.GetNotificationFlags(), c.flags) << c.code << c.text;
    }

    CConversionUserDisplaySettings s;
    EXPECT_EQ(s.SetFieldFromImportCode(KindCodeOf("TZOF"), "-300"), 0);
    EXPECT_EQ(s.SetFieldFromImportCode(KindCodeOf("TZOP"), "2"), 0);
    // The empty text is reported as 3 and the option set just before stays 2.
    EXPECT_EQ(s.SetFieldFromImportCode(KindCodeOf("TZOP"), ""), 3);
    EXPECT_EQ(s.GetWebTimeZoneOffset(), -300);
    EXPECT_EQ(s.GetWebTimeZoneOption(), 2);
    s.ClearNotificationFlags();
    EXPECT_EQ(s.GetNotificationFlags(), 0);

    // The plain settings know only the time-zone codes.
    CUserDisplaySettings plain;
    EXPECT_EQ(plain.SetFieldFromImportCode(KindCodeOf("TZOF"), "60"), 0);
    EXPECT_EQ(plain.GetWebTimeZoneOffset(), 60);
    EXPECT_EQ(plain.SetFieldFromImportCode(KindCodeOf("FILS"), "5"), 1);
    EXPECT_EQ(plain.SetFieldFromImportCode(KindCodeOf("MLAS"), "1"), 1);
}

// Settings whose first list window carries the given event ids and column
// count (no columns follow), then the rest of the message.
NBWireBuilder FirstWindowBytes(int32_t itemSize, const std::vector<int32_t>& events,
                               int32_t eventCount, int32_t columnCount) {
    // The event count is separate from the events passed in, so a test can announce more items
    // than the message holds.
    NBWireBuilder b;
    b.RecordPart(5);
    b.Long(9).Long(9).Long(9).Short(9).Long(9);
    b.Long(itemSize).Long(eventCount);
    for (int32_t id : events) {
        b.Long(id);
    }
    b.Long(columnCount);
    for (int i = 1; i < 8; ++i) {
        AddBlock(b, Block{});
    }
    // The zeros cover the members after the windows, which take at least 6 + 8 + 16 + 4 = 34 bytes
    // with empty texts.
    return b.Append(std::vector<uint8_t>(64, 0));
}

// Bad blocks inside the first list window; the rest of the message follows
// so that only the refusal can stop the read.
TEST(UserDisplaySettings, RefusesCountsTheMessageCannotHold) {
    // The counts are wrong in different ways: 100000 ids would need 400000 bytes, and 0x7FFFFFFF
    // ids of 4 bytes overflow a 32-bit size. The negative counts use -2 because a column count of
    // -1 is valid and means an absent list.
    struct Case {
        const char* name;
        int32_t itemSize;
        int32_t eventCount;
        int32_t columnCount;
    } cases[] = {
        {"event count past the end", 4, 100000, 0},
        {"negative event count", 4, -2, 0},
        {"event item size 3", 3, 1, 0},
        {"column count past the end", 4, 0, 100000},
        {"negative column count", 4, 0, -2},
        {"huge event count", 4, 0x7FFFFFFF, 0},
    };
    for (const Case& c : cases) {
        CNBReqBuffer buffer;
        FirstWindowBytes(c.itemSize, {}, c.eventCount, c.columnCount).LoadInto(buffer);
        CUserDisplaySettings s;
        // Values other than the defaults are set first, so that ExpectDefaults proves a reset: the
        // password must be gone, and so must the id 5 and the nines read before the refusal.
        s.SetRecordsPerPage(3);
        s.SetSccPassword("kept?");
        EXPECT_FALSE(s.ReadMembersFromReqBuffer(buffer)) << c.name;
        ExpectDefaults(s);
    }
}

// Peers write a list they hold none of as the count -1.
TEST(UserDisplaySettings, AbsentColumnListReadsEmpty) {
    CNBReqBuffer buffer;
    // No column bytes follow the count -1, so the next window starts right after it.
    FirstWindowBytes(4, {77}, 1, -1).LoadInto(buffer);
    CUserDisplaySettings s;
    ASSERT_TRUE(s.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(s.GetRecordID(), 5);
    EXPECT_EQ(s.GetListWindowAttribute(KindCodeOf("dfct"))->GetFilterID(), 9);
    ASSERT_EQ(s.GetEventList(KindCodeOf("dfct"))->GetCount(), 1u);
    EXPECT_EQ(s.GetColumnAttributeList(KindCodeOf("dfct"))->GetCount(), 0u);
}

TEST(UserDisplaySettings, ShortMessageReadsAsZeros) {
    // Cut after the first list window's sort order.
    NBWireBuilder b;
    // The buffer ends before the quick links. Numbers past the end read as 0, and both lists of a
    // window are emptied without looking for their counts. The members therefore hold 0 and not
    // their defaults: quick links 0 instead of 4, the task filter 0 instead of -1, records per
    // page 0 instead of 20.
    b.RecordPart(5).Long(3).Long(4).Long(5).Short(1);
    CNBReqBuffer buffer;
    b.LoadInto(buffer);
    CUserDisplaySettings s;
    ASSERT_TRUE(s.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(s.GetRecordID(), 5);
    EXPECT_EQ(s.GetFilterID(KindCodeOf("dfct")), 3);
    EXPECT_EQ(s.GetListWindowAttribute(KindCodeOf("dfct"))->GetQuickLinks(), 0);
    EXPECT_EQ(s.GetFilterID(KindCodeOf("task")), 0);
    EXPECT_EQ(s.GetRecordsPerPage(), 0);
    EXPECT_TRUE(s.GetSccUserName().IsEmpty());
}

}  // namespace
