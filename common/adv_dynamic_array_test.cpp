/*
 * Checks the number array in three areas: its wire form, its comma-separated text, and the set and
 * transfer operations between arrays. The wire tests compare exact bytes and feed in malformed
 * blocks, checking that a refusal leaves both the array and the read position as they were. The
 * others fill small arrays, run one operation and compare the resulting values in order. Many
 * cases use 2-byte items or mixed sizes, where sign extension and cutting to 16 bits show.
 */
#include "common/adv_dynamic_array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "common/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Fill(CAdvDynamicArray& a, std::initializer_list<int32_t> values) {
    for (int32_t v : values) {
        a.AppendItem(static_cast<uint32_t>(v));
    }
}

// A message whose body is the given bytes, positioned to read them.
void Load(CNBReqBuffer& b, const Bytes& body) {
    // The body is appended first and the position then set back to its start, since the reads
    // continue from the current position.
    b.AppendBytes(body.data(), static_cast<int32_t>(body.size()));
    b.RewindToBody();
}

// The third case shows that an empty array still sends its item size, so the reader gets 4 back
// and not 0.
TEST(CAdvDynamicArrayWire, GoldenBytesAndRoundTrip) {
    struct Case {
        uint32_t itemSize;
        std::vector<int32_t> values;
        Bytes wire;
    } cases[] = {
        {2, {1, -1}, {2, 0, 0, 0, 2, 0, 0, 0, 0x01, 0x00, 0xFF, 0xFF}},
        {4, {7, -2}, {4, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
        {4, {}, {4, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        CAdvDynamicArray a(c.itemSize);
        for (int32_t v : c.values) {
            a.AppendItem(static_cast<uint32_t>(v));
        }
        CNBReqBuffer b;
        ASSERT_TRUE(a.WriteToReqBuffer(b));
        // Comparing with fixed bytes pins the layout itself; a round trip alone would still pass
        // if writer and reader changed together.
        EXPECT_EQ(NBBodyBytes(b), c.wire) << c.itemSize;

        b.RewindToBody();
        CAdvDynamicArray back(b);
        EXPECT_EQ(back.GetItemSize(), c.itemSize);
        EXPECT_EQ(Values(back), c.values);
        EXPECT_EQ(b.GetRemaining(), 0);
    }
}

TEST(CAdvDynamicArrayWire, ReadReplacesTheWholeArray) {
    CAdvDynamicArray a(4);
    Fill(a, {10, 20, 30});
    CNBReqBuffer b;
    // Two 2-byte items: 05 00 is 5, and 00 80 is 0x8000 in little-endian order, which reads as
    // -32768.
    Load(b, {2, 0, 0, 0, 2, 0, 0, 0, 0x05, 0x00, 0x00, 0x80});
    ASSERT_TRUE(a.ReadFromReqBuffer(b));
    EXPECT_EQ(a.GetItemSize(), 2u);
    EXPECT_EQ(a.GetCount(), 2u);
    // Exactly 2 items of 2 bytes; nothing remains of the room the three 4-byte items had.
    EXPECT_EQ(a.GetStorageSize(), 4u);
    EXPECT_EQ(Values(a), (std::vector<int32_t>{5, -32768}));
    // The search has to use the new 2-byte size to find the item just read, so nothing is added.
    EXPECT_EQ(a.AddUnique(-32768), 0u);

    CNBReqBuffer none;
    Load(none, {2, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(a.ReadFromReqBuffer(none));
    EXPECT_EQ(a.GetCount(), 0u);
    EXPECT_EQ(a.GetStorageSize(), 0u);
}

// Each body breaks the header in its own way. In "truncated items" the header promises 2 x 4 = 8
// bytes and 4 follow.
TEST(CAdvDynamicArrayWire, HostileHeadersAreRefusedWithoutChange) {
    struct Case {
        const char* what;
        Bytes body;
    } cases[] = {
        {"huge count", {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 2, 0, 0, 0}},
        // 4 x 0x40000001 is 4 in 32 bits, and 4 bytes do follow.
        {"count x size overflows", {4, 0, 0, 0, 0x01, 0, 0, 0x40, 9, 9, 9, 9}},
        // 0x40000000 x 4 is 0 in 32 bits.
        {"size x count overflows", {0, 0, 0, 0x40, 4, 0, 0, 0}},
        {"negative size", {0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 1, 2}},
        {"negative count", {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"count 2^31", {2, 0, 0, 0, 0, 0, 0, 0x80, 1, 2}},
        {"odd item size", {3, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3}},
        {"large item size", {0, 1, 0, 0, 1, 0, 0, 0}},
        {"zero size with a count", {0, 0, 0, 0, 5, 0, 0, 0}},
        {"truncated items", {4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}},
        {"no count", {4, 0, 0, 0}},
        {"short size", {4, 0}},
    };
    for (const auto& c : cases) {
        CAdvDynamicArray a(4);
        Fill(a, {9, 8});
        // How much room the appends reserve is up to the base class, so the size is recorded here
        // and not written as a number.
        const uint32_t storage = a.GetStorageSize();
        CNBReqBuffer b;
        Load(b, c.body);
        EXPECT_FALSE(a.ReadFromReqBuffer(b)) << c.what;
        // The position is back right after the message header, so even the size and count that
        // were read have been handed back.
        EXPECT_EQ(b.GetPosition(), CNBReqBuffer::kHeaderSize) << c.what;
        EXPECT_EQ(a.GetItemSize(), 4u) << c.what;
        EXPECT_EQ(a.GetStorageSize(), storage) << c.what;
        EXPECT_EQ(Values(a), (std::vector<int32_t>{9, 8})) << c.what;
    }
}

TEST(CAdvDynamicArrayWire, MissingArrayMarkerIsConsumedAlone) {
    CAdvDynamicArray a(2);
    Fill(a, {1});
    CNBReqBuffer b;
    Load(b, {0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0});
    EXPECT_FALSE(a.ReadFromReqBuffer(b));
    EXPECT_EQ(Values(a), std::vector<int32_t>{1});
    // The 7 directly after the marker is still unread, which shows that no count was taken along
    // with it.
    EXPECT_EQ(b.ReadLong(), 7);
}

TEST(CAdvDynamicArraySizeless, EmptyBufferGivesAnArrayThatHoldsNothing) {
    CNBReqBuffer empty;
    CAdvDynamicArray a(empty);
    EXPECT_EQ(a.GetItemSize(), 0u);
    // The search finds nothing in a sizeless array, so AddUnique goes on to append; InsertItems
    // refuses that and the result is 0.
    EXPECT_EQ(a.AddUnique(5), 0u);
    EXPECT_FALSE(a.AppendItem(5));
    a.ParseCommaList("1,2");
    EXPECT_EQ(a.GetCount(), 0u);

    // Its wire form reads back as the same sizeless array.
    CNBReqBuffer b;
    ASSERT_TRUE(a.WriteToReqBuffer(b));
    EXPECT_EQ(NBBodyBytes(b), (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
    b.RewindToBody();
    // Starts with item size 4 so that the 0 expected below can only come from the block read.
    CAdvDynamicArray back(4);
    ASSERT_TRUE(back.ReadFromReqBuffer(b));
    EXPECT_EQ(back.GetItemSize(), 0u);

    // Receiving items gives it the sender's size.
    CAdvDynamicArray source(2);
    Fill(source, {-1, 3});
    // CopyFrom empties the array and then appends, and the append takes the source's size because
    // the target has none.
    a.CopyFrom(source);
    EXPECT_EQ(a.GetItemSize(), 2u);
    EXPECT_EQ(Values(a), (std::vector<int32_t>{-1, 3}));
}

// In 2-byte items 65537 is 0x10001 and keeps its low half, 1, while 40000 exceeds 32767 and wraps
// to -25536. The lone space at the end of the second text is a piece without digits and gives 0,
// unlike the empty pieces, which are skipped.
TEST(CAdvDynamicArrayText, ParseCommaList) {
    struct Case {
        uint32_t itemSize;
        const char* text;
        std::vector<int32_t> expected;
    } cases[] = {
        {4, ",5,,7,", {5, 7}},
        {4, " -3, +4,x,12abc, ", {-3, 4, 0, 12, 0}},
        {2, "65537,-1,40000", {1, -1, 40000 - 65536}},
        {4, "", {}},
        {4, nullptr, {}},
        {4, ",,,", {}},
    };
    for (const auto& c : cases) {
        CAdvDynamicArray a(c.itemSize);
        // An item already present shows that parsing appends and does not replace.
        Fill(a, {42});
        a.ParseCommaList(c.text);
        std::vector<int32_t> expected{42};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Values(a), expected) << (c.text ? c.text : "(null)");
    }
}

TEST(CAdvDynamicArrayText, FormatCommaListAppends) {
    CAdvDynamicArray a(4);
    CNBString s("ids=");
    // An empty array adds nothing, not even a comma.
    a.FormatCommaList(s);
    EXPECT_EQ(std::string(s.GetText()), "ids=");
    Fill(a, {3, 1, 2});
    a.FormatCommaList(s);
    EXPECT_EQ(std::string(s.GetText()), "ids=3,1,2");

    CAdvDynamicArray shorts(2);
    Fill(shorts, {-1, 7});
    CNBString t;
    shorts.FormatCommaList(t);
    EXPECT_EQ(std::string(t.GetText()), "-1,7");
}

TEST(CAdvDynamicArraySets, AddUniqueComparesItemBytes) {
    CAdvDynamicArray a(2);
    EXPECT_EQ(a.AddUnique(-1), 1u);
    EXPECT_EQ(a.AddUnique(65535), 0u);  // the same two bytes
    EXPECT_EQ(a.AddUnique(4), 2u);
    EXPECT_EQ(a.FindValue(4), 2u);

    CAdvDynamicArray other(2);
    Fill(other, {4, 9, 9, 10});
    // Of {4, 9, 9, 10} the 4 is already present and the second 9 meets the first one just added,
    // so two go in.
    EXPECT_EQ(a.AddUniqueAll(&other), 2);
    EXPECT_EQ(a.AddUniqueAll(nullptr), 0);
    EXPECT_EQ(Values(a), (std::vector<int32_t>{-1, 4, 9, 10}));
}

TEST(CAdvDynamicArraySets, MakeSameAsKeepsCommonItemsInPlace) {
    CAdvDynamicArray a(4);
    Fill(a, {1, 2, 3, 4});
    CAdvDynamicArray other(4);
    Fill(other, {4, 5, 2, 6});
    a.MakeSameAs(&other);
    // 2 stays ahead of 4 as in the original array, although the other lists 4 first; 5 and 6
    // follow in the other's order.
    EXPECT_EQ(Values(a), (std::vector<int32_t>{2, 4, 5, 6}));

    a.MakeSameAs(nullptr);
    a.MakeSameAs(&a);
    EXPECT_EQ(Values(a), (std::vector<int32_t>{2, 4, 5, 6}));

    CAdvDynamicArray empty(4);
    a.MakeSameAs(&empty);
    EXPECT_EQ(a.GetCount(), 0u);
}

TEST(CAdvDynamicArraySets, CopyAndAppendKeepValuesAcrossSizes) {
    CAdvDynamicArray shorts(2);
    Fill(shorts, {-1, 5, 5});
    CAdvDynamicArray longs(4);
    Fill(longs, {100});

    longs.AppendAll(shorts);
    // Sign-extended, not the zero-extended 65535.
    EXPECT_EQ(Values(longs), (std::vector<int32_t>{100, -1, 5, 5}));

    // The array grows while it is being read, so the count has to be fixed at 4 beforehand for the
    // result to be 8.
    longs.AppendAll(longs);
    EXPECT_EQ(longs.GetCount(), 8u);

    // Copying empties the target first, so without the check for itself this would lose the items.
    longs.CopyFrom(longs);
    EXPECT_EQ(longs.GetCount(), 8u);
    longs.CopyFrom(shorts);
    EXPECT_EQ(Values(longs), (std::vector<int32_t>{-1, 5, 5}));
    // A target that already has a size keeps it; the 2-byte values were widened on the way in.
    EXPECT_EQ(longs.GetItemSize(), 4u);
}

TEST(CAdvDynamicArraySets, TakeFromMovesTheStorageAndEmptiesTheOther) {
    CAdvDynamicArray from(4);
    Fill(from, {7, -3, 9});
    // The address is noted before the move; finding it in the target afterwards proves that the
    // block changed hands without a copy.
    const void* block = from.GetItemAddress(1);
    CAdvDynamicArray to(4);
    Fill(to, {1});

    to.TakeFrom(from);
    EXPECT_EQ(Values(to), (std::vector<int32_t>{7, -3, 9}));
    EXPECT_EQ(to.GetItemAddress(1), block);
    EXPECT_EQ(from.GetCount(), 0u);
    EXPECT_EQ(from.GetItemAddress(1), nullptr);
    // Both stay usable.
    from.AppendItem(5);
    to.AppendItem(6);
    EXPECT_EQ(Values(from), (std::vector<int32_t>{5}));
    EXPECT_EQ(Values(to), (std::vector<int32_t>{7, -3, 9, 6}));

    // Without the check for itself, the array would end by clearing its own storage.
    to.TakeFrom(to);
    EXPECT_EQ(Values(to), (std::vector<int32_t>{7, -3, 9, 6}));
}

// The three cases take different paths. Sizes 2 and 4 differ, so the values are copied one by one;
// the sizeless array first takes size 2 and can then receive the block itself; the kept-sorted one
// copies so that each item finds its place.
TEST(CAdvDynamicArraySets, TakeFromGivesWhatCopyFromGives) {
    struct Case {
        const char* name;
        uint32_t fromSize;
        uint32_t toSize;
        bool keepSorted;
        std::vector<int32_t> expected;
        uint32_t expectedSize;
    };
    // From an array of {5, -1, 3}.
    const Case cases[] = {
        {"wider items are sign-extended", 2, 4, false, {5, -1, 3}, 4},
        {"a sizeless array takes the size", 2, 0, false, {5, -1, 3}, 2},
        {"a kept-sorted array sorts what it takes", 4, 4, true, {-1, 3, 5}, 4},
    };
    for (const Case& c : cases) {
        CAdvDynamicArray from(c.fromSize);
        Fill(from, {5, -1, 3});
        CAdvDynamicArray to(c.toSize);
        to.SetAutoSort(c.keepSorted);
        to.TakeFrom(from);
        EXPECT_EQ(Values(to), c.expected) << c.name;
        EXPECT_EQ(to.GetItemSize(), c.expectedSize) << c.name;
        EXPECT_EQ(from.GetCount(), 0u) << c.name;
    }

    // A walk over the other sees it emptied.
    CAdvDynamicArray from(4);
    Fill(from, {8, 9});
    CAdvDynamicArray to(4);
    {
        // An open walk rules out moving the block, so the items are copied and the source is then
        // emptied item-wise.
        LArrayCursor walk(from);
        uint32_t item = 0;
        ASSERT_TRUE(walk.Next(&item));
        to.TakeFrom(from);
        // One of two items has been visited, so this would succeed if the source still held 9.
        EXPECT_FALSE(walk.Next(&item));
    }
    EXPECT_EQ(Values(to), (std::vector<int32_t>{8, 9}));
}

}  // namespace
