#pragma once
// Builds the controls of a report page's template in dialog units, and the
// filter pop-up the options pages share.
//
//     CNBReportTemplate t(page);
//     t.Label(0, "Filter:", QRect(7, 29, 60, 8));
//     t.Menu(1181, QRect(70, 27, 160, 80));

#include <cstdint>

#include <QRect>

#include "client/widgets/dialog_units.h"

class CDBDoc;
class CHVDateTimeCtrl;
class CNBButton;
class CNBDropdownData;
class CNBDropdownDataListBox;
class CNBDropdownDataMenu;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

class CNBReportTemplate {
public:
    explicit CNBReportTemplate(QWidget& page);

    QLabel* Label(int32_t id, const char* text, QRect rect);
    CNBDropdownDataMenu* Menu(int32_t id, QRect rect);
    CNBDropdownDataListBox* List(int32_t id, QRect rect);
    CNBButton* Button(int32_t id, const char* text, QRect rect);
    QCheckBox* Check(int32_t id, const char* text, QRect rect);
    QRadioButton* Radio(int32_t id, const char* text, QRect rect);
    QLineEdit* Edit(int32_t id, QRect rect);
    CHVDateTimeCtrl* Date(int32_t id, QRect rect);

private:
    QWidget* Place(QWidget* control, int32_t id, QRect rect);

    QWidget& m_page;
    CNBDialogUnits m_units;
};

// "Not Filtered" (0) and the filters the document's user may see, the kept
// filter always listed.
void NBFillReportFilterDropdown(CDBDoc* document, CNBDropdownData& data, int32_t keptId);
