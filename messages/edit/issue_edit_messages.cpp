/*
 * Puts the editing requests and answers back to their starting state and tells whether a load
 * answer holds lent objects. Each Init gives the class's own members the values their declarations
 * start with, so a reused message carries none of them over; the Members templates in the header
 * then write or read those members. Base class members are left alone here.
 */
#include "messages/edit/issue_edit_messages.h"

#include "messages/lent_objects.h"

bool CNBRequestLoadEditDefect::Init() {
    m_nRecordId = 0;
    m_nReportedBy = 0;
    m_nUnused = 0;
    m_nMode = kItemWindowAdd;
    m_bMark = false;
    return true;
}

bool CNBRequestLoadEditDefectResp::Init() {
    m_nItemWindowFlags = 0;
    for (int16_t& unused : m_anUnused) {
        unused = 0;
    }
    m_nLockState = 0;
    m_strLockHolder.Empty();
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_nIssueRights = 0;
    // A failed load leaves this at -1, since its wire form ends after the common body.
    m_nUserId = -1;
    m_fieldDefinitions.Reset();
    m_defect.Reset();
    m_strStatusText.Empty();
    // An emptied holder goes out as the count -1, which is not the same as a list of no items.
    for (NBHeld<CNBDropdownData>& popup : m_popups) {
        popup.Reset();
    }
    m_usersToNotify.Reset();
    m_notifiedUsers.Reset();
    m_eventHistory.Reset();
    m_nMainPageCustomFields = 0;
    m_strCreatedBy.Empty();
    m_strTypeLabel.Empty();
    m_strModifiedBy.Empty();
    m_fieldSecurity.Reset();
    m_nProjectOption = 0;
    m_field12Values.Reset();
    m_history.Reset();
    m_relationshipData.Reset();
    m_nTimeZoneChoice = 0;
    m_nTimeOffset = 0;
    m_deniedEvents.Reset();
    m_workflow.Reset();
    m_linkDefinitions.Reset();
    m_linkManager.Reset();
    m_bProjectOption = false;
    m_bSpellingOff = false;
    return true;
}

// One lent object is enough for true. A new NBHeld member has to be added here as well, or an
// object lent through it goes unreported.
bool CNBRequestLoadEditDefectResp::BorrowsObjects() const {
    for (const NBHeld<CNBDropdownData>& popup : m_popups) {
        if (NBAnyLent(popup)) {
            return true;
        }
    }
    return NBAnyLent(m_fieldDefinitions, m_defect, m_usersToNotify, m_notifiedUsers, m_eventHistory,
                     m_fieldSecurity, m_field12Values, m_history, m_relationshipData,
                     m_deniedEvents, m_workflow, m_linkDefinitions, m_linkManager);
}

bool CNBRequestUpdateEditCopy::Init() {
    m_nRecordId = 0;
    m_bExisting = false;
    m_nOwner = 0;
    m_nPage = 0;
    m_values.RemoveAll();
    return true;
}

bool CNBRequestCancelEditDefect::Init() {
    m_nUnused = 0;
    m_bUnused = false;
    return true;
}

bool CNBRequestCancelEditRecord::Init() {
    m_nRecordId = 0;
    m_nRecordType = 0;
    m_bUnused = false;
    return true;
}

bool CNBRequestSaveEditRecord::Init() {
    m_nRecordId = 0;
    m_nRecordType = 0;
    m_bExisting = false;
    m_bUnused = false;
    m_signature.Reset();
    return true;
}

bool CNBRequestHasDefectEditRecordChangedResp::Init() {
    m_bChanged = false;
    return true;
}
