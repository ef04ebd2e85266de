// The issue server as a client of the help-desk server: it connects there
// itself, as a server of the same protocol, to send the help-desk server's
// requests for detail reports back over a connection of its own.
#include "common/log_hook.h"
#include "common/wire/connect_messages.h"
#include "common/wire/socket_ind.h"
#include "messages/peer/peer_messages.h"
#include "server/sessions/user_session.h"
#include "serverbase/database/server_db_host.h"

namespace {

constexpr int16_t kHelpDeskClientKind = 10;

// The answer is the response to this request, not a refusal or a stray message.
bool IsAnswerTo(const CNBRequest* answer, const CNBRequest& request) {
    const auto* response = dynamic_cast<const CNBRequestResponse*>(answer);
    return response != nullptr && response->IsResponseTo(request);
}

const CNBString* MessageOf(const CNBRequest* answer) {
    const CNBString* text = answer != nullptr ? answer->GetMessage() : nullptr;
    return text != nullptr && !text->IsEmpty() ? text : nullptr;
}

uint8_t StatusOf(const CNBRequest* answer) {
    const auto* response = dynamic_cast<const CNBRequestResponse*>(answer);
    return response != nullptr ? response->GetStatus() : 0;
}

}  // namespace

bool CNBUserSession::DisconnectSocket(CNBSocketInd& socket) {
    bool sent = false;
    if (socket.IsOpen() && socket.IsConnected()) {
        CNBRequestDisconnect request;
        request.Validate();
        sent = socket.SendRequest(&request);
    }
    socket.Close();
    return sent;
}

int32_t CNBUserSession::ConnectToWendmereServer(CNBSocketInd& socket, const char* address,
                                                int32_t port, int32_t projectId,
                                                const char* password) {
    CNBString reason;
    int32_t errorNumber = 0;
    std::unique_ptr<CNBRequest> answer;
    [&] {
        if (!socket.Open(address, port)) {
            reason = "Error connecting to Wendmere Server port.";
            return;
        }
        CNBRequestConnect connect;
        connect.SetClientKind(kHelpDeskClientKind);
        // The socket puts its own per-connection public value in; being
        // non-zero it asks the peer for the connection cipher.
        connect.SetSequence(1);
        connect.Validate();
        if (!socket.SendRequest(&connect) || socket.HasError()) {
            reason = "Socket error sending connect request.";
            return;
        }
        if (!socket.ReceiveRequest(answer, m_nHelpDeskReplySeconds, true) || answer == nullptr) {
            reason = "Invalid response to connect request.";
            return;
        }
        if (!IsAnswerTo(answer.get(), connect)) {
            reason = "Connection rejected. ";
            if (const CNBString* text = MessageOf(answer.get())) {
                reason += *text;
            }
            errorNumber = StatusOf(answer.get());
            return;
        }
        answer.reset();
        CNBRequestServerLogon logon;
        logon.SetSequence(2);
        logon.m_nProjectId = projectId;
        logon.m_strPassword = password != nullptr ? password : "";
        logon.Validate();
        if (!socket.SendRequest(&logon) || socket.HasError()) {
            reason = "Socket error sending logon request";
            return;
        }
        if (!socket.ReceiveRequest(answer, m_nHelpDeskReplySeconds, true) || answer == nullptr) {
            reason = "Invalid response to logon request.";
            return;
        }
        if (!IsAnswerTo(answer.get(), logon)) {
            reason = "Logon rejected. ";
            errorNumber = StatusOf(answer.get());
            if (const CNBString* text = MessageOf(answer.get())) {
                reason += *text;
            } else if (errorNumber == 1) {
                reason += "Invalid project.";
            } else if (errorNumber == 4) {
                reason += "Invalid password.";
            }
        }
    }();
    if (reason.IsEmpty() && answer != nullptr) {
        return answer->GetSessionId();
    }
    CNBString text("Error connecting to Wendmere Server: ");
    text += reason;
    LogServerMessageForProject(kLogError, text.GetText(), errorNumber, GetDatabaseID(),
                               GetLoginText().GetText());
    DisconnectSocket(socket);
    return 0;
}
