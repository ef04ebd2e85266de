/*
 * Holds a report's rows in memory and turns them into a message and back. Columns give each cell
 * position a field key and a value kind; the kind picks the cell's form, which decides what a cell
 * may hold and how it is laid out on the wire. New rows pass through MakeRow, which checks their
 * cells against the columns, so columns must be set up before rows are added. Row edits keep
 * m_sortedHead in step with the leading rows that stay in order. Reading starts from an emptied
 * list, checks counts against the bytes left, and empties the list again on failure.
 */
#include "model/reports/record_list.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/archive.h"
#include "common/id_set.h"
#include "common/req_buffer.h"
#include "model/items/tracked_item.h"
#include "model/reports/data/list_report_data.h"
#include "model/users/display_settings.h"

namespace {

// The fewest bytes a row or a cell takes on the wire, for checking counts.
constexpr int32_t kMinRecordRowWireBytes = 5 * 4;
// An empty cell is a single flag byte, the smallest case; a plain value takes 4 bytes and no flag.
constexpr int32_t kMinCellWireBytes = 1;
// Field key, then value kind.
constexpr int32_t kColumnWireBytes = 2 * 4;
// A received number may be shorter than the field: kind byte and count.
constexpr int32_t kPhoneEntryWireBytes = 1 + 4;

// What the size estimate counts a text at most.
constexpr int32_t kEstimatedTextBytes = 30;

// A counted text read whole; false for a count the message cannot hold
// (CNBReqBuffer::ReadString would give an empty text and read on).
bool ReadWholeText(CNBReqBuffer& buffer, CNBString& text) {
    const uint8_t* head = buffer.ReadSpan(4);
    // A missing head becomes a count of -1, so a short message and a negative count both end at
    // the same test of the second span.
    const int32_t count = head ? NBLoadWire<int32_t>(head) : -1;
    const uint8_t* bytes = buffer.ReadSpan(count);
    if (!bytes) {
        return false;
    }
    // The target may hold an earlier text, so a zero count has to clear it.
    if (count == 0) {
        text.Empty();
        return true;
    }
    text.AssignBytes(reinterpret_cast<const char*>(bytes), count);
    return true;
}

// Whether the text count `offset` bytes ahead, and the text, lie within the
// message; for records whose member list reads the text itself.
bool TextAheadFits(const CNBReqBuffer& buffer, int32_t offset) {
    // The count itself needs 4 bytes after the offset, and it must be known to be there before it
    // is loaded. The position does not move, so the caller can still read the record from its
    // start.
    if (!buffer.CanHold(1, offset + 4)) {
        return false;
    }
    const int32_t count = NBLoadWire<int32_t>(buffer.GetData() + buffer.GetPosition() + offset);
    // The count is compared with what is left instead of being added to the offset, as a huge
    // count would overflow the sum. With 30 bytes remaining and an offset of 8, a count up to 18
    // passes.
    return count >= 0 && count <= buffer.GetRemaining() - offset - 4;
}

}  // namespace

// --- CHVPhoneList ------------------------------------------------------------

const CHVPhoneList::Entry* CHVPhoneList::GetEntry(int32_t index) const {
    // Entries are numbered from 1 to GetCount(); an index outside gives null, which GetNumber
    // turns into an empty text.
    if (index < 1 || index > GetCount()) {
        return nullptr;
    }
    return &m_entries[static_cast<size_t>(index - 1)];
}

CNBString CHVPhoneList::GetNumber(int32_t index) const {
    const Entry* entry = GetEntry(index);
    if (!entry) {
        return CNBString();
    }
    // A number that fills the whole field has no closing zero, so the search stops at kNumberBytes
    // and the full field is then the length. A plain strlen could run on into the next entry.
    const void* end = std::memchr(entry->number, 0, kNumberBytes);
    const auto length =
        end ? static_cast<int32_t>(static_cast<const char*>(end) - entry->number) : kNumberBytes;
    return CNBString(entry->number, length);
}

// A negative length means the number ends at a zero byte. A number longer than the field is cut to
// kNumberBytes, and a null one still adds an entry with its kind.
void CHVPhoneList::Add(uint8_t kind, const char* number, int32_t length) {
    Entry entry;
    entry.kind = kind;
    if (number) {
        const size_t n = length < 0 ? std::strlen(number) : static_cast<size_t>(length);
        std::memcpy(entry.number, number, std::min<size_t>(n, kNumberBytes));
    }
    m_entries.push_back(entry);
}

bool CHVPhoneList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(GetCount());
    for (const Entry& entry : m_entries) {
        buffer.WriteByte(entry.kind);
        // The whole fixed field goes out, with the bytes behind a short number too. The reader
        // takes any length, so it does not depend on this size.
        buffer.AppendCounted(entry.number, kNumberBytes);
    }
    return true;
}

// Replaces the entries held before. On failure the list is left empty, not partly filled.
bool CHVPhoneList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    m_entries.clear();
    const int32_t count = buffer.ReadLong();
    // Tested before the reserve, so that a false count cannot ask for more memory than the message
    // could fill: each entry takes at least 5 bytes, so 100 remaining bytes allow no more than 20
    // entries.
    if (!buffer.CanHold(count, kPhoneEntryWireBytes)) {
        return false;
    }
    m_entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // A long number may leave too few bytes for the entries after it.
        const uint8_t* head = buffer.ReadSpan(kPhoneEntryWireBytes);
        const int32_t length = head ? NBLoadWire<int32_t>(head + 1) : -1;
        // The span covers the full length sent, even where only kNumberBytes of it are kept below.
        // That leaves the position at the next entry's kind byte.
        const uint8_t* number = buffer.ReadSpan(length);
        if (!number) {
            m_entries.clear();
            return false;
        }
        Entry& entry = m_entries.emplace_back();
        entry.kind = head[0];
        std::memcpy(entry.number, number, static_cast<size_t>(std::min(length, kNumberBytes)));
    }
    return true;
}

// --- CNBDefectStatusColumn and CNBCustomFieldColumn -------------------------

bool CNBDefectStatusColumn::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    CNBArchiveWriter writer(buffer);
    // Members() is shared with the reader, so it cannot be const.
    return const_cast<CNBDefectStatusColumn&>(*this).Members(writer);
}

// The 4 bytes are only the least the record needs. Members() may want more, so the reader's own
// state is asked as well after it returns.
bool CNBDefectStatusColumn::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    if (!buffer.CanHold(1, 4)) {
        return false;
    }
    CNBArchiveReader reader(buffer);
    return Members(reader) && reader.Ok();
}

bool CNBCustomFieldColumn::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    CNBArchiveWriter writer(buffer);
    return const_cast<CNBCustomFieldColumn&>(*this).Members(writer);
}

// Members() reads the text by itself, so the text's count is checked ahead, 8 bytes on, while the
// position still stands at the record's start.
bool CNBCustomFieldColumn::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    // The record type and field key come before the text.
    if (!TextAheadFits(buffer, 8)) {
        return false;
    }
    CNBArchiveReader reader(buffer);
    return Members(reader) && reader.Ok();
}

// --- cells -------------------------------------------------------------------

NBCellForm NBCellFormOfKind(int32_t valueKind) {
    switch (valueKind) {
        case 2:
        case 13:
        case 14:
        case 15:
        case 21:
        case 33:
            return NBCellForm::kText;
        case 4:
            return NBCellForm::kDouble;
        case 7:
        case 28:
            return NBCellForm::kPhone;
        case 16:
            return NBCellForm::kStatus;
        case 25:
            return NBCellForm::kDate;
        case 26:
            return NBCellForm::kDateTime;
        case 29:
        case 30:
        case 31:
        case 32:
            return NBCellForm::kPhoneList;
        case 42:
            return NBCellForm::kIdArray;
        case 43:
            return NBCellForm::kCustomField;
        default:
            return NBCellForm::kValue;
    }
}

CNBRecordListCell CNBRecordListCell::FromValue(int32_t value) {
    CNBRecordListCell cell;
    cell.m_content.emplace<int32_t>(value);
    return cell;
}

CNBRecordListCell CNBRecordListCell::FromDouble(double value) {
    CNBRecordListCell cell;
    cell.m_content.emplace<double>(value);
    return cell;
}

CNBRecordListCell CNBRecordListCell::FromDate(const CHVDate& value) {
    CNBRecordListCell cell;
    cell.m_content.emplace<CHVDate>(value);
    return cell;
}

CNBRecordListCell CNBRecordListCell::FromDateTime(const CHVDateTime& value) {
    CNBRecordListCell cell;
    cell.m_content.emplace<CHVDateTime>(value);
    return cell;
}

// A cell that holds something else reads as 0. WriteCell relies on this to put 4 bytes in place
// even for a cell that does not fit its column.
int32_t CNBRecordListCell::GetValue() const {
    const auto* value = std::get_if<int32_t>(&m_content);
    return value ? *value : 0;
}

// As with GetValue, another content gives 0.0 and no exception.
double CNBRecordListCell::GetDouble() const {
    const auto* value = std::get_if<double>(&m_content);
    return value ? *value : 0.0;
}

// Only contents that have an IsOwned() can be borrowed. Numbers, dates and the empty cell lie in
// the cell itself and fall to the other branch, so a new held type is covered once it offers
// IsOwned().
bool CNBRecordListCell::IsBorrowed() const {
    return std::visit(
        [](const auto& held) {
            if constexpr (requires { held.IsOwned(); }) {
                return !held.IsOwned();
            } else {
                return false;
            }
        },
        m_content);
}

// A value column needs an actual number, since its wire form has no flag to say "empty". In the
// other forms an empty cell fits, and otherwise the content must be exactly the type of that form.
bool CNBRecordListCell::Fits(NBCellForm form) const {
    if (form == NBCellForm::kValue) {
        return IsValue();
    }
    if (IsEmpty()) {
        return true;
    }
    switch (form) {
        case NBCellForm::kText:
            return GetObject<CNBString>() != nullptr;
        case NBCellForm::kDouble:
            return std::holds_alternative<double>(m_content);
        case NBCellForm::kPhone:
            return GetObject<CPhoneNumber>() != nullptr;
        case NBCellForm::kStatus:
            return GetObject<CNBDefectStatusColumn>() != nullptr;
        case NBCellForm::kDate:
            return GetDate() != nullptr;
        case NBCellForm::kDateTime:
            return GetDateTime() != nullptr;
        case NBCellForm::kPhoneList:
            return GetObject<CHVPhoneList>() != nullptr;
        case NBCellForm::kIdArray:
            return GetObject<CAdvDynamicArray>() != nullptr;
        case NBCellForm::kCustomField:
            return GetObject<CNBCustomFieldColumn>() != nullptr;
        case NBCellForm::kValue:
            break;
    }
    return false;
}

// Tries each type in turn and copies the object itself, so the copy of a borrowed cell owns its
// content and no longer depends on the source. A new content type needs its own branch here, or it
// would reach the last line and turn into the number 0.0.
CNBRecordListCell CNBRecordListCell::Clone() const {
    if (IsValue()) {
        return FromValue(GetValue());
    }
    if (const CHVDate* date = GetDate()) {
        return FromDate(*date);
    }
    if (const CHVDateTime* date = GetDateTime()) {
        return FromDateTime(*date);
    }
    if (const auto* text = GetObject<CNBString>()) {
        return Own(std::make_unique<CNBString>(*text));
    }
    if (const auto* phone = GetObject<CPhoneNumber>()) {
        auto copy = std::make_unique<CPhoneNumber>();
        copy->SetType(phone->GetType());
        copy->SetText(phone->GetText().GetText());
        return Own(std::move(copy));
    }
    if (const auto* status = GetObject<CNBDefectStatusColumn>()) {
        auto copy = std::make_unique<CNBDefectStatusColumn>();
        copy->SetStateId(status->GetStateId());
        copy->GetAssignedTo().CopyFrom(status->GetAssignedTo());
        return Own(std::move(copy));
    }
    if (const auto* phones = GetObject<CHVPhoneList>()) {
        return Own(std::make_unique<CHVPhoneList>(*phones));
    }
    if (const auto* ids = GetObject<CAdvDynamicArray>()) {
        auto copy = std::make_unique<CAdvDynamicArray>(4);
        copy->CopyFrom(*ids);
        return Own(std::move(copy));
    }
    if (const auto* custom = GetObject<CNBCustomFieldColumn>()) {
        return Own(std::make_unique<CNBCustomFieldColumn>(*custom));
    }
    // With the empty cell ruled out here, a double is the one content left for the last line.
    if (IsEmpty()) {
        return CNBRecordListCell();
    }
    return FromDouble(GetDouble());
}

// The result fits the given form in each case, so it can go into a column of that form. A text
// cloned for a value column becomes 0; a number cloned for a text column becomes an empty cell.
CNBRecordListCell CNBRecordListCell::CloneFor(NBCellForm form) const {
    if (Fits(form)) {
        return Clone();
    }
    return form == NBCellForm::kValue ? FromValue(0) : CNBRecordListCell();
}

// --- columns and rows ------------------------------------------------------

void CNBRecordList::SetSortFrom(const CListWindowAttribute& window) {
    m_nSortOrder = window.GetSortOrder();
    m_nPrimarySortField = window.GetPrimarySortField();
    m_nSecondarySortField = window.GetSecondarySortField();
}

// A key already present keeps its first kind and its place; the new kind is ignored.
void CNBRecordList::AddColumn(int32_t fieldKey, int32_t valueKind) {
    for (const CNBRecordListColDef& column : m_columns) {
        if (column.m_nFieldKey == fieldKey) {
            return;
        }
    }
    AppendColumn(fieldKey, valueKind);
}

// Adds without looking for the key. Reading needs this: cells are matched to columns by position,
// so leaving out a repeated key would shift the cells after it to the wrong kinds.
void CNBRecordList::AppendColumn(int32_t fieldKey, int32_t valueKind) {
    m_columns.emplace_back(fieldKey, valueKind);
}

// Columns are numbered from 1. A number out of range gives 0, as in GetColumnType.
int32_t CNBRecordList::GetColumnKey(int32_t column) const {
    if (column < 1 || column > GetColumnCount()) {
        return 0;
    }
    return m_columns[static_cast<size_t>(column - 1)].m_nFieldKey;
}

int32_t CNBRecordList::GetColumnType(int32_t column) const {
    if (column < 1 || column > GetColumnCount()) {
        return 0;
    }
    return m_columns[static_cast<size_t>(column - 1)].m_nValueKind;
}

// Cells already in the rows are not converted. Those that no longer fit the new kind are caught by
// WriteCell when the list is written.
void CNBRecordList::SetColumnType(int32_t column, int32_t type) {
    if (column >= 1 && column <= GetColumnCount()) {
        m_columns[static_cast<size_t>(column - 1)].m_nValueKind = type;
    }
}

bool CNBRecordList::CellBreaksOwnership(const CNBRecordListCell& cell, int32_t valueKind,
                                        bool ownsCells) const {
    if (!cell.IsBorrowed()) {
        return false;
    }
    // A row that owns its cells may not hold a borrowed one at all. Otherwise borrowing is
    // allowed, except for the kinds below in defect and task lists.
    if (ownsCells) {
        return true;
    }
    // The issue and task classes make these objects for the query alone.
    const bool madeForQuery = m_nRecordType == kItemKindDefect || m_nRecordType == kItemKindTask;
    return madeForQuery &&
           (valueKind == 16 || valueKind == 21 || valueKind == 42 || valueKind == 43);
}

// Takes the cells over, so a refused row destroys them. A row may have fewer cells than there are
// columns, or none, but not more, as each cell is judged by the column at its position. With three
// columns, two cells are checked against the first two kinds.
std::optional<CNBRecordListRow> CNBRecordList::MakeRow(int32_t recordId, int32_t rowValue,
                                                       std::unique_ptr<CNBRecordListCells> cells,
                                                       bool ownsCells, int32_t value1,
                                                       int32_t value2) const {
    if (cells) {
        if (cells->size() > m_columns.size()) {
            return std::nullopt;
        }
        for (size_t i = 0; i < cells->size(); ++i) {
            const int32_t kind = m_columns[i].m_nValueKind;
            const CNBRecordListCell& cell = (*cells)[i];
            if (!cell.Fits(NBCellFormOfKind(kind)) || CellBreaksOwnership(cell, kind, ownsCells)) {
                return std::nullopt;
            }
        }
    }
    std::optional<CNBRecordListRow> row(std::in_place);
    row->m_bOwnsCells = ownsCells;
    row->m_nRecordId = recordId;
    row->m_nRowValue = rowValue;
    if (cells) {
        row->m_cells.emplace(std::move(*cells));
    }
    row->m_nValue1 = value1;
    row->m_nValue2 = value2;
    return row;
}

// The new row goes behind the others, so the sorted head stays as it is. False means that the
// cells were refused or that memory ran out while adding; the list then keeps the rows it had.
bool CNBRecordList::AddRow(int32_t recordId, int32_t rowValue,
                           std::unique_ptr<CNBRecordListCells> cells, bool ownsCells,
                           int32_t value1, int32_t value2) {
    std::optional<CNBRecordListRow> row =
        MakeRow(recordId, rowValue, std::move(cells), ownsCells, value1, value2);
    if (!row) {
        return false;
    }
    try {
        m_rows.push_back(std::move(*row));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CNBRecordList::MoveRow(CNBRecordListRow& to, CNBRecordListRow&& from) {
    // Emptied first, so the cells move as one block even where the two rows'
    // cell lists come from different allocators (assigning would copy them
    // one by one into the old row's).
    to.m_cells.reset();
    to = std::move(from);
}

bool CNBRecordList::ReplaceRow(int32_t row, int32_t recordId, int32_t rowValue,
                               std::unique_ptr<CNBRecordListCells> cells, bool ownsCells,
                               int32_t value1, int32_t value2) {
    // Checked before MakeRow; the cells are given up on this path too, as they were passed in by
    // ownership.
    if (row < 1 || row > GetRowCount()) {
        return false;
    }
    std::optional<CNBRecordListRow> made =
        MakeRow(recordId, rowValue, std::move(cells), ownsCells, value1, value2);
    if (!made) {
        return false;
    }
    MoveRow(m_rows[static_cast<size_t>(row - 1)], std::move(*made));
    // The new row may break the order from its place on, so only the rows before it still count as
    // sorted. Replacing row 5 with a sorted head of 10 leaves 4; replacing row 12 leaves 10.
    m_sortedHead.rows = std::min(m_sortedHead.rows, static_cast<size_t>(row - 1));
    return true;
}

template <class Drop>
size_t CNBRecordList::RemoveRowsIf(const Drop& drop) {
    // Kept rows close up in place, in the one pass that picks them. MoveRow
    // empties the cell list it overwrites first: the cell lists of read rows
    // live in the list's block, those of rows added later do not, and
    // assigning one to the other would copy the cells into the block (which
    // never frees).
    const size_t head = m_sortedHead.rows;
    size_t keptHead = 0;
    size_t to = 0;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        // The test gets the row's old index and runs before anything is moved onto that row, since
        // `to` never passes `r`. A test may therefore look into m_rows[r], as RemoveRowsWithIds
        // does.
        if (drop(r)) {
            continue;
        }
        // Taking rows out of a sorted run leaves it sorted, so the head only shrinks by the rows
        // dropped from it. With a head of 3 and rows 1 and 4 (from 0) dropped out of 5, the new
        // head is 2.
        if (r < head) {
            ++keptHead;
        }
        // Until the first dropped row, both indexes are equal. Moving a row onto itself would
        // empty its cells first, as MoveRow resets the target.
        if (to != r) {
            MoveRow(m_rows[to], std::move(m_rows[r]));
        }
        ++to;
    }
    const size_t dropped = m_rows.size() - to;
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(to), m_rows.end());
    m_sortedHead.rows = keptHead;
    return dropped;
}

// Removes the first row with this id; a later row with the same id stays. RemoveRowsWithIds takes
// out every match.
bool CNBRecordList::RemoveRowById(int32_t recordId) {
    const auto found = std::find_if(m_rows.begin(), m_rows.end(), [recordId](const auto& row) {
        return row.m_nRecordId == recordId;
    });
    if (found == m_rows.end()) {
        return false;
    }
    const auto at = static_cast<size_t>(found - m_rows.begin());
    RemoveRowsIf([at](size_t r) { return r == at; });
    return true;
}

int32_t CNBRecordList::RemoveRowsWithIds(const CAdvDynamicArray& ids) {
    if (ids.GetCount() == 0 || m_rows.empty()) {
        return 0;
    }
    // The ids go into a set once, so that each row needs a lookup there and not a walk through the
    // array.
    const CNBIdSet named(ids);
    return static_cast<int32_t>(
        RemoveRowsIf([&](size_t r) { return named.Contains(m_rows[r].m_nRecordId); }));
}

// Marks go by row index from 0. Rows beyond the end of a shorter mark list are kept.
int32_t CNBRecordList::RemoveRowsAt(const std::vector<uint8_t>& marked) {
    return static_cast<int32_t>(
        RemoveRowsIf([&](size_t r) { return r < marked.size() && marked[r] != 0; }));
}

// `order` names, for each new place, the old index of the row that goes there: {2, 0, 1} turns A B
// C into C A B.
bool CNBRecordList::ReorderRows(std::span<const uint32_t> order) {
    if (order.size() != m_rows.size()) {
        return false;
    }
    // The order must name each row exactly once. A repeated index would take a row already moved
    // out and lose another, so all of it is checked before the first move, and a refusal leaves
    // the rows untouched.
    std::vector<bool> seen(order.size(), false);
    for (uint32_t from : order) {
        if (from >= order.size() || seen[from]) {
            return false;
        }
        seen[from] = true;
    }
    // Gathered into a new vector: the writes go in order and the reads,
    // scattered over the old one, are asked for a few rows ahead.
    constexpr size_t kAhead = 8;
    std::vector<CNBRecordListRow> sorted;
    sorted.reserve(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // Near the end there is no entry kAhead places on, so the lookahead stops there.
        if (i + kAhead < order.size()) {
            __builtin_prefetch(&m_rows[order[i + kAhead]]);
        }
        sorted.push_back(std::move(m_rows[order[i]]));
    }
    m_rows.swap(sorted);
    // The new order is the caller's, and nothing here tells whether it is the one the head was
    // counted for.
    m_sortedHead.rows = 0;
    return true;
}

// Merges the rows from index `head` on into those before it. `tail` lists their indexes in the
// wanted order, and before[i] is the number of head rows that stay in front of tail[i]. With A B C
// as head, D E behind, tail {4, 3} and before {1, 3}, the result is A E B C D.
bool CNBRecordList::MergeTailRows(size_t head, std::span<const uint32_t> tail,
                                  std::span<const uint32_t> before) {
    if (head > m_rows.size() || tail.size() != m_rows.size() - head ||
        before.size() != tail.size()) {
        return false;
    }
    std::vector<bool> seen(tail.size(), false);
    // `before` may not decrease or exceed `head`. The backward walk below only steps down through
    // the head rows, so an unordered entry would end up in the wrong place.
    uint32_t least = 0;
    for (size_t i = 0; i < tail.size(); ++i) {
        if (tail[i] < head || tail[i] >= m_rows.size() || seen[tail[i] - head] ||
            before[i] < least || before[i] > head) {
            return false;
        }
        seen[tail[i] - head] = true;
        least = before[i];
    }
    // Tail rows are set aside first, because their old places are where the shifted head rows go.
    std::vector<CNBRecordListRow> moving;
    moving.reserve(tail.size());
    for (const uint32_t row : tail) {
        moving.push_back(std::move(m_rows[row]));
    }
    // From the end: each head row moves up by the tail rows that go before
    // it, and only the rows from the first placed one on move at all.
    size_t to = m_rows.size();
    size_t from = head;
    for (size_t i = tail.size(); i-- > 0;) {
        // While tail rows are still to be placed, `to` stays above `from`, so no row is
        // overwritten before it has moved. In the example D goes to place 4, C to 3, B to 2 and E
        // to 1, and A is not touched.
        while (from > before[i]) {
            MoveRow(m_rows[--to], std::move(m_rows[--from]));
        }
        MoveRow(m_rows[--to], std::move(moving[i]));
    }
    return true;
}

bool CNBRecordList::ReserveRows(int32_t count) {
    if (count < 0) {
        return false;
    }
    const auto wanted = static_cast<size_t>(count);
    if (wanted <= m_rows.capacity()) {
        return true;
    }
    // Half again at least, so that rows appended a batch at a time are not
    // all moved for every batch; exactly what was asked when that is too much.
    const size_t roomy = std::max(wanted, m_rows.capacity() + m_rows.capacity() / 2);
    for (const size_t rows : {roomy, wanted}) {
        try {
            m_rows.reserve(rows);
            return true;
        } catch (const std::exception&) {
        }
    }
    return false;
}

// Row and column count from 1. A row may have fewer cells than the list has columns, so both
// limits are tested. Either output may be null, and neither is set on failure. The cell pointer
// leads into the list and lasts only while that row's cells stay in place.
bool CNBRecordList::GetCell(int32_t row, int32_t column, const CNBRecordListCell** cell,
                            int32_t* valueKind) const {
    const CNBRecordListCells* cells = nullptr;
    if (!GetRowInfo(row, nullptr, nullptr, &cells, nullptr, nullptr) || !cells || column < 1 ||
        column > GetColumnCount() || static_cast<size_t>(column) > cells->size()) {
        return false;
    }
    if (cell) {
        *cell = &(*cells)[static_cast<size_t>(column - 1)];
    }
    if (valueKind) {
        *valueKind = m_columns[static_cast<size_t>(column - 1)].m_nValueKind;
    }
    return true;
}

// Returns a column number from 1, which leaves 0 free for "not found". Where a key occurs twice,
// the first column wins.
int32_t CNBRecordList::FindColumnByKey(int32_t fieldKey) const {
    for (size_t column = 0; column < m_columns.size(); ++column) {
        if (m_columns[column].m_nFieldKey == fieldKey) {
            return static_cast<int32_t>(column + 1);
        }
    }
    return 0;
}

bool CNBRecordList::GetCellValue(int32_t row, int32_t fieldKey, CNBFieldValue& value,
                                 int32_t& valueKind) const {
    // Cleared before the lookup, so a failed call leaves no earlier value behind; valueKind is
    // then left as the caller had it.
    value.Clear();
    const CNBRecordListCell* cell = nullptr;
    const int32_t column = FindColumnByKey(fieldKey);
    if (column == 0 || !GetCell(row, column, &cell, &valueKind)) {
        return false;
    }
    CNBItemListReportData::CellToFieldValue(*cell, valueKind, value);
    return true;
}

bool CNBRecordList::RowOwnsCells(int32_t row) const {
    return row >= 1 && row <= GetRowCount() && m_rows[static_cast<size_t>(row - 1)].m_bOwnsCells;
}

void CNBRecordList::Empty() {
    // Rows go first: their cells may point at nothing else, but they are
    // described by the columns.
    m_rows.clear();
    // The cell lists of read rows lie in this block, so it may go only after the rows have been
    // destroyed. The limit m_nMaxTextLength is not reset here and outlasts the content.
    m_readCells.reset();
    m_columns.clear();
    m_nRecordType = 0;
    m_nSortOrder = 1;
    m_nPrimarySortField = 0;
    m_nSecondarySortField = -1;
    m_primarySortColumn = SortColumn();
    m_secondarySortColumn = SortColumn();
    m_sortedHead = SortedHead();
}

// --- wire form ---------------------------------------------------------------

int32_t CNBRecordList::LimitedTextLength() const {
    // A limit must leave room for the three dots and at least one byte of text, so 4 is the
    // smallest that counts; 3 and below mean no limit.
    return m_nMaxTextLength > 3 ? m_nMaxTextLength : 0;
}

void CNBRecordList::WriteText(const CNBString& text, CNBReqBuffer& buffer) const {
    const int32_t limit = LimitedTextLength();
    const int32_t length = text.GetLength();
    if (limit == 0 || length <= limit) {
        buffer.WriteNBString(text);
        return;
    }
    // The count includes the dots. With a limit of 10, a text of 25 goes out as count 10, its
    // first 7 bytes and "...", which the reader takes as an ordinary text.
    buffer.WriteLong(limit);
    buffer.AppendBytes(text.GetText(), limit - 3);
    buffer.AppendBytes("...", 3);
}

bool CNBRecordList::WriteCell(const CNBRecordListCell& cell, int32_t valueKind,
                              CNBReqBuffer& buffer) const {
    const NBCellForm form = NBCellFormOfKind(valueKind);
    if (form == NBCellForm::kValue) {
        // No flag byte here. A cell that is not a number still writes its 4 bytes, as 0, and only
        // the result tells of it.
        buffer.WriteLong(cell.GetValue());
        return cell.IsValue();
    }
    // A cell of the wrong type is sent as empty, which keeps the message readable for the cells
    // after it. False is returned for that case alone, not for a cell that really is empty.
    if (cell.IsEmpty() || !cell.Fits(form)) {
        buffer.WriteByte(0);
        return cell.IsEmpty();
    }
    buffer.WriteByte(1);
    switch (form) {
        case NBCellForm::kText:
            WriteText(*cell.GetObject<CNBString>(), buffer);
            break;
        case NBCellForm::kDouble:
            buffer.WriteDouble(cell.GetDouble());
            break;
        case NBCellForm::kPhone:
            cell.GetObject<CPhoneNumber>()->WriteMembersToReqBuffer(buffer);
            break;
        case NBCellForm::kStatus:
            cell.GetObject<CNBDefectStatusColumn>()->WriteToReqBuffer(buffer);
            break;
        case NBCellForm::kDate:
            buffer.WriteDateTime(*cell.GetDate());
            break;
        case NBCellForm::kDateTime:
            buffer.WriteDateTime(*cell.GetDateTime());
            break;
        case NBCellForm::kPhoneList:
            cell.GetObject<CHVPhoneList>()->WriteToReqBuffer(buffer);
            break;
        case NBCellForm::kIdArray:
            cell.GetObject<CAdvDynamicArray>()->WriteToReqBuffer(buffer);
            break;
        case NBCellForm::kCustomField:
            cell.GetObject<CNBCustomFieldColumn>()->WriteToReqBuffer(buffer);
            break;
        case NBCellForm::kValue:
            break;
    }
    return true;
}

bool CNBRecordList::WriteToReqBuffer(const CNBRecordList* list, CNBReqBuffer& buffer) {
    if (!list) {
        // Stands where the column count would, so that no list differs from an empty list, which
        // writes 0 there.
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

bool CNBRecordList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(GetColumnCount());
    for (const CNBRecordListColDef& column : m_columns) {
        buffer.WriteLong(column.m_nFieldKey);
        buffer.WriteLong(column.m_nValueKind);
    }
    buffer.WriteLong(m_nRecordType);
    buffer.WriteShort(m_nSortOrder);
    buffer.WriteLong(m_nPrimarySortField);
    buffer.WriteLong(m_nSecondarySortField);
    buffer.WriteLong(GetRowCount());
    bool ok = true;
    for (const CNBRecordListRow& row : m_rows) {
        buffer.WriteLong(row.m_nRecordId);
        buffer.WriteLong(row.m_nRowValue);
        buffer.WriteLong(row.m_nValue1);
        buffer.WriteLong(row.m_nValue2);
        if (!row.m_cells) {
            // Reads back as a row with an empty cell list, since the reader makes a list for each
            // row.
            buffer.WriteLong(0);
            continue;
        }
        // AddRow keeps cells within the columns; the test stays for safety.
        const size_t count = std::min(row.m_cells->size(), m_columns.size());
        buffer.WriteLong(static_cast<int32_t>(count));
        for (size_t i = 0; i < count; ++i) {
            // WriteCell stands before `&& ok` so that it still runs after an earlier failure.
            // Skipping it would leave fewer cells than the count just written.
            ok = WriteCell((*row.m_cells)[i], m_columns[i].m_nValueKind, buffer) && ok;
        }
    }
    return ok;
}

// Appends one cell and fills it from the message. False can leave an incomplete cell behind, which
// is acceptable only because ReadFromReqBuffer empties the list.
bool CNBRecordList::ReadCell(CNBReqBuffer& buffer, NBCellForm form, CNBRecordListCells& cells) {
    if (form == NBCellForm::kValue) {
        const uint8_t* value = buffer.ReadSpan(4);
        if (!value) {
            return false;
        }
        cells.emplace_back().m_content.emplace<int32_t>(NBLoadWire<int32_t>(value));
        return true;
    }
    const uint8_t* flag = buffer.ReadSpan(1);
    if (!flag) {
        return false;
    }
    auto& content = cells.emplace_back().m_content;
    // The cell was already appended and stays empty; later cells keep their positions.
    if (*flag == 0) {
        return true;
    }
    // Each object is made where the cell keeps it; a refused read empties the
    // whole list, so a half-read object goes with it.
    auto make = [&content]<class T, class... Args>(std::in_place_type_t<T>, Args... args) -> T& {
        return content.template emplace<NBHeld<T>>().Make(args...);
    };
    switch (form) {
        case NBCellForm::kText:
            return ReadWholeText(buffer, make(std::in_place_type<CNBString>));
        case NBCellForm::kDouble: {
            const uint8_t* value = buffer.ReadSpan(8);
            if (!value) {
                return false;
            }
            content.emplace<double>(NBLoadWire<double>(value));
            return true;
        }
        // The minimum size includes the text's own 4-byte count, so taking 4 off gives the offset
        // of that count.
        case NBCellForm::kPhone:
            // The text is the number's last member.
            return TextAheadFits(buffer, CPhoneNumber::kMinWireBytes - 4) &&
                   make(std::in_place_type<CPhoneNumber>).ReadMembersFromReqBuffer(buffer);
        case NBCellForm::kStatus:
            return make(std::in_place_type<CNBDefectStatusColumn>).ReadFromReqBuffer(buffer);
        case NBCellForm::kDate:
            return content.emplace<CHVDate>().ReadFromReqBuffer(buffer);
        case NBCellForm::kDateTime:
            return content.emplace<CHVDateTime>().ReadFromReqBuffer(buffer);
        case NBCellForm::kPhoneList:
            return make(std::in_place_type<CHVPhoneList>).ReadFromReqBuffer(buffer);
        case NBCellForm::kIdArray:
            return make(std::in_place_type<CAdvDynamicArray>, 4u).ReadFromReqBuffer(buffer);
        case NBCellForm::kCustomField:
            return make(std::in_place_type<CNBCustomFieldColumn>).ReadFromReqBuffer(buffer);
        case NBCellForm::kValue:
            break;
    }
    return false;
}

bool CNBRecordList::ReadRows(CNBReqBuffer& buffer) {
    // These five fields are packed without gaps, 18 bytes in all: the 2-byte sort order puts the
    // ones after it at offsets 6, 10 and 14.
    const uint8_t* head = buffer.ReadSpan(4 + 2 + 4 + 4 + 4);
    if (!head) {
        return false;
    }
    m_nRecordType = NBLoadWire<int32_t>(head);
    m_nSortOrder = NBLoadWire<int16_t>(head + 4);
    m_nPrimarySortField = NBLoadWire<int32_t>(head + 6);
    m_nSecondarySortField = NBLoadWire<int32_t>(head + 10);
    const int32_t rowCount = NBLoadWire<int32_t>(head + 14);
    // Guards the reserve and the block size below: each row costs at least 20 bytes, so 215
    // remaining bytes allow no more than 10 rows.
    if (!buffer.CanHold(rowCount, kMinRecordRowWireBytes)) {
        return false;
    }
    // The columns' cell forms, looked up once for all rows.
    std::vector<NBCellForm> forms;
    forms.reserve(m_columns.size());
    for (const CNBRecordListColDef& column : m_columns) {
        forms.push_back(NBCellFormOfKind(column.m_nValueKind));
    }
    m_rows.reserve(static_cast<size_t>(rowCount));
    // Room for every row's cells at once: each cell takes a byte on the wire
    // at least, so the block stays in proportion to what the message holds.
    const int64_t cellBound =
        std::min(static_cast<int64_t>(rowCount) * static_cast<int64_t>(m_columns.size()),
                 static_cast<int64_t>(buffer.GetRemaining()) -
                     static_cast<int64_t>(rowCount) * kMinRecordRowWireBytes);
    // At least one cell's room is asked for, so a list without rows or columns does not request a
    // block of zero bytes. The block must outlive the rows' cell lists, which is why it is a
    // member.
    m_readCells.emplace(static_cast<size_t>(std::max<int64_t>(cellBound, 1)) *
                        sizeof(CNBRecordListCell));
    for (int32_t r = 0; r < rowCount; ++r) {
        const uint8_t* fields = buffer.ReadSpan(kMinRecordRowWireBytes);
        if (!fields) {
            return false;
        }
        const int32_t cellCount = NBLoadWire<int32_t>(fields + 16);
        // The second test also keeps the index into `forms` within range in the loop below.
        if (!buffer.CanHold(cellCount, kMinCellWireBytes) ||
            static_cast<size_t>(cellCount) > m_columns.size()) {
            return false;
        }
        CNBRecordListRow& row = m_rows.emplace_back();
        row.m_bOwnsCells = true;
        row.m_nRecordId = NBLoadWire<int32_t>(fields);
        row.m_nRowValue = NBLoadWire<int32_t>(fields + 4);
        row.m_nValue1 = NBLoadWire<int32_t>(fields + 8);
        row.m_nValue2 = NBLoadWire<int32_t>(fields + 12);
        CNBRecordListCells& cells = row.m_cells.emplace(&*m_readCells);
        // Reserved at its exact size, so the cell list does not grow and leave outgrown pieces in
        // the block.
        cells.reserve(static_cast<size_t>(cellCount));
        for (int32_t c = 0; c < cellCount; ++c) {
            if (!ReadCell(buffer, forms[static_cast<size_t>(c)], cells)) {
                return false;
            }
        }
    }
    return true;
}

bool CNBRecordList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    // A list read into one in use would give the new cells the old columns' kinds.
    Empty();
    // A message too short for the count takes the same way out as a negative count. The list is
    // still empty at that point, so nothing has to be undone.
    const int32_t columnCount = buffer.GetRemaining() >= 4 ? buffer.ReadLong() : -1;
    if (!buffer.CanHold(columnCount, kColumnWireBytes)) {
        return false;
    }
    // The product cannot overflow, as the test above has shown that this many bytes are in the
    // message.
    const uint8_t* columns = buffer.ReadSpan(columnCount * kColumnWireBytes);
    m_columns.reserve(static_cast<size_t>(columnCount));
    for (int32_t i = 0; i < columnCount; ++i) {
        const uint8_t* column = columns + i * kColumnWireBytes;
        AppendColumn(NBLoadWire<int32_t>(column), NBLoadWire<int32_t>(column + 4));
    }
    if (!ReadRows(buffer)) {
        Empty();
        return false;
    }
    return true;
}

// A rough size by kind, not a measure of the cells. With a text limit of 100, counted as 30, one
// column of kind 2 and one of kind 4, a row is 12 + 30 + 9 = 51 bytes, and ten rows make 510.
int32_t CNBRecordList::EstimateWireSize() const {
    const int64_t text = std::clamp<int64_t>(m_nMaxTextLength, 0, kEstimatedTextBytes);
    int64_t perRow = 12;
    for (const CNBRecordListColDef& column : m_columns) {
        switch (column.m_nValueKind) {
            case 2:
            case 13:
            case 14:
            case 15:
            case 21:
            case 33:
                perRow += text;
                break;
            case 4:
            case 16:
                perRow += 9;
                break;
            case 5:
            case 40:
                perRow += 2;
                break;
            case 7:
            case 28:
            case 30:
            case 31:
            case 32:
                perRow += 36;
                break;
            case 25:
            case 26:
                perRow += 10;
                break;
            case 43:
                perRow += text + 8;
                break;
            default:
                perRow += 4;
                break;
        }
    }
    // An empty list is counted as one row. The sum runs in 64 bits and is capped at the end, so a
    // very large list gives INT32_MAX and not a negative size.
    const int64_t total = m_rows.empty() ? perRow : perRow * static_cast<int64_t>(m_rows.size());
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}
