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

bool CNBLocationAnswer::Init() {
    m_location.Clear();
    m_dataSources.DeleteAll();
    return true;
}

bool CNBReqAdminWebDispServerDbLocationPageResp::Init() {
    CNBLocationAnswer::Init();
    m_nUnused = 1;
    return true;
}

bool CNBRequestAdminCreateServerDbTablesOnRDBMS::Init() {
    m_location.Clear();
    m_bInsertDefaultRecords = true;
    m_nWorkingLocation = 0;
    return true;
}

bool CNBReqGetCurServDbLocationForEditResp::Init() {
    CNBLocationAnswer::Init();
    m_bOtherLocationStored = false;
    return true;
}

bool CNBReqSaveServerDbLocation::Init() {
    m_location.Clear();
    m_bUnused = false;
    return true;
}

bool CNBReqAdminWebDispServerDbConvDestPageResp::Init() {
    m_destination.Reset();
    m_dataSources.Reset();
    m_nCurrentConnectionType = 0;
    m_nUnused = 1;
    return true;
}

bool CNBReqAdminConvertServerDb::Init() {
    m_destination.Clear();
    return true;
}

bool CNBReqAdminEndServDbConvProcess::Init() {
    m_bUseConverted = false;
    m_destination.Clear();
    return true;
}
