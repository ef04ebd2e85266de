/*
 * Checks the pop-up, list-box and field-keyed carriers by filling them through their public calls
 * and comparing what they hold, or the bytes they write, with values spelled out by hand. Wire
 * tests build bodies with L and Cat, load them with LoadDropdownBody and read them into a carrier;
 * the malformed bodies go into carriers that already hold something, so a partial read would show.
 * Items and Rows flatten a carrier into plain values, so one comparison covers count, order and
 * contents. The batch-fill tests spell out no order: they compare a batch with one-by-one
 * insertion over a table that pop-ups and list boxes share. Each test makes its own carriers and
 * buffers, so the tests do not depend on their order.
 */
#include "common/dropdown_data.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/archive.h"
#include "common/req_buffer.h"
#include "common/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Item = std::pair<int32_t, std::string>;
using Row = std::tuple<int32_t, int16_t, std::string>;

// Puts raw bytes into the message as its body and moves the read position to their start, so the
// next read sees the first of them.
void LoadDropdownBody(CNBReqBuffer& b, const Bytes& body) {
    // An empty vector may answer a null data pointer, so nothing is appended for the empty-message
    // cases; the rewind is still done.
    if (!body.empty()) {
        b.AppendBytes(body.data(), static_cast<int32_t>(body.size()));
    }
    b.RewindToBody();
}

// Little-endian int32, for building malformed messages.
Bytes L(int32_t v) {
    // The shifts work on the unsigned value, so a negative number gives its two's complement
    // bytes: -2 becomes FE FF FF FF.
    auto u = static_cast<uint32_t>(v);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

// Joins fields into one body. A part may be an L value of four bytes or a braced list of single
// bytes, so {'x'} adds one byte and {0, 0} an int16 of zero.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// Reads through GetItem with 1-based indexes. A refused index fails the test but still adds a row
// with id 0 and an empty text, so the comparison that follows shows where it happened.
std::vector<Item> Items(const CNBDropdownData& d) {
    std::vector<Item> items;
    for (int32_t i = 1; i <= d.GetCount(); ++i) {
        int32_t id = 0;
        CNBString text;
        EXPECT_TRUE(d.GetItem(i, &id, &text));
        items.emplace_back(id, Text(text));
    }
    return items;
}

// The list-box counterpart of Items, with the kind between id and text as on the wire.
std::vector<Row> Rows(const CNBListboxData& d) {
    std::vector<Row> rows;
    for (int32_t i = 1; i <= d.GetCount(); ++i) {
        int32_t id = 0;
        int16_t kind = 0;
        CNBString text;
        EXPECT_TRUE(d.GetItem(i, &id, &kind, &text));
        rows.emplace_back(id, kind, Text(text));
    }
    return rows;
}

// ---------------------------------------------------------------- CNBDropdownData

TEST(CNBDropdownDataWire, GoldenBytesBothWays) {
    // The null text must be written as length 0 with no bytes after it, and the negative id as its
    // two's complement. Selection 2 is 1-based and so means the item with id -2.
    CNBDropdownData d;
    d.InsertItem(-1, 7, "ab");
    d.InsertItem(-1, -2, nullptr);
    d.SetSelection(2);
    CNBReqBuffer b;
    ASSERT_TRUE(d.WriteToReqBuffer(b));
    const Bytes golden = {
        0x02, 0x00, 0x00, 0x00,                          // count
        0x02, 0x00, 0x00, 0x00,                          // selection
        0x07, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // id 7, text of 2 bytes
        0x61, 0x62,                                      // "ab"
        0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,  // id -2, empty text
    };
    EXPECT_EQ(NBBodyBytes(b), golden);

    // The reader gets the hand-written bytes and not the writer's output, so a mistake made alike
    // in both directions cannot cancel out.
    CNBReqBuffer in;
    LoadDropdownBody(in, golden);
    CNBDropdownData read;
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    EXPECT_EQ(Items(read), (std::vector<Item>{{7, "ab"}, {-2, ""}}));
    EXPECT_EQ(read.GetSelection(), 2);
    // Nothing may be left over: in a longer message the next field starts right here.
    EXPECT_EQ(in.GetRemaining(), 0);
}

TEST(CNBDropdownDataWire, RoundTripCloneAndCopyTo) {
    CNBDropdownData d;
    // The ids cover both ends of the int32 range and 0, which is a valid id although GetItemId
    // also answers 0 for a missing item.
    d.InsertItem(-1, INT32_MIN, "first");
    // The explicit length keeps the zero byte inside the text. Code that measured the text up to
    // its first zero would turn these 3 bytes into 1.
    CNBString withNul("a\0b", 3);
    d.AppendItemString(INT32_MAX, &withNul);
    d.AppendItemString(0, nullptr);
    d.SetSelection(3);
    const std::vector<Item> expected = {
        {INT32_MIN, "first"}, {INT32_MAX, std::string("a\0b", 3)}, {0, ""}};

    // The same buffer is written and then rewound, since reading has to start at the beginning of
    // the body.
    CNBReqBuffer b;
    d.WriteToReqBuffer(b);
    b.RewindToBody();
    CNBDropdownData read;
    ASSERT_TRUE(read.ReadFromReqBuffer(b));
    EXPECT_EQ(Items(read), expected);
    EXPECT_EQ(read.GetSelection(), 3);

    std::unique_ptr<CNBDropdownData> clone = d.Clone();
    EXPECT_EQ(Items(*clone), expected);
    EXPECT_EQ(clone->GetSelection(), 3);
    // The copy owns its texts.
    d.SetItemText(1, "changed");
    EXPECT_EQ(Text(*clone->GetItemTextPtr(1)), "first");

    // The target starts with an item and a selection of its own, so a copy that appended would
    // give 4 items instead of 3.
    CNBDropdownData target;
    target.InsertItem(-1, 99, "old");
    target.SetSelection(1);
    ASSERT_TRUE(d.CopyTo(target));
    EXPECT_EQ(target.GetCount(), 3);
    EXPECT_EQ(target.FindIndexById(99), 0);
    EXPECT_EQ(target.GetSelection(), 3);

    // A copy onto itself keeps its items.
    ASSERT_TRUE(d.CopyTo(d));
    EXPECT_EQ(d.GetCount(), 3);
}

TEST(CNBDropdownDataWire, ReadAppendsAndTakesSelection) {
    CNBDropdownData d;
    d.InsertItem(-1, 1, "kept");
    CNBReqBuffer b;
    // The body is count 1, selection 1, id 2, then a text of length 1. The selection is taken as
    // it was sent and not shifted past the items already held, so afterwards it points at "kept"
    // and not at "x".
    LoadDropdownBody(b, Cat({L(1), L(1), L(2), L(1), {'x'}}));
    ASSERT_TRUE(d.ReadFromReqBuffer(b));
    EXPECT_EQ(Items(d), (std::vector<Item>{{1, "kept"}, {2, "x"}}));
    EXPECT_EQ(d.GetSelection(), 1);
}

TEST(CNBDropdownDataWire, MissingCarrierReadsOnlyItsCount) {
    CNBReqBuffer b;
    // A null carrier is written as the count -1 alone, without a selection. The 55 behind it
    // stands for the next field of the message and shows how far the reader went.
    b.WriteDropdownData(nullptr);
    b.WriteLong(55);
    EXPECT_EQ(NBBodyBytes(b), Cat({L(-1), L(55)}));
    b.RewindToBody();
    CNBDropdownData d;
    d.InsertItem(-1, 1, "kept");
    d.SetSelection(1);
    EXPECT_FALSE(d.ReadFromReqBuffer(b));
    EXPECT_EQ(b.ReadLong(), 55);  // the selection slot was not consumed
    EXPECT_EQ(Items(d), (std::vector<Item>{{1, "kept"}}));
    EXPECT_EQ(d.GetSelection(), 1);
}

TEST(CNBDropdownDataWire, BadInputChangesNothing) {
    struct Case {
        const char* name;
        Bytes body;
    };
    // Several cases fail only after a good first item, which must not stay behind. In "second item
    // cut off" 18 bytes follow the selection: an id, a length, 8 letters and 2 stray bytes. Two
    // empty items need 16, so the count looks plausible and the fault appears only when the second
    // id is read.
    const Case cases[] = {
        {"empty message", {}},
        {"count without selection", L(0)},
        {"negative count", Cat({L(-2), L(0)})},
        {"count larger than message", Cat({L(1000), L(0), L(5), L(0)})},
        {"huge count", Cat({L(INT32_MAX), L(0)})},
        {"text longer than message", Cat({L(2), L(0), L(5), L(0), L(6), L(5), {'a', 'b'}})},
        {"negative text count", Cat({L(1), L(0), L(5), L(-3)})},
        {"second item cut off", Cat({L(2), L(0), L(5), L(8), Bytes(8, 'a'), {0x06, 0x00}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBDropdownData d;
        d.InsertItem(-1, 1, "kept");
        d.SetSelection(1);
        CNBReqBuffer b;
        LoadDropdownBody(b, c.body);
        EXPECT_FALSE(d.ReadFromReqBuffer(b));
        EXPECT_EQ(Items(d), (std::vector<Item>{{1, "kept"}}));
        EXPECT_EQ(d.GetSelection(), 1);

        // The first read has used up its buffer, so the same body is loaded afresh for the call
        // that creates its own carrier.
        CNBReqBuffer again;
        LoadDropdownBody(again, c.body);
        // A pointer value that is neither null nor a real object, and is never followed. Only if
        // the call itself stores null can the check below pass.
        CNBDropdownData* created = reinterpret_cast<CNBDropdownData*>(1);
        again.ReadNewDropdownData(&created);
        EXPECT_EQ(created, nullptr);
    }
}

TEST(CNBDropdownDataItems, InsertPositionsAndSelectionFollowItsItem) {
    CNBDropdownData d;
    d.InsertItem(-1, 2, "b");
    d.InsertItem(0, 3, "c");   // not a position: appends
    d.InsertItem(99, 4, "d");  // past the end: appends
    // A real position answers the index asked for and pushes the later items up by one.
    EXPECT_EQ(d.InsertItem(1, 1, "a"), 1);
    EXPECT_EQ(Items(d), (std::vector<Item>{{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}));

    // The selection is index 3 here. Inserting at 2 must move it to 4, removing that item must
    // bring it back to 3, and removing the item behind it must leave it alone. The checks ask for
    // the id, so they hold only if the selection moved with its item.
    d.SetSelection(d.FindIndexById(3));
    d.InsertItem(2, 9, "before");
    EXPECT_EQ(d.GetItemId(d.GetSelection()), 3);
    d.RemoveItem(d.FindIndexById(9));
    EXPECT_EQ(d.GetItemId(d.GetSelection()), 3);
    d.RemoveItem(d.FindIndexById(4));  // after the selection
    EXPECT_EQ(d.GetItemId(d.GetSelection()), 3);
    // With the selected item gone the selection becomes -1; it does not pass to a neighbour.
    d.RemoveItem(d.GetSelection());
    EXPECT_EQ(d.GetSelection(), -1);
    EXPECT_EQ(Items(d), (std::vector<Item>{{1, "a"}, {2, "b"}}));

    d.SetSelection(1);
    d.RemoveAll();
    EXPECT_EQ(d.GetCount(), 0);
    EXPECT_EQ(d.GetSelection(), -1);
}

TEST(CNBDropdownDataItems, BadIndexesTouchNothing) {
    CNBDropdownData d;
    d.InsertItem(-1, 1, "a");
    d.InsertItem(-1, 2, "b");
    // INT32_MAX is the array's own "last item" marker and must not act as one.
    for (int32_t index : {0, -1, 3, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(index);
        // Preset values show that a refused GetItem leaves its outputs unwritten, so a caller's
        // defaults survive.
        int32_t id = 77;
        CNBString text("untouched");
        EXPECT_FALSE(d.GetItem(index, &id, &text));
        EXPECT_EQ(id, 77);
        EXPECT_EQ(Text(text), "untouched");
        EXPECT_EQ(d.GetItemId(index), 0);
        EXPECT_EQ(d.GetItemTextPtr(index), nullptr);
        EXPECT_FALSE(d.SetItemText(index, "x"));
        d.RemoveItem(index);
    }
    EXPECT_EQ(Items(d), (std::vector<Item>{{1, "a"}, {2, "b"}}));
    // With both outputs null GetItem still answers whether the item exists.
    EXPECT_TRUE(d.GetItem(2, nullptr, nullptr));
    // A null text on a valid index empties the item's text and counts as success.
    EXPECT_TRUE(d.SetItemText(2, nullptr));
    EXPECT_EQ(Text(*d.GetItemTextPtr(2)), "");
}

TEST(CNBDropdownDataItems, FindGivesTheLastMatch) {
    CNBDropdownData d;
    d.InsertItem(-1, 5, "Open");
    d.InsertItem(-1, 6, "closed");
    d.InsertItem(-1, 5, "OPEN");
    // Id 5 is held at 1 and 3, so 3 shows that the later item wins.
    EXPECT_EQ(d.FindIndexById(5), 3);
    EXPECT_EQ(d.FindIndexById(6), 2);
    EXPECT_EQ(d.FindIndexById(7), 0);
    EXPECT_EQ(d.FindIndexByCText("open"), 3);
    EXPECT_EQ(d.FindIndexByText(CNBString("CLOSED")), 2);
    // A prefix is no match; the whole text must agree apart from case.
    EXPECT_EQ(d.FindIndexByCText("ope"), 0);
    EXPECT_EQ(d.FindIndexByCText(nullptr), 0);

    CNBString text("untouched");
    EXPECT_TRUE(d.GetTextForId(5, text));
    // The lookup by id follows the same last-match rule, so it gives the text of item 3 and not
    // that of item 1.
    EXPECT_EQ(Text(text), "OPEN");
    EXPECT_FALSE(d.GetTextForId(7, text));
}

TEST(CNBDropdownDataItems, CodeIdIsLookedUpByteReversed) {
    CNBDropdownData d;
    d.InsertItem(-1, 0x64636261, "code");  // "abcd" read little-endian
    d.InsertItem(-1, 0x61626364, "plain");
    CNBString text;
    // Reversing the bytes of 0x61626364 gives 0x64636261, the first item's id. The second item
    // carries the unreversed value, so a lookup that forgot the swap would answer "plain".
    ASSERT_TRUE(d.GetTextForCodeId(0x61626364, text));
    EXPECT_EQ(Text(text), "code");
    EXPECT_FALSE(d.GetTextForCodeId(0x01020304, text));
}

TEST(CNBDropdownDataItems, AddItemSortedIgnoresCaseAndPutsEqualsAfter) {
    // Ids give the order expected; texts arrive out of order.
    const std::vector<Item> adds = {
        {30, "Mango"},  {10, "apple"}, {50, "zebra"}, {31, "mango"},
        {20, "Banana"}, {11, "APPLE"}, {40, "Peach"}, {32, "MANGO"},
    };
    CNBDropdownData d;
    for (const Item& a : adds) {
        d.AddItemSorted(a.first, a.second.c_str());
    }
    std::vector<int32_t> ids;
    for (const Item& item : Items(d)) {
        ids.push_back(item.first);
    }
    // The ids 30, 31 and 32 are one text in three spellings and must stay in the order they were
    // added, as must 10 and 11.
    EXPECT_EQ(ids, (std::vector<int32_t>{10, 11, 20, 30, 31, 32, 40, 50}));
    EXPECT_EQ(d.AddItemSorted(1, nullptr), 1);  // a missing text sorts as empty
}

// A batch fill must give exactly the order AddItemSorted of each in turn
// gives. Texts are Windows-1252: case folds only within the code page's pairs.
struct SortedFillCase {
    const char* name;
    std::vector<const char*> held;   // put in first, at the end in this order
    std::vector<const char*> added;  // then one batch; ids are 100 + position
};

// The characters [, _ and ` lie between Z and a, so their place depends on which way case is
// folded, and both fills must fold alike. In Windows-1252 0xFF pairs with 0x9F, and 0xF7 and 0xD7
// differ by 0x20 without being a pair, so folding by a fixed offset would misplace them.
const SortedFillCase kSortedFillCases[] = {
    {"equal keys in every case keep their order",
     {},
     {"mango", "MANGO", "Mango", "apple", "APPLE"}},
    {"a prefix sorts first", {}, {"abc", "ab", "a", "AB", "abcd", ""}},
    {"underscore folds after the upper-case letters", {}, {"_x", "b", "B", "[", "a", "`"}},
    {"code-page letters fold by their pairs",
     {},
     {"\xE9mile", "\xC9MILE", "emile", "\xFF", "\x9F", "\xE0", "\xC0", "z"}},
    {"bytes without a case partner keep their place",
     {},
     {"\xF7", "\xD7", "\xDF", "\xFE", "\xDE", "~", "\x80", "\xA0", "\xB5"}},
    {"null and empty texts sort alike first", {}, {"b", nullptr, "", "a", nullptr}},
    {"new items go after held equals", {"alpha", "Beta", "gamma"}, {"ALPHA", "beta", "a", "zeta"}},
    {"held items out of order", {"zed", "Not set", "b", "m"}, {"n", "a", "z", "b", "Zed", "c"}},
    {"nothing to add", {"b", "a"}, {}},
};

// Appends instead of sorting, so a case can start from held items that are out of order. Their ids
// run from 1 and stay clear of the batch ids from 100.
void PutHeld(const SortedFillCase& c, CNBDropdownData& d) {
    for (size_t i = 0; i < c.held.size(); ++i) {
        d.InsertItem(-1, static_cast<int32_t>(i + 1), c.held[i]);
    }
}

// The reference order: one AddItemSorted call for each text, in the order of the table.
std::vector<Item> FilledOneByOne(const SortedFillCase& c) {
    CNBDropdownData d;
    PutHeld(c, d);
    for (size_t i = 0; i < c.added.size(); ++i) {
        d.AddItemSorted(100 + static_cast<int32_t>(i), c.added[i]);
    }
    return Items(d);
}

// Starts from the same held items and gives the same ids as FilledOneByOne, so the two results can
// be compared directly.
std::vector<Item> FilledInOneBatch(const SortedFillCase& c) {
    CNBDropdownData d;
    PutHeld(c, d);
    CNBSortedItems items;
    for (size_t i = 0; i < c.added.size(); ++i) {
        items.Add(100 + static_cast<int32_t>(i), c.added[i]);
    }
    EXPECT_TRUE(d.AddItemsSorted(items));
    // The fill uses the batch up, so adding it a second time would insert nothing.
    EXPECT_EQ(items.GetCount(), 0u);
    return Items(d);
}

TEST(CNBDropdownDataItems, BatchFillGivesTheOneByOneOrder) {
    for (const SortedFillCase& c : kSortedFillCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FilledInOneBatch(c), FilledOneByOne(c));
    }
}

// Enough equal keys that the sort does more than insertion on short runs.
TEST(CNBDropdownDataItems, BatchFillKeepsManyEqualsInOrder) {
    const char* const kTexts[] = {"b", "A", "a", "B", "\xE9", "\xC9", "c"};
    SortedFillCase c{"many equals", {"a", "b"}, {}};
    for (int i = 0; i < 300; ++i) {
        // 5 and 7 have no common factor, so the index visits all seven texts (0, 5, 3, 1, 6, 4, 2)
        // before it repeats. Over 300 items each text comes up 42 or 43 times, and the distinct
        // ids show whether equal texts kept their order.
        c.added.push_back(kTexts[(i * 5) % 7]);
    }
    EXPECT_EQ(FilledInOneBatch(c), FilledOneByOne(c));
}

TEST(CNBDropdownDataItems, BatchFillKeepsTheSelectedItemSelected) {
    // The merged order is a, m, n, x. The selected "x" moves from index 2 to 4, since one new item
    // goes before "m" and the other between "m" and "x".
    CNBDropdownData d;
    d.AddItemSorted(1, "m");
    d.AddItemSorted(2, "x");
    d.SetSelection(2);  // "x"
    CNBSortedItems items;
    items.Add(3, "a");
    items.Add(4, "n");
    ASSERT_TRUE(d.AddItemsSorted(items));
    EXPECT_EQ(d.GetItemId(d.GetSelection()), 2);
    EXPECT_EQ(d.GetSelection(), 4);
}

TEST(CNBDropdownDataItems, ReplaceInTextsEveryOccurrence) {
    CNBDropdownData d;
    d.InsertItem(-1, 1, "%u and %u");
    d.InsertItem(-1, 2, "none");
    d.ReplaceInTexts("%u", "Kim");
    EXPECT_EQ(Items(d), (std::vector<Item>{{1, "Kim and Kim"}, {2, "none"}}));
    // An empty or null token matches nothing, so both calls leave the texts as they are.
    d.ReplaceInTexts("", "x");
    d.ReplaceInTexts(nullptr, "x");
    EXPECT_EQ(Items(d), (std::vector<Item>{{1, "Kim and Kim"}, {2, "none"}}));
}

// ---------------------------------------------------------------- CNBDropdownDataList

TEST(CNBDropdownDataListWire, GoldenBytesRoundTripAndMissingSlot) {
    CNBDropdownDataList list;
    auto first = std::make_unique<CNBDropdownData>();
    first->InsertItem(-1, 3, "z");
    list.Append(std::move(first));
    list.AppendItem(0);  // a slot without a carrier, through the base list
    list.Append(std::make_unique<CNBDropdownData>());

    CNBReqBuffer b;
    // The false answer tells of the empty slot, but the body stays readable: the count is 2 for
    // three slots, in step with the carriers that follow it.
    EXPECT_FALSE(list.WriteToReqBuffer(b));  // reports the missing slot, still writes the rest
    const Bytes golden = {
        0x02, 0x00, 0x00, 0x00,                          // carriers written
        0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,  // count 1, no selection
        0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // id 3, text of 1 byte
        0x7A,                                            // "z"
        0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,  // empty carrier
    };
    EXPECT_EQ(NBBodyBytes(b), golden);

    b.RewindToBody();
    CNBDropdownDataList read;
    // The list already holds a carrier, so the two that are read must arrive at indexes 2 and 3.
    read.Append(std::make_unique<CNBDropdownData>());
    ASSERT_TRUE(read.ReadFromReqBuffer(b));
    ASSERT_EQ(read.GetCount(), 3u);
    EXPECT_EQ(Items(*read.GetAt(2)), (std::vector<Item>{{3, "z"}}));
    EXPECT_EQ(read.GetAt(3)->GetCount(), 0);
}

// Peers write a carrier they hold none of as the count -1.
TEST(CNBDropdownDataListWire, AbsentCarrierHoldsItsPlace) {
    CNBReqBuffer b;
    // The first carrier is only its count -1, with no selection behind it; the second starts right
    // after. It becomes an empty carrier instead of being skipped, so the later one keeps index 2.
    LoadDropdownBody(b, Cat({L(2), L(-1), L(1), L(1), L(3), L(1), {'z'}}));
    CNBDropdownDataList list;
    ASSERT_TRUE(list.ReadFromReqBuffer(b));
    EXPECT_EQ(b.GetRemaining(), 0);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAt(1)->GetCount(), 0);
    EXPECT_EQ(Items(*list.GetAt(2)), (std::vector<Item>{{3, "z"}}));
}

TEST(CNBDropdownDataListWire, BadInputAddsNothing) {
    // The smallest carrier written with a selection: no items, nothing selected, 8 bytes.
    const Bytes good = Cat({L(0), L(-1)});
    // A count of 3 cannot fit in 8 bytes, since even an absent carrier takes 4. In the last case
    // the first carrier is complete and the second ends after its item's id, so the list must also
    // let go of what it has already read.
    const std::pair<const char*, Bytes> cases[] = {
        {"missing list", L(-1)},
        {"empty message", {}},
        {"count larger than message", Cat({L(3), good})},
        {"second carrier cut off", Cat({L(2), good, L(1), L(0), L(4)})},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        CNBDropdownDataList list;
        list.Append(std::make_unique<CNBDropdownData>());
        CNBReqBuffer b;
        LoadDropdownBody(b, body);
        EXPECT_FALSE(list.ReadFromReqBuffer(b));
        EXPECT_EQ(list.GetCount(), 1u);
    }
}

// ---------------------------------------------------------------- CNBListboxData

TEST(CNBListboxDataWire, GoldenBytesBothWays) {
    // A list box sends no selection, so rows follow the count directly. The bytes of 0x01020304
    // and 0x0102 all differ within each number, which makes a wrong byte order visible.
    CNBListboxData d;
    d.InsertItem(-1, 5, -1, "x");
    d.InsertItem(-1, 0x01020304, 0x0102, nullptr);
    CNBReqBuffer b;
    ASSERT_TRUE(d.WriteToReqBuffer(b));
    const Bytes golden = {
        0x02, 0x00, 0x00, 0x00,              // count
        0x05, 0x00, 0x00, 0x00, 0xFF, 0xFF,  // id 5, kind -1
        0x01, 0x00, 0x00, 0x00, 0x78,        // "x"
        0x04, 0x03, 0x02, 0x01, 0x02, 0x01,  // id, kind 0x0102
        0x00, 0x00, 0x00, 0x00,              // empty text
    };
    EXPECT_EQ(NBBodyBytes(b), golden);

    CNBReqBuffer in;
    LoadDropdownBody(in, golden);
    CNBListboxData read;
    read.InsertItem(-1, 9, 9, "kept");
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    EXPECT_EQ(Rows(read),
              (std::vector<Row>{{9, 9, "kept"}, {5, -1, "x"}, {0x01020304, 0x0102, ""}}));
}

TEST(CNBListboxDataWire, BadInputChangesNothing) {
    // In "second row cut off" the first row takes 16 bytes and the second has only its 4-byte id.
    // These 20 bytes are just what two empty rows need, so the count passes for plausible and the
    // read fails inside the second row.
    const std::pair<const char*, Bytes> cases[] = {
        {"missing carrier", L(-1)},
        {"empty message", {}},
        {"negative count", L(-5)},
        // Room for a dropdown item (8 bytes) but not a list-box row (10).
        {"count larger than message", Cat({L(1), L(1), L(0)})},
        {"text longer than message", Cat({L(1), L(1), {0, 0}, L(9), {'a'}})},
        {"second row cut off", Cat({L(2), L(1), {0, 0}, L(6), Bytes(6, 'a'), L(2)})},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        CNBListboxData d;
        d.InsertItem(-1, 1, 2, "kept");
        CNBReqBuffer b;
        LoadDropdownBody(b, body);
        EXPECT_FALSE(d.ReadFromReqBuffer(b));
        EXPECT_EQ(Rows(d), (std::vector<Row>{{1, 2, "kept"}}));
    }
}

TEST(CNBListboxDataItems, InsertSortedGetAndRemoveAll) {
    CNBListboxData d;
    // "Beta" is added after "beta" and equals it apart from case, so it goes behind it; "ALPHA"
    // then moves both back by one.
    d.AddItemSorted(2, 20, "beta");
    d.AddItemSorted(3, 30, "Beta");
    d.AddItemSorted(1, 10, "ALPHA");
    CNBString withNul("g\0h", 3);
    // AddTextItem appends without sorting, and the zero byte inside the text must survive.
    EXPECT_EQ(d.AddTextItem(4, 40, &withNul), 4);
    EXPECT_EQ(d.AddTextItem(5, 50, nullptr), 5);
    EXPECT_EQ(d.InsertItem(1, 0, 0, "front"), 1);
    // A taken text keeps its bytes and leaves its source empty.
    d.Reserve(1);
    CNBString taken("t\0k", 3);
    // Six rows are held by now, including the one put in front, so the taken text becomes row 7.
    EXPECT_EQ(d.TakeTextItem(6, 60, taken), 7);
    EXPECT_TRUE(taken.IsEmpty());
    EXPECT_EQ(Rows(d), (std::vector<Row>{{0, 0, "front"},
                                         {1, 10, "ALPHA"},
                                         {2, 20, "beta"},
                                         {3, 30, "Beta"},
                                         {4, 40, std::string("g\0h", 3)},
                                         {5, 50, ""},
                                         {6, 60, std::string("t\0k", 3)}}));
    ASSERT_NE(d.GetItemTextPtr(2), nullptr);
    EXPECT_STREQ(d.GetItemTextPtr(2)->GetText(), "ALPHA");
    EXPECT_EQ(d.GetItemTextPtr(8), nullptr);

    int16_t kind = 0;
    EXPECT_TRUE(d.GetItem(3, nullptr, &kind, nullptr));
    EXPECT_EQ(kind, 20);
    // Seven rows are held, so 8 is the first index past the end.
    for (int32_t index : {0, -1, 8, INT32_MAX}) {
        EXPECT_FALSE(d.GetItem(index, nullptr, &kind, nullptr)) << index;
    }
    d.RemoveAll();
    EXPECT_EQ(d.GetCount(), 0);
}

TEST(CNBListboxDataItems, BatchFillGivesTheOneByOneOrderWithKinds) {
    for (const SortedFillCase& c : kSortedFillCases) {
        SCOPED_TRACE(c.name);
        CNBListboxData single;
        CNBListboxData batch;
        CNBSortedItems items;
        for (size_t i = 0; i < c.held.size(); ++i) {
            const auto id = static_cast<int32_t>(i + 1);
            // Kinds are computed from the ids, -id for held rows and id * 3 for added ones. A kind
            // that lost its row during the merge would therefore no longer fit the id beside it.
            single.InsertItem(-1, id, static_cast<int16_t>(-id), c.held[i]);
            batch.InsertItem(-1, id, static_cast<int16_t>(-id), c.held[i]);
        }
        for (size_t i = 0; i < c.added.size(); ++i) {
            const auto id = 100 + static_cast<int32_t>(i);
            single.AddItemSorted(id, static_cast<int16_t>(id * 3), c.added[i]);
            // Copied and taken texts sort alike.
            if (i % 2 == 0) {
                items.Add(id, c.added[i], static_cast<int16_t>(id * 3));
            } else {
                // Positions with an odd index hand over a string's buffer. In the case with null
                // texts position 1 is null, so a string built from null must sort just like a null
                // passed to Add.
                CNBString text(c.added[i]);
                items.Take(id, text, static_cast<int16_t>(id * 3));
            }
        }
        EXPECT_TRUE(batch.AddItemsSorted(items));
        EXPECT_EQ(Rows(batch), Rows(single));
    }
}

TEST(CNBListboxDataItems, ReplaceInTextsWholeTextOnly) {
    struct Case {
        bool wholeTextOnly;
        std::vector<std::string> expected;
    };
    // "n/a" stays in both modes because case counts here, unlike in the searches by text. "N/A
    // here" tells the modes apart: it merely contains the token, so whole-text matching must leave
    // it alone.
    const Case cases[] = {
        {true, {"none", "n/a", "N/A here"}},
        {false, {"none", "n/a", "none here"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wholeTextOnly);
        CNBListboxData d;
        d.InsertItem(-1, 1, 0, "N/A");
        d.InsertItem(-1, 2, 0, "n/a");
        d.InsertItem(-1, 3, 0, "N/A here");
        d.ReplaceInTexts("N/A", "none", c.wholeTextOnly);
        std::vector<std::string> texts;
        for (const Row& r : Rows(d)) {
            texts.push_back(std::get<2>(r));
        }
        EXPECT_EQ(texts, c.expected);
    }
}

// ---------------------------------------------------------------- field lists

std::unique_ptr<CFieldDropdownList> Entry(int32_t fieldId, const char* text) {
    // The carrier gets one item with id 1 and keeps its selection of -1, which is what the golden
    // bytes below rely on.
    auto entry = std::make_unique<CFieldDropdownList>(fieldId);
    entry->GetDropdownData().InsertItem(-1, 1, text);
    return entry;
}

TEST(CListOfFieldDropdownListWire, GoldenBytesBothWays) {
    CListOfFieldDropdownList list;
    list.Append(Entry(9, "q"));
    CNBReqBuffer b;
    ASSERT_TRUE(list.WriteToReqBuffer(b));
    const Bytes golden = {
        0x01, 0x00, 0x00, 0x00,                          // entries
        0x09, 0x00, 0x00, 0x00,                          // field id
        0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,  // count 1, no selection
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // id 1, text of 1 byte
        0x71,                                            // "q"
    };
    EXPECT_EQ(NBBodyBytes(b), golden);
    // Pins the order in which Members visits the fields, the field id before the carrier; swapping
    // them would change the message layout.
    EXPECT_EQ(NBMemberSignature(*list.GetAt(1)), "int32 list");

    CNBReqBuffer in;
    LoadDropdownBody(in, golden);
    CListOfFieldDropdownList read;
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    ArrayIndexT index = 0;
    CFieldDropdownList* entry = read.FindByFieldId(9, &index);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(Items(entry->GetDropdownData()), (std::vector<Item>{{1, "q"}}));
}

TEST(CListOfFieldDropdownListWire, ReadReplacesByFieldAndDropsUnkeyedEntries) {
    CListOfFieldDropdownList list;
    list.Append(Entry(4, "old"));
    CListOfFieldDropdownList source;
    source.Append(Entry(4, "new"));
    // The list stores raw pointers, so release hands the entry over to it, and the list's
    // destructor deletes it.
    source.AppendItem(reinterpret_cast<ListValue>(Entry(-1, "no field").release()));
    source.Append(Entry(5, "five"));
    CNBReqBuffer b;
    ASSERT_TRUE(source.WriteToReqBuffer(b));
    b.RewindToBody();
    // Three entries are sent: 4 replaces the held one at index 1, -1 is dropped and 5 is appended,
    // which leaves two.
    ASSERT_TRUE(list.ReadFromReqBuffer(b));
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAt(1)->GetFieldId(), 4);
    EXPECT_EQ(Items(list.GetAt(1)->GetDropdownData()), (std::vector<Item>{{1, "new"}}));
    EXPECT_EQ(list.GetAt(2)->GetFieldId(), 5);
}

TEST(CListOfFieldDropdownListWire, BadInputAddsNothing) {
    // A complete entry of 12 bytes: field 3 with a carrier that has no items and no selection.
    const Bytes entry = Cat({L(3), L(0), L(-1)});
    // A refused carrier is not the same as an absent one: count 5 with no items behind it fails
    // the whole list, whereas the count -1 would be accepted as an empty carrier. The good entry
    // before it must not be added either.
    const std::pair<const char*, Bytes> cases[] = {
        {"missing list", L(-1)},
        {"empty message", {}},
        {"count larger than message", Cat({L(4), entry})},
        {"entry with a refused carrier", Cat({L(2), entry, L(8), L(5), L(-1)})},
        {"entry cut off after its field id", Cat({L(2), entry, L(8)})},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        CListOfFieldDropdownList list;
        list.Append(Entry(1, "kept"));
        CNBReqBuffer b;
        LoadDropdownBody(b, body);
        EXPECT_FALSE(list.ReadFromReqBuffer(b));
        ASSERT_EQ(list.GetCount(), 1u);
        EXPECT_EQ(Items(list.GetAt(1)->GetDropdownData()), (std::vector<Item>{{1, "kept"}}));
    }
}

TEST(CListOfFieldDropdownListWire, FailedEntryReadKeepsFieldId) {
    CFieldDropdownList entry(6);
    CNBReqBuffer b;
    // Field id 8 comes through before the carrier turns out to be bad, so the read must not leave
    // the new id in the entry.
    LoadDropdownBody(b, Cat({L(8), L(5), L(-1)}));
    EXPECT_FALSE(entry.ReadFromReqBuffer(b));
    EXPECT_EQ(entry.GetFieldId(), 6);
}

// Peers write a carrier they hold none of as the count -1.
TEST(CListOfFieldDropdownListWire, AbsentCarrierReadsEmpty) {
    CListOfFieldDropdownList list;
    CNBReqBuffer b;
    // Field 8 has an absent carrier, so the next number, 3, is already the next field id. A reader
    // that expected a selection after -1 would be out of step from here on.
    LoadDropdownBody(b, Cat({L(2), L(8), L(-1), L(3), L(0), L(-1)}));
    ASSERT_TRUE(list.ReadFromReqBuffer(b));
    EXPECT_EQ(b.GetRemaining(), 0);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAt(1)->GetFieldId(), 8);
    EXPECT_EQ(list.GetAt(1)->GetDropdownData().GetCount(), 0);
    EXPECT_EQ(list.GetAt(2)->GetFieldId(), 3);
}

TEST(CListOfFieldDropdownListEntries, AddOrReplaceKeepsOneEntryPerField) {
    CListOfFieldDropdownList list;
    EXPECT_TRUE(list.AddOrReplace(Entry(1, "one")));
    EXPECT_TRUE(list.AddOrReplace(Entry(2, "two")));
    // The second entry for field 1 takes the place of the first instead of joining it, so the
    // count stays 2.
    EXPECT_TRUE(list.AddOrReplace(Entry(1, "uno")));
    EXPECT_FALSE(list.AddOrReplace(nullptr));
    EXPECT_FALSE(list.AddOrReplace(Entry(-1, "unkeyed")));
    ASSERT_EQ(list.GetCount(), 2u);
    ArrayIndexT index = 0;
    ASSERT_NE(list.FindByFieldId(1, &index), nullptr);
    EXPECT_EQ(index, 1u);  // replaced in place
    EXPECT_EQ(Items(list.GetAt(1)->GetDropdownData()), (std::vector<Item>{{1, "uno"}}));

    // The preset 5 shows that a failed search writes 0 to the index and does not leave the
    // caller's old value in place.
    index = 5;
    EXPECT_EQ(list.FindByFieldId(3, &index), nullptr);
    EXPECT_EQ(index, 0u);
}

TEST(CListOfFieldDropdownListEntries, SetItemsForFieldCopiesIntoOneEntry) {
    CListOfFieldDropdownList list;
    CNBDropdownData values;
    values.InsertItem(-1, 1, "a");
    values.SetSelection(1);
    ASSERT_TRUE(list.SetItemsForField(7, values));
    values.InsertItem(-1, 2, "b");
    // Filling the same field again replaces its items. Appending would give three, with "a" twice.
    ASSERT_TRUE(list.SetItemsForField(7, values));
    ASSERT_EQ(list.GetCount(), 1u);
    // This reference is used again after the field is filled from its own carrier, so that call
    // must refill the existing entry and not put a new one in its place.
    CNBDropdownData& stored = list.FindByFieldId(7)->GetDropdownData();
    EXPECT_EQ(Items(stored), (std::vector<Item>{{1, "a"}, {2, "b"}}));
    EXPECT_EQ(stored.GetSelection(), 1);
    // Different addresses show that the entry owns copies of the texts, so it does not depend on
    // how long the source carrier lives.
    EXPECT_NE(stored.GetItemTextPtr(1), values.GetItemTextPtr(1));

    // The field's own carrier as the source.
    ASSERT_TRUE(list.SetItemsForField(7, stored));
    EXPECT_EQ(stored.GetCount(), 2);
    // -1 marks an entry without a field, so it is refused as a key and no entry is created for it.
    EXPECT_FALSE(list.SetItemsForField(-1, values));
    EXPECT_EQ(list.GetCount(), 1u);
}

}  // namespace
