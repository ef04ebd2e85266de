#pragma once
// The columns of a list window (a field number of the listed record kind and
// a width in pixels) and the choices a settings page offers when editing a
// user's list layouts.
//
//     CColumnAttributeList saved;            // (4, 99), (7, 5)
//     CColumnAttributeList chosen;           // (1, 10), (4, 20)
//     saved.MergeFrom(chosen);               // saved: (1, 10), (4, 99)

#include <cstdint>
#include <memory>

#include "common/archive.h"
#include "common/dropdown_data.h"

class CNBReqBuffer;

class CColumnAttribute {
public:
    // Column id and width.
    static constexpr int32_t kWireBytes = 6;

    CColumnAttribute() = default;
    CColumnAttribute(int32_t columnId, int16_t width) : m_nColumnId(columnId), m_nWidth(width) {}
    virtual ~CColumnAttribute() = default;

    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nColumnId);
        ar.Short(m_nWidth);
    }
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const { return NBWriteMembers(*this, buffer); }
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }

    // A copy made through the wire form; null when none can be made.
    std::unique_ptr<CColumnAttribute> Clone() const;

    int32_t GetColumnId() const { return m_nColumnId; }
    void SetColumnId(int32_t columnId) { m_nColumnId = columnId; }
    int16_t GetWidth() const { return m_nWidth; }
    void SetWidth(int16_t width) { m_nWidth = width; }

private:
    int32_t m_nColumnId = 0;
    int16_t m_nWidth = 0;
};

// Columns in display order, 1-based.
class CColumnAttributeList : public CNBOwnedList<CColumnAttribute> {
public:
    CColumnAttributeList() = default;

    // int32 count, then each column.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Empties the list, then appends what it reads. A count of 0 reads none;
    // -1, any other negative count and one the message cannot hold answer
    // false with the list left empty.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    bool AddColumn(int32_t columnId, int16_t width);
    // Both outputs 0 first; false for index 0 or one past the end.
    bool GetColumnAt(ArrayIndexT index, int32_t& columnId, int16_t& width) const;
    bool ContainsColumn(int32_t columnId) const;
    void RemoveAttribute(ArrayIndexT index) { Delete(index); }
    void EmptyListAndDeleteContents() { DeleteAll(); }
    // Empties this list and appends a copy of every column of the other.
    bool CopyFrom(const CColumnAttributeList& other);
    // Takes the other list's columns and order, keeping the widths of the
    // columns this list already had; the other list gets those widths too.
    bool MergeFrom(CColumnAttributeList& other);

private:
    CColumnAttribute* FindColumn(int32_t columnId) const;
};

// What the server sends with a user or customer for editing that user's list
// settings: the choices of record types, filters, fields and columns.
class CDisplaySettingsDispInfo {
public:
    CDisplaySettingsDispInfo() = default;
    virtual ~CDisplaySettingsDispInfo() = default;
    CDisplaySettingsDispInfo(const CDisplaySettingsDispInfo&) = delete;
    CDisplaySettingsDispInfo& operator=(const CDisplaySettingsDispInfo&) = delete;

    // Empty carriers, id 0, valid.
    void Reset();

    // int32 id, the four carriers, byte valid flag.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Starts from Reset; on a bad or short message answers false reset again.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    template <class Ar>
    bool Members(Ar& ar) {
        ar.Long(m_nId);
        bool ok = ar.List(&m_recordTypes) && ar.List(&m_filters) && ar.List(&m_fields) &&
                  ar.List(&m_columns);
        if (ok) {
            ar.Byte(m_bValid);
        }
        return ok;
    }

    int32_t GetId() const { return m_nId; }
    void SetId(int32_t id) { m_nId = id; }
    bool IsValid() const { return m_bValid; }
    // The server clears it when it could not fill the carriers.
    void SetValid(bool valid) { m_bValid = valid; }
    CNBDropdownData& GetRecordTypes() { return m_recordTypes; }
    CNBDropdownData& GetFilters() { return m_filters; }
    CNBDropdownData& GetFields() { return m_fields; }
    CNBDropdownData& GetColumns() { return m_columns; }

private:
    int32_t m_nId = 0;
    CNBDropdownData m_recordTypes;
    CNBDropdownData m_filters;
    CNBDropdownData m_fields;
    CNBDropdownData m_columns;
    bool m_bValid = true;
};
