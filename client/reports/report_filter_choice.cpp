/*
 * Asks the document's lookup to fill a filter drop-down for the current user; a null document or
 * lookup leaves data as it came, and an unknown user counts as no customer.
 */
#include "client/reports/report_filter_choice.h"

#include "client/shell/db_doc.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user_base.h"

void NBFillReportFilterDropdown(CDBDoc* document, CNBDropdownData& data, int32_t keptId) {
    CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
    if (lookup == nullptr) {
        return;
    }
    const CUserBase* user = lookup->FindUser(document->GetUserID());
    lookup->FillFilterDropdown(data, document->GetUserID(), user != nullptr && user->IsCustomer(),
                               keptId, true);
}
