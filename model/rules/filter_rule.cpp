/*
 * Turns stored or submitted configuration into rules with their actions, checks them, keeps their
 * filter, event and user references current, and moves them through a request buffer.
 * ImportActions feeds attribute lists through FindAttribute into GetOrAddAction, which keeps one
 * live action per target. Each listed-users action holds its users twice, as ids and as comma
 * text, and SetUserIds writes both so that RemoveUserFromActions can rebuild from the text. The
 * list classes pass replacements down to their live rules and count those that changed. Items
 * marked deleted can remain in a list, so the searches skip them, and indexes start at 1.
 */
#include "model/rules/filter_rule.h"

#include <limits>
#include <memory>

#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "common/string_list.h"

namespace {

// SetFieldFromImportCode compares these three directly, without the reversed-byte fallback that
// FindAttribute gives the attribute codes below.
constexpr int32_t kCodeFilter = NBKindCode("FILT");
constexpr int32_t kRuleCodeName = NBKindCode("NAME");
constexpr int32_t kCodeOrder = NBKindCode("ORDR");

// Most of these act by presence alone. MUBF, MEUL and RSUT carry a value and are looked up only
// when their partner CUBF, CEUL or CRUT is present.
constexpr int32_t kAttrUnassign = NBKindCode("AUIM");
constexpr int32_t kAttrEnteredBy = NBKindCode("CUBE");
constexpr int32_t kAttrAssigned = NBKindCode("CUTA");
constexpr int32_t kAttrFoundBy = NBKindCode("CUBF");
constexpr int32_t kAttrFoundByWhich = NBKindCode("MUBF");
constexpr int32_t kAttrEventUsers = NBKindCode("CEUL");
constexpr int32_t kAttrEventUsersEvent = NBKindCode("MEUL");
constexpr int32_t kAttrListedUsers = NBKindCode("CRUT");
constexpr int32_t kAttrListedUsersIds = NBKindCode("RSUT");

constexpr const char* kListedUsersText =
    "If \"Send to the following user(s)\" is chosen as the action for this rule, \r\n"
    " at least one user must be selected.";

// Swaps the byte order, so 0x11223344 becomes 0x44332211. The work is done unsigned because a
// right shift of a negative value would drag copies of the sign bit into the result.
int32_t ReversedCode(int32_t code) {
    auto v = static_cast<uint32_t>(code);
    return static_cast<int32_t>((v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) |
                                (v << 24));
}

// Attribute lists built from stored configuration carry the codes first letter
// highest; the ones web pages send carry them in reading order. Both are
// accepted, so a page's list never strips the actions it names.
bool FindAttribute(const CNBDropdownData& attributes, int32_t code, CNBString* text) {
    // Index 0 means not found. The code is tried as given first, and the reversed form only if
    // that fails.
    int32_t index = attributes.FindIndexById(code);
    if (index == 0) {
        index = attributes.FindIndexById(ReversedCode(code));
    }
    if (index == 0) {
        return false;
    }
    // Callers that only need to know whether the attribute exists pass null. An entry without text
    // yields an empty string, so text never keeps an earlier value after a hit.
    if (text) {
        const CNBString* found = attributes.GetItemTextPtr(index);
        text->Assign(found ? found->GetText() : "");
    }
    return true;
}

// A missing attribute and one without a leading number both give 0, so the caller cannot tell them
// apart.
int32_t AttributeNumber(const CNBDropdownData& attributes, int32_t code) {
    CNBString text;
    return FindAttribute(attributes, code, &text) ? NBRuleTextNumber(text.GetText()) : 0;
}

}  // namespace

// Reading stops at the first character that is not a digit: "12,7" gives 12, " -5x" gives -5 and
// "abc" gives 0. Numbers out of range stick to the nearest int32 limit instead of wrapping.
int32_t NBRuleTextNumber(const char* text) {
    if (!text) {
        return 0;
    }
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // The cap is 2147483648, one above the int32 maximum, because that magnitude is still
        // needed for the lowest negative number. Capping on each digit also keeps the int64 from
        // overflowing on very long input.
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) {
            value = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
        }
    }
    value = negative ? -value : value;
    // Only a positive number can still be one too large here; -2147483648 fits as it is.
    if (value > std::numeric_limits<int32_t>::max()) {
        value = std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

// New ids go behind whatever the array already holds. "3, ,9," appends 3 and 9, while a piece with
// text but no number, such as "x", appends 0. Duplicates are kept.
void NBParseRuleUserIds(const char* text, CAdvDynamicArray& ids) {
    if (!text) {
        return;
    }
    int32_t taken = 0;
    const char* piece = text;
    while (*piece && taken < kRuleMaxListedUsers) {
        const char* end = piece;
        while (*end && *end != ',') {
            ++end;
        }
        const char* p = piece;
        while (p < end && (*p == ' ' || *p == '\t')) {
            ++p;
        }
        if (p < end) {
            // The piece needs no terminator of its own, since number reading stops at the comma.
            // Blanks were skipped up to end beforehand; otherwise a blank piece would read on
            // towards the next one.
            int32_t id = NBRuleTextNumber(p);
            ids.InsertItems(1, kArrayLastIndex, &id, sizeof(id));
            ++taken;
        }
        // Steps over the comma, or stays on the terminator so that the outer loop ends.
        piece = *end ? end + 1 : end;
    }
}

// ---------------------------------------------------------------- action

void CRuleAction::Reset() {
    m_nActionType = 0;
    m_nTarget = 0;
    m_nOption = 0;
    m_strOption.Empty();
    m_userIds.RemoveAllItems();
}

// Looks at the id array, not the option text. On success text is left untouched, so a caller that
// reads it as a message must empty it first.
bool CRuleAction::Validate(CNBString& text) const {
    if (m_nTarget == kRuleTargetListedUsers && m_userIds.GetCount() == 0) {
        text.Assign(kListedUsersText);
        return false;
    }
    return true;
}

// The text is built from the ids just stored, which keeps the two in step. Changing the ids
// through the non-const GetUserIds does not update the text.
void CRuleAction::SetUserIds(const CAdvDynamicArray& ids) {
    m_userIds.MakeSameAs(&ids);
    m_strOption.Empty();
    m_userIds.FormatCommaList(m_strOption);
}

// ---------------------------------------------------------------- action list

bool CRuleActionList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(m_nListValueA);
    buffer.WriteLong(m_nListValueB);
    return CItemWithDBRecordIdList::WriteToReqBuffer(buffer);
}

// Must read in the same order as WriteToReqBuffer: both list values first, then the records.
bool CRuleActionList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    m_nListValueA = buffer.ReadLong();
    m_nListValueB = buffer.ReadLong();
    return CItemWithDBRecordIdList::ReadFromReqBuffer(buffer);
}

CRuleAction* CRuleActionList::FindByType(int32_t target) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CRuleAction* action = GetActionAt(i);
        if (!action->IsDeleted() && action->GetTarget() == target) {
            return action;
        }
    }
    return nullptr;
}

bool CRuleActionList::RemoveByType(int32_t target) {
    bool removed = false;
    // Walks backwards so that a deletion which takes the entry out of the list cannot shift one
    // that is still to be visited.
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        CItemWithDBRecordId* item = GetItemAt(i);
        if (!item->IsDeleted() && static_cast<CRuleAction*>(item)->GetTarget() == target) {
            // DeleteItem stands left of the || so that it runs for each match, even after an
            // earlier one succeeded.
            removed = DeleteItem(&item) || removed;
        }
    }
    return removed;
}

// ---------------------------------------------------------------- rule

void CFilterRule::Reset() {
    COrderedItemWithDBRecordID::Reset();
    m_strName.Empty();
    m_nFilterId = kRuleFilterEveryIssue;
    m_bDisabled = false;
    m_actions.RemoveAll();
    m_nRuleType = 0;
    m_nTypeOption = 0;
}

// A rule with neither name nor actions gets both messages in one pass. A name of exactly 100
// characters passes and one of 101 fails.
bool CFilterRule::Validate(CNBStringList& errors, bool skipNameCheck) const {
    bool valid = true;
    if (!skipNameCheck && (m_strName.IsEmpty() || m_strName.GetLength() > kRuleNameMaxLength)) {
        CNBString text("Rule names must be between 1 and ");
        text.AppendInt(kRuleNameMaxLength);
        text.Append(" characters.");
        errors.AddText(text.GetText());
        valid = false;
    }
    if (m_actions.CountLiveItems() == 0) {
        errors.AddText("At least one action must be specified for this rule.");
        valid = false;
    }
    // ValidateActions comes first in the expression; the other way round, an earlier failure would
    // skip it and its messages would be lost.
    return ValidateActions(errors) && valid;
}

bool CFilterRule::ValidateActions(CNBStringList& errors) const {
    bool valid = true;
    CNBString text;
    for (ArrayIndexT i = 1; i <= m_actions.GetCount(); ++i) {
        const CRuleAction* action = m_actions.GetActionAt(i);
        if (action->IsDeleted()) {
            continue;
        }
        // The string is shared by all passes. Without clearing it, the message of one bad action
        // would be added again for each good action after it.
        text.Empty();
        valid = action->Validate(text) && valid;
        if (!text.IsEmpty()) {
            errors.AddText(text.GetText());
        }
    }
    return valid;
}

// Stores newId exactly as given, so passing -1 marks the event as deleted. Options of other
// targets are left alone, because the same number means something else there.
bool CFilterRule::ReplaceEventID(int32_t oldId, int32_t newId) {
    bool changed = false;
    for (ArrayIndexT i = 1; i <= m_actions.GetCount(); ++i) {
        CRuleAction* action = m_actions.GetActionAt(i);
        if (!action->IsDeleted() && action->GetTarget() == kRuleTargetEventUsers &&
            action->GetOption() == oldId) {
            action->SetOption(newId);
            changed = true;
        }
    }
    return changed;
}

// The option text is the source here, not the id array, so an id missing from the text does not
// survive a removal. Removing user 3 from "3,9,3" leaves "9". Removing the last user leaves the
// action in place with no ids, and Validate then rejects it.
bool CFilterRule::RemoveUserFromActions(int32_t userId) {
    bool changed = false;
    for (ArrayIndexT i = 1; i <= m_actions.GetCount(); ++i) {
        CRuleAction* action = m_actions.GetActionAt(i);
        if (action->IsDeleted() || action->GetTarget() != kRuleTargetListedUsers) {
            continue;
        }
        CAdvDynamicArray ids(4);
        NBParseRuleUserIds(action->GetOptionText().GetText(), ids);
        bool found = false;
        // Searches afresh after each removal, because positions shift and the same user may be
        // listed more than once.
        for (ArrayIndexT at = ids.FindValue(userId); at != 0; at = ids.FindValue(userId)) {
            ids.RemoveItems(1, at);
            found = true;
        }
        if (found) {
            action->SetUserIds(ids);
            changed = true;
        } else {
            // The ids follow the text even when the user is not listed.
            action->GetUserIds().CopyFrom(ids);
        }
    }
    return changed;
}

// Text without a number gives filter 0, which means every issue, or order 0. Null text does the
// same for those two fields but leaves the name as it was.
bool CFilterRule::SetFieldFromImportCode(int32_t code, const char* text) {
    if (code == kCodeFilter) {
        m_nFilterId = NBRuleTextNumber(text);
        return true;
    }
    if (code == kRuleCodeName) {
        SetName(text);
        return true;
    }
    if (code == kCodeOrder) {
        SetOrder(NBRuleTextNumber(text));
        return true;
    }
    return false;
}

// Takes nothing from the attributes at this level; subclasses can override it.
void CFilterRule::ImportFromAttributeList(const CNBDropdownData&, int32_t) {}

// The attributes are treated as the full wanted state: a code that is present adds or updates its
// action, and an absent one removes it. The kind, 1 or 2, becomes the action type. Any other kind
// reads no attributes, only ensures a rules-owner action of type 2, and leaves the other actions
// alone.
void CFilterRule::ImportActions(const CNBDropdownData& attributes, int32_t kind) {
    if (kind != 1 && kind != 2) {
        GetOrAddAction(2, kRuleTargetRulesOwner, 0);
        return;
    }
    const int32_t type = kind;
    if (FindAttribute(attributes, kAttrUnassign, nullptr)) {
        // Making the issue unassigned is stored as type 1 even when kind is 2.
        GetOrAddAction(1, kRuleTargetNobody, 0);
    } else {
        m_actions.RemoveByType(kRuleTargetNobody);
    }
    if (FindAttribute(attributes, kAttrEnteredBy, nullptr)) {
        GetOrAddAction(type, kRuleTargetEnteredBy, 0);
    } else {
        m_actions.RemoveByType(kRuleTargetEnteredBy);
    }
    if (FindAttribute(attributes, kAttrAssigned, nullptr)) {
        GetOrAddAction(type, kRuleTargetAssignedUsers, 0);
    } else {
        m_actions.RemoveByType(kRuleTargetAssignedUsers);
    }
    if (FindAttribute(attributes, kAttrFoundBy, nullptr)) {
        // When the companion number is missing the option becomes 0.
        GetOrAddAction(type, kRuleTargetFoundBy, AttributeNumber(attributes, kAttrFoundByWhich));
    } else {
        m_actions.RemoveByType(kRuleTargetFoundBy);
    }
    if (FindAttribute(attributes, kAttrEventUsers, nullptr)) {
        GetOrAddAction(type, kRuleTargetEventUsers,
                       AttributeNumber(attributes, kAttrEventUsersEvent));
    } else {
        m_actions.RemoveByType(kRuleTargetEventUsers);
    }
    if (FindAttribute(attributes, kAttrListedUsers, nullptr)) {
        CNBString text;
        CAdvDynamicArray ids(4);
        if (FindAttribute(attributes, kAttrListedUsersIds, &text)) {
            NBParseRuleUserIds(text.GetText(), ids);
        }
        // The ids are passed even when empty, so that users from an earlier import are cleared.
        // ValidateActions then reports the action as having no users.
        GetOrAddAction(type, kRuleTargetListedUsers, 0, &ids);
    } else {
        m_actions.RemoveByType(kRuleTargetListedUsers);
    }
}

void CFilterRule::SetName(const char* name) {
    if (name) {
        m_strName.Assign(name);
    }
}

// An existing action is overwritten in place, so a target does not gain a second live action.
// Without ids, the users and option text it already has are kept.
bool CFilterRule::GetOrAddAction(int32_t actionType, int32_t target, int32_t option,
                                 const CAdvDynamicArray* ids) {
    CRuleAction* action = m_actions.FindByType(target);
    std::unique_ptr<CRuleAction> created;
    if (!action) {
        created = std::make_unique<CRuleAction>();
        action = created.get();
    }
    action->SetActionType(actionType);
    action->SetTarget(target);
    action->SetOption(option);
    if (ids) {
        action->SetUserIds(*ids);
    }
    // The new action is filled in before the list receives it. Ownership passes to the list only
    // if AddItem accepts it; otherwise the unique_ptr frees it.
    if (created && m_actions.AddItem(created.get())) {
        created.release();
    }
    return true;
}

void CFilterRule::DeleteAllActions() {
    m_actions.DeleteAllItems();
}

bool CFilterRule::CopyInto(CFilterRule& other) const {
    // Copying onto itself must stop here, because the Reset below would wipe the source before it
    // was written.
    if (&other == this) {
        return true;
    }
    other.Reset();
    CNBReqBuffer buffer;
    // The write and read are virtual, so members added by a subclass travel too. The buffer must
    // be rewound between them for the read to start at the first member.
    WriteMembersToReqBuffer(buffer);
    buffer.RewindToBody();
    return other.ReadMembersFromReqBuffer(buffer);
}

// ---------------------------------------------------------------- rule list

bool CFilterRuleList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    // The key follows the records, unlike in CRuleActionList, where the extra values come first.
    if (!COrderedItemWithDBRecordIDList::WriteToReqBuffer(buffer)) {
        return false;
    }
    buffer.WriteLong(m_nRuleType);
    buffer.WriteLong(m_nTypeOption);
    return true;
}

bool CFilterRuleList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    if (!COrderedItemWithDBRecordIDList::ReadFromReqBuffer(buffer)) {
        return false;
    }
    // Checks that two 4-byte values remain. If not, the rules already read are dropped, so a
    // failed read does not leave rules under a stale key.
    if (!buffer.CanHold(2, 4)) {
        RemoveAll();
        return false;
    }
    m_nRuleType = buffer.ReadLong();
    m_nTypeOption = buffer.ReadLong();
    return true;
}

// With filters 5, 5 and 0 on live rules, replacing 5 by -1 returns 2, and those two rules then
// apply to no issue.
int32_t CFilterRuleList::ReplaceFilterID(int32_t oldId, int32_t newId) {
    int32_t changed = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CFilterRule* rule = GetRuleAt(i);
        if (!rule->IsDeleted() && rule->GetFilterId() == oldId) {
            rule->SetFilterId(newId);
            ++changed;
        }
    }
    return changed;
}

// Counts rules, not actions: a rule with two matching actions adds 1.
int32_t CFilterRuleList::ReplaceEventID(int32_t oldId, int32_t newId) {
    int32_t changed = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CFilterRule* rule = GetRuleAt(i);
        if (!rule->IsDeleted() && rule->ReplaceEventID(oldId, newId)) {
            ++changed;
        }
    }
    return changed;
}

// A rule that does not list the user is not counted, even though its ids are refreshed from the
// text on the way.
int32_t CFilterRuleList::RemoveUserFromActions(int32_t userId) {
    int32_t changed = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CFilterRule* rule = GetRuleAt(i);
        if (!rule->IsDeleted() && rule->RemoveUserFromActions(userId)) {
            ++changed;
        }
    }
    return changed;
}

namespace {

// Another rule than the one asked about: another object, and not a copy of
// the same stored rule (an edited copy is checked against its own list).
bool IsOtherRule(const CFilterRule& listed, const CFilterRule& rule) {
    // A new rule is told apart by address alone, since its record id does not yet identify a
    // stored record. An edited copy of stored rule 12 is not in conflict with the listed rule 12.
    return &listed != &rule && (rule.IsNew() || listed.GetRecordID() != rule.GetRecordID());
}

}  // namespace

// The rule asked about need not be in the list. "Mail" and "mail" count as different names.
bool CFilterRuleList::IsNameUnique(const CFilterRule& rule) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CFilterRule* listed = GetRuleAt(i);
        if (!listed->IsDeleted() && IsOtherRule(*listed, rule) &&
            listed->GetName().CompareString(rule.GetName(), false) == 0) {
            return false;
        }
    }
    return true;
}

// Filter 0 is compared like any other id, so two live rules that both apply to every issue are in
// conflict.
bool CFilterRuleList::IsFilterUnique(const CFilterRule& rule) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CFilterRule* listed = GetRuleAt(i);
        if (!listed->IsDeleted() && IsOtherRule(*listed, rule) &&
            listed->GetFilterId() == rule.GetFilterId()) {
            return false;
        }
    }
    return true;
}

// Deleted rules enter neither number, so live minus enabled is the number of disabled rules.
int32_t CFilterRuleList::CountRules(int32_t* enabled) const {
    int32_t live = 0;
    int32_t on = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CFilterRule* rule = GetRuleAt(i);
        if (!rule->IsDeleted()) {
            ++live;
            on += rule->IsDisabled() ? 0 : 1;
        }
    }
    if (enabled) {
        *enabled = on;
    }
    return live;
}

// ---------------------------------------------------------------- trigger text

const CNBString& DescribeNotifyTrigger(CNBString& out, int32_t ruleType, const char* stateName,
                                       const char* optionText) {
    // Clearing first makes an unknown rule type return an empty text. It also means that stateName
    // and optionText must not point into out.
    out.Empty();
    switch (ruleType) {
        case kRuleTypeStateChange:
            // A state named Open gives "%DFUS_L% enters Open state"; without a name the general
            // wording is used.
            if (stateName && *stateName) {
                out.Assign("%DFUS_L% enters ");
                out.Append(stateName);
                out.Append(" state");
            } else {
                out.Assign("%DFUS_L% is changing state");
            }
            break;
        case kRuleTypeCreated:
            out.Assign("%DFUS_L% is created");
            break;
        case kRuleTypeMerged:
            out.Assign("%DFUS_L% is merged");
            break;
        case kRuleTypeNumbered:
            out.Assign("%DFUS_L% is assigned a number");
            break;
        case kRuleTypeRenumbered:
            out.Assign("%DFUS_L% is renumbered");
            break;
        case kRuleTypeChanged:
            out.Assign("%DFUS_L% is changed");
            break;
        case kRuleTypeEventChanged:
            out.Assign("%DFUS_L% has action added, edited, or deleted");
            break;
        case kRuleTypeAssigned: {
            // "1" and "2" name no assignee and "4" gives "assigned to user". Everything else,
            // including null or empty text, which reads as 0, gives "assigned to me".
            int32_t n = NBRuleTextNumber(optionText);
            if (n == 1 || n == 2) {
                out.Assign("%DFUS_L% is assigned");
            } else {
                out.Assign("%DFUS_L% is assigned to ");
                out.Append(n == 4 ? "user" : "me");
            }
            break;
        }
        default:
            break;
    }
    return out;
}
