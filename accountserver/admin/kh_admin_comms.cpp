#include "accountserver/admin/kh_admin_comms.h"

#include <filesystem>
#include <system_error>

#include "accountserver/admin/kh_commands_denied.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "accountserver/protocol/keyholm_factory.h"
#include "common/files/nb_file.h"
#include "common/string_list.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "model/items/wire_copy.h"
#include "model/users/hv_user.h"

namespace nb_kh_admin_comms {

// The failure of SendValidated when the exchange left no status (the server
// could not be reached): 0 would read as success.
constexpr uint8_t kUnreachedValidation = 255;
constexpr uint8_t kStatusInvalidData = 23;
constexpr uint8_t kStatusNoAnswer = 10;
constexpr int32_t kMaxServerPort = 65535;
constexpr char kPortOutOfRange[] = "Server port must be a number between 1 and 65535!";
constexpr char kUnexpectedAnswer[] = "The account server's answer was not the one expected.";

template <class T>
T* AnswerAs(const std::unique_ptr<CNBRequest>& answer) {
    return dynamic_cast<T*>(answer.get());
}

}  // namespace nb_kh_admin_comms

using namespace nb_kh_admin_comms;

void NBWipeString(CNBString& text) {
    // Zero-fills the whole block and keeps it: nothing of the text is left
    // for the allocator to hand out again.
    text.Reset();
}

CKHAdminComms::CKHAdminComms() = default;

CKHAdminComms::~CKHAdminComms() {
    NBWipeString(m_strPassword);
    Reset();
}

bool CKHAdminComms::HandleInitialization() {
    if (!m_pBackend) {
        m_pBackend = std::make_unique<CNBBackendServer>(&GetKeyholmServerFactory());
    }
    // POSIX sockets need no start-up of their own.
    return m_pBackend->Init(false);
}

bool CKHAdminComms::HandleSendRequest(CNBRequest* request, std::unique_ptr<CNBRequest>* response,
                                      const NBProgressCallback& progress, bool logonOnly,
                                      bool /*checkForUpdate*/, const CNBString* /*password*/) {
    return Logon(request, response, progress, logonOnly, true);
}

bool CKHAdminComms::HandleSendRequestToServer(const char* /*address*/, int32_t /*port*/,
                                              const CNBString* /*password*/) {
    return true;
}

bool CKHAdminComms::FailUnexpected() {
    m_nLastStatus = kStatusNoAnswer;
    m_strLastErrorText = kUnexpectedAnswer;
    return false;
}

void CKHAdminComms::TakeFailure(const CNBRequest* answer, uint8_t missingStatus) {
    const auto* response = dynamic_cast<const CNBRequestResponse*>(answer);
    m_strLastErrorText.Empty();
    if (response == nullptr) {
        m_nLastStatus = missingStatus;
    } else {
        m_nLastStatus = response->GetStatus();
        m_strLastErrorText = response->GetMessageText();
    }
    if (m_strLastErrorText.IsEmpty() && m_pBackend) {
        m_pBackend->GetStatusText(m_strLastErrorText);
    }
}

bool CKHAdminComms::Logon(CNBRequest* request, std::unique_ptr<CNBRequest>* response,
                          const NBProgressCallback& progress, bool logonOnly, bool withLogon) {
    if (response != nullptr) {
        response->reset();
    }
    // A failure's status and text are of this exchange, never an older one.
    m_nLastStatus = 0;
    m_strLastErrorText.Empty();
    // After Reset there is none; every exchange needs one.
    if (!m_pBackend && !HandleInitialization()) {
        m_nLastStatus = 0;
        m_pBackend->GetStatusText(m_strLastErrorText);
        Reset();
        return false;
    }
    m_bLoggedOn = false;
    // The socket keeps 16 bits of the port: 70000 would reach port 4464.
    if (m_nPort < 1 || m_nPort > kMaxServerPort) {
        m_nLastStatus = 0;
        m_strLastErrorText = kPortOutOfRange;
        return false;
    }
    if (!m_pBackend->Connect(m_strServerAddress.GetText(), m_nPort)) {
        m_nLastStatus = 0;
        m_pBackend->GetStatusText(m_strLastErrorText);
        m_pBackend->Disconnect();
        return false;
    }
    bool result = false;
    std::unique_ptr<CNBRequest> answer;
    CNBRequestConnect connect;
    connect.SetClientKind(kKHAdminClientKind);
    connect.SetSessionId(-1);
    if (!m_pBackend->TransactDefault(&connect, answer)) {
        TakeFailure(answer.get(), kStatusNoAnswer);
    } else {
        bool loggedOn = !withLogon;
        if (withLogon) {
            CKHRequestAdminLogon logon;
            logon.m_strLoginName = m_strUserName;
            logon.m_strPassword = m_strPassword;
            logon.m_bCheckPasswordExpiry = logonOnly;
            logon.m_bServerDbLocationSession = m_bDbLocationSession;
            logon.SetSessionId(-1);
            answer.reset();
            m_pBackend->TransactDefault(&logon, answer);
            NBWipeString(logon.m_strPassword);
            const auto* logonAnswer = dynamic_cast<const CNBRequestResponse*>(answer.get());
            if (logonAnswer != nullptr && logonAnswer->IsResponseTo(logon)) {
                m_bLoggedOn = true;
                m_pBackend->SetSessionId(logonAnswer->GetSessionId());
                loggedOn = true;
            } else {
                TakeFailure(answer.get(), kStatusNoAnswer);
            }
        }
        if (loggedOn && (logonOnly || request == nullptr)) {
            result = true;
        } else if (loggedOn) {
            std::unique_ptr<CNBRequest> local;
            std::unique_ptr<CNBRequest>& target = response != nullptr ? *response : local;
            result = m_pBackend->TransactDefault(request, target, progress);
            if (!result) {
                TakeFailure(target.get(), kStatusNoAnswer);
            }
        }
    }
    m_bLoggedOn = false;
    m_pBackend->Disconnect();
    return result;
}

void CKHAdminComms::Reset() {
    m_bLoggedOn = false;
    if (m_pBackend) {
        m_pBackend->Disconnect();
        m_pBackend.reset();
    }
}

void CKHAdminComms::SetPassword(const CNBString& password) {
    if (&password == &m_strPassword) {
        return;
    }
    NBWipeString(m_strPassword);
    m_strPassword = password;
}

bool CKHAdminComms::HasUserAdministrationAccessOnly() const {
    return m_bOwnRecordKnown && IsUserAdministrationAccess(m_strOwnCommandsDenied);
}

bool CKHAdminComms::HasFullAccess() const {
    return m_bOwnRecordKnown && IsFullAccess(m_strOwnCommandsDenied);
}

void CKHAdminComms::NoteOwnRecord(const CHVUser& user) {
    m_strOwnCommandsDenied = user.GetCommandsDenied();
    m_bOwnRecordKnown = true;
}

bool CKHAdminComms::GetServerDbStatusFromServer(int32_t& flags) {
    CKHReqAdminGetServerDbStatusFromServer request;
    std::unique_ptr<CNBRequest> answer;
    if (!Logon(&request, &answer, {}, false, false)) {
        return false;
    }
    const auto* status = AnswerAs<CKHReqAdminGetServerDbStatusFromServerResp>(answer);
    if (status == nullptr) {
        return FailUnexpected();
    }
    flags = status->m_nValue;
    return true;
}

bool CKHAdminComms::AddEditUser(CHVUser& user, int32_t& recordId,
                                const CNBString* formerLoginName) {
    CKHRequestAdminAddEditUser request;
    // A copy the message owns: a borrowed object could change while it is written.
    request.m_user.Own(user.CreateCopy());
    if (!request.m_user) {
        return false;
    }
    if (formerLoginName != nullptr) {
        request.m_strFormerLoginName = *formerLoginName;
    }
    std::unique_ptr<CNBRequest> answer;
    if (!Send(request, &answer)) {
        return false;
    }
    const auto* saved = AnswerAs<CKHRequestAdminAddEditUserResp>(answer);
    if (saved == nullptr) {
        return FailUnexpected();
    }
    recordId = saved->m_nValue;
    return true;
}

bool CKHAdminComms::RefreshUser(CHVUser* user) {
    if (user == nullptr || user->GetRecordID() == -1) {
        return true;
    }
    CKHRequestAdminUserList request;
    request.m_nRecordId = user->GetRecordID();
    std::unique_ptr<CNBRequest> answer;
    if (!Send(request, &answer)) {
        return false;
    }
    const auto* users = AnswerAs<CKHRequestAdminUserListResp>(answer);
    const CHVUser* first = users != nullptr && users->m_object && users->m_object->GetCount() > 0
                               ? users->m_object->GetUserAt(1)
                               : nullptr;
    if (first == nullptr) {
        return false;
    }
    user->CopyFrom(*first);
    if (user->GetLoginName().CompareString(m_strUserName, true) == 0) {
        NoteOwnRecord(*user);
    }
    return true;
}

bool CKHAdminComms::GetUserList(std::unique_ptr<CHVUserList>& list) {
    CKHRequestAdminUserList request;
    std::unique_ptr<CNBRequest> answer;
    if (!Send(request, &answer)) {
        return false;
    }
    auto* users = AnswerAs<CKHRequestAdminUserListResp>(answer);
    std::unique_ptr<CHVUserList> received = users != nullptr ? users->m_object.Release() : nullptr;
    if (!received) {
        return FailUnexpected();
    }
    if (const CHVUser* own = received->FindUserByLoginName(m_strUserName.GetText())) {
        NoteOwnRecord(*own);
    }
    list = std::move(received);
    return true;
}

bool CKHAdminComms::DeleteUser(int32_t recordId) {
    CKHRequestAdminDeleteUser request;
    request.m_nRecordId = recordId;
    return Send(request);
}

bool CKHAdminComms::SaveLDAPServerList(CHVLDAPServerList& list) {
    CKHRequestAdminSaveLDAPServerList request;
    request.m_object.Make().AssignFrom(list);
    return Send(request);
}

bool CKHAdminComms::GetLDAPServerList(std::unique_ptr<CHVLDAPServerList>& list) {
    CKHRequestAdminLDAPServerList request;
    std::unique_ptr<CNBRequest> answer;
    if (!Send(request, &answer)) {
        return false;
    }
    auto* servers = AnswerAs<CKHRequestAdminLDAPServerListResp>(answer);
    std::unique_ptr<CHVLDAPServerList> received =
        servers != nullptr ? servers->m_object.Release() : nullptr;
    if (!received) {
        return FailUnexpected();
    }
    list = std::move(received);
    return true;
}

bool CKHAdminComms::QueryLDAPServers(std::unique_ptr<CHVLDAPDataRecordList>& records,
                                     std::unique_ptr<CNBStringList>& errors,
                                     const CNBString& nameFilter, const CNBString& userNameFilter,
                                     const CNBString& spareLogin, bool excludeExisting, bool limit,
                                     int32_t limitCount) {
    records.reset();
    errors.reset();
    CKHRequestAdminQueryLDAPServers request;
    request.m_strNameFilter = nameFilter;
    request.m_strUserNameFilter = userNameFilter;
    request.m_strExistingLoginName = spareLogin;
    request.m_bExcludeExistingUsers = excludeExisting;
    request.m_bLimitResults = limit;
    request.m_nResultLimit = limitCount;
    std::unique_ptr<CNBRequest> answer;
    if (!Send(request, &answer)) {
        return false;
    }
    auto* found = AnswerAs<CKHRequestAdminQueryLDAPServersResp>(answer);
    if (found == nullptr) {
        return FailUnexpected();
    }
    records = found->m_records.Release();
    errors = found->m_errors.Release();
    return found->GetStatus() == 0;
}

bool CKHAdminComms::QueryExistingLDAPUsers(const CNBStringList* logins,
                                           std::unique_ptr<CHVLDAPDataRecordList>& records,
                                           std::unique_ptr<CNBStringList>& errors,
                                           CNBString& errorText) {
    records.reset();
    errors.reset();
    CKHRequestAdminQueryExistingLDAPUsers request;
    if (logins != nullptr) {
        logins->CopyTo(request.m_loginNames);
    }
    std::unique_ptr<CNBRequest> answer;
    if (!Send(request, &answer)) {
        if (answer) {
            answer->CopyMessageTo(errorText);
        }
        return false;
    }
    auto* found = AnswerAs<CKHRequestAdminQueryLDAPServersResp>(answer);
    if (found == nullptr) {
        return FailUnexpected();
    }
    records = found->m_records.Release();
    errors = found->m_errors.Release();
    return found->GetStatus() == 0;
}

bool CKHAdminComms::ValidateLDAPServerConnection(const CNBString& host, const CNBString& port,
                                                 const CNBString& base, const CNBString& userName,
                                                 const CNBString& userDN, const CNBString& password,
                                                 bool& bound, CNBString& text) {
    bound = false;
    text.Empty();
    CKHRequestAdminValidateLDAPServerConnection request;
    request.m_bSecure = false;
    request.m_strHost = host;
    request.m_strPort = port;
    request.m_strBase = base;
    request.m_strUserName = userName;
    request.m_strUserDN = userDN;
    request.m_strPassword = password;
    std::unique_ptr<CNBRequest> answer;
    const bool sent = Send(request, &answer);
    NBWipeString(request.m_strPassword);
    if (const auto* tried = AnswerAs<CKHRequestAdminValidateLDAPServerConnectionResp>(answer)) {
        bound = tried->m_bConnected;
        text = tried->m_strErrorText;
    }
    return sent;
}

bool CKHAdminComms::GetServerDbOptions(std::unique_ptr<CKHDbOptions>& options, int32_t& value) {
    options.reset();
    CKHRequestAdminServerDbOptions request;
    std::unique_ptr<CNBRequest> answer;
    if (!Send(request, &answer)) {
        return false;
    }
    auto* got = AnswerAs<CKHRequestAdminServerDbOptionsResp>(answer);
    if (got == nullptr) {
        return FailUnexpected();
    }
    options = got->m_options.Release();
    value = got->m_nNTSystem;
    return options != nullptr;
}

bool CKHAdminComms::SaveServerDbOptions(CKHDbOptions& options) {
    CKHRequestAdminSaveServerDbOptions request;
    if (!options.CopyTo(request.m_object.Make())) {
        return false;
    }
    return Send(request);
}

bool CKHAdminComms::GetLogList(std::unique_ptr<CKHLogMessageList>& list) {
    CKHRequestAdminLogList request;
    std::unique_ptr<CNBRequest> answer;
    if (!Send(request, &answer)) {
        return false;
    }
    auto* log = AnswerAs<CKHRequestAdminLogListResp>(answer);
    std::unique_ptr<CKHLogMessageList> received = log != nullptr ? log->m_log.Release() : nullptr;
    if (!received) {
        return FailUnexpected();
    }
    list = std::move(received);
    return true;
}

bool CKHAdminComms::DeleteAllLogEntries() {
    CKHRequestAdminDeleteLog request;
    request.m_bDeleteAll = true;
    request.m_cutoff.Clear();
    return Send(request);
}

bool CKHAdminComms::DeleteLogEntriesUpToDate(const CHVDateTime& cutoff) {
    CKHRequestAdminDeleteLog request;
    request.m_bDeleteAll = false;
    request.m_cutoff = cutoff;
    return Send(request);
}

bool CKHAdminComms::GetAboutText(CNBString& text) {
    CNBRequestGetAboutText request;
    std::unique_ptr<CNBRequest> answer;
    if (!Send(request, &answer)) {
        return false;
    }
    auto* about = AnswerAs<CNBRequestGetAboutTextResp>(answer);
    if (about == nullptr) {
        return FailUnexpected();
    }
    text = about->GetAboutText();
    return true;
}

bool CKHAdminComms::ImportXMLFile(const CNBString& path, bool validateOnly,
                                  const NBProgressCallback& progress) {
    CKHRequestAdminImportXMLFile request;
    request.GetTransfer().SetPath(path.GetText());
    request.m_bValidateOnly = validateOnly;
    return HandleSendRequest(&request, nullptr, progress, false, false, nullptr);
}

bool CKHAdminComms::ExportRecords(bool encryptPasswords, const CNBString& target) {
    CKHRequestAdminExportRecords request;
    request.m_bEncodePasswords = encryptPasswords;
    std::unique_ptr<CNBRequest> answer;
    if (!Send(request, &answer)) {
        return false;
    }
    auto* exported = AnswerAs<CKHRequestAdminExportRecordsResp>(answer);
    CNBFile* file = exported != nullptr && exported->HasFlag(kMsgFlagFileFollows)
                        ? exported->GetTransfer().GetFile()
                        : nullptr;
    if (file == nullptr || file->GetPathText() == nullptr || *file->GetPathText() == '\0') {
        return FailUnexpected();
    }
    file->Close();
    std::error_code ignored;
    std::filesystem::remove(target.GetText(), ignored);
    if (!file->MoveTo(target.GetText(), false)) {
        // The caller shows the last error: this one, not an older one.
        m_nLastStatus = 0;
        m_strLastErrorText = file->GetErrorText();
        file->Delete();
        return false;
    }
    return true;
}

bool CKHAdminComms::ChangePassword(const CNBString& userName, const CNBString& newPassword) {
    CKHRequestChangePassword request;
    request.m_strLoginName = userName;
    request.m_strPassword = newPassword;
    const bool changed = Send(request);
    NBWipeString(request.m_strPassword);
    return changed;
}

bool CKHAdminComms::GetKHOptionsEditObj(CKHOptionsEditObj& editObj, CNBStringList& dataSources) {
    CKHReqAdminGetKHOptionsEditObj request;
    std::unique_ptr<CNBRequest> answer;
    if (!Send(request, &answer)) {
        return false;
    }
    const auto* got = AnswerAs<CKHReqAdminGetKHOptionsEditObjResp>(answer);
    if (got == nullptr || !NBCopyIntoThroughWire(got->m_editObj, editObj)) {
        return FailUnexpected();
    }
    dataSources.DeleteAll();
    got->m_dataSources.CopyTo(dataSources);
    return true;
}

bool CKHAdminComms::SaveKHOptionsEditObj(const CKHOptionsEditObj& editObj) {
    CKHReqAdminSaveKHOptionsEditObj request;
    if (!NBCopyIntoThroughWire(editObj, request.m_editObj)) {
        return false;
    }
    return Send(request);
}

bool CKHAdminComms::GetServerDbLocation(CServerDbLocation& location, CNBStringList& dataSources,
                                        CConfigDbSupportOptions& supportOptions) {
    CKHReqAdminGetServerDbLocation request;
    std::unique_ptr<CNBRequest> answer;
    if (!Send(request, &answer)) {
        return false;
    }
    const auto* got = AnswerAs<CKHReqAdminGetServerDbLocationResp>(answer);
    if (got == nullptr || !got->m_location.CopyTo(location)) {
        return FailUnexpected();
    }
    dataSources.DeleteAll();
    got->m_dataSources.CopyTo(dataSources);
    supportOptions = got->m_supportOptions;
    return true;
}

bool CKHAdminComms::SaveServerDbLocation(const CServerDbLocation& location) {
    CKHReqAdminSaveServerDbLocation request;
    if (!location.CopyTo(request.m_location)) {
        return false;
    }
    return Send(request);
}

uint8_t CKHAdminComms::SendValidated(CNBRequest& request, int16_t& detail) {
    std::unique_ptr<CNBRequest> answer;
    if (Send(request, &answer)) {
        detail = 0;
        return 0;
    }
    if (m_nLastStatus == kStatusInvalidData) {
        const auto* checked = AnswerAs<CKHReqAdminValidateServDbLocChangesResp>(answer);
        detail = checked != nullptr ? checked->m_nResult : 1;
    }
    return m_nLastStatus != 0 ? m_nLastStatus : kUnreachedValidation;
}

bool CKHAdminComms::SendAndDiscard(CNBRequest& request) {
    return Send(request);
}
