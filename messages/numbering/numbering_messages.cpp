/*
 * Puts the members of the numbering, bug-report and import messages back to the values their
 * member initializers give, so that an object can be used again without carrying anything over.
 * The two file-carrying messages reset their file-transfer base first, then their own members. The
 * bug-report page response can also tell whether it holds an object it does not own.
 */
#include "messages/numbering/numbering_messages.h"

#include "common/files/fs_helpers.h"

bool CNBIssueIdsSignedRequest::Init() {
    m_ids.RemoveAllItems();
    m_signature.Reset();
    return true;
}

bool CNBRequestLoadRenumberResp::Init() {
    m_nFeatureFlags = 0;
    m_nNextNumber = 0;
    m_displayNames.Reset();
    m_bSignaturesRequired = false;
    return true;
}

bool CNBRequestRenumberDefects::Init() {
    m_bStopOnConflict = true;
    m_nStartNumber = 0;
    m_ids.RemoveAllItems();
    m_signature.Reset();
    return true;
}

bool CNBRequestReportBug::Init() {
    CNBRequestFileTransfer::Init();
    m_nProjectId = 0;
    m_fieldValues.RemoveAll();
    m_contact.RemoveAll();
    return true;
}

// The swap is its own inverse, so sender and receiver both call this. Field 2 becomes 0x02000000,
// which the little-endian wire spells 00 00 00 02.
int32_t CNBRequestReportBug::WireId(int32_t id) {
    uint32_t value = static_cast<uint32_t>(id);
    SwapBytes32(value);
    return static_cast<int32_t>(value);
}

bool CNBRequestReportBugScreenResp::Init() {
    m_strPage.Empty();
    for (NBHeld<CNBDropdownData>& list : m_fieldLists) {
        list.Reset();
    }
    m_nVersionFormat = 0;
    m_versionsFound.Reset();
    m_fieldRelations.Reset();
    m_dispositions.Reset();
    m_fieldDefinitions.Reset();
    m_displayNames.EmptyListAndDeleteContents();
    m_bUseDefaultValues = false;
    return true;
}

// An absent list borrows nothing, so each holder is tested for an object before its ownership is
// asked. m_displayNames is a plain member and needs no check.
bool CNBRequestReportBugScreenResp::BorrowsObjects() const {
    for (const NBHeld<CNBDropdownData>& list : m_fieldLists) {
        if (list && !list.IsOwned()) {
            return true;
        }
    }
    for (const NBHeld<CNBDropdownData>* list :
         {&m_versionsFound, &m_fieldRelations, &m_dispositions}) {
        if (*list && !list->IsOwned()) {
            return true;
        }
    }
    return m_fieldDefinitions && !m_fieldDefinitions.IsOwned();
}

bool CNBRequestImportDefect::Init() {
    m_fieldIds.RemoveAllItems();
    m_strLine.Empty();
    m_nDelimiter = kImportDefaultDelimiter;
    m_bQuoting = true;
    m_signature.Reset();
    return true;
}

bool CNBRequestImportFenlarkFile::Init() {
    CNBRequestFileTransfer::Init();
    m_nUnused = 0;
    m_signature.Reset();
    return true;
}

bool CNBRequestImportUserOrCustomer::Init() {
    m_bCustomer = false;
    m_fieldIds.RemoveAllItems();
    m_strLine.Empty();
    m_nDelimiter = kImportDefaultDelimiter;
    m_bQuoting = true;
    return true;
}
