/*
 * Checks links, their items, history and attributes on their own, without a manager: the exact
 * bytes they write, what they refuse to read, and how parent, children and order numbers move when
 * a link is edited. Expected bytes are put together by hand with NBWireBuilder, so a swapped or
 * dropped field shows up even if reading and writing agree with each other. The link tests start
 * from MakeLink, or from MakeComparedLink where history and a derived child are needed. List
 * positions count from 1, and a failed find reports position 0.
 */
#include "model/links/link.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/archive_compare.h"
#include "common/archive_test_support.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"

namespace nb_link_list_test {

constexpr int32_t kLinkDfct = 0x64666374;

// One linked item as written inside a link: record part, order, id of the owning link, item type,
// item id. The parent has order 0 and the children count up from 1.
NBWireBuilder LinkedItemBytes(int32_t id, int32_t order, int32_t linkId, int32_t itemId,
                              bool modified = false) {
    NBWireBuilder b;
    b.RecordPart(id, modified, false).Long(order).Long(linkId).Long(kLinkDfct).Long(itemId);
    return b;
}

// Without a record id the item gets -1, which is enough where only the item type and id matter.
std::unique_ptr<CLinkedItem> Item(int32_t itemId, int32_t recordId = -1) {
    auto item = std::make_unique<CLinkedItem>(kLinkDfct, itemId);
    item->SetRecordID(recordId);
    return item;
}

// A parent-child link with parent 10 and children 20, 30.
std::unique_ptr<CLink> MakeLink() {
    auto link = std::make_unique<CLink>();
    link->SetRecordID(7);
    link->SetDefinitionID(2001);
    link->SetParentChild(true);
    link->SetComment("c");
    // Record ids are ten times the item ids, so bytes or lookups that mix up the two are noticed.
    link->SetParent(Item(10, 100));
    link->AddChild(Item(20, 200));
    link->AddChild(Item(30, 300));
    return link;
}

TEST(LinkWire, GoldenBytesWithParentChildrenAndHistory) {
    std::unique_ptr<CLink> link = MakeLink();
    link->SetBroken(true);
    auto history = std::make_unique<CLinkHistoryItem>();
    history->SetRecordID(5);
    history->SetFirstName("Ann");
    history->SetInfo("Initial Creation");
    link->AddHistoryItem(std::move(history));

    NBWireBuilder expected;
    // SetBroken shows as status 2 here; the intact peer link in the next test has 1.
    expected.RecordPart(7).Long(2001).Byte(1).Text("c").Short(2).Byte(1);
    // The 1 says that a parent record follows. It has order 0 and carries link id 7, handed down
    // from the link.
    expected.Byte(1).Cat(LinkedItemBytes(100, 0, 7, 10));
    // Numbering the children and the history marks them modified.
    expected.Long(2)
        .Cat(LinkedItemBytes(200, 1, 7, 20, true))
        .Cat(LinkedItemBytes(300, 2, 7, 30, true));
    // One history record, numbered 1 in link 7, without a date because none was set. Of its three
    // texts the middle one was left empty.
    expected.Long(1).RecordPart(5, true).Long(1).Long(7).NoDate().Text("Ann").Text("").Text(
        "Initial Creation");

    CNBReqBuffer buffer;
    ASSERT_TRUE(link->WriteMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    CLink read;
    // Reading starts from the hand-built bytes, not from the written ones, so it is checked
    // independently of the writer.
    expected.LoadInto(buffer);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(read.GetRecordID(), 7);
    EXPECT_EQ(read.GetDefinitionID(), 2001);
    EXPECT_TRUE(read.IsParentChild());
    EXPECT_EQ(read.GetStatus(), kLinkStatusBroken);
    ASSERT_NE(read.GetParent(), nullptr);
    EXPECT_EQ(read.GetParent()->GetItemID(), 10);
    ASSERT_EQ(read.GetChildren().GetCount(), 2u);
    EXPECT_EQ(read.GetChildren().GetLinkedItemAt(2)->GetItemID(), 30);
    ASSERT_EQ(read.GetHistory().GetCount(), 1u);
    EXPECT_EQ(Text(read.GetHistory().GetHistoryItemAt(1)->GetInfo()), "Initial Creation");
}

TEST(LinkWire, PeerLinkWithoutParentAndMissingLists) {
    NBWireBuilder bytes;
    // Both counts are -1, for children and history. That means no list at all and is accepted as
    // an empty one, unlike other negative counts.
    bytes.RecordPart(3).Long(2002).Byte(0).Text("").Short(1).Byte(0).Byte(0).Long(-1).Long(-1);
    CNBReqBuffer buffer;
    bytes.LoadInto(buffer);
    CLink link;
    ASSERT_TRUE(link.ReadMembersFromReqBuffer(buffer));
    EXPECT_FALSE(link.HasParent());
    EXPECT_EQ(link.GetChildren().GetCount(), 0u);
}

TEST(LinkWire, RefusesChildCountsTheBufferCannotHold) {
    // The bytes end right after the count. Even 2 must be refused, since no child can follow, and
    // the link must be left without children.
    for (int32_t count : {-5, 1000000, 2}) {
        NBWireBuilder bytes;
        bytes.RecordPart(3).Long(2002).Byte(0).Text("").Short(1).Byte(0).Byte(0).Long(count);
        CNBReqBuffer buffer;
        bytes.LoadInto(buffer);
        CLink link;
        EXPECT_FALSE(link.ReadMembersFromReqBuffer(buffer)) << count;
        EXPECT_EQ(link.GetChildren().GetCount(), 0u) << count;
    }
}

TEST(LinkWire, CloneAndListKeepRecordIdOrder) {
    std::unique_ptr<CLink> link = MakeLink();
    std::unique_ptr<CLink> copy = link->CloneLink();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetChildren().GetCount(), 2u);

    CLinkList list;
    // Added out of order on purpose: the list has to hold them as 2, 5, 9.
    for (int32_t id : {9, 2, 5}) {
        auto l = std::make_unique<CLink>();
        l->SetRecordID(id);
        // The list takes a raw pointer, so the unique_ptr has to let go of the link first.
        list.AddItem(l.release());
    }
    EXPECT_EQ(list.GetLinkAt(1)->GetRecordID(), 2);
    EXPECT_EQ(list.GetLinkAt(3)->GetRecordID(), 9);
    EXPECT_EQ(list.GetItemKind(), NBKindCode("link"));
    CNBReqBuffer buffer;
    ASSERT_TRUE(list.WriteToReqBuffer(buffer));
    buffer.RewindToBody();
    CLinkList read;
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    ASSERT_EQ(read.GetCount(), 3u);
    EXPECT_NE(read.FindLink(5), nullptr);
}

TEST(LinkBehaviour, AddChildOfHeldItemReturnsItWithoutRenumbering) {
    std::unique_ptr<CLink> link = MakeLink();
    CLinkedItem* held = link->GetChildren().FindItem(kLinkDfct, 20);
    // The item is matched by type and id, so the new object is not added, and the pointer returned
    // is that of the child already there.
    EXPECT_EQ(link->AddChild(Item(20)), held);
    EXPECT_EQ(link->GetChildren().GetCount(), 2u);
    EXPECT_EQ(held->GetOrder(), 1);
}

TEST(LinkBehaviour, RemoveItemOfParentBreaksTheLink) {
    std::unique_ptr<CLink> link = MakeLink();
    // Item 10 is the parent. Removing it does not promote a child; the link stays without a parent
    // and becomes broken.
    link->RemoveItem(kLinkDfct, 10);
    EXPECT_FALSE(link->HasParent());
    EXPECT_EQ(link->GetStatus(), kLinkStatusBroken);
    EXPECT_TRUE(link->IsBroken());
    link->RemoveItem(kLinkDfct, 20);
    ASSERT_EQ(link->GetChildren().GetCount(), 1u);
    // Children close ranks after a removal: item 30 moves from order 2 to 1.
    EXPECT_EQ(link->GetChildren().GetLinkedItemAt(1)->GetOrder(), 1);
}

TEST(LinkBehaviour, SetParentWithAChildDemotesTheOldParent) {
    std::unique_ptr<CLink> link = MakeLink();
    // Item 30 leaves the children to become parent with order 0, and the old parent 10 is put at
    // the end of the children. The list goes from 20, 30 to 20, 10.
    link->SetParent(Item(30, 300));
    ASSERT_NE(link->GetParent(), nullptr);
    EXPECT_EQ(link->GetParent()->GetItemID(), 30);
    EXPECT_EQ(link->GetParent()->GetOrder(), 0);
    const CLinkedItemList& children = link->GetChildren();
    ASSERT_EQ(children.GetCount(), 2u);
    EXPECT_EQ(children.GetLinkedItemAt(1)->GetItemID(), 20);
    EXPECT_EQ(children.GetLinkedItemAt(2)->GetItemID(), 10);
    EXPECT_EQ(children.GetLinkedItemAt(2)->GetOrder(), 2);
    // The same item again changes nothing.
    link->SetParent(Item(30, 300));
    EXPECT_EQ(children.GetCount(), 2u);
}

TEST(LinkBehaviour, MarkItemDeletedOfParentMovesItToChildrenAtOrderZero) {
    std::unique_ptr<CLink> link = MakeLink();
    // Unlike RemoveItem, marking keeps the item in the link: the parent moves to the children with
    // its deleted flag set.
    link->MarkItemDeleted(kLinkDfct, 10);
    EXPECT_FALSE(link->HasParent());
    CLinkedItem* old = link->GetChildren().FindItem(kLinkDfct, 10);
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->IsDeleted());
    // Order 0 sets the former parent apart from the real children, which keep their numbers: item
    // 30 still has 2.
    EXPECT_EQ(old->GetOrder(), 0);
    EXPECT_EQ(link->GetChildren().FindItem(kLinkDfct, 30)->GetOrder(), 2);
}

TEST(LinkBehaviour, SetRecordIdReachesParentAndChildren) {
    std::unique_ptr<CLink> link = MakeLink();
    // Items carry the id of their link, so a new id has to reach the parent and the children, not
    // just the link itself.
    link->SetRecordID(42);
    EXPECT_EQ(link->GetParent()->GetLinkId(), 42);
    EXPECT_EQ(link->GetChildren().GetLinkedItemAt(1)->GetLinkId(), 42);
    EXPECT_EQ(link->GetChildren().GetLinkedItemAt(2)->GetLinkId(), 42);
    EXPECT_TRUE(link->IsChildInParentChildLink(kLinkDfct, 20));
    // The parent belongs to the link but is not a child of it.
    EXPECT_FALSE(link->IsChildInParentChildLink(kLinkDfct, 10));
    EXPECT_TRUE(link->ContainsItem(kLinkDfct, 10));
}

TEST(LinkBehaviour, RemoveChildHandsTheItemBack) {
    std::unique_ptr<CLink> link = MakeLink();
    // The argument is only a key made of type and id. What comes back is the held item, now owned
    // by the caller.
    std::unique_ptr<CLinkedItem> taken = link->RemoveChild(CLinkedItem(kLinkDfct, 20));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetItemID(), 20);
    EXPECT_EQ(link->GetChildren().GetLinkedItemAt(1)->GetOrder(), 1);
    EXPECT_EQ(link->RemoveChild(CLinkedItem(kLinkDfct, 99)), nullptr);
}

// A child of a class its list does not name, with a member of its own.
class CNotedLinkedItem : public CLinkedItem {
public:
    CNotedLinkedItem(int32_t itemId, int32_t note)
        : CLinkedItem(kLinkDfct, itemId), m_nNote(note) {}
    // The note is written after the base members. A comparison sees a changed note only if it
    // calls this override for the child.
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override {
        CLinkedItem::WriteMembersToReqBuffer(buffer);
        buffer.WriteLong(m_nNote);
        return true;
    }
    int32_t m_nNote;
};

// MakeLink with history and a noted child 40.
std::unique_ptr<CLink> MakeComparedLink() {
    std::unique_ptr<CLink> link = MakeLink();
    // Becomes the third child. Later code casts it back to its own class, so AddChild has to keep
    // this very object.
    link->AddChild(std::make_unique<CNotedLinkedItem>(40, 1));
    auto history = std::make_unique<CLinkHistoryItem>();
    history->SetRecordID(5);
    history->SetFirstName("Ann");
    history->SetInfo("Initial Creation");
    link->AddHistoryItem(std::move(history));
    return link;
}

TEST(LinkCompare, InPlaceCompareGivesTheAnswerOfASecondWrite) {
    std::unique_ptr<CLink> original = MakeComparedLink();
    // An empty text means that no mismatch was found.
    EXPECT_EQ(NBMembersMatchMisses(*original), "");
    CNBReqBuffer snapshot;
    // The state before any change; each case below is compared with these bytes.
    original->WriteMembersToReqBuffer(snapshot);

    struct Case {
        const char* name;
        std::function<void(CLink&)> change;
        bool changed;
    };
    // The first two cases must count as unchanged, including setting a comment to the text it
    // already has. The others each change one thing, down to the order of children or the text of
    // a history record.
    const Case cases[] = {
        {"untouched", [](CLink&) {}, false},
        {"the same comment again", [](CLink& l) { l.SetComment("c"); }, false},
        {"comment", [](CLink& l) { l.SetComment("d"); }, true},
        {"comment emptied", [](CLink& l) { l.SetComment(""); }, true},
        {"definition", [](CLink& l) { l.SetDefinitionID(2002); }, true},
        {"children reordered", [](CLink& l) { l.GetChildren().MoveDown(1); }, true},
        {"child added", [](CLink& l) { l.AddChild(Item(50)); }, true},
        {"child removed", [](CLink& l) { l.RemoveChild(CLinkedItem(kLinkDfct, 30)); }, true},
        {"child marked deleted", [](CLink& l) { l.MarkItemDeleted(kLinkDfct, 20); }, true},
        {"noted child's own member",
         [](CLink& l) {
             // The cast is valid because MakeComparedLink created child 40 as a CNotedLinkedItem.
             static_cast<CNotedLinkedItem*>(l.GetChildren().FindItem(kLinkDfct, 40))->m_nNote = 2;
         },
         true},
        {"parent replaced", [](CLink& l) { l.SetParent(Item(11, 101)); }, true},
        {"parent cleared", [](CLink& l) { l.SetParent(nullptr); }, true},
        {"history info",
         [](CLink& l) { l.GetHistory().GetHistoryItemAt(1)->SetInfo("Item Added"); }, true},
    };
    for (const Case& c : cases) {
        // A fresh link for each case, so that changes do not add up.
        std::unique_ptr<CLink> link = MakeComparedLink();
        c.change(*link);
        // The slow way, a full second write, serves as reference for the in-place comparison.
        CNBReqBuffer written;
        link->WriteMembersToReqBuffer(written);
        CNBReqBuffer scratch;
        const bool same = NBMembersMatch(*link, snapshot, scratch);
        EXPECT_EQ(same, written.IsEqual(snapshot)) << c.name;
        // Also held against the expected answer, so an error shared by both ways of comparing does
        // not pass.
        EXPECT_EQ(same, !c.changed) << c.name;
    }
}

TEST(LinkedItemInfoWire, GoldenBytesKeepTheFlagOrder) {
    CLinkedItemInfo info(kLinkDfct, 77);
    info.SetNumber(12);
    info.SetTitle("T");
    // A pattern that tells every flag from its neighbours.
    info.m_bOpen = false;       // 0
    info.m_bSecondFlag = true;  // 1
    info.SetMissing(true);      // 1
    info.SetInBrokenLink(false);
    info.SetIsParent(true);
    info.SetIsChild(false);
    info.SetMayReOpen(false);
    info.SetMayClose(true);
    info.AddLinkID(4);
    info.AddLinkID(9);
    // An id already held is ignored, so the entry writes two link ids, 4 and 9.
    info.AddLinkID(4);

    NBWireBuilder expected;
    expected.Long(kLinkDfct).Long(77).Long(12).Text("T").Text("");
    // The order is open, second flag, missing, in broken link, parent, child, may reopen, may
    // close.
    for (uint8_t flag : {0, 1, 1, 0, 1, 0, 0, 1}) {
        expected.Byte(flag);
    }
    expected.Long(2).Long(4).Long(9);

    CNBReqBuffer buffer;
    ASSERT_TRUE(info.WriteToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    CLinkedItemInfo read;
    expected.LoadInto(buffer);
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    EXPECT_FALSE(read.IsOpen());
    EXPECT_TRUE(read.IsMissing());
    EXPECT_TRUE(read.IsParent());
    EXPECT_FALSE(read.MayReOpen());
    EXPECT_TRUE(read.MayClose());
    EXPECT_EQ(read.GetLinkIDCount(), 2);
    EXPECT_EQ(read.GetLinkIDAt(2), 9);
}

TEST(LinkedItemInfoWire, ListRefusesBadCountsAndStopsAtEmptySlot) {
    // Here -1 is refused like any other negative count, while the child list of a link reads it as
    // a missing list.
    for (int32_t count : {-1, -7, 1000000}) {
        NBWireBuilder bytes;
        bytes.Long(count);
        CNBReqBuffer buffer;
        bytes.LoadInto(buffer);
        CLinkedItemInfoList list;
        EXPECT_FALSE(list.ReadFromReqBuffer(buffer)) << count;
        EXPECT_EQ(list.GetEntryCount(), 0) << count;
    }

    CLinkedItemInfoList list;
    list.Append(std::make_unique<CLinkedItemInfo>(kLinkDfct, 1));
    // Puts an empty slot behind the one real entry.
    list.AppendItem(0);
    CNBReqBuffer buffer;
    EXPECT_FALSE(list.WriteToReqBuffer(buffer));
    buffer.RewindToBody();
    // The count written is 1, the entries before the empty slot, although the list has two slots
    // and the write reports failure.
    EXPECT_EQ(buffer.ReadLong(), 1);
    // Takes both slots out before the list is destroyed.
    list.RemoveItems(1, 2);
}

TEST(LinkedItemInfoList, RemoveLinkFromItemsDeletesOnlyEntriesLeftWithoutLinks) {
    CLinkedItemInfoList list;
    auto only = std::make_unique<CLinkedItemInfo>(kLinkDfct, 1);
    only->AddLinkID(5);
    auto shared = std::make_unique<CLinkedItemInfo>(kLinkDfct, 2);
    shared->AddLinkID(5);
    shared->AddLinkID(6);
    list.Append(std::move(only));
    list.Append(std::move(shared));

    // Item 1 had only link 5, so its entry is deleted. Item 2 still has link 6 and moves from
    // position 2 to 1, which the find must report.
    list.RemoveLinkFromItems(5);
    ASSERT_EQ(list.GetEntryCount(), 1);
    ArrayIndexT index = 0;
    CLinkedItemInfo* kept = list.FindItem(kLinkDfct, 2, &index);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(kept->HasLinkID(5));
    EXPECT_EQ(list.FindItem(kLinkDfct, 1, &index), nullptr);
    // A miss sets the position to 0, which is never a valid one, instead of leaving the old value.
    EXPECT_EQ(index, 0u);
}

TEST(LinkedItemInfoList, FindsByItemAfterRemovalsAndDuplicates) {
    CLinkedItemInfoList list;
    for (int32_t id : {1, 2, 1, 3}) {
        auto entry = std::make_unique<CLinkedItemInfo>(kLinkDfct, id);
        // The number records the place of adding and so tells the two entries of item 1 apart: the
        // four get 10, 21, 12 and 33.
        entry->SetNumber(id * 10 + list.GetEntryCount());
        list.Append(std::move(entry));
    }
    ArrayIndexT index = 0;
    ASSERT_NE(list.FindItem(kLinkDfct, 3, &index), nullptr);
    EXPECT_EQ(index, 4u);
    // With two entries for one item the find gives the first, number 10.
    EXPECT_EQ(list.FindItem(kLinkDfct, 1)->GetNumber(), 10);
    EXPECT_EQ(list.FindItem(NBKindCode("user"), 1), nullptr);

    // The second entry for the same item is found once the first goes.
    list.RemoveItem(kLinkDfct, 1);
    ASSERT_NE(list.FindItem(kLinkDfct, 1, &index), nullptr);
    EXPECT_EQ(list.FindItem(kLinkDfct, 1)->GetNumber(), 12);
    EXPECT_EQ(index, 2u);
    list.RemoveItem(kLinkDfct, 1);
    EXPECT_EQ(list.FindItem(kLinkDfct, 1), nullptr);
    EXPECT_EQ(list.GetEntryCount(), 2);

    // A read list is found by item as well.
    CNBReqBuffer buffer;
    ASSERT_TRUE(list.WriteToReqBuffer(buffer));
    buffer.RewindToBody();
    CLinkedItemInfoList read;
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    ASSERT_NE(read.FindItem(kLinkDfct, 3), nullptr);
    EXPECT_EQ(read.FindItem(kLinkDfct, 3)->GetNumber(), 33);
}

TEST(LinkedItemInfo, NotFoundIssueAndNumberFormat) {
    CLinkedItemInfo info;
    // Marks the entry as missing and also gives it a number and a title to show in place of the
    // real ones.
    info.SetNotFound();
    EXPECT_EQ(info.GetNumber(), -2);
    EXPECT_TRUE(info.IsMissing());
    EXPECT_EQ(Text(info.GetTitle()), "Defect not found in database");
    CNBString number;
    info.FormatNumber(number);
    // The number -2 is a marker and must not appear as text.
    EXPECT_TRUE(number.IsEmpty());

    // The last argument decides whether the entry is open: with true it is closed, even though the
    // status text says "Open".
    info.SetFromIssue(3, 15, "Crash", "Open", true);
    EXPECT_EQ(info.GetItemType(), kLinkDfct);
    EXPECT_FALSE(info.IsOpen());
    info.FormatNumber(number);
    EXPECT_EQ(Text(number), "15");
}

TEST(LinkHistory, InfoTexts) {
    CLinkedItemInfo a(kLinkDfct, 1);
    a.SetNumber(12);
    a.SetTitle("Crash");
    CLinkedItemInfo b(kLinkDfct, 2);
    b.SetNumber(34);
    // Its number is a marker, so the texts below show nothing after the "#" but still give its
    // title.
    CLinkedItemInfo lost(kLinkDfct, 3);
    lost.SetNotFound();

    CLinkHistoryItem h;
    struct Case {
        std::function<void()> fill;
        const char* text;
    } cases[] = {
        {[&] { h.InitialCreation(nullptr, 1); }, "Initial Creation"},
        {[&] { h.ItemRemoved(nullptr, 1, a); }, "Defect Removed - Defect #12, Crash"},
        {[&] { h.ItemRemoved(nullptr, 1, lost); },
         "Defect Removed - Defect #, Defect not found in database"},
        {[&] { h.LinkBrokenItemRemoved(nullptr, 1, a); },
         "Link Broken - Defect Removed - Defect #12, Crash"},
        {[&] { h.ItemAdded(nullptr, 1, a); }, "Defect Added - Defect #12, Crash"},
        // -1 and -2 write no number here either.
        {[&] { h.ItemAdded(nullptr, 1, lost); },
         "Defect Added - Defect #, Defect not found in database"},
        {[&] { h.ItemMerged(nullptr, 1, a, b); },
         "Defect Merged - Defect #34 was merged into Defect #12"},
        {[&] { h.ParentMergedIntoChild(nullptr, 1, a, b); },
         "Link Broken - The parent defect #34 was merged into child defect #12"},
        {[&] { h.ParentReplaced(nullptr, 1, a, b); },
         "The previous parent defect #34 was replaced with defect #12"},
        {[&] { h.ItemsReordered(nullptr, 1); }, "The defects in the link were reordered"},
    };
    for (const Case& c : cases) {
        // One history item takes all the texts in turn, so each call has to replace the text left
        // by the one before. In the merge and replace texts the first entry, 12, is the one that
        // stays and the second, 34, the one that gives way.
        c.fill();
        EXPECT_EQ(Text(h.GetInfo()), c.text);
        EXPECT_TRUE(h.GetDate().IsSet());
    }
}

TEST(LinkAttributesWire, GoldenBytesSortedAndFindById) {
    CLinkAttributesList list;
    auto late = std::make_unique<CLinkAttributes>(2005);
    late->m_bIsChild = true;
    auto early = std::make_unique<CLinkAttributes>(2001);
    early->m_bBroken = true;
    // Added as 2005, then 2001, but written in order of definition id.
    list.Add(std::move(late));
    list.Add(std::move(early));

    NBWireBuilder expected;
    // After each id come three flags: the first is broken, set for 2001, and the last is child,
    // set for 2005.
    expected.Long(2).Long(2001).Byte(1).Byte(0).Byte(0).Long(2005).Byte(0).Byte(0).Byte(1);
    CNBReqBuffer buffer;
    ASSERT_TRUE(list.WriteToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    CLinkAttributesList read;
    expected.LoadInto(buffer);
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    EXPECT_TRUE(read.IsEqual(list));
    ArrayIndexT index = 0;
    ASSERT_NE(read.FindById(2005, &index), nullptr);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(read.FindById(9, &index), nullptr);
    EXPECT_EQ(index, 0u);

    // The same list is read again. It held two entries at first, so a refused read must also empty
    // it. The count 3 fails because one number is all that follows.
    for (int32_t count : {-1, -3, 3}) {
        NBWireBuilder bad;
        bad.Long(count).Long(1);
        bad.LoadInto(buffer);
        EXPECT_FALSE(read.ReadFromReqBuffer(buffer)) << count;
        EXPECT_EQ(read.GetEntryCount(), 0) << count;
    }
}

}  // namespace nb_link_list_test
