#pragma once
// Security groups. A group carries the rights of its members: the command
// rights (1-142) and workflow events they may not use, field security, the
// default filter and whether members appear in user and customer pop-ups.
// CUserGroupBase is the light form pop-up lists carry.
//
// Wire forms:
//     CUserGroupBase: record part; text name; bytes in user pop-ups, in
//                     customer pop-ups.
//     CUserGroup:     the base form; texts description, notes; the member
//                     ids and the denied commands (each: int32 item size,
//                     int32 count, the items); int32 default filter; byte
//                     only my added; the field security list; the denied
//                     events (as the other arrays).
//
// A group always holds its four owned objects; a reader replaces them with
// what it reads. The "built-in command set" of a project is the set of
// commands that no group denies.

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/nb_string.h"
#include "model/fields/field_security.h"
#include "model/items/tracked_item.h"

class CNBReqBuffer;
class CHVLookup;

class CUserGroupBase : public CItemToZaziz {
public:
    // Record part, the name's count, two flags.
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 4 + 2;

    CUserGroupBase() = default;
    ~CUserGroupBase() override = default;

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CItemToZaziz::Members(ar);
        ar.Text(m_strName);
        ar.Byte(m_bInUserPopups);
        ar.Byte(m_bInCustomerPopups);
    }

    // The name.
    const char* GetDisplayName(CNBString& text) const override;
    [[nodiscard]] std::unique_ptr<CUserGroupBase> CreateCopy() const;
    // Record id, name (case counting) or either pop-up flag differ.
    bool DiffersFrom(const CUserGroupBase& other) const;

    const CNBString& GetName() const { return m_strName; }
    void SetName(const char* text) { m_strName.Assign(text); }
    bool IsInUserPopups() const { return m_bInUserPopups; }
    void SetInUserPopups(bool on) { m_bInUserPopups = on; }
    bool IsInCustomerPopups() const { return m_bInCustomerPopups; }
    void SetInCustomerPopups(bool on) { m_bInCustomerPopups = on; }

protected:
    CNBString m_strName;
    // Members appear in pop-up lists of users.
    bool m_bInUserPopups = true;
    bool m_bInCustomerPopups = false;
};

class CUserGroup : public CUserGroupBase {
public:
    // Group field numbers.
    static constexpr int32_t kFieldName = 1;
    static constexpr int32_t kFieldDescription = 2;
    static constexpr int32_t kFieldInUserPopups = 3;
    static constexpr int32_t kFieldInCustomerPopups = 4;
    static constexpr int32_t kCommandCount = 142;
    // The base, two texts, three arrays (size and count), the filter, the
    // flag, the field security count.
    static constexpr int32_t kMinWireBytes =
        CUserGroupBase::kMinWireBytes + 2 * 4 + 3 * 8 + 4 + 1 + 4;

    CUserGroup();
    ~CUserGroup() override = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    // An array or field security list that the rest of the message cannot
    // hold refuses the group, which is then as new.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;

    template <class Ar>
    void Members(Ar& ar) {
        CUserGroupBase::Members(ar);
        ar.Text(m_strDescription);
        ar.Text(m_strNotes);
        ArrayMember(ar, m_pMemberIds);
        ArrayMember(ar, m_pDeniedCommands);
        ar.Long(m_nDefaultFilterId);
        ar.Byte(m_bOnlyMyAdded);
        if constexpr (Ar::kReading) {
            m_pFieldSecurity = std::make_unique<CFieldSecurityList>();
            if (!m_pFieldSecurity->ReadFromReqBuffer(ar.Buffer())) {
                m_bReadRefused = true;
            }
        } else {
            ar.List(m_pFieldSecurity.get());
        }
        ArrayMember(ar, m_pDeniedEvents);
    }

    // Fields 1, 2 as byte 1 and the text (cut to a width above 3 with
    // "..."); 3, 4 as int32 flags; others byte 0 and false.
    bool WriteFieldValueToReqBuffer(int32_t field, CNBReqBuffer& buffer, int32_t& valueKind,
                                    CHVLookup* lookup, int32_t maxLength) const override;
    [[nodiscard]] std::unique_ptr<CItemToZaziz> Clone() const override;
    // The value through GetFieldValue, its text through the lookup.
    bool GetFieldValueAsString(int32_t field, CNBString& text, CHVLookup* lookup) const override;
    bool GetFieldValue(int32_t field, CNBFieldValue& value, int32_t& valueKind,
                       CHVLookup* lookup) const override;
    // 0 done, 3 empty text, 1 unknown code, 2 invalid value.
    int32_t SetFieldFromImportCode(int32_t code, const CNBString& text) override;
    // Group 1 both pop-up flags, group 3 only my added.
    void ClearFieldGroup(int32_t group) override;

    [[nodiscard]] std::unique_ptr<CUserGroup> CreateCopy() const;
    // Kind 2 and width 0 outside 1-4.
    static int32_t GetFieldValueKind(int32_t field);
    static int32_t GetFieldMaxLength(int32_t field);

    // ---- command rights
    bool IsCommandDenied(int32_t number) const;
    // Appends.
    void DenyCommand(int32_t number);
    // Removes the first occurrence.
    void AllowCommand(int32_t number);
    // Ascending, without repeats.
    void NormalizeDeniedCommands();
    // False when every command of the kind is denied and for a kind that has
    // no commands.
    bool CanAccessItemKind(int32_t kind) const;

    // ---- denied events
    // How many were added (ids already denied are skipped).
    int32_t DenyEvents(const CAdvDynamicArray& ids);
    // True when it was denied and is now removed.
    bool AllowEvent(int32_t id);
    // True when any was removed.
    bool AllowEvents(const CAdvDynamicArray& ids);
    bool IsEventDenied(int32_t id) const;

    // ---- members, most recently added first
    // At the front unless present.
    void AddUserID(int32_t id);
    bool RemoveUserID(int32_t id);
    void ClearUserIDs();
    bool HasUserID(int32_t id) const;

    // Each setter deletes the object it replaces and takes the new one; null
    // leaves an empty one.
    void SetMemberIds(std::unique_ptr<CAdvDynamicArray> ids);
    void SetDeniedCommands(std::unique_ptr<CAdvDynamicArray> ids);
    void SetDeniedEvents(std::unique_ptr<CAdvDynamicArray> ids);
    void SetFieldSecurityList(std::unique_ptr<CFieldSecurityList> list);
    const CAdvDynamicArray& GetMemberIds() const { return *m_pMemberIds; }
    const CAdvDynamicArray& GetDeniedCommands() const { return *m_pDeniedCommands; }
    const CAdvDynamicArray& GetDeniedEvents() const { return *m_pDeniedEvents; }
    CFieldSecurityList& GetFieldSecurityList() { return *m_pFieldSecurity; }
    const CFieldSecurityList& GetFieldSecurityList() const { return *m_pFieldSecurity; }

    const CNBString& GetDescription() const { return m_strDescription; }
    void SetDescription(const char* text) { m_strDescription.Assign(text); }
    const CNBString& GetNotes() const { return m_strNotes; }
    void SetNotes(const char* text) { m_strNotes.Assign(text); }
    int32_t GetDefaultFilterId() const { return m_nDefaultFilterId; }
    void SetDefaultFilterId(int32_t id) { m_nDefaultFilterId = id; }
    bool IsOnlyMyAdded() const { return m_bOnlyMyAdded; }
    void SetOnlyMyAdded(bool on) { m_bOnlyMyAdded = on; }

private:
    // A fresh array replaces the old one on reading.
    template <class Ar>
    void ArrayMember(Ar& ar, std::unique_ptr<CAdvDynamicArray>& array) {
        if constexpr (Ar::kReading) {
            array = std::make_unique<CAdvDynamicArray>(4);
            if (!ReadIdArray(ar.Buffer(), array)) {
                m_bReadRefused = true;
            }
        } else {
            ar.List(array.get());
        }
    }
    // A message that ends before the array, or the missing-array marker,
    // gives an empty array; a block the message cannot hold is refused.
    static bool ReadIdArray(CNBReqBuffer& buffer, std::unique_ptr<CAdvDynamicArray>& array);
    void ResetGroupMembers();

    CNBString m_strDescription;
    CNBString m_strNotes;
    std::unique_ptr<CAdvDynamicArray> m_pMemberIds;
    std::unique_ptr<CAdvDynamicArray> m_pDeniedCommands;
    int32_t m_nDefaultFilterId = 0;
    // Members see only the issues they added.
    bool m_bOnlyMyAdded = false;
    std::unique_ptr<CFieldSecurityList> m_pFieldSecurity;
    std::unique_ptr<CAdvDynamicArray> m_pDeniedEvents;
    bool m_bReadRefused = false;
};

// Used while old projects are converted; the same record under its own type.
class CConversionUserGroup : public CUserGroup {};

class CUserGroupList : public CNBItemToZazizList {
public:
    explicit CUserGroupList(int32_t ownerValue = 0);

    // As CUserList::CompareValues: primary field; on a tie the secondary one
    // when set, else field 1; negated when the primary direction is 2.
    int32_t CompareValues(ListValue a, ListValue b) const override;
    CItemToZaziz* CreateItem() const override;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
    // 1 name, 2 description, 3, 4 the pop-up flags, 23456 record id.
    int32_t CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                const CItemToZaziz* b) const override;
    int32_t GetMinItemWireBytes() const override { return CUserGroup::kMinWireBytes; }

    CUserGroup* GetGroupAt(ArrayIndexT index) const { return GetRecordAt<CUserGroup>(index); }
    // For each group not marked deleted: AllowEvents(ids), and its record id
    // appended to groups (when given) whether or not anything was removed.
    void AllowEventsInAllGroups(const CAdvDynamicArray& ids, CAdvDynamicArray* groups);

    // The list in the form of a CUserGroupBaseList: this list's header with
    // the item kind 'ugrb', then each group's CUserGroupBase part. A missing
    // list as the count -1.
    static bool WriteAsBaseList(const CUserGroupList* list, CNBReqBuffer& buffer);
};

class CUserGroupBaseList : public CNBItemToZazizList {
public:
    explicit CUserGroupBaseList(int32_t ownerValue = 0);

    // As CUserBaseList::CompareValues.
    int32_t CompareValues(ListValue a, ListValue b) const override;
    CItemToZaziz* CreateItem() const override;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
    // 1 name, 3, 4 the pop-up flags, 23456 record id.
    int32_t CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                const CItemToZaziz* b) const override;
    int32_t GetMinItemWireBytes() const override { return CUserGroupBase::kMinWireBytes; }
};

// Shared by the user and group lists: the primary field; on a tie the
// secondary field when one is set, else field 1 when the primary field is
// not 1; negated when the primary direction is 2, a secondary result too.
int32_t NBCompareUserListValues(const CItemToZazizList& list, const CItemToZaziz* a,
                                const CItemToZaziz* b);
