#pragma once
// A list box of a CNBDropdownData carrier, each row's id its item data, with
// single rows added, inserted and removed by id, listed ids left out and a
// fill from a list of ids. The carrier and the lists stay the caller's: the
// control keeps pointers to them until the next load.

#include <cstdint>

#include <QListView>

#include "client/widgets/layout/nb_location.h"
#include "common/dropdown_data.h"
#include "common/l_array.h"

class CNBIdTextModel;

class CNBDropdownDataListBox : public QListView, public CNBLocation {
    Q_OBJECT
public:
    explicit CNBDropdownDataListBox(QWidget* parent = nullptr);

    // Remembers the carrier; when it has items, shows them (from the second
    // with skip first), leaving out the excluded ids while exclude is set.
    // An empty carrier leaves the rows as they were.
    void LoadDropdownData(const CNBDropdownData* data);
    void SetDropdownData(const CNBDropdownData* data, const LList* excludedIds, bool exclude);
    // One row per id (from the second with skip first) with the carrier's
    // text for it, the same the carrier's GetTextForId gives; an id the
    // carrier lacks shows an empty text. An empty list changes nothing.
    void LoadIdList(const CNBDropdownData* data, const LList* ids);

    // At the end, or at a 0-based index (-1 appends); a bad index adds nothing.
    void AddItem(int32_t id, const CNBString& text);
    void InsertItem(int32_t index, int32_t id, const CNBString& text);
    // Among rows ordered by id: after the last row with a smaller id, or first.
    void InsertItemByData(int32_t id, const CNBString& text);
    // The first row with the id; nothing when none.
    void RemoveItemById(int32_t id);

    bool HasSelection() const;
    // 1-based.
    bool IsItemSelected(int32_t index) const;
    void ClearSelection();

    int32_t GetCount() const;
    // 0-based; 0 for a row outside the list.
    int32_t GetItemId(int32_t row) const;
    CNBString GetItemText(int32_t row) const;

    void SetSkipFirst(bool skip) { m_bSkipFirst = skip; }
    bool GetSkipFirst() const { return m_bSkipFirst; }
    const CNBDropdownData* GetDropdownData() const { return m_pData; }
    CNBIdTextModel* GetItemModel() const { return m_pModel; }

signals:
    // The selection changed through the mouse or the keyboard; selecting
    // rows in code sends nothing, so an owner may reselect in its handler.
    void SelectionChangedByUser();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    CNBIdTextModel* m_pModel;
    const CNBDropdownData* m_pData = nullptr;
    const LList* m_pExcludedIds = nullptr;
    bool m_bSkipFirst = false;
    bool m_bExclude = false;
    bool m_bInUserInput = false;
};
