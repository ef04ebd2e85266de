/*
 * Shows rows of id and text through a shared model class, loaded either from a carrier or from a
 * list of ids whose texts are looked up in the carrier. Loads build the rows first and assign them
 * together, while the single-row methods edit the model directly. The mouse and key handlers raise
 * a flag around the base class's handling, and selectionChanged reads it to tell a user's change
 * from a program's. The carrier and the excluded ids are kept as pointers, not copies.
 */
#include "client/widgets/dropdowns/dropdown_data_list_box.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QItemSelectionModel>
#include <QScopedValueRollback>

#include "client/widgets/control_text.h"
#include "client/widgets/dropdowns/id_text_model.h"

CNBDropdownDataListBox::CNBDropdownDataListBox(QWidget* parent)
    : QListView(parent), m_pModel(new CNBIdTextModel(this)) {
    setModel(m_pModel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
}

void CNBDropdownDataListBox::LoadDropdownData(const CNBDropdownData* data) {
    m_pData = data;
    // The carrier is remembered, but the rows already shown stay, since Assign is not reached.
    if (!data || data->GetCount() == 0) {
        return;
    }
    std::unordered_set<int32_t> excluded;
    // Both are needed: a stored list with the flag off excludes nothing.
    const bool leaveOut = m_bExclude && m_pExcludedIds;
    if (leaveOut) {
        excluded.reserve(m_pExcludedIds->GetCount());
        for (ArrayIndexT i = 1; i <= m_pExcludedIds->GetCount(); ++i) {
            excluded.insert(NBIdAt(*m_pExcludedIds, i));
        }
    }
    m_pModel->Assign(NBDropdownRows(*data, m_bSkipFirst ? 2 : 1, leaveOut ? &excluded : nullptr));
}

// The exclusion is stored before loading because LoadDropdownData reads it. Later loads read it
// again, so the id list must live as long as exclusion stays on.
void CNBDropdownDataListBox::SetDropdownData(const CNBDropdownData* data, const LList* excludedIds,
                                             bool exclude) {
    m_pExcludedIds = excludedIds;
    m_bExclude = exclude;
    LoadDropdownData(data);
}

void CNBDropdownDataListBox::LoadIdList(const CNBDropdownData* data, const LList* ids) {
    m_pData = data;
    if (!ids || ids->GetCount() == 0) {
        return;
    }
    // The last item with an id, as the carrier's own look-up answers.
    std::unordered_map<int32_t, int32_t> itemOfId;
    const int32_t count = data ? data->GetCount() : 0;
    itemOfId.reserve(static_cast<size_t>(count));
    for (int32_t i = 1; i <= count; ++i) {
        itemOfId[data->GetItemId(i)] = i;
    }
    std::vector<CNBIdTextModel::Row> rows;
    rows.reserve(ids->GetCount());
    // Skipping applies to the ids, not the carrier's items: a list of one id then gives no rows.
    for (ArrayIndexT i = m_bSkipFirst ? 2 : 1; i <= ids->GetCount(); ++i) {
        const int32_t id = NBIdAt(*ids, i);
        auto it = itemOfId.find(id);
        // An id the carrier lacks keeps its row with an empty text. A null carrier leaves the map
        // empty, so data is never dereferenced then.
        const CNBString* text = it == itemOfId.end() ? nullptr : data->GetItemTextPtr(it->second);
        rows.push_back({id, text ? NBToQString(*text) : QString()});
    }
    m_pModel->Assign(std::move(rows));
}

void CNBDropdownDataListBox::AddItem(int32_t id, const CNBString& text) {
    m_pModel->InsertRowAt(m_pModel->Count(), id, NBToQString(text));
}

void CNBDropdownDataListBox::InsertItem(int32_t index, int32_t id, const CNBString& text) {
    m_pModel->InsertRowAt(index == -1 ? m_pModel->Count() : index, id, NBToQString(text));
}

// Keeps ascending ids in order, provided the rows already are. Into 2, 5, 5, 9 a new 5 passes 9
// and both fives, stops at 2 and goes in at row 1, ahead of its equals. In an empty list row is -1
// and the item lands at 0.
void CNBDropdownDataListBox::InsertItemByData(int32_t id, const CNBString& text) {
    int row = m_pModel->Count() - 1;
    while (row >= 0 && m_pModel->IdAt(row) >= id) {
        --row;
    }
    m_pModel->InsertRowAt(row + 1, id, NBToQString(text));
}

// Takes out one row per call, so further rows with the same id remain.
void CNBDropdownDataListBox::RemoveItemById(int32_t id) {
    const int row = m_pModel->FirstRowOfId(id);
    if (row >= 0) {
        m_pModel->RemoveRowAt(row);
    }
}

bool CNBDropdownDataListBox::HasSelection() const {
    return selectionModel()->hasSelection();
}

bool CNBDropdownDataListBox::IsItemSelected(int32_t index) const {
    // Items count from 1 here, while GetItemId and GetItemText take rows from 0.
    return index >= 1 && index <= m_pModel->Count() &&
           selectionModel()->isRowSelected(index - 1, QModelIndex());
}

void CNBDropdownDataListBox::ClearSelection() {
    if (HasSelection()) {
        clearSelection();
    }
}

int32_t CNBDropdownDataListBox::GetCount() const {
    return m_pModel->Count();
}

int32_t CNBDropdownDataListBox::GetItemId(int32_t row) const {
    return m_pModel->IdAt(row);
}

CNBString CNBDropdownDataListBox::GetItemText(int32_t row) const {
    return row >= 0 && row < m_pModel->Count() ? NBFromQString(m_pModel->RowAt(row).text)
                                               : CNBString();
}

void CNBDropdownDataListBox::mousePressEvent(QMouseEvent* event) {
    // The former value returns on every way out, so a nested handler does not clear the flag for
    // the outer one.
    const QScopedValueRollback input(m_bInUserInput, true);
    QListView::mousePressEvent(event);
}

void CNBDropdownDataListBox::mouseMoveEvent(QMouseEvent* event) {
    const QScopedValueRollback input(m_bInUserInput, true);
    QListView::mouseMoveEvent(event);
}

void CNBDropdownDataListBox::mouseReleaseEvent(QMouseEvent* event) {
    const QScopedValueRollback input(m_bInUserInput, true);
    QListView::mouseReleaseEvent(event);
}

void CNBDropdownDataListBox::keyPressEvent(QKeyEvent* event) {
    const QScopedValueRollback input(m_bInUserInput, true);
    QListView::keyPressEvent(event);
}

void CNBDropdownDataListBox::selectionChanged(const QItemSelection& selected,
                                              const QItemSelection& deselected) {
    // The base class goes first, so the view is up to date when listeners hear the signal. A
    // selection changed by code running inside one of the input handlers counts as the user's too.
    QListView::selectionChanged(selected, deselected);
    if (m_bInUserInput) {
        emit SelectionChangedByUser();
    }
}
