#pragma once
// Rows of (id, text) for the drop-down and list-box controls: filled in one
// reset, never row by row, with a lazy id -> first-row index for look-ups.
// The text is the display role, the id the user role (a QComboBox's item
// data). A field's value list can be shown in place (AssignBorrowed): its
// items are read where the lookup keeps them, after any rows of the model's
// own, and copied only when a row is added, removed or set.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QAbstractListModel>
#include <QString>

#include "common/dropdown_data.h"
#include "common/l_array.h"

class CFieldItemNameList;

class CNBIdTextModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Row {
        int32_t id;
        QString text;
    };

    explicit CNBIdTextModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // So a QComboBox's own insertItem and removeItem keep working.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Typing into a closed combo matches prefixes over the texts directly.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith |
                                                                Qt::MatchWrap)) const override;

    // Every row replaced in one reset.
    void Assign(std::vector<Row> rows);
    // The lead rows, then the items of the list (null: none), in one reset.
    // The list is read in place: whoever replaces or frees it assigns the
    // model again first.
    void AssignBorrowed(std::vector<Row> lead, const CFieldItemNameList* items);
    // The list shown in place; null once the rows are the model's own.
    const CFieldItemNameList* GetBorrowed() const { return m_pBorrowed; }
    // 0-based; false (nothing changed) for a row outside 0..count.
    bool InsertRowAt(int row, int32_t id, const QString& text);
    void RemoveRowAt(int row);
    void Clear() { Assign({}); }
    // The rows marked (one flag a 0-based row) taken out in order, the
    // others kept in order, in one reset and without copying a text; every
    // row when marked is null.
    std::vector<Row> TakeRows(const std::vector<bool>* marked = nullptr);

    int Count() const { return static_cast<int>(m_rows.size()) + BorrowedCount(); }
    // 0 for a row outside the model.
    int32_t IdAt(int row) const;
    // 0 <= row < Count().
    Row RowAt(int row) const;
    QString TextAt(int row) const;
    // The first row with the id; -1 when none.
    int FirstRowOfId(int32_t id) const;

private:
    void Changed() { m_bIndexValid = false; }
    int BorrowedCount() const;
    // The borrowed items become rows of the model's own, before an edit.
    void Own();

    std::vector<Row> m_rows;
    const CFieldItemNameList* m_pBorrowed = nullptr;
    mutable std::unordered_map<int32_t, int> m_firstRow;
    mutable bool m_bIndexValid = false;
};

// An id list's item as a signed 32-bit id, whatever the list's item size.
int32_t NBIdAt(const LList& ids, ArrayIndexT index);
void NBAppendId(LList& ids, int32_t id);

// The carrier's items from the 1-based position first on, in order, without
// those whose id is in excluded (when given).
std::vector<CNBIdTextModel::Row> NBDropdownRows(const CNBDropdownData& data, int32_t first,
                                                const std::unordered_set<int32_t>* excluded);

// a before b in QString::compare's case-blind order. Names are mostly ASCII:
// their ASCII lead is compared here, a few times faster than Qt's folding,
// and Qt compares the rest from the first other character on.
bool NBTextBeforeIgnoringCase(const QString& a, const QString& b);
