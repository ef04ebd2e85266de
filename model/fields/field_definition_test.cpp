/*
 * Pins down how field definitions behave on the wire, in copies, in edit objects and in lists,
 * using GoogleTest. Most wire checks build the expected bytes by hand from one fixed sample,
 * compare them with what the record writes, then load the same bytes back and compare again. Edit
 * objects are tested as copies of plain definitions that write extra bytes. List tests fill a list
 * through one short helper and then query, renumber, validate or copy it. No state is shared
 * between tests; each builds its own definitions, lists and buffers.
 */
#include "model/fields/field_definition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "common/wire_test_builder.h"
#include "model/fields/field_item_name.h"
#include "model/fields/fields_wire_test_support.h"

namespace {

// A custom pop-up field of issues with distinct values in every member.
void SetSample(CNBFieldDefinition& d) {
    // The record ID is set apart from Set, which does not take it. It comes first in the written
    // bytes, as the 77 in RecordPart.
    d.SetRecordID(77);
    d.Set(kRecordKindDefect, 0, 301, "Z_CUST", 9, "Cust", "%DFUS_L% Cust", "WEB", 1, 0, true, false,
          true, 12, 255, 3, true);
}

// Wire order differs from the argument order of SetSample: the code "Z_CUST" goes first into Set
// but is the last of the four texts here, and the 9 follows the control type and value type
// instead of preceding them. The only false flag lands in the third of the four bytes. A value
// changed in SetSample must be changed here too. The bytes stop just before the item list flag, so
// each caller appends 0 for no list, or 1 followed by a list.
NBWireBuilder& AddSampleScalars(NBWireBuilder& w) {
    return w.RecordPart(77, false, false)
        .Long(kRecordKindDefect)
        .Long(0)
        .Short(301)
        .Short(1)
        .Long(0)
        .Long(9)
        .Text("WEB")
        .Text("Cust")
        .Text("%DFUS_L% Cust")
        .Text("Z_CUST")
        .Short(255)
        .Long(3)
        .Byte(1)
        .Byte(1)
        .Byte(0)
        .Byte(1)
        .Long(12);
}

NBWireBuilder SampleScalars() {
    NBWireBuilder w;
    AddSampleScalars(w);
    return w;
}

// Returns the body as a std::string so that EXPECT_EQ can compare whole messages. Building it from
// an iterator pair keeps embedded zero bytes, which a C string would cut at.
std::string Written(const CItemWithDBRecordId& record) {
    CNBReqBuffer b;
    record.WriteMembersToReqBuffer(b);
    auto bytes = NBBodyBytes(b);
    return std::string(bytes.begin(), bytes.end());
}

std::string AsString(const NBWireBuilder& w) {
    return std::string(w.Bytes().begin(), w.Bytes().end());
}

// Makes a string edit box (control type 2, value type 0) with default -4. The one name serves as
// both short name and long label, so two fields added with the same name clash on both. The
// position stays -1 unless a test cares about order.
CNBFieldDefinition* Add(CNBFieldDefinitionList& list, int32_t kind, int32_t owner, int16_t fieldId,
                        const char* code, const char* name, int32_t position = -1) {
    return list.CreateDefinition(kind, owner, fieldId, code, 2, name, name, code, 2, 0, true, false,
                                 false, -4, 32, position, true);
}

}  // namespace

// SetSample moves most members away from their reset values first, so a member that Reset forgot
// would show up. The item list must be gone altogether, not merely empty, because the two states
// are written differently.
TEST(CNBFieldDefinitionTest, ResetValues) {
    CNBFieldDefinition d;
    SetSample(d);
    d.AddPopupItem(new CFieldItemName("A", 1, 5));
    d.Reset();
    EXPECT_EQ(d.GetRecordID(), -1);
    EXPECT_EQ(d.GetFieldType(), -1);
    EXPECT_EQ(d.GetDefaultVal(), -4);
    EXPECT_TRUE(d.IsActive());
    EXPECT_TRUE(d.GetEdtReqDflt());
    EXPECT_FALSE(d.IsRequired());
    EXPECT_TRUE(d.GetAllowDeflt());
    EXPECT_EQ(d.GetMaxSize(), 0);
    EXPECT_EQ(d.GetItemList(), nullptr);
}

// The signature lists the same layout as types: int32 byte byte is the record part, and the final
// byte is the item list flag, 0 here.
TEST(CNBFieldDefinitionTest, GoldenBytesWithoutItems) {
    CNBFieldDefinition d;
    SetSample(d);
    NBWireBuilder expected = SampleScalars();
    expected.Byte(0);
    EXPECT_EQ(Written(d), AsString(expected));
    EXPECT_EQ(NBMemberSignature(d),
              "int32 byte byte int32 int32 int16 int16 int32 int32 text text text text int16 "
              "int32 byte byte byte byte int32 byte");

    // Reading byte 0 leaves a definition that had a list without one.
    CNBFieldDefinition target;
    // Starting with an item in the target shows that the read replaces old state instead of adding
    // to it.
    target.AddPopupItem(new CFieldItemName("old", 1, 1));
    CNBReqBuffer b;
    expected.LoadInto(b);
    ASSERT_TRUE(target.ReadMembersFromReqBuffer(b));
    EXPECT_EQ(target.GetItemList(), nullptr);
    EXPECT_EQ(Written(target), AsString(expected));
}

TEST(CNBFieldDefinitionTest, GoldenBytesWithItemsAndEditObject) {
    CNBFieldDefinition d;
    SetSample(d);
    d.AddPopupItem(new CFieldItemName("Low", 1, 40));
    NBWireBuilder expected = SampleScalars();
    // An item is built as name, order, ID but written as ID, order, name: ("Low", 1, 40) becomes
    // the record part with 40, then Long 1, then "Low".
    AddItemListHeader(expected.Byte(1), 1).RecordPart(40, false, false).Long(1).Text("Low");
    EXPECT_EQ(Written(d), AsString(expected));

    CNBReqBuffer b;
    expected.LoadInto(b);
    CNBFieldDefinition back;
    ASSERT_TRUE(back.ReadMembersFromReqBuffer(b));
    EXPECT_EQ(back.FindPopupItemIdByName("Low"), 40);
    EXPECT_EQ(Written(back), AsString(expected));

    // The edit object's items carry in-use and reassign-to, the edit list its
    // option byte first, the record its four marks last.
    CNBFieldDefinitionEditObj edit(d);
    // Reports is the only use mark set, and existing is switched off because a copy of a
    // definition starts with it on. That leaves exactly one 1 among the four trailing bytes, in
    // second place, which fixes where the reports mark sits.
    edit.SetUsedInReports(true);
    edit.SetExisting(false);
    NBWireBuilder editBytes = SampleScalars();
    // The first 1 says that a list follows, and the second is the option byte that only the edit
    // list writes. After "Low" come the item's own Byte 0 and Long 0, then the four marks of the
    // definition.
    AddItemListHeader(editBytes.Byte(1).Byte(1), 1)
        .RecordPart(40, false, false)
        .Long(1)
        .Text("Low")
        .Byte(0)
        .Long(0)
        .Byte(0)
        .Byte(1)
        .Byte(0)
        .Byte(0);
    EXPECT_EQ(Written(edit), AsString(editBytes));
    // Clone carries the marks and the edit-class items along, so the clone must write exactly the
    // same bytes as its source.
    std::unique_ptr<CNBFieldDefinitionEditObj> clone = edit.Clone();
    ASSERT_TRUE(clone);
    EXPECT_TRUE(clone->IsUsedInReports());
    EXPECT_FALSE(clone->IsExisting());
    EXPECT_NE(GetFieldItemNameEditObjList(*clone), nullptr);
    EXPECT_EQ(Written(*clone), AsString(editBytes));
}

// The header announces 100000 items and none follow. The scalars ahead of it are well formed, yet
// the field ID reads 0 afterwards instead of 301: a failed read leaves no half-filled definition
// behind.
TEST(CNBFieldDefinitionTest, RefusedItemListFailsTheRead) {
    NBWireBuilder w = SampleScalars();
    AddItemListHeader(w.Byte(1), 100000);
    CNBReqBuffer b;
    w.LoadInto(b);
    CNBFieldDefinition d;
    EXPECT_FALSE(d.ReadMembersFromReqBuffer(b));
    EXPECT_EQ(d.GetItemList(), nullptr);
    EXPECT_EQ(d.GetFieldID(), 0);

    // A definition list whose count the message cannot hold creates nothing.
    CNBReqBuffer big;
    NBWireBuilder many;
    // One whole definition follows a count of 1000000, so the refusal comes from the count, not
    // from a damaged first entry. Even that readable definition is not kept.
    AddSampleScalars(many.Long(1000000)).Byte(0).LoadInto(big);
    CNBFieldDefinitionList list;
    EXPECT_FALSE(list.ReadFromReqBuffer(big));
    EXPECT_EQ(list.GetCount(), 0u);
}

// The items are named "B" then "A" with orders 1 and 2, so a copy that sorted by name would swap
// them and fail the byte comparison.
TEST(CNBFieldDefinitionTest, CopyFromAndEditCopyKeepItemsInOrder) {
    CNBFieldDefinition d;
    SetSample(d);
    d.AddPopupItem(new CFieldItemName("B", 1, 8));
    d.AddPopupItem(new CFieldItemName("A", 2, 9));
    CNBFieldDefinition copy;
    ASSERT_TRUE(copy.CopyFrom(d));
    EXPECT_EQ(Written(copy), Written(d));
    // Across classes the values change class with the definition.
    CNBFieldDefinitionEditObj editCopy;
    // The mark is set beforehand to show that CopyFrom with a plain source clears it; a stale mark
    // would otherwise report the copied field as in use.
    editCopy.SetUsedInHistory(true);
    ASSERT_TRUE(editCopy.CopyFrom(d));
    EXPECT_FALSE(editCopy.IsUsedInHistory());
    ASSERT_NE(GetFieldItemNameEditObjList(editCopy), nullptr);
    CNBFieldDefinition plainAgain;
    ASSERT_TRUE(plainAgain.CopyFrom(editCopy));
    EXPECT_EQ(Written(plainAgain), Written(d));

    CNBFieldDefinitionEditObj edit(d);
    EXPECT_TRUE(edit.IsExisting());
    EXPECT_TRUE(edit.IsNotInUse());
    // The attribute flags come from the source: 9, as given in SetSample. An edit object made from
    // nothing starts with 15 instead, checked at the end of this test.
    EXPECT_EQ(edit.GetAttFlag(), 9);
    CFieldItemNameEditObjList* items = GetFieldItemNameEditObjList(edit);
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->GetCount(), 2u);
    EXPECT_EQ(items->GetEditObjAt(1)->GetName(), "B");
    EXPECT_EQ(items->GetEditObjAt(2)->GetRecordID(), 9);

    // A plain item given to an edit object becomes an edit object.
    edit.AddPopupItem(new CFieldItemName("C", 3, 10));
    // The list pointer fetched before the add still sees the new item, so the item was converted
    // and added in place and the list was not replaced.
    ASSERT_EQ(items->GetCount(), 3u);
    EXPECT_NE(dynamic_cast<CFieldItemNameEditObj*>(items->GetItemAt(3)), nullptr);

    // Only pop-up sources bring their items.
    d.SetFieldType(kFieldControlEdit);
    CNBFieldDefinitionEditObj fromEdit(d);
    EXPECT_EQ(fromEdit.GetItemList(), nullptr);
    CNBFieldDefinitionEditObj fresh;
    EXPECT_EQ(fresh.GetAttFlag(), 15);
}

// Editing works on a separate list: CopyItemsInto fills it, the caller changes it freely, and
// TakeItemsFrom brings the result back. Until that last call the field's own items stay as they
// were, so dropping the separate list cancels the edit.
TEST(CNBFieldDefinitionEditObjTest, ItemsAreEditedApartAndTakenBack) {
    // A field without values keeps none when none were made.
    CNBFieldDefinitionEditObj bare;
    CFieldItemNameEditObjList values(0, 0);
    bare.CopyItemsInto(values);
    EXPECT_EQ(values.GetCount(), 0u);
    bare.TakeItemsFrom(values);
    EXPECT_EQ(bare.GetItemList(), nullptr);

    CNBFieldDefinition d;
    SetSample(d);
    d.AddPopupItem(new CFieldItemName("B", 1, 8));
    CNBFieldDefinitionEditObj edit(d);
    // Remembered to compare the address later: TakeItemsFrom must refill this list object, since a
    // new one would lose the header values and leave earlier pointers dangling.
    const CFieldItemNameList* own = edit.GetItemList();
    edit.CopyItemsInto(values);
    ASSERT_EQ(values.GetCount(), 1u);
    values.GetEditObjAt(1)->SetName("Renamed");
    auto* added = new CFieldItemNameEditObj;
    added->SetName("Spare");
    added->SetOrder(2);
    // With order 2 the new item sorts behind "Renamed", which kept order 1 from the original "B".
    values.AddSorted(added);
    EXPECT_EQ(GetFieldItemNameEditObjList(edit)->GetEditObjAt(1)->GetName(), "B");
    edit.TakeItemsFrom(values);
    EXPECT_EQ(edit.GetItemList(), own) << "the field's own list, its header kept";
    ASSERT_EQ(own->GetCount(), 2u);
    EXPECT_EQ(GetFieldItemNameEditObjList(edit)->GetEditObjAt(1)->GetName(), "Renamed");
    EXPECT_EQ(GetFieldItemNameEditObjList(edit)->GetEditObjAt(2)->GetName(), "Spare");
    // Emptied, a field that had values keeps an empty list.
    values.RemoveAll();
    // Null and empty are different results. The bare field above stayed at null because it never
    // had values, while this one keeps a list with a count of 0, which is written with flag byte 1
    // instead of 0.
    edit.TakeItemsFrom(values);
    ASSERT_NE(edit.GetItemList(), nullptr);
    EXPECT_EQ(edit.GetItemList()->GetCount(), 0u);
}

// Rows are counted from 1 and the filling starts by clearing the dropdown: two special rows plus
// two items give 4, with "stale" gone. The special rows use IDs -1 and 0. The default is matched
// by item ID, not by row, so default 12 selects "High" in row 4.
TEST(CNBFieldDefinitionTest, FillPopupItemDropdown) {
    CNBFieldDefinition d;
    SetSample(d);
    d.AddPopupItem(new CFieldItemName("Low", 1, 40));
    d.AddPopupItem(new CFieldItemName("High", 2, 12));
    CNBDropdownData dropdown;
    dropdown.InsertItem(-1, 99, "stale");
    d.FillPopupItemDropdown(dropdown, true, true);
    ASSERT_EQ(dropdown.GetCount(), 4);
    CNBString text;
    int32_t id = 0;
    dropdown.GetItem(1, &id, &text);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(text, "<Do Not Change>");
    dropdown.GetItem(2, &id, &text);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(text, "<not set>");
    EXPECT_EQ(dropdown.GetItemId(3), 40);
    EXPECT_EQ(dropdown.GetSelection(), 4);  // DefaultVal 12

    // No item has ID 555, so the selection falls back to the first row. With both options off,
    // only the two items are listed.
    d.SetDefaultVal(555);
    d.FillPopupItemDropdown(dropdown, false, false);
    EXPECT_EQ(dropdown.GetCount(), 2);
    EXPECT_EQ(dropdown.GetSelection(), 1);
}

// A default of -4 stands for having no default yet. Pop-ups turn it into -1, check boxes and dates
// into 0, and each of these also switches allowing a default on. An edit box keeps -4 and has the
// permission switched off instead. A real default such as 7 is left alone, and so is a field with
// no control type.
TEST(CNBFieldDefinitionTest, ApplyDefaultValueRules) {
    struct Case {
        int16_t type;
        int32_t before;
        bool allowBefore;
        int32_t after;
        bool allowAfter;
    } cases[] = {
        {kFieldControlPopup, -4, false, -1, true}, {kFieldControlVersionPopup, -4, false, -1, true},
        {kFieldControlEdit, -4, true, -4, false},  {kFieldControlCheckBox, -4, false, 0, true},
        {kFieldControlDate, -4, false, 0, true},   {kFieldControlNone, -4, false, -4, false},
        {kFieldControlEdit, 7, true, 7, true},
    };
    for (const Case& c : cases) {
        CNBFieldDefinition d;
        d.SetFieldType(c.type);
        d.SetDefaultVal(c.before);
        d.SetAllowDeflt(c.allowBefore);
        d.ApplyDefaultValueRules();
        EXPECT_EQ(d.GetDefaultVal(), c.after) << c.type;
        EXPECT_EQ(d.GetAllowDeflt(), c.allowAfter) << c.type;
    }
}

// The value type changes the name only for controls 2 and 4. The return value tells whether the
// control is known, not whether a text was found: control 2 with value 3 gives an empty text and
// still returns true.
TEST(FieldDefinitionFunctionsTest, NamesAndFlags) {
    struct Case {
        int16_t control;
        int32_t value;
        const char* text;
        bool known;
    } cases[] = {
        {1, 0, "Pop-up Menu", true},
        {2, 0, "String", true},
        {2, 1, "Integer", true},
        {2, 2, "Decimal Number", true},
        {2, 3, "", true},
        {2, 6, "Hyperlink", true},
        {2, 5, "Edit Box", true},
        {3, 0, "Check Box", true},
        {4, 3, "Date/Time", true},
        {4, 0, "Date", true},
        {5, 0, "Version Pop-up Menu", true},
        {0, 0, "", false},
        {6, 0, "", false},
    };
    for (const Case& c : cases) {
        // Starting from "x" shows that the text is overwritten in every case, even when the
        // control is unknown and the result is empty.
        CNBString text("x");
        EXPECT_EQ(GetFieldControlName(c.control, c.value, text), c.known) << c.control;
        EXPECT_EQ(text, c.text) << c.control << "/" << c.value;
    }
    CNBString text("x");
    EXPECT_FALSE(GetFieldValueTypeName(5, text));
    EXPECT_EQ(text, "");

    // The third argument gives 8 and the fourth gives 4, so the bits do not follow the argument
    // order. The 9 of the sample is 8 + 1, the first and third arguments; the 15 of a fresh edit
    // object is all four.
    EXPECT_EQ(MakeFieldAttributeFlags(true, false, false, false), 1);
    EXPECT_EQ(MakeFieldAttributeFlags(false, true, false, false), 2);
    EXPECT_EQ(MakeFieldAttributeFlags(false, false, true, false), 8);
    EXPECT_EQ(MakeFieldAttributeFlags(false, false, false, true), 4);

    // A key packs the owner and the field ID together, and both can be taken out again. The owner
    // alone decides the kind of key: 1000 counts as an event and 2001 as a link, while 0 is no
    // event and 3001 no link.
    EXPECT_TRUE(IsEventFieldKey(MakeFieldKey(1000, 3)));
    EXPECT_FALSE(IsEventFieldKey(MakeFieldKey(0, 3)));
    EXPECT_TRUE(IsLinkFieldKey(MakeFieldKey(2001, 1)));
    EXPECT_FALSE(IsLinkFieldKey(MakeFieldKey(3001, 1)));
    EXPECT_EQ(FieldKeyOwner(MakeFieldKey(2500, 4)), 2500);
    EXPECT_EQ(FieldKeyFieldId(MakeFieldKey(2500, 4)), 4);

    CNBFieldDefinition d;
    // GetFieldCode hands out a reference to the member, so the tests set codes and labels by
    // assigning to the getter's result.
    d.GetFieldCode() = "SUMM";
    CNBString macro;
    EXPECT_EQ(d.GetLabelMacro(macro), "%SUMM_L%");
    EXPECT_EQ(d.GetLongLabelMacro(macro), "%SUMM_LL%");
}

TEST(FieldDefinitionFunctionsTest, PrefixAndLabelRules) {
    CNBString code("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // Both functions change the string in place, so the strip works on the already shortened text.
    // The prefix plus the first 30 characters make 32; the final "456789" is cut off and does not
    // come back when the prefix is removed. Stripping is case-sensitive, so "z_abc" is left alone.
    EXPECT_EQ(AddGeneratedNamePrefix(code), "Z_ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    EXPECT_EQ(StripGeneratedNamePrefix(code), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    CNBString lower("z_abc");
    EXPECT_EQ(StripGeneratedNamePrefix(lower), "z_abc");

    // The suffix rule wants exactly "_L" or "_LL" in upper case, so "NAME_l" and "NAME_LLL" pass.
    // An empty label passes too, because length is checked by ValidateLengths.
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"Plain name", true}, {"a%b", false},    {"a&b", false},     {"a<b", false},
        {"a>b", false},       {"NAME_L", false}, {"NAME_LL", false}, {"NAME_l", true},
        {"NAME_LLL", true},   {"", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidFieldLabelText(CNBString(c.text)), c.valid) << c.text;
    }
    EXPECT_TRUE(CNBFieldDefinition::IsValidFieldCode(CNBString("Z_GOOD"), true));
    EXPECT_FALSE(CNBFieldDefinition::IsValidFieldCode(CNBString("Z_A&B"), true));

    // Some texts mean the same for a given control: an unticked check box may read "No" or
    // nothing, and an unset date nothing or "<not set>". An edit box has no such pairs, so its
    // texts are compared as they stand.
    EXPECT_FALSE(FieldValueTextsDiffer(kFieldControlCheckBox, CNBString("No"), CNBString("")));
    EXPECT_TRUE(FieldValueTextsDiffer(kFieldControlCheckBox, CNBString("Yes"), CNBString("")));
    EXPECT_FALSE(FieldValueTextsDiffer(kFieldControlDate, CNBString(""), CNBString("<not set>")));
    EXPECT_TRUE(FieldValueTextsDiffer(kFieldControlEdit, CNBString(""), CNBString("No")));
    EXPECT_FALSE(FieldValueTextsDiffer(kFieldControlEdit, CNBString("a"), CNBString("a")));
}

// Both ends of each range are allowed. Problems are gathered in the order name, label, code, so
// one call reports all of them. Accepting the prefix raises the code limit from 30 to 32: "Z_"
// plus 30 characters passes and one more fails. The character rule appears once even when both the
// label and the code break it.
TEST(CNBFieldDefinitionTest, ValidateLengthsMessages) {
    const std::string opening = "The following problems were found with the field definition:";
    const std::string charRule =
        "\r\n * Field names, long labels, and field codes must not contain \"%\", \"&\", \">\", "
        "or \"<\" and may not end with \"_L\" or \"_LL\"";
    struct Case {
        std::string shortName, longName, code;
        bool prefix;
        std::string problems;  // empty: valid
    } cases[] = {
        {std::string(32, 'n'), "Long", "CODE", false, ""},
        {std::string(33, 'n'), "Long", "CODE", false,
         "\r\n * The field name must be between 1 and 32 characters."},
        {"", std::string(65, 'l'), "", false,
         "\r\n * The field name must be between 1 and 32 characters."
         "\r\n * The long label must be between 1 and 64 characters."
         "\r\n * The field code must be between 1 and 30 characters."},
        {"N", "L", std::string(31, 'c'), false,
         "\r\n * The field code must be between 1 and 30 characters."},
        {"N", "L", "Z_" + std::string(30, 'c'), true, ""},
        {"N", "L", "Z_" + std::string(31, 'c'), true,
         "\r\n * The field code must be between 1 and 32 characters."},
        {"N", "Long_LL", "A&B", false, charRule},
        {"N", "L", "Z_OK", true, ""},
    };
    for (const Case& c : cases) {
        CNBFieldDefinition d;
        d.GetShortName() = c.shortName.c_str();
        d.GetLongName() = c.longName.c_str();
        d.GetFieldCode() = c.code.c_str();
        // A valid definition must not touch the message, while a faulty one replaces the old text
        // instead of adding to it.
        CNBString message("untouched");
        const bool ok = d.ValidateLengths(message, c.prefix, kMaxFieldNameLength);
        EXPECT_EQ(ok, c.problems.empty()) << c.shortName;
        EXPECT_EQ(std::string(message.GetText()),
                  c.problems.empty() ? std::string("untouched") : opening + c.problems)
            << c.shortName;
    }
}

TEST(CNBFieldDefinitionListTest, UniquenessIgnoresCaseAndDeleted) {
    CNBFieldDefinitionList list;
    Add(list, kRecordKindDefect, 0, 301, "Z_ONE", "One");
    CNBFieldDefinition* gone = Add(list, kRecordKindDefect, 0, 302, "Z_TWO", "Two");
    gone->SetRecordID(5);
    gone->SetDeleted();
    CNBFieldDefinition* mine = Add(list, kRecordKindDefect, 0, 303, "Z_MINE", "Mine");

    CNBFDefUniquenessCheckResults results;
    // The definition is itself a member of the list, so the check has to skip it; otherwise each
    // field would clash with itself.
    EXPECT_TRUE(list.CheckUniqueness(mine, results));
    // Only the short name changes. The long label is still "Mine", which is why just one of the
    // two results turns false.
    mine->GetShortName() = "ONE";
    EXPECT_FALSE(list.CheckUniqueness(mine, results));
    EXPECT_FALSE(results.m_bShortNameUnique);
    EXPECT_TRUE(results.m_bLongLabelUnique);
    mine->GetShortName() = "two";  // only the deleted one has it
    EXPECT_TRUE(list.CheckUniqueness(mine, results));

    CNBFieldDefinitionList events;
    // The event field repeats the long label, in another case, and the code. The short name of the
    // checked field is "two" by now, so no line about names is expected. The last argument is
    // inserted before the full stop of each cross-list message.
    Add(events, kRecordKindDefect, 4, 301, "Z_MINE", "mine");
    CNBString message;
    EXPECT_FALSE(
        list.ValidateUniqueness(mine, &events, message, ", including event custom fields"));
    EXPECT_STREQ(message.GetText(),
                 "The following problems were found with the field definition:\r\n\r\n * "
                 "Long labels must be unique across all custom fields, including event custom "
                 "fields.\r\n * Field codes must be unique across all custom fields, including "
                 "event custom fields.");

    mine->GetShortName() = "One";
    mine->GetLongName() = "one";
    // Without a second list the extra wording ", x" is left out and the code "Z_MINE" is unique
    // again, since only the event field shared it.
    EXPECT_FALSE(list.ValidateUniqueness(mine, nullptr, message, ", x"));
    EXPECT_STREQ(message.GetText(),
                 "The following problems were found with the field definition:\r\n\r\n * "
                 "There is a field with that name already in this list.\r\n * Long labels "
                 "must be unique across all custom fields.");
    // A null definition counts as valid, so a caller with nothing to check gets no error.
    EXPECT_TRUE(list.ValidateUniqueness(nullptr, &events, message, ""));
}

// The uses are named in a fixed order, history, filters, reports, which is not the order of the
// columns here. Two are joined by "and"; three also get a comma before it. Any single mark is
// enough to make the field count as in use.
TEST(CNBFieldDefinitionEditObjTest, InUseMessage) {
    struct Case {
        bool history, reports, filters;
        const char* uses;
    } cases[] = {
        {true, true, false, "historical defect info and reports"},
        {false, false, true, "filters"},
        {true, true, true, "historical defect info, filters, and reports"},
    };
    for (const Case& c : cases) {
        CNBFieldDefinitionEditObj d;
        d.SetUsedInHistory(c.history);
        d.SetUsedInReports(c.reports);
        d.SetUsedInFilters(c.filters);
        EXPECT_FALSE(d.IsNotInUse());
        CNBString text;
        EXPECT_EQ(std::string(d.GetInUseMessage(text).GetText()),
                  std::string("This field cannot be deleted because it is being used in ") +
                      c.uses + ".");
    }
}

TEST(CNBFieldDefinitionListTest, FindsByKindOwnerAndCode) {
    CNBFieldDefinitionList list;
    Add(list, kRecordKindDefect, 0, 2, "SUMM", "Summary");
    Add(list, kRecordKindLinkField, 2500, 1, "", "Has A Dup Link");
    CNBFieldDefinition* inactive = Add(list, kRecordKindDefect, 0, 301, "Z_OLD", "Old");
    inactive->SetActive(false);
    Add(list, kRecordKindDefect, 7, 301, "Z_EVT", "Evt");

    // The link field is stored under its own kind, yet FindField returns it for both the defect
    // and the "cust" kind. FindSameField compares the kind strictly and finds nothing. Field 2 has
    // owner 0 and stays hidden from the "cust" kind.
    EXPECT_NE(list.FindField(kRecordKindDefect, 2500, 1), nullptr);
    EXPECT_NE(list.FindField(NBKindCode("cust"), 2500, 1), nullptr);
    EXPECT_EQ(list.FindField(NBKindCode("cust"), 0, 2), nullptr);
    EXPECT_EQ(list.FindSameField(kRecordKindDefect, 2500, 1), nullptr);
    EXPECT_NE(list.FindFieldByKey(kRecordKindDefect, MakeFieldKey(7, 301)), nullptr);

    // Field IDs repeat between owners: "Z_EVT" and "Z_OLD" are both 301, so only the key, which
    // includes owner 7, identifies the field. With owner 0 the key equals the ID, as with "SUMM".
    // Unlike the uniqueness check, this lookup is case-sensitive.
    struct Case {
        const char* text;
        bool strip;
        bool found;
        int32_t id;
        int32_t key;
    } cases[] = {
        {"SUMM", false, true, 2, 2},
        {"%SUMM%", true, true, 2, 2},
        {"Z_EVT", false, true, 301, MakeFieldKey(7, 301)},
        {"Z_OLD", false, false, 0, 0},  // inactive
        {"summ", false, false, 0, 0},
        {"%", true, false, 0, 0},
        {"", true, false, 0, 0},
        {"%%", true, false, 0, 0},  // not the fields without a code
        {"", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected result, so a lookup that failed to set it would
        // be caught.
        bool found = !c.found;
        int32_t owner = -1;
        EXPECT_EQ(list.FindFieldIdByCode(c.text, c.strip, found, &owner), c.id) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
        EXPECT_EQ(list.FindFieldKeyByCode(c.text, c.strip, found), c.key) << c.text;
    }
}

// Custom IDs start at 301, so field 110 does not raise the next one. The argument is a lower
// bound: 320 is returned as is while nothing higher is in use.
TEST(CNBFieldDefinitionListTest, CountsAndNextCustomFieldId) {
    CNBFieldDefinitionList list;
    Add(list, kRecordKindDefect, 0, 110, "LNKC", "Is A Link Child");
    EXPECT_EQ(list.NextCustomFieldId(0), 301);
    EXPECT_EQ(list.NextCustomFieldId(320), 320);
    Add(list, kRecordKindDefect, 0, 301, "Z_A", "A");
    CNBFieldDefinition* deleted = Add(list, kRecordKindDefect, 0, 305, "Z_B", "B");
    deleted->SetDeleted();
    Add(list, kRecordKindLinkField, 2001, 1, "", "L");
    // The deleted field 305 still blocks its ID, which gives 306 rather than 302; reusing it would
    // give two definitions of one owner the same ID.
    EXPECT_EQ(list.NextCustomFieldId(0), 306);
    // CountCustomFields sees only 301: 110 is below the custom range, 305 is deleted and the link
    // field has ID 1. The count per owner includes the deleted one, which makes 2. The record type
    // count takes all four, the link field included.
    EXPECT_EQ(list.CountCustomFields(), 1);
    EXPECT_EQ(list.CountCustomFieldsOfOwner(kRecordKindDefect, 0), 2);
    EXPECT_EQ(list.CountLiveCustomFieldsOfOwner(kRecordKindDefect, 0), 1);
    EXPECT_EQ(list.CountLiveCustomFieldsOfOwner(kRecordKindDefect, 2001), 0);
    EXPECT_EQ(list.CountFieldsOfRecordType(kRecordKindDefect), 4);

    CNBFieldDefinitionList custom;
    // The result list borrows its pointers from the source list, which must outlive it. Owning
    // them would free each definition twice.
    list.GetCustomFieldsOfOwner(custom, kRecordKindDefect, 0);
    EXPECT_EQ(custom.GetCount(), 2u);
    EXPECT_FALSE(custom.m_bOwnsItems);
    // Passing false turns the owner test round and returns the fields not owned by 0. The earlier
    // two results are replaced, leaving just the link field of owner 2001.
    list.GetFieldsOfOwner(custom, kRecordKindDefect, 0, false);
    ASSERT_EQ(custom.GetCount(), 1u);
    EXPECT_EQ(custom.GetDefinitionAt(1)->GetEntityRID(), 2001);
}

// Moving 2 to 5 lowers fields 3, 4 and 5 by one; moving 5 to 2 raises fields 2, 3 and 4. Field 6
// belongs to owner 9 and keeps position 3 throughout, since each owner's fields are numbered
// separately.
TEST(CNBFieldDefinitionListTest, MoveToPositionKeepsPositionsDense) {
    struct Case {
        int32_t from, to;
        std::vector<int32_t> after;  // positions of fields 1..6 (field 6 owned elsewhere)
    } cases[] = {
        {2, 5, {1, 5, 2, 3, 4, 3}},
        {5, 2, {1, 3, 4, 5, 2, 3}},
    };
    for (const Case& c : cases) {
        CNBFieldDefinitionList list;
        for (int16_t i = 1; i <= 5; ++i) {
            Add(list, kRecordKindDefect, 0, static_cast<int16_t>(300 + i), "", "", i);
        }
        Add(list, kRecordKindDefect, 9, 306, "", "", 3);
        CNBFieldDefinition* moved = list.GetDefinitionAt(static_cast<ArrayIndexT>(c.from));
        // The caller stores the new position first and then passes the old one, because by then
        // the definition no longer knows where it came from.
        moved->SetPosition(c.to);
        list.MoveToPosition(moved, c.from);
        std::vector<int32_t> positions;
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            positions.push_back(list.GetDefinitionAt(i)->GetPosition());
        }
        EXPECT_EQ(positions, c.after) << c.from << "->" << c.to;
    }
}

TEST(CNBFieldDefinitionListTest, EditListCopiesAndRoundTrips) {
    CNBFieldDefinitionList project;
    CNBFieldDefinition* popup = Add(project, kRecordKindDefect, 0, 301, "Z_P", "P");
    popup->SetFieldType(kFieldControlPopup);
    popup->AddPopupItem(new CFieldItemName("v", 1, 3));
    Add(project, kRecordKindDefect, 4, 301, "Z_E", "E");

    CNBFieldDefinitionListEditObj edit;
    edit.CopyOwnerDefinitions(project, kRecordKindDefect, 0);
    ASSERT_EQ(edit.GetCount(), 1u);
    // The copy adds to what is there: one definition from the first call plus both from the
    // project make 3, so the pop-up field is now in the list twice.
    edit.CopyAllDefinitions(project);
    ASSERT_EQ(edit.GetCount(), 3u);
    edit.GetEditObjAt(1)->SetUsedInFilters(true);

    CNBReqBuffer b;
    edit.WriteToReqBuffer(b);
    // The same buffer is read after being written, so its position has to go back to the start of
    // the body first.
    b.RewindToBody();
    CNBFieldDefinitionListEditObj back;
    ASSERT_TRUE(back.ReadFromReqBuffer(b));
    ASSERT_EQ(back.GetCount(), 3u);
    EXPECT_TRUE(back.GetEditObjAt(1)->IsUsedInFilters());
    EXPECT_NE(GetFieldItemNameEditObjList(*back.GetEditObjAt(1)), nullptr);
    CNBReqBuffer again;
    back.WriteToReqBuffer(again);
    EXPECT_TRUE(again.IsEqual(b));

    EXPECT_FALSE(project.AddDefinition(nullptr));
    auto* added = new CNBFieldDefinition;
    added->SetRecordID(1);
    added->SetFieldType(kFieldControlCheckBox);
    ASSERT_TRUE(project.AddDefinition(added));
    // A check box added without a default gets 0, in line with ApplyDefaultValueRules.
    EXPECT_EQ(project.GetDefinitionAt(project.IndexOfItem(added))->GetDefaultVal(), 0);
}

// The list header arrives with every value zero, but a list made by the read must own its items
// regardless. The item added at the end would otherwise never be freed.
TEST(CNBFieldDefinitionTest, ReceivedItemListIsOwnedWhateverTheSenderSaid) {
    NBWireBuilder w = SampleScalars();
    AddItemListHeader(w.Byte(1), 0, 0, 0, 0);
    CNBReqBuffer b;
    w.LoadInto(b);
    CNBFieldDefinition d;
    ASSERT_TRUE(d.ReadMembersFromReqBuffer(b));
    ASSERT_NE(d.GetItemList(), nullptr);
    EXPECT_TRUE(d.GetItemList()->OwnsItems());
    d.AddPopupItem(new CFieldItemName("freed with the definition", 1, 2));
}

// A cut message holds no whole definition: once the count is there, every cut
// is refused and leaves the list empty (before it, the message reads as an
// empty list). A count the message cannot hold is refused before anything is
// reserved.
TEST(CNBFieldDefinitionListTest, EveryTruncationReadsSafely) {
    CNBFieldDefinitionList project;
    auto* source = new CNBFieldDefinition;
    SetSample(*source);
    source->AddPopupItem(new CFieldItemName("a", 1, 1));
    source->AddPopupItem(new CFieldItemName("b", 2, 2));
    project.AddItem(source);
    CNBFieldDefinitionListEditObj list;
    list.CopyAllDefinitions(project);
    CNBReqBuffer full;
    list.WriteToReqBuffer(full);
    ForEachCut(NBBodyBytes(full), [](CNBReqBuffer& cut) {
        // Length of the body alone. The definition count takes its first 4 bytes, so below 4 there
        // is no count to read and the result is a successful, empty list.
        const int32_t length = cut.GetLength() - CNBReqBuffer::kHeaderSize;
        CNBFieldDefinitionListEditObj back;
        EXPECT_EQ(back.ReadFromReqBuffer(cut), length < 4) << length;
        EXPECT_EQ(back.GetCount(), 0u) << length;
    });

    for (const int32_t count : {0x7FFFFFFF, 0x01000000}) {
        CNBReqBuffer huge;
        NBWireBuilder w;
        w.Long(count);
        AddSampleScalars(w).Byte(0);
        w.LoadInto(huge);
        CNBFieldDefinitionList back;
        EXPECT_FALSE(back.ReadFromReqBuffer(huge)) << count;
        EXPECT_EQ(back.GetCount(), 0u) << count;
    }
}
