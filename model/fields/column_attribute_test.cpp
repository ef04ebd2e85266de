/*
 * Checks the column list and the settings carrier against hand-built wire bytes in both
 * directions, and covers refused messages, width merging and lookups outside the list. Expected
 * messages are built with CWireBytes, compared with the written body and loaded into a buffer for
 * reading. Reading targets are often filled beforehand, so a reader that appended without clearing
 * would fail.
 */
#include "model/fields/column_attribute.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "common/req_buffer.h"
#include "model/fields/wire_test_bytes.h"

namespace {

using Columns = std::vector<std::pair<int32_t, int16_t>>;

// Flattens a list to (id, width) pairs in list order, so that one comparison checks count, order
// and values together.
Columns ColumnsOf(const CColumnAttributeList& list) {
    Columns columns;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        columns.emplace_back(list.GetAt(i)->GetColumnId(), list.GetAt(i)->GetWidth());
    }
    return columns;
}

// ASSERT_TRUE needs a function returning void, and a failure leaves only this helper, not the test
// that called it.
void Fill(CColumnAttributeList& list, const Columns& columns) {
    for (const auto& [id, width] : columns) {
        ASSERT_TRUE(list.AddColumn(id, width));
    }
}

TEST(CColumnAttributeList, GoldenBytesBothWays) {
    CColumnAttributeList list;
    Fill(list, {{4, 99}, {-7, -5}});
    CNBReqBuffer written;
    ASSERT_TRUE(list.WriteToReqBuffer(written));
    CWireBytes golden;
    // The negative id and width show that signs survive. The body is a 4-byte count and two
    // columns of 6 bytes, 16 bytes in all.
    golden.L(2).L(4).S(99).L(-7).S(-5);
    EXPECT_EQ(WrittenBody(written), golden.Bytes());

    CColumnAttributeList read;
    read.AddColumn(1, 1);  // replaced, not kept
    CNBReqBuffer in;
    golden.LoadInto(in);
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    EXPECT_EQ(ColumnsOf(read), (Columns{{4, 99}, {-7, -5}}));
}

TEST(CColumnAttributeList, EmptyListReadsBackEmpty) {
    CColumnAttributeList list;
    CNBReqBuffer buffer;
    list.WriteToReqBuffer(buffer);
    EXPECT_EQ(WrittenBody(buffer), CWireBytes().L(0).Bytes());
    buffer.RewindToBody();
    CColumnAttributeList read;
    // A count of 0 appends nothing, so this column would remain if the read did not clear the list
    // first.
    read.AddColumn(3, 3);
    EXPECT_TRUE(read.ReadFromReqBuffer(buffer));
    EXPECT_EQ(read.GetCount(), 0u);
}

TEST(CColumnAttributeList, BadCountsAreRefusedWithTheListEmpty) {
    // Two negative counts, then two larger than the bytes behind them: three columns need 18 bytes
    // where 6 are present.
    const std::vector<CWireBytes> cases = {
        CWireBytes().L(-1),
        CWireBytes().L(-2),
        CWireBytes().L(3).L(1).S(1),  // three announced, one present
        CWireBytes().L(0x7FFFFFFF).L(1).S(1),
    };
    for (const CWireBytes& bytes : cases) {
        CColumnAttributeList list;
        // Filled first so that the final count also proves a refused read drops the old contents.
        list.AddColumn(9, 9);
        CNBReqBuffer buffer;
        bytes.LoadInto(buffer);
        EXPECT_FALSE(list.ReadFromReqBuffer(buffer));
        EXPECT_EQ(list.GetCount(), 0u);
    }
}

TEST(CColumnAttributeList, MergeKeepsKnownWidthsInTheNewOrder) {
    CColumnAttributeList saved;
    Fill(saved, {{4, 99}, {7, 5}});
    CColumnAttributeList chosen;
    Fill(chosen, {{1, 10}, {4, 20}});
    ASSERT_TRUE(saved.MergeFrom(chosen));
    EXPECT_EQ(ColumnsOf(saved), (Columns{{1, 10}, {4, 99}}));
    EXPECT_EQ(ColumnsOf(chosen), (Columns{{1, 10}, {4, 99}}));
    // Copies, not shared attributes.
    EXPECT_NE(saved.GetAt(1), chosen.GetAt(1));
}

TEST(CColumnAttributeList, GetColumnAtOutsideTheListGivesZeros) {
    CColumnAttributeList list;
    Fill(list, {{5, 50}, {6, 60}});
    // The indexes lie just outside the valid 1 to 2, and the -9 values show that both outputs are
    // overwritten on failure.
    for (ArrayIndexT index : {0u, 3u}) {
        int32_t id = -9;
        int16_t width = -9;
        EXPECT_FALSE(list.GetColumnAt(index, id, width));
        EXPECT_EQ(id, 0);
        EXPECT_EQ(width, 0);
    }
    int32_t id = 0;
    int16_t width = 0;
    EXPECT_TRUE(list.GetColumnAt(2, id, width));
    EXPECT_EQ(id, 6);
    EXPECT_EQ(width, 60);
    list.RemoveAttribute(1);
    EXPECT_FALSE(list.ContainsColumn(5));
    EXPECT_TRUE(list.ContainsColumn(6));
}

TEST(CDisplaySettingsDispInfo, GoldenBytesAndRoundTrip) {
    CDisplaySettingsDispInfo info;
    info.SetId(12);
    info.GetRecordTypes().InsertItem(-1, 1, "Issues");
    info.GetColumns().InsertItem(-1, 7, "Summary");
    info.GetColumns().SetSelection(1);
    // False is the opposite of the default, so the flag checked after the read must have come from
    // the message.
    info.SetValid(false);
    CNBReqBuffer written;
    ASSERT_TRUE(info.WriteToReqBuffer(written));
    CWireBytes golden;
    golden.L(12)
        .L(1)
        .L(-1)
        .L(1)
        .Str("Issues")  // record types
        .L(0)
        .L(-1)  // filters
        .L(0)
        .L(-1)  // fields
        .L(1)
        .L(1)
        .L(7)
        .Str("Summary")  // columns
        .B(0);
    EXPECT_EQ(WrittenBody(written), golden.Bytes());

    CDisplaySettingsDispInfo read;
    // The message carries an empty filter list, so this item has to be gone afterwards.
    read.GetFilters().InsertItem(-1, 3, "stale");
    CNBReqBuffer in;
    golden.LoadInto(in);
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    EXPECT_EQ(read.GetId(), 12);
    EXPECT_FALSE(read.IsValid());
    EXPECT_EQ(read.GetFilters().GetCount(), 0);
    EXPECT_EQ(read.GetColumns().GetItemId(1), 7);
    EXPECT_EQ(read.GetColumns().GetSelection(), 1);
}

TEST(CDisplaySettingsDispInfo, TruncatedMessageIsRefusedAndReset) {
    CWireBytes bytes;
    bytes.L(12).L(1).L(-1).L(1).Str("Issues").L(5);  // filters announce 5, hold none
    CDisplaySettingsDispInfo info;
    CNBReqBuffer in;
    bytes.LoadInto(in);
    // The id and the record types come before the bad count, so the checks below show that values
    // already read are undone.
    EXPECT_FALSE(info.ReadFromReqBuffer(in));
    EXPECT_EQ(info.GetId(), 0);
    EXPECT_TRUE(info.IsValid());
    EXPECT_EQ(info.GetRecordTypes().GetCount(), 0);
}

}  // namespace
