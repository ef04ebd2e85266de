#pragma once
// Link definitions and the workflow behaviours that tie the states of linked
// items together:
//   CLinkDefinition       one kind of link: name, description, active, and
//                         its CLinkBehaviorSet (has parent + the behaviours);
//   CLinkBehaviorSet      the behaviours in three lists by relation
//                         (1 parent restricts, 2 children restrict,
//                         3 order of the children);
//   CLinkWorkflowBehavior the one behaviour class (class kind 1): a workflow
//                         type 1..6 that clears the items' may-close /
//                         may-re-open flags and checks a link.
//
//     CLinkDefinition definition;
//     definition.GetBehaviors().AddBehavior(
//         std::make_unique<CLinkWorkflowBehavior>(kLinkRelationParentRestricts,
//                                                 kLinkChildrenClosedBeforeParent));
//     CNBString why;
//     if (!definition.ValidateLink(link, index, why)) { ... why ... }
//
// A behaviour's wire form starts with its class kind so the list reader can
// create the right class; an unknown kind fails the read.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/db_record.h"
#include "common/nb_string.h"
#include "model/items/owning_list.h"
#include "model/workflow/workflow_records.h"

class CLink;
class CLinkedItemInfoList;
class CNBReqBuffer;

enum : int32_t {
    kLinkBehaviorClassWorkflow = 1,
};

enum : int32_t {
    kLinkRelationParentRestricts = 1,
    kLinkRelationChildrenRestrict = 2,
    kLinkRelationChildOrder = 3,
};

enum : int32_t {
    kLinkChildrenClosedBeforeParent = 1,
    kLinkChildrenStayClosedWithParent = 2,
    kLinkParentClosedBeforeChildren = 3,
    kLinkParentStaysClosedWithChild = 4,
    kLinkChildrenClosedInOrder = 5,
    kLinkChildrenReopenedInReverse = 6,
};

// What the behaviours see of a link: the parent and the children in order,
// each with the flags of its index entry. An item the index lacks is there
// with bInIndex false. Built from a link and the index, and written back.
class CLinkedItemInfo;

struct CLinkStateEntry {
    // The index entry the flags came from; null in views built by hand.
    CLinkedItemInfo* pEntry = nullptr;
    bool bInIndex = false;
    bool bOpen = true;
    bool bMayReOpen = true;
    bool bMayClose = true;

    // The entry's flags as they are now; not in the index for null.
    static CLinkStateEntry Of(CLinkedItemInfo* entry);
};

struct CLinkStateView {
    bool bHasParent = false;
    CLinkStateEntry parent;
    std::vector<CLinkStateEntry> children;

    // The link's items looked up in the index by (item type, item id).
    static CLinkStateView FromLink(const CLink& link, const CLinkedItemInfoList& index);
    // Clears the may-close / may-re-open flags of the index entries that are
    // clear here; never sets one.
    void ApplyToIndex() const;
};

class CLinkBehavior : public CItemWithDBRecordId {
public:
    // Class kind, id, two flags, first value, definition id, relation.
    static constexpr int32_t kMinWireBytes = 22;

    ~CLinkBehavior() override = default;

    // Id -1, flags clear, first value, definition id and relation 0; the
    // class kind stays.
    void Reset() override;
    // The class kind first, then the members.
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override = 0;
    // Starts after the class kind, which the list reader has consumed.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override = 0;
    virtual std::unique_ptr<CLinkBehavior> Clone() const = 0;
    // The workflow type.
    virtual int32_t GetType() const = 0;
    // Clears (never sets) the may-close / may-re-open flags of the link's
    // entries in the index.
    virtual void UpdateLinkState(CLinkStateView& view) const = 0;
    // False with the reason in text (set, not appended) when the link breaks
    // the rule.
    virtual bool ValidateLink(const CLinkStateView& view, CNBString& text) const = 0;
    void UpdateLinkState(const CLink& link, CLinkedItemInfoList& index) const;
    bool ValidateLink(const CLink& link, const CLinkedItemInfoList& index, CNBString& text) const;

    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Long(m_nFirstValue);
        ar.Long(m_nLinkDefinitionId);
        ar.Long(m_nRelation);
    }

    int32_t GetClassKind() const { return m_nClassKind; }
    int32_t GetFirstValue() const { return m_nFirstValue; }
    void SetFirstValue(int32_t value) { m_nFirstValue = value; }
    int32_t GetLinkDefinitionID() const { return m_nLinkDefinitionId; }
    void SetLinkDefinitionID(int32_t id) { m_nLinkDefinitionId = id; }
    int32_t GetRelation() const { return m_nRelation; }
    void SetRelation(int32_t relation) { m_nRelation = relation; }

protected:
    explicit CLinkBehavior(int32_t classKind) : m_nClassKind(classKind) {}
    CLinkBehavior(const CLinkBehavior&) = default;

    int32_t m_nClassKind = 0;
    int32_t m_nFirstValue = 0;
    int32_t m_nLinkDefinitionId = 0;
    int32_t m_nRelation = 0;
};

class CLinkWorkflowBehavior : public CLinkBehavior {
public:
    // Id, two flags, first value, definition id, relation, workflow type.
    static constexpr int32_t kWireBytesAfterKind = 22;

    CLinkWorkflowBehavior() : CLinkBehavior(kLinkBehaviorClassWorkflow) {}
    CLinkWorkflowBehavior(int32_t relation, int32_t workflowType)
        : CLinkBehavior(kLinkBehaviorClassWorkflow), m_nWorkflowType(workflowType) {
        m_nRelation = relation;
    }

    void Reset() override;
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    std::unique_ptr<CLinkBehavior> Clone() const override;
    int32_t GetType() const override { return m_nWorkflowType; }
    void SetType(int32_t workflowType) { m_nWorkflowType = workflowType; }
    void UpdateLinkState(CLinkStateView& view) const override;
    bool ValidateLink(const CLinkStateView& view, CNBString& text) const override;
    using CLinkBehavior::UpdateLinkState;
    using CLinkBehavior::ValidateLink;

    template <class Ar>
    void Members(Ar& ar) {
        CWorkflowWireGuard guard{kWireBytesAfterKind};
        ar.Record(guard);
        CLinkBehavior::Members(ar);
        ar.Long(m_nWorkflowType);
    }

private:
    int32_t m_nWorkflowType = 0;
};

// The behaviours of one relation, owned, in list order.
class CLinkBehaviorList : public NBOwningList<CLinkBehavior> {
public:
    // A new behaviour of the class kind; null for an unknown kind.
    static std::unique_ptr<CLinkBehavior> CreateBehavior(int32_t classKind);

    // Count of the behaviours held, then each one's member form.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Empties the list first. False (and the list left empty) for a count the
    // buffer cannot hold, a negative count other than -1 (read as empty), an
    // unknown class kind or a refused behaviour.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    // As a member of the behaviour set.
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const { return WriteToReqBuffer(buffer); }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return ReadFromReqBuffer(buffer); }
    template <class Ar>
    void Members(Ar& ar) {
        ar.List(this);
    }

    void UpdateLinkState(CLinkStateView& view) const;
    // Stops at the first failure.
    bool ValidateLink(const CLinkStateView& view, CNBString& text) const;

    int32_t GetDefinitionID() const { return m_nDefinitionId; }
    void SetDefinitionID(int32_t id) { m_nDefinitionId = id; }

private:
    int32_t m_nDefinitionId = 0;
};

class CLinkBehaviorSet {
public:
    CLinkBehaviorSet() = default;
    virtual ~CLinkBehaviorSet() = default;
    CLinkBehaviorSet(const CLinkBehaviorSet&) = delete;
    CLinkBehaviorSet& operator=(const CLinkBehaviorSet&) = delete;

    virtual bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Every behaviour dropped first; false when a list is refused.
    virtual bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const { return WriteToReqBuffer(buffer); }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return ReadFromReqBuffer(buffer); }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Byte(m_bHasParent);
        for (CLinkBehaviorList& list : m_lists) {
            ar.Record(list);
        }
    }

    // Appended to the list of its relation; relations 1 and 2 also set has
    // parent. False, and the behaviour dropped, for another relation or null.
    bool AddBehavior(std::unique_ptr<CLinkBehavior> behavior);
    // The first behaviour of that relation with the class kind and workflow
    // type; null when none or for a relation outside 1..3.
    CLinkBehavior* FindBehavior(int32_t classKind, int32_t relation, int32_t workflowType) const;
    // Null outside 1..3.
    CLinkBehaviorList* GetList(int32_t relation);
    const CLinkBehaviorList* GetList(int32_t relation) const;
    // Every behaviour deleted, has parent cleared.
    void Clear();

    // The owning definition's record id, into the set and its three lists.
    void SetDefinitionID(int32_t id);
    int32_t GetDefinitionID() const { return m_nDefinitionId; }
    bool HasParent() const { return m_bHasParent; }
    void SetHasParent(bool hasParent) { m_bHasParent = hasParent; }

    // Relations 1, 2, 3 in turn.
    void UpdateLinkState(CLinkStateView& view) const;
    // Relations 1, 2, 3 in turn, stopping at the first failure.
    bool ValidateLink(const CLinkStateView& view, CNBString& text) const;

private:
    int32_t m_nDefinitionId = 0;
    bool m_bHasParent = false;
    CLinkBehaviorList m_lists[3];
};

class CLinkDefinition : public COrderedItemWithDBRecordID {
public:
    CLinkDefinition() { CLinkDefinition::Reset(); }

    // Defaults: order 0, empty texts, active, in-use clear, no behaviours and
    // no parent. The id and the flags stay.
    void Reset() override;
    NB_MEMBERS_IO

    template <class Ar>
    void Members(Ar& ar) {
        COrderedItemWithDBRecordID::Members(ar);
        WorkflowText(ar, m_strName);
        WorkflowText(ar, m_strDescription);
        ar.Byte(m_bActive);
        ar.Byte(m_bInUse);
        ar.Record(m_behaviors);
    }

    // Reads the other definition's wire form; false when it cannot be read.
    bool CopyFrom(const CLinkDefinition& other);
    std::unique_ptr<CLinkDefinition> Clone() const;

    void UpdateLinkState(const CLink& link, CLinkedItemInfoList& index) const;
    // False with the reason in text (set, not appended): the parent rule of
    // the definition, then the behaviours.
    bool ValidateLink(const CLink& link, const CLinkedItemInfoList& index, CNBString& text) const;
    void UpdateLinkState(CLinkStateView& view) const { m_behaviors.UpdateLinkState(view); }
    bool ValidateLink(const CLinkStateView& view, CNBString& text) const;

    const CNBString& GetName() const { return m_strName; }
    void SetName(const CNBString& name) { m_strName = name; }
    const CNBString& GetDescription() const { return m_strDescription; }
    void SetDescription(const CNBString& description) { m_strDescription = description; }
    bool IsActive() const { return m_bActive; }
    void SetActive(bool active) { m_bActive = active; }
    // Travels on the wire, never stored: while set, editing from the web
    // gateway leaves has parent as it is.
    bool IsInUse() const { return m_bInUse; }
    void SetInUse(bool inUse) { m_bInUse = inUse; }
    bool HasParent() const { return m_behaviors.HasParent(); }
    CLinkBehaviorSet& GetBehaviors() { return m_behaviors; }
    const CLinkBehaviorSet& GetBehaviors() const { return m_behaviors; }

private:
    CNBString m_strName;
    CNBString m_strDescription;
    bool m_bActive = true;
    bool m_bInUse = false;
    CLinkBehaviorSet m_behaviors;
};

class CLinkDefinitionList : public COrderedItemWithDBRecordIDList {
public:
    CItemWithDBRecordId* CreateItem() const override { return new CLinkDefinition; }
    // Order, two text counts, two flags, the set's flag and three counts.
    int32_t GetMinItemWireBytes() const override {
        return CItemWithDBRecordId::kMinWireBytes + 4 + 8 + 2 + 1 + 12;
    }

    // False when another live definition has the same name, case ignored.
    bool IsNameUnique(const CLinkDefinition& definition) const;
    // The definition with the record id and its 1-based index, or null and 0.
    CLinkDefinition* FindDefinition(int32_t id, ArrayIndexT* index = nullptr) const;
    CLinkDefinition* GetDefinitionAt(ArrayIndexT index) const {
        return GetRecordAt<CLinkDefinition>(index);
    }
    // A new list read from this list's wire form; null when it cannot be read.
    std::unique_ptr<CLinkDefinitionList> Clone() const;
};
