/*
 * Checks the pre-7 custom field definition, its ordered list, the list of field defaults and the
 * mapping of value kinds. The wire tests compare written bytes with bytes built by hand in
 * NBWireBuilder, then feed the same bytes to a reader, so both directions are held to one layout.
 */
#include "model/fields/pre7_custom_field.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/req_buffer.h"
#include "common/wire_test_builder.h"
#include "model/fields/fields_wire_test_support.h"

TEST(CPre7CustomFieldDefinitionTest, NewDefinitionAndWireForms) {
    CPre7CustomFieldDefinitionEditObj d;
    EXPECT_EQ(d.GetRecordID(), -1);
    EXPECT_EQ(d.GetControlKind(), 2);
    EXPECT_EQ(d.GetValueKind(), 1);
    EXPECT_EQ(d.GetMaxLength(), 255);

    d.SetRecordID(3);
    d.SetOrder(2);
    d.SetName("Build");
    d.SetControlKind(1);
    d.SetValueKind(0);
    d.SetMaxLength(40);
    d.GetItems().SetOption(1);
    d.GetItems().AddItem(new CFieldItemNameEditObj);

    // The member write of the record is its record part alone.
    CNBReqBuffer part;
    d.WriteMembersToReqBuffer(part);
    // Only the record part is expected here, although order, name and the value list were all set
    // above.
    EXPECT_EQ(NBBodyBytes(part), NBWireBuilder().RecordPart(3, false, false).Bytes());

    CNBReqBuffer all;
    d.WriteAllMembersToReqBuffer(all);
    // Record part, order, name, control kind, value kind, maximum length,
    // then the value list: option byte, header, one value.
    NBWireBuilder expected;
    expected.RecordPart(3).Short(2).Text("Build").Short(1).Short(0).Short(40).Byte(1);
    AddItemListHeader(expected, 1).RecordPart(-1).Long(0).Text("").Byte(0).Long(0);
    EXPECT_EQ(NBBodyBytes(all), expected.Bytes());

    CPre7CustomFieldDefinitionEditObj back;
    // The reader starts with one value of its own. A count of 1 after the read shows that the list
    // is replaced, since appending would give 2.
    back.GetItems().AddItem(new CFieldItemNameEditObj);
    CNBReqBuffer in;
    expected.LoadInto(in);
    ASSERT_TRUE(back.ReadMembersFromReqBuffer(in));
    EXPECT_EQ(back.GetName(), "Build");
    EXPECT_EQ(back.GetItems().GetCount(), 1u);

    // A value list the message cannot hold fails the read and empties it.
    NBWireBuilder bad;
    bad.RecordPart(3).Short(2).Text("Build").Short(1).Short(0).Short(40).Byte(1);
    // The header announces 50000 values and none follow.
    AddItemListHeader(bad, 50000);
    CNBReqBuffer badIn;
    bad.LoadInto(badIn);
    EXPECT_FALSE(back.ReadMembersFromReqBuffer(badIn));
    // The bytes do carry record ID 3, so -1 shows that a failed read also puts the ID back to that
    // of a new definition.
    EXPECT_EQ(back.GetRecordID(), -1);
    EXPECT_EQ(back.GetItems().GetCount(), 0u);

    NBWireBuilder baseBytes;
    // The base form ends after the maximum length: it has no option byte and no value list.
    baseBytes.RecordPart(9).Short(1).Text("x").Short(3).Short(5).Short(10);
    CPre7CustomFieldDefinitionBase base;
    CNBReqBuffer baseIn;
    baseBytes.LoadInto(baseIn);
    ASSERT_TRUE(base.ReadMembersFromReqBuffer(baseIn));
    EXPECT_EQ(base.GetValueKind(), 5);
    CNBReqBuffer baseOut;
    base.WriteAllMembersToReqBuffer(baseOut);
    EXPECT_EQ(NBBodyBytes(baseOut), baseBytes.Bytes());
}

TEST(CPre7CustomFieldDefinitionTest, ListKeepsOrderAndFindsById) {
    CPre7CustomFieldDefinitionEditObjList list;
    // Added as 3, 1, 2 but read back as 1, 2, 3, so AddDefinition inserts by order. The IDs are
    // ten times the order, which makes 20 the entry of order 2.
    for (int16_t order : {3, 1, 2}) {
        auto d = std::make_unique<CPre7CustomFieldDefinitionEditObj>();
        d->SetOrder(order);
        d->SetRecordID(order * 10);
        list.AddDefinition(std::move(d));
    }
    ASSERT_EQ(list.GetCount(), 3u);
    for (ArrayIndexT i = 1; i <= 3; ++i) {
        EXPECT_EQ(list.GetDefinitionAt(i)->GetOrder(), static_cast<int16_t>(i));
    }
    EXPECT_EQ(list.FindByRecordId(20)->GetOrder(), 2);
    EXPECT_EQ(list.FindByRecordId(5), nullptr);
    // Indexes start at 1, which leaves 0 free to report that nothing was added.
    EXPECT_EQ(list.AddDefinition(nullptr), 0u);
}

TEST(CPre7NBFieldDefaultListTest, SetDefaultUpdatesInPlace) {
    CPre7NBFieldDefaultList list;
    EXPECT_EQ(list.FindDefault(2), nullptr);
    list.SetDefault(2, true, false, -4);
    list.SetDefault(9, true, true, -2);
    // Field 2 is set a second time: the count stays at 2 and the later values win.
    list.SetDefault(2, false, true, 0);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_FALSE(list.FindDefault(2)->m_bRequired);
    EXPECT_EQ(list.FindDefault(2)->m_nDefaultValue, 0);

    list.SetStandardDefaults();
    ASSERT_EQ(list.GetCount(), 19);
    EXPECT_EQ(list.GetAt(1)->m_nFieldId, 2);
    EXPECT_EQ(list.GetAt(19)->m_nFieldId, 64);
    EXPECT_EQ(list.FindDefault(13)->m_nDefaultValue, -3);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(CPre7CustomFieldDefinitionTest, ValueKindMapping) {
    // Indexed by value kind: kinds 2, 3 and 5 give 1, 2 and 3, the other kinds up to 6 give 0.
    const int32_t expected[] = {0, 0, 1, 2, 0, 3, 0};
    for (int16_t kind = 0; kind <= 6; ++kind) {
        EXPECT_EQ(GetFieldOptsForPre7ValueKind(kind), expected[kind]) << kind;
    }
}
