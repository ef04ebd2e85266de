/*
 * Puts the bulk-change and find messages back to the state of newly constructed ones, reports
 * whether a load answer carries lent objects, and builds the progress message of a bulk save. The
 * Init methods repeat the defaults of the header's member initializers, so a default changed in
 * one place has to change in the other.
 */
#include "messages/bulk/bulk_messages.h"
#include "messages/message_texts.h"
#include "messages/progress_messages.h"

#include <memory>

bool CNBRequestLoadEditBulkFieldChanges::Init() {
    m_nFirst = 0;
    m_nSecond = 0;
    m_strIds = "";
    return true;
}

bool CNBRequestLoadEditBulkFieldChangesResp::Init() {
    m_nFirst = 0;
    m_nSecond = 0;
    m_bulkChange.Reset();
    for (CNBDropdownData& dropdown : m_dropdowns) {
        dropdown.RemoveAll();
    }
    m_displayNames.EmptyListAndDeleteContents();
    m_nFeatureFlags = 0;
    m_eventDefinition.Reset();
    m_eventStates.RemoveAll();
    m_customers.RemoveAll();
    m_eventFields.Reset();
    m_nSessionShort = 0;
    m_nSessionLong = 0;
    m_nVersionFormat = 0;
    m_bSignaturesRequired = false;
    // Starts set, unlike the two flags around it, matching its initializer.
    m_bMayUseRight134 = true;
    m_bNoWebSpellCheck = false;
    return true;
}

// An empty holder doesn't count as borrowed. A lent bulk change with no event definition or fields
// gives true; three empty or owned holders give false.
bool CNBRequestLoadEditBulkFieldChangesResp::BorrowsObjects() const {
    return (m_bulkChange && !m_bulkChange.IsOwned()) ||
           (m_eventDefinition && !m_eventDefinition.IsOwned()) ||
           (m_eventFields && !m_eventFields.IsOwned());
}

bool CNBRequestUpdateEditBulkFieldChanges::Init() {
    m_nFieldGroup = 0;
    m_values.RemoveAll();
    return true;
}

bool CNBRequestSaveEditBulkFieldChanges::Init() {
    m_bulkChange.Reset();
    m_signature.Reset();
    return true;
}

std::unique_ptr<CNBRequestStatusResponse> MakeBulkSaveProgress(const CNBRequest& request,
                                                               int32_t done, int32_t total) {
    return NBMakePercentProgress(request, kBulkSaveProgressFormat, done, total);
}

bool CNBRequestFindTaskBySummaryResp::Init() {
    m_bSeveral = false;
    m_task.Reset();
    return true;
}

bool CNBRequestFindDefectBySummaryOrID::Init() {
    m_nNumber = 0;
    m_strSummary = "";
    m_bForEditing = false;
    return true;
}

bool CNBRequestFindDefectBySummaryOrIDResp::Init() {
    m_bSeveral = false;
    m_defect.Reset();
    m_lock.Reset();
    return true;
}

bool CNBReqFindCustomer::Init() {
    m_strFirstName = "";
    m_strLastName = "";
    m_strCompany = "";
    m_bIncludeCustomers = false;
    m_bIncludeUsers = false;
    m_bReturnFeatureFlags = false;
    // The one search flag that Init turns on.
    m_bMatchMode = true;
    m_bNoSearch = false;
    return true;
}

bool CNBReqFindCustomerResp::Init() {
    m_people.Reset();
    m_displayNames.EmptyListAndDeleteContents();
    // A new response also starts at -1, which keeps an order not yet set apart from order 0.
    m_nNameOrder = -1;
    m_fieldSecurity.Reset();
    m_nFeatureFlags = 0;
    return true;
}
