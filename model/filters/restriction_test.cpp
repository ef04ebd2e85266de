/*
 * Tests the tree nodes, the cost sort, the wire form and the filter clock with a stub condition
 * whose answer, cost and readiness are set by hand. An evaluated stub appends its field key to
 * g_evaluated, so a test clears that list, evaluates a node and compares the keys to see which
 * children were asked and in what order. That list and the fixed clock time are shared by the
 * whole file, so a test that relies on them sets them first.
 */
#include "model/filters/restriction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire_test_builder.h"
#include "model/items/tracked_item.h"

namespace {

// The order in which fakes were evaluated, by field key.
std::vector<int32_t> g_evaluated;

// A condition answering a fixed value at a fixed cost.
class CStubRestriction : public CFieldRestriction {
public:
    static constexpr int16_t kKind = 7;

    CStubRestriction() = default;
    CStubRestriction(int32_t key, bool value, uint16_t cost = 0) : m_bValue(value), m_nCost(cost) {
        m_nFieldKey = key;
    }

    NB_RESTRICTION_IO
    template <class Ar>
    void Members(Ar& ar) {
        // The base members must come first to give the wire order. m_nCost and m_bRefusePrepare
        // are not listed, so a clone has cost 0 and does not refuse.
        CFieldRestriction::Members(ar);
        ar.Byte(m_bValue);
    }

    int32_t GetItemType() const override { return kItemKindDefect; }
    int16_t GetRestrictionKind() const override { return kKind; }
    bool Evaluate(const CItemToZaziz&, int32_t, CHVLookup*) const override {
        g_evaluated.push_back(m_nFieldKey);
        // Only the not flag inverts the answer; the negate flag is carried on the wire but plays
        // no part here.
        return m_bValue != m_bNot;
    }
    bool Prepare(time_t now) override {
        m_preparedAt = now;
        return !m_bRefusePrepare;
    }
    uint16_t GetEvaluationCost() const override { return m_nCost; }
    std::unique_ptr<CFieldRestriction> Clone() const override { return NBCloneRestriction(*this); }

    bool m_bValue = false;
    uint16_t m_nCost = 0;
    bool m_bRefusePrepare = false;
    time_t m_preparedAt = 0;
};

std::unique_ptr<CStubRestriction> Stub(int32_t key, bool value, uint16_t cost = 0) {
    return std::make_unique<CStubRestriction>(key, value, cost);
}

bool EvaluateNode(const CRestriction& node) {
    CItemToZaziz record;
    return node.Evaluate(record, 1, nullptr);
}

TEST(RestrictionTest, TreeNodesEvaluateAsTheirKindSays) {
    struct Case {
        const char* name;
        int16_t kind;
        std::vector<bool> children;
        bool notFlag;
        bool expected;
    };
    // The expected value is the combined result compared by != with the flag: the negated OR of
    // false, true is true != true, so false. A kind 1 node with two children does not combine them
    // and answers its flag.
    const Case cases[] = {
        {"and without children", kRestrictionAnd, {}, false, true},
        {"or without children", kRestrictionOr, {}, false, false},
        {"negated and without children", kRestrictionAnd, {}, true, false},
        {"negated or without children", kRestrictionOr, {}, true, true},
        {"and of true, false", kRestrictionAnd, {true, false}, false, false},
        {"and of true, true", kRestrictionAnd, {true, true}, false, true},
        {"or of false, true", kRestrictionOr, {false, true}, false, true},
        {"negated or of false, true", kRestrictionOr, {false, true}, true, false},
        {"not of true", kRestrictionNot, {true}, true, false},
        {"not of false", kRestrictionNot, {false}, true, true},
        {"not node, flag clear", kRestrictionNot, {false}, false, false},
        {"not node without child", kRestrictionNot, {}, true, true},
        {"not node without child, flag clear", kRestrictionNot, {}, false, false},
        {"not node with two children", kRestrictionNot, {false, false}, true, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CComplexRestriction> node;
        if (c.kind == kRestrictionAnd) {
            node = std::make_unique<CAndRestriction>();
        } else if (c.kind == kRestrictionOr) {
            node = std::make_unique<COrRestriction>();
        } else {
            node = std::make_unique<CComplexRestriction>();
        }
        for (bool value : c.children) {
            node->AddChild(Stub(1, value));
        }
        node->SetNotFlag(c.notFlag);
        EXPECT_EQ(node->GetRestrictionKind(), c.kind) << c.name;
        EXPECT_EQ(EvaluateNode(*node), c.expected) << c.name;
    }
}

TEST(RestrictionTest, AndAndOrStopAtTheDecidingChild) {
    CAndRestriction all;
    all.AddChild(Stub(1, true));
    all.AddChild(Stub(2, false));
    all.AddChild(Stub(3, true));
    g_evaluated.clear();
    EXPECT_FALSE(EvaluateNode(all));
    // Child 2 decides, so 3 is not asked. Prepare was not called, so the children are still in the
    // order they were added.
    EXPECT_EQ(g_evaluated, (std::vector<int32_t>{1, 2}));

    COrRestriction some;
    some.AddChild(Stub(1, false));
    some.AddChild(Stub(2, true));
    some.AddChild(Stub(3, false));
    g_evaluated.clear();
    EXPECT_TRUE(EvaluateNode(some));
    EXPECT_EQ(g_evaluated, (std::vector<int32_t>{1, 2}));
}

std::vector<uint16_t> CostsAfterSort(const std::vector<uint16_t>& costs) {
    std::vector<std::unique_ptr<CRestriction>> items;
    for (uint16_t cost : costs) {
        // All share one key, since only the costs are compared and equal costs may come out in
        // either order.
        items.push_back(Stub(1, true, cost));
    }
    NBSortRestrictionsByCost(items);
    std::vector<uint16_t> sorted;
    for (const auto& item : items) {
        sorted.push_back(item->GetEvaluationCost());
    }
    return sorted;
}

TEST(RestrictionTest, PrepareOrdersChildrenByUnsignedCost) {
    CAndRestriction node;
    node.AddChild(Stub(1, true, 9));
    node.AddChild(Stub(2, true, 6));
    node.AddChild(Stub(3, true, 13));
    ASSERT_TRUE(node.Prepare(1000));
    g_evaluated.clear();
    EXPECT_TRUE(EvaluateNode(node));
    // Costs 9, 6 and 13 belong to keys 1, 2 and 3, so cheapest first is 2, 1, 3. All answer true,
    // so the AND node asks every one.
    EXPECT_EQ(g_evaluated, (std::vector<int32_t>{2, 1, 3}));

    // Above 0x7FFF a signed comparison would put the dearest first.
    EXPECT_EQ(CostsAfterSort({0xFFFF, 1, 0x8000}), (std::vector<uint16_t>{1, 0x8000, 0xFFFF}));
    // Enough children for a gap of 4 before the last pass.
    const std::vector<uint16_t> many = {40, 3, 17, 3, 99, 0, 12, 12, 5, 61, 7, 2, 30, 1, 8};
    // Fifteen costs make the gaps 13, 4 and 1; the costs 3 and 12 occur twice.
    std::vector<uint16_t> expected = many;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(CostsAfterSort(many), expected);
    EXPECT_TRUE(CostsAfterSort({}).empty());
}

TEST(RestrictionTest, ComplexNodePreparesEveryChildAndSumsCostsIn16Bits) {
    CAndRestriction node;
    auto first = Stub(1, true, 0xFFF0);
    auto second = Stub(2, true, 0x20);
    second->m_bRefusePrepare = true;
    // AddChild takes the owners away. The plain pointers stay valid because the sort in Prepare
    // moves the unique_ptrs, not the stubs, and node lives to the end of the test.
    CStubRestriction* firstSeen = first.get();
    CStubRestriction* secondSeen = second.get();
    node.AddChild(std::move(first));
    node.AddChild(std::move(second));
    // 0xFFF0 + 0x20 = 0x10010, of which 16 bits keep 0x10.
    EXPECT_EQ(node.GetEvaluationCost(), 0x10);
    // One child refusing still leaves the others prepared.
    EXPECT_FALSE(node.Prepare(4242));
    EXPECT_EQ(firstSeen->m_preparedAt, 4242);
    EXPECT_EQ(secondSeen->m_preparedAt, 4242);
    EXPECT_EQ(CAndRestriction().GetEvaluationCost(), 0);
}

TEST(RestrictionTest, FieldRestrictionWireFormAndClone) {
    CStubRestriction original(0x00020005, true);
    original.SetNotFlag(true);
    original.SetNegateFlag(true);
    CNBReqBuffer buffer;
    ASSERT_TRUE(original.WriteMembersToReqBuffer(buffer));
    NBWireBuilder expected;
    // In order: kind, item type, not flag, field key, negate flag, which are the 12 bytes of
    // kMinWireBytes, then the stub's own value byte.
    expected.Short(7).Long(NBKindCode("dfct")).Byte(1).Long(0x00020005).Byte(1).Byte(1);
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    std::unique_ptr<CFieldRestriction> copy = original.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), &original);
    EXPECT_EQ(copy->GetFieldKey(), 0x00020005);
    EXPECT_TRUE(copy->GetNotFlag());
    EXPECT_TRUE(copy->GetNegateFlag());
    // The cast holds because NBCloneRestriction creates the class it was called with, here the
    // stub.
    EXPECT_TRUE(static_cast<CStubRestriction&>(*copy).m_bValue);
}

TEST(RestrictionTest, TreeNodeWireFormIsKindZeroTypeAndNotFlag) {
    COrRestriction node;
    node.SetNotFlag(true);
    CNBReqBuffer buffer;
    ASSERT_TRUE(node.WriteMembersToReqBuffer(buffer));
    // A tree node writes only this head, since CRestriction's member list ends with the not flag;
    // children are not part of it.
    EXPECT_EQ(NBBodyBytes(buffer), NBWireBuilder().Short(3).Long(0).Byte(1).Bytes());
}

class CTodayRestriction : public CStubRestriction {
public:
    bool DependsOnToday() const override { return true; }
};

TEST(RestrictionTest, DependsOnTodayWhenAnyDescendantDoes) {
    CAndRestriction outer;
    auto inner = std::make_unique<COrRestriction>();
    inner->AddChild(Stub(1, true));
    outer.AddChild(std::move(inner));
    EXPECT_FALSE(outer.DependsOnToday());
    // The date-dependent condition sits two levels below outer, so its answer has to come up
    // through the NOT node.
    auto deeper = std::make_unique<CComplexRestriction>();
    deeper->AddChild(std::make_unique<CTodayRestriction>());
    outer.AddChild(std::move(deeper));
    EXPECT_TRUE(outer.DependsOnToday());
}

// A clock is a plain function pointer and cannot capture, so the time it returns is kept here.
time_t g_fixedNow = 0;
time_t StubNow() {
    return g_fixedNow;
}

TEST(RestrictionTest, FilterClockCanBeReplacedAndRestored) {
    g_fixedNow = 86400 * 3 + 7;
    NBSetFilterClock(&StubNow);
    EXPECT_EQ(NBFilterNow(), 86400 * 3 + 7);
    // Puts the real clock back for later tests too. The check above is EXPECT, not ASSERT, so a
    // failure there still gets here.
    NBSetFilterClock(nullptr);
    EXPECT_NE(NBFilterNow(), 86400 * 3 + 7);
}

}  // namespace
