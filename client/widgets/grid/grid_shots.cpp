// Screenshots of the filter restriction grid's cells, normal and selected.

#include <QGridLayout>

#include "client/gallery/shot_registry.h"
#include "client/widgets/grid/grid_cells.h"

namespace nb_grid_shots {

// The strings are plain pointers to literals; QString::fromLatin1 copies the text when the cells
// are filled.
struct Restriction {
    const char* field;
    const char* value;
    bool checked;
};

// Three grid rows of a check box, the field and its value; selectedRow -1
// for none.
NBShotWidget Grid(int32_t selectedRow) {
    const Restriction rows[] = {
        {"Priority", "High", true},
        {"Assigned To", "Bob Stone", true},
        {"Status", "Open", false},
    };
    // Parent of the layout and all nine cells, so deleting this widget deletes them too.
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    int32_t row = 0;
    for (const Restriction& r : rows) {
        // Rows count from 0, so -1 matches none of them.
        const bool selected = row == selectedRow;
        auto* check = new CGridCheckbox(grid);
        // Setting the state in code sends no mouse release, so no click handler is involved.
        check->setChecked(r.checked);
        check->SetSelected(selected);
        auto* field = new CGridStatic(grid);
        field->setText(QString::fromLatin1(r.field));
        field->SetSelected(selected);
        auto* value = new CGridComboBox(grid);
        value->addItem(QString::fromLatin1(r.value));
        value->SetSelected(selected);
        layout->addWidget(check, row, 0);
        layout->addWidget(field, row, 1);
        layout->addWidget(value, row, 2);
        ++row;
    }
    // Column 0 keeps a stretch of 0, so the field and value columns share the spare width equally.
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(2, 1);
    return NBShotPanel(grid, QSize(320, 90));
}

// Registered during static initialisation; index 1 in the second shot selects the "Assigned To"
// row.
const NBShotRegistrar kNormal("widgets", "CGridCellLook", "normal", [] { return Grid(-1); });
const NBShotRegistrar kSelected("widgets", "CGridCellLook", "selected", [] { return Grid(1); });

}  // namespace nb_grid_shots
