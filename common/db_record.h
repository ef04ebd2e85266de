#pragma once
// Bases of every stored record and every owning record list. A record carries
// its id in its table (-1 until stored), a modified flag and a deleted flag.
// Deleting a stored record from its list only marks it, so the save can delete
// it from the table; it keeps travelling in the list's wire form until then.
// A record never stored is destroyed at once.

#include <cstdint>

#include "common/archive.h"
#include "common/sorted_list.h"

class CNBReqBuffer;

class CItemWithDBRecordId {
public:
    // Id, modified byte, deleted byte.
    static constexpr int32_t kMinWireBytes = 6;

    CItemWithDBRecordId() { CItemWithDBRecordId::Reset(); }
    virtual ~CItemWithDBRecordId() = default;

    // Record id -1, both flags clear.
    virtual void Reset();
    virtual bool IsNew() const { return m_nRecordId == -1; }
    virtual int32_t GetRecordID() const { return m_nRecordId; }
    // The value by which lists find the record.
    virtual int32_t GetKey() const { return GetRecordID(); }
    virtual bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    virtual bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
        return NBReadMembers(*this, buffer);
    }

    template <class Ar>
    void Members(Ar& ar) {
        if constexpr (Ar::kReading) {
            int32_t id = m_nRecordId;
            ar.Long(id);
            SetRecordID(id);
        } else {
            ar.Long(m_nRecordId);
        }
        ar.Byte(m_bModified);
        ar.Byte(m_bDeleted);
    }

    // Every change of a record's id goes through here.
    void SetRecordID(int32_t id) {
        if (id != m_nRecordId) {
            m_nRecordId = id;
            NoteRecordIdChange();
        }
    }
    // Moves whenever any record of the process takes another id, so an index
    // by record id can tell that the ids it was built from may have changed.
    static uint64_t GetRecordIdEpoch();
    bool IsModified() const { return m_bModified; }
    void SetModified(bool modified = true) { m_bModified = modified; }
    bool IsDeleted() const { return m_bDeleted; }
    void SetDeleted(bool deleted = true) { m_bDeleted = deleted; }

protected:
    int32_t m_nRecordId = -1;
    bool m_bModified = false;
    bool m_bDeleted = false;

private:
    static void NoteRecordIdChange();
};

class CItemWithDBRecordIdList : public USortedList {
public:
    CItemWithDBRecordIdList() = default;
    ~CItemWithDBRecordIdList() override;
    CItemWithDBRecordIdList(const CItemWithDBRecordIdList&) = delete;
    CItemWithDBRecordIdList& operator=(const CItemWithDBRecordIdList&) = delete;

    // A new empty record of the list's kind.
    virtual CItemWithDBRecordId* CreateItem() const;
    // The fewest wire bytes one record of the list takes, for checking counts.
    virtual int32_t GetMinItemWireBytes() const { return CItemWithDBRecordId::kMinWireBytes; }
    // Ownership passes to the list.
    virtual bool AddItem(CItemWithDBRecordId* item);
    // A new record is removed, destroyed and *item cleared; a stored one is
    // only marked deleted. False when the record is not in the list.
    virtual bool DeleteItem(CItemWithDBRecordId** item);
    virtual void DeleteAllItems();
    // Empties the list first; false for the count -1 and for a count the
    // message cannot hold (nothing is created then).
    virtual bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    // Every record, the ones marked deleted included.
    virtual bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // A missing list is written as the count -1 alone.
    static bool WriteToReqBuffer(const CItemWithDBRecordIdList* list, CNBReqBuffer& buffer);
    virtual int32_t CountLiveItems() const;
    int32_t CompareValues(ListValue a, ListValue b) const override;

    // Deletes every record when the list owns them, then forgets them all.
    void RemoveAll();
    CItemWithDBRecordId* GetItemAt(ArrayIndexT index) const {
        return PtrAt<CItemWithDBRecordId>(index);
    }
    template <class T>
    T* GetRecordAt(ArrayIndexT index) const {
        return static_cast<T*>(GetItemAt(index));
    }
    CItemWithDBRecordId* FindByRecordId(int32_t id) const;
    ArrayIndexT IndexOfRecordId(int32_t id) const;
    bool ContainsRecordId(int32_t id) const { return IndexOfRecordId(id) != 0; }
    ArrayIndexT IndexOfItem(const CItemWithDBRecordId* item) const;

    bool m_bOwnsItems = true;

protected:
    // DeleteItem for every record, by position and without renumbering.
    void DeleteAllInOnePass();
};

class COrderedItemWithDBRecordID : public CItemWithDBRecordId {
public:
    COrderedItemWithDBRecordID() = default;

    // Order 0; the id and the flags stay.
    void Reset() override { m_nOrder = 0; }
    NB_MEMBERS_IO

    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Long(m_nOrder);
    }

    int32_t GetOrder() const { return m_nOrder; }
    // Marks the record modified when the order changes.
    void SetOrder(int32_t order);

protected:
    int32_t m_nOrder = 0;
};

// Keeps its live records numbered 1..n in list order, the deleted ones at 0
// (and therefore first), sorted by order after every change.
class COrderedItemWithDBRecordIDList : public CItemWithDBRecordIdList {
public:
    COrderedItemWithDBRecordIDList() = default;

    CItemWithDBRecordId* CreateItem() const override;
    int32_t GetMinItemWireBytes() const override { return CItemWithDBRecordId::kMinWireBytes + 4; }
    // Inserts after every record whose order is not higher, then renumbers.
    ArrayIndexT AddSorted(ListValue value) override;
    int32_t CompareValues(ListValue a, ListValue b) const override;
    bool DeleteItem(CItemWithDBRecordId** item) override;
    void DeleteAllItems() override;

    ArrayIndexT AddSortedItem(COrderedItemWithDBRecordID* item) {
        return AddSorted(reinterpret_cast<ListValue>(item));
    }
    // Before the first record whose order is not lower, or at the end.
    ArrayIndexT InsertAtOrder(COrderedItemWithDBRecordID* item, int32_t order, bool renumber);
    void Renumber();
    COrderedItemWithDBRecordID* GetOrderedAt(ArrayIndexT index) const {
        return GetRecordAt<COrderedItemWithDBRecordID>(index);
    }
    COrderedItemWithDBRecordID* FindByOrder(int32_t order) const;
    bool SwapOrders(COrderedItemWithDBRecordID* a, COrderedItemWithDBRecordID* b);
    bool MoveUp(int32_t order);
    bool MoveDown(int32_t order);
    bool MoveItemUp(COrderedItemWithDBRecordID* item);
    bool MoveItemDown(COrderedItemWithDBRecordID* item);
    bool MoveUpById(int32_t id);
    bool MoveDownById(int32_t id);

private:
    bool MoveBy(int32_t order, int32_t step);
};

// A null record first, then by order.
int32_t CompareByOrderField(const COrderedItemWithDBRecordID* a,
                            const COrderedItemWithDBRecordID* b);
