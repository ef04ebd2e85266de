// The lookup's report fillers: report labels and choices, and the pop-ups of people,
// filters, record kinds, link definitions, events, states and mail templates.

#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "model/fields/field_definition.h"
#include "model/filters/filter.h"
#include "model/items/security.h"
#include "model/links/link_definition.h"
#include "model/lookup/lookup_filler_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/mail/email_template.h"
#include "model/users/user_base.h"
#include "model/users/user_group.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

using namespace nb_lookup_fill;

namespace {

constexpr int32_t kCodeReports = NBKindCode("rprt");
constexpr int32_t kCodeTasks = NBKindCode("task");

// Both ids share one id space with the real entries of a pop-up, and FillFoundByUserDropdown later
// finds the two totals rows again by these ids alone.
constexpr int32_t kIdRowTotals = 400;
constexpr int32_t kIdColumnTotals = 401;

constexpr const char* kTextNotFound = "<not found>";

constexpr std::array<CFixedChoice, 7> kAgeBuckets = {{
    {1, "< 15 Days"},
    {2, "15 Days"},
    {3, "30 Days"},
    {4, "45 Days"},
    {5, "60 Days"},
    {6, "75 Days"},
    {7, "90+ Days"},
}};

constexpr std::array<CFixedChoice, 2> kHoursChoices = {
    {{19, "Actual Hours"}, {31, "Estimated Hours"}}};
constexpr std::array<CFixedChoice, 3> kReportPeriodUnits = {
    {{1, "Days"}, {2, "Weeks"}, {3, "Months"}}};
constexpr std::array<CFixedChoice, 5> kTrendSeriesNames = {{
    {1, "Found by User"},
    {2, "Passed Verify"},
    {3, "Failed Verify"},
    {4, "Re-Opened"},
    {5, "Days"},
}};
constexpr std::array<CFixedChoice, 3> kSeriesNames = {
    {{1, "Found by User"}, {2, "Assigned"}, {3, "Re-Opened"}}};
constexpr std::array<CFixedChoice, 3> kAccessLevels = {
    {{0, "Read/Write"}, {1, "Read Only"}, {2, "Hidden"}}};
constexpr std::array<CFixedChoice, 3> kUserKinds = {
    {{1, "User"}, {2, "Customer"}, {3, "User or Customer"}}};
constexpr std::array<CFixedChoice, 3> kAttachmentHandling = {{
    {1, "leave files in directory"},
    {2, "move files to another directory"},
    {3, "delete files"},
}};
constexpr std::array<CFixedChoice, 2> kOpenClosed = {{{1, "Open"}, {2, "Closed"}}};

// The fields of the report-settings maps.
constexpr std::array<int32_t, 8> kReportFieldMap = {6, 4, 5, 3, 13, 24, 43, 33};
// The position gives the number, counted from 1: number 2 is field 5. Reordering this array
// changes which field a stored or selected number means.
constexpr std::array<int32_t, 4> kReportFieldNumberMap = {4, 5, 3, 24};

// The lists a distribution report counts for a field; one more than the pop-up fields.
int32_t DistributionListCode(int32_t fieldId) {
    // A result of 0 means the field has no list behind it, and ForEachDistributionValue then goes
    // on to its other kinds of field.
    return fieldId == 44 ? kCodeGroups : ListCodeOfFixedField(fieldId);
}

// Fields listed here are counted by person, so the distribution report offers users followed by
// customers for them.
bool IsDistributionUserField(int32_t fieldId) {
    switch (fieldId) {
        case 9:
        case 28:
        case 51:
        case 53:
        case 101:
        case 102:
        case 104:
            return true;
        default:
            return false;
    }
}

// These fields have a single value to count, the found-by-user entry, which
// ForEachDistributionValue adds with id 1.
bool IsFoundByUserField(int32_t fieldId) {
    return fieldId == 34 || fieldId == 35 || fieldId == 45 || fieldId == 88 ||
           (fieldId >= 107 && fieldId <= 110);
}

}  // namespace

// ---------------------------------------------------------------- report labels

void CNBLookup::AddTotals(CNBDropdownData& dropdown, bool atFront) {
    // Positions count from 1, and -1 appends. At the front the column row goes in first, because
    // the second insert at position 1 pushes it down. Either way the pop-up reads Row Totals, then
    // Column Totals.
    if (atFront) {
        dropdown.InsertItem(1, kIdColumnTotals, "Column Totals");
        dropdown.InsertItem(1, kIdRowTotals, "Row Totals");
    } else {
        dropdown.InsertItem(-1, kIdRowTotals, "Row Totals");
        dropdown.InsertItem(-1, kIdColumnTotals, "Column Totals");
    }
}

// Both inserts go to position 1, so Column Totals ends up above Row Totals in a list box, the
// reverse of the pop-up. The selection list decides how each row is marked.
void CNBLookup::AddTotals(CNBListboxData& listbox, const CAdvDynamicArray* selection) {
    listbox.InsertItem(1, kIdRowTotals, SelectionKind(selection, kIdRowTotals), "Row Totals");
    listbox.InsertItem(1, kIdColumnTotals, SelectionKind(selection, kIdColumnTotals),
                       "Column Totals");
}

// Items are appended to whatever the pop-up already holds, in the order Not Set, totals, field.
// The field itself is one entry whose id is the field id and whose text is its current name.
void CNBLookup::FillReportFieldDropdown(CNBDropdownData& dropdown, int32_t fieldId,
                                        int32_t selectedId, bool addTotals, bool addNotSet) const {
    if (addNotSet) {
        dropdown.InsertItem(-1, 0, kTextLiteralNotSet);
    }
    if (addTotals) {
        AddTotals(dropdown, false);
    }
    CNBString name;
    GetFieldName(kRecordKindDefect, fieldId, name, false);
    dropdown.InsertItem(-1, fieldId, name.GetText());
    SelectId(dropdown, selectedId);
}

void CNBLookup::FillStatusDropdownWithTotals(CNBDropdownData& dropdown, int32_t selectedId,
                                             bool includeInactive, bool addTotals,
                                             bool addNotSet) const {
    // Without a workflow there are no states, and only the optional rows below are added.
    const CStateDefinitionList* states = GetWorkflow() ? GetWorkflow()->GetStateList() : nullptr;
    if (states) {
        states->FillDropdown(dropdown, !includeInactive, selectedId);
    }
    if (addTotals) {
        AddTotals(dropdown, true);
    }
    // This follows the totals because each insert at the front pushes the earlier ones down: the
    // result is Not Set, Row Totals, Column Totals, then the states.
    if (addNotSet) {
        AddNotSetItem(dropdown, 1);
    }
    // kIdCurrentUser arrives here as "select nothing", so the selection is left as it was.
    if (selectedId != kIdCurrentUser) {
        SelectId(dropdown, selectedId);
    }
}

void CNBLookup::FillDistributionStatusDropdown(CNBDropdownData& dropdown,
                                               const CAdvDynamicArray* selection,
                                               bool includeInactive, bool addTotals,
                                               bool addNotSet) const {
    const CStateDefinitionList* states = GetWorkflow() ? GetWorkflow()->GetStateList() : nullptr;
    if (states) {
        // The selection is passed along to the state list when it picks the states. Unlike
        // FillStatusDropdownWithTotals, this method selects no entry itself.
        states->FillDropdownActiveOrListed(dropdown, !includeInactive, selection);
    }
    if (addTotals) {
        AddTotals(dropdown, true);
    }
    if (addNotSet) {
        AddNotSetItem(dropdown, 1);
    }
}

void CNBLookup::FillCreationMethodDropdown(CNBDropdownData& dropdown) const {
    // The bounds are inclusive, so this makes eleven entries, with ids 0 to 10. The texts come
    // from GetItemText for field 22, which keeps them the same as where the lookup shows such a
    // value.
    for (int32_t method = 0; method <= 10; ++method) {
        CNBFieldValue value;
        value.m_nValue = method;
        CNBString text;
        GetItemText(text, value, 22, false);
        dropdown.InsertItem(-1, method, text.GetText());
    }
}

void CNBLookup::FillCreationMethodListbox(CNBListboxData& listbox,
                                          const CAdvDynamicArray* selection) const {
    // Going through a temporary pop-up keeps the ids and texts of both forms identical; only the
    // selection mark is added here.
    CNBDropdownData methods;
    FillCreationMethodDropdown(methods);
    for (int32_t i = 1; i <= methods.GetCount(); ++i) {
        const int32_t id = methods.GetItemId(i);
        listbox.InsertItem(-1, id, SelectionKind(selection, id),
                           methods.GetItemTextPtr(i)->GetText());
    }
}

// The text is a literal that outlives the call. A bucket outside the table gives null, so callers
// must check: 7 gives "90+ Days", 8 gives null.
const char* CNBLookup::GetAgeBucketText(int32_t bucket) {
    for (const CFixedChoice& choice : kAgeBuckets) {
        if (choice.m_nId == bucket) {
            return choice.m_pszText;
        }
    }
    return nullptr;
}

void CNBLookup::FillAgeDropdown(CNBDropdownData& dropdown) {
    AppendChoices(dropdown, kAgeBuckets);
}

void CNBLookup::FillAgeListbox(CNBListboxData& listbox, const CAdvDynamicArray* selection) {
    AppendChoices(listbox, kAgeBuckets, selection);
}

void CNBLookup::FillHoursDropdown(CNBDropdownData& dropdown) {
    AppendChoices(dropdown, kHoursChoices);
}

void CNBLookup::FillHoursListbox(CNBListboxData& listbox, const CAdvDynamicArray* selection) {
    AppendChoices(listbox, kHoursChoices, selection);
}

void CNBLookup::FillFoundByUserDropdown(CNBDropdownData& dropdown, int32_t id) {
    // The index is looked up again after each removal, since removing an item shifts those behind
    // it. FindIndexById returns 0 once no row with that id is left, so repeated totals rows go
    // too. Other entries stay.
    for (int32_t totals : {kIdRowTotals, kIdColumnTotals}) {
        for (int32_t at = dropdown.FindIndexById(totals); at != 0;
             at = dropdown.FindIndexById(totals)) {
            dropdown.RemoveItem(at);
        }
    }
    dropdown.InsertItem(-1, id, kTextFoundByUser);
}

void CNBLookup::FillFoundByUserListbox(CNBListboxData& listbox, int32_t id,
                                       const CAdvDynamicArray* selection) {
    // The list box is emptied completely, whereas the pop-up form removes only the totals rows.
    listbox.RemoveAll();
    listbox.InsertItem(-1, id, SelectionKind(selection, id), kTextFoundByUser);
}

// One enabled right out of the five is enough, and null rights give false. The ids are the same
// five that FillRecordKindDropdownByRights pairs with record kinds; if the two sets drift apart, a
// report kind could be offered with no record kind to choose.
bool CNBLookup::CanViewAnyRecordKind(const CSecurity* rights) {
    if (!rights) {
        return false;
    }
    for (int32_t right : {2, 57, 6, 10, 15}) {
        if (rights->IsCommandEnabled(right)) {
            return true;
        }
    }
    return false;
}

void CNBLookup::FillReportKindDropdown(const CSecurity* rights, CNBDropdownData& dropdown) {
    // Detail and List need at least one viewable record kind, while Distribution and Trend are
    // offered regardless. The ids stay fixed when entries are left out: without rights the pop-up
    // holds ids 2 and 4, so read the chosen id and not its position.
    const bool records = CanViewAnyRecordKind(rights);
    if (records) {
        dropdown.InsertItem(-1, 1, "Detail");
    }
    dropdown.InsertItem(-1, 2, "Distribution");
    if (records) {
        dropdown.InsertItem(-1, 3, "List");
    }
    dropdown.InsertItem(-1, 4, "Trend");
}

void CNBLookup::FillReportPeriodDropdown(CNBDropdownData& dropdown) {
    AppendChoices(dropdown, kReportPeriodUnits);
}

void CNBLookup::FillTrendSeriesDropdown(CNBDropdownData& dropdown) {
    AppendChoices(dropdown, kTrendSeriesNames);
}

void CNBLookup::FillSeriesDropdown(CNBDropdownData& dropdown) {
    AppendChoices(dropdown, kSeriesNames);
}

int32_t CNBLookup::GetReportFieldOfNumber(int32_t number) {
    // Numbers start at 1, so 1 gives field 6 and 8 gives field 33. Anything outside the map, such
    // as 0 or 9, gives 0 instead of reading past the array.
    return number >= 1 && number <= static_cast<int32_t>(kReportFieldMap.size())
               ? kReportFieldMap[number - 1]
               : 0;
}

int32_t CNBLookup::GetReportFieldOfShortNumber(int32_t number) {
    // This uses the shorter map, so the same number can mean another field than in
    // GetReportFieldOfNumber: 1 is field 4 here and field 6 there. From 5 on the result is 0.
    return number >= 1 && number <= static_cast<int32_t>(kReportFieldNumberMap.size())
               ? kReportFieldNumberMap[number - 1]
               : 0;
}

void CNBLookup::FillReportFieldNumberDropdown(CNBDropdownData& dropdown) const {
    // Each entry's id is the short number, not the field id, so GetReportFieldOfShortNumber turns
    // a choice back into its field. The second entry has id 2 and stands for field 5.
    for (size_t i = 0; i < kReportFieldNumberMap.size(); ++i) {
        CNBString name;
        GetFieldName(kRecordKindDefect, kReportFieldNumberMap[i], name, false);
        dropdown.InsertItem(-1, static_cast<int32_t>(i + 1), name.GetText());
    }
}

// The values a distribution report counts for a field, through one adder.
template <class AddFn>
void CNBLookup::ForEachDistributionValue(int32_t fieldKey, bool includeInactive,
                                         const CAdvDynamicArray* selection, AddFn add) const {
    // The key is split into owner and field id, and the branches run from event fields through
    // custom fields to fixed ones. The order matters because a field id means something only
    // together with its owner. A field that no branch knows adds nothing.
    const int32_t owner = FieldKeyOwner(fieldKey);
    const int32_t fieldId = FieldKeyFieldId(fieldKey);
    auto addDropdown = [&add](CNBDropdownData& values) {
        // The choice is made at compile time from what the adder accepts. An adder taking only an
        // id and a text gets the items one by one, as in FillDistributionFieldListbox.
        if constexpr (std::is_invocable_v<AddFn&, CNBDropdownData&>) {
            // A pop-up takes the made items as they are, not a copy of each.
            add(values);
        } else {
            // Items count from 1. A missing text is passed on as an empty string, so adders never
            // receive null from here.
            for (int32_t i = 1; i <= values.GetCount(); ++i) {
                const CNBString* text = values.GetItemTextPtr(i);
                add(values.GetItemId(i), text ? text->GetText() : "");
            }
        }
    };
    // Users and customers are filled and added separately, so all users come before the customers
    // instead of both being mixed by name.
    auto addPeople = [&]() {
        CNBDropdownData users;
        FillItemDropdown(kCodeUsers, users, kIdCurrentUser, false, false, -1);
        addDropdown(users);
        CNBDropdownData customers;
        FillItemDropdown(kCodeCustomers, customers, kIdCurrentUser, false, false, -1);
        addDropdown(customers);
    };
    const CWorkflow* workflow = GetWorkflow();
    if (IsEventOwner(owner)) {
        if (fieldId == kEventFieldBy || fieldId == kEventFieldAssignTo) {
            addPeople();
        } else if (fieldId == kEventFieldResultingState) {
            // The offered states are those this event can lead to, not all states of the workflow.
            // An unknown event or a missing state list adds nothing.
            const CEventDefinition* event =
                workflow ? workflow->FindEventDefinition(owner) : nullptr;
            if (event && workflow->GetStateList()) {
                CNBDropdownData states;
                workflow->GetStateList()->FillDropdownFromList(
                    states, false, &event->GetResultingStates(), true, false);
                addDropdown(states);
            }
        } else if (const CNBFieldDefinition* definition =
                       FindFieldDefinitionByKey(kRecordKindDefect, fieldKey)) {
            CNBDropdownData values;
            AppendDefinitionValues(values, *definition);
            addDropdown(values);
        }
        // Event fields end here, even when nothing was added, so that their ids are not taken for
        // fixed fields below.
        return;
    }
    // Custom fields are recognised by another owner or by an id above 300; id 300 itself with
    // owner 0 still goes on to the fixed fields. A key without a definition adds nothing.
    if (owner != 0 || fieldId > 300) {
        if (const CNBFieldDefinition* definition =
                FindFieldDefinitionByKey(kRecordKindDefect, fieldKey)) {
            CNBDropdownData values;
            AppendDefinitionValues(values, *definition);
            addDropdown(values);
        }
        return;
    }
    if (const int32_t code = DistributionListCode(fieldId)) {
        // The list is gathered into a pop-up first so that it passes through addDropdown, which
        // can hand it over whole to an adder that accepts that.
        CNBDropdownData values;
        ForEachListItem(code, false, false, -1, [&values](int32_t id, const CNBString& name) {
            values.InsertItem(-1, id, name.GetText());
        });
        addDropdown(values);
    } else if (fieldId == 6) {
        const CStateDefinitionList* states = workflow ? workflow->GetStateList() : nullptr;
        if (states) {
            CNBDropdownData values;
            // Within this function, includeInactive and selection have an effect only here, for
            // the state field. The other branches use their own fixed settings.
            states->FillDropdownActiveOrListed(values, !includeInactive, selection);
            addDropdown(values);
        }
    } else if (IsDistributionUserField(fieldId)) {
        addPeople();
    } else if (IsFoundByUserField(fieldId)) {
        add(1, kTextFoundByUser);
    } else if (fieldId == 52) {
        CNBDropdownData methods;
        FillCreationMethodDropdown(methods);
        addDropdown(methods);
    } else if (fieldId == 89) {
        for (const CFixedChoice& choice : kAgeBuckets) {
            add(choice.m_nId, choice.m_pszText);
        }
    } else if (fieldId == 90) {
        for (const CFixedChoice& choice : kHoursChoices) {
            add(choice.m_nId, choice.m_pszText);
        }
    } else if (fieldId == 92) {
        // This entry and the one for field 98 use the field id as the value id, unlike the
        // found-by-user fields above, which use 1.
        add(92, kTextFoundByUser);
    } else if (fieldId == 98) {
        add(98, "Reported");
    } else if (fieldId == 100) {
        for (const CFixedChoice& choice : kOpenClosed) {
            add(choice.m_nId, choice.m_pszText);
        }
    }
}

void CNBLookup::FillDistributionFieldDropdown(CNBDropdownData& dropdown, int32_t fieldKey,
                                              int32_t selectedId, bool addTotals,
                                              bool addNotSet) const {
    // The optional rows are appended before the values, which gives Not Set, Row Totals, Column
    // Totals, values. Moving the value loop up would put them at the end.
    if (addNotSet) {
        AddNotSetItem(dropdown, -1);
    }
    if (addTotals) {
        AddTotals(dropdown, false);
    }
    // The second overload is what makes ForEachDistributionValue hand over whole pop-ups. The
    // adder holds a reference, so copying it still fills the caller's pop-up. The first overload
    // is still needed for branches that add single values, such as the age buckets.
    struct SAppend {
        CNBDropdownData& dropdown;
        void operator()(int32_t id, const char* text) const { dropdown.InsertItem(-1, id, text); }
        void operator()(CNBDropdownData& values) const { dropdown.TakeItems(values); }
    };
    // Inactive states are included here, and no selection list is given.
    ForEachDistributionValue(fieldKey, true, nullptr, SAppend{dropdown});
    SelectId(dropdown, selectedId);
}

void CNBLookup::FillDistributionFieldListbox(CNBListboxData& listbox, int32_t fieldKey,
                                             const CAdvDynamicArray* selection, bool addTotals,
                                             bool includeInactive) const {
    // Each row needs its own selection mark, so this adder takes single items and not whole
    // pop-ups.
    ForEachDistributionValue(fieldKey, includeInactive, selection,
                             [&](int32_t id, const char* text) {
                                 listbox.InsertItem(-1, id, SelectionKind(selection, id), text);
                             });
    // AddTotals inserts at the front, so the totals stand above the values although they are added
    // last.
    if (addTotals) {
        AddTotals(listbox, selection);
    }
}

// ---------------------------------------------------------------- people and records

bool CNBLookup::IsInactivePerson(const CUserBase& person) {
    // Either flag is enough: a person who is active but not enabled counts as inactive too.
    return !person.IsActive() || !person.IsEnabled();
}

bool CNBLookup::OffersPerson(const CUserBase& person, bool includeCustomers, bool includeUsers,
                             bool byGroupSettings, bool includeInactive, bool chosen) const {
    // The order of the tests is the rule. Deletion beats everything, then being chosen beats kind,
    // group settings and inactivity. An inactive customer already chosen is therefore offered even
    // with customers excluded, but a deleted one is not.
    if (person.IsDeleted()) {
        return false;
    }
    if (chosen) {
        return true;
    }
    if (person.IsCustomer() ? !includeCustomers : !includeUsers) {
        return false;
    }
    if (byGroupSettings) {
        // A person whose group can't be found is left out. The group has separate settings for
        // customers and users, and the person's own kind decides which applies.
        const CUserGroupBase* group = FindUserGroup(person.GetGroupId());
        if (!group ||
            !(person.IsCustomer() ? group->IsInCustomerPopups() : group->IsInUserPopups())) {
            return false;
        }
    }
    return includeInactive || !IsInactivePerson(person);
}

void CNBLookup::FillUserDropdown(CNBDropdownData& dropdown, bool includeCustomers,
                                 bool includeUsers, bool byGroupSettings, int32_t selectedId,
                                 bool addNotSet, bool addDoNotChange, bool includeInactive) const {
    // This one list holds users and customers alike; OffersPerson tells them apart. A missing list
    // leaves only the optional entries.
    const CItemToZazizList* people = GetListByCode(kCodeUsers);
    CNBSortedItems names;
    for (ArrayIndexT i = 1; people && i <= people->GetCount(); ++i) {
        const auto* person = people->GetRecordAt<CUserBase>(i);
        if (!person || !OffersPerson(*person, includeCustomers, includeUsers, byGroupSettings,
                                     includeInactive, person->GetRecordID() == selectedId)) {
            continue;
        }
        CNBString name;
        person->GetFullName(name, GetNameFormat());
        names.Add(person->GetRecordID(), name.GetText());
    }
    // The names are collected first and sorted together, in the name format set for the lookup.
    // The fixed entries follow afterwards so that they stay at the top: the last insert wins
    // position 1, so the do-not-change entry stands above Not Set.
    dropdown.AddItemsSorted(names);
    if (addNotSet) {
        AddNotSetItem(dropdown, 1);
    }
    if (addDoNotChange) {
        dropdown.InsertItem(1, kIdDoNotChange, kTextDoNotChange);
    }
    if (selectedId != kIdCurrentUser) {
        SelectId(dropdown, selectedId);
    }
}

void CNBLookup::FillUserAndCustomerDropdowns(CNBDropdownData& users, bool includeUsers,
                                             CNBDropdownData& customers, bool includeCustomers,
                                             bool byGroupSettings,
                                             const CAdvDynamicArray* chosen) const {
    const CItemToZazizList* people = GetListByCode(kCodeUsers);
    CNBSortedItems userNames;
    CNBSortedItems customerNames;
    for (ArrayIndexT i = 1; people && i <= people->GetCount(); ++i) {
        const auto* person = people->GetRecordAt<CUserBase>(i);
        // The fixed false leaves inactive people out unless they are in the chosen list, which may
        // be null. FindValue gives 0 for an id that isn't listed.
        if (!person ||
            !OffersPerson(*person, includeCustomers, includeUsers, byGroupSettings, false,
                          chosen && chosen->FindValue(person->GetRecordID()) != 0)) {
            continue;
        }
        CNBString name;
        person->GetFullName(name, GetNameFormat());
        (person->IsCustomer() ? customerNames : userNames)
            .Add(person->GetRecordID(), name.GetText());
    }
    // One pass over the people fills both name lists, and each is sorted on its own. Neither
    // pop-up gets a selection here.
    users.AddItemsSorted(userNames);
    customers.AddItemsSorted(customerNames);
}

void CNBLookup::FillFilterDropdown(CNBDropdownData& dropdown, int32_t userId, bool userIsCustomer,
                                   int32_t selectedId, bool addNotFiltered) const {
    const CItemToZazizList* filters = GetListByCode(kCodeFilters);
    CNBSortedItems names;
    for (ArrayIndexT i = 1; filters && i <= filters->GetCount(); ++i) {
        const auto* filter = filters->GetRecordAt<CFilterBase>(i);
        if (!filter || filter->IsDeleted()) {
            continue;
        }
        const int16_t sharing = filter->GetAccessStat();
        // Any one reason is enough. A filter shared with customers is offered to a customer, to
        // its owner, or to a user who already has it selected, so that opening the pop-up doesn't
        // lose the current choice.
        const bool offered = sharing == kFilterSharedWithEveryone ||
                             filter->GetOwnerId() == userId ||
                             (sharing == kFilterSharedWithUsers && !userIsCustomer) ||
                             (sharing == kFilterSharedWithCustomers && userIsCustomer) ||
                             filter->GetRecordID() == selectedId;
        if (offered) {
            names.Add(filter->GetRecordID(), filter->GetName().GetText());
        }
    }
    dropdown.AddItemsSorted(names);
    // These two ids stand for search results, not stored filters, so the entry must be made before
    // SelectId can find it. Not Filtered is inserted afterwards and goes above it.
    if (selectedId == -2 || selectedId == -3) {
        dropdown.InsertItem(1, selectedId, "Find Results");
    }
    if (addNotFiltered) {
        dropdown.InsertItem(1, 0, "Not Filtered");
    }
    SelectId(dropdown, selectedId);
}

void CNBLookup::FillFilterDropdownWithSelection(CNBDropdownData& dropdown, int32_t userId,
                                                bool userIsCustomer, int32_t selectedId,
                                                bool addNotFound) const {
    // Passing true adds the entry with id 0, so a selection of 0 is found at once, as are -2 and
    // -3, for which an entry is made.
    FillFilterDropdown(dropdown, userId, userIsCustomer, selectedId, true);
    if (dropdown.FindIndexById(selectedId) != 0) {
        return;
    }
    // Only a deleted filter is left out above; it is still named.
    if (const CFilterBase* filter = FindFilter(selectedId)) {
        dropdown.InsertItem(-1, selectedId, filter->GetName().GetText());
        SelectId(dropdown, selectedId);
    } else if (addNotFound) {
        // The placeholder carries kIdDoNotChange instead of the missing filter's id, so reading
        // the selection back gives that id and not selectedId. Without addNotFound no entry is
        // added.
        dropdown.InsertItem(-1, kIdDoNotChange, kTextNotFound);
        SelectId(dropdown, kIdDoNotChange);
    }
}

void CNBLookup::FillSharingDropdown(CNBDropdownData& dropdown, bool all, int32_t selected) {
    dropdown.InsertItem(-1, kFilterPrivate, "Private");
    const std::array<CFixedChoice, 3> shared = {{
        {kFilterSharedWithEveryone, "Shared With Everyone"},
        {kFilterSharedWithUsers, "Shared With Users"},
        {kFilterSharedWithCustomers, "Shared With Customers"},
    }};
    // Private is offered in every case, the shared kinds only if all are wanted or one is already
    // set. With all false and a filter shared with users, the pop-up holds Private and Shared With
    // Users.
    for (const CFixedChoice& choice : shared) {
        if (all || choice.m_nId == selected) {
            dropdown.InsertItem(-1, choice.m_nId, choice.m_pszText);
        }
    }
    SelectId(dropdown, selected);
}

void CNBLookup::FillAllSharingDropdown(CNBDropdownData& dropdown) {
    FillSharingDropdown(dropdown, true, kLookupNoSelection);
    // This runs last, so it replaces whatever selection the filling left.
    dropdown.SetSelection(-1);
}

void CNBLookup::FillAccessLevelDropdown(CNBDropdownData& dropdown) {
    AppendChoices(dropdown, kAccessLevels);
}

void CNBLookup::FillUserKindDropdown(CNBDropdownData& dropdown) {
    AppendChoices(dropdown, kUserKinds);
}

void CNBLookup::FillAttachmentHandlingDropdown(CNBDropdownData& dropdown) {
    AppendChoices(dropdown, kAttachmentHandling);
}

void CNBLookup::FillRecordTypeDropdown(const CUserGroup* group, bool noneWithoutGroup,
                                       CNBDropdownData& dropdown, int32_t selectedKind) const {
    const std::array<std::pair<int32_t, const char*>, 8> kinds = {{
        {kItemKindDefect, "%DFUP_L%"},
        {kCodeCustomers, "Customers"},
        {kCodeUsers, "Users"},
        {kCodeGroups, "Security Groups"},
        {kCodeTestConfigs, "Test Configs"},
        {kCodeFilters, "Filters"},
        {kCodeReports, "Reports"},
        {kCodeTasks, "Workbook"},
    }};
    for (const auto& [kind, text] : kinds) {
        // With a group, its access rights decide on each kind. Without one the result is all or
        // nothing: every kind if noneWithoutGroup is false, otherwise an empty pop-up.
        if (group ? group->CanAccessItemKind(kind) : !noneWithoutGroup) {
            dropdown.InsertItem(-1, kind, text);
        }
    }
    // The defect entry is inserted as a label macro, so the replacement has to wait until the
    // items are in place.
    ReplaceLabelMacrosInDropdown(dropdown);
    // SetSelection takes a position, not an id. A kind that was left out has position 0, so it
    // ends up the same as having no selected kind.
    dropdown.SetSelection(selectedKind == 0 ? 0 : dropdown.FindIndexById(selectedKind));
}

void CNBLookup::FillRecordKindDropdownByRights(const CSecurity* rights, CNBDropdownData& dropdown,
                                               int32_t selected) const {
    // Each pair is a record kind and the right that shows it. The array order is the order on
    // screen, so kind 4 stands second. Null rights leave the pop-up empty.
    const std::array<std::pair<int32_t, int32_t>, 5> kinds = {
        {{0, 2}, {4, 57}, {1, 6}, {2, 10}, {3, 15}}};
    for (const auto& [kind, right] : kinds) {
        if (!rights || !rights->IsCommandEnabled(right)) {
            continue;
        }
        CNBString text;
        GetRecordKindName(kind, text);
        dropdown.InsertItem(-1, kind, text.GetText());
    }
    SelectId(dropdown, selected);
}

void CNBLookup::FillLinkDefinitionDropdown(CNBDropdownData& dropdown, int32_t selectedId) const {
    dropdown.InsertItem(-1, 0, kTextLiteralNotSet);
    const CLinkDefinitionList* links = GetLinkDefinitions();
    for (ArrayIndexT i = 1; links && i <= links->GetCount(); ++i) {
        const CLinkDefinition* link = links->GetDefinitionAt(i);
        // An inactive definition stays available while it is the current choice, so that SelectId
        // still finds it. Entries keep the order of the definition list and are not sorted.
        if (link && (link->IsActive() || link->GetRecordID() == selectedId)) {
            dropdown.InsertItem(-1, link->GetRecordID(), link->GetName().GetText());
        }
    }
    SelectId(dropdown, selectedId);
}

void CNBLookup::FillEventDropdown(CNBDropdownData& dropdown, int32_t stateId,
                                  bool addNotSet) const {
    // Old items are dropped first, so the same pop-up can be filled again for another state. No
    // entry is selected here.
    dropdown.RemoveAll();
    if (GetWorkflow()) {
        GetWorkflow()->FillAssignmentEvents(dropdown, stateId);
    }
    if (addNotSet) {
        dropdown.InsertItem(1, 0, kTextLiteralNotSet);
    }
}

void CNBLookup::FillWorkflowEventDropdown(CNBDropdownData& dropdown, int32_t selectedEvent,
                                          bool allEvents) const {
    const CEventDefinitionList* events = GetWorkflow() ? GetWorkflow()->GetEventList() : nullptr;
    for (ArrayIndexT i = 1; events && i <= events->GetCount(); ++i) {
        const CEventDefinition* event = events->GetAt(i);
        // Inactive events appear only on request or when already selected, which keeps the present
        // value visible.
        if (event && (allEvents || event->IsActive() || event->GetRecordID() == selectedEvent)) {
            dropdown.InsertItem(-1, event->GetRecordID(), event->GetName().GetText());
        }
    }
    SelectId(dropdown, selectedEvent);
}

void CNBLookup::FillStateDropdown(CNBDropdownData& dropdown, int32_t selectedId,
                                  bool allStates) const {
    const CStateDefinitionList* states = GetWorkflow() ? GetWorkflow()->GetStateList() : nullptr;
    if (states) {
        states->FillDropdown(dropdown, !allStates, selectedId);
    }
    // Selecting depends on the entry being there. A selection of 0, or a state the list didn't
    // offer, leaves the pop-up's selection untouched.
    if (selectedId != 0 && dropdown.FindIndexById(selectedId) != 0) {
        SelectId(dropdown, selectedId);
    }
}

void CNBLookup::FillEmailTemplateDropdown(CNBDropdownData& dropdown, int32_t groupId,
                                          int32_t selectedId, bool allGroups) const {
    const CEmailTemplateBaseList* templates = GetEmailTemplates();
    CNBSortedItems names;
    for (ArrayIndexT i = 1; templates && i <= templates->GetCount(); ++i) {
        const CEmailTemplateBase* mail = templates->GetTemplateAt(i);
        if (mail && !mail->IsDeleted() && (allGroups || mail->IsOfferedTo(groupId))) {
            names.Add(mail->GetRecordID(), mail->GetName().GetText());
        }
    }
    dropdown.AddItemsSorted(names);
    // The entry to select is kept apart from selectedId because the placeholder below has a
    // different id.
    int32_t selectedEntry = selectedId;
    // The current template may be missing because it is deleted or not offered to this group. The
    // second search ignores both conditions, so its name can still be shown. It skips id 0, which
    // means no template.
    if (dropdown.FindIndexById(selectedId) == 0) {
        const CEmailTemplateBase* selected = nullptr;
        for (ArrayIndexT i = 1; templates && i <= templates->GetCount() && !selected; ++i) {
            const CEmailTemplateBase* mail = templates->GetTemplateAt(i);
            if (mail && mail->GetRecordID() == selectedId && selectedId != 0) {
                selected = mail;
            }
        }
        // Not Set is added only when nothing is selected; with template 5 selected, the pop-up has
        // no such entry. A template found by the second search is appended after the sorted names,
        // out of order.
        if (selectedId == 0) {
            dropdown.InsertItem(1, 0, kTextLiteralNotSet);
        } else if (selected) {
            dropdown.InsertItem(-1, selectedId, selected->GetName().GetText());
        } else {
            dropdown.InsertItem(1, kIdDoNotChange, kTextNotFound);
            selectedEntry = kIdDoNotChange;
        }
    }
    SelectId(dropdown, selectedEntry);
    // Template names can contain label macros too, so they are replaced once all entries,
    // including the late ones, are in. Sorting has used the names as stored.
    ReplaceLabelMacrosInDropdown(dropdown);
}
