#pragma once
// Field security of a security group: per field and setting kind (1 adding
// an issue, 2 existing issues) the access level 1 read-only or 2 hidden. A
// field without an entry is read/write, so level 0 is never kept.
//
// Wire form: int32 slot count, then per slot byte 1 + int32 field + int16
// kind + int16 level, or byte 0 for an empty slot. Reading appends.

#include <cstdint>
#include <memory>

#include "common/l_array.h"

class CNBReqBuffer;

enum : int16_t {
    kFieldSecurityAdd = 1,
    kFieldSecurityEdit = 2,
};

enum : int16_t {
    kFieldAccessReadWrite = 0,
    kFieldAccessReadOnly = 1,
    kFieldAccessHidden = 2,
};

class CFieldSecurity {
public:
    CFieldSecurity() = default;
    CFieldSecurity(int32_t field, int16_t settingKind, int16_t accessLevel)
        : m_nField(field), m_nSettingKind(settingKind), m_nAccessLevel(accessLevel) {}
    virtual ~CFieldSecurity() = default;

    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nField);
        ar.Short(m_nSettingKind);
        ar.Short(m_nAccessLevel);
    }

    // The field key (the field id for the kind's own fields).
    int32_t m_nField = 0;
    int16_t m_nSettingKind = 0;
    int16_t m_nAccessLevel = 0;
};

class CFieldSecurityList {
public:
    CFieldSecurityList() = default;
    virtual ~CFieldSecurityList();
    CFieldSecurityList(const CFieldSecurityList&) = delete;
    CFieldSecurityList& operator=(const CFieldSecurityList&) = delete;

    // The last entry's level for the field and kind; 0 without one.
    int16_t GetAccessLevel(int32_t field, int16_t settingKind) const;
    bool IsHiddenForKind1(int32_t field) const {
        return GetAccessLevel(field, kFieldSecurityAdd) == kFieldAccessHidden;
    }
    // What hides values, fields, report columns and filter restrictions.
    bool IsFieldHidden(int32_t field) const {
        return GetAccessLevel(field, kFieldSecurityEdit) == kFieldAccessHidden;
    }
    // Level 0 removes the entry.
    void SetAccessLevel(int32_t field, int16_t settingKind, int16_t accessLevel);

    // Slots, empty ones included.
    int32_t GetCount() const { return static_cast<int32_t>(m_entries.GetCount()); }
    // 1-based; null for an empty slot or a bad index.
    CFieldSecurity* GetAt(ArrayIndexT index) const {
        return m_entries.PtrAt<CFieldSecurity>(index);
    }

    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Appends the slots read. False, and the list as it was, for a negative
    // count, a count the message cannot hold or a presence byte other than
    // 0 and 1.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    std::unique_ptr<CFieldSecurityList> Clone() const;
    // Empties the list, then copies the other one (null: stays empty).
    void CopyFrom(const CFieldSecurityList* other);
    void DeleteAll();

private:
    // Null pointers are empty slots; the others are owned.
    LList m_entries;
};
