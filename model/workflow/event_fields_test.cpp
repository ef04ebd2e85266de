/*
 * Exercises the event's field definitions from text composition to the uniqueness checks. Most
 * tests build an event with MakeEvent, create its fields and then compare ids, texts or flags
 * after one operation. The sign of the id matters: events with a positive id stand for stored
 * ones, the others for new ones. Options are preset through the qualified base class setters,
 * which leave the field list alone, so that the overriding setters under test are the ones that
 * add or remove fields. The uniqueness tests add a fixture that holds several events in one
 * workflow.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/test_support.h"
#include "model/fields/field_definition.h"
#include "model/workflow/defect_workflow_edit.h"
#include "model/workflow/workflow_edit.h"

namespace {

// Written out a second time instead of shared with the code, so that a changed wording makes a
// test fail.
const char* const kReactivated = "Changing this option reactivates related field(s).";
const char* const kInactivated =
    "Changing this option inactivates related field(s) that are used in reports, filters, or "
    "%DFLS_L% history.";

// A stored event (record id set) or a new one (temporary id).
std::unique_ptr<CDefectEventDefinitionEditObj> MakeEvent(int32_t id, const char* name) {
    auto event = std::make_unique<CDefectEventDefinitionEditObj>();
    // Zero and negative ids become temporary ones. The difference shows up in deleting: a field
    // without a record id disappears from the list, a stored one is only marked.
    if (id > 0) {
        event->SetRecordID(id);
    } else {
        event->SetTemporaryId(static_cast<int16_t>(id));
    }
    // The qualified call stores the name alone and bypasses the override, which would also cut the
    // text and recompose fields.
    event->CWorkflowDefinition::SetName(name);
    return event;
}

// Returns the ids in list order, deleted definitions included, so a test can check both the
// content and the order.
std::vector<int32_t> FieldIds(const CNBFieldDefinitionList& list) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        ids.push_back(list.GetDefinitionAt(i)->GetFieldID());
    }
    return ids;
}

// A custom field placed by hand, as a stored event's loaded field would be.
CNBFieldDefinitionEditObj* AddStoredCustom(CEventDefinitionEditObj& event, int16_t fieldId,
                                           int32_t position, const char* name) {
    auto field = std::make_unique<CNBFieldDefinitionEditObj>();
    // All fields made here share the code "Z_CUST", so they are of no use in a uniqueness test.
    field->Set(kRecordKindDefect, event.GetDefinitionID(), fieldId, "Z_CUST", 15, name, name, "",
               kFieldControlEdit, kFieldValueText, true, false, true, 0, 20, position, true);
    // Field 301 gets record id 1001. A record id makes the field count as stored.
    field->SetRecordID(700 + fieldId);
    // Taken before release, because the list owns the object afterwards. The pointer is good for
    // as long as the event keeps the field.
    CNBFieldDefinitionEditObj* raw = field.get();
    EXPECT_TRUE(event.GetFieldDefinitions().AddItem(field.release()));
    return raw;
}

}  // namespace

// ---------------------------------------------------------------- composing

TEST(EventFieldsCompose, TextsFromTheEventName) {
    struct Case {
        const char* eventName;
        int32_t fieldId;
        const char* name;
        const char* longLabel;
        const char* code;
    };
    // Covers each of the seven formats at least once. "  Fixed Issue  " shows that the name is
    // trimmed before its first three letters are taken, and "Go" that a name shorter than three
    // letters is used whole.
    const Case cases[] = {
        {"  Fixed Issue  ", kEventFieldHours, "Hours", "Hours to Fixed Issue", "Z_FIXHRS"},
        {"Fix", kEventFieldBy, "Fix By", "Fix By User", "Z_FIXBY"},
        {"Fix", kEventFieldDate, "Date", "Fix Date", "Z_FIXDTE"},
        {"Fix", kEventFieldNotes, "Notes", "Fix Notes", "Z_FIXNTE"},
        {"Verify", kEventFieldResultingState, "Resulting State", "Verify Resulting State",
         "Z_VERRST"},
        {"Assign", kEventFieldAssignTo, "Assign To", "Assign To User", "Z_ASSASG"},
        {"Release", kEventFieldReleaseVersion, "Release Version", "Release Release Version",
         "Z_RELRNV"},
        // A '%' in the name is text, not a format.
        {"100%s", kEventFieldBy, "100%s By", "100%s By User", "Z_100BY"},
        {"Go", kEventFieldBy, "Go By", "Go By User", "Z_GOBY"},
    };
    // The event has no name of its own here: composing depends only on the name passed in.
    CDefectEventDefinitionEditObj event;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.eventName) + " / " + std::to_string(c.fieldId));
        CNBString name, longLabel, code;
        ASSERT_TRUE(event.ComposeEventFieldTexts(name, longLabel, code, c.eventName, c.fieldId));
        EXPECT_EQ(Text(name), c.name);
        EXPECT_EQ(Text(longLabel), c.longLabel);
        EXPECT_EQ(Text(code), c.code);
    }
}

TEST(EventFieldsCompose, LongNamesAndUnknownIds) {
    CDefectEventDefinitionEditObj event;
    // Exactly as long as a field name may be, so it fits alone but not with a suffix.
    const std::string name32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    ASSERT_EQ(name32.size(), 32u);
    CNBString name, longLabel, code;
    ASSERT_TRUE(event.ComposeEventFieldTexts(name, longLabel, code, name32.c_str(), kEventFieldBy));
    EXPECT_LE(name.GetLength(), kMaxFieldNameLength);
    // The format "%s By" counts 5 characters, which leaves 27 for the name and 30 for the result.
    // The long label on the next line has more room and keeps all 32.
    EXPECT_EQ(Text(name), name32.substr(0, 27) + " By");
    EXPECT_EQ(Text(longLabel), name32 + " By User");
    EXPECT_EQ(Text(code), "Z_ABCBY");

    // 0 and 8 lie just outside the built-in ids 1 to 7, and 301 is the first custom id.
    for (int32_t badId : {0, 8, 301, -1}) {
        // Filled beforehand to prove that a failed call empties the texts.
        name = "x";
        longLabel = "y";
        code = "z";
        EXPECT_FALSE(event.ComposeEventFieldTexts(name, longLabel, code, "Fix", badId));
        EXPECT_TRUE(name.IsEmpty() && longLabel.IsEmpty() && code.IsEmpty());
    }
}

// ---------------------------------------------------------------- creating and listing

TEST(EventFieldsCreate, BasicAndOptionalFieldsWithTheirValues) {
    auto event = MakeEvent(-2, "Fix");
    // The base class setters only record the options. The overrides would create the optional
    // fields at once, and CreateEventFields would then not be what is tested.
    event->CEventDefinition::SetTimeTracking(true);
    event->CEventDefinition::SetAssignmentEffect(kAssignEffectAssigns);
    event->CEventDefinition::SetIncludeInReleaseNotes(true);
    ASSERT_TRUE(event->CreateEventFields());

    const CNBFieldDefinitionListEditObj& fields = event->GetFieldDefinitions();
    // Creation order, not table order: the four basic fields, then Hours (4), Assign To (6) and
    // Release Version (7).
    EXPECT_EQ(FieldIds(fields), (std::vector<int32_t>{1, 2, 3, 5, 4, 6, 7}));
    struct Row {
        int16_t control;
        int32_t data;
        bool flag2, flag3, flag4;
        int32_t defaultValue;
    };
    // The rows follow the creation order checked above, so the fourth is Resulting State (id 5)
    // and the fifth Hours (id 4).
    const Row rows[] = {{1, 0, true, true, true, -2},   {4, 0, true, true, true, 1},
                        {2, 5, true, false, false, -4}, {1, 0, true, true, true, 0},
                        {2, 2, true, false, false, 0},  {1, 0, true, false, false, 0},
                        {5, 0, true, false, false, 0}};
    for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
        const CNBFieldDefinitionEditObj* d = fields.GetEditObjAt(i);
        // Lists count from 1, the array from 0.
        const Row& row = rows[i - 1];
        SCOPED_TRACE(d->GetFieldID());
        EXPECT_EQ(d->GetEntityType(), kRecordKindDefect);
        EXPECT_EQ(d->GetEntityRID(), -2);
        EXPECT_EQ(d->GetFieldType(), row.control);
        EXPECT_EQ(d->GetFieldOpts(), row.data);
        EXPECT_EQ(d->GetAttFlag(), 15);
        EXPECT_EQ(d->GetMaxSize(), -1);
        // Built-in fields have no position; only custom fields are numbered.
        EXPECT_EQ(d->GetPosition(), -1);
        EXPECT_TRUE(d->GetWebCode().IsEmpty());
        EXPECT_TRUE(d->IsActive());
        EXPECT_EQ(d->GetEdtReqDflt(), row.flag2);
        EXPECT_EQ(d->IsRequired(), row.flag3);
        EXPECT_EQ(d->GetAllowDeflt(), row.flag4);
        EXPECT_EQ(d->GetDefaultVal(), row.defaultValue);
        EXPECT_FALSE(d->IsExisting());  // texts follow the name
    }
    // The long label comes from its own format "%s To User" and not from the short name "Assign
    // To".
    EXPECT_EQ(Text(event->FindEventField(kEventFieldAssignTo)->GetLongName()), "Fix To User");
}

TEST(EventFieldsCreate, OptionalFieldsOnlyAsTheOptionsAsk) {
    auto event = MakeEvent(-1, "Note");
    ASSERT_TRUE(event->CreateEventFields());
    // With no option set, only the four basic fields are made.
    EXPECT_EQ(FieldIds(event->GetFieldDefinitions()), (std::vector<int32_t>{1, 2, 3, 5}));
}

TEST(EventFieldsList, BuiltInFieldsInTableOrderThenCustomByPosition) {
    auto event = MakeEvent(4, "Fix");
    event->CEventDefinition::SetTimeTracking(true);
    event->CEventDefinition::SetAssignmentEffect(kAssignEffectAssigns);
    event->CEventDefinition::SetIncludeInReleaseNotes(true);
    ASSERT_TRUE(event->CreateEventFields());
    // Added out of order, 303 before 301, so that a listing in list order would fail. Field 302 is
    // deleted and must not appear, although it has a position.
    AddStoredCustom(*event, 303, 2, "Second");
    AddStoredCustom(*event, 301, 1, "First");
    AddStoredCustom(*event, 302, 3, "Gone")->SetDeleted(true);
    event->FindEventField(kEventFieldDate)->SetDeleted(true);

    CNBFieldDefinitionList listed;
    // Seven built-in fields less the deleted Date make six, and two live custom fields bring it to
    // 8. The list holds 10 items, so positions 1 to 4 are searched: 301 and 303 are found, 3
    // belongs to a deleted field and 4 to none.
    EXPECT_EQ(event->GetEventFieldDefinitions(listed), 8);
    // Assign To (6) stands before Hours (4), as in the table, although it was created later.
    EXPECT_EQ(FieldIds(listed), (std::vector<int32_t>{1, 3, 5, 6, 4, 7, 301, 303}));
    EXPECT_FALSE(listed.m_bOwnsItems);  // the event keeps its definitions
}

// ---------------------------------------------------------------- renaming

TEST(EventFieldsRename, GeneratedTextsFollowFixedTextsStay) {
    auto fresh = MakeEvent(-1, "Fix");
    ASSERT_TRUE(fresh->CreateEventFields());
    // The setter cuts its argument in place, so it needs a string variable here.
    CNBString newName("Resolve");
    EXPECT_TRUE(fresh->SetName(newName));
    EXPECT_EQ(Text(fresh->GetName()), "Resolve");
    const CNBFieldDefinitionEditObj* by = fresh->FindEventField(kEventFieldBy);
    EXPECT_EQ(Text(by->GetShortName()), "Resolve By");
    EXPECT_EQ(Text(by->GetLongName()), "Resolve By User");
    EXPECT_EQ(Text(by->GetFieldCode()), "Z_RESBY");

    // A stored event's loaded fields carry fixed texts.
    auto stored = MakeEvent(9, "Fix");
    CNBFieldDefinitionList project;
    auto source = std::make_unique<CNBFieldDefinition>();
    // A plain definition, as the project holds it; LoadFields makes the editable copy and marks
    // its texts as fixed.
    source->Set(kRecordKindDefect, 9, kEventFieldBy, "Z_FIXBY", 15, "Fix By", "Fix By User", "",
                kFieldControlPopup, kFieldValueText, true, true, true, -2, -1, -1, true);
    source->SetRecordID(40);
    ASSERT_TRUE(project.AddItem(source.release()));
    ASSERT_TRUE(stored->LoadFields(project));
    EXPECT_TRUE(stored->SetName("Resolve"));
    // The event has its new name, but a field with fixed texts keeps the old one.
    EXPECT_EQ(Text(stored->FindEventField(kEventFieldBy)->GetShortName()), "Fix By");
    EXPECT_EQ(Text(stored->GetName()), "Resolve");

    // Until the basic texts are reset to follow the name.
    EXPECT_FALSE(stored->ResetBasicFieldTexts());  // only one of the four exists
    // The reset returned false, yet it did clear the mark of the one field it found. The new text
    // appears only with this renaming, not with the reset itself.
    EXPECT_TRUE(stored->SetName("Close"));
    EXPECT_EQ(Text(stored->FindEventField(kEventFieldBy)->GetShortName()), "Close By");
}

TEST(EventFieldsRename, NameIsCutTo32InPlace) {
    auto event = MakeEvent(-1, "Fix");
    ASSERT_TRUE(event->CreateEventFields());
    CNBString name("0123456789012345678901234567890123456789");
    EXPECT_TRUE(event->SetName(name));
    // Checks the caller's own variable: 40 digits went in and 32 are left in it.
    EXPECT_EQ(Text(name), "01234567890123456789012345678901");
    EXPECT_EQ(Text(event->GetName()), Text(name));
    // The event name alone fills all 32 characters, so "By" fits only because the name is cut
    // again for the field.
    EXPECT_LE(event->FindEventField(kEventFieldBy)->GetShortName().GetLength(), 32);
}

// ---------------------------------------------------------------- optional fields

TEST(EventFieldsSwitch, UsedFieldIsKeptInactiveAndReactivated) {
    auto event = MakeEvent(6, "Fix");
    event->CEventDefinition::SetTimeTracking(true);
    ASSERT_TRUE(event->CreateEventFields());
    CNBFieldDefinitionEditObj* hours = event->FindEventField(kEventFieldHours);
    // Two things keep the field alive when the option is switched off: it is stored, and it is
    // used in a report. Without the use it would be deleted.
    hours->SetRecordID(81);  // stored
    hours->SetUsedInReports(true);

    CNBString message;
    EXPECT_TRUE(event->SetTimeTracking(false, &message));
    EXPECT_FALSE(event->IsTimeTracking());
    // The same object is expected, so the field was neither replaced nor removed.
    ASSERT_EQ(event->FindEventField(kEventFieldHours), hours);
    EXPECT_FALSE(hours->IsActive());
    EXPECT_FALSE(hours->IsDeleted());
    EXPECT_EQ(Text(message), kInactivated);

    // Emptied between the steps, because the setters leave the string alone when they have nothing
    // to say.
    message.Empty();
    EXPECT_TRUE(event->SetTimeTracking(true, &message));
    EXPECT_TRUE(event->IsTimeTracking());
    EXPECT_TRUE(hours->IsActive());
    EXPECT_EQ(Text(message), kReactivated);

    // Posting the same option again changes nothing and says nothing.
    message.Empty();
    EXPECT_TRUE(event->SetTimeTracking(true, &message));
    EXPECT_TRUE(message.IsEmpty());
    // The four basic fields and Hours: switching on twice must not add a second Hours field.
    EXPECT_EQ(event->GetFieldDefinitions().GetCount(), 5u);
}

TEST(EventFieldsSwitch, UnusedFieldIsDeletedThenRestoredSilently) {
    // A stored field is only marked deleted; switching on brings it back.
    auto stored = MakeEvent(6, "Fix");
    stored->CEventDefinition::SetIncludeInReleaseNotes(true);
    ASSERT_TRUE(stored->CreateEventFields());
    CNBFieldDefinitionEditObj* version = stored->FindEventField(kEventFieldReleaseVersion);
    // Stored but used nowhere, so switching off deletes it, and with a record id that only means a
    // mark.
    version->SetRecordID(82);
    CNBString message;
    EXPECT_TRUE(stored->SetIncludeInReleaseNotes(false, &message));
    EXPECT_TRUE(version->IsDeleted());
    EXPECT_TRUE(message.IsEmpty());
    // The field is inactive as well as deleted at this point. The deletion decides, so no message
    // about reactivating appears.
    EXPECT_TRUE(stored->SetIncludeInReleaseNotes(true, &message));
    EXPECT_EQ(stored->FindEventField(kEventFieldReleaseVersion), version);
    EXPECT_FALSE(version->IsDeleted());
    EXPECT_TRUE(version->IsActive());
    EXPECT_TRUE(message.IsEmpty());

    // A new event's field is removed, and a fresh one made.
    auto fresh = MakeEvent(-1, "Fix");
    fresh->CEventDefinition::SetTimeTracking(true);
    ASSERT_TRUE(fresh->CreateEventFields());
    // Passing no message string is allowed.
    EXPECT_TRUE(fresh->SetTimeTracking(false, nullptr));
    // FindEventField also returns deleted fields, so null proves that the field is really gone
    // from the list.
    EXPECT_EQ(fresh->FindEventField(kEventFieldHours), nullptr);
    EXPECT_EQ(fresh->GetFieldDefinitions().GetCount(), 4u);
    // Renames the event without touching its fields. The Hours field made next has to take its
    // text from the current name.
    fresh->CWorkflowDefinition::SetName("Mend");
    EXPECT_TRUE(fresh->SetTimeTracking(true, &message));
    const CNBFieldDefinitionEditObj* hours = fresh->FindEventField(kEventFieldHours);
    ASSERT_NE(hours, nullptr);
    EXPECT_EQ(Text(hours->GetLongName()), "Hours to Mend");
    EXPECT_EQ(hours->GetEntityRID(), -1);
    EXPECT_FALSE(hours->IsExisting());
    // Creating a field is silent too; the message still holds nothing from either half of the
    // test.
    EXPECT_TRUE(message.IsEmpty());
}

TEST(EventFieldsSwitch, AssignmentEffectSwitchesAssignTo) {
    auto event = MakeEvent(-1, "Fix");
    ASSERT_TRUE(event->CreateEventFields());
    EXPECT_TRUE(event->SetAssignmentEffect(kAssignEffectAssigns, nullptr));
    EXPECT_NE(event->FindEventField(kEventFieldAssignTo), nullptr);
    // An effect other than assigning also drops the field. The event is new, so the field is
    // removed and not just marked, and the lookup below finds nothing.
    EXPECT_TRUE(event->SetAssignmentEffect(kAssignEffectClears, nullptr));
    EXPECT_EQ(event->GetAssignmentEffect(), kAssignEffectClears);
    EXPECT_EQ(event->FindEventField(kEventFieldAssignTo), nullptr);
}

TEST(EventFieldsSwitch, InformationalDropsAssignToAndLeadsNowhere) {
    auto fresh = MakeEvent(-1, "Comment");
    fresh->CEventDefinition::SetAssignmentEffect(kAssignEffectAssigns);
    // Two resulting states are given so that the single 0 checked below can only come from
    // replacing them.
    fresh->GetResultingStates().AppendItem(3);
    fresh->GetResultingStates().AppendItem(4);
    ASSERT_TRUE(fresh->CreateEventFields());
    EXPECT_TRUE(fresh->SetInformational(true, nullptr));
    EXPECT_TRUE(fresh->IsInformational());
    EXPECT_EQ(fresh->GetAssignmentEffect(), kAssignEffectNone);
    EXPECT_EQ(fresh->FindEventField(kEventFieldAssignTo), nullptr);
    ASSERT_EQ(fresh->GetResultingStates().GetCount(), 1u);
    EXPECT_EQ(fresh->GetResultingStates().GetValue(1), 0);

    // A field used in history stays, inactive.
    auto stored = MakeEvent(3, "Comment");
    stored->CEventDefinition::SetAssignmentEffect(kAssignEffectAssigns);
    ASSERT_TRUE(stored->CreateEventFields());
    CNBFieldDefinitionEditObj* assign = stored->FindEventField(kEventFieldAssignTo);
    assign->SetRecordID(90);
    // Use in history has the same effect as use in reports: the field is kept inactive. The
    // message reaches the caller through SetAssignmentEffect, which SetInformational calls.
    assign->SetUsedInHistory(true);
    CNBString message;
    EXPECT_TRUE(stored->SetInformational(true, &message));
    EXPECT_FALSE(assign->IsActive());
    EXPECT_FALSE(assign->IsDeleted());
    EXPECT_EQ(Text(message), kInactivated);
}

// ---------------------------------------------------------------- custom fields

TEST(EventFieldsCustom, FirstFreeIdAndNextPosition) {
    auto event = MakeEvent(7, "Fix");
    ASSERT_TRUE(event->CreateEventFields());
    EXPECT_EQ(event->GetFirstFreeCustomFieldId(), 301);
    EXPECT_EQ(event->GetNextCustomFieldPosition(), 1);
    AddStoredCustom(*event, 301, 1, "A");
    // Leaves 302 free between two used ids. The id search fills this gap, while the next position
    // depends on the number of fields and becomes 3.
    AddStoredCustom(*event, 303, 2, "B");
    EXPECT_EQ(event->GetFirstFreeCustomFieldId(), 302);
    EXPECT_EQ(event->GetNextCustomFieldPosition(), 3);
    // A deleted field's id is free again.
    AddStoredCustom(*event, 302, 3, "C")->SetDeleted(true);
    EXPECT_EQ(event->GetFirstFreeCustomFieldId(), 302);
    // The deleted field at position 3 does not count, so that position is handed out again.
    EXPECT_EQ(event->GetNextCustomFieldPosition(), 3);
}

TEST(EventFieldsCustom, AddCustomFieldTakesTheFreeIdAndItsPosition) {
    auto event = MakeEvent(-3, "Fix");
    ASSERT_TRUE(event->CreateEventFields());
    CNBFieldDefinitionEditObj* first = AddStoredCustom(*event, 301, 1, "A");
    CNBFieldDefinitionEditObj* second = AddStoredCustom(*event, 303, 2, "B");
    // A null definition is refused before anything in the list changes.
    EXPECT_FALSE(event->AddCustomField(nullptr));

    auto added = std::make_unique<CNBFieldDefinitionEditObj>();
    // The kind, owner, id and flags are all 0 here and must be filled in by AddCustomField.
    // Position 2 is already taken by field 303.
    added->Set(0, 0, 0, "Z_SEV", 0, "Severity", "Fix Severity", "", kFieldControlPopup,
               kFieldValueText, true, false, true, kFieldDefaultNoDefault, 0, 2, true);
    // Has to be read before the move below; the event owns the object from then on.
    CNBFieldDefinitionEditObj* raw = added.get();
    ASSERT_TRUE(event->AddCustomField(std::move(added)));
    // The gap between 301 and 303 is used, not the next id at the end.
    EXPECT_EQ(raw->GetFieldID(), 302);
    EXPECT_EQ(raw->GetEntityRID(), -3);
    EXPECT_EQ(raw->GetEntityType(), kRecordKindDefect);
    EXPECT_EQ(raw->GetAttFlag(), 15);
    EXPECT_EQ(raw->GetDefaultVal(), kFieldDefaultNone);  // a pop-up's "no default"
    EXPECT_EQ(first->GetPosition(), 1);
    // Moved from 2 to 3 to make room for the new field, while the first one stays at 1.
    EXPECT_EQ(second->GetPosition(), 3);

    CNBFieldDefinitionList listed;
    event->GetEventFieldDefinitions(listed);
    // The custom fields appear by position, with the new one between the two older ones. A shared
    // position would have hidden one of them.
    EXPECT_EQ(FieldIds(listed), (std::vector<int32_t>{1, 2, 3, 5, 301, 302, 303}));

    // Position 0 appends and leaves the default alone.
    auto appended = std::make_unique<CNBFieldDefinitionEditObj>();
    appended->SetPosition(0);
    appended->SetDefaultVal(kFieldDefaultNoDefault);
    CNBFieldDefinitionEditObj* rawAppended = appended.get();
    ASSERT_TRUE(event->AddCustomField(std::move(appended)));
    // 301 to 303 are all taken by now.
    EXPECT_EQ(rawAppended->GetFieldID(), 304);
    // The pop-up field above had this same default replaced. With position 0 the default value
    // rules are not applied.
    EXPECT_EQ(rawAppended->GetDefaultVal(), kFieldDefaultNoDefault);
    const CNBFieldDefinitionListEditObj& fields = event->GetFieldDefinitions();
    EXPECT_EQ(fields.GetEditObjAt(fields.GetCount()), rawAppended);
}

TEST(EventFieldsCustom, CreateCustomFieldBuildsTextsAndCode) {
    auto event = MakeEvent(8, "Fixed");
    ASSERT_TRUE(event->CreateEventFields());
    // Takes id 301 and position 1, so the created field is expected with 302 and 2.
    AddStoredCustom(*event, 301, 1, "A");

    CNBFieldDefinitionEditObj* created = nullptr;
    ASSERT_TRUE(event->CreateCustomField(&created, "Root cause", kFieldControlEdit, kFieldValueText,
                                         0, true, false, 80, true, nullptr));
    ASSERT_NE(created, nullptr);
    // Lists count from 1, so an index equal to the count means the last item.
    EXPECT_EQ(event->GetFieldDefinitions().IndexOfItem(created),
              event->GetFieldDefinitions().GetCount());
    EXPECT_EQ(created->GetFieldID(), 302);
    EXPECT_EQ(created->GetEntityRID(), 8);
    EXPECT_EQ(Text(created->GetShortName()), "Root cause");
    EXPECT_EQ(Text(created->GetLongName()), "Fixed Root cause");
    // Three letters of "Fixed" and three of "Root cause", as no code was given.
    EXPECT_EQ(Text(created->GetFieldCode()), "Z_FIXROO");
    EXPECT_EQ(created->GetPosition(), 2);
    EXPECT_EQ(created->GetMaxSize(), 80);
    EXPECT_EQ(created->GetAttFlag(), 15);
    EXPECT_TRUE(created->IsActive());
    EXPECT_TRUE(created->GetEdtReqDflt());
    EXPECT_FALSE(created->IsRequired());
    EXPECT_TRUE(created->GetAllowDeflt());

    // Longer than a field name may be: the short name is cut to 32, while the long label keeps all
    // 40 letters after "Fixed ".
    const std::string label40(40, 'L');
    struct Case {
        const char* code;
        const char* expected;
    };
    // A plain code gets the prefix, a code that has it gets no second one, and 40 digits are cut
    // so that the prefix and 30 of them make 32 characters.
    const Case codes[] = {
        {"rootcause", "Z_ROOTCAUSE"},
        {"Z_given", "Z_GIVEN"},
        {"0123456789012345678901234567890123456789", "Z_012345678901234567890123456789"},
    };
    for (const Case& c : codes) {
        // Each pass adds another field and points `created` at it; the earlier ones stay in the
        // event's list.
        ASSERT_TRUE(event->CreateCustomField(&created, label40.c_str(), kFieldControlCheckBox,
                                             kFieldValueText, 0, true, false, 0, true, c.code));
        EXPECT_EQ(Text(created->GetFieldCode()), c.expected);
        EXPECT_EQ(created->GetShortName().GetLength(), 32);
        EXPECT_EQ(Text(created->GetLongName()), "Fixed " + label40);
    }
    // Without a place for the result, the call fails before a field is created.
    EXPECT_FALSE(event->CreateCustomField(nullptr, "X", kFieldControlEdit, kFieldValueText, 0, true,
                                          false, 0, true, nullptr));
}

// ---------------------------------------------------------------- loading and owners

TEST(EventFieldsLoad, OnlyTheEventsOwnIssueFields) {
    CNBFieldDefinitionList project;
    struct Source {
        int32_t kind;
        int32_t owner;
        int16_t fieldId;
    };
    // Only the first two rows match. The others differ in one respect each or more: another event,
    // no owner, the link kind, an owner from the link range, and owner 5 under another record
    // kind.
    const Source sources[] = {
        {kRecordKindDefect, 5, kEventFieldBy}, {kRecordKindDefect, 5, 301},
        {kRecordKindDefect, 6, kEventFieldBy}, {kRecordKindDefect, 0, 12},
        {kRecordKindLinkField, 2001, 301},     {kRecordKindDefect, 2002, 302},
        {NBKindCode("user"), 5, 303},
    };
    // Numbered from 100 in table order, so the record ids 100 and 101 below identify the first two
    // rows.
    int32_t recordId = 100;
    for (const Source& s : sources) {
        auto d = std::make_unique<CNBFieldDefinition>();
        d->Set(s.kind, s.owner, s.fieldId, "Z_X", 15, "X", "X", "", kFieldControlEdit,
               kFieldValueText, true, false, true, 0, 0, 0, true);
        d->SetRecordID(recordId++);
        ASSERT_TRUE(project.AddItem(d.release()));
    }
    auto event = MakeEvent(5, "Fix");
    ASSERT_TRUE(event->LoadFields(project));
    const CNBFieldDefinitionListEditObj& fields = event->GetFieldDefinitions();
    ASSERT_EQ(fields.GetCount(), 2u);
    EXPECT_EQ(fields.GetEditObjAt(1)->GetRecordID(), 100);
    EXPECT_EQ(fields.GetEditObjAt(2)->GetRecordID(), 101);
    // Loading marks the texts as fixed, for built-in and custom fields alike, so a later renaming
    // does not overwrite them.
    EXPECT_TRUE(fields.GetEditObjAt(1)->IsExisting());
    EXPECT_TRUE(fields.GetEditObjAt(2)->IsExisting());
}

TEST(EventFieldsOwner, ReplaceFieldOwnerMovesEveryField) {
    auto event = MakeEvent(-1, "Fix");
    ASSERT_TRUE(event->CreateEventFields());
    // The step a new event goes through once its temporary id -1 is replaced by a stored one.
    event->ReplaceFieldOwner(-1, 17);
    const CNBFieldDefinitionListEditObj& fields = event->GetFieldDefinitions();
    for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
        EXPECT_EQ(fields.GetEditObjAt(i)->GetEntityRID(), 17);
    }
}

// ---------------------------------------------------------------- text setters

TEST(EventFieldsSetters, SetTextsFixTheirTexts) {
    auto event = MakeEvent(-1, "Fix");
    ASSERT_TRUE(event->CreateEventFields());
    struct Case {
        const char* code;
        const char* expected;
    };
    // The last two inputs differ only in the prefix and give the same 32 characters, so the prefix
    // counts towards the limit in both branches.
    const Case cases[] = {
        {"fixer", "Z_FIXER"},
        {"Z_done", "Z_DONE"},
        {"z_low", "Z_LOW"},
        {"abcdefghijklmnopqrstuvwxyzabcdefghij", "Z_ABCDEFGHIJKLMNOPQRSTUVWXYZABCD"},
        {"Z_abcdefghijklmnopqrstuvwxyzabcdefghij", "Z_ABCDEFGHIJKLMNOPQRSTUVWXYZABCD"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(event->SetFieldCode(kEventFieldBy, c.code));
        EXPECT_EQ(Text(event->FindEventField(kEventFieldBy)->GetFieldCode()), c.expected);
    }
    EXPECT_TRUE(event->SetFieldName(kEventFieldDate, "When"));
    EXPECT_TRUE(event->SetFieldLongLabel(kEventFieldDate, "When Fixed"));
    // Time tracking is off, so there is no Hours field; the call still reports success.
    EXPECT_TRUE(event->SetFieldName(kEventFieldHours, "absent"));  // no such field: nothing

    EXPECT_TRUE(event->SetName("Resolve"));
    const CNBFieldDefinitionEditObj* by = event->FindEventField(kEventFieldBy);
    EXPECT_EQ(Text(by->GetShortName()), "Fix By");  // fixed by the code setter
    const CNBFieldDefinitionEditObj* date = event->FindEventField(kEventFieldDate);
    EXPECT_EQ(Text(date->GetShortName()), "When");
    EXPECT_EQ(Text(date->GetLongName()), "When Fixed");
    // Nobody set a text of this field, so it alone of the three follows the new name.
    EXPECT_EQ(Text(event->FindEventField(kEventFieldNotes)->GetLongName()), "Resolve Notes");
}

// ---------------------------------------------------------------- uniqueness

// Outside the anonymous namespace: the test classes derive from it.
class EventFieldsUniqueness : public ::testing::Test {
protected:
    // The workflow takes over the event. The returned pointer stays usable while the fixture
    // lives, and GoogleTest builds a new fixture for each test, so no events carry over.
    CEventDefinitionEditObj* AddEvent(int32_t id, const char* name) {
        auto event = MakeEvent(id, name);
        EXPECT_TRUE(event->CreateEventFields());
        CEventDefinitionEditObj* raw = event.get();
        EXPECT_TRUE(m_workflow.GetEventEditList()->AddDefinition(std::move(event), true, false));
        return raw;
    }

    CDefectWorkflowEditObj m_workflow;
};

TEST_F(EventFieldsUniqueness, GeneratedCodeClashingWithAnotherEvent) {
    CEventDefinitionEditObj* fix = AddEvent(1, "Fix");
    CEventDefinitionEditObj* fixed = AddEvent(2, "Fixed");  // same first three letters
    // The stored event's fields were accepted already.
    for (ArrayIndexT i = 1; i <= fix->GetFieldDefinitions().GetCount(); ++i) {
        // Fixed texts are skipped by ValidateEventFields. This is why the first event passes below
        // although its codes equal those of the second.
        fix->GetFieldDefinitions().GetEditObjAt(i)->SetExisting(true);
    }
    CNBString message;
    EXPECT_TRUE(m_workflow.ValidateEventFields(fix, message));
    EXPECT_TRUE(message.IsEmpty());

    // "Fix" and "Fixed" both shorten to "FIX", so all four basic codes clash. The long labels,
    // such as "Fix By User" and "Fixed By User", differ and give no problem.
    EXPECT_FALSE(m_workflow.ValidateEventFields(fixed, message));
    // The full text is compared, which also fixes the bullets, the line breaks and the order of
    // the fields.
    EXPECT_EQ(Text(message),
              "The following problems were found for field(s) in this event:\r\n\r\n"
              " * The field named \"Fixed By\" has a field code that is not unique across all "
              "events and defect fields.\r\n"
              " * The field named \"Date\" has a field code that is not unique across all events "
              "and defect fields.\r\n"
              " * The field named \"Notes\" has a field code that is not unique across all events "
              "and defect fields.\r\n"
              " * The field named \"Resulting State\" has a field code that is not unique across "
              "all events and defect fields.");
}

TEST_F(EventFieldsUniqueness, ProblemsInOrderForOneField) {
    CEventDefinitionEditObj* fix = AddEvent(1, "Fix");
    AddEvent(2, "Close");
    auto project = std::make_unique<CNBFieldDefinitionList>();
    auto issueField = std::make_unique<CNBFieldDefinition>();
    // Shares only the long label "Close Date" with the candidate; its name and code are different.
    issueField->Set(kRecordKindDefect, 0, 40, "Z_OTHER", 15, "Area", "Close Date", "",
                    kFieldControlEdit, kFieldValueText, true, false, true, 0, 0, 0, true);
    ASSERT_TRUE(project->AddItem(issueField.release()));
    // The stored copy of an event's own field never clashes with its edited self.
    auto storedCopy = std::make_unique<CNBFieldDefinition>();
    storedCopy->Set(kRecordKindDefect, 1, 301, "Z_FIXNEW", 15, "New", "Fix New", "",
                    kFieldControlEdit, kFieldValueText, true, false, true, 0, 0, 1, true);
    ASSERT_TRUE(project->AddItem(storedCopy.release()));
    m_workflow.SetFieldDefinitions(std::move(project));

    CNBFieldDefinitionEditObj candidate;
    // Built to fail in all three ways: "Notes" is a field of the Fix event, and "Close Date" and
    // "Z_CLODTE" are what the Close event generates for its Date field.
    candidate.Set(kRecordKindDefect, 1, 302, "Z_CLODTE", 15, "Notes", "Close Date", "",
                  kFieldControlEdit, kFieldValueText, true, false, true, 0, 0, 1, true);
    CNBStringList problems;
    EXPECT_FALSE(m_workflow.CheckEventFieldUniqueness(fix, &candidate, problems));
    // The long label clashes twice, with the Close event and with the project field, but is
    // reported once.
    ASSERT_EQ(problems.GetCount(), 3u);
    EXPECT_EQ(Text(*problems.GetAt(1)),
              "The field named \"Notes\" has a name that is not unique within this event.");
    EXPECT_EQ(Text(*problems.GetAt(2)),
              "The field named \"Notes\" has a long label that is not unique across all events "
              "and defect fields.");
    EXPECT_EQ(Text(*problems.GetAt(3)),
              "The field named \"Notes\" has a field code that is not unique across all events "
              "and defect fields.");

    CNBString message;
    EXPECT_FALSE(m_workflow.ValidateEventField(fix, &candidate, message));
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // message begins.
    EXPECT_EQ(Text(message).rfind("The following problem(s) were found with this field:\r\n\r\n"
                                  " * The field named \"Notes\" has a name",
                                  0),
              0u);

    CNBFieldDefinitionEditObj fresh;
    // Has the same id and texts as the stored copy above. It passes because the project's copies
    // of event fields are left out of the comparison.
    fresh.Set(kRecordKindDefect, 1, 301, "Z_FIXNEW", 15, "New", "Fix New", "", kFieldControlEdit,
              kFieldValueText, true, false, true, 0, 0, 1, true);
    // A marker that must survive: a valid field leaves the message alone.
    message = "untouched";
    EXPECT_TRUE(m_workflow.ValidateEventField(fix, &fresh, message));
    EXPECT_EQ(Text(message), "untouched");
    // No definition means a failed check, even though there is nothing to compare.
    EXPECT_FALSE(m_workflow.CheckEventFieldUniqueness(fix, nullptr, problems));
}
