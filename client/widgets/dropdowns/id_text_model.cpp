#include "client/widgets/dropdowns/id_text_model.h"

#include <utility>

#include "client/widgets/control_text.h"

CNBIdTextModel::CNBIdTextModel(QObject* parent) : QAbstractListModel(parent) {}

int CNBIdTextModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant CNBIdTextModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) {
        return {};
    }
    const Row& row = RowAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return row.text;
        case Qt::UserRole:
            return row.id;
        default:
            return {};
    }
}

bool CNBIdTextModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= Count()) {
        return false;
    }
    Row& row = m_rows[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        row.text = value.toString();
    } else if (role == Qt::UserRole) {
        row.id = value.toInt();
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
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    Changed();
    endRemoveRows();
    return true;
}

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
    for (int pass = 0; pass < passes; ++pass) {
        const int from = pass == 0 ? first : 0;
        const int to = pass == 0 ? count : first;
        for (int r = from; r < to && (hits < 0 || found.size() < hits); ++r) {
            if (m_rows[static_cast<size_t>(r)].text.startsWith(prefix, cs)) {
                found.append(index(r, 0));
            }
        }
    }
    return found;
}

void CNBIdTextModel::Assign(std::vector<Row> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    Changed();
    endResetModel();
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
    return row >= 0 && row < Count() ? RowAt(row).id : 0;
}

int CNBIdTextModel::FirstRowOfId(int32_t id) const {
    if (!m_bIndexValid) {
        m_firstRow.clear();
        m_firstRow.reserve(m_rows.size());
        for (size_t r = 0; r < m_rows.size(); ++r) {
            m_firstRow.emplace(m_rows[r].id, static_cast<int>(r));
        }
        m_bIndexValid = true;
    }
    auto it = m_firstRow.find(id);
    return it == m_firstRow.end() ? -1 : it->second;
}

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
