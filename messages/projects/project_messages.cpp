/*
 * Init puts these messages back to the values their member initializers give, so that an object
 * can be used again without carrying over old contents.
 */
#include "messages/projects/project_messages.h"

bool CNBRequestGetProjectAdminAvailResp::Init() {
    m_nAdminRights = 0;
    m_nFeatureFlags = 0;
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_issueFields.DeleteAll();
    m_eventFields.DeleteAll();
    return true;
}

bool CNBRequestValidateSignature::Init() {
    m_strUserName.Empty();
    m_strPassword.Empty();
    m_strReason.Empty();
    return true;
}

bool CNBRequestRelationalParentFieldValues::Init() {
    m_issueIds.RemoveAllItems();
    m_parentFields.DeleteAll();
    m_nRecordType = 0;
    m_nChildFieldId = -1;
    return true;
}

bool CNBReqGetEventDropdownFieldDefForItemListEditResp::Init() {
    m_bExclusive = false;
    // Both holders are dropped, or a reused answer could show a lock beside a field.
    m_field.Reset();
    m_lock.Reset();
    return true;
}
