#include "messages/admin/rdbms_messages.h"

bool CNBRequestTestConnection::Init() {
    NBResetRecord(m_connection);
    m_nConnectionId = 0;
    m_nLocationKind = kTestedConnection;
    return true;
}

bool CNBRequestTestConnectionResp::Init() {
    m_nResult = kConnectionTestFailed;
    m_strReport.Empty();
    NBResetRecord(m_connection);
    return true;
}

bool CNBRequestAdminAddEditRDBMSConnectionResp::Init() {
    m_bUsedByActiveProject = false;
    m_bUsedByInactiveProjectInUse = false;
    m_nUnused = 1;
    return true;
}

bool CNBConnectionWithIdRequest::Init() {
    NBResetRecord(m_connection);
    m_nConnectionId = 0;
    return true;
}

bool CNBRequestGetAvailProjectsForRDBMS::Init() {
    NBResetRecord(m_connection);
    return true;
}

bool CNBRequestAdminAddEditProject::Init() {
    m_nEditMode = kProjectEditNew;
    m_nProjectId = -1;
    m_nTemplateId = -1;
    return true;
}

void CNBProjectDialogResponse::ClearDialogMembers() {
    m_bProjectPathsAllowed = false;
    m_connections.RemoveAll();
    m_directories.RemoveAll();
    m_connectionProjects.DeleteAll();
}

bool CNBRequestAdminAddEditProjectResp::Init() {
    ClearDialogMembers();
    m_bRDBMSProjectsDestroyable = false;
    m_bUnused = true;
    return true;
}

bool CNBRequestAdminUpdateEditProject::Init() {
    NBResetRecord(m_project);
    m_nEditMode = kProjectEditNew;
    return true;
}

bool CNBRequestAdminUpdateEditProjectResp::Init() {
    ClearDialogMembers();
    return true;
}

bool CNBRequestAdminSaveEditProject::Init() {
    NBResetRecord(m_project);
    m_nEditMode = kProjectEditNew;
    m_bKeepWorkingCopy = false;
    return true;
}
