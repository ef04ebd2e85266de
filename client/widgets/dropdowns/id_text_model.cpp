/*
 * Serves rows of id and text to Qt views from two stretches laid end to end: the rows in m_rows,
 * then the items of a value list read in place through m_pBorrowed. Reads map a row number onto
 * one of the two, so a view sees a single list. setData, insertRows, removeRows and TakeRows call
 * Own first, which copies the borrowed items behind m_rows, so the edit works on one vector.
 * Look-ups by id use a map built on demand, which Changed marks as out of date.
 */
#include "client/widgets/dropdowns/id_text_model.h"

#include <algorithm>
#include <utility>

#include <QStringView>

#include "client/widgets/control_text.h"
#include "model/fields/field_item_name.h"

CNBIdTextModel::CNBIdTextModel(QObject* parent) : QAbstractListModel(parent) {}

int CNBIdTextModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant CNBIdTextModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return TextAt(index.row());
        case Qt::UserRole:
            return IdAt(index.row());
        default:
            return {};
    }
}

bool CNBIdTextModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= Count()) {
        return false;
    }
    // Own may reallocate m_rows, so the row reference is taken after it.
    Own();
    Row& row = m_rows[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        row.text = value.toString();
    } else if (role == Qt::UserRole) {
        row.id = value.toInt();
        // The map is keyed by id alone: a new id makes it stale, while a new text leaves it valid.
        Changed();
    } else {
        return false;
    }
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags CNBIdTextModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

bool CNBIdTextModel::insertRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || row > Count() || count <= 0) {
        return false;
    }
    Own();
    // Qt wants the last row inclusive and the call made before the vector changes: 3 rows inserted
    // at row 2 are announced as 2 to 4.
    beginInsertRows(QModelIndex(), row, row + count - 1);
    m_rows.insert(m_rows.begin() + row, static_cast<size_t>(count), Row{0, QString()});
    Changed();
    endInsertRows();
    return true;
}

bool CNBIdTextModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count <= 0 || row + count > Count()) {
        return false;
    }
    Own();
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    Changed();
    endRemoveRows();
    return true;
}

// Runs a prefix search on the display text itself, without a QVariant for each row; other roles,
// match types, recursive searches and foreign start indexes go to Qt's version.
QModelIndexList CNBIdTextModel::match(const QModelIndex& start, int role, const QVariant& value,
                                      int hits, Qt::MatchFlags flags) const {
    const Qt::MatchFlags kind = flags & Qt::MatchTypeMask;
    if (role != Qt::DisplayRole || kind != Qt::MatchStartsWith || (flags & Qt::MatchRecursive) ||
        !start.isValid() || start.model() != this) {
        return QAbstractListModel::match(start, role, value, hits, flags);
    }
    const QString prefix = value.toString();
    const Qt::CaseSensitivity cs =
        (flags & Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QModelIndexList found;
    const int count = Count();
    const int first = start.row();
    const int passes = (flags & Qt::MatchWrap) ? 2 : 1;
    // The first pass runs from the start row to the end, the second from row 0 up to the start
    // row, so no row is tested twice: 5 rows and start 3 give the order 3, 4, 0, 1, 2. A negative
    // hits sets no limit.
    for (int pass = 0; pass < passes; ++pass) {
        const int from = pass == 0 ? first : 0;
        const int to = pass == 0 ? count : first;
        for (int r = from; r < to && (hits < 0 || found.size() < hits); ++r) {
            if (TextAt(r).startsWith(prefix, cs)) {
                found.append(index(r, 0));
            }
        }
    }
    return found;
}

void CNBIdTextModel::Assign(std::vector<Row> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    m_pBorrowed = nullptr;
    Changed();
    endResetModel();
}

void CNBIdTextModel::AssignBorrowed(std::vector<Row> lead, const CFieldItemNameList* items) {
    beginResetModel();
    m_rows = std::move(lead);
    m_pBorrowed = items;
    // A gap in the list is no row: such a list is copied without it.
    for (ArrayIndexT i = 1; m_pBorrowed != nullptr && i <= m_pBorrowed->GetCount(); ++i) {
        if (m_pBorrowed->GetItemNameAt(i) == nullptr) {
            // Own copies the items that exist behind the lead rows and nulls m_pBorrowed, which
            // ends the loop. A list that stays borrowed therefore had no gap here, and TextAt and
            // IdAt rely on that when they use an item without a null check.
            Own();
        }
    }
    Changed();
    endResetModel();
}

std::vector<CNBIdTextModel::Row> CNBIdTextModel::TakeRows(const std::vector<bool>* marked) {
    beginResetModel();
    Own();
    std::vector<Row> taken;
    if (marked == nullptr) {
        taken.swap(m_rows);
    } else {
        std::vector<Row> kept;
        kept.reserve(m_rows.size());
        for (size_t row = 0; row < m_rows.size(); ++row) {
            // Flags missing at the end of a short vector count as unmarked: 5 rows with the flags
            // {false, true} lose row 1 and keep the other four.
            const bool take = row < marked->size() && (*marked)[row];
            (take ? taken : kept).push_back(std::move(m_rows[row]));
        }
        m_rows = std::move(kept);
    }
    Changed();
    endResetModel();
    return taken;
}

int CNBIdTextModel::BorrowedCount() const {
    return m_pBorrowed != nullptr ? static_cast<int>(m_pBorrowed->GetCount()) : 0;
}

// Appends the borrowed items to m_rows in list order. For a list without gaps the row count, ids
// and texts stay the same, so views need no signal; a gap shrinks the count, which happens inside
// the reset of AssignBorrowed.
void CNBIdTextModel::Own() {
    if (m_pBorrowed == nullptr) {
        return;
    }
    const CFieldItemNameList* items = m_pBorrowed;
    m_pBorrowed = nullptr;
    m_rows.reserve(m_rows.size() + static_cast<size_t>(items->GetCount()));
    for (ArrayIndexT i = 1; i <= items->GetCount(); ++i) {
        if (const CFieldItemName* item = items->GetItemNameAt(i)) {
            m_rows.push_back({item->GetRecordID(), NBToQString(item->GetName().GetText())});
        }
    }
}

CNBIdTextModel::Row CNBIdTextModel::RowAt(int row) const {
    return {IdAt(row), TextAt(row)};
}

QString CNBIdTextModel::TextAt(int row) const {
    const size_t owned = m_rows.size();
    if (row < 0) {
        return {};
    }
    if (static_cast<size_t>(row) < owned) {
        return m_rows[static_cast<size_t>(row)].text;
    }
    if (row >= Count()) {
        return {};
    }
    // List positions are 1-based and start after the owned rows: with 2 owned rows, row 2 is item
    // 1 and row 4 is item 3.
    const CFieldItemName* item =
        m_pBorrowed->GetItemNameAt(static_cast<ArrayIndexT>(row - static_cast<int>(owned) + 1));
    return NBToQString(item->GetName().GetText());
}

bool CNBIdTextModel::InsertRowAt(int row, int32_t id, const QString& text) {
    if (row < 0 || row > Count()) {
        return false;
    }
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(m_rows.begin() + row, Row{id, text});
    Changed();
    endInsertRows();
    return true;
}

void CNBIdTextModel::RemoveRowAt(int row) {
    removeRows(row, 1);
}

int32_t CNBIdTextModel::IdAt(int row) const {
    if (row < 0 || row >= Count()) {
        return 0;
    }
    const size_t owned = m_rows.size();
    if (static_cast<size_t>(row) < owned) {
        return m_rows[static_cast<size_t>(row)].id;
    }
    return m_pBorrowed->GetItemNameAt(static_cast<ArrayIndexT>(row - static_cast<int>(owned) + 1))
        ->GetRecordID();
}

int CNBIdTextModel::FirstRowOfId(int32_t id) const {
    if (!m_bIndexValid) {
        m_firstRow.clear();
        const int count = Count();
        m_firstRow.reserve(static_cast<size_t>(count));
        for (int r = 0; r < count; ++r) {
            // emplace leaves an existing key alone, so the lowest row wins: the ids 7, 9, 7 map 7
            // to row 0.
            m_firstRow.emplace(IdAt(r), r);
        }
        m_bIndexValid = true;
    }
    auto it = m_firstRow.find(id);
    return it == m_firstRow.end() ? -1 : it->second;
}

// Narrow items are cast to their own width first so that the sign survives: a 1-byte 0xFF comes
// back as -1, not 255.
int32_t NBIdAt(const LList& ids, ArrayIndexT index) {
    const ListValue value = ids.ValueAt(index);
    switch (ids.GetItemSize()) {
        case 1:
            return static_cast<int8_t>(value);
        case 2:
            return static_cast<int16_t>(value);
        default:
            return static_cast<int32_t>(value);
    }
}

void NBAppendId(LList& ids, int32_t id) {
    // Sign-extended, so a pointer-sized list gives the same id back.
    ids.AppendItem(static_cast<ListValue>(static_cast<intptr_t>(id)));
}

std::vector<CNBIdTextModel::Row> NBDropdownRows(const CNBDropdownData& data, int32_t first,
                                                const std::unordered_set<int32_t>* excluded) {
    std::vector<CNBIdTextModel::Row> rows;
    const int32_t count = data.GetCount();
    // Both ends count: positions 3 to 5 make 3 rows. A first beyond the count gives 0 here, not a
    // negative number turned into a huge size.
    rows.reserve(static_cast<size_t>(count >= first ? count - first + 1 : 0));
    for (int32_t i = first; i <= count; ++i) {
        const int32_t id = data.GetItemId(i);
        if (excluded && excluded->count(id) != 0) {
            continue;
        }
        const CNBString* text = data.GetItemTextPtr(i);
        rows.push_back({id, text ? NBToQString(*text) : QString()});
    }
    return rows;
}

bool NBTextBeforeIgnoringCase(const QString& a, const QString& b) {
    const qsizetype shorter = std::min(a.size(), b.size());
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    for (qsizetype i = 0; i < shorter; ++i) {
        char16_t cx = x[i].unicode();
        char16_t cy = y[i].unicode();
        if (cx >= 0x80 || cy >= 0x80) {
            // One character outside ASCII on either side is enough to hand over, since it may fold
            // to an ASCII letter, as the Kelvin sign does to k. Everything before i is equal, so
            // the tails decide.
            return QStringView(a).mid(i).compare(QStringView(b).mid(i), Qt::CaseInsensitive) < 0;
        }
        // Folding goes to lower case, which puts '_' (0x5F) before the letters: "a_" comes before
        // "aB" because 0x5F is less than 0x62 for 'b'.
        cx = cx >= u'A' && cx <= u'Z' ? static_cast<char16_t>(cx + (u'a' - u'A')) : cx;
        cy = cy >= u'A' && cy <= u'Z' ? static_cast<char16_t>(cy + (u'a' - u'A')) : cy;
        if (cx != cy) {
            return cx < cy;
        }
    }
    return a.size() < b.size();
}
