/*
 * Carries requests to the server over one socket and turns what comes back into a status code and
 * a text. Init makes the socket, Connect opens it, and the Transact forms then send a request and
 * wait for its answer, provided the logon state lets that request out. Sending clears the status
 * and the receiving half adds to it, so the status describes the exchange as a whole. A sequence
 * number ties each answer to its request, and stale replies are dropped. Losing the connection
 * also ends the logon and the session.
 */
#include "common/wire/backend.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <new>

#include "common/log_hook.h"
#include "common/req_buffer.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "common/wire/socket.h"
#include "common/wire/winsock_text.h"

namespace {

using Clock = std::chrono::steady_clock;

// Codes are looked up one after another and the first match wins, so each code should appear once.
// An empty text leaves only the server's own error text to show.
struct NBStatusText {
    int32_t code;
    const char* text;
};

// Codes 3, 4, 23 and 107 give way to the error text; GetStatusText handles them.
constexpr NBStatusText kStatusTexts[] = {
    {1, "The project is not open or the name is incorrect."},
    {2, "A parameter was missing for the transaction."},
    {5, "You have insufficient security access to perform this action."},
    {6, "The specified record was not found."},
    {8, "The specified user is already logged in."},
    {9, "Unable to connect to the Nimbra Pro server."},
    {10, "A communication error occurred during the transaction."},
    {11, "Invalid parameters were passed for the transaction."},
    {12, "An error occurred while accessing the database."},
    {15, "This transaction is unsupported at this time."},
    {16, "An error occurred processing this action."},
    {17, "You are not logged into the project."},
    {18, "An error occurred while processing one of the selected items."},
    {22, "Could not obtain record lock."},
    {24, "Conflicts detected during merge."},
    {25, "Error getting MAPI Profiles."},
    {26, "Error writing to Registry."},
    {27, "Error creating project directory."},
    {28, "The project directory already exists."},
    {29, "Error copying files to new project directory."},
    {30,
     "Mail is not enabled on the Nimbra Pro server.\nPlease use the Nimbra Pro Server Admin "
     "Utility to setup the send mail options."},
    {31, "Some mail users were unreachable."},
    {34, "A %DFLS_L% with the given number already exists."},
    {63, "The project was created but is unreadable due to a problem with one of the files."},
    {86, ""},
    {100, "The server encountered an error creating the report file."},
    {101, "The stylesheet selected for the report no longer exists on the server."},
    {102,
     "The stylesheet selected for the report was invalid. Please verify that the selected "
     "stylesheet contains valid xsl for the report selected."},
    {103,
     "An error was encountered building the report. Please verify that the stylesheet selected "
     "for the report contains valid xsl for the report selected."},
    {104, "The generated report file was larger than the maximum report size set for the server."},
    {108, "The user is marked inactive for this project."},
    {111,
     "The project was added but is an older version and needs to be converted.\nUse the Nimbra "
     "Pro Server Admin utility to convert it to the current version."},
    {127,
     "The Nimbra Pro Server was unable to communicate with the Keyholm.  Please see your "
     "administrator for help."},
    {128, "There are no users defined for the Nimbra Administration tool."},
    {129, "The local NBPro admin password does not have access to this function."},
    {134, ""},
    {148, "User's password has expired."},
    {186, "Automatic login is disabled for this project due to compliance requirements."},
    {196, "The request could not be completed because the server was busy."},
    {202,
     "The list window cannot be displayed because too many items were requested. Try selecting "
     "a different filter."},
    {203, "The Nimbra Pro server is currently performing a project upgrade or conversion."},
    {204,
     "The specified action is not valid for the selected projects due to an invalid project "
     "state.\nVerify that none of the projects are currently being loaded, upgraded, or "
     "converted."},
    {205, "You cannot logon while an administrative user has the server database locked."},
    {207, "Users cannot login to this server until it is restarted."},
    {208, "Users cannot login to this server while the server database is being converted."},
    {212,
     "One or more of the selected projects currently has logged in users.  You must wait for all "
     "users to logout before proceeding."},
    {215,
     "The Nimbra Pro Server was unable to communicate with the RDBMS database server.  Please "
     "see your administrator for help."},
    {216,
     "The request could not be completed because there were no available RDBMS connections. Try "
     "again."},
    {217,
     "The request could not be completed because the RDBMS connection pool was busy. Try again."},
    {219, "A project with the specified name already exists in the selected database."},
    {220,
     "The project directory specified is too long, the maximum path length allowed is 247 "
     "characters."},
    {221, "The link definition is currently in use and cannot be deleted."},
    {223,
     "The backend database for the selected datasource is currently in use by another RDBMS "
     "connection."},
    {255, "An unknown error occurred."},
    {kBackendStatusSendFailed, "An error occurred sending the request to the server."},
    {kBackendStatusInvalidRequest, "The request is invalid."},
    {kBackendStatusNoRequest, "A null request was sent."},
    {kBackendStatusRequestFailed, "The request to the server returned a failure."},
    {kBackendStatusNoSocket, "Socket does not exist."},
    {kBackendStatusWinsockFailed, "Socket DLL's could not be initialized."},
    {kBackendStatusSocketNotCreated, "Could not create a socket."},
    {kBackendStatusConnectFailed, "Could not connect to host."},
    {kBackendStatusNotConnected, "Not currently connected to host."},
};

constexpr const char* kInvalidLogonText =
    "The username or password you entered is not valid. Enter a valid username and password. ";
constexpr const char* kInvalidDataText = "Invalid data could not be saved.";
constexpr const char* kBulkChangeErrorsText = "There were errors during the Bulk Change.";
constexpr const char* kUnknownStatusText = "An unknown error has occurred.";

// Never returns null: a code that is not in the table gets the general text.
const char* FindStatusText(int32_t code) {
    auto found = std::find_if(std::begin(kStatusTexts), std::end(kStatusTexts),
                              [code](const NBStatusText& entry) { return entry.code == code; });
    return found == std::end(kStatusTexts) ? kUnknownStatusText : found->text;
}

// What may go out before logon: connect, handshake and the logons and
// connection checks of the various programs (2050: a version-1 product
// server's logon to the account server).
constexpr int16_t kBeforeLogonTypes[] = {1, 3, 4, 72, 263, 512, 2048, 2050, 2051, 2092};
// Database checks that only the default-time-out form lets through.
constexpr int16_t kBeforeLogonDefaultOnlyTypes[] = {286, 2105};
// A successful answer to one of these is a logon.
constexpr int16_t kLogonTypes[] = {4, 72, 512, 2048, 2050, 2051, 2092};
// A successful answer to this one ends the logon.
constexpr int16_t kLogoffType = 5;

// Taking the array by reference lets the compiler supply its length, so a type added to a list is
// searched without further changes.
template <size_t N>
bool IsOneOf(int16_t type, const int16_t (&types)[N]) {
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

// Both the response flag and the object's real class must agree. The result points into the
// message passed in and lives no longer than it does.
CNBRequestResponse* AsResponse(CNBRequest* message) {
    if (message == nullptr || !message->HasFlag(kMsgFlagResponse)) {
        return nullptr;
    }
    return dynamic_cast<CNBRequestResponse*>(message);
}

// Clears the busy flag on every way out.
class CNBBusyScope {
public:
    // The flag is a plain bool, not a counter, so an inner scope would clear it for the outer one
    // too. Sending and receiving each open their own, one after the other, and between the two the
    // flag is false.
    explicit CNBBusyScope(bool& busy) : m_bBusy(busy) { m_bBusy = true; }
    ~CNBBusyScope() { m_bBusy = false; }
    CNBBusyScope(const CNBBusyScope&) = delete;
    CNBBusyScope& operator=(const CNBBusyScope&) = delete;

private:
    // The flag is held by reference, so its owner must outlive the scope.
    bool& m_bBusy;
};

}  // namespace

CNBBackend::CNBBackend() = default;

CNBBackend::~CNBBackend() = default;

// The code and both texts go together; an error text left behind would be joined to the next
// call's status.
void CNBBackend::ClearStatus() {
    m_nStatus = 0;
    m_strStatusText.Empty();
    m_strErrorText.Empty();
}

void CNBBackend::GetStatusText(CNBString& text) {
    const bool hasError = !m_strErrorText.IsEmpty();
    switch (m_nStatus) {
        case 3:
        case 4:
            if (!hasError) {
                text = kInvalidLogonText;
            }
            break;
        case 23:
            // With an error text at hand the standard sentence is dropped and the error text
            // stands alone.
            text = hasError ? "" : kInvalidDataText;
            break;
        case 107:
            text = hasError ? "" : kBulkChangeErrorsText;
            break;
        default:
            text = FindStatusText(m_nStatus);
            break;
    }
    // Asking for the text has a side effect: it records that the lost logon has been noticed.
    if (m_nStatus == kServerStatusNotLoggedOn) {
        m_bLoggedOutNoticed = true;
    }
    // The standard sentence comes first, then two spaces, then the detail: code 6 with the detail
    // "Record 12" gives "The specified record was not found.  Record 12".
    if (hasError) {
        if (!text.IsEmpty()) {
            text += "  ";
        }
        text += m_strErrorText;
    }
    m_strStatusText = text;
}

// The factory is kept as a plain pointer and is not deleted here, so its owner must keep it alive
// while this object may use it.
CNBBackendServer::CNBBackendServer(const CNBMessageFactory* factory) : m_pFactory(factory) {}

CNBBackendServer::~CNBBackendServer() {
    // The order matters: the farewell needs the open socket, and the socket must be gone before
    // Winsock is shut down.
    if (IsConnected()) {
        Disconnect();
    }
    m_pSocket.reset();
    // Only a start that this object made is undone, so each successful start is matched by one
    // cleanup.
    if (m_bWinsockStarted) {
        CleanupWinsock();
    }
}

void CNBBackendServer::SetMessageFactory(const CNBMessageFactory* factory) {
    m_pFactory = factory;
    // The socket received the old factory when it was made, so it has to be told about the new
    // one.
    if (m_pSocket) {
        m_pSocket->SetMessageFactory(factory);
    }
}

bool CNBBackendServer::Init(bool startWinsock) {
    // A second Init must not report the failure of an earlier call.
    ClearStatus();
    m_bStartsWinsock = startWinsock;
    // Init may be called again, but Winsock is started only the first time, because the destructor
    // cleans up just once.
    if (m_bStartsWinsock && !m_bWinsockStarted) {
        // InitWinsock reports failure as 0. The flag stays false then, so no cleanup follows a
        // failed start.
        if (InitWinsock() == 0) {
            m_nStatus = kBackendStatusWinsockFailed;
            return false;
        }
        m_bWinsockStarted = true;
    }
    if (IsConnected()) {
        Disconnect();
    }
    // With nothrow a lack of memory gives a null pointer, which becomes a status here instead of
    // an exception.
    m_pSocket.reset(new (std::nothrow) CNBSocket(m_pFactory));
    if (!m_pSocket) {
        m_nStatus = kBackendStatusSocketNotCreated;
    }
    return m_nStatus == 0;
}

bool CNBBackendServer::IsConnected() const {
    return m_pSocket != nullptr && m_pSocket->IsConnected();
}

bool CNBBackendServer::IsLoggedOn() const {
    // The flag alone is not enough, since the socket may have dropped without passing through
    // EndConnection.
    return IsConnected() && m_bLoggedOn;
}

// Moves a pending error from the socket into this object's error text and tells whether there was
// one. The status code is left alone, because each caller knows best which code fits.
bool CNBBackendServer::TakeSocketError() {
    if (!m_pSocket || !m_pSocket->HasError()) {
        return false;
    }
    // The text and the kind must be read before ClearError.
    m_strErrorText = m_pSocket->GetErrorText();
    const int32_t kind = m_pSocket->GetErrorKind();
    m_pSocket->ClearError();
    // The end of the stream or a failed system call: the peer is gone, or
    // half a frame went out, and nothing more can pass on this connection.
    // A time-out keeps it; a late answer is dropped by its sequence.
    if ((kind == kSocketErrorClosed || kind == kSocketErrorWinsock) && m_pSocket->IsConnected()) {
        EndConnection();
    }
    return true;
}

// Touches no status, so the reason for the end stays readable afterwards. The host and port are
// reset so that nothing refers to the closed connection.
void CNBBackendServer::EndConnection() {
    if (m_pSocket) {
        m_pSocket->Close();
    }
    m_strHost.Empty();
    m_nPort = -1;
    // The session belonged to the connection.
    m_bLoggedOn = false;
    m_nSessionId = -1;
}

bool CNBBackendServer::Connect(const char* host, int32_t port) {
    ClearStatus();
    if (!m_pSocket) {
        m_nStatus = kBackendStatusNoSocket;
        return false;
    }
    if (host == nullptr) {
        host = "";
    }
    if (IsConnected()) {
        // The same host and port keep the open connection, together with its logon and session.
        // Any other target ends the old connection first.
        if (m_strHost.Compare(host, true) == 0 && m_nPort == port) {
            return true;
        }
        Disconnect();
        // Only the new connection's outcome is this call's answer.
        ClearStatus();
    }
    if (!m_pSocket->Open(host, port)) {
        // The status is set first, and TakeSocketError then adds the socket's text to it.
        m_nStatus = kBackendStatusConnectFailed;
        TakeSocketError();
        return false;
    }
    m_pSocket->SetBlocking(false);
    // The target is recorded only after a successful open, so a failed attempt is never taken for
    // the current connection.
    m_strHost = host;
    m_nPort = port;
    return true;
}

bool CNBBackendServer::Disconnect() {
    // The farewell is sent without waiting for an answer. The connection ends below even if
    // sending fails, and the result then reports that failure.
    if (IsConnected()) {
        CNBRequestDisconnect request;
        request.Validate();
        SendRequest(&request);
    }
    EndConnection();
    return m_nStatus == 0;
}

bool CNBBackendServer::SendRequest(CNBRequest* request, const NBProgressCallback& callback) {
    // Every send starts from a clean status, and the receiving methods rely on this, since they do
    // not clear it themselves.
    ClearStatus();
    CNBBusyScope busy(m_bBusy);
    if (request == nullptr) {
        m_nStatus = kBackendStatusNoRequest;
        return false;
    }
    if (!m_pSocket) {
        m_nStatus = kBackendStatusNoSocket;
        return false;
    }
    if (!m_pSocket->IsConnected()) {
        m_nStatus = kBackendStatusNotConnected;
        return false;
    }
    // A connect request keeps the session id it came with. Every other type is stamped with the
    // current one, which is -1 after a connection has ended.
    if (request->GetType() != kMsgTypeConnect) {
        request->SetSessionId(m_nSessionId);
    }
    // A numbered request is how a reply is told apart from a stale one.
    if (request->GetSequence() == 0) {
        request->SetSequence(NextRequestSequence());
    }
    // Validation comes after the session and the sequence are stamped, so it covers the message in
    // the form that is sent.
    if (!request->Validate()) {
        m_nStatus = kBackendStatusInvalidRequest;
        return false;
    }
    const bool sent = m_pSocket->SendRequest(request, callback);
    // TakeSocketError stands first on purpose. If the failed send were tested first, the error
    // would stay in the socket and turn up in a later call.
    if (TakeSocketError() || !sent) {
        m_nStatus = kBackendStatusSendFailed;
    }
    return m_nStatus == 0;
}

// This form uses the fixed time-out, treats a missing answer as a failure and passes on the
// server's own status code.
bool CNBBackendServer::TransactDefault(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                                       const NBProgressCallback& callback) {
    return TransactWithin(request, response, kBackendDefaultTimeout, true, callback);
}

// This form takes the caller's time-out in seconds and reports any server error as
// kBackendStatusRequestFailed. It can return true with a null response when nothing came and the
// socket reported no error, so callers must check the response.
bool CNBBackendServer::Transact(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                                int32_t timeout, const NBProgressCallback& callback) {
    return TransactWithin(request, response, timeout, false, callback);
}

bool CNBBackendServer::TransactWithin(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                                      int32_t timeout, bool isDefault,
                                      const NBProgressCallback& callback) {
    // An answer from an earlier call must not survive a request that is turned away.
    response.reset();
    // A null request skips the gate, so that SendRequest can report it with its own code. Type 286
    // passes before logon through TransactDefault but not through Transact.
    if (request != nullptr && !IsLoggedOn()) {
        const int16_t type = request->GetType();
        const bool allowed = IsOneOf(type, kBeforeLogonTypes) ||
                             (isDefault && IsOneOf(type, kBeforeLogonDefaultOnlyTypes));
        if (!allowed) {
            // Nothing went out, so this must not read as success.
            ClearStatus();
            m_nStatus = kServerStatusNotLoggedOn;
            return false;
        }
    }
    const bool fileFollows = request != nullptr && request->HasFlag(kMsgFlagFileFollows);
    // The callback follows the sending only when a file goes out; otherwise it sees just the
    // receiving.
    if (!SendRequest(request, fileFollows ? callback : NBProgressCallback{})) {
        return false;
    }
    return isDefault ? ReceiveResponseDefault(request, response, callback)
                     : ReceiveResponse(request, response, timeout, callback);
}

// Waits for the answer to one request and drops late answers to earlier ones. On false, failed
// tells a real failure from a wait that ended with no message and no socket error.
bool CNBBackendServer::AwaitAnswer(const CNBRequest& request, std::unique_ptr<CNBRequest>& response,
                                   int32_t timeout, const NBProgressCallback& callback,
                                   bool& failed) {
    failed = false;
    // The deadline covers the whole wait. Without it each stale reply would start the full
    // time-out again.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeout);
    int32_t wait = timeout;
    for (;;) {
        response.reset();
        const bool received = m_pSocket->ReceiveRequest(response, wait, true, callback);
        if (!received || !response) {
            // A message whose transfer failed half way is no answer.
            response.reset();
            failed = TakeSocketError();
            return false;
        }
        CNBRequestResponse* answer = AsResponse(response.get());
        const int32_t sequence = response->GetSequence();
        // With request 7 pending, a response numbered 7 or 0 is taken and one numbered 5 is
        // dropped. A message that is not a response is also handed back, and the caller reports it
        // as the wrong kind.
        if (answer == nullptr || sequence == 0 || sequence == request.GetSequence()) {
            return true;
        }
        CNBString note;
        note.Format(160,
                    "Discarded a stale reply (type %d, sequence %d) while waiting for the answer "
                    "to request %d.",
                    response->GetType(), sequence, request.GetSequence());
        LogServerMessage(kLogWarning, note);
        response.reset();
        // Rounding up keeps a part of a second from becoming a wait of zero. With a time-out of
        // 30, a stale reply after 12.3 seconds leaves 17.7, so the next wait is 18 and may pass
        // the deadline slightly.
        const auto left = std::chrono::ceil<std::chrono::seconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            // The time ran out on stale replies alone. The socket has no error to report in this
            // case, so the failure is set by hand.
            failed = true;
            return false;
        }
        wait = static_cast<int32_t>(left.count());
    }
}

// Checks only what the receiving code would dereference. Whether the socket is still connected
// shows up in the receive itself.
bool CNBBackendServer::CanReceive(const CNBRequest* request) {
    if (request == nullptr) {
        m_nStatus = kBackendStatusNoRequest;
        return false;
    }
    if (!m_pSocket) {
        m_nStatus = kBackendStatusNoSocket;
        return false;
    }
    return true;
}

void CNBBackendServer::NoteLogonAnswer(const CNBRequest& request, const CNBRequest& response) {
    if (response.HasFlag(kMsgFlagError)) {
        return;
    }
    // The type of the request decides, not that of the answer. Any other request leaves the logon
    // state as it was, and a logoff keeps the connection open.
    if (IsOneOf(request.GetType(), kLogonTypes)) {
        m_bLoggedOn = true;
    } else if (request.GetType() == kLogoffType) {
        m_bLoggedOn = false;
    }
}

// Adds its outcome to the status that SendRequest left, so it belongs directly after a send.
bool CNBBackendServer::ReceiveResponseDefault(CNBRequest* request,
                                              std::unique_ptr<CNBRequest>& response,
                                              const NBProgressCallback& callback) {
    response.reset();
    CNBBusyScope busy(m_bBusy);
    if (!CanReceive(request)) {
        return false;
    }
    bool failed = false;
    // Any missing answer counts as a failure here, so the reason in failed is not looked at.
    if (!AwaitAnswer(*request, response, kBackendDefaultTimeout, callback, failed)) {
        m_nStatus = kBackendStatusRequestFailed;
        return false;
    }
    CNBRequestResponse* answer = AsResponse(response.get());
    if (answer == nullptr) {
        m_nStatus = kBackendStatusNotResponse;
        return false;
    }
    if (answer->HasFlag(kMsgFlagError)) {
        // The server's text is kept for GetStatusText to join to the standard one. The response
        // stays with the caller even though the call returns false.
        m_strErrorText = answer->GetMessageText();
        // The error bit alone still is an error.
        m_nStatus = answer->GetStatus();
        if (m_nStatus == 0) {
            m_nStatus = kServerStatusUnknownError;
        }
        // The server's view of the session replaces the local flag. An expired password still
        // counts as logged on, so later requests pass the gate in TransactWithin.
        if (m_nStatus == kServerStatusNotLoggedOn) {
            m_bLoggedOn = false;
        } else if (m_nStatus == kServerStatusPasswordExpired) {
            m_bLoggedOn = true;
        }
        return false;
    }
    NoteLogonAnswer(*request, *answer);
    return m_nStatus == 0;
}

bool CNBBackendServer::ReceiveResponse(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                                       int32_t timeout, const NBProgressCallback& callback) {
    response.reset();
    CNBBusyScope busy(m_bBusy);
    if (!CanReceive(request)) {
        return false;
    }
    bool failed = false;
    if (!AwaitAnswer(*request, response, timeout, callback, failed)) {
        // Without a failure the status stays as the send left it, so silence after a good send
        // returns true with no response.
        if (failed) {
            m_nStatus = kBackendStatusRequestFailed;
        }
        return m_nStatus == 0;
    }
    CNBRequestResponse* answer = AsResponse(response.get());
    if (answer == nullptr) {
        m_nStatus = kBackendStatusWrongResponse;
        return false;
    }
    if (answer->HasFlag(kMsgFlagError)) {
        // Unlike the default form, this one does not keep the server's code and leaves the logon
        // flag alone, even if the server says that nobody is logged on.
        m_strErrorText = answer->GetMessageText();
        m_nStatus = kBackendStatusRequestFailed;
        return false;
    }
    NoteLogonAnswer(*request, *answer);
    return m_nStatus == 0;
}

// Meant to be called repeatedly: it sends a handshake only when the connection has been quiet for
// longer than kKeepAliveIdleSeconds.
bool CNBBackendServer::KeepAlive() {
    if (!IsConnected()) {
        m_nStatus = kBackendStatusNotConnected;
        return false;
    }
    const bool idle = Clock::now() - m_pSocket->GetLastActivityTime() >
                      std::chrono::seconds(kKeepAliveIdleSeconds);
    // An exchange in progress or recent traffic makes a probe needless. The result then reflects
    // the status of the last call, not a fresh check.
    if (m_bBusy || m_pSocket->IsBusy() || !idle) {
        return m_nStatus == 0;
    }
    CNBRequestHandshake handshake;
    // Numbered before validation, so SendRequest finds a sequence and does not assign another.
    handshake.SetSequence(NextRequestSequence());
    handshake.Validate();
    std::unique_ptr<CNBRequest> response;
    // The answer's content is not used; the status alone decides. Silence without a socket error
    // therefore does not count as a failure.
    Transact(&handshake, response, kKeepAliveTimeout);
    return m_nStatus == 0;
}
