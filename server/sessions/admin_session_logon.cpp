// The administration session's logon and logoff, its answers about the
// local administrator, and the editing of the administrator list.

#include <algorithm>
#include <climits>
#include <cstring>

#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "common/log_hook.h"
#include "common/wire/loopback_address.h"
#include "messages/admin/admin_user_messages.h"
#include "messages/admin/server_log_messages.h"
#include "model/serverdb/server_db_location.h"
#include "model/serverdb/server_user.h"
#include "model/users/hv_user.h"
#include "server/serverdb/halvorn_server_db.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"
#include "server/sessions/server_session_answers.h"
#include "serverbase/app/peer_log_limiter.h"

namespace nb_admin_session_logon {

constexpr const char kLocalAdminUser[] = "local NBPro admin";
constexpr const char kBadLocalPassword[] =
    "An attempt to log into the server database as the local NBPro admin from [%s] failed "
    "because of an invalid password.";
constexpr const char kEmptyLocalPassword[] =
    "An attempt to log into the server database as the local NBPro admin from [%s] was refused "
    "because the local administrator has no password yet; without one it may log on only from "
    "this computer.";
constexpr const char kLocationFromAfar[] =
    "An attempt to log in to repair the server database location from [%s] was refused because, "
    "without a usable server database, that logon is accepted only from this computer.";
constexpr const char kNotAnAdministrator[] =
    "An attempt to log into the server database from [%s] failed because the user was not "
    "defined as a Nimbra administrator.";
constexpr const char kNoKeyholm[] = "Nimbra Pro server could not communicate with the keyholm.";
constexpr const char kMustChangePassword[] =
    "A user logging into the server database from [%s] is required to change their password.";
constexpr const char kNamedLogonFailed[] =
    "An attempt to log into the server database from [%s] failed.";

// The leading digits of a piece of 211's id text; 0 when there are none.
int32_t LeadingNumber(const std::string& piece) {
    int64_t value = 0;
    for (const char c : piece) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) {
            return INT32_MAX;
        }
    }
    return static_cast<int32_t>(value);
}

// An account-server answer counts as a success only with status 0 and a
// session id of 0 or more.
bool IsKeyholmSuccess(const CNBRequest* answer) {
    const auto* response = dynamic_cast<const CNBRequestResponse*>(answer);
    return response != nullptr && response->GetStatus() == 0 && response->GetSessionId() >= 0;
}

// What an exchange that did not succeed answers: a refusing answer's status
// and text, else the connection's; a failure that left no status is 127.
void TakeKeyholmFailure(bool sent, const CNBRequest* answer, const CHVKeyholmConnection& connection,
                        CNBRequestResponse& response) {
    const auto* refusal = dynamic_cast<const CNBRequestResponse*>(answer);
    uint8_t status = connection.GetLastStatus();
    CNBString text = connection.GetLastErrorText();
    if (sent && refusal != nullptr) {
        status = refusal->GetStatus();
        text = refusal->GetMessageText();
    }
    // Status 0 with a negative session id is a refusal too.
    if (status == 0) {
        status = sent ? 4 : 127;
    }
    response.SetStatus(status);
    response.SetMessageText(text.GetText());
}

// A response that shows the session's kept lists takes its bytes now: the
// next request may change the lists before it is sent.
std::unique_ptr<CNBRequestResponse> FinishLending(
    std::unique_ptr<CNBRequestUserListResp> response) {
    response->SetStatus(0);
    response->Validate();
    response->PrepareBuffer();
    return response;
}

}  // namespace nb_admin_session_logon

using namespace nb_admin_session_logon;
using nb_server_session::Answer;
using nb_server_session::Finish;
using nb_server_session::StartAnswer;

bool CNBAdminSession::IsLoopbackPeer() const {
    if (!IsLoopbackAddressText(GetPeerAddress().GetText())) {
        return false;
    }
    return !IsWebSession() || IsLoopbackAddressText(m_strCarriedAddress.GetText());
}

void CNBAdminSession::LogLogonLine(int32_t kind, const char* format, const char* user) {
    CNBString text;
    if (std::strstr(format, "%s") != nullptr) {
        text.Format(200, format, GetClientAddress().GetText());
    } else {
        text = format;
    }
    NBPeerLogLimiter().Log(GetPeerAddress().GetText(), kind, text.GetText(), kServerDbName, user);
}

// ------------------------------------------------------------ 72 and 73

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminLogonRequest(CNBRequest& request) {
    auto* logon = dynamic_cast<CNBRequestAdminLogon*>(&request);
    if (logon == nullptr) {
        return nullptr;
    }
    auto answer = StartAnswer<CNBRequestAdminLogonResp>(request);
    m_strCarriedAddress = IsWebSession() ? logon->GetClientAddressForLog() : CNBString();
    if (logon->m_strUserName.IsEmpty() && logon->m_bLocationSession) {
        LogonForLocation(logon->m_strPassword, *answer);
    } else if (logon->m_strUserName.IsEmpty()) {
        LogonAsLocalAdministrator(logon->m_strPassword, *answer);
    } else {
        LogonAsNamedAdministrator(logon->m_strUserName, logon->m_strPassword, *answer);
    }
    answer->Validate();
    return answer;
}

void CNBAdminSession::RefuseLocalPassword(CNBRequestAdminLogonResp& answer) {
    answer.SetStatus(4);
    LogLogonLine(kLogUnusualActivity, kBadLocalPassword, kLocalAdminUser);
}

void CNBAdminSession::LogonForLocation(const CNBString& password,
                                       CNBRequestAdminLogonResp& answer) {
    m_bSetLocationSession = true;
    SetLoginText(kSetLocationText);
    if (IsWebSession()) {
        m_pEditedLocation = std::make_unique<CServerDbLocation>();
        if (m_pLink != nullptr) {
            m_pLink->LoadServerDbLocation(*m_pEditedLocation);
        }
        m_locationSnapshot.Reset();
        m_pEditedLocation->WriteMembersToReqBuffer(m_locationSnapshot);
    }
    if (m_pLink == nullptr || m_pLink->IsServerDbInitialized()) {
        CHalvornServerDB* serverDb = GetServerDB();
        if (serverDb == nullptr || !serverDb->ValidateSuperUserPassword(password.GetText())) {
            RefuseLocalPassword(answer);
        } else if (password.IsEmpty() && !IsLoopbackPeer()) {
            answer.SetStatus(4);
            LogLogonLine(kLogUnusualActivity, kEmptyLocalPassword, kLocalAdminUser);
        }
    } else if (!IsLoopbackPeer()) {
        // The password lives in the database that cannot be opened, so only
        // someone at this computer may repoint it.
        answer.SetStatus(4);
        LogLogonLine(kLogUnusualActivity, kLocationFromAfar, kSetLocationText);
    }
}

void CNBAdminSession::LogonAsLocalAdministrator(const CNBString& password,
                                                CNBRequestAdminLogonResp& answer) {
    answer.m_bLocalAdministrator = true;
    SetLoginText(kLocalAdminText);
    m_bLocalAdministrator = true;
    CHalvornServerDB* serverDb = GetServerDB();
    if (serverDb == nullptr || !serverDb->ValidateSuperUserPassword(password.GetText())) {
        RefuseLocalPassword(answer);
        return;
    }
    if (password.IsEmpty() && !IsLoopbackPeer()) {
        answer.SetStatus(4);
        LogLogonLine(kLogUnusualActivity, kEmptyLocalPassword, kLocalAdminUser);
        return;
    }
    CNBKeyholmConnection connection;
    m_bKeyholmReachable = connection.VerifyConnection();
}

void CNBAdminSession::LogonAsNamedAdministrator(const CNBString& userName,
                                                const CNBString& password,
                                                CNBRequestAdminLogonResp& answer) {
    CHalvornServerDB* serverDb = GetServerDB();
    const uint8_t code =
        serverDb != nullptr ? serverDb->ValidateUserLogin(userName.GetText()) : 255;
    if (code != 0) {
        CNBKeyholmConnection connection;
        if (connection.VerifyConnection()) {
            answer.SetStatus(code);
            LogLogonLine(kLogUnusualActivity, kNotAnAdministrator, userName.GetText());
        } else {
            answer.SetStatus(127);
            LogLogonLine(kLogUnusualActivity, kNoKeyholm, userName.GetText());
        }
        return;
    }
    CKHRequestNBAdminLogon logon;
    logon.m_strLoginName = userName;
    logon.m_strPassword = password;
    logon.m_strClientAddress = GetClientAddress();
    std::unique_ptr<CNBRequest> reply;
    CNBKeyholmConnection connection;
    const bool sent = connection.HandleSendRequest(&logon, &reply, {}, false, false, nullptr);
    if (sent && IsKeyholmSuccess(reply.get())) {
        SetLoginText(userName.GetText());
        m_bKeyholmReachable = true;
        answer.m_nStartupStatus = serverDb->GetDatabaseStartupStatus();
        return;
    }
    TakeKeyholmFailure(sent, reply.get(), connection, answer);
    if (answer.GetStatus() == 148) {
        // Kept by the thread, so that the program can ask for a new password.
        SetLoginText(userName.GetText());
        LogLogonLine(kLogUnusualActivity, kMustChangePassword, userName.GetText());
    } else {
        LogLogonLine(kLogUnusualActivity, kNamedLogonFailed, userName.GetText());
    }
    m_bKeyholmReachable = answer.GetStatus() != 127;
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminLogoffRequest(CNBRequest& request) {
    auto* logoff = dynamic_cast<CNBRequestAdminLogoff*>(&request);
    if (logoff != nullptr && logoff->m_bStopWarning && GetServerDB() != nullptr) {
        GetServerDB()->DontWarnAboutSuperUserPassword();
    }
    SetLoginText(kLoggedOutText);
    return Answer(request, 0);
}

// ------------------------------------------------------------ the local administrator

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminUserWithNoPasswordRequest(
    CNBRequest& request) {
    auto response = StartAnswer<CNBRequestAdminUserWithNoPasswordResp>(request);
    if (GetServerDB() == nullptr) {
        return Finish(std::move(response), 16);
    }
    response->m_nValue = GetServerDB()->GetAdminUserWithNoPassword();
    return Finish(std::move(response), 0);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminServerStartupStatus(
    CNBRequest& request) {
    auto response = StartAnswer<CNBRequestAdminServerStartupStatusResp>(request);
    if (GetServerDB() == nullptr) {
        return Finish(std::move(response), 16);
    }
    response->m_nValue = GetServerDB()->GetDatabaseStartupStatus();
    return Finish(std::move(response), 0);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminCheckSuperUserPassword(
    CNBRequest& request) {
    const bool warn = !m_bLocalAdministrator && GetServerDB() != nullptr &&
                      GetServerDB()->GetSuperUserChangePassword();
    return Answer(request, warn ? 0 : 6);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminIsSuperUser(CNBRequest& request) {
    if (!m_bLocalAdministrator) {
        return Answer(request, 0);
    }
    return Answer(request, m_bKeyholmReachable ? 129 : 127);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminUserChangePassword(
    CNBRequest& request) {
    auto* change = dynamic_cast<CNBRequestAdminUserChangePassword*>(&request);
    if (change == nullptr) {
        return nullptr;
    }
    auto response = StartAnswer<CNBRequestAdminUserChangePasswordResp>(request);
    CKHRequestProductUserChangePassword exchange;
    exchange.m_strLoginName = GetLoginText();
    exchange.m_strPassword = change->m_strNewPassword;
    std::unique_ptr<CNBRequest> reply;
    CNBKeyholmConnection connection;
    const bool sent = connection.HandleSendRequest(&exchange, &reply, {}, false, false, nullptr);
    if (!(sent && IsKeyholmSuccess(reply.get()))) {
        TakeKeyholmFailure(sent, reply.get(), connection, *response);
    }
    response->Validate();
    return response;
}

// ------------------------------------------------------------ administrators

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminUserListRequest(
    CNBRequest& request) {
    auto* ask = dynamic_cast<CNBRequestUserList*>(&request);
    if (ask == nullptr) {
        return nullptr;
    }
    auto response = StartAnswer<CNBRequestUserListResp>(request);
    if (ask->m_bKeepForEditing && m_pAdministrators != nullptr && m_pAvailableUsers != nullptr) {
        response->LendLists(m_pAdministrators.get(), m_pAvailableUsers.get());
        return FinishLending(std::move(response));
    }
    auto available = std::make_unique<CHVUserList>();
    CKHRequestGetUserList exchange;
    std::unique_ptr<CNBRequest> reply;
    CNBKeyholmConnection connection;
    const bool sent = connection.HandleSendRequest(&exchange, &reply, {}, false, false, nullptr);
    auto* users = dynamic_cast<CKHRequestGetUserListResp*>(reply.get());
    if (!sent || users == nullptr) {
        TakeKeyholmFailure(sent, reply.get(), connection, *response);
        response->Validate();
        return response;
    }
    if (users->m_users) {
        for (ArrayIndexT i = 1; i <= users->m_users->GetCount(); ++i) {
            const CHVUser* user = users->m_users->GetUserAt(i);
            if (user != nullptr && !user->IsDeleted()) {
                available->AddItem(user->CreateCopy().release());
            }
        }
    }
    auto administrators = std::make_unique<CHVUserList>();
    CNBServerUserList serverUsers;
    if (GetServerDB() == nullptr || !GetServerDB()->ReadAllServerUsersIntoList(&serverUsers)) {
        return Finish(std::move(response), 255);
    }
    for (ArrayIndexT i = 1; i <= serverUsers.GetCount(); ++i) {
        const CNBServerUser* serverUser = serverUsers.GetUserAt(i);
        if (serverUser == nullptr) {
            continue;
        }
        ArrayIndexT index = 0;
        CHVUser* user =
            available->FindUserByLoginNameAndIndex(serverUser->m_strUserName.GetText(), index);
        if (user == nullptr || user->IsDeleted()) {
            // The global account is gone, so is the administrator.
            GetServerDB()->DeleteServerUserRecord(serverUser->GetRecordID());
            continue;
        }
        const ListValue value = reinterpret_cast<ListValue>(user);
        administrators->InsertItems(1, 1, &value);
        available->RemoveItems(1, index);
    }
    if (ask->m_bKeepForEditing) {
        m_pAdministrators = std::move(administrators);
        m_pAvailableUsers = std::move(available);
        response->LendLists(m_pAdministrators.get(), m_pAvailableUsers.get());
        return FinishLending(std::move(response));
    }
    response->OwnLists(std::move(administrators), std::move(available));
    return Finish(std::move(response), 0);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAddRemoveAdminUsers(
    CNBRequest& request) {
    auto* move = dynamic_cast<CNBRequestAddRemoveAdminUsers*>(&request);
    if (move == nullptr) {
        return nullptr;
    }
    if (m_pAdministrators == nullptr || m_pAvailableUsers == nullptr) {
        return Answer(request, 7);
    }
    CHVUserList& source = move->m_bRemove ? *m_pAdministrators : *m_pAvailableUsers;
    CHVUserList& target = move->m_bRemove ? *m_pAvailableUsers : *m_pAdministrators;
    const std::string ids = move->m_strIds.GetText();
    size_t from = 0;
    while (from <= ids.size()) {
        const size_t comma = std::min(ids.find(',', from), ids.size());
        const int32_t id = LeadingNumber(ids.substr(from, comma - from));
        from = comma + 1;
        if (id == 0) {
            continue;
        }
        ArrayIndexT index = 0;
        CItemToZaziz* user = source.FindItemByRecordIDAndIndex(id, index);
        if (user == nullptr) {
            // The ids before it stay moved.
            return Answer(request, 12);
        }
        const ListValue value = reinterpret_cast<ListValue>(user);
        target.InsertItems(1, 1, &value);
        source.RemoveItems(1, index);
    }
    return Answer(request, 0);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleSaveCancelAdminUsers(
    CNBRequest& request) {
    auto* save = dynamic_cast<CNBRequestSaveCancelAdminUsers*>(&request);
    if (save == nullptr) {
        return nullptr;
    }
    if (save->m_bCancel) {
        DropKeptUserLists();
        return Answer(request, 0);
    }
    const CHVUserList* administrators =
        save->GetAdministrators() != nullptr ? save->GetAdministrators() : m_pAdministrators.get();
    if (administrators == nullptr) {
        return Answer(request, 7);
    }
    CNBServerUserList rows;
    for (ArrayIndexT i = 1; i <= administrators->GetCount(); ++i) {
        const CHVUser* user = administrators->GetUserAt(i);
        if (user == nullptr) {
            continue;
        }
        auto row = std::make_unique<CNBServerUser>();
        row->m_strUserName = user->GetLoginName();
        rows.AddItem(row.release());
    }
    CHalvornServerDB* serverDb = GetServerDB();
    // Both replace the whole table in one transaction, or leave it as it was.
    const bool saved =
        serverDb != nullptr && (rows.GetCount() == 0 ? serverDb->DeleteAllServerUserRecords()
                                                     : serverDb->SaveServerUserList(&rows));
    DropKeptUserLists();
    return Answer(request, saved ? 0 : 12);
}
