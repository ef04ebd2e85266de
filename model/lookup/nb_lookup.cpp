/*
 * Holds the lists a project's lookup answers from, turns record ids and stored values into display
 * text, and moves the whole through a request buffer. A list sits in a numbered slot beside a flag
 * telling whether the lookup owns it; callers name it by a list code, which ListSlotOfCode turns
 * into the slot. Finds by record id go through indexes that are handed the slot's current list on
 * each call. GetItemText is the centre of the text side: GetUserName and GetUserGroupName go
 * through it, and it passes custom field values on to GetCustomValueText. Reading fills
 * temporaries first and swaps them in last, and Clone is a write followed by a read.
 */
#include "model/lookup/nb_lookup.h"

#include <new>

#include "common/record_id_index.h"
#include "common/req_buffer.h"
#include "common/time/date_time.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/field_security.h"
#include "model/items/custom_value.h"
#include "model/links/link_definition.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_base.h"
#include "model/users/user_group.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

namespace {

// The index here is the slot number, so the order must match the kList constants. It is also the
// order on the wire, since writing and reading both walk the slots from 0: moving one code changes
// how messages are understood. The first four are record lists, the next eleven value lists and
// the last four style sheets.
constexpr int32_t kListCodes[CNBLookup::kListCount] = {
    NBKindCode("scfg"), NBKindCode("ugrp"), NBKindCode("user"), NBKindCode("dflt"),
    NBKindCode("type"), NBKindCode("reso"), NBKindCode("fres"), NBKindCode("prio"),
    NBKindCode("prod"), NBKindCode("stat"), NBKindCode("rpro"), NBKindCode("comp"),
    NBKindCode("sevr"), NBKindCode("usta"), NBKindCode("vrsn"), NBKindCode("styd"),
    NBKindCode("styt"), NBKindCode("styb"), NBKindCode("styl"),
};

// Relies on the value lists lying side by side in the slot order. The -1 that ListSlotOfCode gives
// for an unknown code falls outside the range, so callers pass its answer in without a test of
// their own.
bool IsValueListSlot(int32_t slot) {
    return slot >= CNBLookup::kListType && slot <= CNBLookup::kListVersions;
}

// A new empty list of the class a slot holds after a read.
CItemToZazizList* CreateListForSlot(int32_t slot) {
    // The first four classes are the base forms that WriteListOfSlot sends, so the two switches
    // must agree slot by slot. A null answer, from a failed allocation or an unknown slot, makes
    // ReadOwnPart give up.
    switch (slot) {
        case CNBLookup::kListTestConfigs:
            return new (std::nothrow) CSystemBaseList;
        case CNBLookup::kListGroups:
            return new (std::nothrow) CUserGroupBaseList;
        case CNBLookup::kListUsers:
            return new (std::nothrow) CUserBaseList;
        case CNBLookup::kListFilters:
            return new (std::nothrow) CFilterBaseList;
        case CNBLookup::kListDetailSheets:
            return new (std::nothrow) CDetailStyleSheetList;
        case CNBLookup::kListTrendSheets:
            return new (std::nothrow) CTrendStyleSheetList;
        case CNBLookup::kListDistribSheets:
            return new (std::nothrow) CDistribStyleSheetList;
        case CNBLookup::kListListSheets:
            return new (std::nothrow) CListStyleSheetList;
        default:
            return IsValueListSlot(slot) ? new (std::nothrow)
                                               CFieldItemNameList(kListCodes[slot], 0)
                                         : nullptr;
    }
}

// The first four lists travel as base lists; a full list writes its base form.
bool WriteListOfSlot(int32_t slot, const CItemToZazizList* list, CNBReqBuffer& buffer) {
    if (list) {
        switch (slot) {
            case CNBLookup::kListTestConfigs:
                // The cast fails when the slot already holds the base list, as it does after a
                // read. The list then drops out of the switch and is written by the common writer
                // below.
                if (const auto* full = dynamic_cast<const CSystemList*>(list)) {
                    return CSystemList::WriteAsBaseList(full, buffer);
                }
                break;
            case CNBLookup::kListGroups:
                if (const auto* full = dynamic_cast<const CUserGroupList*>(list)) {
                    return CUserGroupList::WriteAsBaseList(full, buffer);
                }
                break;
            case CNBLookup::kListUsers:
                if (const auto* full = dynamic_cast<const CUserList*>(list)) {
                    return CUserList::WriteAsBaseList(full, buffer);
                }
                break;
            case CNBLookup::kListFilters:
                if (const auto* full = dynamic_cast<const CFilterList*>(list)) {
                    return CFilterList::WriteAsBaseList(full, buffer);
                }
                break;
            default:
                break;
        }
    }
    // Null lists come here too, so each slot reaches a writer and the slots after it keep their
    // place in the message.
    return CItemToZazizList::WriteToReqBuffer(list, buffer);
}

// Puts a new list in a slot and frees the old one if it was owned. Setting the same pointer again
// deletes nothing and changes only the ownership, so an owned list can be turned into a borrowed
// one that way. A null list is never marked as owned, whatever ownsNew says.
template <class T>
void ReplaceOwned(T*& slot, bool& owned, T* list, bool ownsNew) {
    if (owned && slot != list) {
        delete slot;
    }
    slot = list;
    owned = ownsNew && list;
}

// What one read of the lookup's own part gives before it is taken.
struct ReadLists {
    // The smart pointers free whatever was already read when a later part of the message fails.
    std::unique_ptr<CItemToZazizList> lists[CNBLookup::kListCount];
    std::unique_ptr<CEmailTemplateBaseList> templates;
    std::unique_ptr<CLinkDefinitionList> links;
    uint8_t flags[4] = {};
};

// A present list must at least hold its count: the record-list reader takes
// a count missing from the message as 0.
bool ReadPresenceByte(CNBReqBuffer& buffer, bool& present) {
    if (buffer.GetRemaining() < 1) {
        return false;
    }
    uint8_t byte = buffer.ReadByte();
    present = byte == 1;
    // Bytes other than 0 and 1 are refused. A 0 as the very last byte passes, while a 1 followed
    // by only three bytes fails.
    return byte == 0 || (byte == 1 && buffer.GetRemaining() >= 4);
}

// Takes the parts in the order CNBLookup::WriteToReqBuffer puts them: four flags, the slots from 0
// up, the email templates, the link definitions. On false, the buffer stands wherever reading
// stopped and read may be partly filled.
bool ReadOwnPart(CNBReqBuffer& buffer, ReadLists& read) {
    if (buffer.GetRemaining() < 4) {
        return false;
    }
    for (uint8_t& flag : read.flags) {
        flag = buffer.ReadByte();
    }
    for (int32_t slot = 0; slot < CNBLookup::kListCount; ++slot) {
        // Four bytes are the least a slot can take, whether it holds the absent marker or a list.
        if (buffer.GetRemaining() < 4) {
            return false;
        }
        // The marker is a long of its own and has to be consumed before the next slot. The slot
        // stays null, so an absent list does not come back as an empty one.
        if (buffer.IsAbsentListNext()) {
            buffer.ReadLong();
            continue;
        }
        read.lists[slot].reset(CreateListForSlot(slot));
        if (!read.lists[slot] || !read.lists[slot]->ReadFromReqBuffer(buffer)) {
            return false;
        }
    }
    bool present = false;
    if (!ReadPresenceByte(buffer, present)) {
        return false;
    }
    if (present) {
        read.templates.reset(new (std::nothrow) CEmailTemplateBaseList);
        if (!read.templates || !read.templates->ReadFromReqBuffer(buffer)) {
            return false;
        }
    }
    if (!ReadPresenceByte(buffer, present)) {
        return false;
    }
    if (present) {
        read.links.reset(new (std::nothrow) CLinkDefinitionList);
        if (!read.links || !read.links->ReadFromReqBuffer(buffer)) {
            return false;
        }
    }
    return true;
}

// Appends without emptying the text first, which lets the state text put its own words in front.
// Each id gives one entry even when no user is found: the ids -2 and 99, with no user 99, give
// "System; Unknown".
void JoinUserNames(const CNBLookup& lookup, const CAdvDynamicArray* ids, CNBString& text) {
    if (!ids) {
        return;
    }
    for (ArrayIndexT i = 1; i <= ids->GetCount(); ++i) {
        if (i > 1) {
            text += "; ";
        }
        int32_t id = ids->GetValue(i);
        if (id == -2) {
            text += "System";
            continue;
        }
        const CUserBase* user = lookup.FindUser(id);
        if (!user) {
            text += "Unknown";
            continue;
        }
        CNBString name;
        // The name call takes a non-const lookup, hence the cast.
        user->GetDisplayNameForSettings(name, const_cast<CNBLookup*>(&lookup));
        text += name;
    }
}

// Null both when the value carries no object and when the object is of another class. The ids stay
// the property of the value's object, so the pointer must not be kept longer than that.
const CAdvDynamicArray* IdsOf(const CNBFieldValue& value) {
    const auto* ids = dynamic_cast<const CNBIdListValue*>(value.m_pObject.get());
    return ids ? &ids->m_ids : nullptr;
}

// Numbers without a case, such as 0 and 2, give an empty text rather than an error.
const char* SharingText(int32_t value) {
    switch (value) {
        case 1:
            return "Shared With Everyone";
        case 3:
            return "Private";
        case 4:
            return "Shared With Users";
        case 5:
            return "Shared With Customers";
        default:
            return "";
    }
}

// One row of the tables below. TextOf scans them from the front for an exact match, so gaps in the
// numbers are allowed.
struct NumberText {
    int32_t m_nValue;
    const char* m_pszText;
};

// The text of a number in a small table, or the fallback.
template <size_t N>
const char* TextOf(const NumberText (&table)[N], int32_t value, const char* fallback) {
    for (const NumberText& entry : table) {
        if (entry.m_nValue == value) {
            return entry.m_pszText;
        }
    }
    return fallback;
}

// These numbers are the report kinds that GetStyleSheetList switches on, so the two must stay in
// step.
constexpr NumberText kReportKinds[] = {
    {0, "Unknown"}, {1, "Detail"}, {2, "Distribution"}, {3, "List"}, {4, "Trend"}};
constexpr NumberText kTaskStates[] = {{0, "Unknown"}, {1, "On Hold"}, {2, "Open"}, {3, "Done"}};
constexpr NumberText kStyleScopes[] = {{1, "Local"}, {2, "Server"}, {3, "Project"}};
// There are no rows for 5 and 6, so GetItemText shows nothing for them.
constexpr NumberText kChartKinds[] = {{1, "Pie"},  {2, "3D Pie"},  {3, "Bar"},  {4, "3D Bar"},
                                      {7, "Area"}, {8, "3D Area"}, {9, "Line"}, {10, "3D Line"}};
constexpr NumberText kFontSizeTexts[] = {
    {1, "Very Small"}, {2, "Small"}, {3, "Medium"}, {4, "Large"}, {5, "Very Large"}};
// The keys are red, green and blue bytes packed into one number, red highest: 16711680 is 255 *
// 65536, pure red, and 255 is pure blue. Only the exact values have names; 254 finds no row.
constexpr NumberText kColorTexts[] = {
    {0, "Black"},        {128, "Navy"},         {255, "Blue"},        {32768, "Green"},
    {32896, "Teal"},     {65280, "Lime"},       {65535, "Aqua"},      {8388608, "Maroon"},
    {8388736, "Purple"}, {8421376, "Olive"},    {8421504, "Gray"},    {12632256, "Silver"},
    {16711680, "Red"},   {16711935, "Fuchsia"}, {16776960, "Yellow"}, {16777215, "White"}};
// The -1 row is a real choice with a text of its own, not a mark for a missing value.
constexpr NumberText kAlignmentTexts[] = {
    {-1, "<use xsl>"}, {0, "Left"}, {1, "Center"}, {2, "Right"}, {3, "Justify"}};
constexpr NumberText kVerticalAlignmentTexts[] = {
    {-1, "<use xsl>"}, {0, "Top"}, {1, "Middle"}, {2, "Bottom"}, {3, "Baseline"}};

}  // namespace

// ---------------------------------------------------------------- life

struct CNBLookup::CIdIndexes {
    // These answer the common record class for a slot; FindItem reaches them through FindInSlot.
    CRecordIdIndex<CItemToZaziz> m_lists[kListCount];
    // The record lists' finds answer their own class, cast once per build.
    CRecordIdIndex<CItemToZaziz, CUserBase> m_users;
    CRecordIdIndex<CItemToZaziz, CUserGroupBase> m_groups;
    CRecordIdIndex<CItemToZaziz, CSystemBase> m_testConfigs;
    CRecordIdIndex<CItemToZaziz, CFilterBase> m_filters;
    // Link definitions are indexed under a different base class from the lists above, so
    // FindLinkDefinition has to cast what it finds.
    CRecordIdIndex<CItemWithDBRecordId> m_linkDefinitions;
};

// The indexes are made here because the finds use m_pIdIndexes without testing it.
CNBLookup::CNBLookup() : m_pIdIndexes(std::make_unique<CIdIndexes>()) {}

CNBLookup::~CNBLookup() {
    FreeOwnedLists();
}

// Deletes the owned lists and merely forgets the borrowed ones; afterwards all the slots are null.
// The casts give ReplaceOwned a typed null, because its template type cannot be deduced from a
// bare nullptr.
void CNBLookup::FreeOwnedLists() {
    for (int32_t slot = 0; slot < kListCount; ++slot) {
        ReplaceOwned(m_pLists[slot], m_bOwnsList[slot], static_cast<CItemToZazizList*>(nullptr),
                     false);
    }
    ReplaceOwned(m_pEmailTemplates, m_bOwnsEmailTemplates,
                 static_cast<CEmailTemplateBaseList*>(nullptr), false);
    ReplaceOwned(m_pLinkDefinitions, m_bOwnsLinkDefinitions,
                 static_cast<CLinkDefinitionList*>(nullptr), false);
}

// Lets go of what belongs to others, so that their owners may free it, and keeps what this lookup
// owns. The workflow has no ownership flag because it is always borrowed; once it is dropped,
// state names come out empty.
void CNBLookup::ReleaseBorrowedLists() {
    CHVLookup::ReleaseBorrowedLists();
    for (int32_t slot = 0; slot < kListCount; ++slot) {
        if (!m_bOwnsList[slot]) {
            m_pLists[slot] = nullptr;
        }
    }
    if (!m_bOwnsEmailTemplates) {
        m_pEmailTemplates = nullptr;
    }
    if (!m_bOwnsLinkDefinitions) {
        m_pLinkDefinitions = nullptr;
    }
    m_pWorkflow = nullptr;
}

// ---------------------------------------------------------------- wire form

bool CNBLookup::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    // The base part has to come first, because reading starts with it.
    if (!CHVLookup::WriteToReqBuffer(buffer)) {
        return false;
    }
    // The four flags are read back by position, as flags[0] to flags[3], so their order is part of
    // the format.
    buffer.WriteByte(m_bShowAssignmentInState ? 1 : 0);
    buffer.WriteByte(m_bMapiConfigured ? 1 : 0);
    buffer.WriteByte(m_bSmtpConfigured ? 1 : 0);
    buffer.WriteByte(m_bNaturalVersionOrder ? 1 : 0);
    for (int32_t slot = 0; slot < kListCount; ++slot) {
        if (!WriteListOfSlot(slot, m_pLists[slot], buffer)) {
            return false;
        }
    }
    // Templates and links are announced by a presence byte, unlike the slots, which use an absent
    // marker of four bytes.
    buffer.WriteByte(m_pEmailTemplates ? 1 : 0);
    if (m_pEmailTemplates && !m_pEmailTemplates->WriteEmailTemplateList(buffer)) {
        return false;
    }
    buffer.WriteByte(m_pLinkDefinitions ? 1 : 0);
    return !m_pLinkDefinitions || m_pLinkDefinitions->WriteToReqBuffer(buffer);
}

// Form for a pointer that may be null: a marker is written in the lookup's place, and that counts
// as success.
bool CNBLookup::WriteToReqBuffer(const CNBLookup* lookup, CNBReqBuffer& buffer) {
    if (!lookup) {
        buffer.WriteLong(-1);
        return true;
    }
    return lookup->WriteToReqBuffer(buffer);
}

bool CNBLookup::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    // The base part is checked on a scratch lookup first and taken only when
    // the whole message reads, so a bad message changes nothing.
    int32_t start = buffer.GetPosition();
    {
        CHVLookup scratch;
        if (!scratch.ReadFromReqBuffer(buffer)) {
            return false;
        }
    }
    ReadLists read;
    if (!ReadOwnPart(buffer, read)) {
        return false;
    }
    // The base part is about to be read a second time, which leaves the position at the start of
    // the own part. The end is kept so that the buffer can be moved past the own part without
    // parsing it again.
    int32_t end = buffer.GetPosition();
    buffer.SetPosition(start);
    if (!CHVLookup::ReadFromReqBuffer(buffer)) {
        return false;
    }
    buffer.SetPosition(end);

    // Nothing from here on can fail, so the flags and lists change together.
    m_bShowAssignmentInState = read.flags[0] != 0;
    m_bMapiConfigured = read.flags[1] != 0;
    m_bSmtpConfigured = read.flags[2] != 0;
    m_bNaturalVersionOrder = read.flags[3] != 0;
    for (int32_t slot = 0; slot < kListCount; ++slot) {
        // Lists owned until now are deleted here, so record pointers taken from them earlier must
        // not be used after a read. Absent slots pass null, and ReplaceOwned then leaves them
        // unowned. The workflow is not in the message and stays as it was.
        ReplaceOwned(m_pLists[slot], m_bOwnsList[slot], read.lists[slot].release(), true);
    }
    ReplaceOwned(m_pEmailTemplates, m_bOwnsEmailTemplates, read.templates.release(), true);
    ReplaceOwned(m_pLinkDefinitions, m_bOwnsLinkDefinitions, read.links.release(), true);
    return true;
}

// Copies by way of the wire form, so the copy owns the lists in its slots even where this lookup
// only borrows them. Its first four slots hold the base classes, not the full records. Null means
// that an allocation, the write or the read failed.
std::unique_ptr<CNBLookup> CNBLookup::Clone() const {
    std::unique_ptr<CNBLookup> copy(new (std::nothrow) CNBLookup);
    if (!copy) {
        return nullptr;
    }
    CNBReqBuffer buffer;
    if (!WriteToReqBuffer(buffer)) {
        return nullptr;
    }
    // The buffer stands at the end of what was written and must go back before it can be read.
    buffer.RewindToBody();
    if (!copy->ReadFromReqBuffer(buffer)) {
        return nullptr;
    }
    // The time settings are carried over by hand, and so is the workflow, which is shared and not
    // copied: it has to outlive both lookups.
    copy->SetTimeZone(GetTimeMode(), GetTimeOffset());
    copy->m_pWorkflow = m_pWorkflow;
    return copy;
}

// ---------------------------------------------------------------- lists

int32_t CNBLookup::ListSlotOfCode(int32_t code) {
    // Customers are users with a mark, so they share the user slot. ListCodeOfSlot gives the user
    // code for that slot, so a customer code does not survive the round trip.
    if (code == kItemKindCustomer) {
        return kListUsers;
    }
    for (int32_t slot = 0; slot < kListCount; ++slot) {
        if (kListCodes[slot] == code) {
            return slot;
        }
    }
    return -1;
}

int32_t CNBLookup::ListCodeOfSlot(int32_t slot) {
    return slot >= 0 && slot < kListCount ? kListCodes[slot] : 0;
}

// On false the list was not taken, even with owned set, and the caller still has to free it.
// Setting a list under the customer code replaces the user list.
bool CNBLookup::SetList(int32_t code, CItemToZazizList* list, bool owned) {
    int32_t slot = ListSlotOfCode(code);
    if (slot < 0) {
        return false;
    }
    ReplaceOwned(m_pLists[slot], m_bOwnsList[slot], list, owned);
    return true;
}

CItemToZazizList* CNBLookup::GetListInSlot(int32_t slot) const {
    // The range test also catches the -1 of an unknown code, which is how GetListByCode comes to
    // answer null for one.
    return slot >= 0 && slot < kListCount ? m_pLists[slot] : nullptr;
}

bool CNBLookup::OwnsListInSlot(int32_t slot) const {
    return slot >= 0 && slot < kListCount && m_bOwnsList[slot];
}

void CNBLookup::SetEmailTemplates(CEmailTemplateBaseList* templates, bool owned) {
    ReplaceOwned(m_pEmailTemplates, m_bOwnsEmailTemplates, templates, owned);
}

void CNBLookup::SetLinkDefinitions(CLinkDefinitionList* definitions, bool owned) {
    ReplaceOwned(m_pLinkDefinitions, m_bOwnsLinkDefinitions, definitions, owned);
}

CItemToZazizList* CNBLookup::GetListByCode(int32_t code) const {
    return GetListInSlot(ListSlotOfCode(code));
}

const CItemToZazizList* CNBLookup::GetItemListByCode(int32_t code) const {
    const int32_t slot = ListSlotOfCode(code);
    // Answers value lists only: the user code gives null here although GetListByCode has a list
    // for it.
    return IsValueListSlot(slot) ? m_pLists[slot] : nullptr;
}

// Leaves an empty, owned status list in the slot. A borrowed one is dropped without being deleted.
void CNBLookup::ResetStatusList() {
    ReplaceOwned(m_pLists[kListStatus], m_bOwnsList[kListStatus],
                 static_cast<CItemToZazizList*>(new CFieldItemNameList(kListCodes[kListStatus], 0)),
                 true);
}

// Showing the assignment takes both the user's setting and the right to see field 101. Without a
// security list nothing counts as hidden. The result steers the state text, kind 16 in
// GetItemText.
void CNBLookup::SetShowAssignmentInState(bool userSetting, const CFieldSecurityList* security) {
    m_bShowAssignmentInState = userSetting && !(security && security->IsFieldHidden(101));
}

// ---------------------------------------------------------------- records

CItemToZaziz* CNBLookup::FindInSlot(int32_t slot, int32_t recordId) const {
    // The slot is used as an index unchecked, so callers test it first, as FindItem does.
    return m_pIdIndexes->m_lists[slot].Find(m_pLists[slot], recordId);
}

CUserBase* CNBLookup::FindUser(int32_t recordId) const {
    return m_pIdIndexes->m_users.Find(m_pLists[kListUsers], recordId);
}

CUserGroupBase* CNBLookup::FindUserGroup(int32_t recordId) const {
    return m_pIdIndexes->m_groups.Find(m_pLists[kListGroups], recordId);
}

CSystemBase* CNBLookup::FindTestConfig(int32_t recordId) const {
    return m_pIdIndexes->m_testConfigs.Find(m_pLists[kListTestConfigs], recordId);
}

CFilterBase* CNBLookup::FindFilter(int32_t recordId) const {
    return m_pIdIndexes->m_filters.Find(m_pLists[kListFilters], recordId);
}

CLinkDefinition* CNBLookup::FindLinkDefinition(int32_t recordId) const {
    return static_cast<CLinkDefinition*>(
        m_pIdIndexes->m_linkDefinitions.Find(m_pLinkDefinitions, recordId));
}

CItemToZaziz* CNBLookup::FindItem(int32_t code, int32_t recordId) const {
    const int32_t slot = ListSlotOfCode(code);
    // Users, groups, test configs and filters give null here; they have finds of their own that
    // answer their own class.
    return IsValueListSlot(slot) ? FindInSlot(slot, recordId) : nullptr;
}

// Two answers mean failure: 0 when there is no such list or no name was given, -1 when the list
// has no item of that name. Under the customer code the whole user list is searched, not just the
// customers.
int32_t CNBLookup::FindItemIdByName(int32_t code, const char* name) const {
    const CItemToZazizList* list = GetListByCode(code);
    if (!list || !name) {
        return 0;
    }
    // Display names are compared exactly, so for versions this is the first
    // version with that very name.
    const CItemToZaziz* item = list->FindItemByName(name);
    return item ? item->GetRecordID() : -1;
}

CItemToZazizList* CNBLookup::GetStyleSheetList(int32_t reportKind) const {
    // The kinds are those of kReportKinds, so 0, "Unknown", has no list.
    switch (reportKind) {
        case 1:
            return m_pLists[kListDetailSheets];
        case 2:
            return m_pLists[kListDistribSheets];
        case 3:
            return m_pLists[kListListSheets];
        case 4:
            return m_pLists[kListTrendSheets];
        default:
            return nullptr;
    }
}

// False means there is no such user. A user without a login name gives true and an empty text, so
// the text alone does not tell the two apart.
bool CNBLookup::GetUserLoginName(CNBString& text, int32_t userId) const {
    text.Empty();
    const CUserBase* user = FindUser(userId);
    if (!user) {
        return false;
    }
    text.AssignString(user->GetLoginName());
    return true;
}

bool CNBLookup::GetFilterName(CNBString& text, int32_t filterId) const {
    text.Empty();
    // No filter is a valid state and succeeds. An unknown id also leaves a text that can be shown,
    // but returns false.
    if (filterId == 0) {
        text = "Not Filtered";
        return true;
    }
    const CFilterBase* filter = FindFilter(filterId);
    if (!filter) {
        text = "<not found>";
        return false;
    }
    text.AssignString(filter->GetName());
    return true;
}

// ---------------------------------------------------------------- texts

void CNBLookup::FormatDecimal(double value, CNBString& text) {
    text.Empty();
    // Negative values leave the text empty, and so does NaN, since it fails the comparison. The
    // width of five pads short numbers on the left: 1.5 gives " 1.50", while 123.4 gives "123.40".
    if (value >= 0) {
        text.Format(64, "%5.2lf", value);
    }
}

// Goes through GetItemText's user branch, which returns true even when no user is found, so an
// unknown id shows up only as an empty text. Id -2 gives "System".
bool CNBLookup::GetUserName(CNBString& text, int32_t userId) const {
    CNBFieldValue value;
    value.m_nValue = userId;
    return GetItemText(text, value, kItemKindUser, false);
}

bool CNBLookup::GetUserGroupName(CNBString& text, int32_t groupId) const {
    CNBFieldValue value;
    value.m_nValue = groupId;
    return GetItemText(text, value, kItemKindUserGroup, false);
}

// Turns a custom field's stored text into what the user sees, according to the field's type. It
// returns true throughout: an unknown field or pop-up item just leaves the text empty.
bool CNBLookup::GetCustomValueText(CNBString& text, int32_t fieldKey, const CNBString& stored,
                                   bool emptyWhenNotSet) const {
    text.Empty();
    const CNBFieldDefinition* definition = FindFieldDefinitionByKey(kItemKindDefect, fieldKey);
    if (!definition) {
        return true;
    }
    switch (definition->GetFieldType()) {
        case kFieldControlPopup: {
            const CFieldItemNameList* items = definition->GetItemList();
            // A pop-up stores the record id of the chosen item as text, so a stored "2" shows the
            // name of the item with record id 2, whatever its place in the list.
            const CItemToZaziz* item =
                items ? items->FindItemByRecordID(CustomValueTextToInt32(stored.GetText()))
                      : nullptr;
            if (item) {
                item->GetDisplayName(text);
            }
            return true;
        }
        case kFieldControlCheckBox:
            // Anything but "Y" counts as unchecked, so a field that was never stored reads "No".
            text = stored == "Y" ? "Yes" : "No";
            return true;
        case kFieldControlDate: {
            bool withTime = definition->GetFieldOpts() == kFieldValueDateTime;
            CNBString trimmed(stored);
            trimmed.Trim();
            // emptyWhenNotSet matters for blank dates only. A text that cannot be read as a date
            // gives the invalid-format message either way.
            if (trimmed.IsEmpty()) {
                if (!emptyWhenNotSet) {
                    text = "<not set>";
                }
                return true;
            }
            CHVDateTime date;
            if (!date.SetFromStorageText(stored.GetText(), withTime) || !date.IsSet()) {
                text = withTime ? "<invalid date/time format>" : "<invalid date format>";
                return true;
            }
            // Only values with a time are moved to the user's zone. Shifting a plain date could
            // turn it into the day before or after.
            if (withTime) {
                CHVDateTime shown;
                ConvertToUserTime(date, shown);
                shown.FormatDateTime(text, false, false);
            } else {
                date.FormatDate(text);
            }
            return true;
        }
        default:
            text.AssignString(stored);
            return true;
    }
}

bool CNBLookup::GetFieldValueText(CNBString& text, const CNBFieldValue& value,
                                  int32_t valueKind) const {
    // For kind 43, m_nValue is the field key and m_strText the stored value. Check boxes and dates
    // are answered here so that a blank date comes out empty; through GetItemText it would read
    // "<not set>".
    if (valueKind == 43) {
        const CNBFieldDefinition* definition =
            FindFieldDefinitionByKey(kItemKindDefect, value.m_nValue);
        if (definition && (definition->GetFieldType() == kFieldControlCheckBox ||
                           definition->GetFieldType() == kFieldControlDate)) {
            return GetCustomValueText(text, value.m_nValue, value.m_strText, true);
        }
    }
    return GetItemText(text, value, valueKind, false);
}

// The kind decides which member of the value is read: the number, the text, the double, the date
// or the object. Small kinds are handled in the switch and list codes after it. A record that is
// not found still returns true; false means that no branch knows the kind.
bool CNBLookup::GetItemText(CNBString& text, const CNBFieldValue& value, int32_t valueKind,
                            bool withTime) const {
    text.Empty();
    const int32_t n = value.m_nValue;
    switch (valueKind) {
        case 0:
            text.SetInt(n);
            return true;
        case 2:
        case 21:
        case 33:
            text.AssignString(value.m_strText);
            return true;
        case 4:
            FormatDecimal(value.m_dValue, text);
            return true;
        case 5:
            // Numbers other than 0 and 1 give an empty text.
            text = n == 1 ? "Yes" : n == 0 ? "No" : "";
            return true;
        case 6:
            if (const char* name = GetMailTransportName(n)) {
                text = name;
            }
            return true;
        case 7:
            text = GetPhoneTypeName(n, "");
            text += ": ";
            text += value.m_strText;
            return true;
        case 8:
        case 9:
            text = SharingText(n);
            return true;
        case 10:
            text = TextOf(kReportKinds, n, "");
            return true;
        case 11:
            // 0 leaves the text empty, while a number above 3 reads "Undefined". Kind 1 takes the
            // project's own word for a defect.
            if (n == 1) {
                text = GetLabelText(kLabelIdDefectUpperSingular);
            } else if (n != 0) {
                text = n == 2 ? "Reminder" : n == 3 ? "Notification" : "Undefined";
            }
            return true;
        case 12:
            text = TextOf(kTaskStates, n, "Undefined");
            return true;
        case 13:
            text.AssignString(value.m_strText);
            // Puts the text on one line. Each character is replaced on its own, so a CR LF pair
            // becomes two spaces.
            text.ReplaceChar('\r', ' ');
            text.ReplaceChar('\n', ' ');
            return true;
        case 14:
        case 15:
            text.AssignString(value.m_strText);
            // The unit is added only to a value, so an empty text does not turn into a lone "
            // MHz".
            if (!text.IsEmpty()) {
                text += valueKind == 14 ? " MHz" : " MB";
            }
            return true;
        case 16: {
            const CStateDefinition* state =
                m_pWorkflow ? m_pWorkflow->FindStateDefinition(n) : nullptr;
            if (state) {
                text.AssignString(state->GetName());
            }
            // With nobody assigned, an open state reads "Open, not assigned", but a closed one
            // just "Closed". A state that is not found is treated as not closed.
            if (m_bShowAssignmentInState) {
                const CAdvDynamicArray* ids = IdsOf(value);
                if (ids && ids->GetCount() > 0) {
                    text += ", assigned to ";
                    JoinUserNames(*this, ids, text);
                } else if (!state || state->GetStateAttribute() != kStateAttributeClosed) {
                    text += ", not assigned";
                }
            }
            return true;
        }
        case 17:
            if (const CUserBase* user = FindUser(n)) {
                text.AssignString(user->GetCompany());
            }
            return true;
        case 18:
            // Two finds in a row, user and then group; if either fails the text stays empty.
            if (const CUserBase* user = FindUser(n)) {
                if (const CUserGroupBase* group = FindUserGroup(user->GetGroupId())) {
                    text.AssignString(group->GetName());
                }
            }
            return true;
        case 19:
            if (n == 0) {
                text = "-";
            } else {
                text.SetInt(n);
            }
            return true;
        case 20:
            // This kind has no text but counts as handled; without the case it would end in
            // "lookup failed".
            return true;
        case 22: {
            CNBString label;
            // Labels can hold macros such as %DFUS_L%, which must be replaced by the project's
            // words before the text is shown.
            if (GetFieldLabel(label, 25200, n)) {
                ReplaceLabelMacros(label);
                text.AssignString(label);
            }
            return true;
        }
        case 25:
            // A plain date is shown as it stands, without the zone conversion of the next case.
            CHVDateTime(value.m_date).FormatDate(text);
            return true;
        case 26: {
            CHVDateTime shown;
            // withTime picks the conversion, not the format: date and time are printed either way.
            if (withTime) {
                ConvertEnteredTime(value.m_date, shown);
            } else {
                ConvertToUserTime(value.m_date, shown);
            }
            shown.FormatDateTime(text, false, false);
            return true;
        }
        case 34:
            text = TextOf(kStyleScopes, n, "");
            return true;
        case 35:
            text = TextOf(kChartKinds, n, "");
            return true;
        case 36:
            text = TextOf(kFontSizeTexts, n, "");
            return true;
        case 37:
            text = TextOf(kColorTexts, n, "");
            return true;
        case 38:
            text = TextOf(kAlignmentTexts, n, "");
            return true;
        case 39:
            text = TextOf(kVerticalAlignmentTexts, n, "");
            return true;
        case 40:
            text = n == 0 ? "Local" : n == 1 ? "Global" : "";
            return true;
        case 41:
            // Only 4 and 2 mean no; other numbers, 0 included, read "Yes".
            text = n == 4 ? "No (All Projects)" : n == 2 ? "No (Current Project)" : "Yes";
            return true;
        case 42:
            JoinUserNames(*this, IdsOf(value), text);
            return true;
        case 43:
            return GetCustomValueText(text, n, value.m_strText, false);
        case 44:
            if (n == 1 || n == 2) {
                text = n == 1 ? "Open" : "Closed";
                return true;
            }
            // Returns true in spite of the text, unlike the same words at the end of the method.
            text = "lookup failed";
            return true;
        case 45:
            // Age 0 has a text with a label macro to replace. For other ages without a bucket the
            // text stays empty.
            if (n == 0) {
                text = "%FNDD_L% in future";
                ReplaceLabelMacros(text);
            } else if (const char* bucket = GetAgeBucketText(n)) {
                text = bucket;
            }
            return true;
        default:
            break;
    }

    // State names come from the workflow and not from the status list in its slot; without a
    // workflow the text is empty.
    if (valueKind == NBKindCode("stat") || valueKind == NBKindCode("wste")) {
        if (const CStateDefinition* state =
                m_pWorkflow ? m_pWorkflow->FindStateDefinition(n) : nullptr) {
            text.AssignString(state->GetName());
        }
        return true;
    }
    if (valueKind == kItemKindUser) {
        // An unknown user leaves the text empty here, whereas JoinUserNames writes "Unknown" for
        // one in a list.
        if (n == -2) {
            text = "System";
        } else if (const CUserBase* user = FindUser(n)) {
            user->GetDisplayNameForSettings(text, const_cast<CNBLookup*>(this));
        }
        return true;
    }
    if (valueKind == kItemKindUserGroup) {
        if (const CUserGroupBase* group = FindUserGroup(n)) {
            text.AssignString(group->GetName());
        }
        return true;
    }
    if (valueKind == kItemKindDefectFilter) {
        if (const CFilterBase* filter = FindFilter(n)) {
            text.AssignString(filter->GetName());
        }
        return true;
    }
    if (valueKind == kItemKindSystem) {
        // -3 stands for the user's own config and is no record id. 0 means none and stays empty,
        // while another id without a record reads "Unknown".
        if (n == -3) {
            text = "User's Test Config";
        } else if (const CSystemBase* config = FindTestConfig(n)) {
            text.AssignString(config->GetName());
        } else if (n != 0) {
            text = "Unknown";
        }
        return true;
    }
    int32_t slot = ListSlotOfCode(valueKind);
    // The two resolution lists are excluded and fall through to the failure below. Status codes
    // were already answered from the workflow.
    if (IsValueListSlot(slot) && slot != kListClosedResolutions && slot != kListFixedResolutions &&
        slot != kListStatus) {
        if (const CItemToZaziz* item = FindItem(valueKind, n)) {
            item->GetDisplayName(text);
        }
        return true;
    }
    // Reached by kinds no branch handles, among them the customer and style sheet codes, whose
    // slots are not value lists.
    text = "lookup failed";
    return false;
}
