#pragma once
// CNBRecordList: the table behind a list window. One column per shown field
// (field key and value kind) and one row per record; each cell holds the
// record's value in the form its column's value kind asks for.
//
// A cell is typed: a plain 32-bit value, an object the row owns, or an
// object it only points at (borrowed from a cached record, which must outlive
// the list). Ownership therefore goes with the cell, never with a flag read
// at deletion time:
//
//     CNBRecordList list;
//     list.SetRecordType(NBKindCode("dfct"));
//     list.AddColumn(1, 1);                       // id: the value itself
//     list.AddColumn(7, kRecordListKindText);     // summary: a text
//     auto cells = std::make_unique<CNBRecordListCells>();
//     cells->push_back(CNBRecordListCell::FromValue(42));
//     cells->push_back(CNBRecordListCell::Borrow(&cachedSummary));
//     list.AddRow(42, 0, std::move(cells), false, 0, 0);
//
// A row whose owns-cells flag is set must own every object it holds, and in
// 'dfct' and 'task' lists the cells of kinds 16, 21, 42 and 43 are always
// the row's own (AddRow refuses a row that breaks either rule). Rows read
// from a message own everything.
//
// Wire form: int32 column count (-1 for a missing list), per column int32
// field key and int32 value kind; int32 record type, int16 sort order, int32
// primary and secondary sort field; int32 row count, per row int32 record id,
// row value, value, value, int32 cell count and the cells in their column's
// form (an object kind: byte 1 and the object, or byte 0 for none; other
// kinds: the int32 value). The maximum text length is not sent.

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/users/hv_user.h"

class CListWindowAttribute;
class CNBLookup;
struct CNBFieldValue;
class CNBReqBuffer;

// Value kinds whose cells hold objects (the rest hold the value itself).
inline constexpr int32_t kRecordListKindText = 2;
inline constexpr int32_t kRecordListKindDouble = 4;
inline constexpr int32_t kRecordListKindFlag = 5;
inline constexpr int32_t kRecordListKindPhone = 7;
inline constexpr int32_t kRecordListKindStatus = 16;
inline constexpr int32_t kRecordListKindTextDefect = 21;
inline constexpr int32_t kRecordListKindDate = 25;
inline constexpr int32_t kRecordListKindDateTime = 26;
inline constexpr int32_t kRecordListKindPhoneList = 29;
inline constexpr int32_t kRecordListKindIdArray = 42;
inline constexpr int32_t kRecordListKindCustom = 43;

// The phone numbers of one cell: fixed entries of a kind byte and a 33-byte
// number field (the field is not always NUL-terminated).
class CHVPhoneList {
public:
    static constexpr int32_t kNumberBytes = 33;
    struct Entry {
        uint8_t kind = 0;
        char number[kNumberBytes] = {};
    };

    int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }
    // Null outside 1..count.
    const Entry* GetEntry(int32_t index) const;
    // The number's text, up to the first NUL or the whole field.
    CNBString GetNumber(int32_t index) const;
    // The text is cut to the field.
    void Add(uint8_t kind, const char* number, int32_t length = -1);
    void Clear() { m_entries.clear(); }

    // int32 count, then per entry the kind byte and the field as int32 33
    // and 33 bytes.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Replaces the entries; a received number of any length is cut to the
    // field. Refuses (empty) a count or text the message cannot hold.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

private:
    std::vector<Entry> m_entries;
};

// The cell of the issue field Status: the state and the assigned users.
class CNBDefectStatusColumn {
public:
    CNBDefectStatusColumn() : m_assignedTo(4) {}

    int32_t GetStateId() const { return m_nStateId; }
    void SetStateId(int32_t id) { m_nStateId = id; }
    CAdvDynamicArray& GetAssignedTo() { return m_assignedTo; }
    const CAdvDynamicArray& GetAssignedTo() const { return m_assignedTo; }

    template <class Ar>
    bool Members(Ar& ar) {
        ar.Long(m_nStateId);
        return ar.List(&m_assignedTo);
    }
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

private:
    int32_t m_nStateId = 0;
    CAdvDynamicArray m_assignedTo;
};

// The cell of a custom field.
class CNBCustomFieldColumn {
public:
    int32_t GetRecordType() const { return m_nRecordType; }
    void SetRecordType(int32_t type) { m_nRecordType = type; }
    int32_t GetFieldKey() const { return m_nFieldKey; }
    void SetFieldKey(int32_t key) { m_nFieldKey = key; }
    const CNBString& GetValueText() const { return m_strValue; }
    void SetValueText(const char* text) { m_strValue.Assign(text); }

    template <class Ar>
    bool Members(Ar& ar) {
        ar.Long(m_nRecordType);
        ar.Long(m_nFieldKey);
        ar.Text(m_strValue);
        return true;
    }
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

private:
    int32_t m_nRecordType = 0;
    int32_t m_nFieldKey = 0;
    CNBString m_strValue;
};

// What the cell of a column holds, by the column's value kind:
enum class NBCellForm : int32_t {
    kValue,        // any kind not below: the int32 value
    kText,         // 2, 13, 14, 15, 21, 33
    kDouble,       // 4
    kPhone,        // 7, 28
    kStatus,       // 16
    kDate,         // 25
    kDateTime,     // 26
    kPhoneList,    // 29 to 32
    kIdArray,      // 42
    kCustomField,  // 43
};
NBCellForm NBCellFormOfKind(int32_t valueKind);

class CNBRecordListCell {
public:
    // The empty cell of an object kind: byte 0 on the wire.
    CNBRecordListCell() = default;
    CNBRecordListCell(CNBRecordListCell&&) noexcept = default;
    CNBRecordListCell& operator=(CNBRecordListCell&&) noexcept = default;

    static CNBRecordListCell FromValue(int32_t value);
    // Doubles and dates are small and held by value.
    static CNBRecordListCell FromDouble(double value);
    static CNBRecordListCell FromDate(const CHVDate& value);
    static CNBRecordListCell FromDateTime(const CHVDateTime& value);
    // Null gives the empty cell.
    template <class T>
    static CNBRecordListCell Own(std::unique_ptr<T> object) {
        CNBRecordListCell cell;
        if (object) {
            cell.m_content.template emplace<NBHeld<T>>(std::move(object));
        }
        return cell;
    }
    template <class T>
    static CNBRecordListCell Borrow(const T* object) {
        CNBRecordListCell cell;
        if (object) {
            cell.m_content.template emplace<NBHeld<T>>(object);
        }
        return cell;
    }

    bool IsEmpty() const { return m_content.index() == 0; }
    bool IsValue() const { return std::holds_alternative<int32_t>(m_content); }
    // 0 for a cell that holds no value.
    int32_t GetValue() const;
    // 0.0 for a cell that holds no double.
    double GetDouble() const;
    // Null when the cell holds no object of that class.
    const CHVDate* GetDate() const { return std::get_if<CHVDate>(&m_content); }
    const CHVDateTime* GetDateTime() const { return std::get_if<CHVDateTime>(&m_content); }
    template <class T>
    const T* GetObject() const {
        const auto* held = std::get_if<NBHeld<T>>(&m_content);
        return held ? held->Get() : nullptr;
    }
    // True for a borrowed object only; values, doubles and dates are the
    // cell's own.
    bool IsBorrowed() const;
    // Whether the cell's content is what a column of this form holds (the
    // empty cell fits every object form, never the value form).
    bool Fits(NBCellForm form) const;
    // A copy that owns all it holds, so the row can move to another list.
    CNBRecordListCell Clone() const;
    // A copy for a column of the form; a cell that does not fit gives the
    // form's empty cell (the value 0 for the value form).
    CNBRecordListCell CloneFor(NBCellForm form) const;

private:
    // The reader makes each cell's content in place.
    friend class CNBRecordList;

    std::variant<std::monostate, int32_t, double, CHVDate, CHVDateTime, NBHeld<CNBString>,
                 NBHeld<CPhoneNumber>, NBHeld<CNBDefectStatusColumn>, NBHeld<CHVPhoneList>,
                 NBHeld<CAdvDynamicArray>, NBHeld<CNBCustomFieldColumn>>
        m_content;
};

// Polymorphic so that a read list keeps all its rows' cells in one block of
// its own; cells a caller builds use the default allocator.
using CNBRecordListCells = std::pmr::vector<CNBRecordListCell>;

class CNBRecordListColDef {
public:
    CNBRecordListColDef(int32_t fieldKey, int32_t valueKind)
        : m_nFieldKey(fieldKey), m_nValueKind(valueKind) {}

    // Field id in the low 16 bits, the owning record's id in the high 16.
    int32_t m_nFieldKey = 0;
    int32_t m_nValueKind = 0;
};

class CNBRecordListRow {
public:
    bool m_bOwnsCells = false;
    int32_t m_nRecordId = 0;
    int32_t m_nRowValue = 0;
    // Empty for a row without a cell list. Held in the row: a received list
    // makes enough heap blocks for its objects already.
    std::optional<CNBRecordListCells> m_cells;
    int32_t m_nValue1 = 0;
    int32_t m_nValue2 = 0;
};

class CNBRecordList {
public:
    CNBRecordList() = default;
    CNBRecordList(const CNBRecordList&) = delete;
    CNBRecordList& operator=(const CNBRecordList&) = delete;

    int32_t GetRecordType() const { return m_nRecordType; }
    void SetRecordType(int32_t type) { m_nRecordType = type; }
    int16_t GetSortOrder() const { return m_nSortOrder; }
    void SetSortOrder(int16_t order) { m_nSortOrder = order; }
    int32_t GetPrimarySortField() const { return m_nPrimarySortField; }
    void SetPrimarySortField(int32_t key) { m_nPrimarySortField = key; }
    int32_t GetSecondarySortField() const { return m_nSecondarySortField; }
    void SetSecondarySortField(int32_t key) { m_nSecondarySortField = key; }
    // The list window's sort order and its primary and secondary sort fields.
    void SetSortFrom(const CListWindowAttribute& window);
    // Longer texts are cut when written; 0 to 3 means no limit.
    int16_t GetMaxTextLength() const { return m_nMaxTextLength; }
    void SetMaxTextLength(int16_t length) { m_nMaxTextLength = length; }

    int32_t GetColumnCount() const { return static_cast<int32_t>(m_columns.size()); }
    int32_t GetRowCount() const { return static_cast<int32_t>(m_rows.size()); }

    // Nothing when a column with the field key exists.
    void AddColumn(int32_t fieldKey, int32_t valueKind);
    void AppendColumn(int32_t fieldKey, int32_t valueKind);
    // 0 for an index outside 1..count.
    int32_t GetColumnKey(int32_t column) const;
    int32_t GetColumnType(int32_t column) const;
    // Nothing for an index outside 1..count.
    void SetColumnType(int32_t column, int32_t type);

    // The list takes the row and its cells. Refused (false, nothing kept) when
    // the row has more cells than there are columns, a cell does not fit its
    // column's kind, or a cell borrows what the row must own.
    bool AddRow(int32_t recordId, int32_t rowValue, std::unique_ptr<CNBRecordListCells> cells,
                bool ownsCells, int32_t value1, int32_t value2);
    // Room for count rows, grown by half again at least when it must grow;
    // false when the room cannot be had.
    bool ReserveRows(int32_t count);
    // The row at a position (1-based) replaced as AddRow would add it; false,
    // the old row kept, for a position outside the list or a refused row.
    bool ReplaceRow(int32_t row, int32_t recordId, int32_t rowValue,
                    std::unique_ptr<CNBRecordListCells> cells, bool ownsCells, int32_t value1,
                    int32_t value2);
    // Removes the first row with the record id and its cells; false when none has it.
    bool RemoveRowById(int32_t recordId);
    // Removes every row whose record id is among the ids, with its cells;
    // the others keep their order, closed up in place. How many went.
    int32_t RemoveRowsWithIds(const CAdvDynamicArray& ids);
    // Removes every row whose entry is non-zero (entry i for row i + 1), in
    // the same one pass; rows past the entries stay, entries past the rows
    // count for nothing. How many went.
    int32_t RemoveRowsAt(const std::vector<uint8_t>& marked);
    // Puts the rows in the order given: new row i is old row order[i]
    // (0-based). False, nothing moved, unless order is a permutation of the rows.
    bool ReorderRows(std::span<const uint32_t> order);
    // Each out-parameter may be null; false when there is no such row (1-based).
    // Inline: the list's callers ask it once for every row of a long list.
    bool GetRowInfo(int32_t row, int32_t* recordId, int32_t* rowValue,
                    const CNBRecordListCells** cells, int32_t* value1, int32_t* value2) const {
        if (row < 1 || row > GetRowCount()) {
            return false;
        }
        const CNBRecordListRow& r = m_rows[static_cast<size_t>(row - 1)];
        if (recordId) {
            *recordId = r.m_nRecordId;
        }
        if (rowValue) {
            *rowValue = r.m_nRowValue;
        }
        if (cells) {
            *cells = r.m_cells ? &*r.m_cells : nullptr;
        }
        if (value1) {
            *value1 = r.m_nValue1;
        }
        if (value2) {
            *value2 = r.m_nValue2;
        }
        return true;
    }
    // The cell and its column's value kind; false when the row, its cell list,
    // the column or the row's cell for it is missing.
    bool GetCell(int32_t row, int32_t column, const CNBRecordListCell** cell,
                 int32_t* valueKind) const;
    // The 1-based column of the field key, 0 when none has it.
    int32_t FindColumnByKey(int32_t fieldKey) const;
    // The row's cell of the field key's column as a lookup value (texts
    // copied), with the column's value kind; false, the value cleared, when
    // the list has no such column or the row no cell for it.
    bool GetCellValue(int32_t row, int32_t fieldKey, CNBFieldValue& value,
                      int32_t& valueKind) const;
    // Row flag: whether the row owns all its objects.
    bool RowOwnsCells(int32_t row) const;

    // Columns, rows and values back to a new list's. The sort lookup and the
    // text order are the holder's settings and stay.
    void Empty();

    // What the client's sort keeps with the list; none of it is on the wire.
    // The lookup is borrowed.
    const CNBLookup* GetSortLookup() const { return m_pSortLookup; }
    void SetSortLookup(const CNBLookup* lookup) { m_pSortLookup = lookup; }
    // Where the sort found its two columns (1-based, 0 for none) and their
    // value kinds.
    struct SortColumn {
        int32_t position = 0;
        int32_t valueKind = 0;
    };
    const SortColumn& GetPrimarySortColumn() const { return m_primarySortColumn; }
    const SortColumn& GetSecondarySortColumn() const { return m_secondarySortColumn; }
    void SetSortColumns(const SortColumn& primary, const SortColumn& secondary) {
        m_primarySortColumn = primary;
        m_secondarySortColumn = secondary;
    }
    // Set: the values of version custom fields sort in natural order.
    bool UsesNaturalTextOrder() const { return m_bNaturalTextOrder; }
    void SetNaturalTextOrder(bool on) { m_bNaturalTextOrder = on; }

    // What the client's last sort ordered: the leading rows that are still in
    // its order and the settings it sorted by. Rows removed keep the order of
    // the others, rows added go after them, a replaced or reordered row ends
    // it. A sort that finds the same settings places only the rows after them.
    struct SortedHead {
        size_t rows = 0;
        const CNBLookup* lookup = nullptr;
        SortColumn primary;
        SortColumn secondary;
        int16_t order = 0;
        bool natural = false;
    };
    const SortedHead& GetSortedHead() const { return m_sortedHead; }
    void SetSortedHead(const SortedHead& head) { m_sortedHead = head; }
    // The lookup's texts or orders changed: the next sort sorts every row.
    void ForgetSortedOrder() { m_sortedHead.rows = 0; }
    // Moves the rows after the sorted head into it: tail[i] (a 0-based row at
    // or past head) goes after the first before[i] head rows, in the order
    // of tail, before[] not decreasing. The other rows keep their order.
    // False, nothing moved, unless tail names each row past head once.
    bool MergeTailRows(size_t head, std::span<const uint32_t> tail,
                       std::span<const uint32_t> before);

    // False when a cell did not fit its column's kind (set by SetColumnType
    // after the row was added); it is written as the kind's empty form so the
    // message stays readable.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // A missing list is the int32 -1 alone.
    static bool WriteToReqBuffer(const CNBRecordList* list, CNBReqBuffer& buffer);
    // Replaces the whole list. False, and the list left empty, for a missing
    // list, a count the message cannot hold, more cells in a row than
    // columns, an object that does not read, or a short message.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    // The bytes the rows take on the wire, roughly, for sizing a buffer.
    int32_t EstimateWireSize() const;

private:
    // The row AddRow would add, or nothing when it refuses it.
    std::optional<CNBRecordListRow> MakeRow(int32_t recordId, int32_t rowValue,
                                            std::unique_ptr<CNBRecordListCells> cells,
                                            bool ownsCells, int32_t value1, int32_t value2) const;
    static void MoveRow(CNBRecordListRow& to, CNBRecordListRow&& from);
    // Removes the rows (0-based) drop names, the others closing up in their
    // order, in one pass; how many went.
    template <class Drop>
    size_t RemoveRowsIf(const Drop& drop);
    int32_t LimitedTextLength() const;
    bool CellBreaksOwnership(const CNBRecordListCell& cell, int32_t valueKind,
                             bool ownsCells) const;
    bool WriteCell(const CNBRecordListCell& cell, int32_t valueKind, CNBReqBuffer& buffer) const;
    void WriteText(const CNBString& text, CNBReqBuffer& buffer) const;
    // Appends the cell read to the row's cells.
    static bool ReadCell(CNBReqBuffer& buffer, NBCellForm form, CNBRecordListCells& cells);
    bool ReadRows(CNBReqBuffer& buffer);

    std::vector<CNBRecordListColDef> m_columns;
    // The cell lists of rows read from a message: one block rather than one
    // a row. Declared before the rows, which must go first.
    std::optional<std::pmr::monotonic_buffer_resource> m_readCells;
    std::vector<CNBRecordListRow> m_rows;
    int32_t m_nRecordType = 0;
    int16_t m_nSortOrder = 1;
    int32_t m_nPrimarySortField = 0;
    int32_t m_nSecondarySortField = -1;
    int16_t m_nMaxTextLength = 0;
    const CNBLookup* m_pSortLookup = nullptr;
    SortColumn m_primarySortColumn;
    SortColumn m_secondarySortColumn;
    bool m_bNaturalTextOrder = false;
    SortedHead m_sortedHead;
};
