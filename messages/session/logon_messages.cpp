/*
 * Returns session messages to their default state and tells whether a message holds objects that
 * are merely lent to it. The logon and SOAP responses hand their common members to one shared base
 * and then deal with their own, so both steps must be kept in line with the member lists in the
 * header.
 */
#include "messages/session/logon_messages.h"

#include "messages/lent_objects.h"
#include "messages/message_members.h"

bool CNBRequestLogon::Init() {
    m_nProjectId = 0;
    m_strUserName.Empty();
    m_strPassword.Empty();
    m_strClientAddress.Empty();
    m_bForce = false;
    m_bAutoLogon = false;
    // The default level is 4 rather than zero, matching the initializer in the class, so a message
    // that is reset equals a new one.
    m_nClientLevel = 4;
    return true;
}

CNBString CNBRequestLogon::GetClientAddressForLog() const {
    return NBTextForLog(m_strClientAddress);
}

// The seven holders named here are the ones reset below and serialized by SessionMembers. A holder
// added to one place must go into the others, or a lent object goes unreported or old data
// survives Init.
bool CNBSessionDataMembers::BorrowsSessionData() const {
    return NBAnyLent(m_lookup, m_options, m_sccPaths, m_displaySettings, m_deniedCommands,
                     m_deniedGlobalRights, m_fieldSecurity);
}

void CNBSessionDataMembers::ResetSessionData() {
    m_lookup.Reset();
    m_options.Reset();
    m_sccPaths.Reset();
    m_displaySettings.Reset();
    m_deniedCommands.Reset();
    m_deniedGlobalRights.Reset();
    m_fieldSecurity.Reset();
}

bool CNBRequestLogonResp::Init() {
    m_nLogonFlags = 0;
    m_nUserId = 0;
    ResetSessionData();
    m_strProjectName.Empty();
    m_strUserDisplayName.Empty();
    m_fieldDisplayNames.Reset();
    m_workflow.Reset();
    m_deniedEvents.Reset();
    // The lexicon is a plain value with no absent state, so it is reset by assigning a new one.
    m_lexicon = CUserLexiconInfo();
    return true;
}

// The shared holders are asked first, then the three that belong to this response alone.
bool CNBRequestLogonResp::BorrowsObjects() const {
    return BorrowsSessionData() || NBAnyLent(m_fieldDisplayNames, m_workflow, m_deniedEvents);
}

bool CNBRequestWorkDefectsResp::Init() {
    m_nShort = 0;
    m_firstList.RemoveAll();
    for (int32_t& value : m_anLongs) {
        value = 0;
    }
    for (int16_t& value : m_anShorts) {
        value = 0;
    }
    m_bFlag = false;
    m_secondList.RemoveAll();
    m_recordList.Empty();
    return true;
}

bool CNBRequestSoapInfoResp::Init() {
    m_nUserId = 0;
    ResetSessionData();
    m_workflow.Reset();
    m_strFirstText.Empty();
    m_strSecondText.Empty();
    return true;
}

bool CNBRequestSoapInfoResp::BorrowsObjects() const {
    return BorrowsSessionData() || NBAnyLent(m_workflow);
}
