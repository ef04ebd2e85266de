/*
 * Puts the delete request, the web list response and the logon response back to their members'
 * declared defaults, leaving the base class's members as they are.
 */
#include "messages/hyperlinks/hyperlink_messages.h"

bool CNBReqDeleteDefectHyperlink::Init() {
    m_recordIds.RemoveAllItems();
    m_bReturnList = false;
    return true;
}

bool CNBReqWebGetEditHyperlinkListResp::Init() {
    m_hyperlinks.RemoveAll();
    m_nFeatureFlags = 0;
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    return true;
}

bool CNBRequestHyperlinkLogonResp::Init() {
    m_strHyperlinkKey.Empty();
    m_strUserName.Empty();
    m_strUnused.Empty();
    m_nIssueId = -1;
    m_nOpenMode = kHyperlinkOpenEdit;
    return true;
}
