#include "accountserver/protocol/keyholm_connection.h"

#include "accountserver/protocol/account_factory_rows.h"
#include "accountserver/protocol/account_messages.h"
#include "common/log_hook.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message_factory.h"

std::atomic<bool> CHVKeyholmConnection::s_bLogonFailureLatch{false};

namespace {

std::atomic<CNBKeyholmLink*> g_pKeyholmLink{nullptr};

// The error texts of a failed exchange: the answer's, else the back end's.
void TakeAnswerText(const CNBRequest* answer, CNBBackendServer& backend, CNBString& text) {
    text.Empty();
    if (answer != nullptr) {
        answer->CopyMessageTo(text);
    }
    if (text.IsEmpty()) {
        backend.GetStatusText(text);
    }
}

uint8_t AnswerStatus(const CNBRequest* answer) {
    const auto* response = dynamic_cast<const CNBRequestResponse*>(answer);
    return response != nullptr ? response->GetStatus() : 127;
}

}  // namespace

void SetKeyholmLink(CNBKeyholmLink* link) {
    g_pKeyholmLink.store(link);
}

CNBKeyholmLink* GetKeyholmLink() {
    return g_pKeyholmLink.load();
}

const CNBMessageFactory& GetKeyholmMessageFactory() {
    static const CNBMessageFactory factory = [] {
        CNBMessageFactory made;
        RegisterConnectionMessages(made);
#define NB_MESSAGE(id, request, response, client, addin, admin) \
    KeyholmFactoryRow<request, response>(made, id);
#include "accountserver/protocol/account_catalogue.inc"
#undef NB_MESSAGE
        return made;
    }();
    return factory;
}

CHVKeyholmConnection::CHVKeyholmConnection() = default;

CHVKeyholmConnection::~CHVKeyholmConnection() {
    if (m_pBackend && m_pBackend->IsConnected()) {
        m_pBackend->Disconnect();
    }
}

bool CHVKeyholmConnection::VerifyConnection() {
    return HandleSendRequest(nullptr, nullptr, {}, true, false, nullptr);
}

bool CHVKeyholmConnection::IsLogonFailureLatched() {
    return s_bLogonFailureLatch.load();
}

void CHVKeyholmConnection::ResetLogonFailureLatch() {
    s_bLogonFailureLatch.store(false);
}

bool CNBKeyholmConnection::HandleInitialization() {
    try {
        if (!m_pBackend->Init(true)) {
            LogServerMessage(kLogSevereError, "Could not intialize socket to keyholm.");
            return false;
        }
        CNBString address;
        int32_t port = 0;
        if (CNBKeyholmLink* link = GetKeyholmLink()) {
            link->GetKeyholmAddress(address, port);
        }
        if (!m_pBackend->Connect(address.GetText(), port)) {
            if (CNBKeyholmLink* link = GetKeyholmLink()) {
                link->SetKeyholmConnected(false);
            }
            return false;
        }
        return true;
    } catch (...) {
        LogServerMessage(kLogError,
                         "Exception encountered in CNBKeyholmConnection::HandleInitialization.");
        return false;
    }
}

bool CNBKeyholmConnection::SendConnect() {
    CNBRequestConnect connect;
    connect.SetClientKind(kKHClientKindProductServer);
    connect.SetSessionId(-1);
    std::unique_ptr<CNBRequest> answer;
    if (m_pBackend->TransactDefault(&connect, answer)) {
        return true;
    }
    if (!answer) {
        m_pBackend->GetStatusText(m_strLastErrorText);
        m_nLastStatus = static_cast<uint8_t>(m_pBackend->GetStatus());
        LogServerMessage(kLogSevereError, m_strLastErrorText.GetText(), kMsgTypeConnect);
        return false;
    }
    TakeAnswerText(answer.get(), *m_pBackend, m_strLastErrorText);
    m_nLastStatus = AnswerStatus(answer.get());
    LogServerMessage(kLogError, m_strLastErrorText.GetText(), kMsgTypeConnect);
    m_pBackend->Disconnect();
    return false;
}

bool CNBKeyholmConnection::SendConnectAndLogon(const CNBString& password,
                                               std::unique_ptr<CNBRequest>& answer,
                                               bool& connected) {
    connected = SendConnect();
    if (!connected) {
        Close();
        return false;
    }
    CKHRequestServerLogon logon;
    logon.m_strConnectionPassword = password;
    return m_pBackend->TransactDefault(&logon, answer);
}

void CNBKeyholmConnection::Close() {
    if (m_pBackend) {
        if (m_pBackend->IsConnected()) {
            m_pBackend->Disconnect();
        }
        m_pBackend.reset();
    }
}

bool CNBKeyholmConnection::HandleSendRequest(CNBRequest* request,
                                             std::unique_ptr<CNBRequest>* response,
                                             const NBProgressCallback& progress, bool logonOnly,
                                             bool checkForUpdate, const CNBString* password) {
    try {
        CNBKeyholmLink* link = GetKeyholmLink();
        CNBString connectionPassword;
        if (password != nullptr) {
            connectionPassword = *password;
        } else if (link == nullptr || !link->IsServerDbInitialized() ||
                   !link->GetKeyholmConnectionPassword(connectionPassword)) {
            return false;
        }
        m_pBackend = std::make_unique<CNBBackendServer>(&GetKeyholmMessageFactory());
        if (!HandleInitialization()) {
            m_nLastStatus = 127;
            Close();
            return false;
        }
        std::unique_ptr<CNBRequest> answer;
        bool connected = false;
        const bool loggedOn = SendConnectAndLogon(connectionPassword, answer, connected);
        if (!connected) {
            return false;
        }
        bool result = false;
        if (loggedOn) {
            m_bLoggedOn = true;
            m_pBackend->SetSessionId(answer->GetSessionId());
            s_bLogonFailureLatch.store(false);
            result = true;
            if (!logonOnly && request != nullptr) {
                std::unique_ptr<CNBRequest> local;
                std::unique_ptr<CNBRequest>& target = response != nullptr ? *response : local;
                if (!m_pBackend->TransactDefault(request, target, progress)) {
                    m_nLastStatus = static_cast<uint8_t>(m_pBackend->GetStatus());
                    m_pBackend->GetStatusText(m_strLastErrorText);
                    CNBString text;
                    text.Format(32, "KH(%d) - ", m_pBackend->GetStatus());
                    text.Append(m_strLastErrorText.GetText());
                    LogServerMessage(kLogUnusualActivity, text.GetText(), request->GetType());
                    result = false;
                }
            }
            if (result && checkForUpdate && !logonOnly) {
                const bool checked = HandleCheckForUpdate();
                if (request == nullptr) {
                    result = checked;
                }
            }
        } else if (answer && dynamic_cast<CNBRequestResponse*>(answer.get()) == nullptr) {
            m_nLastStatus = 127;
            TakeAnswerText(answer.get(), *m_pBackend, m_strLastErrorText);
            LogServerMessage(kLogError, m_strLastErrorText.GetText(), kMsgTypeKHServerLogon);
            s_bLogonFailureLatch.store(true);
        } else {
            m_nLastStatus = AnswerStatus(answer.get());
            TakeAnswerText(answer.get(), *m_pBackend, m_strLastErrorText);
            if (m_nLastStatus != 4 && m_nLastStatus != 12) {
                m_nLastStatus = 127;
            }
            if (!s_bLogonFailureLatch.exchange(true)) {
                LogServerMessage(kLogError,
                                 m_nLastStatus == 4
                                     ? "Nimbra could not connect to keyholm because the password "
                                       "to connect to the keyholm is incorrect."
                                 : m_nLastStatus == 12
                                     ? "Nimbra could not connect to keyholm because of a problem "
                                       "with the keyholm database."
                                     : "A communication error occurred logging into the keyholm.");
            }
        }
        Close();
        return result;
    } catch (...) {
        return FailOnException();
    }
}

// Both logon exchanges log the same line for an exception: the second is
// the first's road to one given server.
bool CNBKeyholmConnection::FailOnException() {
    LogServerMessage(kLogError,
                     "Exception encountered in CNBKeyholmConnection::HandleSendRequest.");
    m_nLastStatus = 16;
    Close();
    return false;
}

bool CNBKeyholmConnection::HandleSendRequestToServer(const char* address, int32_t port,
                                                     const CNBString* password) {
    try {
        m_pBackend = std::make_unique<CNBBackendServer>(&GetKeyholmMessageFactory());
        if (!m_pBackend->Init(true)) {
            m_nLastStatus = 10;
            LogServerMessage(kLogError, "Could not intialize socket to keyholm.");
            Close();
            return false;
        }
        if (!m_pBackend->Connect(address, port)) {
            m_nLastStatus = 127;
            if (CNBKeyholmLink* link = GetKeyholmLink()) {
                link->SetKeyholmConnected(false);
            }
            LogServerMessage(kLogUnusualActivity, "Could not establish connection to keyholm.");
            Close();
            return false;
        }
        std::unique_ptr<CNBRequest> answer;
        bool connected = false;
        const bool result =
            SendConnectAndLogon(password != nullptr ? *password : CNBString(), answer, connected);
        if (!connected) {
            return false;
        }
        if (result) {
            m_bLoggedOn = true;
        } else {
            m_nLastStatus = answer ? AnswerStatus(answer.get()) : 127;
            TakeAnswerText(answer.get(), *m_pBackend, m_strLastErrorText);
            LogServerMessage(kLogError, m_strLastErrorText.GetText());
        }
        Close();
        return result;
    } catch (...) {
        return FailOnException();
    }
}

bool CNBKeyholmConnection::HandleCheckForUpdate() {
    try {
        CKHRequestGetUpdateTimeStamp request;
        request.m_nProductKind = kKHProductKindIssueServer;
        std::unique_ptr<CNBRequest> answer;
        if (!m_pBackend->TransactDefault(&request, answer)) {
            m_nLastStatus = static_cast<uint8_t>(m_pBackend->GetStatus());
            m_pBackend->GetStatusText(m_strLastErrorText);
            LogServerMessage(kLogError, m_strLastErrorText.GetText(), kMsgTypeKHGetUpdateTimeStamp);
            return false;
        }
        auto* stamp = dynamic_cast<CKHRequestGetUpdateTimeStampResp*>(answer.get());
        CNBKeyholmLink* link = GetKeyholmLink();
        if (stamp == nullptr || link == nullptr) {
            return stamp != nullptr;
        }
        link->PerformUpdateFromKeyholm(stamp->m_updateTimeStamp);
        if (stamp->m_bRegisterAgain) {
            link->SetKeyholmConnected(false);
            link->WakeKeyholmCheck();
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBKeyholmConnection::HandleCheckForUpdate");
        return false;
    }
}
