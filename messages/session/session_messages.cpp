#include "messages/session/session_messages.h"

bool CNBRequestTwoNumbers::Init() {
    m_nFirst = 0;
    m_nSecond = 0;
    return true;
}

bool CNBRequestGetSessionSecurityListResp::Init() {
    m_deniedCommands.Reset();
    m_globalUserRights.Reset();
    m_fieldSecurity.Reset();
    m_deniedEvents.Reset();
    return true;
}

bool CNBRequestGetSessionSecurityListResp::BorrowsObjects() const {
    const auto lent = [](const auto& held) { return held && !held.IsOwned(); };
    return lent(m_deniedCommands) || lent(m_globalUserRights) || lent(m_fieldSecurity) ||
           lent(m_deniedEvents);
}

bool CNBRequestGetChangeNotificationsResp::Init() {
    m_notifications.Reset();
    return true;
}

bool CNBSessionListResponse::Init() {
    m_webSessions.Reset();
    m_otherSessions.Reset();
    return true;
}

bool CNBRequestTimeoutSessions::Init() {
    m_webSessionIds.RemoveAllItems();
    m_otherSessionIds.RemoveAllItems();
    return true;
}
