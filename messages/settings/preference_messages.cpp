#include "messages/settings/preference_messages.h"

#include "messages/lent_objects.h"

bool CNBRequestLoadEditPrefs::Init() {
    m_bEdit = false;
    return true;
}

bool CNBRequestLoadEditPrefsResp::Init() {
    m_nItemWindowFlags = 0;
    m_strNoMailReason.Empty();
    m_strPasswordPlaceholder.Empty();
    m_nRecordsPerPage = 0;
    m_nNameOrder = 0;
    m_nStateShowsAssignment = 0;
    m_nGreyClosed = 0;
    m_bWarnFieldRelation = true;
    m_bMayEditNotification = false;
    m_bMayEditDisplay = false;
    m_bMayChangePassword = false;
    m_nAfterAdd = 0;
    m_nTimeZoneChoice = 0;
    m_nTimeOffset = 0;
    m_timeZones.Reset();
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_notificationRules.RemoveAll();
    m_notificationRules.SetSelection(-1);
    m_nUserId = -1;
    m_bIsCustomer = false;
    m_nSpellingOptions = 0;
    m_nSpellingLanguage = 0;
    m_lexicons.RemoveAll();
    m_lexicons.SetSelection(-1);
    m_nLexiconSearch = 1;
    m_bSpellingAvailable = false;
    m_bSpellingOffInProject = false;
    m_bMayChangeSpelling = false;
    return true;
}

bool CNBRequestUpdateEditPrefs::Init() {
    m_strPassword.Empty();
    m_nRecordsPerPage = 0;
    m_nNameOrder = 0;
    m_nStateShowsAssignment = 0;
    m_nGreyClosed = 0;
    m_bWarnFieldRelation = true;
    m_nAfterAdd = 0;
    m_nTimeZoneChoice = 0;
    m_nTimeOffset = 0;
    m_nSpellingOptions = 0;
    m_nSpellingLanguage = 0;
    m_nLexiconSearch = 1;
    return true;
}

bool CNBRequestSaveEditPrefs::Init() {
    m_bUnread = false;
    return CNBRequestUpdateEditPrefs::Init();
}

bool CNBRequestGetDisplaySettings::Init() {
    m_nUserId = 0;
    m_bLock = false;
    return true;
}

bool CNBRequestGetDisplaySettingsResp::Init() {
    m_displaySettings.Reset();
    m_recordLock.Reset();
    return true;
}

bool CNBRequestSaveDisplaySettings::Init() {
    m_nRecordKind = 0;
    m_listWindow.Reset();
    m_displaySettings.Reset();
    return true;
}

bool CNBRequestLoadEditToDo::Init() {
    m_nRecordId = 0;
    m_nMode = kToDoModeAdd;
    return true;
}

bool CNBRequestLoadEditToDoResp::Init() {
    m_nItemWindowFlags = 0;
    m_nIssueRights = 0;
    for (int16_t& value : m_anUnused) {
        value = 0;
    }
    m_nLockState = 0;
    m_strLockHolder.Empty();
    m_nUserId = -1;
    m_fieldDefinitions.Reset();
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_task.Reset();
    m_defect.Reset();
    m_strStatusText.Empty();
    for (NBHeld<CNBDropdownData>& popup : m_popups) {
        popup.Reset();
    }
    m_notifyCandidates.Reset();
    m_notifyList.Reset();
    m_eventHistory.Reset();
    m_nMainPageCustomFields = 0;
    m_strCreatedBy.Empty();
    m_strTypeLabel.Empty();
    m_strModifiedBy.Empty();
    m_fieldSecurity.Reset();
    m_nProjectOption = 0;
    m_versionValues.Reset();
    m_history.Reset();
    m_relationships.Reset();
    m_nTimeZoneChoice = 0;
    m_nTimeOffset = 0;
    m_deniedEvents.Reset();
    m_workflow.Reset();
    m_linkDefinitions.Reset();
    m_linkManager.Reset();
    m_bSpellingOffInProject = false;
    return true;
}

bool CNBRequestLoadEditToDoResp::BorrowsObjects() const {
    for (const NBHeld<CNBDropdownData>& popup : m_popups) {
        if (NBAnyLent(popup)) {
            return true;
        }
    }
    return NBAnyLent(m_fieldDefinitions, m_task, m_defect, m_notifyCandidates, m_notifyList,
                     m_eventHistory, m_fieldSecurity, m_versionValues, m_history, m_relationships,
                     m_deniedEvents, m_workflow, m_linkDefinitions, m_linkManager);
}
