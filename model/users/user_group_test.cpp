#include "model/users/user_group.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/archive_test_support.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"

namespace {

std::vector<int32_t> ArrayValues(const CAdvDynamicArray& array) {
    std::vector<int32_t> values;
    for (ArrayIndexT i = 1; i <= array.GetCount(); ++i) {
        values.push_back(array.GetValue(i));
    }
    return values;
}

std::unique_ptr<CUserGroup> FullGroup() {
    auto group = std::make_unique<CUserGroup>();
    group->SetRecordID(8);
    group->SetName("Testers");
    group->SetInUserPopups(false);
    group->SetInCustomerPopups(true);
    group->SetDescription("QA team");
    group->SetNotes("night");
    group->SetMemberIds(NBIdArray({31, 30}));
    group->SetDeniedCommands(NBIdArray({4, 9}));
    group->SetDefaultFilterId(77);
    group->SetOnlyMyAdded(true);
    group->GetFieldSecurityList().SetAccessLevel(5, kFieldSecurityEdit, kFieldAccessHidden);
    group->SetDeniedEvents(NBIdArray({1001}));
    return group;
}

NBWireBuilder& IdArray(NBWireBuilder& b, std::initializer_list<int32_t> ids) {
    b.Long(4).Long(static_cast<int32_t>(ids.size()));
    for (int32_t id : ids) {
        b.Long(id);
    }
    return b;
}

NBWireBuilder FullGroupBytes() {
    NBWireBuilder b;
    b.RecordPart(8).Text("Testers").Byte(0).Byte(1).Text("QA team").Text("night");
    IdArray(b, {31, 30});
    IdArray(b, {4, 9});
    b.Long(77).Byte(1);
    // Field security: one slot, present, field 5, kind 2, hidden.
    b.Long(1).Byte(1).Long(5).Short(2).Short(2);
    IdArray(b, {1001});
    return b;
}

TEST(UserGroupTest, WritesTheWireLayout) {
    CNBReqBuffer buffer;
    ASSERT_TRUE(FullGroup()->WriteMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), FullGroupBytes().Bytes());
}

TEST(UserGroupTest, ReadsTheWireLayoutIntoFreshObjects) {
    CUserGroup group;
    group.DenyCommand(50);
    group.GetFieldSecurityList().SetAccessLevel(9, kFieldSecurityAdd, kFieldAccessReadOnly);
    CNBReqBuffer buffer;
    FullGroupBytes().LoadInto(buffer);
    ASSERT_TRUE(group.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(Text(group.GetName()), "Testers");
    EXPECT_FALSE(group.IsInUserPopups());
    EXPECT_TRUE(group.IsInCustomerPopups());
    EXPECT_EQ(Text(group.GetDescription()), "QA team");
    EXPECT_EQ(ArrayValues(group.GetMemberIds()), (std::vector<int32_t>{31, 30}));
    // The old objects are replaced, not appended to.
    EXPECT_EQ(ArrayValues(group.GetDeniedCommands()), (std::vector<int32_t>{4, 9}));
    EXPECT_EQ(group.GetFieldSecurityList().GetCount(), 1);
    EXPECT_EQ(group.GetFieldSecurityList().GetAccessLevel(9, kFieldSecurityAdd), 0);
    EXPECT_EQ(group.GetFieldSecurityList().GetAccessLevel(5, kFieldSecurityEdit), 2);
    EXPECT_EQ(group.GetDefaultFilterId(), 77);
    EXPECT_TRUE(group.IsOnlyMyAdded());
    EXPECT_EQ(ArrayValues(group.GetDeniedEvents()), (std::vector<int32_t>{1001}));
    std::unique_ptr<CUserGroup> copy = group.CreateCopy();
    ASSERT_TRUE(copy);
    CNBReqBuffer again;
    copy->WriteMembersToReqBuffer(again);
    EXPECT_EQ(NBBodyBytes(again), FullGroupBytes().Bytes());
}

TEST(UserGroupTest, MembersMatchFindsEveryChangedByte) {
    std::unique_ptr<CUserGroup> group = FullGroup();
    EXPECT_EQ(NBMembersMatchMisses(*group), "");
    EXPECT_EQ(NBMembersMatchMisses(CUserGroup()), "") << "a new group";

    // The same ids in 16-bit items are other bytes.
    CNBReqBuffer written;
    group->WriteMembersToReqBuffer(written);
    auto narrow = std::make_unique<CAdvDynamicArray>(2);
    narrow->AppendItem(static_cast<ListValue>(31));
    narrow->AppendItem(static_cast<ListValue>(30));
    group->SetMemberIds(std::move(narrow));
    CNBReqBuffer scratch;
    EXPECT_FALSE(NBMembersMatch(*group, written, scratch));
    EXPECT_EQ(NBMembersMatchMisses(*group), "");
}

TEST(UserGroupTest, NoGroupIsShorterThanTheListsAssume) {
    CUserGroup group;
    CNBReqBuffer buffer;
    group.WriteMembersToReqBuffer(buffer);
    EXPECT_EQ(NBBodyBytes(buffer).size(), static_cast<size_t>(CUserGroup::kMinWireBytes));
}

TEST(UserGroupTest, ShortMessageReadsAsDefaultsAndArraysStayUsable) {
    NBWireBuilder b;
    b.RecordPart(3).Text("Dev");
    CNBReqBuffer buffer;
    b.LoadInto(buffer);
    CUserGroup group;
    ASSERT_TRUE(group.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(group.GetRecordID(), 3);
    EXPECT_EQ(group.GetMemberIds().GetCount(), 0u);
    group.DenyCommand(7);
    group.AddUserID(4);
    EXPECT_TRUE(group.IsCommandDenied(7));
    EXPECT_TRUE(group.RemoveUserID(4));
}

TEST(UserGroupTest, RefusesBlocksTheMessageCannotHold) {
    struct Case {
        const char* name;
        NBWireBuilder bytes;
    };
    std::vector<Case> cases;
    {
        NBWireBuilder b;
        b.RecordPart(3).Text("Dev").Byte(1).Byte(0).Text("").Text("");
        b.Long(4).Long(0x10000000);  // member ids far beyond the message
        cases.push_back({"member ids", b});
    }
    {
        NBWireBuilder b;
        b.RecordPart(3).Text("Dev").Byte(1).Byte(0).Text("").Text("");
        IdArray(b, {});
        b.Long(4).Long(-5);  // negative denied-command count
        cases.push_back({"denied commands", b});
    }
    {
        NBWireBuilder b;
        b.RecordPart(3).Text("Dev").Byte(1).Byte(0).Text("").Text("");
        IdArray(b, {});
        IdArray(b, {});
        b.Long(0).Byte(0).Long(1000000);  // field security slots
        cases.push_back({"field security", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBReqBuffer buffer;
        c.bytes.LoadInto(buffer);
        CUserGroup group;
        group.SetName("old");
        EXPECT_FALSE(group.ReadMembersFromReqBuffer(buffer));
        EXPECT_EQ(group.GetRecordID(), -1);
        EXPECT_TRUE(group.GetName().IsEmpty());
        EXPECT_EQ(group.GetMemberIds().GetCount(), 0u);
        EXPECT_EQ(group.GetDeniedCommands().GetCount(), 0u);
        EXPECT_EQ(group.GetFieldSecurityList().GetCount(), 0);
    }
}

TEST(UserGroupTest, ImportOfAllowedCommandsDeniesTheRestInOrder) {
    CUserGroup group;
    group.DenyCommand(5);
    EXPECT_EQ(group.SetFieldFromImportCode(NBKindCode("SCMD"), CNBString("1,5,142,143,0")), 0);
    std::vector<int32_t> expected;
    for (int32_t n = 2; n <= 141; ++n) {
        if (n != 5) {
            expected.push_back(n);
        }
    }
    EXPECT_EQ(ArrayValues(group.GetDeniedCommands()), expected);
}

TEST(UserGroupTest, ImportCodes) {
    struct Case {
        char code[5];
        const char* text;
        int32_t answer;
    };
    const Case cases[] = {
        {"NAME", "Support", 0}, {"DESC", "", 3},   {"INCL", "0", 0}, {"INCC", "1", 0},
        {"DAUS", "1", 0},       {"FILT", "12", 0}, {"FILT", "", 2},  {"AVAL", "x", 0},
        {"INGP", "", 3},        {"ZZZZ", "1", 1},
    };
    CUserGroup group;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(group.SetFieldFromImportCode(NBKindCode(c.code), CNBString(c.text)), c.answer);
    }
    EXPECT_EQ(Text(group.GetName()), "Support");
    EXPECT_FALSE(group.IsInUserPopups());
    EXPECT_TRUE(group.IsInCustomerPopups());
    EXPECT_TRUE(group.IsOnlyMyAdded());
    EXPECT_EQ(group.GetDefaultFilterId(), 12);
}

TEST(UserGroupTest, ImportOfFieldSecurityTriplesAndAllowedEvents) {
    CUserGroup group;
    // The last triple lacks its second level, which counts as 0.
    EXPECT_EQ(group.SetFieldFromImportCode(NBKindCode("FLDS"), CNBString("7,1,2,9,2")), 0);
    const CFieldSecurityList& security = group.GetFieldSecurityList();
    EXPECT_EQ(security.GetAccessLevel(7, kFieldSecurityAdd), 1);
    EXPECT_EQ(security.GetAccessLevel(7, kFieldSecurityEdit), 2);
    EXPECT_EQ(security.GetAccessLevel(9, kFieldSecurityAdd), 2);
    EXPECT_EQ(security.GetAccessLevel(9, kFieldSecurityEdit), 0);

    group.SetDeniedEvents(NBIdArray({1001, 1002, 1003}));
    EXPECT_EQ(group.SetFieldFromImportCode(NBKindCode("ESCD"), CNBString("1003,1001,5")), 0);
    EXPECT_EQ(ArrayValues(group.GetDeniedEvents()), (std::vector<int32_t>{1002}));
}

TEST(UserGroupTest, ItemKindAccessNeedsOneAllowedCommand) {
    CUserGroup group;
    for (int32_t n : {83, 19, 18, 84, 20, 85}) {
        group.DenyCommand(n);
    }
    EXPECT_TRUE(group.CanAccessItemKind(kItemKindDefectFilter));
    group.DenyCommand(21);
    EXPECT_FALSE(group.CanAccessItemKind(kItemKindDefectFilter));
    EXPECT_TRUE(group.CanAccessItemKind(kItemKindDefect));
    EXPECT_FALSE(group.CanAccessItemKind(NBKindCode("wste")));
}

TEST(UserGroupTest, CommandAndEventEditing) {
    CUserGroup group;
    for (int32_t n : {9, 3, 9, 1, 3}) {
        group.DenyCommand(n);
    }
    group.AllowCommand(9);
    EXPECT_EQ(ArrayValues(group.GetDeniedCommands()), (std::vector<int32_t>{3, 9, 1, 3}));
    group.NormalizeDeniedCommands();
    EXPECT_EQ(ArrayValues(group.GetDeniedCommands()), (std::vector<int32_t>{1, 3, 9}));

    EXPECT_EQ(group.DenyEvents(*NBIdArray({5, 6, 5})), 2);
    EXPECT_EQ(group.DenyEvents(*NBIdArray({6, 7})), 1);
    EXPECT_FALSE(group.AllowEvent(8));
    EXPECT_TRUE(group.AllowEvents(*NBIdArray({8, 6})));
    EXPECT_EQ(ArrayValues(group.GetDeniedEvents()), (std::vector<int32_t>{5, 7}));

    group.AddUserID(1);
    group.AddUserID(2);
    group.AddUserID(1);
    EXPECT_EQ(ArrayValues(group.GetMemberIds()), (std::vector<int32_t>{2, 1}));
}

TEST(UserGroupTest, AllowEventsInAllGroupsSkipsDeletedGroups) {
    CUserGroupList list;
    for (int32_t id : {1, 2, 3}) {
        auto* group = new CUserGroup;
        group->SetRecordID(id);
        group->SetName(id == 1 ? "a" : id == 2 ? "b" : "c");
        group->SetDeniedEvents(NBIdArray({1001}));
        list.AddItem(group);
    }
    list.GetGroupAt(2)->SetDeleted();
    CAdvDynamicArray touched(4);
    list.AllowEventsInAllGroups(*NBIdArray({1001}), &touched);
    EXPECT_EQ(ArrayValues(touched), (std::vector<int32_t>{1, 3}));
    EXPECT_FALSE(list.GetGroupAt(1)->IsEventDenied(1001));
    EXPECT_TRUE(list.GetGroupAt(2)->IsEventDenied(1001));
}

TEST(UserGroupTest, ListRowTextIsCutWithAnEllipsis) {
    CUserGroup group;
    group.SetDescription("seventeen chars!!");
    struct Case {
        int32_t maxLength;
        std::string sent;
    };
    const Case cases[] = {{10, "sevente..."}, {3, "seventeen chars!!"}, {0, "seventeen chars!!"}};
    for (const Case& c : cases) {
        CNBReqBuffer buffer;
        int32_t kind = 0;
        ASSERT_TRUE(group.WriteFieldValueToReqBuffer(CUserGroup::kFieldDescription, buffer, kind,
                                                     nullptr, c.maxLength));
        EXPECT_EQ(kind, 2);
        EXPECT_EQ(NBBodyBytes(buffer), NBWireBuilder().Byte(1).Text(c.sent).Bytes());
    }
    CNBReqBuffer buffer;
    int32_t kind = 0;
    EXPECT_FALSE(group.WriteFieldValueToReqBuffer(9, buffer, kind, nullptr, 0));
    EXPECT_EQ(NBBodyBytes(buffer), NBWireBuilder().Byte(0).Bytes());
}

TEST(UserGroupTest, BaseListFormCarriesTheLightKindAndRecords) {
    CUserGroupList list(5);
    list.SetPrimarySortDirection(kSortDescending);
    list.AddItem(FullGroup().release());
    CNBReqBuffer buffer;
    ASSERT_TRUE(CUserGroupList::WriteAsBaseList(&list, buffer));
    NBWireBuilder expected;
    expected.Long(1).Short(2).Long(1).Long(-1).Long(5).Long(NBKindCode("ugrb")).Byte(1).Short(0);
    expected.RecordPart(8).Text("Testers").Byte(0).Byte(1);
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());
    EXPECT_EQ(list.GetItemKind(), kItemKindUserGroup);

    buffer.RewindToBody();
    CUserGroupBaseList light;
    ASSERT_TRUE(light.ReadFromReqBuffer(buffer));
    ASSERT_EQ(light.GetCount(), 1u);
    EXPECT_EQ(Text(light.GetRecordAt<CUserGroupBase>(1)->GetName()), "Testers");

    CNBReqBuffer none;
    CUserGroupList::WriteAsBaseList(nullptr, none);
    EXPECT_EQ(NBBodyBytes(none), NBWireBuilder().Long(-1).Bytes());
}

TEST(UserGroupTest, ListOrderFallsBackToNameAndDescendingNegatesTies) {
    CUserGroupList list;
    list.SetOwnsItems(false);
    CUserGroup a;
    a.SetName("alpha");
    a.SetInUserPopups(true);
    CUserGroup b;
    b.SetName("Beta");
    b.SetInUserPopups(true);
    list.SetPrimarySortField(CUserGroup::kFieldInUserPopups);
    const auto va = reinterpret_cast<ListValue>(static_cast<CItemToZaziz*>(&a));
    const auto vb = reinterpret_cast<ListValue>(static_cast<CItemToZaziz*>(&b));
    EXPECT_EQ(list.CompareValues(va, vb), -1);
    list.SetPrimarySortDirection(kSortDescending);
    EXPECT_EQ(list.CompareValues(va, vb), 1);
    // The secondary field's result is negated by the primary direction too.
    list.SetSecondarySortField(CUserGroup::kFieldName);
    list.SetSecondarySortDirection(kSortAscending);
    EXPECT_EQ(list.CompareValues(va, vb), 1);
}

TEST(UserGroupTest, BaseDiffersFrom) {
    CUserGroupBase a;
    a.SetName("Dev");
    std::unique_ptr<CUserGroupBase> b = a.CreateCopy();
    EXPECT_FALSE(a.DiffersFrom(*b));
    b->SetName("dev");
    EXPECT_TRUE(a.DiffersFrom(*b));
}

}  // namespace
