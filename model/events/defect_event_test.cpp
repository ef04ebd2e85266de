/*
 * Checks the issue event's constants, the order and search of the load list, and custom field
 * values found through a lookup. The load list tests share a fixture that owns the events, because
 * the list merely borrows them. The custom field test builds its own field definitions and passes
 * them to the lookup before it touches the event.
 */
#include "model/events/defect_event.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/fields/field_definition.h"
#include "model/fields/hv_lookup.h"

namespace {

TEST(DefectEvent, KindAndAttachmentRights) {
    CDefectEvent event;
    EXPECT_EQ(event.GetItemKind(), 0x64666374);  // 'dfct'
    EXPECT_EQ(event.GetAddAttachmentsRight(), 127);
    EXPECT_EQ(event.GetRemoveAttachmentsRight(), 128);
    EXPECT_EQ(event.GetViewAttachmentsRight(), 129);
    EXPECT_EQ(event.GetDefectID(), -1);
    EXPECT_NE(dynamic_cast<CDefectEvent*>(CDefectEventList().CreateEvent().get()), nullptr);
}

class DefectEventLoadList : public ::testing::Test {
protected:
    void Load(std::initializer_list<int32_t> ids) {
        for (int32_t id : ids) {
            auto event = std::make_unique<CDefectEvent>();
            event->SetRecordID(id);
            // The list gets the bare pointer while the vector takes over ownership; moving the
            // unique_ptr does not move the event, so the pointer stays valid.
            list.AddEvent(event.get());
            events.push_back(std::move(event));
        }
    }
    // Declared before the list on purpose: members are destroyed in reverse order, so the list
    // goes first and does not outlive the events it points to.
    std::vector<std::unique_ptr<CDefectEvent>> events;
    CDefectEventLoadList list;
};

TEST_F(DefectEventLoadList, KeepsRecordIdOrderAndFindsOnlyHeldIds) {
    EXPECT_EQ(list.GetItemKind(), 0x64657674);  // 'devt'
    EXPECT_EQ(list.FindEventByRecordID(1), nullptr);
    Load({40, 7, 19, 3, 88});
    std::vector<int32_t> order;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        order.push_back(list.GetEventAt(i)->GetRecordID());
    }
    EXPECT_EQ(order, (std::vector<int32_t>{3, 7, 19, 40, 88}));
    for (int32_t id : {3, 7, 19, 40, 88}) {
        ASSERT_NE(list.FindEventByRecordID(id), nullptr) << id;
        EXPECT_EQ(list.FindEventByRecordID(id)->GetRecordID(), id);
    }
    // These ids fall before, between and after the held ones, so the bisection must end without a
    // match in each kind of gap.
    for (int32_t id : {0, 2, 8, 20, 41, 89, -1}) {
        EXPECT_EQ(list.FindEventByRecordID(id), nullptr) << id;
    }
    // With another sort field the positions say nothing about record ids, so the search gives up
    // even though 19 is in the list.
    list.SetPrimarySortField(5);
    EXPECT_EQ(list.FindEventByRecordID(19), nullptr);
}

TEST_F(DefectEventLoadList, DescendingDirectionReversesTheOrder) {
    // The direction is set before loading because AddEvent places each event by the order in force
    // at that moment.
    list.SetPrimarySortDirection(kSortDescending);
    Load({5, 9, 1});
    EXPECT_EQ(list.GetEventAt(1)->GetRecordID(), 9);
    EXPECT_EQ(list.GetEventAt(3)->GetRecordID(), 1);
}

// Custom event fields are found through the lookup's field definitions by
// record kind and event definition, and keyed by the definition's record id.
TEST(DefectEventCustomFields, ByNumberAndCheckBoxesCleared) {
    auto fields = std::make_unique<CNBFieldDefinitionList>();
    auto add = [&](int32_t recordId, int32_t owner, int16_t fieldId, int16_t control) {
        auto f = std::make_unique<CNBFieldDefinition>();
        f->SetRecordID(recordId);
        f->SetEntityType(kRecordKindDefect);
        f->SetEntityRID(owner);
        f->SetFieldID(fieldId);
        f->SetFieldType(control);
        fields->AddItem(f.release());
    };
    add(501, 20, 301, kFieldControlEdit);
    add(502, 20, 302, kFieldControlCheckBox);
    add(503, 21, 302, kFieldControlCheckBox);  // another event definition
    CHVLookup lookup;
    lookup.SetFieldDefinitions(fields.release(), true);

    CDefectEvent event;
    event.SetEventDefinitionID(20);
    EXPECT_EQ(event.GetCustomFieldInt(&lookup, 301), nullptr);
    event.SetCustomFieldInt(&lookup, 301, -3);
    event.SetCustomFieldInt(&lookup, 300, 5);  // not a custom field
    event.SetCustomFieldInt(&lookup, 399, 5);  // no definition
    ASSERT_NE(event.GetCustomFieldInt(&lookup, 301), nullptr);
    // The value is held as unsigned text: -3 becomes 4294967296 - 3 = 4294967293. It is keyed by
    // the definition's record id 501, not by the field number 301.
    EXPECT_STREQ(event.GetCustomValueList().GetValueText(501), "4294967293");
    EXPECT_EQ(event.GetCustomValueList().GetCount(), 1u);

    CNBFieldDefinition* field = lookup.GetFieldDefinitions()->GetDefinitionAt(1);
    // The held value is -3, so asking to replace 4 changes nothing and answers false, while
    // replacing -3 succeeds.
    EXPECT_FALSE(event.ReplaceCustomValue(field, 4, 9));
    EXPECT_TRUE(event.ReplaceCustomValue(field, -3, 9));
    EXPECT_EQ(event.GetCustomFieldInt(&lookup, 301)->GetIntValue(), 9);

    event.AddAssignedUser(4);
    event.ClearMultiValueFields(&lookup);
    EXPECT_EQ(event.GetAssignedUsers().GetCount(), 0u);
    EXPECT_STREQ(event.GetCustomValueList().GetValueText(502), "N");
    // Definition 503 has the same field number as 502 but belongs to event definition 21, so
    // clearing this event of definition 20 must not create a value for it.
    EXPECT_EQ(event.GetCustomValueList().FindValue(503), nullptr);
}

}  // namespace
