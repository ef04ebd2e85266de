#include "messages/admin/server_location_messages.h"

bool CNBReqAdminWebEndServerDbLocationEdit::Init() {
    CNBReqAdminWebLocationFields::Init();
    m_bSkipInUseCheck = false;
    m_bSave = false;
    return true;
}

bool CNBLocationCheckResp::Init() {
    m_nResult = m_nInitialResult;
    m_bFlag = false;
    m_nConnectionType = 0;
    return true;
}

bool CNBRequestAdminCreateServerDbTablesOnRDBMSResp::Init() {
    m_bLocationSession = false;
    return true;
}
