#include <gtest/gtest.h>

#include <string>

#include "common/dropdown_data.h"
#include "model/fields/record_form.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"

using nb_lookup_test::NBTestProject;

TEST(NBLookupFieldsTest, FieldCountsByKind) {
    NBTestProject project;
    const struct {
        int32_t kind;
        int32_t count;
    } cases[] = {{NBKindCode("cust"), 12}, {NBKindCode("user"), 10}, {NBKindCode("ugrp"), 4},
                 {NBKindCode("dflt"), 4},  {NBKindCode("rprt"), 5},  {NBKindCode("scfg"), 17},
                 {NBKindCode("task"), 8},  {NBKindCode("zzzz"), 0},  {NBKindCode("vrsn"), 0}};
    CNBLookup empty;
    for (const auto& c : cases) {
        EXPECT_EQ(project.lookup.GetFieldCount(c.kind), c.count) << c.kind;
        // Fixed tables do not depend on the project.
        EXPECT_EQ(empty.GetFieldCount(c.kind), c.count) << c.kind;
    }
    EXPECT_EQ(project.lookup.GetFieldCount(kItemKindDefect),
              project.lookup.GetFieldDefinitions()->CountFieldsOfRecordType(kItemKindDefect));
    EXPECT_GT(project.lookup.GetFieldCount(kItemKindDefect), 40);
    EXPECT_EQ(empty.GetFieldCount(kItemKindDefect), 0);
}

TEST(NBLookupFieldsTest, LabelsNamingFields) {
    const int32_t pairs[][2] = {
        {26007, 2},  {26008, 4},  {26009, 43}, {26010, 5},  {26011, 3},  {26012, 24}, {26013, 25},
        {26014, 33}, {26015, 28}, {26016, 27}, {26017, 6},  {26018, 9},  {26019, 8},  {26021, 12},
        {26023, 54}, {26024, 11}, {26025, 58}, {26026, 13}, {26027, 64},
    };
    for (const auto& pair : pairs) {
        int32_t field = -1;
        EXPECT_TRUE(CNBLookup::FieldIdOfLabel(pair[0], field)) << pair[0];
        EXPECT_EQ(field, pair[1]) << pair[0];
    }
    for (int32_t label : {26001, 26006, 26020, 26022, 26028, 0}) {
        int32_t field = -1;
        EXPECT_FALSE(CNBLookup::FieldIdOfLabel(label, field)) << label;
        EXPECT_EQ(field, -1);
    }
}

TEST(NBLookupFieldsTest, ListCodesOfFields) {
    NBTestProject project;
    const struct {
        int32_t code;
        int32_t field;
    } cases[] = {{NBKindCode("type"), 4},  {NBKindCode("prod"), 3},  {NBKindCode("usta"), 43},
                 {NBKindCode("prio"), 5},  {NBKindCode("comp"), 24}, {NBKindCode("sevr"), 33},
                 {NBKindCode("vrsn"), 12}, {NBKindCode("rpro"), 11}, {NBKindCode("scfg"), 13},
                 {NBKindCode("stat"), 0},  {NBKindCode("user"), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(project.lookup.GetFieldIdOfListCode(c.code), c.field) << c.code;
    }
}

TEST(NBLookupFieldsTest, FixedFieldNamesOfOtherKinds) {
    NBTestProject project;
    const struct {
        int32_t kind;
        int32_t field;
        const char* name;
    } cases[] = {
        {NBKindCode("user"), 11, "Assigned"},
        {NBKindCode("user"), 13, "Type"},
        {NBKindCode("cust"), 7, "Beta Site"},
        {NBKindCode("cust"), 5, "Company"},
        {NBKindCode("ugrp"), 4, "Customers in Pop-ups?"},
        {NBKindCode("scfg"), 13, "Mult. Monitors"},
        {NBKindCode("scfg"), 17, "Printer"},
        {NBKindCode("task"), 8, "Assigned to"},
        {NBKindCode("task"), 3, "Priority"},
        {NBKindCode("dflt"), 4, "Access"},
        {NBKindCode("rprt"), 2, "Title"},
    };
    for (const auto& c : cases) {
        CNBString text;
        EXPECT_TRUE(project.lookup.GetFieldName(c.kind, c.field, text, false)) << c.kind << c.field;
        EXPECT_STREQ(text.GetText(), c.name) << c.kind << c.field;
    }
    CNBString text;
    // The user table has no company, the customer table no "Assigned".
    EXPECT_FALSE(project.lookup.GetFieldName(kItemKindUser, 5, text, false));
    EXPECT_STREQ(text.GetText(), "??");
    EXPECT_FALSE(project.lookup.GetFieldName(kItemKindCustomer, 11, text, false));

    // The task's priority is the project's label.
    auto* labels = new CFieldDisplayNameList;
    labels->AddLabel(26010, "Urgency");
    project.lookup.SetLabels(labels, true);
    EXPECT_TRUE(project.lookup.GetFieldName(kItemKindTask, 3, text, false));
    EXPECT_STREQ(text.GetText(), "Urgency");
}

TEST(NBLookupFieldsTest, IssueFieldNamesFromDefinitions) {
    NBTestProject project;
    CNBString text;
    EXPECT_TRUE(project.lookup.GetFieldName(kItemKindDefect, 2, text, false));
    EXPECT_STREQ(text.GetText(), "Summary");
    EXPECT_TRUE(project.lookup.GetFieldName(kItemKindDefect, 301, text, false));
    EXPECT_STREQ(text.GetText(), "Platform");
    const int32_t eventKey = MakeFieldKey(1, 301);
    EXPECT_TRUE(project.lookup.GetFieldName(kItemKindDefect, eventKey, text, false));
    EXPECT_STREQ(text.GetText(), "Assign Cause");
    EXPECT_TRUE(project.lookup.GetFieldName(kItemKindDefect, eventKey, text, true));
    EXPECT_STREQ(text.GetText(), "Cause");
    EXPECT_FALSE(project.lookup.GetFieldName(kItemKindDefect, 299, text, false));
    EXPECT_STREQ(text.GetText(), "??");

    EXPECT_TRUE(project.lookup.GetFieldLabelText(eventKey, text));
    EXPECT_STREQ(text.GetText(), "Assign Cause");
    EXPECT_TRUE(project.lookup.GetFieldLabelText(302, text));
    EXPECT_STREQ(text.GetText(), "Regression");
    const struct {
        int32_t key;
        const char* text;
    } extras[] = {{87, "All Action Notes"},
                  {99, "Beta Test Site?"},
                  {100, "State Attribute"},
                  {106, "All Informational Notes"},
                  {299, "??"}};
    // Without definitions; in a project, 100 is a fixed issue field of its own.
    CNBLookup bare;
    bare.SetLabels(CFieldDisplayNameList::CreateDefaults().release(), true);
    for (const auto& c : extras) {
        EXPECT_FALSE(bare.GetFieldLabelText(c.key, text)) << c.key;
        EXPECT_STREQ(text.GetText(), c.text) << c.key;
    }
}

TEST(NBLookupFieldsTest, FieldsByIndex) {
    NBTestProject project;
    CNBString text;
    int32_t key = 0;
    EXPECT_TRUE(project.lookup.GetFieldByIndex(nullptr, kItemKindSystem, 17, text, key));
    EXPECT_STREQ(text.GetText(), "Printer");
    EXPECT_EQ(key, 17);
    EXPECT_TRUE(project.lookup.GetFieldByIndex(nullptr, kItemKindCustomer, 11, text, key));
    EXPECT_STREQ(text.GetText(), "Active");
    EXPECT_EQ(key, 12);
    EXPECT_FALSE(project.lookup.GetFieldByIndex(nullptr, kItemKindSystem, 18, text, key));
    EXPECT_FALSE(project.lookup.GetFieldByIndex(nullptr, kItemKindSystem, 0, text, key));

    CNBFieldDefinitionList definitions;
    // An event field's long name goes through the label macros.
    nb_lookup_test::AddTestField(definitions, 1, 1, 301, "CAUS", "Cause", "%DFUS_L% Cause",
                                 kFieldControlPopup, kFieldValueInteger, 1);
    nb_lookup_test::AddTestField(definitions, 2, 0, 302, "REGR", "Regression", "Regression long",
                                 kFieldControlCheckBox, kFieldValueText, 2);
    EXPECT_TRUE(project.lookup.GetFieldByIndex(&definitions, kItemKindDefect, 1, text, key));
    EXPECT_STREQ(text.GetText(), "Defect Cause");
    EXPECT_EQ(key, 1 * 65536 + 301);
    EXPECT_TRUE(project.lookup.GetFieldByIndex(&definitions, kItemKindDefect, 2, text, key));
    EXPECT_STREQ(text.GetText(), "Regression");
    EXPECT_EQ(key, 302);
    EXPECT_FALSE(project.lookup.GetFieldByIndex(&definitions, kItemKindDefect, 3, text, key));
}

TEST(NBLookupFieldsTest, LabelTextsAndMacros) {
    NBTestProject project;
    EXPECT_STREQ(project.lookup.GetLabelText(26001), "Defect");
    EXPECT_STREQ(project.lookup.GetLabelText(12345), "???");
    CNBLookup empty;
    EXPECT_STREQ(empty.GetLabelText(26001), "???");

    CNBString text("New %DFUS_L%: %SUMM_LL%");
    project.lookup.ReplaceLabelMacros(text);
    EXPECT_STREQ(text.GetText(), "New Defect: summary");
    CNBString untouched("New %DFUS_L%");
    empty.ReplaceLabelMacros(untouched);
    EXPECT_STREQ(untouched.GetText(), "New %DFUS_L%");

    CNBDropdownData dropdown;
    dropdown.InsertItem(-1, 1, "%FNDB_L% Fields");
    dropdown.InsertItem(-1, 2, "plain");
    project.lookup.ReplaceLabelMacrosInDropdown(dropdown);
    EXPECT_STREQ(dropdown.GetItemTextPtr(1)->GetText(), "Found by Fields");
    EXPECT_STREQ(dropdown.GetItemTextPtr(2)->GetText(), "plain");

    CNBListboxData listbox;
    listbox.InsertItem(-1, 1, 0, "%PRIO_LL% of %DFUP_L%");
    project.lookup.ReplaceLabelMacrosInListbox(listbox);
    CNBString item;
    ASSERT_TRUE(listbox.GetItem(1, nullptr, nullptr, &item));
    EXPECT_STREQ(item.GetText(), "priority of Defects");

    EXPECT_EQ(std::string(), [&] {
        CNBString name;
        project.lookup.GetRecordKindName(7, name);
        return std::string(name.GetText());
    }());
    const char* kinds[] = {"Defects", "Users", "Security Groups", "Test Configs", "Customers"};
    for (int32_t kind = 0; kind < 5; ++kind) {
        CNBString name;
        project.lookup.GetRecordKindName(kind, name);
        EXPECT_STREQ(name.GetText(), kinds[kind]);
    }
}

TEST(NBLookupFieldsTest, FieldMacrosInRecordForms) {
    NBTestProject project;
    // An inactive field keeps its macro.
    project.lookup.GetFieldDefinitions()->FindField(kItemKindDefect, 0, 305)->SetActive(false);
    CRecordForm form;
    form.SetText("%PLAT_L% / %PLAT_LL% / %REGR_L% / %NOT2_L% / %DFUS_L%");
    project.lookup.ReplaceFieldMacrosInForm(form);
    EXPECT_STREQ(form.GetText(), "Platform / Platform / Regression / %NOT2_L% / Defect");
}

TEST(NBLookupFieldsTest, SortingFieldDefinitions) {
    CNBFieldDefinitionList list;
    auto add = [&](int32_t owner, int16_t id, const char* longName, int32_t position) {
        nb_lookup_test::AddTestField(list, 100 + static_cast<int32_t>(list.GetCount()), owner, id,
                                     "", longName, longName, kFieldControlEdit, kFieldValueText,
                                     position);
    };
    add(2, 301, "E2 custom", 1);
    add(0, 302, "Custom B", 2);
    add(0, 10, "Item 10", 0);
    add(1, 301, "E1 second", 2);
    add(0, 301, "Custom A", 1);
    add(0, 9, "Item 9", 0);
    add(1, 1, "E1 first", 1);
    add(0, 300, "Aardvark", 0);

    auto names = [&] {
        std::string out;
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            out += list.GetDefinitionAt(i)->GetLongName().GetText();
            out += i < list.GetCount() ? "," : "";
        }
        return out;
    };
    CNBLookup::SortFieldDefinitions(list, true);
    EXPECT_EQ(names(), "Aardvark,Item 9,Item 10,Custom A,Custom B,E1 first,E1 second,E2 custom");
    CNBLookup::SortFieldDefinitions(list, false);
    EXPECT_EQ(names(), "E2 custom,E1 second,E1 first,Custom B,Custom A,Item 10,Item 9,Aardvark");
}
