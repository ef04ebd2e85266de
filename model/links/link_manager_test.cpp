/*
 * Checks that a link manager keeps its links, its item index and its lookups by id in step while
 * links are added, removed, replaced, exchanged, cut out for one item or read from bytes. The
 * links come from PeerLink and ParentLink, and the tests then ask by link id and by item for what
 * should be held. The wire tests feed hand-built bytes and look at what is held afterwards. The
 * last test runs one sequence on two managers and compares their written bytes and finds, so the
 * order of link ids within an entry counts as part of the answer.
 */
#include "model/links/link_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire_test_builder.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager_test_support.h"

namespace nb_link_manager_test {

using namespace nb_link_test;

TEST(LinkManagerWire, GoldenBytesIndexThenLinks) {
    NBWireBuilder bytes;
    // Index: one entry, item 20, number 5, title "T", status "Open".
    bytes.Long(1).Long(kDfct).Long(20).Long(5).Text("T").Text("Open");
    // Eight flags in wire order: open, the second flag, missing, in broken link, parent, child,
    // may reopen, may close. Here the child flag is 1 and the last is 0, which the IsChild and
    // MayClose checks below read back.
    bytes.Byte(1).Byte(1).Byte(0).Byte(0).Byte(0).Byte(1).Byte(1).Byte(0);
    bytes.Long(1).Long(7);
    // Links: list header, then link 7 (definition 2001, peer, one child).
    bytes.Long(1).Short(1).Long(23456).Long(-1).Long(0).Long(0x6C696E6B).Byte(1).Short(0);
    bytes.RecordPart(7).Long(2001).Byte(0).Text("note").Short(1).Byte(0);
    // The parent marker: with 0 no parent record follows, and the child count comes next.
    bytes.Byte(0);
    // One child with record id 70: order 1, link id 7, then item type and item id 20, the same
    // item the index entry describes.
    bytes.Long(1).RecordPart(70).Long(1).Long(7).Long(kDfct).Long(20);
    bytes.Long(0);

    CNBReqBuffer in;
    bytes.LoadInto(in);
    CLinkManager manager;
    ASSERT_TRUE(manager.ReadFromReqBuffer(in));
    ASSERT_EQ(manager.GetLinkCount(), 1);
    const CLinkedItemInfo* entry = manager.FindItemInfo(kDfct, 20);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetNumber(), 5);
    EXPECT_TRUE(entry->IsChild());
    EXPECT_FALSE(entry->MayClose());
    ASSERT_NE(manager.FindLink(7), nullptr);
    EXPECT_EQ(manager.FindLink(7)->GetDefinitionID(), 2001);

    // Byte equality here also means that reading must not renumber the child or mark it modified.
    CNBReqBuffer out;
    ASSERT_TRUE(manager.WriteToReqBuffer(out));
    EXPECT_EQ(NBBodyBytes(out), bytes.Bytes());
}

TEST(LinkManagerWire, RefusedInputLeavesTheManagerEmpty) {
    // The index is readable in each round, so the refusal comes from the link count: two negative
    // counts and one far beyond the bytes that follow.
    for (int32_t count : {-1, -7, 1'000'000}) {
        NBWireBuilder bytes;
        bytes.Long(0);  // empty index
        bytes.Long(count).Short(1).Long(23456).Long(-1).Long(0).Long(0x6C696E6B).Byte(1).Short(0);
        CNBReqBuffer in;
        bytes.LoadInto(in);
        CLinkManager manager;
        // Something to lose: a refused read must also drop what the manager held before, not just
        // what it had read so far.
        manager.AddLink(PeerLink(3, {1}));
        EXPECT_FALSE(manager.ReadFromReqBuffer(in)) << count;
        EXPECT_EQ(manager.GetLinkCount(), 0);
        EXPECT_EQ(manager.GetEntryCount(), 0);
        EXPECT_EQ(manager.FindLink(3), nullptr);
    }
}

TEST(LinkManager, AddLinkIndexesItemsAndRemoveLinkHandsTheLinkBack) {
    CLinkManager manager;
    ASSERT_TRUE(manager.AddLink(ParentLink(9, 2001, 10, {20, 30})));
    ASSERT_TRUE(manager.AddLink(PeerLink(4, {30, 40})));
    // The id decides, not the content: item 50 is new, yet the link is refused because 4 is taken.
    EXPECT_FALSE(manager.AddLink(PeerLink(4, {50})));  // id already held
    // Positions count from 1 and follow the record id, so link 4 comes before link 9 although it
    // was added later.
    EXPECT_EQ(manager.GetLinks().GetLinkAt(1)->GetRecordID(), 4);

    const CLinkedItemInfo* shared = manager.FindItemInfo(kDfct, 30);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetLinkIDCount(), 2);
    // Item 30 is a child through link 9; peer link 4 neither sets the flag for item 40 nor clears
    // it here.
    EXPECT_TRUE(shared->IsChild());
    EXPECT_FALSE(manager.FindItemInfo(kDfct, 40)->IsChild());
    EXPECT_FALSE(manager.FindItemInfo(kDfct, 10)->IsChild());

    // Items 10 and 20 were only in link 9, so their entries are deleted and pointers to them end
    // here. Item 30 keeps its entry with link 4 alone, count 1.
    std::unique_ptr<CLink> removed = manager.RemoveLink(9);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->GetRecordID(), 9);
    EXPECT_EQ(manager.FindLink(9), nullptr);
    EXPECT_EQ(manager.FindItemInfo(kDfct, 10), nullptr);
    EXPECT_EQ(manager.FindItemInfo(kDfct, 20), nullptr);
    ASSERT_NE(manager.FindItemInfo(kDfct, 30), nullptr);
    EXPECT_EQ(manager.FindItemInfo(kDfct, 30)->GetLinkIDCount(), 1);
    EXPECT_EQ(manager.RemoveLink(9), nullptr);
}

TEST(LinkManager, ReplaceLinkReturnsTheOldAndDropsAnEmptyReplacement) {
    CLinkManager manager;
    manager.AddLink(PeerLink(4, {1, 2}));
    std::unique_ptr<CLink> old = manager.ReplaceLink(PeerLink(4, {1, 2, 3}));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetChildren().GetCount(), 2u);
    ASSERT_NE(manager.FindLink(4), nullptr);
    EXPECT_EQ(manager.FindLink(4)->GetChildren().GetCount(), 3u);

    // A replacement with neither parent nor child: the old link still comes back, but the new one
    // is not held, so id 4 is gone afterwards.
    auto empty = std::make_unique<CLink>();
    empty->SetRecordID(4);
    EXPECT_NE(manager.ReplaceLink(std::move(empty)), nullptr);
    EXPECT_EQ(manager.FindLink(4), nullptr);
    EXPECT_EQ(manager.GetLinkCount(), 0);
}

TEST(LinkManager, CreateManagerForItemCutsOutItsLinksAndTheirEntries) {
    CLinkManager manager;
    manager.AddLink(ParentLink(1, 2001, 10, {20}));
    manager.AddLink(PeerLink(2, {20, 30}));
    manager.AddLink(PeerLink(3, {40, 50}));
    EXPECT_EQ(manager.CreateManagerForItem(kDfct, 99), nullptr);

    // Item 20 is in links 1 and 2, which name items 10, 20 and 30: two links and three entries.
    // Link 3 shares no item with them and stays out.
    std::unique_ptr<CLinkManager> cut = manager.CreateManagerForItem(kDfct, 20);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->GetLinkCount(), 2);
    EXPECT_NE(cut->FindLink(1), nullptr);
    EXPECT_NE(cut->FindLink(2), nullptr);
    EXPECT_EQ(cut->FindLink(3), nullptr);
    EXPECT_EQ(cut->GetEntryCount(), 3);
    EXPECT_EQ(cut->FindItemInfo(kDfct, 40), nullptr);
    EXPECT_NE(cut->FindLink(1), manager.FindLink(1));  // copies
}

TEST(LinkManager, ComputeLinkStatesBreaksLinksThatLostTheirParent) {
    CLinkDefinitionList definitions;
    AddDefinition(definitions, 2001, "Dep", true,
                  {{kLinkRelationParentRestricts, kLinkChildrenClosedBeforeParent}});
    CLinkManager manager;
    // A link without a parent under definition 2001, which asks for one; that alone must break it.
    auto orphan = PeerLink(1, {20, 21});
    orphan->SetDefinitionID(2001);
    manager.AddLink(std::move(orphan));
    manager.AddLink(ParentLink(2, 2001, 30, {31}));
    manager.AddLink(ParentLink(3, 2001, 40, {41}));
    // Only the number is set, not the missing flag. ComputeLinkStates has to derive the flag from
    // the number and break link 3 because of it.
    manager.FindItemInfo(kDfct, 40)->SetNumber(kLinkedItemNotFound);
    // With child 31 open and the rule that children close before the parent, item 30 may not
    // close.
    manager.FindItemInfo(kDfct, 31)->SetOpen(true);

    EXPECT_EQ(manager.ComputeLinkStates(definitions), 3);
    EXPECT_TRUE(manager.FindLink(1)->IsBroken());
    EXPECT_TRUE(manager.FindItemInfo(kDfct, 20)->IsInBrokenLink());
    EXPECT_TRUE(manager.FindItemInfo(kDfct, 21)->IsChild());
    // Missing parent: the link is broken and its child is in a broken link.
    EXPECT_TRUE(manager.FindItemInfo(kDfct, 40)->IsMissing());
    EXPECT_TRUE(manager.FindLink(3)->IsBroken());
    EXPECT_TRUE(manager.FindItemInfo(kDfct, 41)->IsInBrokenLink());
    // Intact link: flags from the definition's behaviour.
    EXPECT_FALSE(manager.FindLink(2)->IsBroken());
    EXPECT_TRUE(manager.FindItemInfo(kDfct, 30)->IsParent());
    EXPECT_FALSE(manager.FindItemInfo(kDfct, 30)->MayClose());
    EXPECT_FALSE(manager.FindItemInfo(kDfct, 31)->IsInBrokenLink());
}

TEST(LinkManager, IsParentIsNotClearedByALaterPeerLink) {
    CLinkDefinitionList definitions;
    AddDefinition(definitions, 2001, "Dep", true, {});
    AddDefinition(definitions, 2002, "Peer", false, {});
    CLinkManager manager;
    manager.AddLink(ParentLink(1, 2001, 10, {20}));
    // This link has item 10 as parent, but definition 2002 has no parent. Computed after link 1,
    // it must leave the parent flag from definition 2001 alone.
    manager.AddLink(ParentLink(2, 2002, 10, {30}));
    manager.ComputeLinkStates(definitions);
    EXPECT_TRUE(manager.FindItemInfo(kDfct, 10)->IsParent());
}

TEST(LinkManager, LinkAttributesMergeLinksOfOneDefinition) {
    CLinkManager manager;
    manager.AddLink(ParentLink(1, 2001, 10, {20}));
    manager.AddLink(ParentLink(2, 2001, 10, {30}));
    manager.AddLink(ParentLink(3, 2002, 40, {10}));
    // One broken link is enough to mark the merged entry of definition 2001 as broken, although
    // link 2 is intact.
    manager.FindLink(1)->SetBroken(true);

    auto attributes = manager.GetLinkAttributesForItem(*manager.FindItemInfo(kDfct, 10));
    ASSERT_NE(attributes, nullptr);
    // Three links but two definitions: links 1 and 2 share the entry for 2001, link 3 gives the
    // one for 2002.
    ASSERT_EQ(attributes->GetEntryCount(), 2);
    const CLinkAttributes* first = attributes->FindById(2001);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->m_bBroken);
    EXPECT_TRUE(first->m_bIsParent);
    EXPECT_FALSE(first->m_bIsChild);
    const CLinkAttributes* second = attributes->FindById(2002);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->m_bBroken);
    EXPECT_FALSE(second->m_bIsParent);

    CLinkedItemInfo lonely(kDfct, 77);
    EXPECT_EQ(manager.GetLinkAttributesForItem(lonely), nullptr);
}

TEST(LinkManager, ItemsOfLinkAndMissingItemMarks) {
    CLinkManager manager;
    manager.AddLink(ParentLink(1, 2001, 10, {20, 30}));
    EXPECT_EQ(manager.GetItemsOfLink(5), nullptr);
    auto items = manager.GetItemsOfLink(1);
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->GetEntryCount(), 3);
    // The parent comes first, then the children in order: 10, 20, 30 at positions 1 to 3.
    EXPECT_EQ(items->GetEntryAt(1)->GetItemID(), 10);
    EXPECT_EQ(items->GetEntryAt(3)->GetItemID(), 30);

    CLinkedItemInfo* missing = manager.FindItemInfo(kDfct, 30);
    manager.MarkLinksOfMissingItem(*missing);  // not marked: nothing happens
    EXPECT_FALSE(manager.FindLink(1)->IsBroken());
    missing->SetMissing(true);
    manager.MarkLinksOfMissingItem(*missing);
    EXPECT_TRUE(manager.FindLink(1)->IsBroken());
    EXPECT_TRUE(manager.FindItemInfo(kDfct, 10)->IsInBrokenLink());
    EXPECT_TRUE(manager.FindItemInfo(kDfct, 20)->IsInBrokenLink());
}

// The answers of every query, in order: the wire form carries the index in
// entry order with each entry's link ids in order, then the links in id
// order; finds are asked for every id held and for ids around them.
std::vector<uint8_t> WireOf(const CLinkManager& manager) {
    CNBReqBuffer buffer;
    EXPECT_TRUE(manager.WriteToReqBuffer(buffer));
    // Writing leaves the buffer at its end; without the rewind the loop would not start at the
    // first body byte.
    buffer.RewindToBody();
    std::vector<uint8_t> bytes;
    while (buffer.GetRemaining() > 0) {
        bytes.push_back(static_cast<uint8_t>(buffer.ReadByte()));
    }
    return bytes;
}

void ExpectSameAnswers(const CLinkManager& a, const CLinkManager& b) {
    EXPECT_EQ(WireOf(a), WireOf(b));
    // The range covers the link and item ids used by the test below, 3 to 60, and some that are
    // held by neither. Pointers differ between managers, so only presence is compared.
    for (int32_t id = -2; id <= 60; ++id) {
        const CLink* linkA = a.FindLink(id);
        const CLink* linkB = b.FindLink(id);
        ASSERT_EQ(linkA == nullptr, linkB == nullptr) << "link " << id;
        if (linkA) {
            EXPECT_EQ(linkA->GetRecordID(), id);
        }
        const CLinkedItemInfo* entryA = a.FindItemInfo(kDfct, id);
        const CLinkedItemInfo* entryB = b.FindItemInfo(kDfct, id);
        ASSERT_EQ(entryA == nullptr, entryB == nullptr) << "item " << id;
        if (entryA) {
            EXPECT_TRUE(entryA->IsItem(kDfct, id));
        }
        // The item type is part of the key: the same id under another type must find nothing.
        EXPECT_EQ(a.FindItemInfo(kDfct + 1, id), nullptr);
    }
}

TEST(LinkManager, AReservedManagerAnswersAsOneGrownLinkByLink) {
    auto fill = [](CLinkManager& manager) {
        EXPECT_TRUE(manager.AddLink(ParentLink(5, 2001, 10, {20, 30})));
        EXPECT_TRUE(manager.AddLink(PeerLink(3, {30, 10})));          // both directions
        EXPECT_TRUE(manager.AddLink(ParentLink(7, 2001, 40, {40})));  // to itself
        EXPECT_FALSE(manager.AddLink(PeerLink(3, {50})));             // id held: refused
        EXPECT_FALSE(manager.AddLink(nullptr));
        EXPECT_TRUE(manager.AddLink(PeerLink(9, {20, 20, 50})));  // a child twice
        // A chain: link 11 joins items 11 and 12, link 12 joins 12 and 13, up to link 40 with 40
        // and 41. Inner items are thus parent in one link and child in the one before.
        for (int32_t id = 11; id <= 40; ++id) {
            EXPECT_TRUE(manager.AddLink(ParentLink(id, 2002, id, {id + 1})));
        }
    };
    CLinkManager grown;
    fill(grown);
    CLinkManager reserved;
    // Enough for the 34 links and 33 items that fill adds, so neither list has to grow past what
    // was reserved.
    reserved.Reserve(40);
    fill(reserved);
    ExpectSameAnswers(grown, reserved);

    const CLinkedItemInfo* ten = reserved.FindItemInfo(kDfct, 10);
    ASSERT_NE(ten, nullptr);
    ASSERT_EQ(ten->GetLinkIDCount(), 2);
    // Link ids stay in the order of adding, 5 before 3, unlike the link list, which is sorted by
    // id.
    EXPECT_EQ(ten->GetLinkIDAt(1), 5);
    EXPECT_EQ(ten->GetLinkIDAt(2), 3);
    const CLinkedItemInfo* self = reserved.FindItemInfo(kDfct, 40);
    ASSERT_NE(self, nullptr);
    // Link 7 counts once although item 40 is named in it twice; links 39 and 40 of the chain make
    // three.
    ASSERT_EQ(self->GetLinkIDCount(), 3);
    EXPECT_EQ(self->GetLinkIDAt(1), 7);
    EXPECT_EQ(reserved.GetLinks().GetLinkAt(1)->GetRecordID(), 3);
    // Links 3, 5, 7 and 9 plus the 30 of the chain.
    EXPECT_EQ(reserved.GetLinkCount(), 34);

    // Removes (one absent), an exchange and a replacement, the same on both.
    for (CLinkManager* manager : {&grown, &reserved}) {
        EXPECT_NE(manager->RemoveLink(5), nullptr);
        EXPECT_EQ(manager->RemoveLink(5), nullptr);
        EXPECT_EQ(manager->RemoveLink(99), nullptr);
        EXPECT_NE(manager->RemoveLink(7), nullptr);
        // The same items as before, since the index is left as it is by an exchange.
        std::unique_ptr<CLink> changed = PeerLink(9, {20, 50});
        EXPECT_NE(manager->ExchangeLink(changed), nullptr);
        // No link 98 is held, so the link must stay with the caller instead of being taken or
        // destroyed.
        std::unique_ptr<CLink> absent = PeerLink(98, {1});
        EXPECT_EQ(manager->ExchangeLink(absent), nullptr);
        EXPECT_NE(absent, nullptr);
        EXPECT_NE(manager->ReplaceLink(PeerLink(3, {30, 60})), nullptr);
        // Only the index entry goes; links 32 and 33 still name item 33. The call for item 77,
        // which has no entry, must do nothing.
        manager->RemoveLinkedItemInfo(kDfct, 33);
        manager->RemoveLinkedItemInfo(kDfct, 77);
    }
    ExpectSameAnswers(grown, reserved);
    // Link 7 was removed, which leaves 39 and 40.
    EXPECT_EQ(reserved.FindItemInfo(kDfct, 40)->GetLinkIDCount(), 2);
    EXPECT_EQ(reserved.FindLink(7), nullptr);
    EXPECT_EQ(reserved.FindLink(9)->GetChildren().GetCount(), 2u);
    EXPECT_EQ(reserved.FindItemInfo(kDfct, 33), nullptr);
    // Its last link replaced, the item's entry went with the old link.
    EXPECT_EQ(reserved.FindItemInfo(kDfct, 10), nullptr);
}

}  // namespace nb_link_manager_test
