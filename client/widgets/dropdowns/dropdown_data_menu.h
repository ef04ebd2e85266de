#pragma once
// A pop-up of a CNBDropdownData carrier: each item's text in carrier order
// with its id as item data, the carrier's selection selected.
//
//     CNBDropdownDataMenu states(dialog);
//     states.LoadDropdownData(&carrier);   // one model reset, never sorted
//     states.SelectId(7);
//     int32_t id = states.GetSelectedId();

#include <cstdint>
#include <vector>

#include <QComboBox>

#include "client/widgets/dropdowns/id_text_model.h"
#include "client/widgets/layout/nb_location.h"
#include "common/dropdown_data.h"

class QWheelEvent;

class CNBDropdownDataMenu : public QComboBox, public CNBLocation {
    Q_OBJECT
public:
    explicit CNBDropdownDataMenu(QWidget* parent = nullptr);

    // Empties the control, then shows the carrier's items; a selection
    // below 1 selects the first item. An empty (or absent) carrier leaves
    // the control empty and without selection. The second argument, which
    // some callers pass, is not used.
    void LoadDropdownData(const CNBDropdownData* data, bool unused = false);
    // As LoadDropdownData of a carrier holding the lead rows, then the
    // list's items, without a selection of its own: the items are read
    // where the list keeps them (see CNBIdTextModel::AssignBorrowed).
    void LoadBorrowedItems(std::vector<CNBIdTextModel::Row> lead, const CFieldItemNameList* items);
    // The first item with the id; false, and no selection, when none has it.
    bool SelectId(int32_t id);
    int32_t GetSelectedId() const { return GetSelectedId(this); }
    // The item data of any combo's current item; -1 without one.
    static int32_t GetSelectedId(const QComboBox* combo);
    // The drop-down shows every item, as far as the parent's height allows.
    void FitDropHeight();
    // While disabled the wheel is consumed and the selection stays.
    void SetMouseWheelEnabled(bool enabled) { m_bMouseWheelEnabled = enabled; }
    bool IsMouseWheelEnabled() const { return m_bMouseWheelEnabled; }

    CNBIdTextModel* GetItemModel() const { return m_pModel; }

    // Never measured from the items' texts.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    CNBIdTextModel* m_pModel;
    bool m_bMouseWheelEnabled = true;
};
