#pragma once
// Links between items: a link follows one link definition and ties either
// peer items or one parent and ordered children together; it keeps a comment,
// a status (1 intact, 2 broken) and its history.
//
// CLinkedItemInfo is the index entry of one linked item (number, title,
// status text, open, the links it belongs to and the flags the link rules
// compute); CLinkedItemInfoList is the index. CLinkAttributes is what one
// item's links of one definition say about the item.
//
// Wire forms:
//   CLink: record part; int32 definition id; byte parent-child; text comment;
//     int16 status; byte broken; byte has parent [+ CLinkedItem]; children and
//     history as record lists (int32 count, -1 none, then each record).
//   CLinkedItem: record part, int32 order; int32 link id, item type, item id.
//   CLinkHistoryItem: record part, int32 order; int32 link id; date; text
//     first name, last name, info.
//   CLinkedItemInfo: int32 item type, item id, number; text title, status
//     text; bytes open, second, missing, in broken link, is parent, is child,
//     may re-open, may close; int32 count of link ids, then each.
//   CLinkAttributes: int32 definition id; bytes broken, is parent, is child.
//   Index and attribute lists: int32 count (-1 for none), then each entry.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/db_record.h"
#include "common/l_array.h"
#include "common/nb_string.h"
#include "common/pointer_index.h"
#include "common/sorted_list.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"
#include "model/items/tracked_item.h"

class CHVLookup;
class CNBReqBuffer;

inline constexpr int32_t kItemKindLink = NBKindCode("link");

inline constexpr int16_t kLinkStatusIntact = 1;
inline constexpr int16_t kLinkStatusBroken = 2;

// Item numbers that name no number: none yet, and not found in the database.
inline constexpr int32_t kLinkedItemNoNumber = -1;
inline constexpr int32_t kLinkedItemNotFound = -2;

// One item of a link: order 0 for the parent, 1..n for the children.
class CLinkedItem : public COrderedItemWithDBRecordID {
public:
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 4 + 12;

    CLinkedItem() = default;
    CLinkedItem(int32_t itemType, int32_t itemId) : m_nItemType(itemType), m_nItemId(itemId) {}

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        COrderedItemWithDBRecordID::Members(ar);
        ar.Long(m_nLinkId);
        ar.Long(m_nItemType);
        ar.Long(m_nItemId);
    }

    [[nodiscard]] std::unique_ptr<CLinkedItem> Clone() const;
    bool IsItem(int32_t itemType, int32_t itemId) const {
        return m_nItemType == itemType && m_nItemId == itemId;
    }

    int32_t GetLinkId() const { return m_nLinkId; }
    void SetLinkId(int32_t id) { m_nLinkId = id; }
    int32_t GetItemType() const { return m_nItemType; }
    void SetItemType(int32_t type) { m_nItemType = type; }
    int32_t GetItemID() const { return m_nItemId; }
    void SetItemID(int32_t id) { m_nItemId = id; }

private:
    int32_t m_nLinkId = -1;
    int32_t m_nItemType = 0;
    int32_t m_nItemId = -1;
};

class CLinkedItemList : public COrderedItemWithDBRecordIDList {
public:
    // What CreateItem makes, for comparing the records in place.
    using Item = CLinkedItem;

    CItemWithDBRecordId* CreateItem() const override;
    int32_t GetMinItemWireBytes() const override { return CLinkedItem::kMinWireBytes; }

    // 1-based; 0 when absent.
    ArrayIndexT FindItemIndex(int32_t itemType, int32_t itemId) const;
    CLinkedItem* FindItem(int32_t itemType, int32_t itemId) const;
    CLinkedItem* GetLinkedItemAt(ArrayIndexT index) const {
        return GetRecordAt<CLinkedItem>(index);
    }
    // Out of the list, not deleted; null for an item not held.
    std::unique_ptr<CLinkedItem> Take(const CLinkedItem* item);
};

class CLinkedItemInfo;

class CLinkHistoryItem : public COrderedItemWithDBRecordID {
public:
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 4 + 4 + 9 + 3 * 4;

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar);

    [[nodiscard]] std::unique_ptr<CLinkHistoryItem> Clone() const;

    // Each sets the user (names through the lookup; user -2 by its display
    // text) and the time (now, UTC), then the info text.
    void InitialCreation(CHVLookup* lookup, int32_t userId);
    void ItemRemoved(CHVLookup* lookup, int32_t userId, const CLinkedItemInfo& entry);
    void LinkBrokenItemRemoved(CHVLookup* lookup, int32_t userId, const CLinkedItemInfo& entry);
    void ItemAdded(CHVLookup* lookup, int32_t userId, const CLinkedItemInfo& entry);
    void ItemMerged(CHVLookup* lookup, int32_t userId, const CLinkedItemInfo& into,
                    const CLinkedItemInfo& merged);
    void ParentMergedIntoChild(CHVLookup* lookup, int32_t userId, const CLinkedItemInfo& child,
                               const CLinkedItemInfo& parent);
    void ParentReplaced(CHVLookup* lookup, int32_t userId, const CLinkedItemInfo& newParent,
                        const CLinkedItemInfo& oldParent);
    void ItemsReordered(CHVLookup* lookup, int32_t userId);

    int32_t GetLinkId() const { return m_nLinkId; }
    void SetLinkId(int32_t id) { m_nLinkId = id; }
    const CHVDateTime& GetDate() const { return m_date; }
    void SetDate(const CHVDateTime& date) { m_date = date; }
    const CNBString& GetFirstName() const { return m_strFirstName; }
    void SetFirstName(const char* text) { m_strFirstName.Assign(text); }
    const CNBString& GetLastName() const { return m_strLastName; }
    void SetLastName(const char* text) { m_strLastName.Assign(text); }
    const CNBString& GetInfo() const { return m_strInfo; }
    void SetInfo(const char* text) { m_strInfo.Assign(text); }

private:
    void SetUserAndTime(CHVLookup* lookup, int32_t userId);

    int32_t m_nLinkId = -1;
    CHVDateTime m_date;
    CNBString m_strFirstName;
    CNBString m_strLastName;
    CNBString m_strInfo;
};

class CLinkHistoryItemList : public COrderedItemWithDBRecordIDList {
public:
    using Item = CLinkHistoryItem;

    CItemWithDBRecordId* CreateItem() const override;
    int32_t GetMinItemWireBytes() const override { return CLinkHistoryItem::kMinWireBytes; }
    CLinkHistoryItem* GetHistoryItemAt(ArrayIndexT index) const {
        return GetRecordAt<CLinkHistoryItem>(index);
    }
};

class CLinkedItemInfoList;

class CLink : public CItemToZaziz {
public:
    static constexpr int32_t kMinWireBytes =
        CItemWithDBRecordId::kMinWireBytes + 4 + 1 + 4 + 2 + 1 + 1 + 4 + 4;

    CLink() = default;
    // A peer link whose children are the entries' items, in order.
    explicit CLink(const CLinkedItemInfoList& entries);
    ~CLink() override = default;
    CLink(const CLink&) = delete;
    CLink& operator=(const CLink&) = delete;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override {
        return NBWriteMembers(*this, buffer);
    }
    // False for a short or refused parent, children or history.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    template <class Ar>
    void Members(Ar& ar);

    [[nodiscard]] std::unique_ptr<CItemToZaziz> Clone() const override;
    [[nodiscard]] std::unique_ptr<CLink> CloneLink() const;

    // Also the link id of the parent and of every child.
    virtual void SetRecordID(int32_t id);

    void SetBroken(bool broken);
    bool IsBroken() const { return m_bBroken; }
    int16_t GetStatus() const { return m_nStatus; }

    // Takes the item; its link id becomes the link's, the history is renumbered.
    CLinkHistoryItem* AddHistoryItem(std::unique_ptr<CLinkHistoryItem> item);
    // The child already held for the same item (the new one is dropped), or the
    // new child, appended with the link id, the children renumbered.
    CLinkedItem* AddChild(std::unique_ptr<CLinkedItem> item);
    // Many children at once, in order, renumbered once: only items the link
    // does not hold yet (the caller checked, as AddChild would for each).
    void AppendNewChildren(std::vector<std::unique_ptr<CLinkedItem>> items);
    // The parent becomes the last child.
    void DemoteParent();
    // The child for the same item, out of the list; null when none.
    std::unique_ptr<CLinkedItem> RemoveChild(const CLinkedItem& item);
    // The parent is deleted and the link broken; a child is deleted.
    void RemoveItem(int32_t itemType, int32_t itemId);
    void MarkItemDeleted(int32_t itemType, int32_t itemId);
    // The item becomes the parent (order 0); a previous parent other than the
    // same item becomes the last child. Null clears the parent.
    void SetParent(std::unique_ptr<CLinkedItem> item);

    bool IsParent(int32_t itemType, int32_t itemId) const;
    bool IsChildInParentChildLink(int32_t itemType, int32_t itemId) const;
    bool ContainsItem(int32_t itemType, int32_t itemId) const;
    CLinkedItem* FindItem(int32_t itemType, int32_t itemId) const;

    int32_t GetDefinitionID() const { return m_nDefinitionId; }
    void SetDefinitionID(int32_t id) { m_nDefinitionId = id; }
    bool IsParentChild() const { return m_bParentChild; }
    void SetParentChild(bool parentChild) { m_bParentChild = parentChild; }
    const CNBString& GetComment() const { return m_strComment; }
    void SetComment(const char* text) { m_strComment.Assign(text); }
    CLinkedItem* GetParent() const { return m_pParent.get(); }
    bool HasParent() const { return m_pParent != nullptr; }
    CLinkedItemList& GetChildren() { return m_children; }
    const CLinkedItemList& GetChildren() const { return m_children; }
    CLinkHistoryItemList& GetHistory() { return m_history; }
    const CLinkHistoryItemList& GetHistory() const { return m_history; }

private:
    int32_t m_nDefinitionId = -1;
    bool m_bParentChild = false;
    CNBString m_strComment;
    int16_t m_nStatus = kLinkStatusIntact;
    bool m_bBroken = false;
    std::unique_ptr<CLinkedItem> m_pParent;
    CLinkedItemList m_children;
    CLinkHistoryItemList m_history;
    bool m_bReadFailed = false;
};

// Sorted by record id, owning its links.
class CLinkList : public CItemToZazizList {
public:
    explicit CLinkList(int32_t ownerValue = 0);

    CItemToZaziz* CreateItem() const override;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
    int32_t GetMinItemWireBytes() const override { return CLink::kMinWireBytes; }
    CLink* GetLinkAt(ArrayIndexT index) const { return GetRecordAt<CLink>(index); }
    CLink* FindLink(int32_t recordId) const {
        return static_cast<CLink*>(FindItemByRecordID(recordId));
    }
};

class CLinkedItemInfo {
public:
    static constexpr int32_t kMinWireBytes = 3 * 4 + 2 * 4 + 8 + 4;

    CLinkedItemInfo() = default;
    CLinkedItemInfo(int32_t itemType, int32_t itemId) : m_nItemType(itemType), m_nItemId(itemId) {}
    virtual ~CLinkedItemInfo() = default;

    virtual bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    virtual bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    [[nodiscard]] std::unique_ptr<CLinkedItemInfo> Clone() const;

    // No issue: number -2, "Defect not found in database", missing.
    void SetNotFound();
    // From an issue's facts: kind 'dfct', its id, number, summary, status text
    // and whether it is closed.
    void SetFromIssue(int32_t recordId, int32_t number, const char* summary, const char* statusText,
                      bool closed);
    void AddLinkID(const CLink& link);
    void AddLinkID(int32_t linkId);
    void RemoveLinkID(const CLink& link);
    void RemoveLinkID(int32_t linkId);
    bool HasLinkID(int32_t linkId) const;
    int32_t GetLinkIDCount() const { return static_cast<int32_t>(m_linkIds.size()); }
    // 1-based.
    int32_t GetLinkIDAt(int32_t position) const;
    // Empty for -1 and -2, else the number unsigned.
    void FormatNumber(CNBString& text) const;
    bool IsItem(int32_t itemType, int32_t itemId) const {
        return m_nItemType == itemType && m_nItemId == itemId;
    }

    int32_t GetItemType() const { return m_nItemType; }
    int32_t GetItemID() const { return m_nItemId; }
    int32_t GetNumber() const { return m_nNumber; }
    void SetNumber(int32_t number) { m_nNumber = number; }
    const CNBString& GetTitle() const { return m_strTitle; }
    void SetTitle(const char* text) { m_strTitle.Assign(text); }
    const CNBString& GetStatusText() const { return m_strStatusText; }
    bool IsOpen() const { return m_bOpen; }
    void SetOpen(bool open) { m_bOpen = open; }
    bool IsMissing() const { return m_bMissing; }
    void SetMissing(bool missing) { m_bMissing = missing; }
    bool IsInBrokenLink() const { return m_bInBrokenLink; }
    void SetInBrokenLink(bool broken) { m_bInBrokenLink = broken; }
    bool IsParent() const { return m_bIsParent; }
    void SetIsParent(bool parent) { m_bIsParent = parent; }
    bool IsChild() const { return m_bIsChild; }
    void SetIsChild(bool child) { m_bIsChild = child; }
    bool MayReOpen() const { return m_bMayReopen; }
    void SetMayReOpen(bool may) { m_bMayReopen = may; }
    bool MayClose() const { return m_bMayClose; }
    void SetMayClose(bool may) { m_bMayClose = may; }

    int32_t m_nItemType = 0;
    int32_t m_nItemId = -1;
    int32_t m_nNumber = kLinkedItemNoNumber;
    CNBString m_strTitle;
    CNBString m_strStatusText;
    bool m_bOpen = true;
    bool m_bSecondFlag = true;
    bool m_bMissing = false;
    bool m_bInBrokenLink = false;
    bool m_bIsParent = false;
    bool m_bIsChild = false;
    bool m_bMayReopen = true;
    bool m_bMayClose = true;

private:
    // A plain array: an index holds one list per linked item.
    std::vector<int32_t> m_linkIds;
};

// The index of linked items: owning, in insertion order, found by item in
// constant time. Entries go in and out through the operations below only, and
// an entry's item (type, id) is not changed while it is in an index.
class CLinkedItemInfoList : public USortedList {
public:
    CLinkedItemInfoList() = default;
    ~CLinkedItemInfoList() override;
    CLinkedItemInfoList(const CLinkedItemInfoList&) = delete;
    CLinkedItemInfoList& operator=(const CLinkedItemInfoList&) = delete;

    int32_t CompareValues(ListValue, ListValue) const override { return 0; }

    // Stops with false at an empty slot (after writing the count of the
    // entries present, so a reader never runs past the end).
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    static bool WriteToReqBuffer(const CLinkedItemInfoList* list, CNBReqBuffer& buffer);
    // Empties the list first; false for -1, for a count the buffer cannot
    // hold and for a bad entry (the list is left empty then).
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    bool Append(std::unique_ptr<CLinkedItemInfo> entry);
    // Room for this many more entries without growing.
    void ReserveEntries(uint32_t more);
    int32_t GetEntryCount() const { return static_cast<int32_t>(GetCount()); }
    // 1-based; null outside.
    CLinkedItemInfo* GetEntryAt(int32_t position) const;
    // The first entry for the item; with index, also its 1-based position (0
    // when absent), which costs a walk of the list.
    CLinkedItemInfo* FindItem(int32_t itemType, int32_t itemId, ArrayIndexT* index = nullptr) const;
    void RemoveItem(int32_t itemType, int32_t itemId);
    // The link's id off every entry; entries left without links are deleted.
    void RemoveLinkFromItems(const CLink& link);
    void RemoveLinkFromItems(int32_t linkId);
    void DeleteAll();

private:
    static uint64_t Key(int32_t itemType, int32_t itemId) {
        return static_cast<uint64_t>(static_cast<uint32_t>(itemType)) << 32 |
               static_cast<uint32_t>(itemId);
    }
    // Out of the list and the map, then deleted.
    void DeleteEntryAt(ArrayIndexT index);
    void Forget(const CLinkedItemInfo* entry);
    // By identity: the list's own comparison holds all entries equal.
    ArrayIndexT PositionOf(const CLinkedItemInfo* entry) const;

    CPointerIndex<uint64_t, CLinkedItemInfo> m_byItem;
    // Set once two entries named the same item; removals then look for the
    // next one.
    bool m_bHasDuplicates = false;
};

class CLinkAttributes {
public:
    static constexpr int32_t kWireBytes = 4 + 3;

    CLinkAttributes() = default;
    explicit CLinkAttributes(int32_t definitionId) : m_nDefinitionId(definitionId) {}
    virtual ~CLinkAttributes() = default;

    virtual bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    virtual bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    bool operator==(const CLinkAttributes& other) const = default;

    int32_t m_nDefinitionId = -1;
    bool m_bBroken = false;
    bool m_bIsParent = false;
    bool m_bIsChild = false;
};

// Owning, sorted by definition id.
class CLinkAttributesList : public USortedList {
public:
    CLinkAttributesList() = default;
    ~CLinkAttributesList() override;
    CLinkAttributesList(const CLinkAttributesList&) = delete;
    CLinkAttributesList& operator=(const CLinkAttributesList&) = delete;

    int32_t CompareValues(ListValue a, ListValue b) const override;

    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    static bool WriteToReqBuffer(const CLinkAttributesList* list, CNBReqBuffer& buffer);
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    [[nodiscard]] std::unique_ptr<CLinkAttributesList> Clone() const;
    bool IsEqual(const CLinkAttributesList& other) const;

    // In definition-id order.
    bool Add(std::unique_ptr<CLinkAttributes> entry);
    int32_t GetEntryCount() const { return static_cast<int32_t>(GetCount()); }
    CLinkAttributes* GetEntryAt(int32_t position) const;
    CLinkAttributes* FindById(int32_t definitionId, ArrayIndexT* index = nullptr) const;
    void DeleteAll();
};

template <class Ar>
void CLinkHistoryItem::Members(Ar& ar) {
    COrderedItemWithDBRecordID::Members(ar);
    ar.Long(m_nLinkId);
    NBDateMember(ar, m_date);
    ar.Text(m_strFirstName);
    ar.Text(m_strLastName);
    ar.Text(m_strInfo);
}

template <class Ar>
void CLink::Members(Ar& ar) {
    CItemToZaziz::Members(ar);
    ar.Long(m_nDefinitionId);
    ar.Byte(m_bParentChild);
    ar.Text(m_strComment);
    ar.Short(m_nStatus);
    ar.Byte(m_bBroken);
    bool hasParent = m_pParent != nullptr;
    if (ar.Byte(hasParent)) {
        if constexpr (Ar::kReading) {
            m_pParent = std::make_unique<CLinkedItem>();
        }
        ar.Record(*m_pParent);
    } else if constexpr (Ar::kReading) {
        m_pParent.reset();
    }
    // Either list may come absent; one present but refused fails the read.
    const bool children = ar.List(&m_children);
    const bool history = ar.List(&m_history);
    if constexpr (Ar::kReading) {
        if (!children || !history) {
            m_bReadFailed = true;
        }
    }
}
