#pragma once
// The values of a pop-up field: stored records with a name and a 1-based
// order. The pop-up editor of a client works on edit objects, which add an
// in-use mark and, for a value marked deleted, the order of the value that
// records holding it move to (-4 none). The server applies the edited list.
//
//     CFieldItemNameEditObjList values(0, 0);
//     values.AddSorted(...);
//     values.RenumberOrders();   // live values 1..n, reassignments follow
//
// Wire forms: item = record part, int32 order, text name (the edit object
// adds byte in use, int32 reassign to); list = the tracked-item list form,
// which the edit list precedes with its option byte.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/archive.h"
#include "common/nb_string.h"
#include "model/items/tracked_item.h"

inline constexpr int32_t kReassignNone = -4;
// Records keep the deleted value (offered for the version list only).
inline constexpr int32_t kReassignLeaveAsIs = -3;

class CFieldItemName : public CItemToZaziz {
public:
    CFieldItemName() = default;
    CFieldItemName(const char* name, int32_t order, int32_t recordId);

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CItemToZaziz::Members(ar);
        ar.Long(m_nOrder);
        ar.Text(m_strName);
    }

    // Record id -1, flags clear, empty name, order 0.
    virtual void Clear();
    const char* GetDisplayName(CNBString& text) const override;
    std::unique_ptr<CItemToZaziz> Clone() const override;
    // Takes the other's values through the wire form; the parts one class
    // has and the other lacks keep their new-item values.
    virtual bool CopyFrom(const CFieldItemName& other);

    const CNBString& GetName() const { return m_strName; }
    void SetName(const char* name) { m_strName = name; }
    int32_t GetOrder() const { return m_nOrder; }
    void SetOrder(int32_t order) { m_nOrder = order; }

protected:
    bool CopyItemNamePart(const CFieldItemName& other);

    CNBString m_strName;
    int32_t m_nOrder = 0;
};

class CFieldItemNameEditObj : public CFieldItemName {
public:
    CFieldItemNameEditObj() = default;

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CFieldItemName::Members(ar);
        ar.Byte(m_bInUse);
        ar.Long(m_nReassignTo);
    }

    void Clear() override;
    std::unique_ptr<CItemToZaziz> Clone() const override;
    bool CopyFrom(const CFieldItemName& other) override;

    bool IsInUse() const { return m_bInUse; }
    void SetInUse(bool inUse) { m_bInUse = inUse; }
    int32_t GetReassignTo() const { return m_nReassignTo; }
    void SetReassignTo(int32_t order) { m_nReassignTo = order; }

private:
    bool m_bInUse = false;
    int32_t m_nReassignTo = 0;
};

// One field's values in ascending order (orders compared as unsigned).
class CFieldItemNameList : public CItemToZazizList {
public:
    CFieldItemNameList(int32_t itemKind, int32_t ownerValue);

    int32_t CompareValues(ListValue a, ListValue b) const override;
    CItemToZaziz* CreateItem() const override;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
    int32_t GetMinItemWireBytes() const override { return CItemWithDBRecordId::kMinWireBytes + 8; }

    CFieldItemName* GetItemNameAt(ArrayIndexT index) const {
        return GetRecordAt<CFieldItemName>(index);
    }
    // Ownership stays with the list; null when it cannot be added.
    CFieldItemName* AddNewItem(const char* name, int32_t order, int32_t recordId);
    // The first value not marked deleted with the order, and its 1-based index.
    CFieldItemName* FindByOrder(int32_t order, ArrayIndexT* index = nullptr) const;
    bool HasNewItems() const;
    void DeleteAllItems() { RemoveAll(); }
    // Copies the sort settings and owner value, replaces the target's values
    // by copies of these (made by the target's CreateItem) in this order.
    virtual void CopyTo(CFieldItemNameList& target, bool includeDeleted) const;

protected:
    void CopyItemsTo(CFieldItemNameList& target, bool includeDeleted) const;
};

class CFieldItemNameEditObjList : public CFieldItemNameList {
public:
    CFieldItemNameEditObjList(int32_t itemKind, int32_t ownerValue)
        : CFieldItemNameList(itemKind, ownerValue) {}

    CItemToZaziz* CreateItem() const override;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
    int32_t GetMinItemWireBytes() const override {
        return CFieldItemNameList::GetMinItemWireBytes() + 5;
    }
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const override;
    // On false the option byte is as it was and no value was added.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;
    // Only into another edit list, the option byte included; any other target
    // is left untouched.
    void CopyTo(CFieldItemNameList& target, bool includeDeleted) const override;

    CFieldItemNameEditObj* GetEditObjAt(ArrayIndexT index) const {
        return GetRecordAt<CFieldItemNameEditObj>(index);
    }
    using CFieldItemNameList::AddSorted;
    // Ownership passes to the list; nothing for null.
    ArrayIndexT AddSorted(CFieldItemNameEditObj* item);

    // Another live value at a different index has exactly this name.
    bool IsNameUsedElsewhere(const char* name, ArrayIndexT index) const;
    // Live values get 1..n in list order; each deleted value's reassignment
    // follows the value it named. Reassignments that are not an order (0
    // none, -3 leave records alone, -4 kept) stay as they are.
    void RenumberOrders();
    // By name without regard to case (or in natural order), equal names
    // keeping their places, then RenumberOrders.
    void SortByName(bool descending, bool natural = false);
    // By order as unsigned numbers; equal orders keep their places, since a
    // deleted value may share the order of a live one.
    void SortByOrder();
    void ReplaceReassignTarget(int32_t oldOrder, int32_t newOrder);
    // Exchanges the two orders; reassignments that named either name the
    // other. False, and nothing changes, when either order is 0.
    bool SwapOrders(CFieldItemNameEditObj& a, CFieldItemNameEditObj& b);
    // Marks the value deleted; records move to the replacement's order (the
    // replacement becomes in use) or, without one, to code (0 none, -3 leave
    // as is). Then RenumberAfterDelete; a value never stored is destroyed.
    void DeleteValue(CFieldItemNameEditObj& item, CFieldItemNameEditObj* replacement, int32_t code,
                     bool keepLeaveAsIs);
    // After deleted (already marked) left its order: reassignments that named
    // it take its own (one step), those naming no value become 0, live orders
    // and reassignments above it move down by one, and deleted values never
    // stored are destroyed. -3 is left alone when keepLeaveAsIs.
    void RenumberAfterDelete(const CFieldItemNameEditObj& deleted, bool keepLeaveAsIs);

    uint8_t GetOption() const { return m_nOption; }
    void SetOption(uint8_t option) { m_nOption = option; }

private:
    std::vector<CFieldItemNameEditObj*> GetValuesInPlace() const;
    // The reassignment of the first deleted value of the order other than
    // skipped, 0 when there is none.
    int32_t DeletedReassignOfOrder(int32_t order, const CFieldItemNameEditObj& skipped) const;

    uint8_t m_nOption = 1;
};

// A held edit list read from a message; the list form carries its kind.
template <>
struct NBObjectMaker<CFieldItemNameEditObjList> {
    static std::unique_ptr<CFieldItemNameEditObjList> Make() {
        return std::make_unique<CFieldItemNameEditObjList>(0, 0);
    }
};
