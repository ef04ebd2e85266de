/*
 * Puts the members each message declares back to their defaults: texts emptied, numbers and flags
 * zeroed, held objects let go, time stamps unset. Reading depends on this, because a marked time
 * stamp that arrives with mark 0 is skipped by Members and keeps whatever Init left there. The
 * base class's sequence and session are not touched here.
 */
#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/account_messages_oldv1.h"

bool CKHRequestUserLogoff::Init() {
    m_strLoginName.Empty();
    m_strClientAddress.Empty();
    return true;
}

bool CKHRequestNBAdminLogon::Init() {
    m_strLoginName.Empty();
    m_strPassword.Empty();
    m_strClientAddress.Empty();
    return true;
}

bool CKHRequestServerLogon::Init() {
    m_strConnectionPassword.Empty();
    return true;
}

bool CKHRequestProductServerStartup::Init() {
    m_nProductKind = 0;
    m_nProductVersion = 0;
    return true;
}

bool CKHRequestGetUpdateTimeStampResp::Init() {
    m_updateTimeStamp.Clear();
    m_bRegisterAgain = false;
    return true;
}

bool CKHUserListResponse::Init() {
    m_users.Reset();
    m_updateTimeStamp.Clear();
    return true;
}

bool CKHRequestGetUserList::Init() {
    m_loginNames.RemoveAll();
    return true;
}

bool CKHRequestUpdateProductServer::Init() {
    m_bChangesOnly = false;
    m_lastUpdateTimeStamp.Clear();
    return true;
}

bool CKHRequestSaveUser::Init() {
    m_user.Reset();
    m_bNewUser = false;
    m_strFormerLoginName.Empty();
    return true;
}

bool CKHRequestSaveUserResp::Init() {
    m_user.Reset();
    return true;
}

bool CKHRequestReconnectProductServer::Init() {
    m_nValue = 0;
    m_texts.Reset();
    return true;
}

bool CKHRequestBatchUserUpdateForDBConversion::Init() {
    // The list is a direct member that owns its users, so they are deleted with the emptying;
    // pointers taken from it earlier dangle afterwards.
    m_users.EmptyListAndDeleteContents();
    return true;
}

bool CKHRequestSaveUser_Oldv1::Init() {
    m_user.Reset();
    m_bNewUser = false;
    return true;
}

bool CKHRequestSaveUserResp_Oldv1::Init() {
    m_user.Reset();
    return true;
}
