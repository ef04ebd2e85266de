/*
 * Builds report page controls through one builder object that holds the page and its unit
 * conversion, and fills the filter list from a document's lookup. Each factory method creates a
 * child of the page and hands it to Place for id and geometry. The page owns the controls, so the
 * builder can be dropped once they are made.
 */
#include "client/reports/report_page_template.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user_base.h"

// The page is held by reference and must outlive the builder. Its font has to be set beforehand,
// because the unit conversion is made from it here.
CNBReportTemplate::CNBReportTemplate(QWidget& page) : m_page(page), m_units(page.font()) {}

QWidget* CNBReportTemplate::Place(QWidget* control, int32_t id, QRect rect) {
    // Id 0 means none: a caption made with Label(0, ...) is placed without an id.
    if (id != 0) {
        NBSetControlId(control, id);
    }
    control->setGeometry(m_units.ToPixels(rect));
    return control;
}

QLabel* CNBReportTemplate::Label(int32_t id, const char* text, QRect rect) {
    auto* label = new CNBStatic(&m_page);
    label->setText(QString::fromLatin1(text));
    Place(label, id, rect);
    return label;
}

CNBDropdownDataMenu* CNBReportTemplate::Menu(int32_t id, QRect rect) {
    auto* menu = new CNBDropdownDataMenu(&m_page);
    // Must come before the resize: it gives the box the template's full height, and the resize
    // then cuts back the height alone.
    Place(menu, id, rect);
    // The closed box keeps its own height.
    menu->resize(menu->width(), menu->sizeHint().height());
    return menu;
}

CNBDropdownDataListBox* CNBReportTemplate::List(int32_t id, QRect rect) {
    auto* list = new CNBDropdownDataListBox(&m_page);
    Place(list, id, rect);
    return list;
}

CNBButton* CNBReportTemplate::Button(int32_t id, const char* text, QRect rect) {
    auto* button = new CNBButton(&m_page);
    button->setText(QString::fromLatin1(text));
    Place(button, id, rect);
    return button;
}

QCheckBox* CNBReportTemplate::Check(int32_t id, const char* text, QRect rect) {
    auto* check = new QCheckBox(QString::fromLatin1(text), &m_page);
    Place(check, id, rect);
    return check;
}

// No button group is used here, so radio buttons made on the same page exclude each other unless
// the caller groups them.
QRadioButton* CNBReportTemplate::Radio(int32_t id, const char* text, QRect rect) {
    auto* radio = new QRadioButton(QString::fromLatin1(text), &m_page);
    Place(radio, id, rect);
    return radio;
}

QLineEdit* CNBReportTemplate::Edit(int32_t id, QRect rect) {
    auto* edit = new QLineEdit(&m_page);
    Place(edit, id, rect);
    return edit;
}

CHVDateTimeCtrl* CNBReportTemplate::Date(int32_t id, QRect rect) {
    auto* date = new CHVDateTimeCtrl(&m_page);
    Place(date, id, rect);
    return date;
}

void NBFillReportFilterDropdown(CDBDoc* document, CNBDropdownData& data, int32_t keptId) {
    // Without a document or lookup the data keeps whatever it held.
    CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
    if (lookup == nullptr) {
        return;
    }
    const CUserBase* user = lookup->FindUser(document->GetUserID());
    // A user the lookup does not find counts as not being a customer.
    lookup->FillFilterDropdown(data, document->GetUserID(), user != nullptr && user->IsCustomer(),
                               keptId, true);
}
