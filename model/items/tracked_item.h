#pragma once
// CItemToZaziz: the base of every record a project tracks and users list,
// sort, filter, report on and link (issues, users, groups, test
// configurations, tasks, filters, reports, ...). Its virtual operations let
// list windows, filters, reports and links reach a record's fields by field
// number without knowing its class. It adds nothing to the wire form of
// CItemWithDBRecordId.
//
// CItemToZazizList: the sorted list of such records, with the kind of record
// it holds, one or two sort fields and its own wire form:
//
//     int32 count (-1: missing list, nothing follows)
//     int16 primary direction, int32 primary field, int32 secondary field,
//     int32 owner value, int32 item kind, byte owns items,
//     int16 secondary direction, then each record's member form.
//
// CNBItemToZazizList adds the project lookup the comparisons use.
//
// Lookups are passed as CHVLookup; a record that needs the project lookup
// casts it (dynamic_cast<CNBLookup*>) and treats any other lookup as none.

#include <cstdint>
#include <memory>

#include "common/db_record.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"

class CAdvDynamicArray;
class CNBReqBuffer;
class CNBFile;
class CHVLookup;
class CNBLookup;
class CCustomValueList;
class CNBFieldDefinition;
class CLinkedItemInfo;
class CLinkAttributesList;
class CRecordForm;
class LList;

// A four-letter code as the int32 whose bytes, most significant first, are
// the letters: NBKindCode("dfct").
constexpr int32_t NBKindCode(const char (&code)[5]) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24 |
                                static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8 |
                                static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
}

// The same letters in reading order on the wire: the first letter in the
// least significant byte, as the web forms' value codes travel.
constexpr int32_t NBWireOrderCode(const char (&code)[5]) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(code[0])) |
                                static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8 |
                                static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24);
}

// Item kinds of the tracked-item lists.
inline constexpr int32_t kItemKindDefect = NBKindCode("dfct");
inline constexpr int32_t kItemKindDefectEventLoad = NBKindCode("devt");
inline constexpr int32_t kItemKindUser = NBKindCode("user");
inline constexpr int32_t kItemKindUserBase = NBKindCode("usrb");
inline constexpr int32_t kItemKindGlobalUser = NBKindCode("khus");
inline constexpr int32_t kItemKindTask = NBKindCode("task");
inline constexpr int32_t kItemKindUserGroup = NBKindCode("ugrp");
inline constexpr int32_t kItemKindUserGroupBase = NBKindCode("ugrb");
inline constexpr int32_t kItemKindSystem = NBKindCode("scfg");
inline constexpr int32_t kItemKindSystemBase = NBKindCode("scfb");
inline constexpr int32_t kItemKindDefectFilter = NBKindCode("dflt");
inline constexpr int32_t kItemKindFilterBase = NBKindCode("fltb");
inline constexpr int32_t kItemKindReport = NBKindCode("rprt");
inline constexpr int32_t kItemKindCustomer = NBKindCode("cust");

// The sort field that orders a list by record id.
inline constexpr int32_t kSortByRecordId = 23456;
inline constexpr int16_t kSortAscending = 1;
inline constexpr int16_t kSortDescending = 2;

// The value kind a field has before a record names one.
inline constexpr int32_t kFieldValueKindNone = 20;

// An object a record hands out as a field value (a list of users, a custom
// field column, ...); owned by the CNBFieldValue that holds it.
class CNBFieldValueObject {
public:
    virtual ~CNBFieldValueObject() = default;
};

// A field's value as GetFieldValue answers it. Texts and dates are copies, so
// the value stays valid after the record changes or goes; which member
// carries the value follows the value kind (numbers, ids and flags in
// m_nValue, texts in m_strText, dates in m_date, objects in m_pObject).
struct CNBFieldValue {
    int32_t m_nValue = 0;
    double m_dValue = 0.0;
    CNBString m_strText;
    CHVDateTime m_date;
    std::unique_ptr<CNBFieldValueObject> m_pObject;

    void Clear();
};

class CItemToZaziz : public CItemWithDBRecordId {
public:
    CItemToZaziz() = default;
    ~CItemToZaziz() override = default;

    // Writes one field's value for a list row and gives its value kind;
    // answers whether a value was written. The base writes nothing.
    virtual bool WriteFieldValueToReqBuffer(int32_t fieldKey, CNBReqBuffer& buffer,
                                            int32_t& valueKind, CHVLookup* lookup,
                                            int32_t maxLength) const;
    // A new copy made through the wire form; the base has none.
    [[nodiscard]] virtual std::unique_ptr<CItemToZaziz> Clone() const;
    // Whether a user may see the record in a list; every record may unless
    // its class says otherwise.
    virtual bool IsAccessibleTo(CHVLookup* lookup, int32_t userId, int32_t groupId,
                                void* userData) const;
    // The spare form: the general form.
    virtual bool GetFieldValueAsStringAlt(int32_t field, CNBString& text, CHVLookup* lookup) const;
    // The form to ask a record's field text through: the base hands it to
    // the general form; the issue implements this one (its general form
    // answers false).
    virtual bool GetFieldValueAsStringForProject(int32_t field, CNBString& text,
                                                 CHVLookup* projectLookup) const;
    // The general form; the base answers false.
    virtual bool GetFieldValueAsString(int32_t field, CNBString& text, CHVLookup* lookup) const;
    // The value and its kind; the base answers false and leaves both.
    virtual bool GetFieldValue(int32_t field, CNBFieldValue& value, int32_t& valueKind,
                               CHVLookup* lookup) const;
    // Sets a field from an import text; 1 (unknown code) in the base.
    virtual int32_t SetFieldFromImportCode(int32_t code, const CNBString& text);
    // Clears the fields that field security hides as one group.
    virtual void ClearFieldGroup(int32_t group);
    // The name shown for the record under a user's settings, which the lookup
    // holds (name order).
    virtual const char* GetDisplayNameForSettings(CNBString& text, CHVLookup* lookup) const;
    // The name shown for the record; the base sets "--Not Set--". Null when
    // the text cannot be set.
    virtual const char* GetDisplayName(CNBString& text) const;
    virtual void WriteHTMLSummary(CNBFile* file, CHVLookup* lookup, int32_t option,
                                  void* userData) const;
    // The record's custom values, owned by the record; null in the base.
    virtual CCustomValueList* GetCustomValueList();
    virtual void ResetLinkState();
    // Takes the link flags of the linked-item record when it names this
    // record; answers whether any changed.
    virtual bool UpdateLinkState(const CLinkedItemInfo& info, int32_t unused);
    // Keeps a copy of the list (null: none); answers whether it differed.
    virtual bool SetLinkAttributes(const CLinkAttributesList* list);
    virtual void GetLinkedItemInfo(CLinkedItemInfo& info, CHVLookup* lookup) const;
    virtual bool HasLinks() const;
    virtual void RemoveCustomFieldValue(const CNBFieldDefinition& definition);
    // The text of the field with a field code (as a record form names it,
    // NUL-terminated); false for a null or empty code.
    virtual bool GetFieldValueAsStringByCode(CHVLookup* lookup, const char* fieldCode,
                                             CNBString& text, const CRecordForm* form) const;
    // True only for tasks.
    virtual bool IsTaskItem() const;
    // Appends each field key the record shows or restricts on that the list
    // lacks (filters, report definitions), so the fields can be marked in use.
    // The base shows none.
    virtual void CollectFieldKeys(CAdvDynamicArray& keys) const;

    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
    }
};

// The test SelectItems puts to each record.
using ItemSelectFn = bool (*)(CItemToZaziz* item, void* value1, void* value2, void* userData);

class CItemToZazizList : public USortedList {
public:
    // Count, then the header fields.
    static constexpr int32_t kHeaderWireBytes = 4 + 2 + 4 + 4 + 4 + 4 + 1 + 2;

    CItemToZazizList(int32_t itemKind, int32_t ownerValue);
    // Destroys the records when the list owns them.
    ~CItemToZazizList() override;
    CItemToZazizList(const CItemToZazizList&) = delete;
    CItemToZazizList& operator=(const CItemToZazizList&) = delete;

    // The base keeps no lookup.
    virtual void SetLookup(CHVLookup* lookup);
    // Inserts in sort order; the list takes the record when it owns records.
    virtual ArrayIndexT AddItem(CItemToZaziz* item);
    // Marks the record deleted; unless keep, removes that pointer (not an
    // equal one) from the list without destroying the record.
    virtual void DeleteItem(CItemToZaziz* item, bool keep);
    // A new empty record of the list's kind; null in the base.
    virtual CItemToZaziz* CreateItem() const;
    // A new empty list of the same class, item kind and owner value.
    virtual std::unique_ptr<CItemToZazizList> CreateEmptyList() const;
    // -1, 0 or 1 for one field; 0 in the base.
    virtual int32_t CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                        const CItemToZaziz* b) const;
    // The records for which test answers true, in list order, in a new
    // non-owning list; null without a test.
    virtual std::unique_ptr<LList> SelectItems(ItemSelectFn test, void* value1, void* value2,
                                               void* userData) const;
    virtual bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Reads the header into the list and adds each record in the receiver's
    // order (the list is not emptied first). False for a missing list (-1)
    // and for a count that is negative or more than the rest of the message
    // can hold; then nothing is read into the list.
    virtual bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    // A missing list is written as the count -1 alone.
    static bool WriteToReqBuffer(const CItemToZazizList* list, CNBReqBuffer& buffer);
    // One record of the list form; lists whose records carry their kind in
    // front override both.
    virtual bool WriteItemToReqBuffer(const CItemToZaziz& item, CNBReqBuffer& buffer) const;
    // Null when the record is refused.
    virtual std::unique_ptr<CItemToZaziz> ReadItemFromReqBuffer(CNBReqBuffer& buffer) const;
    // The fewest wire bytes one record takes, for checking a received count.
    virtual int32_t GetMinItemWireBytes() const { return CItemWithDBRecordId::kMinWireBytes; }

    // By the primary field and direction, then on a tie by the secondary
    // field and direction; field 23456 compares record ids as unsigned
    // numbers, other fields through CompareItemsByField. A list whose fields
    // the class does not compare keeps the order records were added in.
    int32_t CompareValues(ListValue a, ListValue b) const override;

    // Same kind, owner value, primary field and direction, the same records
    // in the same order, owning none; null when no empty list can be made.
    std::unique_ptr<CItemToZazizList> CreateReferenceCopy() const;
    CItemToZaziz* FindItemByRecordIDAndIndex(int32_t id, ArrayIndexT& index) const;
    CItemToZaziz* FindItemByRecordID(int32_t id) const;
    // The first record whose display name equals the text byte for byte.
    CItemToZaziz* FindItemByName(const char* text) const;
    // Sorts by CompareValues with the lookup set, then drops the lookup.
    void SortWithLookup(CHVLookup* lookup);

    // Deletes every record when the list owns them, then forgets them all.
    void RemoveAll();
    CItemToZaziz* GetItemAt(ArrayIndexT index) const { return PtrAt<CItemToZaziz>(index); }
    template <class T>
    T* GetRecordAt(ArrayIndexT index) const {
        return static_cast<T*>(GetItemAt(index));
    }
    ArrayIndexT IndexOfItem(const CItemToZaziz* item) const;

    int16_t GetPrimarySortDirection() const { return m_nPrimarySortDirection; }
    void SetPrimarySortDirection(int16_t direction) { m_nPrimarySortDirection = direction; }
    int32_t GetPrimarySortField() const { return m_nPrimarySortField; }
    void SetPrimarySortField(int32_t field) { m_nPrimarySortField = field; }
    int32_t GetSecondarySortField() const { return m_nSecondarySortField; }
    void SetSecondarySortField(int32_t field) { m_nSecondarySortField = field; }
    int16_t GetSecondarySortDirection() const { return m_nSecondarySortDirection; }
    void SetSecondarySortDirection(int16_t direction) { m_nSecondarySortDirection = direction; }
    int32_t GetOwnerValue() const { return m_nOwnerValue; }
    void SetOwnerValue(int32_t value) { m_nOwnerValue = value; }
    int32_t GetItemKind() const { return m_nItemKind; }
    bool OwnsItems() const { return m_bOwnsItems; }
    void SetOwnsItems(bool owns) { m_bOwnsItems = owns; }

    // The header fields after the count, in wire order.
    template <class Ar>
    void HeaderMembers(Ar& ar) {
        ar.Short(m_nPrimarySortDirection);
        ar.Long(m_nPrimarySortField);
        ar.Long(m_nSecondarySortField);
        ar.Long(m_nOwnerValue);
        ar.Long(m_nItemKind);
        ar.Byte(m_bOwnsItems);
        ar.Short(m_nSecondarySortDirection);
    }

protected:
    int32_t CompareByField(int32_t field, int16_t direction, const CItemToZaziz* a,
                           const CItemToZaziz* b) const;

    int16_t m_nPrimarySortDirection = kSortAscending;
    int32_t m_nPrimarySortField = 0;
    int32_t m_nSecondarySortField = -1;
    int32_t m_nOwnerValue = 0;
    int32_t m_nItemKind = 0;
    bool m_bOwnsItems = true;
    int16_t m_nSecondarySortDirection = 0;
};

class CNBItemToZazizList : public CItemToZazizList {
public:
    CNBItemToZazizList(int32_t itemKind, int32_t ownerValue)
        : CItemToZazizList(itemKind, ownerValue) {}

    // Not owned; the project lookup as its base.
    void SetLookup(CHVLookup* lookup) override { m_pLookup = lookup; }
    CHVLookup* GetLookup() const { return m_pLookup; }
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;

protected:
    CHVLookup* m_pLookup = nullptr;
};
