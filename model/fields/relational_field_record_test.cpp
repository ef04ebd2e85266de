/*
 * Checks how child values are taken away under a parent value, from single rules up to the ids
 * collected for a whole set of parent values. Helpers build relationships and copy id lists into
 * vectors, so that expectations compare both content and order. Wire tests set the written bytes
 * against sequences spelled out by hand and load those same bytes back, then feed in messages with
 * bad counts, which must leave the target empty. The lookup, merge and conflict tests depend on
 * the order and the deleted marks of the relationships set up at their start.
 */
#include "model/fields/relational_field_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "model/fields/field_definition.h"
#include "model/fields/hv_lookup.h"
#include "model/fields/wire_test_bytes.h"

namespace {

// These bare field ids serve directly as field keys: the high 16 bits are 0 for the issue's own
// fields, so key and id are the same number.
constexpr int32_t kProduct = 3;
constexpr int32_t kComponent = 24;
constexpr int32_t kSeverity = 33;
constexpr int32_t kVersion = 12;

// Positions run from 1 to GetCount() inclusive, here and in the other lists. Starting at 0 or
// stopping before the count would miss the last id.
std::vector<int32_t> ChildrenOf(const CParentChildRule& rule) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= rule.GetCount(); ++i) {
        ids.push_back(rule.GetChildAt(i));
    }
    return ids;
}

std::vector<int32_t> ValuesOf(const CAdvDynamicArray& array) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= array.GetCount(); ++i) {
        ids.push_back(array.GetValue(i));
    }
    return ids;
}

// Builds a relationship with its rules, given as pairs of parent item and child ids, and appends
// it. The list owns the result; the returned pointer is borrowed and must not be used once the
// list has deleted its items.
CRelationalFieldRecord* AddRelation(CRelationalFieldRecordList& list, int32_t parent, int32_t child,
                                    std::vector<std::pair<int32_t, std::vector<int32_t>>> rules,
                                    bool deleted = false) {
    auto relation = std::make_unique<CRelationalFieldRecord>(parent, child);
    for (const auto& [parentItem, children] : rules) {
        auto rule = std::make_unique<CParentChildRule>(parentItem);
        for (int32_t id : children) {
            rule->AddChild(id);
        }
        relation->AddRule(std::move(rule));
    }
    relation->SetDeleted(deleted);
    // Taken before the move, which leaves the unique_ptr null.
    CRelationalFieldRecord* kept = relation.get();
    list.Append(std::move(relation));
    return kept;
}

// The expected layout of one relationship: the record part, parent key, child key and rule count,
// then per rule the parent item, the id count and the ids. The negative id shows that ids keep
// their sign, although the rule stores them as unsigned values.
CWireBytes GoldenRelation() {
    CWireBytes bytes;
    bytes.Record(5, true, false).L(kProduct).L(kComponent).L(2);
    bytes.L(7).L(2).L(12).L(-13);  // rule of product 7: components 12, -13
    bytes.L(0).L(0);               // rule of an empty product: nothing
    return bytes;
}

TEST(CRelationalFieldRecord, GoldenBytesBothWays) {
    CRelationalFieldRecordList list;
    CRelationalFieldRecord* relation =
        AddRelation(list, kProduct, kComponent, {{7, {12, -13}}, {0, {}}});
    relation->SetRecordID(5);
    relation->SetModified(true);
    CNBReqBuffer written;
    ASSERT_TRUE(relation->WriteMembersToReqBuffer(written));
    EXPECT_EQ(WrittenBody(written), GoldenRelation().Bytes());

    // Starts with both keys 0 and no rules, so the values checked below can come only from the
    // bytes.
    CRelationalFieldRecord read;
    CNBReqBuffer in;
    GoldenRelation().LoadInto(in);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(in));
    EXPECT_EQ(read.GetRecordID(), 5);
    EXPECT_TRUE(read.IsModified());
    EXPECT_EQ(read.GetParentFieldKey(), kProduct);
    EXPECT_EQ(read.GetChildFieldKey(), kComponent);
    ASSERT_EQ(read.GetRuleCount(), 2u);
    EXPECT_EQ(ChildrenOf(*read.FindRuleForParentItem(7)), (std::vector<int32_t>{12, -13}));
    EXPECT_TRUE(ChildrenOf(*read.FindRuleForParentItem(0)).empty());

    // A list adds nothing but its count in front: 1, then the same bytes the relationship wrote
    // alone.
    CNBReqBuffer listBytes;
    ASSERT_TRUE(list.WriteToReqBuffer(listBytes));
    EXPECT_EQ(WrittenBody(listBytes), CWireBytes().L(1).Cat(GoldenRelation()).Bytes());
}

// The first three cases break the rule count: two are negative, and 1000 rules of at least 8 bytes
// each cannot follow. The fourth breaks the id count of the first rule. The fifth reads rule 7
// whole and fails in rule 8, so finding no rules shows that those already read are dropped too.
// Its 0x40000000 ids of 4 bytes make 2^32 bytes, which would wrap to 0 in a 32-bit product.
TEST(CRelationalFieldRecord, BadCountsAreRefusedWithNoRules) {
    const std::vector<CWireBytes> cases = {
        CWireBytes().Record(1).L(3).L(24).L(-1),
        CWireBytes().Record(1).L(3).L(24).L(-2),
        CWireBytes().Record(1).L(3).L(24).L(1000),
        CWireBytes().Record(1).L(3).L(24).L(1).L(7).L(-4),
        CWireBytes().Record(1).L(3).L(24).L(2).L(7).L(1).L(12).L(8).L(0x40000000),
    };
    for (const CWireBytes& bytes : cases) {
        CRelationalFieldRecord relation;
        CNBReqBuffer in;
        bytes.LoadInto(in);
        EXPECT_FALSE(relation.ReadMembersFromReqBuffer(in));
        EXPECT_EQ(relation.GetRuleCount(), 0u);
    }
    // A bad relationship empties the whole list.
    CRelationalFieldRecordList list;
    // The list holds a relationship beforehand, and the message starts with a good one before the
    // second claims 9 rules with no bytes behind them. A count of 0 therefore shows that neither
    // the old contents nor the good part survives.
    AddRelation(list, 1, 2, {});
    CNBReqBuffer in;
    CWireBytes().L(2).Cat(GoldenRelation()).Record(1).L(3).L(24).L(9).LoadInto(in);
    EXPECT_FALSE(list.ReadFromReqBuffer(in));
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(CRelationalFieldRecord, RulesDecideWhichChildrenAreAllowed) {
    CRelationalFieldRecord relation(kProduct, kComponent);
    // The new rule is empty and so takes nothing away; listing 12 in it is what forbids that
    // component for product 7.
    ASSERT_TRUE(relation.EnsureRuleForParentItem(7));
    relation.FindRuleForParentItem(7)->AddChild(12);
    ASSERT_TRUE(relation.EnsureRuleForParentItem(0));
    relation.FindRuleForParentItem(0)->AddChild(14);
    struct Case {
        int32_t parent;
        int32_t child;
        bool allowed;
    };
    for (const Case& c : std::vector<Case>{{7, 12, false},
                                           {7, 13, true},
                                           {8, 12, true},   // no rule: all allowed
                                           {0, 14, false},  // empty parent has its rule
                                           {0, 12, true}}) {
        EXPECT_EQ(relation.IsChildAllowed(c.parent, c.child), c.allowed)
            << c.parent << "/" << c.child;
    }
    // Reaches the rules of 7 and 0, the two that exist. Product 8 gets no rule from this, so 99
    // would stay allowed there.
    ASSERT_TRUE(relation.AddChildValueToAllRules(99));
    EXPECT_FALSE(relation.IsChildAllowed(7, 99));
    EXPECT_FALSE(relation.IsChildAllowed(0, 99));
    // Without its rule, product 7 is back to allowing everything, including 12, which was refused
    // above.
    relation.RemoveRule(7);
    EXPECT_EQ(relation.FindRuleForParentItem(7), nullptr);
    EXPECT_TRUE(relation.IsChildAllowed(7, 12));

    // Cloned after the removal, so the rule for 0 is the one left to copy, with 14 and the later
    // 99 in their order.
    std::unique_ptr<CRelationalFieldRecord> copy = relation.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ChildrenOf(*copy->FindRuleForParentItem(0)), (std::vector<int32_t>{14, 99}));
}

TEST(CRelationalFieldRecord, EnsureRulesForParentItemsAddsEmptyRulesAndZero) {
    CItemWithDBRecordIdList products;
    for (int32_t id : {7, 8}) {
        auto item = new CItemWithDBRecordId;
        item->SetRecordID(id);
        products.AddItem(item);
    }
    CRelationalFieldRecord relation(kProduct, kComponent);
    // Product 7 gets its rule and a listed child first, so that the call for the whole list meets
    // an existing rule, which it must keep as it is.
    relation.EnsureRuleForParentItem(7);
    relation.FindRuleForParentItem(7)->AddChild(12);
    ASSERT_TRUE(relation.EnsureRulesForParentItems(products));
    // The kept rule for 7, a new one for 8 and a new one for item 0 make 3.
    EXPECT_EQ(relation.GetRuleCount(), 3u);
    EXPECT_EQ(ChildrenOf(*relation.FindRuleForParentItem(7)), (std::vector<int32_t>{12}));
    EXPECT_NE(relation.FindRuleForParentItem(8), nullptr);
    EXPECT_NE(relation.FindRuleForParentItem(0), nullptr);
}

TEST(CRelationalFieldRecordList, LookupsSkipDeletedRelationships) {
    // The live relationships form the chain 3 to 24 to 33 and a side branch 3 to 4; the deleted
    // one links 5 to 11.
    CRelationalFieldRecordList list;
    AddRelation(list, kProduct, kComponent, {});
    AddRelation(list, kComponent, kSeverity, {});  // grandchild of product
    AddRelation(list, kProduct, 4, {});
    AddRelation(list, 5, 11, {}, true);  // deleted

    EXPECT_EQ(list.GetParentField(kComponent), kProduct);
    EXPECT_EQ(list.GetParentField(11), 0);
    // The climb goes from 33 to 24 to 3 and ends there because 3 has no parent.
    EXPECT_EQ(list.GetRootParentField(kSeverity), kProduct);
    // A topmost field yields 0, not its own key, so a caller cannot take the result as a root
    // without checking it.
    EXPECT_EQ(list.GetRootParentField(kProduct), 0);
    EXPECT_EQ(list.GetRootParentField(11), 0);
    EXPECT_TRUE(list.IsParentField(kComponent));
    EXPECT_FALSE(list.IsParentField(5));
    EXPECT_EQ(list.FindRelationForChildField(11), nullptr);

    std::unique_ptr<CRelationalFieldRecordRefList> fromProduct =
        list.GetRelationsForParentField(kProduct);
    ASSERT_NE(fromProduct, nullptr);
    ASSERT_EQ(fromProduct->GetCount(), 2u);
    EXPECT_EQ(fromProduct->GetAt(1)->GetChildFieldKey(), kComponent);
    EXPECT_EQ(fromProduct->GetAt(2)->GetChildFieldKey(), 4);
    EXPECT_EQ(list.GetRelationsForParentField(5), nullptr);

    // Product is the parent in two relationships but is listed once. Component is left out because
    // it has a parent itself, and field 5 because its relationship is deleted.
    std::unique_ptr<CAdvDynamicArray> top = list.GetTopLevelParentFields();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(ValuesOf(*top), (std::vector<int32_t>{kProduct}));
    CRelationalFieldRecordList empty;
    EXPECT_EQ(empty.GetTopLevelParentFields(), nullptr);

    // Roles count deleted relationships too.
    EXPECT_EQ(list.GetFieldRoles(5, nullptr), CRelationalFieldRecordList::kRoleParent);
    EXPECT_EQ(list.GetFieldRoles(11, nullptr), CRelationalFieldRecordList::kRoleChild);
    // Component is the child of product and the parent of severity, so both bits are set: 0x1 |
    // 0x10 = 0x11.
    EXPECT_EQ(list.GetFieldRoles(kComponent, nullptr),
              CRelationalFieldRecordList::kRoleParent | CRelationalFieldRecordList::kRoleChild);
    EXPECT_EQ(list.GetFieldRoles(99, nullptr), 0);

    // The target holds one relationship beforehand; 4 instead of 5 shows it was replaced. The
    // deleted relationship is copied along and keeps its mark.
    CRelationalFieldRecordList copy;
    AddRelation(copy, 1, 2, {});
    ASSERT_TRUE(list.CopyTo(copy));
    EXPECT_EQ(copy.GetCount(), 4u);
    EXPECT_TRUE(copy.GetAt(4)->IsDeleted());
}

TEST(CRelationalFieldRecordList, VersionIsAChildThroughAnEventVersionField) {
    auto definitions = std::make_unique<CNBFieldDefinitionList>();
    // Event 3's custom fields 301 (version pop-up) and 302 (pop-up).
    definitions->CreateDefinition(kRecordKindDefect, 3, 301, "Z_FIXV", 15, "Fixed In", "Fixed In",
                                  "", kFieldControlVersionPopup, 0, true, false, true, 0, 255, 1,
                                  true);
    definitions->CreateDefinition(kRecordKindDefect, 3, 302, "Z_WHY", 15, "Why", "Why", "",
                                  kFieldControlPopup, 0, true, false, true, 0, 255, 2, true);
    CHVLookup lookup;
    lookup.SetFieldDefinitions(definitions.release(), true);

    CRelationalFieldRecordList versionChild;
    // The child key is 3 << 16 | 301 = 0x3012D, not 12. The Version field can get the child role
    // here only through the definition of field 301.
    AddRelation(versionChild, kProduct, MakeFieldKey(3, 301), {});
    EXPECT_EQ(versionChild.GetFieldRoles(kVersion, &lookup),
              CRelationalFieldRecordList::kRoleChild);
    // With no lookup there are no definitions to consult, and no relationship names key 12 itself.
    EXPECT_EQ(versionChild.GetFieldRoles(kVersion, nullptr), 0);

    // Same shape, but field 302 is an ordinary pop-up, so the relationship says nothing about
    // Version.
    CRelationalFieldRecordList popupChild;
    AddRelation(popupChild, kProduct, MakeFieldKey(3, 302), {});
    EXPECT_EQ(popupChild.GetFieldRoles(kVersion, &lookup), 0);
}

TEST(CParentFieldValue, MergeKeepsAValueOnlyWhenTheRulesAgree) {
    CRelationalFieldRecordList list;
    // For owner 0 this is the relationship that counts. Values 5 and 7 list the same ids in
    // different order, 8 lists fewer, and 9 and 10 have no rule.
    AddRelation(list, kProduct, kComponent, {{5, {12, 13}}, {7, {13, 12}}, {8, {12}}});
    // A relationship to another owner's field does not count.
    AddRelation(list, kProduct, MakeFieldKey(4, 301), {{5, {1}}});
    // Nor does a deleted one.
    AddRelation(list, kProduct, kSeverity, {{5, {1}}}, true);
    struct Case {
        int32_t start;
        int32_t merged;
        int32_t expected;
    };
    // When the rules agree the entry keeps its first value: 9 merged with 10 stays 9. An unset
    // entry takes the new value without comparing rules, and a conflict stays a conflict whatever
    // is merged later.
    for (const Case& c : std::vector<Case>{{-1, 8, 8},
                                           {5, 7, 5},  // same ids, other order
                                           {5, 8, -2},
                                           {5, 9, -2},  // a rule against none
                                           {9, 10, 9},  // neither has a rule
                                           {5, 5, 5},
                                           {-2, 5, -2}}) {
        CParentFieldValue entry(kProduct, c.start);
        entry.MergeValue(c.merged, 0, &list);
        EXPECT_EQ(entry.GetValue(), c.expected) << c.start << " + " << c.merged;
    }
    // For owner 4 the relationship to its field 301 decides. It has a rule for 5 and none for 7,
    // so the two differ, while 5 compared with itself agrees.
    CParentFieldValue forOwner4(kProduct, 5);
    EXPECT_FALSE(forOwner4.HaveSameRules(4, &list, 7));
    EXPECT_TRUE(forOwner4.HaveSameRules(4, &list, 5));
}

// Supplies the label text directly, because the test below creates no definition for the product
// field.
class CLabelledLookup : public CHVLookup {
public:
    bool GetFieldLabelText(int32_t fieldKey, CNBString& text) const override {
        text = fieldKey == kProduct ? "Product" : "??";
        return fieldKey == kProduct;
    }
};

TEST(CParentFieldValuesList, AddParentFieldsOfAndConflicts) {
    auto definitions = std::make_unique<CNBFieldDefinitionList>();
    definitions->CreateDefinition(kRecordKindDefect, 0, kComponent, "COMP", 15, "Component",
                                  "Component", "COMP", kFieldControlPopup, 0, true, false, true, 0,
                                  -1, -1, true);
    definitions->CreateDefinition(kRecordKindDefect, 0, kSeverity, "SEVR", 15, "Severity",
                                  "Severity", "SEVR", kFieldControlPopup, 0, true, false, true, 0,
                                  -1, -1, true);
    definitions->CreateDefinition(kRecordKindDefect, 3, 301, "Z_A", 15, "A", "A", "",
                                  kFieldControlPopup, 0, true, false, true, 0, 255, 1, true);
    auto relations = std::make_unique<CRelationalFieldRecordList>();
    AddRelation(*relations, kProduct, kComponent, {});
    AddRelation(*relations, kProduct, kSeverity, {});
    AddRelation(*relations, kComponent, MakeFieldKey(3, 301), {});
    CLabelledLookup lookup;
    lookup.SetFieldDefinitions(definitions.release(), true);
    lookup.SetRelationalFieldRecords(relations.release(), true);

    CParentFieldValuesList values;
    // Component and severity both belong to owner 0 and share product as parent, so the second one
    // finds the entry already there.
    ASSERT_TRUE(values.AddParentFieldsOf(0, lookup));
    ASSERT_EQ(values.GetCount(), 1u);  // product once, for both children
    EXPECT_EQ(values.GetValueForField(kProduct), -1);
    // Owner 3's field 301 has component as its parent, which adds a second entry beside product.
    ASSERT_TRUE(values.AddParentFieldsOf(3, lookup));
    EXPECT_NE(values.FindByField(kComponent), nullptr);
    // The parent is already listed, so nothing is added and the result is false. False therefore
    // does not mean that the owner's fields have no parents.
    EXPECT_FALSE(values.AddParentFieldsOf(3, lookup));
    // The same -1 as for the unset product entry above; FindByField is what tells a missing entry
    // from an unset one.
    EXPECT_EQ(values.GetValueForField(99), -1);

    EXPECT_TRUE(values.HasNoConflicts());
    // The component entry is still unset, which does not count as a conflict, so product's is the
    // one label expected.
    values.FindByField(kProduct)->SetValue(kParentValueConflict);
    EXPECT_FALSE(values.HasNoConflicts());
    // Starts with text to show that the labels are appended after it.
    CNBString text("Conflicts:\n");
    values.AppendConflictLabels(text, lookup);
    EXPECT_STREQ(text.GetText(), "Conflicts:\nProduct\n");
}

TEST(CParentFieldValuesList, GoldenBytesAndBadCounts) {
    CParentFieldValuesList values;
    values.Append(std::make_unique<CParentFieldValue>(kProduct, 7));
    // The key is 2 << 16 | 301 = 0x2012D, as spelled out in the golden bytes. The conflict value
    // -2 travels like any other value.
    values.Append(std::make_unique<CParentFieldValue>(MakeFieldKey(2, 301), -2));
    CNBReqBuffer written;
    values.WriteToReqBuffer(written);
    CWireBytes golden;
    golden.L(2).L(kProduct).L(7).L(0x2012D).L(-2);
    EXPECT_EQ(WrittenBody(written), golden.Bytes());

    CParentFieldValuesList read;
    read.Append(std::make_unique<CParentFieldValue>(1, 1));
    CNBReqBuffer in;
    golden.LoadInto(in);
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    ASSERT_EQ(read.GetCount(), 2u);
    EXPECT_EQ(read.GetValueForField(0x2012D), -2);

    // A negative count, then 3 entries needing 24 bytes with 8 present. The first case also has to
    // clear the two entries read above.
    for (const CWireBytes& bad : {CWireBytes().L(-1), CWireBytes().L(3).L(1).L(1)}) {
        CNBReqBuffer badIn;
        bad.LoadInto(badIn);
        EXPECT_FALSE(read.ReadFromReqBuffer(badIn));
        EXPECT_EQ(read.GetCount(), 0u);
    }
}

TEST(CFieldAllowedValuesList, BuildListsEachTakenChildOnce) {
    CRelationalFieldRecordList list;
    AddRelation(list, kProduct, kComponent, {{5, {12, 13}}, {7, {13, 14}}});
    AddRelation(list, 4, kComponent, {{2, {12, 20}}});
    AddRelation(list, kProduct, kSeverity, {{5, {40}}}, true);
    // The three entries are walked in turn: product 5 gives 12 and 13; field 4 with value 2
    // repeats 12 and adds 20; product 7 repeats 13 and adds 14. Going through the relationships
    // first would put 14 before 20. Appending directly is what allows product to appear twice.
    CParentFieldValuesList parents;
    parents.Append(std::make_unique<CParentFieldValue>(kProduct, 5));
    parents.Append(std::make_unique<CParentFieldValue>(4, 2));
    parents.Append(std::make_unique<CParentFieldValue>(kProduct, 7));

    CFieldAllowedValuesList taken;
    taken.AddValue(77, 1);  // dropped by Build
    ASSERT_TRUE(taken.Build(parents, 0, &list));
    // Severity gets no entry, since its relationship is deleted.
    ASSERT_EQ(taken.GetCount(), 1u);
    EXPECT_EQ(taken.GetAt(1)->GetChildFieldKey(), kComponent);
    EXPECT_EQ(ValuesOf(taken.GetAt(1)->GetValues()), (std::vector<int32_t>{12, 13, 20, 14}));

    CNBReqBuffer written;
    taken.WriteToReqBuffer(written);
    CWireBytes golden;
    // Entry count 1, child key 24, item size 4, id count 4, then the ids.
    golden.L(1).L(kComponent).L(4).L(4).L(12).L(13).L(20).L(14);
    EXPECT_EQ(WrittenBody(written), golden.Bytes());
    CFieldAllowedValuesList read;
    CNBReqBuffer in;
    golden.LoadInto(in);
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    EXPECT_EQ(ValuesOf(read.FindByField(kComponent)->GetValues()),
              (std::vector<int32_t>{12, 13, 20, 14}));

    // Nine ids of 4 bytes are announced and one follows. The entry read just before must be gone
    // afterwards.
    CNBReqBuffer bad;
    CWireBytes().L(1).L(kComponent).L(4).L(9).L(1).LoadInto(bad);
    EXPECT_FALSE(read.ReadFromReqBuffer(bad));
    EXPECT_EQ(read.GetCount(), 0u);
}

TEST(ListTypes, MapBothWays) {
    const std::vector<std::pair<const char*, int32_t>> table = {
        {"prod", 3},  {"type", 4},  {"prio", 5},  {"rpro", 11}, {"vrsn", 12},
        {"scfg", 13}, {"comp", 24}, {"sevr", 33}, {"usta", 43},
    };
    for (const auto& [code, field] : table) {
        // The first letter goes into the highest byte, so 'prod' becomes 0x70726F64.
        int32_t type = (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
        EXPECT_EQ(FieldIdForListType(type), field) << code;
        EXPECT_EQ(ListTypeForFieldId(field), type) << code;
    }
    // Both directions answer 0 for input outside the table, which works because no listed field
    // has id 0.
    EXPECT_EQ(FieldIdForListType(NBKindCode("user")), 0);
    EXPECT_EQ(ListTypeForFieldId(2), 0);
}

}  // namespace
