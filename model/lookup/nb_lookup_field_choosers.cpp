// The lookup's field choosers: the pop-ups and lists that offer fields, for field groups,
// columns, charts, events and reports.

#include <array>
#include <cstdint>
#include <utility>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/links/link_definition.h"
#include "model/lookup/lookup_filler_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

using namespace nb_lookup_fill;

namespace {

// One row of the two fixed tables that FillFieldGroupListbox copies out for groups 1 and 2. The id
// becomes the item's id, so it has to match the number the field goes by elsewhere.
struct CFieldGroupEntry {
    int32_t m_nFieldId;
    // May hold label macros such as %SUMM_L%. They stay unresolved in the table and are replaced
    // in the listbox after the rows are in.
    const char* m_pszText;
    // Reaches the listbox as 1 or 0 in the item's third argument. Link fields pass 1 there as
    // well, and custom and event fields pass 0.
    bool m_bReadOnly;
};

// Rows appear in the order written here. The array size must follow the number of rows: a row too
// many does not compile, while a row too few leaves a last entry with id 0 and a null text.
constexpr std::array<CFieldGroupEntry, 28> kGeneralFields = {{
    {1, "%DFUS_L% Number", true},
    {2, "%SUMM_L%", false},
    {4, "%TYPE_L%", false},
    {5, "%PRIO_L%", false},
    {6, "%STAT_L%", true},
    {43, "%DISP_L%", false},
    {3, "%PROD_L%", false},
    {24, "%COMP_L%", false},
    {25, "%REFR_L%", false},
    {33, "%SEVR_L%", false},
    {28, "%ENTB_L%", false},
    {27, "%ENTD_L%", false},
    {45, "Has Attachments?", true},
    {34, "Has Workaround?", true},
    {88, "Has SCC files?", true},
    {55, "Workaround", false},
    {50, "Date Created", true},
    {51, "Created By", true},
    {52, "Creation Method", true},
    {37, "Date Last Modified", true},
    {53, "Last Modified By", true},
    {101, "Currently Assigned To", true},
    {102, "Current Assignment By", true},
    {103, "Current Assignment Date", true},
    {104, "Closed By", true},
    {105, "Closed Date", true},
    {87, "All Action Notes", true},
    {106, "All Informational Notes", true},
}};

constexpr std::array<CFieldGroupEntry, 12> kFoundByFields = {{
    {9, "%FNDB_L%", false},
    {44, "%FNDB_L% Group", true},
    {39, "%FNDB_L% Company", true},
    {8, "%FNDD_L%", false},
    {12, "%FNDV_L%", false},
    {54, "%DESC_L%", false},
    {11, "%REPR_L%", false},
    {58, "%STEP_L%", false},
    {13, "%TCFG_L%", false},
    {64, "%HWSW_L%", false},
    {26, "How Many?", true},
    {86, "User or Customer", true},
}};

// The position in this array decides the id: FillFieldGroupListbox adds 107 to the index, so "Has
// Links?" is 107 and "Is Link Child?" is 110. Reordering the texts would attach them to other
// fields.
constexpr std::array<const char*, 4> kGeneralLinkFields = {"Has Links?", "Has Broken Links?",
                                                           "Is Link Parent?", "Is Link Child?"};

// Ids 89 to 92. AppendChartFields drops them from its general walk, and FillChartFieldDropdown
// puts 89 and 90 back by hand, so a change to this range can make those two vanish or show twice.
bool IsReportOnlyField(int32_t fieldId) {
    return fieldId >= 89 && fieldId <= 92;
}

// The same four ids that kGeneralLinkFields gets by counting up from 107; extend both together.
bool IsLinkStateField(int32_t fieldId) {
    return fieldId >= 107 && fieldId <= 110;
}

// Turns a missing workflow into a null list, so callers need one test on the result, which most of
// them place in the loop condition.
const CEventDefinitionList* EventsOf(const CWorkflow* workflow) {
    return workflow ? workflow->GetEventList() : nullptr;
}

// A null list means that no event was chosen. FindValue counts as a hit when it returns anything
// but 0.
bool IsChosenEvent(const CAdvDynamicArray* chosenEvents, int32_t eventId) {
    return chosenEvents && chosenEvents->FindValue(eventId) != 0;
}

}  // namespace

// ---------------------------------------------------------------- field choosers

void CNBLookup::FillFieldGroupDropdown(CNBDropdownData& dropdown, const CWorkflow* workflow,
                                       bool includeLinkFields) const {
    // The item ids are the group numbers that FillFieldGroupListbox takes: 1 to 4 for the fixed
    // groups, and 5 plus the event's order for events. Change the numbering in both methods at
    // once.
    dropdown.InsertItem(-1, 1, "General Fields");
    dropdown.InsertItem(-1, 2, "%FNDB_L% Fields");
    // Owner 0 stands for fields that belong to the defect itself and not to an event, so custom
    // fields held only by events do not bring up this group.
    if (CountCustomFieldsOfOwner(kRecordKindDefect, 0) > 0) {
        dropdown.InsertItem(-1, 3, "Custom Fields");
    }
    if (includeLinkFields && GetLinkDefinitions() && GetLinkDefinitions()->GetCount() > 0) {
        dropdown.InsertItem(-1, 4, "Link Fields");
    }
    // A workflow passed in wins over the lookup's own. FillFieldGroupListbox falls back the same
    // way, so give both calls the same workflow, or a group number may point to another event.
    const CEventDefinitionList* events = EventsOf(workflow ? workflow : GetWorkflow());
    // These lists count from 1, and a null list ends the loop before the first step.
    for (ArrayIndexT i = 1; events && i <= events->GetCount(); ++i) {
        const CEventDefinition* event = events->GetAt(i);
        if (!event || !event->IsActive()) {
            continue;
        }
        CNBString text;
        // The size argument leaves room for the suffix: " Fields" adds 7 characters, so a name of
        // 4 needs 11 plus the terminator, against the 20 passed.
        text.Format(event->GetName().GetLength() + 16, "%s Fields", event->GetName().GetText());
        // An event of order 2 gets group number 7, which FillFieldGroupListbox turns back into
        // order 2 by taking 5 away. Orders have to start at 1 for this, as that method handles
        // event groups only above 5.
        dropdown.InsertItem(-1, event->GetOrder() + 5, text.GetText());
    }
    // Runs once after the last insert, so it covers the fixed labels and the event names alike.
    ReplaceLabelMacrosInDropdown(dropdown);
}

// Adds the owner's custom fields by asking for positions 1 up to the count, so the rows follow the
// fields' positions and not their order in the definition list. A position without a definition is
// passed over and the walk goes on.
void CNBLookup::AppendCustomFieldsByPosition(CNBListboxData& listbox, int32_t owner,
                                             bool activeOnly) const {
    const int32_t count = CountCustomFieldsOfOwner(kRecordKindDefect, owner);
    for (int32_t position = 1; position <= count; ++position) {
        const CNBFieldDefinition* definition =
            FindFieldDefinitionByPosition(kRecordKindDefect, owner, position);
        if (!definition || (activeOnly && !definition->IsActive())) {
            continue;
        }
        // Fields of the defect itself, owner 0, go by their short name, and fields of an event by
        // their long one.
        const CNBString& name = owner == 0 ? definition->GetShortName() : definition->GetLongName();
        listbox.InsertItem(-1, definition->GetFieldKey(), 0, name.GetText());
    }
}

// Adds the fields of one group from FillFieldGroupDropdown and does not empty the listbox first. A
// number that fits no group, such as 5 or an order no event has, adds no rows.
void CNBLookup::FillFieldGroupListbox(CNBListboxData& listbox, int32_t group,
                                      const CWorkflow* workflow) const {
    auto appendTable = [&listbox](const auto& table) {
        for (const CFieldGroupEntry& entry : table) {
            listbox.InsertItem(-1, entry.m_nFieldId, entry.m_bReadOnly ? 1 : 0, entry.m_pszText);
        }
    };
    if (group == 1) {
        appendTable(kGeneralFields);
    } else if (group == 2) {
        appendTable(kFoundByFields);
    } else if (group == 3) {
        // Inactive custom fields are listed too, unlike those of an event further down, which must
        // be active.
        AppendCustomFieldsByPosition(listbox, 0, false);
    } else if (group == 4) {
        for (size_t i = 0; i < kGeneralLinkFields.size(); ++i) {
            // Ids run from 107 to 110. These four rows are added even when there are no link
            // definitions.
            listbox.InsertItem(-1, static_cast<int32_t>(107 + i), 1, kGeneralLinkFields[i]);
        }
        const CLinkDefinitionList* links = GetLinkDefinitions();
        for (ArrayIndexT i = 1; links && i <= links->GetCount(); ++i) {
            const CLinkDefinition* link = links->GetDefinitionAt(i);
            if (!link) {
                continue;
            }
            const char* name = link->GetName().GetText();
            // The order of the forms is part of the item ids built below, so a new form belongs at
            // the end.
            const std::array<std::pair<const char*, const char*>, 4> forms = {{
                {"Is In ", " Link?"},
                {"Is In Broken ", " Link?"},
                {"Is ", " Link Parent?"},
                {"Is ", " Link Child?"},
            }};
            for (size_t f = 0; f < forms.size(); ++f) {
                CNBString text(forms[f].first);
                text += name;
                text += forms[f].second;
                // Packs the link's record id into the upper 16 bits and the form, counted from 1,
                // into the lower ones. For link 3, "Is ... Link Parent?" is the third form and
                // gets 3 * 65536 + 3 = 196611.
                listbox.InsertItem(-1, link->GetRecordID() * 65536 + static_cast<int32_t>(f + 1), 1,
                                   text.GetText());
            }
        }
    } else if (group > 5) {
        const CEventDefinitionList* events = EventsOf(workflow ? workflow : GetWorkflow());
        const CEventDefinition* event = nullptr;
        // Stops at the first event whose order fits. Whether that event is active is not asked
        // here, so an inactive one can still have its fields listed when its group number is
        // passed in.
        for (ArrayIndexT i = 1; events && i <= events->GetCount() && !event; ++i) {
            const CEventDefinition* candidate = events->GetAt(i);
            if (candidate && candidate->GetOrder() == group - 5) {
                event = candidate;
            }
        }
        const CNBFieldDefinitionList* definitions = GetFieldDefinitions();
        if (event && definitions) {
            const int32_t eventId = event->GetRecordID();
            for (ArrayIndexT i = 1; i <= definitions->GetCount(); ++i) {
                const CNBFieldDefinition* definition = definitions->GetDefinitionAt(i);
                // Takes the event's fixed fields that the event shows. Its custom fields fail the
                // IsFixedField test and follow after the loop, so the fixed ones come first and no
                // field is listed twice.
                if (definition && definition->GetEntityType() == kRecordKindDefect &&
                    definition->GetEntityRID() == eventId && definition->IsFixedField() &&
                    event->ShowsEventField(definition->GetFieldID())) {
                    listbox.InsertItem(-1, definition->GetFieldKey(), 0,
                                       definition->GetLongName().GetText());
                }
            }
            AppendCustomFieldsByPosition(listbox, eventId, true);
        }
    }
    ReplaceLabelMacrosInListbox(listbox);
}

// Shared test of the pop-up and relationship choosers: a custom defect field with exactly this
// owner and a pop-up control. Fixed pop-ups are refused because AppendStandardPopupFields lists
// them. It does not look at whether the field is active or deleted; callers that care test that
// themselves.
bool CNBLookup::IsIssuePopupDefinition(const CNBFieldDefinition* definition, int32_t owner,
                                       bool withVersionPopups) {
    // Null is refused here, so callers may pass what a list or a position search returned without
    // testing it first.
    if (!definition || definition->GetEntityType() != kRecordKindDefect ||
        definition->GetEntityRID() != owner || !definition->IsCustomField()) {
        return false;
    }
    return definition->GetFieldType() == kFieldControlPopup ||
           (withVersionPopups && definition->GetFieldType() == kFieldControlVersionPopup);
}

namespace {

// The standard pop-up fields by their names: type, product, disposition,
// priority, component and severity, then version, reproducibility and test
// configuration unless only the six are asked for.
void AppendStandardPopupFields(const CNBLookup& lookup, CNBDropdownData& dropdown, bool sixOnly) {
    // The order counts for more than display, because sixOnly keeps the first six entries. Moving
    // an id across that border changes what callers with fixedOnly or parentsOnly offer.
    static constexpr std::array<int32_t, 9> kStandardPopups = {4, 3, 43, 5, 24, 33, 12, 11, 13};
    const size_t count = sixOnly ? 6 : kStandardPopups.size();
    for (size_t i = 0; i < count; ++i) {
        CNBString name;
        lookup.GetFieldName(kRecordKindDefect, kStandardPopups[i], name, false);
        dropdown.InsertItem(-1, kStandardPopups[i], name.GetText());
    }
}

}  // namespace

// Rebuilds the dropdown from three sources: the standard pop-ups, the defect's own custom pop-ups
// and, on request, those of active events. With fixedOnly, the standard list shrinks to six and
// the events lose their release version and version pop-ups.
void CNBLookup::FillPopupFieldDropdown(CNBDropdownData& dropdown, bool fixedOnly,
                                       bool includeEventFields) const {
    dropdown.RemoveAll();
    AppendStandardPopupFields(*this, dropdown, fixedOnly);
    const CNBFieldDefinitionList* definitions = GetFieldDefinitions();
    for (ArrayIndexT i = 1; definitions && i <= definitions->GetCount(); ++i) {
        const CNBFieldDefinition* definition = definitions->GetDefinitionAt(i);
        // The helper also rejects null, so the body can use the definition directly. Version
        // pop-ups of the defect itself are left out whatever fixedOnly says.
        if (IsIssuePopupDefinition(definition, 0, false)) {
            dropdown.InsertItem(-1, definition->GetFieldKey(),
                                definition->GetShortName().GetText());
        }
    }
    const CEventDefinitionList* events = EventsOf(GetWorkflow());
    if (!includeEventFields || !events) {
        return;
    }
    for (ArrayIndexT i = 1; i <= events->GetCount(); ++i) {
        const CEventDefinition* event = events->GetAt(i);
        if (!event || !event->IsActive()) {
            continue;
        }
        const int32_t eventId = event->GetRecordID();
        if (!fixedOnly && event->UsesEventField(kEventFieldReleaseVersion)) {
            // The key joins event and field, so the release versions of two events are two
            // separate items.
            const int32_t key = MakeFieldKey(eventId, kEventFieldReleaseVersion);
            CNBString name;
            GetFieldName(kRecordKindDefect, key, name, false);
            dropdown.InsertItem(-1, key, name.GetText());
        }
        const int32_t count = CountCustomFieldsOfOwner(kRecordKindDefect, eventId);
        for (int32_t position = 1; position <= count; ++position) {
            const CNBFieldDefinition* definition =
                FindFieldDefinitionByPosition(kRecordKindDefect, eventId, position);
            // Both tests are needed, since the helper accepts inactive fields.
            if (definition && definition->IsActive() &&
                IsIssuePopupDefinition(definition, eventId, !fixedOnly)) {
                // ReplaceLabelMacros changes the string it is given, so it works on a local copy
                // and not on the definition's own name.
                CNBString name(definition->GetLongName());
                ReplaceLabelMacros(name);
                dropdown.InsertItem(-1, definition->GetFieldKey(), name.GetText());
            }
        }
    }
}

int32_t CNBLookup::CountPopupFields() const {
    int32_t count = 8;
    const CNBFieldDefinitionList* definitions = GetFieldDefinitions();
    for (ArrayIndexT i = 1; definitions && i <= definitions->GetCount(); ++i) {
        if (IsIssuePopupDefinition(definitions->GetDefinitionAt(i), 0, false)) {
            ++count;
        }
    }
    const CEventDefinitionList* events = EventsOf(GetWorkflow());
    for (ArrayIndexT i = 1; events && i <= events->GetCount(); ++i) {
        const CEventDefinition* event = events->GetAt(i);
        if (!event || !event->IsActive()) {
            continue;
        }
        if (event->UsesEventField(kEventFieldReleaseVersion)) {
            ++count;
        }
        for (ArrayIndexT d = 1; definitions && d <= definitions->GetCount(); ++d) {
            if (IsIssuePopupDefinition(definitions->GetDefinitionAt(d), event->GetRecordID(),
                                       false)) {
                ++count;
            }
        }
    }
    return count;
}

namespace {

// The live custom fields an event owns, in position order.
template <class Visit>
void ForEachLiveEventField(const CNBLookup& lookup, int32_t eventId, Visit visit) {
    // The count is taken once, before the first visit, so the visitor must not add or remove
    // custom fields of this event.
    const int32_t count = lookup.CountCustomFieldsOfOwner(kRecordKindDefect, eventId);
    for (int32_t position = 1; position <= count; ++position) {
        const CNBFieldDefinition* definition =
            lookup.FindFieldDefinitionByPosition(kRecordKindDefect, eventId, position);
        // Empty and deleted positions are skipped without ending the walk. The visitor therefore
        // gets a reference to a definition that exists and is not deleted, but it may still be
        // inactive.
        if (definition != nullptr && !definition->IsDeleted()) {
            visit(*definition);
        }
    }
}

// An event takes part if it is not deleted and owns at least one custom field. Whether it is
// active is not asked, and an event with a release version but no custom fields stays out
// altogether.
bool IsRelationshipEvent(const CNBLookup& lookup, const CEventDefinition* event) {
    return event != nullptr && !event->IsDeleted() &&
           lookup.CountCustomFieldsOfOwner(kRecordKindDefect, event->GetRecordID()) > 0;
}

}  // namespace

// Built like FillPopupFieldDropdown, but events are picked by IsRelationshipEvent, so an inactive
// event can contribute here, and deleted fields are tested for. parentsOnly narrows the list as
// fixedOnly does there.
void CNBLookup::FillRelationshipFields(CNBDropdownData& dropdown, bool parentsOnly,
                                       bool withEventFields) const {
    dropdown.RemoveAll();
    AppendStandardPopupFields(*this, dropdown, parentsOnly);
    const CNBFieldDefinitionList* definitions = GetFieldDefinitions();
    for (ArrayIndexT i = 1; definitions && i <= definitions->GetCount(); ++i) {
        const CNBFieldDefinition* definition = definitions->GetDefinitionAt(i);
        // The helper has to come first, because it is what stops a null definition from reaching
        // IsDeleted.
        if (IsIssuePopupDefinition(definition, 0, false) && !definition->IsDeleted()) {
            dropdown.InsertItem(-1, definition->GetFieldKey(),
                                definition->GetShortName().GetText());
        }
    }
    const CEventDefinitionList* events = EventsOf(GetWorkflow());
    // The flag sits in the loop condition, so without withEventFields no event is looked at.
    for (ArrayIndexT i = 1; withEventFields && events && i <= events->GetCount(); ++i) {
        const CEventDefinition* event = events->GetAt(i);
        if (!IsRelationshipEvent(*this, event)) {
            continue;
        }
        const int32_t eventId = event->GetRecordID();
        if (!parentsOnly && event->UsesEventField(kEventFieldReleaseVersion)) {
            const int32_t key = MakeFieldKey(eventId, kEventFieldReleaseVersion);
            CNBString name;
            GetFieldName(kRecordKindDefect, key, name, false);
            dropdown.InsertItem(-1, key, name.GetText());
        }
        // The walk runs to its end inside this call, so capturing eventId and the dropdown by
        // reference holds. Deleted fields are already filtered out, and the visitor adds the test
        // for active ones.
        ForEachLiveEventField(*this, eventId, [&](const CNBFieldDefinition& definition) {
            if (definition.IsActive() &&
                IsIssuePopupDefinition(&definition, eventId, !parentsOnly)) {
                CNBString name(definition.GetLongName());
                ReplaceLabelMacros(name);
                dropdown.InsertItem(-1, definition.GetFieldKey(), name.GetText());
            }
        });
    }
}

int32_t CNBLookup::CountRelationshipFields() const {
    int32_t count = 8;
    const CNBFieldDefinitionList* definitions = GetFieldDefinitions();
    for (ArrayIndexT i = 1; definitions && i <= definitions->GetCount(); ++i) {
        const CNBFieldDefinition* definition = definitions->GetDefinitionAt(i);
        if (IsIssuePopupDefinition(definition, 0, false) && !definition->IsDeleted()) {
            ++count;
        }
    }
    const CEventDefinitionList* events = EventsOf(GetWorkflow());
    for (ArrayIndexT i = 1; events && i <= events->GetCount(); ++i) {
        const CEventDefinition* event = events->GetAt(i);
        if (!IsRelationshipEvent(*this, event)) {
            continue;
        }
        const int32_t eventId = event->GetRecordID();
        if (event->UsesEventField(kEventFieldReleaseVersion)) {
            ++count;
        }
        ForEachLiveEventField(*this, eventId, [&](const CNBFieldDefinition& definition) {
            if (IsIssuePopupDefinition(&definition, eventId, false)) {
                ++count;
            }
        });
    }
    return count;
}

// Offers the fields of a kind that pass both security lists. A null list hides nothing, so passing
// two nulls offers all fields that can be read by index.
void CNBLookup::FillVisibleFieldDropdown(const CFieldSecurityList* security,
                                         const CFieldSecurityList* secondSecurity, int32_t kind,
                                         bool addNotSet, CNBDropdownData& dropdown) const {
    if (addNotSet) {
        AddNotSetItem(dropdown, -1);
    }
    const int32_t count = GetFieldCount(kind);
    for (int32_t i = 1; i <= count; ++i) {
        CNBString text;
        int32_t key = 0;
        // An index that yields no field is skipped, so the dropdown can end up with fewer items
        // than GetFieldCount reports.
        if (!GetFieldByIndex(GetFieldDefinitions(), kind, i, text, key)) {
            continue;
        }
        // The first list hides a field only if both of its tests say so; a key that fails just one
        // of them is still offered. The second list needs IsFieldHidden alone.
        if (security && security->IsHiddenForKind1(key) && security->IsFieldHidden(key)) {
            continue;
        }
        if (secondSecurity && secondSecurity->IsFieldHidden(key)) {
            continue;
        }
        dropdown.InsertItem(-1, key, text.GetText());
    }
}

// Tells whether the user's defect columns are all free of hidden fields, stopping at the first
// hidden one. Missing security, settings or columns give false, while a column list that exists
// but is empty gives true.
bool CNBLookup::ColumnsPassFieldSecurity(const CFieldSecurityList* security,
                                         const CUserDisplaySettings* settings, bool firstTenOnly) {
    if (!security || !settings) {
        return false;
    }
    const CColumnAttributeList* columns = settings->GetColumnAttributeList(kRecordKindDefect);
    if (!columns) {
        return false;
    }
    // With firstTenOnly, 14 columns are checked up to the tenth and 7 up to the seventh; without
    // it, all 14 are.
    const ArrayIndexT last = firstTenOnly && columns->GetCount() > 10 ? 10 : columns->GetCount();
    for (ArrayIndexT i = 1; i <= last; ++i) {
        int32_t key = 0;
        int16_t width = 0;
        // The key is valid only after GetColumnAt succeeds, so that call must stay first. A column
        // that cannot be read does not fail the check.
        if (columns->GetColumnAt(i, key, width) && security->IsHiddenForKind1(key) &&
            security->IsFieldHidden(key)) {
            return false;
        }
    }
    return true;
}

// Returns false, with the dropdown untouched, if there is no user or no column list for the kind.
// True means that a list was found, even if it added no items.
bool CNBLookup::FillColumnDropdown(const CUser* user, int32_t recordKind,
                                   CNBDropdownData& dropdown) const {
    const CColumnAttributeList* columns =
        user ? user->GetDisplaySettings().GetColumnAttributeList(recordKind) : nullptr;
    if (!columns) {
        return false;
    }
    for (ArrayIndexT i = 1; i <= columns->GetCount(); ++i) {
        int32_t key = 0;
        int16_t width = 0;
        if (!columns->GetColumnAt(i, key, width)) {
            continue;
        }
        CNBString name;
        // Key 0 marks a column with no field chosen. It keeps its place in the dropdown under the
        // "not set" text instead of being looked up by name.
        if (key == 0) {
            name = kTextLiteralNotSet;
        } else {
            GetFieldName(recordKind, key, name, false);
        }
        dropdown.InsertItem(-1, key, name.GetText());
    }
    return true;
}

void CNBLookup::FillFieldsOfKindDropdown(int32_t kind, CNBDropdownData& dropdown, bool shortNames,
                                         bool addNotSet) const {
    const int32_t count = GetFieldCount(kind);
    for (int32_t i = 1; i <= count; ++i) {
        CNBString text;
        int32_t key = 0;
        if (!GetFieldByIndex(GetFieldDefinitions(), kind, i, text, key)) {
            continue;
        }
        // GetFieldByIndex is needed in either case, as it supplies the key; the name it returned
        // is then overwritten with the short one.
        if (shortNames) {
            GetFieldName(kind, key, text, true);
        }
        dropdown.InsertItem(-1, key, text.GetText());
    }
    if (addNotSet) {
        // Added after the fields but with position 1, whereas FillVisibleFieldDropdown adds its
        // item before the loop with position -1.
        AddNotSetItem(dropdown, 1);
    }
}

// Whether an event's field belongs in an issue-field chooser.
bool CNBLookup::OffersEventField(const CNBFieldDefinition& definition,
                                 const CAdvDynamicArray* chosenEvents, bool allEvents,
                                 bool keepResultingState) const {
    const CWorkflow* workflow = GetWorkflow();
    const CEventDefinition* event =
        workflow ? workflow->FindEventDefinition(definition.GetEntityRID()) : nullptr;
    // Without a workflow, or when the owner is not one of its events, the field is not offered,
    // even with allEvents set.
    if (!event) {
        return false;
    }
    // An inactive event still counts when allEvents is set or when the caller's list names it.
    if (!allEvents && !event->IsActive() &&
        !IsChosenEvent(chosenEvents, definition.GetEntityRID())) {
        return false;
    }
    // For custom fields the field's own active flag decides, and the rules for fixed event fields
    // below do not apply.
    if (definition.IsCustomField()) {
        return definition.IsActive();
    }
    if (definition.GetFieldID() == kEventFieldResultingState) {
        // With a single resulting state the field has one possible value, so it is offered from
        // two states upwards. keepResultingState overrides this, so that a field already selected
        // does not drop out of the list.
        return keepResultingState || event->GetResultingStates().GetCount() > 1;
    }
    return event->UsesEventField(definition.GetFieldID());
}

// Walks the definitions in list order, adds three fixed entries, resolves the macros and then
// selects. The dropdown is not emptied first.
void CNBLookup::FillIssueFieldDropdown(CNBDropdownData& dropdown,
                                       const CFieldSecurityList* security, int32_t selectedKey,
                                       bool allEvents, const CAdvDynamicArray* chosenKeys) const {
    const CNBFieldDefinitionList* definitions = GetFieldDefinitions();
    for (ArrayIndexT i = 1; definitions && i <= definitions->GetCount(); ++i) {
        const CNBFieldDefinition* definition = definitions->GetDefinitionAt(i);
        if (!definition || definition->IsDeleted() || !definition->IsOfKind(kRecordKindDefect)) {
            continue;
        }
        const int32_t key = definition->GetFieldKey();
        if (security && security->IsFieldHidden(key)) {
            continue;
        }
        // The id range is tested only for owner 0, so a field of an event or link is not dropped
        // for having a number between 89 and 92.
        if (definition->GetEntityRID() == 0 && IsReportOnlyField(definition->GetFieldID())) {
            continue;
        }
        // Being chosen matters only for an event's resulting state, which it keeps in the list. It
        // does not bring back a hidden or deleted field.
        const bool chosen = key == selectedKey || (chosenKeys && chosenKeys->FindValue(key));
        // No list of chosen events is passed, so fields of inactive events appear only with
        // allEvents.
        if (definition->IsEventField() &&
            !OffersEventField(*definition, nullptr, allEvents, chosen)) {
            continue;
        }
        CNBString name(definition->IsEventField() || definition->IsLinkField()
                           ? definition->GetLongName()
                           : definition->GetShortName());
        dropdown.InsertItem(-1, key, name.GetText());
    }
    dropdown.InsertItem(-1, 87, "All Action Notes");
    dropdown.InsertItem(-1, 106, "All Informational Notes");
    dropdown.InsertItem(-1, 99, "Beta Test Site?");
    ReplaceLabelMacrosInDropdown(dropdown);
    // Selection goes by id and has to follow the last insert, since selectedKey may be one of the
    // three entries just added.
    SelectId(dropdown, selectedKey);
}

// Common part of the chart, report column and trend choosers. It only appends: selecting an item,
// and resolving macros where that is done, is up to the caller.
void CNBLookup::AppendChartFields(CNBDropdownData& dropdown, bool activeOnly,
                                  const CAdvDynamicArray* chosenEvents, bool allEvents) const {
    const CNBFieldDefinitionList* definitions = GetFieldDefinitions();
    for (ArrayIndexT i = 1; definitions && i <= definitions->GetCount(); ++i) {
        const CNBFieldDefinition* definition = definitions->GetDefinitionAt(i);
        if (!definition || definition->IsDeleted() ||
            definition->GetEntityType() != kRecordKindDefect ||
            (activeOnly && !definition->IsActive())) {
            continue;
        }
        const int32_t fieldId = definition->GetFieldID();
        // Edit and date fields are treated as having no set of values to group by. Standard fields
        // of these types are dropped, and for event fields the type decides only in the default
        // case below.
        const bool valueless = definition->GetFieldType() == kFieldControlEdit ||
                               definition->GetFieldType() == kFieldControlDate;
        if (definition->IsEventField()) {
            const CWorkflow* workflow = GetWorkflow();
            const CEventDefinition* event =
                workflow ? workflow->FindEventDefinition(definition->GetEntityRID()) : nullptr;
            // The same rule as in OffersEventField: an inactive event needs allEvents or a place
            // in the chosen list.
            if (!event || (!allEvents && !event->IsActive() &&
                           !IsChosenEvent(chosenEvents, event->GetRecordID()))) {
                continue;
            }
            bool offered = false;
            switch (fieldId) {
                case kEventFieldAssignTo:
                    // Assigning to someone is offered only if the event affects the assignment at
                    // all.
                    offered = event->GetAssignmentEffect() != kAssignEffectNone;
                    break;
                case kEventFieldResultingState:
                    offered = event->GetResultingStates().GetCount() > 1;
                    break;
                case kEventFieldReleaseVersion:
                    offered = event->UsesEventField(kEventFieldReleaseVersion);
                    break;
                default:
                    offered = !valueless;
                    break;
            }
            if (offered) {
                dropdown.InsertItem(-1, definition->GetFieldKey(),
                                    definition->GetLongName().GetText());
            }
            // Ends the handling of event fields here; the next test would drop them anyway because
            // their owner is not 0.
            continue;
        }
        // Leaves the defect's own fields that have values to group by. Ids 1 and 2, the number and
        // %SUMM_L%, are named outright, so they stay out whatever control type they have.
        if (definition->GetEntityRID() != 0 || valueless || fieldId == 1 || fieldId == 2 ||
            IsReportOnlyField(fieldId) || IsLinkStateField(fieldId)) {
            continue;
        }
        dropdown.InsertItem(-1, definition->GetFieldKey(), definition->GetShortName().GetText());
    }
}

void CNBLookup::FillChartFieldDropdown(CNBDropdownData& dropdown, int32_t selectedKey,
                                       bool allEvents, const CAdvDynamicArray* chosenEvents) const {
    dropdown.InsertItem(1, 90, "Actual vs. Estimated Hours");
    dropdown.InsertItem(1, 89, "Open Defect Age");
    // Passing false for activeOnly lets inactive fields into the chart chooser; the report and
    // trend choosers pass true. Ids 89 and 90 are not repeated here, because AppendChartFields
    // skips them.
    AppendChartFields(dropdown, false, chosenEvents, allEvents);
    SelectId(dropdown, selectedKey);
}

void CNBLookup::FillReportColumnDropdown(CNBDropdownData& dropdown, int32_t selectedKey,
                                         bool allEvents,
                                         const CAdvDynamicArray* chosenEvents) const {
    AppendChartFields(dropdown, true, chosenEvents, allEvents);
    SelectId(dropdown, selectedKey);
}

// Builds the list in a scratch dropdown, so that the current field can be added if absent and the
// whole sorted by label before anything reaches the caller's dropdown.
void CNBLookup::FillTrendBreakdownFieldDropdown(CNBDropdownData& dropdown, int32_t currentKey,
                                                bool allEvents) const {
    CAdvDynamicArray chosenEvents(4);
    // The upper 16 bits of a key hold its owner. Key 327685 is 5 * 65536 + 5 and gives event 5,
    // which then counts as chosen even if inactive; key 43 gives 0 and adds nothing. The unsigned
    // cast keeps a negative key from shifting in sign bits: -1 gives 65535, which is out of range.
    if (const int32_t owner = static_cast<int32_t>(static_cast<uint32_t>(currentKey) >> 16);
        owner >= 1 && owner <= 1000) {
        chosenEvents.AddUnique(owner);
    }
    CNBDropdownData fields;
    AppendChartFields(fields, true, &chosenEvents, allEvents);
    // The filters may have dropped the field in use, for example because it is now inactive. It is
    // added back if its name can be found, so that the selection at the end has an item to hit.
    // Index 0 means not found, as items count from 1.
    if (currentKey != 0 && fields.FindIndexById(currentKey) == 0) {
        CNBString name;
        if (GetFieldName(kRecordKindDefect, currentKey, name, false)) {
            fields.InsertItem(-1, currentKey, name.GetText());
        }
    }
    CNBSortedItems byLabel;
    for (int32_t i = 1; i <= fields.GetCount(); ++i) {
        CNBString name;
        int32_t key = 0;
        fields.GetItem(i, &key, &name);
        // Macros must be resolved before sorting, or the items would be ordered by text such as
        // %PRIO_L% and not by the label the user sees.
        ReplaceLabelMacros(name);
        byLabel.Add(key, name.GetText());
    }
    dropdown.AddItemsSorted(byLabel);
    SelectId(dropdown, currentKey);
}

// Offers the fields that name a user: the finder, who performed each eligible event, and the
// current assignee. The event entries need no field definition to be listed, because their keys
// are built from the event's id.
void CNBLookup::FillDistributionUserFieldDropdown(CNBDropdownData& dropdown, int32_t selectedKey,
                                                  bool allEvents,
                                                  const CAdvDynamicArray* chosenEvents) const {
    dropdown.InsertItem(1, 9, kTextFoundByUser);
    const CEventDefinitionList* events = EventsOf(GetWorkflow());
    for (ArrayIndexT i = 1; events && i <= events->GetCount(); ++i) {
        const CEventDefinition* event = events->GetAt(i);
        // Inactive events follow the same rule as in the chart chooser, through allEvents or the
        // chosen list.
        if (!event || (!allEvents && !event->IsActive() &&
                       !IsChosenEvent(chosenEvents, event->GetRecordID()))) {
            continue;
        }
        const int32_t key = MakeFieldKey(event->GetRecordID(), kEventFieldBy);
        CNBString name;
        GetFieldName(kRecordKindDefect, key, name, false);
        ReplaceLabelMacros(name);
        dropdown.InsertItem(-1, key, name.GetText());
    }
    dropdown.InsertItem(-1, 101, "Currently Assigned To");
    SelectId(dropdown, selectedKey);
}

void CNBLookup::FillEventHoursFieldDropdown(CNBDropdownData& dropdown) const {
    const CEventDefinitionList* events = EventsOf(GetWorkflow());
    for (ArrayIndexT i = 1; events && i <= events->GetCount(); ++i) {
        const CEventDefinition* event = events->GetAt(i);
        // Lists hours only for live, active events that track time. There is no way to ask for
        // inactive ones here, unlike in the other distribution choosers.
        if (!event || event->IsDeleted() || !event->IsActive() || !event->IsTimeTracking()) {
            continue;
        }
        const int32_t key = MakeFieldKey(event->GetRecordID(), kEventFieldHours);
        CNBString name;
        GetFieldName(kRecordKindDefect, key, name, false);
        ReplaceLabelMacros(name);
        dropdown.InsertItem(-1, key, name.GetText());
    }
}

// Offers pop-up and version pop-up fields, starting with the state. User fields are kept apart:
// the event's "by" field and id 9 are offered by FillDistributionUserFieldDropdown instead.
void CNBLookup::FillDistributionPopupFieldDropdown(CNBDropdownData& dropdown, int32_t selectedKey,
                                                   bool allEvents,
                                                   const CAdvDynamicArray* chosenEvents) const {
    // Added by hand under a fixed text, which is why the loop skips field 6; without that skip the
    // state could be listed twice.
    dropdown.InsertItem(-1, 6, "State");
    const CNBFieldDefinitionList* definitions = GetFieldDefinitions();
    for (ArrayIndexT i = 1; definitions && i <= definitions->GetCount(); ++i) {
        const CNBFieldDefinition* definition = definitions->GetDefinitionAt(i);
        if (!definition || definition->IsDeleted() ||
            definition->GetEntityType() != kRecordKindDefect ||
            (definition->GetFieldType() != kFieldControlPopup &&
             definition->GetFieldType() != kFieldControlVersionPopup)) {
            continue;
        }
        const int32_t fieldId = definition->GetFieldID();
        if (definition->IsEventField()) {
            // The false means that a resulting state with a single value is left out even if it is
            // the selected field.
            if (fieldId == kEventFieldBy ||
                !OffersEventField(*definition, chosenEvents, allEvents, false)) {
                continue;
            }
            dropdown.InsertItem(-1, definition->GetFieldKey(), definition->GetLongName().GetText());
            continue;
        }
        // Drops fields owned by anything but the defect itself, the state added above, and ids 9,
        // 28 and 51, although their control type would let them in.
        if (definition->GetEntityRID() != 0 || fieldId == 6 || fieldId == 9 || fieldId == 28 ||
            fieldId == 51) {
            continue;
        }
        dropdown.InsertItem(-1, definition->GetFieldKey(), definition->GetShortName().GetText());
    }
    SelectId(dropdown, selectedKey);
}

// Lets the base class add its placeholders for the kind, then adds one more for defects only.
void CNBLookup::FillPlaceholderDropdown(int32_t kind, CNBDropdownData& dropdown) const {
    CHVLookup::FillPlaceholderDropdown(kind, dropdown);
    if (kind != kRecordKindDefect) {
        return;
    }
    CNBString text("%NURL% --- %DFUS_L% Hyperlink");
    // Comes before the insert because AddItemSorted places the item by the text it is given.
    ReplaceLabelMacros(text);
    dropdown.AddItemSorted(0, text.GetText());
}
