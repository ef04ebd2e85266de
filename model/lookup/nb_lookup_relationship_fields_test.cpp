// The fields a relationship may join, as parents and as children, and how
// many relationships they allow.

#include <gtest/gtest.h>

#include <vector>

#include "common/dropdown_data.h"
#include "model/fields/field_definition.h"
#include "model/lookup/lookup_test_support.h"

namespace {

using nb_lookup_test::AddTestField;
using nb_lookup_test::NBTestProject;

std::vector<int32_t> IdsOf(const CNBDropdownData& dropdown) {
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= dropdown.GetCount(); ++i) {
        ids.push_back(dropdown.GetItemId(i));
    }
    return ids;
}

// Beside the test project's fields: Assign (event 1) also has a version
// pop-up 302 and an inactive pop-up 303; Verify (3) uses its release version
// but has no custom field; Ship (4) uses it and has a pop-up 301; a deleted
// issue pop-up 306.
class RelationshipFieldsTest : public ::testing::Test {
protected:
    RelationshipFieldsTest() {
        p.workflow.Event(3, "Verify", {3})->SetIncludeInReleaseNotes(true);
        p.workflow.Event(4, "Ship", {3})->SetIncludeInReleaseNotes(true);
        CNBFieldDefinitionList* fields = nb_lookup_test::MakeTestProjectFields();
        AddTestField(*fields, 9101, 1, 302, "BLD", "Build", "Build", kFieldControlVersionPopup,
                     kFieldValueInteger, 2);
        AddTestField(*fields, 9102, 1, 303, "OLD", "Old", "Old", kFieldControlPopup,
                     kFieldValueInteger, 3)
            ->SetActive(false);
        AddTestField(*fields, 9103, 4, 301, "CHAN", "Channel", "Channel", kFieldControlPopup,
                     kFieldValueInteger, 1);
        AddTestField(*fields, 9104, 0, 306, "GONE", "Gone", "Gone", kFieldControlPopup,
                     kFieldValueInteger, 6)
            ->SetDeleted();
        p.lookup.SetFieldDefinitions(fields, true);
    }

    NBTestProject p;
};

TEST_F(RelationshipFieldsTest, ParentsAndChildrenByTheirRoles) {
    struct Case {
        bool parentsOnly;
        bool withEventFields;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        {true, false, {4, 3, 43, 5, 24, 33, 301}},
        {true, true, {4, 3, 43, 5, 24, 33, 301, MakeFieldKey(1, 301), MakeFieldKey(4, 301)}},
        {false,
         true,
         {4, 3, 43, 5, 24, 33, 12, 11, 13, 301, MakeFieldKey(1, 301), MakeFieldKey(1, 302),
          MakeFieldKey(4, 7), MakeFieldKey(4, 301)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parentsOnly << c.withEventFields);
        CNBDropdownData fields;
        fields.InsertItem(-1, 999, "left over");
        p.lookup.FillRelationshipFields(fields, c.parentsOnly, c.withEventFields);
        EXPECT_EQ(IdsOf(fields), c.ids);
    }
    CNBDropdownData parents;
    p.lookup.FillRelationshipFields(parents, true, true);
    EXPECT_STREQ(parents.GetItemTextPtr(8)->GetText(), "Assign Cause");
}

TEST_F(RelationshipFieldsTest, CountTakesEventsWithCustomFieldsOnly) {
    // 8, the pop-up, Assign's two pop-ups, Ship's release version
    // and pop-up; Verify, Close and the deleted pop-up add nothing.
    EXPECT_EQ(p.lookup.CountRelationshipFields(), 13);
}

}  // namespace
