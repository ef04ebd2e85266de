/*
 * Tests the pop-up value lists for their exact wire bytes, order of items, copying between list
 * classes, and the way reassignments follow when values are renumbered, sorted, swapped or
 * deleted. Small helpers build edit objects and flatten a list into vectors that can be compared
 * as a whole. Items are looked up again by name or record id after an operation, because positions
 * and orders may have changed and a deleted value that was never stored may be gone.
 */
#include "model/fields/field_item_name.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire_test_builder.h"
#include "model/fields/fields_wire_test_support.h"

namespace {

// Returns a raw pointer that the caller hands straight to AddSorted, which takes ownership. The
// order is set here, before the item is added, because it decides the place in the list. An id of
// -1 makes the value one that was never stored.
CFieldItemNameEditObj* EditItem(const char* name, int32_t order, int32_t id, bool deleted = false,
                                int32_t reassignTo = 0) {
    auto* item = new CFieldItemNameEditObj;
    item->SetName(name);
    item->SetOrder(order);
    item->SetRecordID(id);
    item->SetDeleted(deleted);
    item->SetReassignTo(reassignTo);
    return item;
}

// Deleted values are included, so a result shows the whole list in its current sequence.
std::vector<std::string> Names(const CFieldItemNameList& list) {
    std::vector<std::string> out;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        out.emplace_back(list.GetItemNameAt(i)->GetName().GetText());
    }
    return out;
}

std::vector<int32_t> Orders(const CFieldItemNameList& list) {
    std::vector<int32_t> out;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        out.push_back(list.GetItemNameAt(i)->GetOrder());
    }
    return out;
}

}  // namespace

// The expected bytes are built by hand and not by a second write, so a change to the wire form
// fails here even if reading and writing still agree with each other.
TEST(CFieldItemNameListTest, GoldenBytesOfPlainAndEditLists) {
    const int32_t kPrio = NBKindCode("prio");
    CFieldItemNameList plain(kPrio, 4);
    // High goes in first but has order 2, so Low with order 1 leads in the expected bytes.
    plain.AddNewItem("High", 2, 11);
    plain.AddNewItem("Low", 1, 10);
    CNBReqBuffer b;
    plain.WriteToReqBuffer(b);
    NBWireBuilder expected;
    AddItemListHeader(expected, 2, kPrio, 4)
        .RecordPart(10, false, false)
        .Long(1)
        .Text("Low")
        .RecordPart(11, false, false)
        .Long(2)
        .Text("High");
    EXPECT_EQ(NBBodyBytes(b), expected.Bytes());

    CFieldItemNameEditObjList edit(0, 0);
    // The value differs from the default of 1, so a lost option byte would be noticed.
    edit.SetOption(7);
    edit.AddSorted(EditItem("Gone", 3, 12, true, 1));
    edit.GetEditObjAt(1)->SetInUse(true);
    CNBReqBuffer e;
    edit.WriteToReqBuffer(e);
    NBWireBuilder editExpected;
    // Byte(7) is evaluated before the header is added, as it is part of the argument; that puts
    // the option in front of the list form. The last two entries, a byte and an int32, are what an
    // edit object adds.
    AddItemListHeader(editExpected.Byte(7), 1)
        .RecordPart(12, false, true)
        .Long(3)
        .Text("Gone")
        .Byte(1)
        .Long(1);
    EXPECT_EQ(NBBodyBytes(e), editExpected.Bytes());

    CFieldItemNameEditObjList back(0, 0);
    CNBReqBuffer in;
    // The reader gets the hand-built bytes, not the writer's output, so it is tested on its own.
    editExpected.LoadInto(in);
    ASSERT_TRUE(back.ReadFromReqBuffer(in));
    EXPECT_EQ(back.GetOption(), 7);
    ASSERT_EQ(back.GetCount(), 1u);
    EXPECT_TRUE(back.GetEditObjAt(1)->IsInUse());
    EXPECT_EQ(back.GetEditObjAt(1)->GetReassignTo(), 1);
}

// If AddNewItem made plain items in an edit list, each would lack the in-use byte and the
// reassignment on the wire, and the list could not be read back correctly.
TEST(CFieldItemNameEditObjListTest, AddNewItemMakesEditObjectsThatRoundTrip) {
    CFieldItemNameEditObjList edit(0, 0);
    edit.SetOption(2);
    ASSERT_NE(edit.AddNewItem("Linux", 1, 21), nullptr);
    ASSERT_NE(edit.AddNewItem("Windows", 2, 22), nullptr);
    for (ArrayIndexT i = 1; i <= edit.GetCount(); ++i) {
        ASSERT_NE(dynamic_cast<CFieldItemNameEditObj*>(edit.GetItemNameAt(i)), nullptr) << i;
    }
    // A nonzero reassignment on the second value shows that the edit part itself arrives, not just
    // a run of defaults.
    edit.GetEditObjAt(2)->SetReassignTo(1);
    CNBReqBuffer b;
    ASSERT_TRUE(edit.WriteToReqBuffer(b));
    b.RewindToBody();

    CFieldItemNameEditObjList back(0, 0);
    ASSERT_TRUE(back.ReadFromReqBuffer(b));
    EXPECT_EQ(b.GetRemaining(), 0) << "every byte written was read";
    EXPECT_EQ(back.GetOption(), 2);
    EXPECT_EQ(Names(back), (std::vector<std::string>{"Linux", "Windows"}));
    EXPECT_EQ(back.GetEditObjAt(1)->GetRecordID(), 21);
    EXPECT_EQ(back.GetEditObjAt(2)->GetReassignTo(), 1);
}

// The values arrive as 5, -1, 2 and must end up as 2, 5, -1, so the receiving list does not simply
// keep the sequence of the message.
TEST(CFieldItemNameListTest, ReceivedListIsInOrderAndBadCountsAreRefused) {
    NBWireBuilder w;
    AddItemListHeader(w, 3)
        .RecordPart(1, false, false)
        .Long(5)
        .Text("five")
        .RecordPart(2, false, false)
        .Long(-1)  // compared unsigned: after every other order
        .Text("last")
        .RecordPart(3, false, false)
        .Long(2)
        .Text("two");
    CNBReqBuffer b;
    w.LoadInto(b);
    CFieldItemNameList list(0, 0);
    ASSERT_TRUE(list.ReadFromReqBuffer(b));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"two", "five", "last"}));

    // One count is negative and the other promises a million values with nothing behind the
    // header. Both must be refused without adding an item.
    for (int32_t count : {-2, 1000000}) {
        CNBReqBuffer bad;
        NBWireBuilder header;
        AddItemListHeader(header, count).LoadInto(bad);
        CFieldItemNameEditObjList edit(0, 0);
        // Set to something other than the default, so that the check below proves the failed read
        // left the option alone.
        edit.SetOption(3);
        EXPECT_FALSE(edit.ReadFromReqBuffer(bad)) << count;
        EXPECT_EQ(edit.GetCount(), 0u);
        EXPECT_EQ(edit.GetOption(), 3);
    }
}

// The live orders 1 and 7 become 1 and 2, which makes 7 the only reassignment with a new order to
// follow. The deleted values cover the remaining cases: 0, both codes, and an order that no live
// value has.
TEST(CFieldItemNameEditObjListTest, RenumberOrdersFollowsReassignments) {
    CFieldItemNameEditObjList list(0, 0);
    list.AddSorted(EditItem("a", 1, 1));
    list.AddSorted(EditItem("gone", 3, 2, true, 7));
    list.AddSorted(EditItem("b", 7, 3));
    list.AddSorted(EditItem("none", 4, 4, true, 0));
    list.AddSorted(EditItem("leave", 5, 5, true, -3));
    list.AddSorted(EditItem("kept", 6, 6, true, kReassignNone));
    list.AddSorted(EditItem("lost", 8, 7, true, 9));
    list.RenumberOrders();

    struct Expect {
        int32_t id;
        int32_t order;
        int32_t reassign;
    } expected[] = {
        {1, 1, 0},
        {3, 2, 0},
        {2, 3, 2},  // followed the value it named
        {4, 4, 0},
        {5, 5, -3},  // codes, not orders: untouched
        {6, 6, kReassignNone},
        {7, 8, 0},  // named an order no live value had
    };
    // Looks up by record id, since that is the one key the renumbering does not alter.
    for (const Expect& e : expected) {
        auto* item = static_cast<CFieldItemNameEditObj*>(list.FindItemByRecordID(e.id));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetOrder(), e.order) << e.id;
        EXPECT_EQ(item->GetReassignTo(), e.reassign) << e.id;
    }

    // After the renumbering only id 2 names order 2, so it alone moves to 1 while the 0 of id 4
    // stays.
    list.ReplaceReassignTarget(2, 1);
    EXPECT_EQ(static_cast<CFieldItemNameEditObj*>(list.FindItemByRecordID(2))->GetReassignTo(), 1);
    EXPECT_EQ(static_cast<CFieldItemNameEditObj*>(list.FindItemByRecordID(4))->GetReassignTo(), 0);
}

// Alpha must come before beta although its capital differs, and the orders must read 1, 2, 3 after
// each sort because they follow the new positions.
TEST(CFieldItemNameEditObjListTest, SortByNameAndNameChecks) {
    CFieldItemNameEditObjList list(0, 0);
    list.AddSorted(EditItem("beta", 1, 1));
    list.AddSorted(EditItem("Alpha", 2, 2));
    list.AddSorted(EditItem("gamma", 3, 3));
    list.SortByName(false);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(Orders(list), (std::vector<int32_t>{1, 2, 3}));
    list.SortByName(true);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"gamma", "beta", "Alpha"}));
    EXPECT_EQ(Orders(list), (std::vector<int32_t>{1, 2, 3}));

    // The list is now gamma, beta, Alpha. Seen from index 1, beta at index 2 is another value;
    // seen from index 2 it is the value itself. The comparison is exact, so BETA does not match.
    EXPECT_TRUE(list.IsNameUsedElsewhere("beta", 1));
    EXPECT_FALSE(list.IsNameUsedElsewhere("beta", 2));
    EXPECT_FALSE(list.IsNameUsedElsewhere("BETA", 1));
    // A deleted value no longer blocks its name.
    list.GetEditObjAt(2)->SetDeleted();
    EXPECT_FALSE(list.IsNameUsedElsewhere("beta", 1));
    EXPECT_EQ(list.AddSorted(nullptr), 0u);
}

TEST(CFieldItemNameListTest, FindByOrderCopyToAndHasNewItems) {
    CFieldItemNameEditObjList list(NBKindCode("sevr"), 9);
    list.SetOption(0);
    list.AddSorted(EditItem("one", 1, 1));
    list.AddSorted(EditItem("old two", 2, 2, true));
    list.AddSorted(EditItem("two", 2, 3));
    ArrayIndexT index = 0;
    // The deleted "old two" has order 2 as well and stands at index 2, so the live value is found
    // at index 3.
    CFieldItemName* found = list.FindByOrder(2, &index);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetRecordID(), 3);
    EXPECT_EQ(index, 3u);
    // The index still holds 3 from the search before, which shows that a failed search resets it.
    EXPECT_EQ(list.FindByOrder(4, &index), nullptr);
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(list.HasNewItems());

    CFieldItemNameEditObjList copy(0, 0);
    // This value must be gone after the copy, as the target's contents are replaced and not added
    // to.
    copy.AddSorted(EditItem("stale", 1, 99));
    list.CopyTo(copy, false);
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(copy.GetOwnerValue(), 9);
    EXPECT_EQ(copy.GetOption(), 0);
    // Copying a second time into the same target gives 3 values, not 5, and this time the deleted
    // one comes along with its mark.
    list.CopyTo(copy, true);
    EXPECT_EQ(copy.GetCount(), 3u);
    EXPECT_TRUE(copy.GetEditObjAt(2)->IsDeleted());

    // The edit list copies only into edit lists; a plain list copies into
    // either, as records of the target's class.
    CFieldItemNameList plain(0, 0);
    plain.AddNewItem("keep", 1, -1);
    list.CopyTo(plain, true);
    EXPECT_EQ(Names(plain), (std::vector<std::string>{"keep"}));
    EXPECT_TRUE(plain.HasNewItems());
    CFieldItemNameEditObjList fromPlain(0, 0);
    // The reverse direction is allowed: the target creates edit objects, and their extra fields
    // hold defaults. Writing the result and reading it back proves that each item has the full
    // edit form.
    plain.CopyTo(fromPlain, false);
    ASSERT_EQ(fromPlain.GetCount(), 1u);
    EXPECT_NE(dynamic_cast<CFieldItemNameEditObj*>(fromPlain.GetItemAt(1)), nullptr);
    CNBReqBuffer b;
    fromPlain.WriteToReqBuffer(b);
    b.RewindToBody();
    CFieldItemNameEditObjList back(0, 0);
    EXPECT_TRUE(back.ReadFromReqBuffer(b));
    EXPECT_EQ(Names(back), (std::vector<std::string>{"keep"}));

    CFieldItemName item("x", 4, 8);
    CNBString text;
    EXPECT_STREQ(item.GetDisplayName(text), "x");
    // Clear must bring back the new-item state, including the record id of -1 that marks a value
    // as never stored.
    item.Clear();
    EXPECT_EQ(item.GetRecordID(), -1);
    EXPECT_EQ(item.GetOrder(), 0);
    EXPECT_TRUE(item.GetName().IsEmpty());
}

namespace {

// The defaulted comparison lets whole lists be checked in one EXPECT_EQ, and GoogleTest finds
// PrintTo by argument lookup, so a failure shows readable values instead of raw bytes.
struct ValueState {
    std::string name;
    int32_t order;
    int32_t reassign;
    bool deleted;
    bool operator==(const ValueState&) const = default;
    friend void PrintTo(const ValueState& v, std::ostream* os) {
        *os << v.name << ' ' << v.order << ' ' << v.reassign << (v.deleted ? " deleted" : "");
    }
};

std::vector<ValueState> States(const CFieldItemNameEditObjList& list) {
    std::vector<ValueState> out;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        const CFieldItemNameEditObj* item = list.GetEditObjAt(i);
        out.push_back({item->GetName().GetText(), item->GetOrder(), item->GetReassignTo(),
                       item->IsDeleted()});
    }
    return out;
}

// The cast is valid only because these lists hold nothing but edit objects. A name that is not in
// the list gives null, which one test relies on, so other callers must name a value that exists.
CFieldItemNameEditObj* Named(const CFieldItemNameEditObjList& list, const char* name) {
    return static_cast<CFieldItemNameEditObj*>(list.FindItemByName(name));
}

}  // namespace

// Natural order reads digits as numbers, so b9 comes before b10; the plain comparison goes
// character by character and puts b10 first. In both, b1.2 leads when ascending. The reassignment
// of "gone" must end as the place of b9 in each case, for example 3 in the plain ascending one.
TEST(CFieldItemNameEditObjListTest, SortByNameNaturalOrNotAndReassignmentsFollow) {
    struct Case {
        bool descending;
        bool natural;
        std::vector<std::string> names;
        int32_t goneReassign;  // "gone" named b9
    } cases[] = {
        {false, true, {"b1.2", "b9", "b10"}, 2},
        {false, false, {"b1.2", "b10", "b9"}, 3},
        {true, true, {"b10", "b9", "b1.2"}, 2},
        {true, false, {"b9", "b10", "b1.2"}, 1},
    };
    for (const Case& c : cases) {
        CFieldItemNameEditObjList list(NBKindCode("vrsn"), 0);
        list.AddSorted(EditItem("b10", 1, 1));
        list.AddSorted(EditItem("b9", 2, 2));
        list.AddSorted(EditItem("b1.2", 3, 3));
        // Both deleted values share an order with a live one, so the renumbering must not mistake
        // their orders for live ones.
        list.AddSorted(EditItem("gone", 2, 4, true, 2));
        list.AddSorted(EditItem("kept", 1, 5, true, kReassignLeaveAsIs));
        list.SortByName(c.descending, c.natural);
        // Sorting by order afterwards must not disturb the live sequence, since the renumbering
        // made orders and name sequence agree.
        list.SortByOrder();
        std::vector<std::string> live;
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            if (!list.GetEditObjAt(i)->IsDeleted()) {
                live.emplace_back(list.GetEditObjAt(i)->GetName().GetText());
                EXPECT_EQ(list.GetEditObjAt(i)->GetOrder(), static_cast<int32_t>(live.size()));
            }
        }
        EXPECT_EQ(live, c.names) << c.descending << c.natural;
        EXPECT_EQ(Named(list, "gone")->GetReassignTo(), c.goneReassign)
            << c.descending << c.natural;
        EXPECT_EQ(Named(list, "kept")->GetReassignTo(), kReassignLeaveAsIs);
    }
}

// Swapping 1 and 2 must turn "toA" from 1 to 2 and "toB" from 2 to 1, each exactly once, while
// "toC" at 3 is not involved.
TEST(CFieldItemNameEditObjListTest, SwapOrdersCarriesReassignments) {
    CFieldItemNameEditObjList list(0, 0);
    list.AddSorted(EditItem("a", 1, 1));
    list.AddSorted(EditItem("b", 2, 2));
    list.AddSorted(EditItem("c", 3, 3));
    list.AddSorted(EditItem("toA", 1, 4, true, 1));
    list.AddSorted(EditItem("toB", 2, 5, true, 2));
    list.AddSorted(EditItem("toC", 3, 6, true, 3));
    ASSERT_TRUE(list.SwapOrders(*Named(list, "a"), *Named(list, "b")));
    EXPECT_EQ(Named(list, "a")->GetOrder(), 2);
    EXPECT_EQ(Named(list, "b")->GetOrder(), 1);
    EXPECT_EQ(Named(list, "toA")->GetReassignTo(), 2);
    EXPECT_EQ(Named(list, "toB")->GetReassignTo(), 1);
    EXPECT_EQ(Named(list, "toC")->GetReassignTo(), 3);

    // With order 0 on one side the swap is refused, and a keeps the 2 it got from the first swap.
    Named(list, "c")->SetOrder(0);
    EXPECT_FALSE(list.SwapOrders(*Named(list, "a"), *Named(list, "c")));
    EXPECT_EQ(Named(list, "a")->GetOrder(), 2);
}

TEST(CFieldItemNameEditObjListTest, DeleteRenumbersOneStepAndDropsNeverStored) {
    // Live a..e at 1..5; "old" was deleted earlier with records moving to c.
    auto build = [](CFieldItemNameEditObjList& list) {
        list.AddSorted(EditItem("a", 1, 1));
        list.AddSorted(EditItem("b", 2, 2));
        list.AddSorted(EditItem("c", 3, 3));
        list.AddSorted(EditItem("d", 4, 4));
        list.AddSorted(EditItem("e", 5, -1));
        // This value shares order 3 with the live c and also names it, so deleting c tests the
        // match by identity as well as the one-step follow-on.
        list.AddSorted(EditItem("old", 3, 9, true, 3));
        list.AddSorted(EditItem("leave", 2, 10, true, kReassignLeaveAsIs));
    };
    {
        // Deleting c into e: "old" follows on to e, which moves down to 4.
        CFieldItemNameEditObjList list(NBKindCode("vrsn"), 0);
        build(list);
        // The reassignment of c is first set to 5, the order of e. Closing the gap moves d to 3
        // and e to 4, so both c and "old" must end up naming 4.
        list.DeleteValue(*Named(list, "c"), Named(list, "e"), 0, true);
        list.SortByOrder();
        EXPECT_EQ(States(list), (std::vector<ValueState>{
                                    {"a", 1, 0, false},
                                    {"b", 2, 0, false},
                                    {"leave", 2, kReassignLeaveAsIs, true},
                                    {"c", 3, 4, true},
                                    {"old", 3, 4, true},
                                    {"d", 3, 0, false},
                                    {"e", 4, 0, false},
                                }));
        // Records of c now move to e, so e counts as in use although nothing had marked it before.
        EXPECT_TRUE(Named(list, "e")->IsInUse());
    }
    {
        // Without the version list's exception -3 names no value; deleting the
        // never-stored e removes it, and a chain ending in "leave as is" keeps it.
        CFieldItemNameEditObjList list(NBKindCode("prod"), 0);
        build(list);
        // Here e has the highest order, so no live order moves. Its id of -1 means it is
        // destroyed, and the lookup after this must use the name rather than an earlier pointer.
        list.DeleteValue(*Named(list, "e"), nullptr, 0, false);
        EXPECT_EQ(Named(list, "e"), nullptr);
        EXPECT_EQ(Named(list, "leave")->GetReassignTo(), 0);

        CFieldItemNameEditObjList version(NBKindCode("vrsn"), 0);
        build(version);
        // The reassignment of "old" named c and takes over its code. A negative code lies below
        // the deleted order, so it is not shifted.
        version.DeleteValue(*Named(version, "c"), nullptr, kReassignLeaveAsIs, true);
        EXPECT_EQ(Named(version, "old")->GetReassignTo(), kReassignLeaveAsIs);
        EXPECT_EQ(Named(version, "leave")->GetReassignTo(), kReassignLeaveAsIs);
        EXPECT_EQ(Named(version, "d")->GetOrder(), 3);
    }
}

// After a is deleted the live orders are 1 and 4, not 1 and 2, so the shortcut for consecutive
// orders does not apply and the sorted table of live orders is used.
TEST(CFieldItemNameEditObjListTest, DeleteChecksReassignmentsAgainstLiveOrdersWithGaps) {
    // Live orders 1, 2, 5: a reassignment naming 3 or 4 names no live value
    // even though both lie within the live range.
    CFieldItemNameEditObjList list(NBKindCode("prod"), 0);
    list.AddSorted(EditItem("a", 1, 1));
    list.AddSorted(EditItem("b", 2, 2));
    list.AddSorted(EditItem("d", 5, 5));
    list.AddSorted(EditItem("toGap", 3, 6, true, 4));
    list.AddSorted(EditItem("toD", 4, 7, true, 5));
    // "toD" goes from 5 to 4 and is live. "toGap" goes from 4 to 3, which no live value has, so
    // its old target 4 is looked up among the deleted values and gives the already moved
    // reassignment of "toD".
    list.DeleteValue(*Named(list, "a"), nullptr, 0, false);
    EXPECT_EQ(Named(list, "b")->GetOrder(), 1);
    EXPECT_EQ(Named(list, "d")->GetOrder(), 4);
    EXPECT_EQ(Named(list, "toD")->GetReassignTo(), 4);
    // Order 4 was the deleted "toD": its records follow that value's.
    EXPECT_EQ(Named(list, "toGap")->GetReassignTo(), 4);
    // The deleted value keeps the code it was given, here 0.
    EXPECT_EQ(Named(list, "a")->GetReassignTo(), 0);
}
