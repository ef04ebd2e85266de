/*
 * Works out which items of a link may be closed or re-opened, and checks whether their present
 * states satisfy the link definition. Both jobs run on a CLinkStateView, a snapshot of parent and
 * children built from the link and the index of linked items. A definition hands the view to its
 * behaviour set, the set to one list per relation, and each list to its behaviours. An update
 * lowers permissions in the snapshot and then writes them back to the index; a validation changes
 * only the failure text. Copies are made by writing to a request buffer and reading back.
 */
#include "model/links/link_definition.h"

#include <new>

#include "common/compare.h"
#include "common/req_buffer.h"
#include "model/links/link.h"

namespace {

constexpr const char* kTextParentMissing = "The parent item is missing from the link";
// Reported when a rule needs the state of an item that has no entry in the index.
constexpr const char* kTextMissingInfo = "The link object is missing required information";
constexpr const char* kTextChildrenBeforeParent =
    "Child items must be closed before the parent to meet link definition rules";
constexpr const char* kTextParentBeforeChildren =
    "The parent must be closed before child items to meet link definition rules";
constexpr const char* kTextChildOrder =
    "Child items must be re-ordered to meet Link Definition rules";
constexpr const char* kTextNoParentAllowed = "The link cannot have a parent item";
constexpr const char* kTextNoItems = "The link must contain one or more items";

// Types 1 and 3: the parent against each child. passWhenParentOpen: the
// parent's state in which the rule holds whatever the children are.
bool ValidateParentAgainstChildren(const CLinkStateView& view, bool passWhenParentOpen,
                                   const char* failure, CNBString& text) {
    if (!view.bHasParent) {
        text = kTextParentMissing;
        return false;
    }
    if (!view.parent.bInIndex) {
        text = kTextMissingInfo;
        return false;
    }
    // Tested before the loop, so a child without an index entry does not fail the rule while the
    // parent's state already settles it. With passWhenParentOpen true, an open parent passes here
    // and a closed one goes on to its children.
    if (view.parent.bOpen == passWhenParentOpen || view.children.empty()) {
        return true;
    }
    for (const CLinkStateEntry& child : view.children) {
        if (!child.bInIndex) {
            text = kTextMissingInfo;
            return false;
        }
        // Type 1 fails on an open child under a closed parent, type 3 on a
        // closed child under an open one: the child is in the parent's state
        // that passes.
        if (child.bOpen == passWhenParentOpen) {
            text = failure;
            return false;
        }
    }
    return true;
}

// Holds when no closed child follows an open one. Comparing neighbours is enough, because any such
// pair has an open child directly followed by a closed one somewhere between. Closed, open, closed
// passes at i = 1 and fails at i = 2.
bool ValidateChildOrder(const CLinkStateView& view, CNBString& text) {
    // One child has no order to break, so it passes even without an index entry.
    if (view.children.size() < 2) {
        return true;
    }
    // The loop starts at the second child and reads the first only as a predecessor, so the first
    // needs its own check.
    if (!view.children[0].bInIndex) {
        text = kTextMissingInfo;
        return false;
    }
    for (size_t i = 1; i < view.children.size(); ++i) {
        const CLinkStateEntry& child = view.children[i];
        if (!child.bInIndex) {
            text = kTextMissingInfo;
            return false;
        }
        if (!child.bOpen && view.children[i - 1].bOpen) {
            text = kTextChildOrder;
            return false;
        }
    }
    return true;
}

// Children without an index entry count neither as open nor as closed, so a link whose children
// are all unknown gives false for both values of open.
bool AnyChild(const CLinkStateView& view, bool open) {
    for (const CLinkStateEntry& child : view.children) {
        if (child.bInIndex && child.bOpen == open) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- state view

CLinkStateEntry CLinkStateEntry::Of(CLinkedItemInfo* entry) {
    CLinkStateEntry state;
    // The pointer is kept so that ApplyToIndex can reach the entry later; the view must therefore
    // not outlive the index entries it was built from.
    state.pEntry = entry;
    if (entry) {
        state.bInIndex = true;
        state.bOpen = entry->IsOpen();
        // The permissions start from what the entry already holds, so limits set through another
        // link of the same item stay in force.
        state.bMayReOpen = entry->MayReOpen();
        state.bMayClose = entry->MayClose();
    }
    return state;
}

static CLinkStateEntry LookUp(const CLinkedItem& item, const CLinkedItemInfoList& index) {
    return CLinkStateEntry::Of(index.FindItem(item.GetItemType(), item.GetItemID()));
}

CLinkStateView CLinkStateView::FromLink(const CLink& link, const CLinkedItemInfoList& index) {
    CLinkStateView view;
    if (const CLinkedItem* parent = link.GetParent()) {
        view.bHasParent = true;
        view.parent = LookUp(*parent, index);
    }
    const CLinkedItemList& children = link.GetChildren();
    view.children.reserve(children.GetCount());
    for (ArrayIndexT i = 1; i <= children.GetCount(); ++i) {
        if (const CLinkedItem* child = children.GetRecordAt<CLinkedItem>(i)) {
            // A child unknown to the index still takes its place, so the view keeps the link's
            // order and an empty vector means that the link itself has no children.
            view.children.push_back(LookUp(*child, index));
        }
    }
    return view;
}

// Permissions are only ever taken away here, never given back. An item in several links thus
// collects the limits of all of them, and whoever recomputes the flags has to set them to true
// beforehand.
static void ClearFlags(const CLinkStateEntry& entry) {
    if (!entry.pEntry) {
        return;
    }
    if (!entry.bMayClose) {
        entry.pEntry->SetMayClose(false);
    }
    if (!entry.bMayReOpen) {
        entry.pEntry->SetMayReOpen(false);
    }
}

void CLinkStateView::ApplyToIndex() const {
    if (bHasParent) {
        ClearFlags(parent);
    }
    for (const CLinkStateEntry& child : children) {
        ClearFlags(child);
    }
}

// ---------------------------------------------------------------- behaviours

void CLinkBehavior::Reset() {
    CItemWithDBRecordId::Reset();
    m_nFirstValue = 0;
    m_nLinkDefinitionId = 0;
    m_nRelation = 0;
}

// Runs this one behaviour on a fresh snapshot. The index changes only in the last step, once the
// rule has finished with the view.
void CLinkBehavior::UpdateLinkState(const CLink& link, CLinkedItemInfoList& index) const {
    CLinkStateView view = CLinkStateView::FromLink(link, index);
    UpdateLinkState(view);
    view.ApplyToIndex();
}

bool CLinkBehavior::ValidateLink(const CLink& link, const CLinkedItemInfoList& index,
                                 CNBString& text) const {
    return ValidateLink(CLinkStateView::FromLink(link, index), text);
}

void CLinkWorkflowBehavior::Reset() {
    CLinkBehavior::Reset();
    m_nWorkflowType = 0;
}

bool CLinkWorkflowBehavior::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    // The class kind goes first because the list reader needs it to choose the class to create.
    // ReadMembersFromReqBuffer does not consume it, so every caller must read it beforehand.
    buffer.WriteLong(m_nClassKind);
    return NBWriteMembers(*this, buffer);
}

bool CLinkWorkflowBehavior::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return NBReadMembers(*this, buffer);
}

std::unique_ptr<CLinkBehavior> CLinkWorkflowBehavior::Clone() const {
    CNBReqBuffer buffer;
    if (!WriteMembersToReqBuffer(buffer)) {
        return nullptr;
    }
    buffer.RewindToBody();
    // Skips the class kind written ahead of the members; without this the members would be read
    // from the wrong position.
    buffer.ReadLong();
    std::unique_ptr<CLinkWorkflowBehavior> copy(new (std::nothrow) CLinkWorkflowBehavior);
    if (!copy || !copy->ReadMembersFromReqBuffer(buffer)) {
        return nullptr;
    }
    return copy;
}

void CLinkWorkflowBehavior::UpdateLinkState(CLinkStateView& view) const {
    // Rules between parent and children do nothing when the link has no parent or the parent's
    // state is unknown.
    const bool parentKnown = view.bHasParent && view.parent.bInIndex;
    switch (m_nWorkflowType) {
        case kLinkChildrenClosedBeforeParent:
            // One open child is enough to keep the parent from closing.
            if (parentKnown && AnyChild(view, true)) {
                view.parent.bMayClose = false;
            }
            break;
        case kLinkChildrenStayClosedWithParent:
            // While the parent is closed, no child may be re-opened; an open parent sets no limit.
            if (parentKnown && !view.parent.bOpen) {
                for (CLinkStateEntry& child : view.children) {
                    child.bMayReOpen = false;
                }
            }
            break;
        case kLinkParentClosedBeforeChildren:
            if (parentKnown && view.parent.bOpen) {
                for (CLinkStateEntry& child : view.children) {
                    child.bMayClose = false;
                }
            }
            break;
        case kLinkParentStaysClosedWithChild:
            // One closed child is enough to keep the parent from re-opening.
            if (parentKnown && AnyChild(view, false)) {
                view.parent.bMayReOpen = false;
            }
            break;
        case kLinkChildrenClosedInOrder: {
            // Only the first open child keeps its permission to close. For closed, open, open the
            // second child sets openSeen and the third loses bMayClose. Unknown children are
            // passed over and block nobody.
            bool openSeen = false;
            for (CLinkStateEntry& child : view.children) {
                if (!child.bInIndex) {
                    continue;
                }
                if (openSeen) {
                    child.bMayClose = false;
                } else if (child.bOpen) {
                    openSeen = true;
                }
            }
            break;
        }
        case kLinkChildrenReopenedInReverse: {
            // Walks from the last child to the first, so only the last closed child keeps its
            // permission to re-open. For closed, closed, open the second child sets closedSeen and
            // the first loses bMayReOpen.
            bool closedSeen = false;
            for (auto it = view.children.rbegin(); it != view.children.rend(); ++it) {
                if (!it->bInIndex) {
                    continue;
                }
                if (closedSeen) {
                    it->bMayReOpen = false;
                } else if (!it->bOpen) {
                    closedSeen = true;
                }
            }
            break;
        }
        default:
            break;
    }
}

bool CLinkWorkflowBehavior::ValidateLink(const CLinkStateView& view, CNBString& text) const {
    switch (m_nWorkflowType) {
        case kLinkChildrenClosedBeforeParent:
            return ValidateParentAgainstChildren(view, true, kTextChildrenBeforeParent, text);
        case kLinkParentClosedBeforeChildren:
            return ValidateParentAgainstChildren(view, false, kTextParentBeforeChildren, text);
        case kLinkChildrenClosedInOrder:
            return ValidateChildOrder(view, text);
        // The types that limit re-opening act only through the flags of UpdateLinkState; no
        // combination of open and closed items fails them here.
        default:
            return true;
    }
}

// ---------------------------------------------------------------- behaviour list

std::unique_ptr<CLinkBehavior> CLinkBehaviorList::CreateBehavior(int32_t classKind) {
    if (classKind == kLinkBehaviorClassWorkflow) {
        return std::unique_ptr<CLinkBehavior>(new (std::nothrow) CLinkWorkflowBehavior);
    }
    // An unknown class kind gives null, which makes ReadFromReqBuffer reject the whole list.
    return nullptr;
}

bool CLinkBehaviorList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    // Null slots are left out of the count, so the buffer is never half-written.
    bool ok = true;
    WriteCountedEntries(buffer, [&ok](const CLinkBehavior& behavior, CNBReqBuffer& out) {
        // The write stands before && ok so that it still runs after an earlier failure; the other
        // way round, entries already counted would be missing from the buffer.
        ok = behavior.WriteMembersToReqBuffer(out) && ok;
    });
    return ok;
}

bool CLinkBehaviorList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    EmptyListAndDeleteContents();
    if (!buffer.CanHold(1, 4)) {
        return false;
    }
    const int32_t count = buffer.ReadLong();
    // A count of -1 stands for no list and reads as an empty one with success, unlike the index of
    // linked items, which refuses it.
    if (count == -1) {
        return true;
    }
    // The count is checked against the smallest possible entry size before any behaviour is
    // created.
    if (!buffer.CanHold(count, CLinkBehavior::kMinWireBytes)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CLinkBehavior> behavior = CreateBehavior(buffer.ReadLong());
        if (!behavior || !behavior->ReadMembersFromReqBuffer(buffer) ||
            !Append(std::move(behavior))) {
            // Behaviours read before the bad one are dropped too, so a failed read never leaves
            // part of a rule set in force.
            EmptyListAndDeleteContents();
            return false;
        }
    }
    return true;
}

// The order of workflow behaviours does not affect the result: they read only the open states and
// index presence, and only turn permissions off.
void CLinkBehaviorList::UpdateLinkState(CLinkStateView& view) const {
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        GetAt(i)->UpdateLinkState(view);
    }
}

bool CLinkBehaviorList::ValidateLink(const CLinkStateView& view, CNBString& text) const {
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        // The text is that of the first failing behaviour; later ones are not asked.
        if (!GetAt(i)->ValidateLink(view, text)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- behaviour set

bool CLinkBehaviorSet::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

bool CLinkBehaviorSet::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    Clear();
    if (!NBReadMembers(*this, buffer)) {
        Clear();
        return false;
    }
    return true;
}

bool CLinkBehaviorSet::AddBehavior(std::unique_ptr<CLinkBehavior> behavior) {
    if (!behavior) {
        return false;
    }
    // The relation decides which list takes the behaviour, and one outside the known range is
    // refused.
    const int32_t relation = behavior->GetRelation();
    CLinkBehaviorList* list = GetList(relation);
    if (!list) {
        return false;
    }
    // Both relations that involve a parent mark the whole set as having one; child order alone
    // does not.
    if (relation == kLinkRelationParentRestricts || relation == kLinkRelationChildrenRestrict) {
        m_bHasParent = true;
    }
    return list->Append(std::move(behavior));
}

// Looks only in the list of the given relation and returns the first match. The set keeps
// ownership of the result.
CLinkBehavior* CLinkBehaviorSet::FindBehavior(int32_t classKind, int32_t relation,
                                              int32_t workflowType) const {
    const CLinkBehaviorList* list = GetList(relation);
    if (!list) {
        return nullptr;
    }
    for (int32_t i = 1; i <= list->GetEntryCount(); ++i) {
        CLinkBehavior* behavior = list->GetAt(i);
        if (behavior->GetClassKind() == classKind && behavior->GetType() == workflowType) {
            return behavior;
        }
    }
    return nullptr;
}

CLinkBehaviorList* CLinkBehaviorSet::GetList(int32_t relation) {
    if (relation < kLinkRelationParentRestricts || relation > kLinkRelationChildOrder) {
        return nullptr;
    }
    // Relations count from 1 and the array from 0.
    return &m_lists[relation - 1];
}

const CLinkBehaviorList* CLinkBehaviorSet::GetList(int32_t relation) const {
    // The cast only shares the range check; the other overload changes nothing, and the result is
    // const again.
    return const_cast<CLinkBehaviorSet*>(this)->GetList(relation);
}

// The definition id is kept; only the behaviours and the parent mark go.
void CLinkBehaviorSet::Clear() {
    for (CLinkBehaviorList& list : m_lists) {
        list.EmptyListAndDeleteContents();
    }
    m_bHasParent = false;
}

void CLinkBehaviorSet::SetDefinitionID(int32_t id) {
    m_nDefinitionId = id;
    for (CLinkBehaviorList& list : m_lists) {
        list.SetDefinitionID(id);
    }
}

void CLinkBehaviorSet::UpdateLinkState(CLinkStateView& view) const {
    for (const CLinkBehaviorList& list : m_lists) {
        list.UpdateLinkState(view);
    }
}

bool CLinkBehaviorSet::ValidateLink(const CLinkStateView& view, CNBString& text) const {
    for (const CLinkBehaviorList& list : m_lists) {
        if (!list.ValidateLink(view, text)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- definition

void CLinkDefinition::Reset() {
    COrderedItemWithDBRecordID::Reset();
    m_strName.Empty();
    m_strDescription.Empty();
    m_bActive = true;
    m_bInUse = false;
    m_behaviors.Clear();
}

// Goes through the wire form, so exactly what the members write is copied. If writing fails, this
// definition is still untouched.
bool CLinkDefinition::CopyFrom(const CLinkDefinition& other) {
    CNBReqBuffer buffer;
    if (!other.WriteMembersToReqBuffer(buffer)) {
        return false;
    }
    buffer.RewindToBody();
    return ReadMembersFromReqBuffer(buffer);
}

std::unique_ptr<CLinkDefinition> CLinkDefinition::Clone() const {
    std::unique_ptr<CLinkDefinition> copy(new (std::nothrow) CLinkDefinition);
    if (!copy || !copy->CopyFrom(*this)) {
        return nullptr;
    }
    return copy;
}

// All behaviours share one snapshot, and the index is written once after the last of them.
void CLinkDefinition::UpdateLinkState(const CLink& link, CLinkedItemInfoList& index) const {
    CLinkStateView view = CLinkStateView::FromLink(link, index);
    UpdateLinkState(view);
    view.ApplyToIndex();
}

bool CLinkDefinition::ValidateLink(const CLink& link, const CLinkedItemInfoList& index,
                                   CNBString& text) const {
    return ValidateLink(CLinkStateView::FromLink(link, index), text);
}

bool CLinkDefinition::ValidateLink(const CLinkStateView& view, CNBString& text) const {
    // The shape of the link is checked before any behaviour runs. Without a parent in the
    // definition, both checks are made and the later text wins: a link with a parent and no
    // children reports kTextNoItems.
    if (!HasParent()) {
        bool valid = true;
        if (view.bHasParent) {
            text = kTextNoParentAllowed;
            valid = false;
        }
        if (view.children.empty()) {
            text = kTextNoItems;
            valid = false;
        }
        if (!valid) {
            return false;
        }
    } else if (!view.bHasParent) {
        text = kTextParentMissing;
        return false;
    }
    return m_behaviors.ValidateLink(view, text);
}

// ---------------------------------------------------------------- definition list

bool CLinkDefinitionList::IsNameUnique(const CLinkDefinition& definition) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CLinkDefinition* other = GetDefinitionAt(i);
        if (!other) {
            continue;
        }
        // The definition itself, or its editing copy, is no other one.
        const bool same = other == &definition ||
                          (!definition.IsNew() && other->GetRecordID() == definition.GetRecordID());
        if (!same && !other->IsDeleted() &&
            CompareStringsNoCase(&other->GetName(), &definition.GetName()) == 0) {
            return false;
        }
    }
    return true;
}

CLinkDefinition* CLinkDefinitionList::FindDefinition(int32_t id, ArrayIndexT* index) const {
    const ArrayIndexT at = IndexOfRecordId(id);
    // The position is written even when nothing is found, and is 0 then.
    if (index) {
        *index = at;
    }
    return at != 0 ? GetDefinitionAt(at) : nullptr;
}

// A deep copy through the buffer; null when writing, allocating or reading fails.
std::unique_ptr<CLinkDefinitionList> CLinkDefinitionList::Clone() const {
    CNBReqBuffer buffer;
    if (!WriteToReqBuffer(buffer)) {
        return nullptr;
    }
    buffer.RewindToBody();
    std::unique_ptr<CLinkDefinitionList> copy(new (std::nothrow) CLinkDefinitionList);
    if (!copy || !copy->ReadFromReqBuffer(buffer)) {
        return nullptr;
    }
    return copy;
}
