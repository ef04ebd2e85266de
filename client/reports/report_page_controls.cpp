/*
 * Creates the single controls of a report page: each function makes one child widget of the page,
 * stores its id on it and turns its rectangle from dialog units into pixels. Nothing is kept
 * between calls. Qt's parent link makes the page delete the controls, so a returned pointer is
 * good while the page lives. Captions are read as Latin-1.
 */
#include "client/reports/report_page_controls.h"

#include <algorithm>

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"

QLabel* NBAddReportLabel(QWidget& page, const CNBDialogUnits& units, int32_t id, const char* text,
                         const QRect& rect) {
    auto* label = new QLabel(QString::fromLatin1(text), &page);
    NBSetControlId(label, id);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(units.ToPixels(rect));
    return label;
}

QGroupBox* NBAddReportGroup(QWidget& page, const CNBDialogUnits& units, int32_t id,
                            const char* text, const QRect& rect) {
    auto* group = new QGroupBox(QString::fromLatin1(text), &page);
    NBSetControlId(group, id);
    group->setFocusPolicy(Qt::NoFocus);
    group->setGeometry(units.ToPixels(rect));
    return group;
}

CNBDropdownDataMenu* NBAddReportDropdown(QWidget& page, const CNBDialogUnits& units, int32_t id,
                                         const QRect& rect, bool editable) {
    auto* menu = new CNBDropdownDataMenu(&page);
    NBSetControlId(menu, id);
    if (editable) {
        menu->setEditable(true);
        // QComboBox would otherwise append typed text to the list when Return is pressed.
        menu->setInsertPolicy(QComboBox::NoInsert);
    }
    const QRect pixels = units.ToPixels(rect);
    menu->setGeometry(pixels.x(), pixels.y(), pixels.width(), menu->sizeHint().height());
    // Turns the open list's height into a row count: 195 pixels with a 24 pixel box give 8 rows.
    // The inner max prevents a division by zero, the outer one keeps at least one row for a short
    // rectangle.
    menu->setMaxVisibleItems(std::max(1, pixels.height() / std::max(1, menu->sizeHint().height())));
    return menu;
}

QLineEdit* NBAddReportEdit(QWidget& page, const CNBDialogUnits& units, int32_t id,
                           const QRect& rect) {
    auto* edit = new QLineEdit(&page);
    NBSetControlId(edit, id);
    edit->setGeometry(units.ToPixels(rect));
    return edit;
}

QPushButton* NBAddReportButton(QWidget& page, const CNBDialogUnits& units, int32_t id,
                               const char* text, const QRect& rect) {
    auto* button = new QPushButton(QString::fromLatin1(text), &page);
    NBSetControlId(button, id);
    // In a dialog a push button is auto-default unless told otherwise, and Return could then press
    // it.
    button->setAutoDefault(false);
    button->setGeometry(units.ToPixels(rect));
    return button;
}

QRadioButton* NBAddReportRadio(QWidget& page, const CNBDialogUnits& units, int32_t id,
                               const char* text, const QRect& rect, QButtonGroup& group) {
    auto* radio = new QRadioButton(QString::fromLatin1(text), &page);
    NBSetControlId(radio, id);
    radio->setGeometry(units.ToPixels(rect));
    // Without a group, Qt treats the radio buttons of one parent as a single exclusive set. The
    // group does not own the button; the page does.
    group.addButton(radio);
    return radio;
}

QListWidget* NBAddReportListBox(QWidget& page, const CNBDialogUnits& units, int32_t id,
                                const QRect& rect) {
    auto* list = new QListWidget(&page);
    NBSetControlId(list, id);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setGeometry(units.ToPixels(rect));
    return list;
}
