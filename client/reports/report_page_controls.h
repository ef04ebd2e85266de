#pragma once
// Controls of the report window's page templates, placed in dialog units
// with their ids; tab order is creation order, the template's order.
//
//     const CNBDialogUnits units(page.font());
//     NBAddReportLabel(page, units, 1011, "Stylesheet:", QRect(7, 9, 40, 8));
//     NBAddReportDropdown(page, units, 1012, QRect(50, 7, 150, 96), true);

#include <cstdint>

#include <QRect>

class CNBDialogUnits;
class CNBDropdownDataMenu;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;

QLabel* NBAddReportLabel(QWidget& page, const CNBDialogUnits& units, int32_t id, const char* text,
                         const QRect& rect);
QGroupBox* NBAddReportGroup(QWidget& page, const CNBDialogUnits& units, int32_t id,
                            const char* text, const QRect& rect);
// A drop-down list's template height is its open list's; the closed box
// keeps its own height. An editable one takes no typed entries into its list.
CNBDropdownDataMenu* NBAddReportDropdown(QWidget& page, const CNBDialogUnits& units, int32_t id,
                                         const QRect& rect, bool editable = false);
QLineEdit* NBAddReportEdit(QWidget& page, const CNBDialogUnits& units, int32_t id,
                           const QRect& rect);
QPushButton* NBAddReportButton(QWidget& page, const CNBDialogUnits& units, int32_t id,
                               const char* text, const QRect& rect);
// Radio buttons of one group exclude each other only: the group holds them.
QRadioButton* NBAddReportRadio(QWidget& page, const CNBDialogUnits& units, int32_t id,
                               const char* text, const QRect& rect, QButtonGroup& group);
QListWidget* NBAddReportListBox(QWidget& page, const CNBDialogUnits& units, int32_t id,
                                const QRect& rect);
