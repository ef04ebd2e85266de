/*
 * Resets the user, group, customer, test-configuration and history messages, reports which
 * responses still hold lent objects, and checks a history deletion request. Init gives a message's
 * own members their declared starting values, so nothing set earlier is carried over.
 * BorrowsObjects asks the held members whether one is lent, and the customer response adds its own
 * list to its base's answer.
 */
#include "messages/users/user_messages.h"

#include "messages/lent_objects.h"

bool CNBRequestLoadEditUser::Init() {
    m_nRecordId = 0;
    m_nMode = kLoadEditAdd;
    m_bIncludeDisplayInfo = false;
    m_nDisplayWindow = 0;
    m_bUseDefault = false;
    return true;
}

bool CNBUserLoadResponse::Init() {
    m_nItemWindowFlags = 0;
    m_nLockState = 0;
    m_strLockHolder.Empty();
    m_strNoMailReason.Empty();
    m_bHasRight38 = false;
    m_bHasRight122 = false;
    m_user.Reset();
    m_groups.Reset();
    m_phoneTypes.Reset();
    m_mailTransports.Reset();
    m_nTimeZoneChoice = 0;
    m_nTimeOffset = 0;
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_bMayChangeLogon = false;
    m_displayInfo.Reset();
    m_notifyRuleChoices.RemoveAll();
    m_nLoggedOnUserId = -1;
    m_bHasGlobalUserRight = false;
    m_bSpellCheckOff = false;
    // Unlike the other rights this one starts as granted, so a response that nobody fills in goes
    // out with a 1 here.
    m_bHasRight134 = true;
    return true;
}

// Covers just the four NBHeld members; the others are plain values and cannot be lent.
bool CNBUserLoadResponse::BorrowsObjects() const {
    return NBAnyLent(m_user, m_groups, m_phoneTypes, m_mailTransports);
}

bool CNBRequestLoadEditCustomerResp::Init() {
    m_reportedIssues.Reset();
    return CNBUserLoadResponse::Init();
}

bool CNBRequestLoadEditCustomerResp::BorrowsObjects() const {
    return CNBUserLoadResponse::BorrowsObjects() || NBAnyLent(m_reportedIssues);
}

bool CNBRequestLoadEditUserGroup::Init() {
    m_nRecordId = 0;
    m_nMode = kLoadEditAdd;
    m_nFieldGroup = 0;
    return true;
}

bool CNBRequestLoadEditUserGroupResp::Init() {
    m_nItemWindowFlags = 0;
    m_nLockState = 0;
    m_strLockHolder.Empty();
    m_group.Reset();
    m_members.Reset();
    m_nonMembers.Reset();
    m_defaultFilters.Reset();
    m_commandRights.Reset();
    m_fieldGroups.Reset();
    m_fields.Reset();
    m_accessLevels.Reset();
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_events.Reset();
    m_bSpellCheckOff = false;
    m_bHasRight134 = true;
    return true;
}

// A held member added to the class must be added here too, or lending it would go unreported.
bool CNBRequestLoadEditUserGroupResp::BorrowsObjects() const {
    return NBAnyLent(m_group, m_members, m_nonMembers, m_defaultFilters, m_commandRights,
                     m_fieldGroups, m_fields, m_accessLevels, m_events);
}

bool CNBRequestLoadEditSystemConfig::Init() {
    m_nRecordId = 0;
    m_nMode = kLoadEditAdd;
    return true;
}

bool CNBRequestLoadEditSystemConfigResp::Init() {
    m_nItemWindowFlags = 0;
    m_nLockState = 0;
    m_strLockHolder.Empty();
    m_system.Reset();
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    return true;
}

bool CNBRequestLoadEditSystemConfigResp::BorrowsObjects() const {
    return NBAnyLent(m_system);
}

bool CNBRequestAddRemoveUsers::Init() {
    m_bRemove = false;
    m_nUnused = 0;
    m_strUserIds.Empty();
    return true;
}

bool CNBRequestAddRemoveNotifyUser::Init() {
    m_bRemove = false;
    m_strUserIds.Empty();
    return true;
}

bool CNBReqGetGotoDefectInfo::Init() {
    m_nDefectNumber = 0;
    // Not used while m_bByNumber is true; a search by record id must set both.
    m_nRecordId = -1;
    m_bByNumber = true;
    return true;
}

bool CNBReqGetGotoDefectInfoResp::Init() {
    m_nRecordId = 0;
    m_nCommandFlags = 0;
    return true;
}

bool CNBRequestToggleUserCustomer::Init() {
    m_bToCustomers = true;
    m_recordIds.RemoveAllItems();
    return true;
}

bool CNBRequestDeleteDefectHistoryLog::Init() {
    // 0 is none of the three scopes, so a fresh request fails IsValid until one is chosen.
    m_nScope = 0;
    m_defectIds.RemoveAllItems();
    m_bLimitByDate = false;
    m_date = CHVDate();
    m_strDate.Empty();
    m_signature.Reset();
    return true;
}

bool CNBRequestDeleteDefectHistoryLog::IsValid() {
    if (m_nScope == 0) {
        return false;
    }
    // Only m_date counts here: a text in m_strDate does not replace it.
    if (m_bLimitByDate && !m_date.IsSet()) {
        return false;
    }
    // Scope 1 with no ids is refused, while scopes 2 and 3 pass with an empty list.
    return !(m_nScope == kHistoryScopeListed && m_defectIds.GetCount() == 0);
}

bool CNBRequestSetDefectHistorySortColumn::Init() {
    m_nColumn = 0;
    return true;
}
