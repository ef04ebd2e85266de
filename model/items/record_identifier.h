#pragma once
// Names for records across the system.
//   CHalvornRecordIdentifier  one record of a project by item kind and record
//                             id (link messages, the cache's link changes);
//                             on the wire int32 kind, int32 record id.
//   CValueByRecordId          one number attached to a record id (the start-up
//                             status of each project); not sent.

#include <cstdint>

#include "common/archive.h"
#include "common/l_array.h"
#include "common/sorted_list.h"

class CNBReqBuffer;

class CHalvornRecordIdentifier {
public:
    static constexpr int32_t kWireBytes = 8;

    CHalvornRecordIdentifier() = default;
    CHalvornRecordIdentifier(int32_t itemKind, int32_t recordId)
        : m_nItemKind(itemKind), m_nRecordId(recordId) {}
    virtual ~CHalvornRecordIdentifier() = default;

    virtual bool ReadFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }
    virtual bool WriteToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nItemKind);
        ar.Long(m_nRecordId);
    }

    int32_t GetItemKind() const { return m_nItemKind; }
    void SetItemKind(int32_t kind) { m_nItemKind = kind; }
    int32_t GetRecordID() const { return m_nRecordId; }
    void SetRecordID(int32_t id) { m_nRecordId = id; }

private:
    int32_t m_nItemKind = 0;
    int32_t m_nRecordId = -1;
};

// Owns its identifiers. Every pair compares equal, so sorted insertion keeps
// the order identifiers were added in.
class CHalvornRecordIdentifierList : public USortedList {
public:
    CHalvornRecordIdentifierList() = default;
    ~CHalvornRecordIdentifierList() override { EmptyListAndDeleteContents(); }
    CHalvornRecordIdentifierList(const CHalvornRecordIdentifierList&) = delete;
    CHalvornRecordIdentifierList& operator=(const CHalvornRecordIdentifierList&) = delete;

    int32_t CompareValues(ListValue, ListValue) const override { return 0; }

    // Adds to what the list holds. False for a missing list (-1) and for a
    // count that is negative or more than the rest of the message can hold;
    // then the list is unchanged.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // A missing list is written as the count -1 alone.
    static bool WriteToReqBuffer(const CHalvornRecordIdentifierList* list, CNBReqBuffer& buffer);

    CHalvornRecordIdentifier* GetAt(ArrayIndexT index) const {
        return PtrAt<CHalvornRecordIdentifier>(index);
    }
    // The list takes the identifier (deleting it when it cannot be added).
    bool AddIdentifier(CHalvornRecordIdentifier* identifier);
    CHalvornRecordIdentifier* FindIdentifier(int32_t itemKind, int32_t recordId) const;
    CHalvornRecordIdentifier* FindOrAddIdentifier(int32_t itemKind, int32_t recordId);
    void EmptyListAndDeleteContents();
};

class CValueByRecordId {
public:
    CValueByRecordId() = default;
    CValueByRecordId(int32_t recordId, int32_t value) : m_nRecordId(recordId), m_nValue(value) {}
    virtual ~CValueByRecordId() = default;

    int32_t m_nRecordId = 0;
    int32_t m_nValue = 0;
};

// Owns its entries.
class CValueByRecordIdList : public LList {
public:
    CValueByRecordIdList() = default;
    ~CValueByRecordIdList() override;
    CValueByRecordIdList(const CValueByRecordIdList&) = delete;
    CValueByRecordIdList& operator=(const CValueByRecordIdList&) = delete;

    CValueByRecordId* GetEntryAt(ArrayIndexT index) const { return PtrAt<CValueByRecordId>(index); }
    // The value of the entry at a 1-based index; 0 for a bad index.
    int32_t GetValueAt(ArrayIndexT index) const;
    // Updates the first entry of the record id, or puts a new one first.
    void SetValue(int32_t recordId, int32_t value);
    // Removes and deletes every entry of the record id.
    void RemoveValue(int32_t recordId);
};
