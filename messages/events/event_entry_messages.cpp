/*
 * Returns event-entry messages to their empty state and tells whether a load response still
 * depends on objects it does not own. Each Init puts the class's own members back to the defaults
 * the header gives them, so a reused message carries nothing over. Both load responses leave their
 * common lists and closing values to ResetEventWindowLists and reset the rest themselves.
 */
#include "messages/events/event_entry_messages.h"

#include "messages/lent_objects.h"

void CNBEventWindowLists::ResetEventWindowLists() {
    m_users.Reset();
    m_customers.Reset();
    m_nProjectOption = 0;
    m_versions.Reset();
    m_fieldSecurity.Reset();
    m_nTimeZoneChoice = 0;
    m_nTimeOffset = 0;
    m_nEventRights = 0;
    m_bProjectOption = false;
    m_bSpellingOff = false;
    m_nOpenClosedState = kIssuesStateUnknown;
}

bool CNBRequestLoadAddDefectAction::Init() {
    m_nEventDefinitionId = 0;
    m_issueIds.RemoveAllItems();
    m_nMode = kItemWindowAdd;
    return true;
}

bool CNBRequestLoadAddDefectActionResp::Init() {
    m_nItemWindowFlags = 0;
    m_issueIds.RemoveAllItems();
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_nEventDefinitionId = 0;
    m_event.Reset();
    ResetEventWindowLists();
    m_fieldDefinitions.Reset();
    m_workflow.Reset();
    m_relationshipData.Reset();
    m_allowedValues.DeleteAll();
    return true;
}

// Must name every NBHeld member, inherited ones included, or a lent object goes unreported. The
// issue ids, display names and allowed values are direct members and so cannot be lent.
bool CNBRequestLoadAddDefectActionResp::BorrowsObjects() const {
    return NBAnyLent(m_event, m_users, m_customers, m_versions, m_fieldSecurity, m_fieldDefinitions,
                     m_workflow, m_relationshipData);
}

bool CNBRequestEditDefectAction::Init() {
    m_nRecordId = 0;
    m_nUnused = 0;
    m_nEventNumber = 0;
    m_nMode = kItemWindowAdd;
    return true;
}

bool CNBRequestEditDefectActionResp::Init() {
    m_nItemWindowFlags = 0;
    m_nEventDefinitionId = 0;
    m_event.Reset();
    ResetEventWindowLists();
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_fieldDefinitions.Reset();
    m_workflow.Reset();
    m_relationshipData.Reset();
    m_allowedValues.DeleteAll();
    return true;
}

bool CNBRequestEditDefectActionResp::BorrowsObjects() const {
    return NBAnyLent(m_event, m_users, m_customers, m_versions, m_fieldSecurity, m_fieldDefinitions,
                     m_workflow, m_relationshipData);
}

bool CNBRequestSaveDefectAction::Init() {
    m_nEventDefinitionId = 0;
    m_issueIds.RemoveAllItems();
    m_nEventNumber = 0;
    m_bUnused = false;
    m_bSecondUnused = false;
    m_fieldValues.RemoveAll();
    m_event.Reset();
    m_signature.Reset();
    // Unlike the other flags this one resets to true, so validation is skipped only when a sender
    // clears it.
    m_bValidateSignature = true;
    return true;
}
