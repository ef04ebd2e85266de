/*
 * Tests link definitions at three levels: their wire form, the lists and sets that hold and look
 * up definitions and behaviours, and the rules that tie open and closed items together. The wire
 * tests rest on one sample definition kept in two forms, as built bytes and as setter calls, so a
 * change to one must be made in the other. The rule tests run tables over state views built by
 * hand, which need neither a link nor an index. The last test sends the same rules through a real
 * link and its index, where the cleared flags have to reach the index entries.
 */
#include "model/links/link_definition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire_test_builder.h"
#include "model/items/tracked_item.h"
#include "model/links/link.h"

namespace {

// One workflow behaviour as the list writes it: class kind first.
NBWireBuilder& WorkflowBehaviorBytes(NBWireBuilder& b, int32_t id, bool modified, int32_t first,
                                     int32_t definitionId, int32_t relation, int32_t type) {
    // The leading 1 is kLinkBehaviorClassWorkflow. With 4-byte longs and 1-byte flags, 22 bytes
    // follow it (id, two flags, four longs), which is the size kWireBytesAfterKind announces.
    return b.Long(1)
        .RecordPart(id, modified, false)
        .Long(first)
        .Long(definitionId)
        .Long(relation)
        .Long(type);
}

// Definition 7 ("Dup"), parent-child, a type-1 behaviour in relation 1,
// nothing in relation 2, a type-5 behaviour in relation 3.
NBWireBuilder GoldenDefinition() {
    NBWireBuilder b;
    b.RecordPart(7, true, false).Long(2).Text("Dup").Text("parent first").Byte(0).Byte(1);
    // Has parent, the first member of the behaviour set; the three lists follow in relation order,
    // each starting with its count.
    b.Byte(1);
    b.Long(1);
    WorkflowBehaviorBytes(b, 11, false, 5, 7, 1, 1);
    // An empty list still writes its count. Without this zero the reader would take the next count
    // as that of relation 2.
    b.Long(0);
    b.Long(1);
    WorkflowBehaviorBytes(b, 12, true, 0, 7, 3, 5);
    return b;
}

// The relation given here also decides which list AddBehavior puts the behaviour in, and so where
// its bytes appear on the wire.
std::unique_ptr<CLinkWorkflowBehavior> Behavior(int32_t id, bool modified, int32_t first,
                                                int32_t definitionId, int32_t relation,
                                                int32_t type) {
    auto behavior = std::make_unique<CLinkWorkflowBehavior>(relation, type);
    behavior->SetRecordID(id);
    behavior->SetModified(modified);
    behavior->SetFirstValue(first);
    behavior->SetLinkDefinitionID(definitionId);
    return behavior;
}

// The setter form of GoldenDefinition(). Has parent is not set by hand: adding the relation 1
// behaviour turns it on, which gives the 1 byte ahead of the lists. The helper returns void
// because ASSERT_TRUE needs that; a failed assert leaves only this helper, and the calling test
// goes on.
void FillGoldenDefinition(CLinkDefinition& definition) {
    definition.SetRecordID(7);
    definition.SetModified(true);
    definition.SetOrder(2);
    definition.SetName(CNBString("Dup"));
    definition.SetDescription(CNBString("parent first"));
    definition.SetActive(false);
    definition.SetInUse(true);
    ASSERT_TRUE(definition.GetBehaviors().AddBehavior(Behavior(11, false, 5, 7, 1, 1)));
    ASSERT_TRUE(definition.GetBehaviors().AddBehavior(Behavior(12, true, 0, 7, 3, 5)));
}

TEST(LinkDefinitionWire, WritesTheWireBytes) {
    CLinkDefinition definition;
    FillGoldenDefinition(definition);
    CNBReqBuffer buffer;
    ASSERT_TRUE(definition.WriteMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), GoldenDefinition().Bytes());
}

TEST(LinkDefinitionWire, ReadsTheWireBytes) {
    CNBReqBuffer buffer;
    GoldenDefinition().LoadInto(buffer);
    CLinkDefinition definition;
    ASSERT_TRUE(definition.ReadMembersFromReqBuffer(buffer));
    // Nothing left over shows that the reader took every member, the in-use flag and the empty
    // list included.
    EXPECT_EQ(buffer.GetRemaining(), 0);
    EXPECT_EQ(definition.GetRecordID(), 7);
    EXPECT_TRUE(definition.IsModified());
    EXPECT_EQ(definition.GetOrder(), 2);
    EXPECT_EQ(std::string(definition.GetName()), "Dup");
    EXPECT_EQ(std::string(definition.GetDescription()), "parent first");
    EXPECT_FALSE(definition.IsActive());
    EXPECT_TRUE(definition.IsInUse());
    EXPECT_TRUE(definition.HasParent());
    const CLinkBehaviorSet& set = definition.GetBehaviors();
    ASSERT_EQ(set.GetList(1)->GetEntryCount(), 1);
    EXPECT_EQ(set.GetList(2)->GetEntryCount(), 0);
    ASSERT_EQ(set.GetList(3)->GetEntryCount(), 1);
    const CLinkBehavior* first = set.GetList(1)->GetAt(1);
    EXPECT_EQ(first->GetRecordID(), 11);
    EXPECT_EQ(first->GetFirstValue(), 5);
    EXPECT_EQ(first->GetLinkDefinitionID(), 7);
    EXPECT_EQ(first->GetRelation(), 1);
    EXPECT_EQ(first->GetType(), 1);
    // Looks up by kind, relation and workflow type, while the checks above go by 1-based position;
    // both ways must reach the behaviours just read.
    const CLinkBehavior* order = set.FindBehavior(kLinkBehaviorClassWorkflow, 3, 5);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->GetRecordID(), 12);
    EXPECT_TRUE(order->IsModified());
}

TEST(LinkDefinitionWire, CloneAndCopyKeepEveryMember) {
    CLinkDefinition definition;
    FillGoldenDefinition(definition);
    std::unique_ptr<CLinkDefinition> copy = definition.Clone();
    ASSERT_NE(copy, nullptr);
    // Comparing the wire bytes covers every member that travels, so a new wire member is checked
    // here without another expectation.
    CNBReqBuffer a;
    CNBReqBuffer b;
    definition.WriteMembersToReqBuffer(a);
    copy->WriteMembersToReqBuffer(b);
    EXPECT_EQ(NBBodyBytes(a), NBBodyBytes(b));

    // CopyFrom replaces, not adds to, the behaviours held.
    CLinkDefinition other;
    // A relation 2 behaviour, because the golden definition has none there: any entry left in that
    // list after the copy can only be this one.
    other.GetBehaviors().AddBehavior(Behavior(99, false, 0, 1, 2, 3));
    ASSERT_TRUE(other.CopyFrom(definition));
    EXPECT_EQ(other.GetBehaviors().GetList(2)->GetEntryCount(), 0);
    EXPECT_EQ(other.GetBehaviors().GetList(1)->GetEntryCount(), 1);

    // Cloned through the base pointer, so the virtual Clone has to carry the workflow type, which
    // the base class does not hold.
    std::unique_ptr<CLinkBehavior> behavior =
        definition.GetBehaviors().GetList(1)->GetAt(1)->Clone();
    ASSERT_NE(behavior, nullptr);
    EXPECT_EQ(behavior->GetRecordID(), 11);
    EXPECT_EQ(behavior->GetFirstValue(), 5);
    EXPECT_EQ(behavior->GetType(), 1);
}

// Each case is well formed up to one bad value, so the refusal can be put down to that value
// alone.
TEST(LinkDefinitionWire, RefusesBadInput) {
    struct Case {
        const char* what;
        NBWireBuilder bytes;
    };
    std::vector<Case> cases;
    {
        NBWireBuilder b;
        b.RecordPart(1).Long(1).Text("x").Text("").Byte(1).Byte(0).Byte(0);
        b.Long(1);
        // Apart from the kind, this is a complete behaviour of the usual length, so the read fails
        // on the kind and not for want of bytes.
        b.Long(2).RecordPart(3).Long(0).Long(1).Long(1).Long(1);  // class kind 2
        b.Long(0).Long(0);
        cases.push_back({"unknown class kind", b});
    }
    {
        NBWireBuilder b;
        b.RecordPart(1).Long(1).Text("x").Text("").Byte(1).Byte(0).Byte(0);
        // Only the 8 bytes of the next two counts follow, while 1000 behaviours of at least 22
        // bytes would need 22000.
        b.Long(1000).Long(0).Long(0);
        cases.push_back({"count the buffer cannot hold", b});
    }
    {
        NBWireBuilder b;
        b.RecordPart(1).Long(1).Text("x").Text("").Byte(1).Byte(0).Byte(0);
        // Not -1, which is read as an empty list and would be accepted.
        b.Long(-5).Long(0).Long(0);
        cases.push_back({"negative count", b});
    }
    {
        NBWireBuilder b;
        // The name claims 500 bytes and 2 are there. The read stops before the behaviour set, so
        // the lists checked below are still as constructed.
        b.RecordPart(1).Long(1).Long(500).Raw("ab", 2);
        cases.push_back({"name longer than the buffer", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNBReqBuffer buffer;
        c.bytes.LoadInto(buffer);
        CLinkDefinition definition;
        EXPECT_FALSE(definition.ReadMembersFromReqBuffer(buffer));
        for (int32_t relation = 1; relation <= 3; ++relation) {
            EXPECT_EQ(definition.GetBehaviors().GetList(relation)->GetEntryCount(), 0);
        }
    }

    // Every cut of a good definition is refused.
    const std::vector<uint8_t> good = GoldenDefinition().Bytes();
    // Starts at 0, an empty body, and stops one byte short of the whole, since the full length is
    // a good definition. This reaches cuts inside a number, inside a text and between members.
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        NBWireBuilder cut;
        cut.Raw(good.data(), n);
        CNBReqBuffer buffer;
        cut.LoadInto(buffer);
        CLinkDefinition definition;
        EXPECT_FALSE(definition.ReadMembersFromReqBuffer(buffer));
    }
}

TEST(LinkDefinitionList, WireRoundTripAndLookups) {
    CLinkDefinitionList list;
    auto first = std::make_unique<CLinkDefinition>();
    FillGoldenDefinition(*first);
    auto second = std::make_unique<CLinkDefinition>();
    second->SetRecordID(8);
    second->SetOrder(1);
    second->SetName(CNBString("Peers"));
    // The list takes over the raw pointer, so first and second are empty from here on and the
    // definitions are reached through the list.
    ASSERT_TRUE(list.AddSortedItem(first.release()));
    ASSERT_TRUE(list.AddSortedItem(second.release()));

    ArrayIndexT at = 0;
    // The position is not assumed: the index found here goes straight into GetDefinitionAt, which
    // ties the two 1-based lookups together.
    ASSERT_NE(list.FindDefinition(7, &at), nullptr);
    EXPECT_EQ(list.GetDefinitionAt(at)->GetRecordID(), 7);
    // at still holds the index of the earlier hit, so the 0 checked next shows that a miss resets
    // it.
    EXPECT_EQ(list.FindDefinition(42, &at), nullptr);
    EXPECT_EQ(at, 0u);

    std::unique_ptr<CLinkDefinitionList> copy = list.Clone();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetCount(), 2u);
    const CLinkDefinition* read = copy->FindDefinition(7);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetBehaviors().GetList(3)->GetEntryCount(), 1);
}

TEST(LinkDefinitionList, NamesAreUniqueWithoutRegardToCase) {
    CLinkDefinitionList list;
    auto live = std::make_unique<CLinkDefinition>();
    live->SetRecordID(1);
    live->SetName(CNBString("Duplicate"));
    auto gone = std::make_unique<CLinkDefinition>();
    gone->SetRecordID(2);
    gone->SetName(CNBString("Blocks"));
    gone->SetDeleted(true);
    // Taken before release() empties the unique_ptr. The list owns the definition afterwards, and
    // the pointer is good for as long as the list keeps it.
    CLinkDefinition* liveRef = live.get();
    list.AddSortedItem(live.release());
    list.AddSortedItem(gone.release());

    CLinkDefinition candidate;
    candidate.SetName(CNBString("DUPLICATE"));
    EXPECT_FALSE(list.IsNameUnique(candidate));
    // Differs from "Blocks" only in case, yet passes because that definition is deleted: a deleted
    // one does not hold its name.
    candidate.SetName(CNBString("blocks"));
    EXPECT_TRUE(list.IsNameUnique(candidate));
    // The definition is in the list itself and must not count as its own duplicate.
    EXPECT_TRUE(list.IsNameUnique(*liveRef));
    // An editing copy of the same record is not another definition.
    std::unique_ptr<CLinkDefinition> editing = liveRef->Clone();
    EXPECT_TRUE(list.IsNameUnique(*editing));
}

TEST(LinkBehaviorSet, AddAndFindBehaviors) {
    CLinkBehaviorSet peers;
    // Relation 3 orders the children and involves no parent, so has parent stays clear. Relations
    // 1 and 2 turn it on, as the second set shows.
    EXPECT_TRUE(peers.AddBehavior(std::make_unique<CLinkWorkflowBehavior>(3, 5)));
    EXPECT_FALSE(peers.HasParent());
    EXPECT_FALSE(peers.AddBehavior(std::make_unique<CLinkWorkflowBehavior>(4, 5)));
    EXPECT_FALSE(peers.AddBehavior(nullptr));

    CLinkBehaviorSet parentChild;
    EXPECT_TRUE(parentChild.AddBehavior(std::make_unique<CLinkWorkflowBehavior>(1, 2)));
    EXPECT_TRUE(parentChild.HasParent());
    EXPECT_NE(parentChild.FindBehavior(kLinkBehaviorClassWorkflow, 1, 2), nullptr);
    // The next three lookups each change one part of the key that was just found: the type, then
    // the relation (0 is outside 1..3), then the class kind.
    EXPECT_EQ(parentChild.FindBehavior(kLinkBehaviorClassWorkflow, 1, 1), nullptr);
    EXPECT_EQ(parentChild.FindBehavior(kLinkBehaviorClassWorkflow, 0, 2), nullptr);
    EXPECT_EQ(parentChild.FindBehavior(2, 1, 2), nullptr);

    parentChild.SetDefinitionID(2005);
    // Relation 3 was given no behaviour, so the id must reach empty lists too.
    EXPECT_EQ(parentChild.GetList(3)->GetDefinitionID(), 2005);
}

// ---------------------------------------------------------------- rules on a view

CLinkStateEntry Open() {
    // A default entry is already open with both may flags set. Only bInIndex has to be turned on;
    // without it the rules would see a missing item.
    CLinkStateEntry e;
    e.bInIndex = true;
    return e;
}
CLinkStateEntry Closed() {
    CLinkStateEntry e = Open();
    e.bOpen = false;
    return e;
}
// The default entry reads as open although it is not in the index, so a rule has to test bInIndex
// before it relies on bOpen.
CLinkStateEntry Missing() {
    return CLinkStateEntry{};
}

CLinkStateView View(std::vector<CLinkStateEntry> children) {
    CLinkStateView view;
    view.children = std::move(children);
    return view;
}
CLinkStateView View(CLinkStateEntry parent, std::vector<CLinkStateEntry> children) {
    CLinkStateView view = View(std::move(children));
    view.bHasParent = true;
    view.parent = parent;
    return view;
}

// A type of 0 adds no behaviour, which leaves just the definition's own parent rule to test.
// Adding a behaviour of relation 1 or 2 turns has parent on whatever hasParent says, so rows with
// those relations pass true.
std::unique_ptr<CLinkDefinition> DefinitionWith(bool hasParent, int32_t relation, int32_t type) {
    auto definition = std::make_unique<CLinkDefinition>();
    definition->GetBehaviors().SetHasParent(hasParent);
    if (type != 0) {
        definition->GetBehaviors().AddBehavior(
            std::make_unique<CLinkWorkflowBehavior>(relation, type));
    }
    return definition;
}

TEST(LinkDefinitionRules, ValidateLink) {
    const char* kPass = "";
    struct Case {
        const char* what;
        bool hasParent;
        int32_t relation;
        int32_t type;
        CLinkStateView view;
        const char* text;
    };
    // The first row breaks two rules at once and fixes their order: a peer link is checked for
    // items before it is checked for an unwanted parent. A parent link may have no children. Type
    // 5 looks at neighbours: open then closed fails, closed then open passes, and a single child
    // has no neighbour, so even a missing one passes.
    const Case cases[] = {
        {"peer link with a parent and no children", false, 3, 0, View(Open(), {}),
         "The link must contain one or more items"},
        {"peer link with a parent and a child", false, 3, 0, View(Open(), {Open()}),
         "The link cannot have a parent item"},
        {"peer link without items", false, 3, 0, View({}),
         "The link must contain one or more items"},
        {"parent link without parent", true, 1, 0, View({Open()}),
         "The parent item is missing from the link"},
        {"parent link with a parent and no children", true, 1, 1, View(Closed(), {}), kPass},
        {"type 1, closed parent, children closed", true, 1, 1, View(Closed(), {Closed(), Closed()}),
         kPass},
        {"type 1, open parent, children open", true, 1, 1, View(Open(), {Open(), Closed()}), kPass},
        {"type 1, closed parent, an open child", true, 1, 1, View(Closed(), {Closed(), Open()}),
         "Child items must be closed before the parent to meet link definition rules"},
        {"type 1, closed parent, a missing child", true, 1, 1, View(Closed(), {Missing()}),
         "The link object is missing required information"},
        {"type 1, parent missing from the index", true, 1, 1, View(Missing(), {Open()}),
         "The link object is missing required information"},
        {"type 3, open parent, a closed child", true, 2, 3, View(Open(), {Open(), Closed()}),
         "The parent must be closed before child items to meet link definition rules"},
        {"type 3, closed parent", true, 2, 3, View(Closed(), {Closed(), Open()}), kPass},
        {"type 5, open then closed", false, 3, 5, View({Open(), Closed()}),
         "Child items must be re-ordered to meet Link Definition rules"},
        {"type 5, closed then open", false, 3, 5, View({Closed(), Open()}), kPass},
        {"type 5, closed, closed, open", false, 3, 5, View({Closed(), Closed(), Open()}), kPass},
        {"type 5, a missing child", false, 3, 5, View({Closed(), Missing()}),
         "The link object is missing required information"},
        {"type 5, one child", false, 3, 5, View({Missing()}), kPass},
        {"types 2, 4 and 6 never fail", true, 1, 2, View(Closed(), {Open()}), kPass},
        {"an unknown type passes", true, 1, 9, View(Closed(), {Open()}), kPass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CLinkDefinition> definition =
            DefinitionWith(c.hasParent, c.relation, c.type);
        // Starts filled to show both halves of the contract: a pass leaves the text alone, and a
        // failure replaces it instead of adding to it.
        CNBString text("left over");
        const bool valid = definition->ValidateLink(c.view, text);
        EXPECT_EQ(valid, *c.text == '\0');
        EXPECT_EQ(std::string(text), valid ? std::string("left over") : std::string(c.text));
    }
}

// "o" may close and may re-open, "c" may not close, "r" may not re-open,
// "-" neither, for the parent first (when there is one), then each child.
std::string Flags(const CLinkStateView& view) {
    std::string out;
    auto add = [&out](const CLinkStateEntry& e) {
        out += e.bMayClose ? (e.bMayReOpen ? 'o' : 'r') : (e.bMayReOpen ? 'c' : '-');
    };
    // The bar sets the parent apart, so "c|oo" is a parent that may not close with two free
    // children, while "oocc" is four children and no parent.
    if (view.bHasParent) {
        add(view.parent);
        out += '|';
    }
    for (const CLinkStateEntry& e : view.children) {
        add(e);
    }
    return out;
}

TEST(LinkDefinitionRules, UpdateLinkState) {
    struct Case {
        int32_t type;
        CLinkStateView view;
        const char* flags;
    };
    // Missing items neither restrict others nor change themselves. In type 5 the first open child
    // blocks closing for those after it: closed, open, open, closed gives "oocc". In type 6 the
    // last closed child blocks re-opening for those before it, open ones included: closed, open,
    // closed, open gives "rroo", and that last closed child stays free to re-open. Type 7 is
    // unknown and changes nothing.
    const Case cases[] = {
        {1, View(Open(), {Closed(), Open()}), "c|oo"},
        {1, View(Open(), {Closed(), Missing()}), "o|oo"},
        {1, View(Missing(), {Open()}), "o|o"},
        {2, View(Closed(), {Closed(), Open()}), "o|rr"},
        {2, View(Open(), {Closed()}), "o|o"},
        {3, View(Open(), {Open(), Closed()}), "o|cc"},
        {3, View(Closed(), {Open()}), "o|o"},
        {4, View(Closed(), {Open(), Closed()}), "r|oo"},
        {4, View(Closed(), {Open()}), "o|o"},
        {5, View({Closed(), Open(), Open(), Closed()}), "oocc"},
        {5, View({Missing(), Open(), Open()}), "ooc"},
        {6, View({Closed(), Closed(), Open()}), "roo"},
        {6, View({Closed(), Open(), Closed(), Open()}), "rroo"},
        {7, View(Closed(), {Open()}), "o|o"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Types 1 and 2 go with relation 1, 3 and 4 with relation 2, and the rest, the unknown 7
        // included, with relation 3.
        const int32_t relation = c.type <= 2 ? 1 : (c.type <= 4 ? 2 : 3);
        CLinkWorkflowBehavior behavior(relation, c.type);
        // The table is const and the update writes into the view, so each row works on a copy.
        CLinkStateView view = c.view;
        behavior.UpdateLinkState(view);
        EXPECT_EQ(Flags(view), c.flags);
    }
    // A flag once cleared stays clear.
    CLinkStateView view = View(Closed(), {Open()});
    view.parent.bMayClose = false;
    // Type 4 stops the parent re-opening only when a child is closed. The one child here is open,
    // so the rule clears nothing, and it must not set again the flag cleared above.
    CLinkWorkflowBehavior(1, 4).UpdateLinkState(view);
    EXPECT_EQ(Flags(view), "c|o");
}

// ---------------------------------------------------------------- real link and index

TEST(LinkDefinitionRules, WorksOnALinkAndItsIndex) {
    // The link's order is 2, 4, 3 while the index holds 1, 2, 3. The order rule has to follow the
    // link, and each item is looked up by type and id.
    const int32_t kDefect = kItemKindDefect;
    CLink link;
    link.SetParent(std::make_unique<CLinkedItem>(kDefect, 1));
    link.AddChild(std::make_unique<CLinkedItem>(kDefect, 2));
    link.AddChild(std::make_unique<CLinkedItem>(kDefect, 4));  // not in the index yet
    link.AddChild(std::make_unique<CLinkedItem>(kDefect, 3));

    CLinkedItemInfoList index;
    // Keeps the raw pointer before the index takes ownership, so the test can read the flags on
    // the very entries that the update changes.
    auto entry = [&index, kDefect](int32_t id, bool open) {
        auto info = std::make_unique<CLinkedItemInfo>(kDefect, id);
        info->SetOpen(open);
        CLinkedItemInfo* raw = info.get();
        index.Append(std::move(info));
        return raw;
    };
    CLinkedItemInfo* parent = entry(1, false);
    CLinkedItemInfo* second = entry(2, true);
    CLinkedItemInfo* third = entry(3, false);

    CLinkDefinition definition;
    // This relation 1 behaviour also turns has parent on, without which the link's parent would
    // fail validation before the behaviours were asked.
    definition.GetBehaviors().AddBehavior(std::make_unique<CLinkWorkflowBehavior>(1, 2));
    definition.GetBehaviors().AddBehavior(std::make_unique<CLinkWorkflowBehavior>(3, 5));
    definition.UpdateLinkState(link, index);
    // Type 2 acts on the children of a closed parent and type 5 on the children's order, so
    // neither touches the parent. Item 2 is the first open child and may still close. Item 3 comes
    // after it and loses both flags, one to each behaviour.
    EXPECT_TRUE(parent->MayClose());
    EXPECT_TRUE(parent->MayReOpen());
    EXPECT_FALSE(second->MayReOpen());
    EXPECT_TRUE(second->MayClose());
    EXPECT_FALSE(third->MayReOpen());
    EXPECT_FALSE(third->MayClose());

    CNBString text;
    // Type 2 does not fail a link, so the result comes from type 5, which meets item 4 without an
    // index entry.
    EXPECT_FALSE(definition.ValidateLink(link, index, text));
    EXPECT_EQ(std::string(text), "The link object is missing required information");
    // With item 4 known and open, the order is open, open, closed. The pair 4 and 3 now breaks the
    // rule, and the new reason replaces the old one in text.
    entry(4, true);
    EXPECT_FALSE(definition.ValidateLink(link, index, text));
    EXPECT_EQ(std::string(text), "Child items must be re-ordered to meet Link Definition rules");
}

}  // namespace
