/*
 * Creates check boxes placed in dialog units, and loads a filter pop-up by way of a temporary list
 * that the lookup fills for the document's user.
 */
#include "client/reports/report_kind_pages.h"

#include <QCheckBox>

#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user_base.h"

QCheckBox* NBAddReportCheckBox(QWidget& page, const CNBDialogUnits& units, int32_t id,
                               const char* text, const QRect& rect) {
    // The page is the parent, so Qt deletes the box along with it.
    auto* check = new QCheckBox(NBToQString(text), &page);
    NBSetControlId(check, id);
    check->setGeometry(units.ToPixels(rect));
    return check;
}

void NBFillReportFilterPopup(CDBDoc* document, CNBDropdownDataMenu* menu) {
    const CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
    if (menu == nullptr || lookup == nullptr) {
        // Returning here leaves the menu's entries as they were, since nothing has been loaded
        // yet.
        return;
    }
    const CUserBase* user = lookup->FindUser(document->GetUserID());
    CNBDropdownData filters;
    lookup->FillFilterDropdown(filters, document->GetUserID(),
                               user != nullptr && user->IsCustomer(), 0, true);
    menu->LoadDropdownData(&filters);
}
