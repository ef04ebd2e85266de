/*
 * Carries a client connection from its connect message through logon to logoff, and passes other
 * requests to the attached session. HandleRequest is the way in: it turns away clear requests
 * where the cipher is required, then looks the type up in a table of own requests. A connect sets
 * thread flags for the client kind, and logon reads them for session flags, needed rights and
 * duplicate handling, so connect comes first. A logon builds a session under a new cookie, lets it
 * answer, then runs checks that may change the response's status; that status decides whether the
 * session is registered or dropped.
 */
#include "server/sessions/nb_thread.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "accountserver/protocol/keyholm_connection.h"
#include "common/log_hook.h"
#include "common/wire/connect_messages.h"
#include "common/wire/crypt.h"
#include "common/wire/socket.h"
#include "messages/admin/admin_user_messages.h"
#include "messages/hyperlinks/hyperlink_messages.h"
#include "messages/lists/server_check_messages.h"
#include "messages/peer/peer_messages.h"
#include "messages/session/logon_messages.h"
#include "model/items/defect_hyperlink.h"
#include "model/options/db_options.h"
#include "model/serverdb/server_db_options.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/nb_cache_read_lock.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"
#include "server/sessions/server_session.h"
#include "server/sessions/user_session.h"
#include "serverbase/app/failed_logon_delay.h"
#include "serverbase/app/user_session_mgr.h"

namespace nb_thread {

constexpr const char kSessionErrorText[] = "Session error.";
constexpr const char kDroppedText[] = "Your session has been dropped by an administrator.";
constexpr const char kBusyText[] = "Session busy with prior request.";
constexpr const char kNoProjectText[] = "-- No Project Available --";
constexpr const char kListMutexText[] =
    "Unable to handle connection request because database list mutex could not be locked.";
constexpr const char kLogonListMutexText[] =
    "Unable to handle login request because database list mutex could not be locked.";
constexpr const char kNotConfiguredText[] =
    "The Nimbra Pro server is unavailable because the server is not properly configured.\r\n"
    "Please see your Nimbra Pro administrator to resolve the issue.";
constexpr const char kNoKeyholmText[] =
    "The Nimbra Pro server cannot authenticate user login because the Keyholm could not be "
    "found.\r\nPlease see your system administrator to ensure that the Keyholm is running.";

// What a connect from each client kind gives: its flag, or the refusal's
// text and log line.
struct SClientKind {
    int16_t kind;
    // Zero marks a kind this server refuses: RefuseWrongProgram tests for it, so an accepted kind
    // needs a nonzero flag here.
    uint32_t flag;
    // This and logFormat are null in the rows of accepted kinds; they are read only when flag is
    // 0.
    const char* refusal;
    // Must hold two string places, the client's address first and the refusal text second, because
    // SendConnectRefusal passes them in that order.
    const char* logFormat;
};

constexpr const char kIncompatible[] = "Incompatible Client/Server Applications!";
constexpr const char kBrasswick[] =
    "You are attempting to connect to a Nimbra Pro Server from a Brasswick SCM Client.  Check the "
    "port number.";
constexpr const char kMirrodel[] =
    "You are attempting to connect to a Nimbra Pro Server from a Mirrodel Client.  Check the port "
    "number.";
constexpr const char kKeyholmAdmin[] =
    "You are attempting to connect to a Nimbra Pro Server from the Keyholm Admin Client.  Check "
    "the port number.";

// Rows are found by their code, not by their position, so their order does not matter, but a code
// must stand in one row only. Code 13, for example, has flag 0 and is refused with the Brasswick
// text, while code 1 is accepted and gives the Windows flag.
constexpr SClientKind kClientKinds[] = {
    {1, kThreadFlagWindowsClient, nullptr, nullptr},
    {2, kThreadFlagMacClient, nullptr, nullptr},
    {3, kThreadFlagWebGateway, nullptr, nullptr},
    {4, kThreadFlagAdminProgram, nullptr, nullptr},
    {5, 0, kIncompatible, "Wendmere Client attempted to connect to Nimbra server from [%s]: %s "},
    {6, 0, kIncompatible, "Wendmere Client attempted to connect to Nimbra server from [%s]: %s "},
    {7, 0, kIncompatible, "Wendmere CGI attempted to connect to Nimbra server from [%s]: %s "},
    {8, 0, kIncompatible,
     "Wendmere Admin Tool attempted to connect to Nimbra server from [%s]: %s "},
    {9, kThreadFlagHelpDeskServer, nullptr, nullptr},
    {10, 0, kIncompatible, "Nimbra server attempted to connect to Nimbra server from [%s]: %s "},
    {11, kThreadFlagWebAdminGateway, nullptr, nullptr},
    {12, kThreadFlagAddInClient, nullptr, nullptr},
    {13, 0, kBrasswick,
     "Brasswick SCM Client attempted to connect to Nimbra server from [%s]: %s "},
    {14, 0, kBrasswick,
     "Brasswick SCM CLI Client attempted to connect to Nimbra server from [%s]: %s "},
    {15, 0, kBrasswick, "Brasswick SCM SCCI attempted to connect to Nimbra server from [%s]: %s "},
    {16, kThreadFlagSourceControlServer, nullptr, nullptr},
    {17, kThreadFlagSoapGateway, nullptr, nullptr},
    {18, kThreadFlagTarnwellClient, nullptr, nullptr},
    {19, 0, kMirrodel, "Mirrodel CGI client attempted to connect to Nimbra server from [%s]: %s "},
    {20, 0, kIncompatible,
     "Mirrodel Admin CGI client attempted to connect to Nimbra server from [%s]: %s "},
    {21, 0, kMirrodel, "Mirrodel SOAP client attempted to connect to Nimbra server from [%s]: %s "},
    {22, 0, kKeyholmAdmin,
     "Keyholm Admin client attempted to connect to Nimbra server from [%s]: %s "},
    {23, 0, kIncompatible,
     "Keyholm product server attempted to connect to Nimbra server from [%s]: %s "},
    {24, 0, kIncompatible, "Keyholm attempted to connect to Nimbra server from [%s]: %s "},
};

// Gives null for a code with no row, such as 0 or 25. The pointer leads into the constant table,
// so nobody frees it.
const SClientKind* FindClientKind(int16_t kind) {
    for (const SClientKind& entry : kClientKinds) {
        if (entry.kind == kind) {
            return &entry;
        }
    }
    return nullptr;
}

// The version-mismatch texts by the thread's flags, in the order tested.
struct SVersionTexts {
    // A mask: the row fits when it shares at least one bit with the thread's flags.
    uint32_t flags;
    const char* serverNewer;
    const char* clientNewer;
};

// The first fitting row wins. The last mask has every bit set and so fits any nonzero flags;
// placed earlier it would hide the rows below it. The help desk and source control kinds have no
// row of their own and end there.
constexpr SVersionTexts kVersionTexts[] = {
    {kThreadFlagWindowsClient | kThreadFlagMacClient | kThreadFlagAddInClient |
         kThreadFlagTarnwellClient,
     "The Nimbra Pro server application has been updated to a newer version.\nPlease install the "
     "new version of the Nimbra Pro client.",
     "The Nimbra Pro client application is newer than the server.\nPlease contact your "
     "administrator for the correct version of Nimbra Pro."},
    {kThreadFlagWebGateway,
     "The Nimbra Pro server application is newer than the NBCGI executable.\nPlease contact your "
     "administrator to resolve this version mismatch.",
     "The NBCGI executable is newer than the Nimbra Pro server application.\nPlease contact your "
     "administrator to resolve this version mismatch."},
    {kThreadFlagAdminProgram,
     "The Nimbra Pro server application has been updated to a newer version.\nPlease install the "
     "new version of the Nimbra Pro server admin utility.",
     "The Nimbra Pro admin utility is newer than the server.\nPlease contact your administrator "
     "for the correct version of Nimbra Pro."},
    {kThreadFlagWebAdminGateway,
     "The Nimbra Pro server application is newer than the NBADMCGI executable.\nPlease contact "
     "your administrator to resolve this version mismatch.",
     "The NBADMCGI executable is newer than the Nimbra Pro server application.\nPlease contact "
     "your administrator to resolve this version mismatch."},
    {kThreadFlagSoapGateway,
     "The Nimbra Pro server application is newer than the NBWSCGI executable.\nPlease contact "
     "your administrator to resolve this version mismatch.",
     "The NBWSCGI executable is newer than the Nimbra Pro server application.\nPlease contact "
     "your administrator to resolve this version mismatch."},
    {~0u,
     "The Nimbra Pro server application has been updated to a newer version.\nPlease install the "
     "new version of the client.",
     "The client application is newer than the server.\nPlease contact your administrator for "
     "the correct version of Nimbra Pro."},
};

// The security right and client name a logon from the connection needs;
// right 0 when the kind needs none.
struct SKindRight {
    uint32_t flag;
    int32_t right;
    const char* name;
};

// The first row whose flag the thread carries decides, and a kind without a row, such as the help
// desk server, needs no right. The add-in and Tarnwell clients share right 114 but keep their own
// names for the refusal text.
constexpr SKindRight kKindRights[] = {
    {kThreadFlagWindowsClient, 112, "Windows"},
    {kThreadFlagMacClient, 112, "Windows"},
    {kThreadFlagAddInClient, 114, "Add-In Client"},
    {kThreadFlagSoapGateway, 115, "SOAP"},
    {kThreadFlagWebGateway, 113, "Web"},
    {kThreadFlagTarnwellClient, 114, "Tarnwell"},
};

// These two statuses make FinishLogon wait through the failed-logon delay. Other refusals, such as
// 106 for a list that could not be locked, cost the client no wait.
bool IsCredentialRefusal(uint8_t status) {
    return status == 3 || status == 108;
}

}  // namespace nb_thread

using namespace nb_thread;

// Gives 0 both for an unknown code and for a refused kind, so it cannot tell the two apart.
// HandleConnectRequest therefore lets RefuseWrongProgram sort them out before it sets the flag.
uint32_t NBThreadFlagOfClientKind(int16_t kind) {
    const SClientKind* entry = FindClientKind(kind);
    return entry != nullptr ? entry->flag : 0u;
}

// ------------------------------------------------------------ sessions

CHVThreadSession* CNBThread::CreateUserSession() {
    // Failed allocation gives null instead of an exception, which the callers test for; an
    // exception from the constructor would still come through. The caller owns the new session.
    return new (std::nothrow) CNBUserSession();
}

CHVThreadSession* CNBThread::CreateAdminSession() {
    // The cast gives null when the server does not implement the link or there is no server, and
    // the session is then built with a null link.
    return new (std::nothrow) CNBAdminSession(dynamic_cast<CNBAdminServerLink*>(GetServer()));
}

CHVThreadSession* CNBThread::CreateServerSession() {
    return new (std::nothrow) CNBServerSession();
}

// Null when the thread has no server, or when the server's database is of another class; the
// callers here test for it before they reach for projects.
CNimbraServerDB* CNBThread::GetNimbraServerDB() const {
    CHVThreadServer* server = GetServer();
    return server != nullptr ? dynamic_cast<CNimbraServerDB*>(server->GetServerDB()) : nullptr;
}

CNBUserSessionMgr* CNBThread::GetSessionMgr() const {
    CHVThreadServer* server = GetServer();
    return server != nullptr ? server->GetUserSessionMgr() : nullptr;
}

// ------------------------------------------------------------ dispatch

const std::vector<CNBThread::SOwnRequest>& CNBThread::OwnRequests() {
    // Built once, on the first call, and shared by the threads that come later. C++ guards the
    // initialisation of a local static, and the table is const, so readers need no lock.
    static const std::vector<SOwnRequest> table = {
        {kMsgTypeConnect, "CNBRequest::typeConnect",
         [](CNBThread& t, CNBRequest& r) {
             // The cast is not checked at run time. It rests on a request of this type having been
             // built as a CNBRequestConnect, so the type code and the message class have to stay
             // paired.
             t.HandleConnectRequest(static_cast<CNBRequestConnect&>(r));
         }},
        {kMsgTypeHandshake, "CNBRequest::typeHandshake",
         [](CNBThread& t, CNBRequest& r) { t.HandleHandshakeRequest(r); }},
        {kMsgTypeLogon, "CNBRequest::typeLogon",
         [](CNBThread& t, CNBRequest& r) {
             t.HandleLogonRequest(static_cast<CNBRequestLogon&>(r));
         }},
        {kMsgTypeLogoff, "CNBRequest::typeLogoff",
         [](CNBThread& t, CNBRequest& r) { t.HandleLogoffRequest(r); }},
        {kMsgTypeAdminLogon, "CNBRequest::typeAdminLogon",
         [](CNBThread& t, CNBRequest& r) {
             // Here the cast is checked: a request of another class is still handled, with an
             // empty address and no takeover.
             auto* logon = dynamic_cast<CNBRequestAdminLogon*>(&r);
             t.HandleAdminLogonRequest(
                 r, logon != nullptr ? logon->GetClientAddressForLog() : CNBString(),
                 logon != nullptr && logon->m_bTakeOver);
         }},
        {kMsgTypeAdminLogoff, "CNBRequest::typeAdminLogoff",
         [](CNBThread& t, CNBRequest& r) { t.HandleAdminLogoffRequest(r); }},
        {kMsgTypeGetAboutText, "CNBRequest::typeGetAboutText",
         [](CNBThread& t, CNBRequest& r) { t.HandleGetAboutTextRequest(r); }},
        {kMsgTypeVerifyKeyholmConnection, "CNBRequest::typeVerifyKeyholmConnection",
         [](CNBThread& t, CNBRequest& r) { t.AnswerVerifyKeyholm(r); }},
        {kMsgTypeHyperlinkLogon, "CNBRequest::typeNBHyperlinkLogon",
         [](CNBThread& t, CNBRequest& r) {
             // Goes on as a plain logon request, but CheckHyperlinkKey casts it down again to read
             // the key, so the object has to be a CNBRequestHyperlinkLogon.
             t.HandleHyperlinkLogonRequest(static_cast<CNBRequestLogon&>(r));
         }},
        {kMsgTypeVerifyServerDbInited, "CNBRequest::typeVerifyServerDbInited",
         [](CNBThread& t, CNBRequest& r) { t.AnswerVerifyServerDbInited(r); }},
        {kMsgTypeServerLogon, "CNBRequest::typeServerLogon",
         [](CNBThread& t, CNBRequest& r) { t.HandleServerLogonRequest(r); }},
        {kMsgTypeTesting, "CNBRequest::typeTesting",
         [](CNBThread& t, CNBRequest& r) {
             CNBRequestTestingResp response(r);
             response.CopyHeaderFrom(r);
             t.SendResponse(response);
         }},
    };
    return table;
}

void CNBThread::HandleRequest(CNBRequest& request) {
    // A connect may arrive in clear because the key exchange takes place inside it. The socket is
    // asked first, so the options are not needed for a request that came enciphered.
    if (request.GetType() != kMsgTypeConnect && !GetSocket()->ArrivedEnciphered() &&
        CipherRequired()) {
        // A request in clear where the cipher is required: unanswered, and
        // the connection ends, whatever came before it.
        CNBString line;
        line.Format(200, "Connection error from [%s]: Connection rejected. Encryption required. ",
                    GetClientAddressForLog().GetText());
        LogPeerMessage(kLogUnusualActivity, line.GetText());
        RequestExit();
        return;
    }
    // Both marks are set before the try and taken back after the catch, so a handler that throws
    // does not leave the thread looking busy.
    SetFlagBits(kThreadFlagBusy, true);
    SetCurrentRequestType(request.GetType());
    const std::vector<SOwnRequest>& own = OwnRequests();
    // Not finding the type is no error: it means that the request belongs to the session.
    auto found = std::find_if(own.begin(), own.end(), [&request](const SOwnRequest& entry) {
        return entry.type == request.GetType();
    });
    try {
        if (found != own.end()) {
            found->handle(*this, request);
        } else {
            RefuseUnrouted(request);
        }
    } catch (...) {
        // Names the request by its table label, or by a general text when the session was handling
        // it, since no label exists then.
        CNBString place("CNBThread::HandleRequest while handling ");
        place.Append(found != own.end() ? found->label
                                        : " other request type; Handled by user session.");
        LogUnexpectedErrorWithoutMail(kLogError, place.GetText());
        SendExceptionAnswer(request);
    }
    SetFlagBits(kThreadFlagBusy, false);
    SetCurrentRequestType(0);
}

// Despite its name this is also the ordinary road to the session. A request goes through when the
// thread has a session, the request carries that session's id and its type is not 0; what fails
// one of these is refused below.
void CNBThread::RefuseUnrouted(CNBRequest& request) {
    auto* session = dynamic_cast<CNBSession*>(GetSession());
    if (session != nullptr && session->GetSessionId() == request.GetSessionId() &&
        request.GetType() != 0) {
        std::unique_ptr<CNBRequestResponse> response = session->HandleRequest(request);
        // A session that returns no response still leaves a client waiting, so the exception
        // answer is sent in its place.
        if (response == nullptr) {
            SendExceptionAnswer(request);
            return;
        }
        SendResponse(*response);
        return;
    }
    std::unique_ptr<CNBRequestResponse> response;
    // With a session attached, type 0 gives status 15 and a wrong session id gives 16. Without one
    // the status is 17 and the text speaks of a dropped session, which a client that has not
    // logged on gets as well.
    if (GetSession() != nullptr) {
        response = NewRefusal(request, request.GetType() == 0 ? 15 : 16, kSessionErrorText);
    } else {
        response = NewRefusal(request, 17, kDroppedText);
    }
    SendResponse(*response);
}

void CNBThread::AnswerVerifyKeyholm(CNBRequest& request) {
    CNBRequestResponse response(request);
    // Compression is offered back only to a client that offered it, as in the other answers built
    // by hand here.
    if (request.HasFlag(kMsgFlagCompressionAllowed)) {
        response.SetFlag(kMsgFlagCompressionAllowed, true);
    }
    // Tests with a connection object of its own instead of the server's connected state, which is
    // what CheckServerReady looks at. Both report failure as status 127.
    CNBKeyholmConnection connection;
    if (!connection.VerifyConnection()) {
        response.SetStatus(127);
    }
    SendResponse(response);
}

void CNBThread::AnswerVerifyServerDbInited(CNBRequest& request) {
    CNBRequestVerifyServerDbInitedResp response;
    if (request.HasFlag(kMsgFlagCompressionAllowed)) {
        response.SetFlag(kMsgFlagCompressionAllowed, true);
    }
    CHVThreadServer* server = GetServer();
    if (server == nullptr || !server->IsServerDbInitialized()) {
        response.SetStatus(199);
        // The value tells the client why the database is not ready. When there is no server, or no
        // flag is set, the 0 is replaced by kServerDbNoStatusFlag, so the client can tell this
        // case from a plain zero.
        const int32_t flags = server != nullptr ? server->ReadServerDbStatusFlags() : 0;
        response.m_nValue = flags != 0 ? flags : kServerDbNoStatusFlag;
    }
    SendResponse(response);
}

// ------------------------------------------------------------ connect

void CNBThread::SendConnectRefusal(const CNBRequest& request, const char* text,
                                   const char* logFormat) {
    // The log gets the address and the text, the client only the text, with status 10. The text
    // may be empty, but not null, as its length is taken here.
    CNBString line;
    line.Format(200 + static_cast<int32_t>(::strlen(text)), logFormat,
                GetClientAddressForLog().GetText(), text);
    LogPeerMessage(kLogUnusualActivity, line.GetText());
    std::unique_ptr<CNBRequestResponse> response = NewRefusal(request, 10, text);
    SendResponse(*response);
}

// True means that the answer has already been sent, so the caller has to stop; going on would send
// a second response to the same request.
bool CNBThread::RefuseWrongProgram(CNBRequestConnect& request) {
    const SClientKind* entry = FindClientKind(request.GetClientKind());
    // For an unknown kind the client gets an empty text, and only the log says what happened.
    if (entry == nullptr) {
        SendConnectRefusal(
            request, "",
            "Unknown client type attempted to connect to Nimbra Pro server from [%s]: %s ");
        return true;
    }
    if (entry->flag == 0) {
        SendConnectRefusal(request, entry->refusal, entry->logFormat);
        return true;
    }
    return false;
}

bool CNBThread::RefuseVersionMismatch(CNBRequestConnect& request) {
    // The code this server expects for the kind is compared with the one the client sent, and only
    // equal codes pass. The thread's flags must be set by now, because they choose the text.
    const int16_t expected = GetClientKindCode(request.GetClientKind());
    const int16_t given = request.GetClientKindCode();
    if (expected == given) {
        return false;
    }
    const uint32_t flags = GetFlags();
    for (const SVersionTexts& row : kVersionTexts) {
        if ((flags & row.flags) != 0) {
            // The larger code counts as the newer side. Expecting 7 and given 6, the client is
            // told that the server is newer; given 8, that the client is.
            SendConnectRefusal(request, expected > given ? row.serverNewer : row.clientNewer,
                               "Connection error from [%s]: %s ");
            // Flags can fit several rows, the last one above all, so without the break more than
            // one refusal would be sent.
            break;
        }
    }
    return true;
}

// Writes the refusal into the response and also returns its status. On 0 the response is left as
// it was, and the caller goes on to fill it.
uint8_t CNBThread::CheckServerReady(CNBRequestResponse& response) {
    CHVThreadServer* server = GetServer();
    if (server == nullptr || !server->IsServerDbInitialized()) {
        response.SetStatus(199);
        response.SetMessageText(kNotConfiguredText);
        return 199;
    }
    // A lost Keyholm connection is not refused at once: a reconnect is tried first, and its
    // success counts as ready. The database is tested earlier, so no reconnect is tried for a
    // server that is not configured.
    if (!server->IsKeyholmConnected() && !server->ReconnectKeyholm()) {
        response.SetStatus(127);
        response.SetMessageText(kNoKeyholmText);
        return 127;
    }
    return 0;
}

// The result says whether the project is offered at all; the suffix is a side effect on the name.
// A loading project "Sales" becomes "Sales (Loading...)" and is offered, a loaded one keeps its
// name, and an inactive one is left out.
bool CNBThread::AppendLoadState(const CHVDbListItem& item, CNBString& name) {
    if (!item.m_bActive) {
        return false;
    }
    switch (item.m_nLoadStatus) {
        case kLoadStatusWaiting:
            name.Append(" (Waiting...)");
            return true;
        case kLoadStatusLoading:
            name.Append(" (Loading...)");
            return true;
        case kLoadStatusLoaded:
            return true;
        // Any other load status hides the project, so a new status has to be added above before
        // its projects appear in the list.
        default:
            return false;
    }
}

// False means only that the list could not be locked in time. A missing database or list counts as
// success with nothing to offer, so the caller logs no error for it.
bool CNBThread::AppendOfferedProjects(CNimbraServerDB* serverDb, CNBDropdownData& list, bool web) {
    CHVDbList* projects = serverDb != nullptr ? serverDb->GetDbList() : nullptr;
    if (projects == nullptr) {
        return true;
    }
    // The list is shared, so its mutex is taken before the count and the items are read.
    CNBMutexMgr guard(&projects->GetListMutex());
    if (!guard.GetLock(kProjectListMs)) {
        return false;
    }
    // Positions start at 1 and include the count, here and in CreateReportBugSession.
    for (ArrayIndexT i = 1; i <= projects->GetCount(); ++i) {
        const CHVDbListItem* item = projects->GetItemAt(i);
        if (item == nullptr || !(web ? item->m_bWebLogin : item->m_bOtherLogins)) {
            continue;
        }
        // A copy, because the load state is appended to it and the shared item must keep its plain
        // name.
        CNBString name = item->m_strProjectName;
        if (AppendLoadState(*item, name)) {
            list.AppendItemString(item->m_nProjectRecordId, &name);
        }
    }
    return true;
}

// A lock that times out is logged but does not fail the connect: the client still gets its answer,
// with whatever the list holds.
void CNBThread::FillProjectList(CNBDropdownData& list, bool web, bool noProjectEntry) {
    if (!AppendOfferedProjects(GetNimbraServerDB(), list, web)) {
        LogServerMessage(kLogError, kListMutexText);
    }
    // Stands in when nothing was offered, whether no project qualified or the list could not be
    // locked. Its record id is 0.
    if (noProjectEntry && list.GetCount() == 0) {
        const CNBString none(kNoProjectText);
        list.AppendItemString(0, &none);
    }
}

bool CNBThread::ReadServerOptions(CServerDbOptions& options) {
    CHVThreadServer* server = GetServer();
    return server != nullptr && server->ReadServerDbOptions(options);
}

// When the options cannot be read, the welcome text stays as the caller passed it.
void CNBThread::FillWelcomeText(CNBString& welcome) {
    CServerDbOptions options;
    if (ReadServerOptions(options)) {
        welcome = options.m_strWebWelcome;
    }
}

// Counts failures for this connection, not for an address or a session. AttachWebSession sets the
// count back to 0 when an attach succeeds, so only failures in a row add up.
void CNBThread::NoteFailedAttach(const char* reason) {
    ++m_nFailedAttaches;
    CNBString text;
    text.Format(200, "A connection from [%s] failed to attach a session by its id: %s",
                GetClientAddressForLog().GetText(), reason);
    LogPeerMessage(kLogUnusualActivity, text.GetText());
    if (m_nFailedAttaches >= kMaxFailedAttaches) {
        text.Format(200, "The connection from [%s] was closed after %d failed session attaches.",
                    GetClientAddressForLog().GetText(), m_nFailedAttaches);
        LogPeerMessage(kLogUnusualActivity, text.GetText());
        // Asks for the end of the connection and returns; the caller still sends the response that
        // it has filled.
        RequestExit();
    }
}

void CNBThread::AttachWebSession(CNBRequestConnect& request, CNBRequestConnectResp& response) {
    CNBUserSessionMgr* sessions = GetSessionMgr();
    const int32_t cookie = request.GetSessionId();
    // A connection carries one session at a time, so a second attach is refused as busy and is not
    // counted as a failed one.
    if (GetSession() != nullptr) {
        response.SetStatus(16);
        response.SetMessageText(kBusyText);
        return;
    }
    // The search comes before the lock so that two cases stay apart: an id that nobody has gives
    // 17 and counts as a failed attach, while a session that another request holds gives 16 and
    // does not count.
    if (sessions == nullptr || sessions->FindUserSessionUsingCookie(cookie) == 0) {
        response.SetStatus(17);
        response.SetMessageText("Session Dropped!");
        NoteFailedAttach("no session has the id");
        return;
    }
    // From here on the session's mutex is held, so a way out that does not attach the session has
    // to unlock it first.
    CNBSession* session = sessions->LockUserSessionUsingCookie(cookie, kWebSessionLockMs);
    if (session == nullptr) {
        response.SetStatus(16);
        response.SetMessageText(kBusyText);
        return;
    }
    // The session must be of the kind the cookie was made for.
    const uint32_t flags = GetFlags();
    bool kindMatches = false;
    // The thread's own kind chooses the test: a web administration gateway needs a web
    // administration session, a SOAP gateway a SOAP user session. What remains needs a web user
    // session that is not a SOAP one, so a cookie cannot be carried from one gateway to another.
    if ((flags & kThreadFlagWebAdminGateway) != 0) {
        kindMatches = session->IsAdminSession() && session->IsWebSession();
    } else if ((flags & kThreadFlagSoapGateway) != 0) {
        kindMatches = session->IsUserSession() && session->IsSoapSession();
    } else {
        kindMatches =
            session->IsUserSession() && session->IsWebSession() && !session->IsSoapSession();
    }
    // Built just as CreateUserSessionForLogon builds it: the gateway's address, then "::" and the
    // address the gateway reports for its client. The two forms must change together, or valid
    // cookies would stop matching.
    CNBString address = GetClientAddressForLog();
    if (!request.GetText().IsEmpty()) {
        address.Append("::");
        address.Append(request.GetText().GetText());
    }
    CNBString skip;
    CHVThreadServer* server = GetServer();
    // The addresses are compared unless the setting reads exactly "1". A missing server or setting
    // keeps the comparison on.
    const bool check =
        !(server != nullptr && server->ReadSetting("SkipWebConnectIPCheck", skip) && skip == "1");
    // The kind has to match even where the address comparison is switched off.
    if (!kindMatches || (check && !(address == session->GetClientAddress()))) {
        // The line about a foreign address is written only when the kind was right;
        // NoteFailedAttach below logs the reason in both cases.
        if (kindMatches) {
            CNBString text;
            text.Format(300,
                        "Nimbra Pro Web client at [%s] attempted to connect with invalid session "
                        "id belonging to client at [%s].",
                        address.GetText(), session->GetClientAddress().GetText());
            LogPeerMessage(kLogUnusualActivity, text.GetText());
        }
        // The session goes on living for its rightful client, so its mutex must be given back, or
        // that client's next request could not lock it.
        session->UnlockSessionMutex();
        response.SetStatus(16);
        response.SetMessageText(kSessionErrorText);
        NoteFailedAttach(kindMatches ? "another client's address" : "another kind of session");
        return;
    }
    // Thread and session point at each other from here on. The mutex is not unlocked on this path,
    // as the session now works for this connection.
    SetSession(session);
    session->SetThread(this);
    m_nFailedAttaches = 0;
    session->GetDatabaseAndUserName(response.GetProjectName(), response.GetUserName());
}

void CNBThread::CreateReportBugSession(CNBRequestConnectResp& response) {
    // A nonzero result is the refusal's status, and it goes out without a text.
    if (const uint8_t gate = Logon_CheckForRestrictions()) {
        response.SetStatus(gate);
        return;
    }
    if (GetSession() != nullptr) {
        response.SetStatus(16);
        response.SetMessageText(kBusyText);
        return;
    }
    CNimbraServerDB* serverDb = GetNimbraServerDB();
    CHVDbList* projects = serverDb != nullptr ? serverDb->GetDbList() : nullptr;
    if (projects != nullptr) {
        CNBMutexMgr guard(&projects->GetListMutex());
        if (!guard.GetLock(kProjectListMs)) {
            // Only the project list suffers when the mutex cannot be had; the session below is
            // still created.
            LogServerMessage(kLogError, kListMutexText);
        } else {
            for (ArrayIndexT i = 1; i <= projects->GetCount(); ++i) {
                CHVDbListItem* item = projects->GetItemAt(i);
                CNimbraDbCache* cache = item != nullptr ? item->GetDbCache() : nullptr;
                // Only a loaded project with its cache present can be asked for its options, so
                // the null test has to stand before the option is read. Projects still waiting or
                // loading are left out here, unlike in the logon list.
                if (item != nullptr && item->m_bActive &&
                    item->m_nLoadStatus == kLoadStatusLoaded && cache != nullptr &&
                    cache->GetDbOptions().GetFlag(kOptPostrillEnabled)) {
                    response.GetList().AppendItemString(item->m_nProjectRecordId,
                                                        &item->m_strProjectName);
                }
            }
        }
    }
    // The smart pointer owns the object while the typed pointer beside it only looks. If the cast
    // fails or registering does, the early return or the end of the method destroys the session.
    std::unique_ptr<CHVThreadSession> created(CreateUserSession());
    auto* session = dynamic_cast<CNBUserSession*>(created.get());
    if (session == nullptr) {
        response.SetStatus(16);
        return;
    }
    // Uses the fixed id that the client asked with instead of a generated cookie, so there is none
    // to release if registering fails.
    session->SetSessionID(kReportBugSessionId);
    session->SetFlag(CNBSession::kFlagWeb, (GetFlags() & kThreadFlagWebGateway) != 0);
    session->SetFlag(CNBSession::kFlagSoap, (GetFlags() & kThreadFlagSoapGateway) != 0);
    session->SetFlag(CNBSession::kFlagReportBug, true);
    session->SetClientAddress(GetClientAddressForLog().GetText());
    if (AttachAndRegister(session)) {
        // Once registered, the session must no longer be destroyed here, so ownership is let go
        // only after AttachAndRegister succeeded.
        created.release();
        response.SetSessionId(kReportBugSessionId);
    } else {
        response.SetStatus(196);
        response.SetMessageText("The server was busy.");
    }
}

bool CNBThread::CipherRequired() {
    // The option is read at the first need and then kept, so a change of the server option does
    // not alter the rule halfway through a connection.
    if (m_cipherRule == ECipherRule::kUnread) {
        CServerDbOptions options;
        m_cipherRule = ReadServerOptions(options) && options.m_bUseCipher ? ECipherRule::kRequired
                                                                          : ECipherRule::kFree;
    }
    return m_cipherRule == ECipherRule::kRequired;
}

// True means that the connection may go on, either because no cipher is needed or because the
// exchange worked. On false the refusal already stands in the response, and the caller sends it
// and ends the connection.
bool CNBThread::SetUpCipher(CNBRequestConnect& request, CNBRequestConnectResp& response) {
    if (!CipherRequired()) {
        return true;
    }
    const char* refusal = nullptr;
    int32_t ours = 0;
    // Zero serves as "no value" in both directions: from the client it means that no key value was
    // sent, from the socket that the exchange failed. The second test also stores our value, which
    // is sent back below.
    if (request.GetKeyExchangeValue() == 0) {
        refusal = "Connection rejected. Invalid encryption key.";
    } else if ((ours = GetSocket()->ExchangeCipherValue(request.GetKeyExchangeValue())) == 0) {
        refusal = "Connection rejected. Encryption required.";
    }
    if (refusal != nullptr) {
        CNBString line;
        line.Format(200, "Connection error from [%s]: %s ", GetClientAddressForLog().GetText(),
                    refusal);
        LogPeerMessage(kLogUnusualActivity, line.GetText());
        // Replaces any status that the connect steps set earlier, since without its cipher the
        // connection ends anyway.
        response.SetStatus(10);
        response.SetMessageText(refusal);
        return false;
    }
    response.SetKeyExchangeValue(ours);
    // The account server's rule: every byte of the key below 255.
    if (!MakeRandomKey(response.GetEnclosedBlock(), kCipherSessionKeyBits)) {
        // Caught in HandleConnectRequest, which sends the exception answer in place of a response
        // without a usable key.
        throw std::runtime_error("no random bytes for the session key");
    }
    return true;
}

void CNBThread::HandleConnectRequest(CNBRequestConnect& request) {
    try {
        if (RefuseWrongProgram(request)) {
            return;
        }
        // Set only after the wrong programs are turned away, and before the version test, which
        // chooses its texts by these flags. The session and rights checks of a later logon read
        // them too.
        SetFlagBits(NBThreadFlagOfClientKind(request.GetClientKind()), true);
        if (RefuseVersionMismatch(request)) {
            return;
        }
        CNBRequestConnectResp response(request);
        response.CopyHeaderFrom(request);
        const int32_t wanted = request.GetSessionId();
        const uint32_t kind = NBThreadFlagOfClientKind(request.GetClientKind());
        // The session id asked for chooses the work: -1 brings the welcome text and the project
        // list, the report-bug id a new session for reporting, another nonzero id an attach. With
        // 0 only the plain response goes back.
        if (kind == kThreadFlagWebGateway || kind == kThreadFlagSoapGateway) {
            if (CheckServerReady(response) == 0) {
                if (wanted == -1) {
                    FillWelcomeText(response.GetWelcome());
                    FillProjectList(response.GetList(), true, true);
                } else if (wanted == kReportBugSessionId) {
                    CreateReportBugSession(response);
                } else if (wanted != 0) {
                    AttachWebSession(request, response);
                }
            }
        } else if (kind == kThreadFlagWebAdminGateway && wanted != -1 && wanted != 0) {
            // Attaches without asking CheckServerReady, so an administrator can return to a
            // session while the database is not initialised or the Keyholm is away.
            AttachWebSession(request, response);
        } else if (kind == kThreadFlagAdminProgram || kind == kThreadFlagWebAdminGateway) {
            response.GetWelcome() = "Welcome to Nimbra Pro Server Admin";
            response.SetSessionId(-1);
        } else if (kind == kThreadFlagHelpDeskServer) {
            response.GetWelcome() = "Welcome to Nimbra Pro Server";
            response.SetSessionId(-1);
        } else if (kind == kThreadFlagSourceControlServer) {
            // Gets the projects open to other than web logins, and no placeholder entry when there
            // are none, so its list may be empty.
            response.SetSessionId(-1);
            if (CheckServerReady(response) == 0) {
                response.GetWelcome() = "Welcome to Nimbra Pro Server";
                FillProjectList(response.GetList(), false, false);
            }
        } else {
            // What remains are the Windows, Mac, add-in and Tarnwell clients. They connect without
            // a session and get the project list to choose from.
            response.SetSessionId(-1);
            if (CheckServerReady(response) == 0) {
                FillWelcomeText(response.GetWelcome());
                FillProjectList(response.GetList(), false, true);
            }
        }
        // Comes last because it writes its key values, or its refusal, into the response that was
        // just filled. The response is sent before the exit is asked for, so that the client
        // learns why.
        const bool enciphered = SetUpCipher(request, response);
        SendResponse(response);
        if (!enciphered) {
            // Nothing more of a connection refused its cipher is read.
            RequestExit();
        }
    } catch (...) {
        CNBString text;
        text.Format(200, "Exception encountered in CNBThread HandleConnectRequest from address %s.",
                    GetClientAddressForLog().GetText());
        LogServerMessage(kLogError, text.GetText());
        SendExceptionAnswer(request);
    }
}

// ------------------------------------------------------------ logon

bool CNBThread::CheckProjectAvailable(const CNBRequestLogon& request, uint8_t& status) {
    // The status must be 0 on entry: it is written only on failure, and the result is simply
    // whether it is still 0.
    try {
        CNimbraServerDB* serverDb = GetNimbraServerDB();
        CHVDbList* projects = serverDb != nullptr ? serverDb->GetDbList() : nullptr;
        if (projects == nullptr) {
            status = 16;
            return false;
        }
        CNBMutexMgr guard(&projects->GetListMutex());
        if (!guard.GetLock(kProjectListMs)) {
            LogServerMessage(kLogError, kLogonListMutexText);
            status = 106;
            return false;
        }
        const CHVDbListItem* item = projects->FindItemByProjectId(request.m_nProjectId);
        // Stricter than the offered list: a project shown as waiting or loading can be chosen
        // there, but logging on to it gives status 1 until it is loaded.
        if (item == nullptr || !item->m_bActive || item->m_nLoadStatus != kLoadStatusLoaded) {
            status = 1;
        }
    } catch (...) {
        status = 16;
    }
    return status == 0;
}

bool CNBThread::CreateUserSessionForLogon(const CNBRequestLogon& request,
                                          std::unique_ptr<CNBUserSession>& session,
                                          uint8_t& status) {
    CNBUserSessionMgr* sessions = GetSessionMgr();
    int32_t cookie = 0;
    try {
        // One session for each connection: a second logon on the same thread gets status 8 before
        // a cookie is used up.
        if (GetSession() != nullptr) {
            status = 8;
            return false;
        }
        // From here the cookie is reserved. The ways out that fail below give it back, and after
        // success it belongs to the session, from whose id DropLogonSession reads it.
        cookie = sessions != nullptr ? sessions->GenerateSessionCookie(request.m_nProjectId) : 0;
        if (cookie == 0) {
            status = 196;
            return false;
        }
        session.reset(dynamic_cast<CNBUserSession*>(CreateUserSession()));
        if (session == nullptr) {
            sessions->ReleaseSessionCookie(cookie);
            status = 16;
            return false;
        }
        const uint32_t flags = GetFlags();
        session->SetSessionID(cookie);
        session->SetFlag(CNBSession::kFlagWeb, (flags & kThreadFlagWebGateway) != 0);
        session->SetFlag(CNBSession::kFlagSoap, (flags & kThreadFlagSoapGateway) != 0);
        session->SetFlag(CNBSession::kFlagAddIn, (flags & kThreadFlagAddInClient) != 0);
        session->SetFlag(CNBSession::kFlagTarnwell, (flags & kThreadFlagTarnwellClient) != 0);
        CNBString address = GetClientAddressForLog();
        // Only the gateways speak for another machine, so only for them is the reported address
        // added. AttachWebSession later compares this whole text with the one it builds.
        if ((flags & (kThreadFlagWebGateway | kThreadFlagSoapGateway)) != 0 &&
            !request.m_strClientAddress.IsEmpty()) {
            address.Append("::");
            address.Append(request.GetClientAddressForLog().GetText());
        }
        session->SetClientAddress(address.GetText());
        CHVThreadServer* server = GetServer();
        session->SetServerDB(server != nullptr ? server->GetServerDB() : nullptr);
        session->SetUserSessionMgr(sessions);
        session->SetThreadMgr(&GetManager());
        return true;
    } catch (...) {
        // The session goes first, then its cookie, so the id is not free while a session still
        // carries it. A nonzero cookie can only have come from the manager, so the pointer needs
        // no test here.
        session.reset();
        if (cookie != 0) {
            sessions->ReleaseSessionCookie(cookie);
        }
        status = 16;
        return false;
    }
}

bool CNBThread::CheckClientKindRight(CNBUserSession& session, CNBRequestResponse& response) {
    try {
        const uint32_t flags = GetFlags();
        for (const SKindRight& entry : kKindRights) {
            if ((flags & entry.flag) == 0) {
                // Passes on to the next row; a thread that fits none leaves the loop and is
                // allowed.
                continue;
            }
            if (session.HasSecurityRight(entry.right)) {
                // The first fitting row settles it, so later rows are not asked even if the thread
                // carries their flags.
                return true;
            }
            CNBString text;
            text.Format(100, "You do not have permission to login via the %s client.", entry.name);
            response.SetStatus(5);
            response.SetMessageText(text.GetText());
            text.Format(200, "A valid user from %s attempted to login via the %s client.",
                        GetClientAddressForLog().GetText(), entry.name);
            LogServerMessage(kLogUnusualActivity, text.GetText());
            return false;
        }
        return true;
    } catch (...) {
        response.SetStatus(16);
        return false;
    }
}

bool CNBThread::CheckDuplicateLogon(CNBUserSession& session, CNBRequestResponse& response,
                                    bool hyperlink) {
    const uint8_t given = response.GetStatus();
    const uint32_t flags = GetFlags();
    // A logon that was already refused needs no further test. Add-in and Tarnwell clients skip it
    // too, so they may log on beside another session of the same user.
    if ((given != 0 && given != 148 && given != 176) ||
        (flags & (kThreadFlagAddInClient | kThreadFlagTarnwellClient)) != 0) {
        return true;
    }
    try {
        CNBUserSessionMgr* sessions = GetSessionMgr();
        if (sessions == nullptr) {
            return true;
        }
        const bool webKind = (flags & (kThreadFlagWebGateway | kThreadFlagSoapGateway)) != 0;
        const int32_t other = sessions->FindUserSessionUsingUserRecordID(
            session.GetUserRecordID(), session.GetDatabaseID(), true, true,
            (flags & kThreadFlagWebGateway) != 0);
        if (other == 0) {
            return true;
        }
        session.SetRepeatedLogon(true);
        // With this status the other session is not ended here. The status only changes to 177
        // when that session is editing, and otherwise goes back as it came.
        if (given == 176) {
            if (sessions->IsSessionEditing(other)) {
                response.SetStatus(177);
            }
            return response.GetStatus() == given;
        }
        // The refusal is set first, and the steps below may lift it. A client that is neither web
        // nor SOAP stops here with it.
        response.SetStatus(8);
        if (!webKind) {
            return false;
        }
        // A hyperlink logon must not replace a session with an edit open, as the timeout below
        // would end it; a plain logon does not ask.
        if (hyperlink && sessions->IsSessionEditing(other)) {
            response.SetStatus(177);
            return false;
        }
        CNBString otherAddress;
        if (!sessions->GetClientIPAddr(other, otherAddress)) {
            response.SetStatus(196);
            return false;
        }
        CNBString check;
        CHVThreadServer* server = GetServer();
        const bool sameAddressOnly =
            server != nullptr && server->ReadSetting("WebReloginIPCheck", check) && check == "1";
        // With the setting at "1" only a logon from the same full address may replace the old
        // session; otherwise the address does not matter. Where replacing is not allowed, status 8
        // stands.
        if (!sameAddressOnly || otherAddress == session.GetClientAddress()) {
            // Zero means that the old session was ended. A logon that came in with 148 then goes
            // from 8 back to 148, so its notice is kept, and the result is true.
            if (sessions->TimeoutWebSession(other, 1) == 0) {
                // The new logon replaces the old one with the session's own answer.
                response.SetStatus(given);
            }
        }
        return response.GetStatus() == given;
    } catch (...) {
        response.SetStatus(16);
        return false;
    }
}

bool CNBThread::CheckProjectAdminLock(CNBUserSession& session, const CNBRequestLogon& request,
                                      CNBRequestResponse& response) {
    const uint8_t given = response.GetStatus();
    // Only a logon that would otherwise succeed is tested, so an earlier refusal keeps its own
    // status and text.
    if (given != 0 && given != 148) {
        return true;
    }
    try {
        CNimbraServerDB* serverDb = GetNimbraServerDB();
        CNimbraDbCache* cache =
            serverDb != nullptr ? serverDb->GetDbCache(request.m_nProjectId) : nullptr;
        if (cache == nullptr) {
            CNBString text;
            text.Format(300,
                        "The CNBThread HandleLogonRequest failed for address, %s, because the "
                        "sever could not get a cache lock for project ID %d.",
                        session.GetClientAddress().GetText(), request.m_nProjectId);
            LogServerMessage(kLogUnusualActivity, text.GetText());
            response.SetStatus(106);
            return false;
        }
        const int32_t holderUser = cache->GetProjectAdminLockUserID();
        // User id 0 means that nobody holds the administration lock.
        if (holderUser == 0) {
            return true;
        }
        const int32_t holderSession = cache->GetProjectAdminLockSessionID();
        // Starts as a plain refusal with a general text; the holder's name and the right to force
        // are worked out below and may change both.
        response.SetStatus(22);
        CNBString text("Project locked by Administrator.");
        {
            // The block ends the lock object's life before the session manager is called, so the
            // cache is not held during a forced logout. If the lock or the user cannot be had, the
            // general text stays.
            CNBCacheReadLock lock(request.m_nProjectId);
            if (lock.ReadLock() && lock.GetNimbraDbCache() != nullptr) {
                if (auto* holder = static_cast<CUser*>(
                        lock.GetNimbraDbCache()->GetUserList().FindItemByRecordID(holderUser))) {
                    CNBString name;
                    holder->GetFullNameFirstLast(name);
                    text.Format(200, "Project locked by: %s", name.GetText());
                }
            }
        }
        response.SetMessageText(text.GetText());
        // Only a web session whose user has right 75 may push the holder out; others keep status
        // 22.
        if (session.IsWebSession() && session.HasSecurityRight(75)) {
            CNBUserSessionMgr* sessions = GetSessionMgr();
            bool web = false;
            CNBString sessionText;
            CNBString address;
            CHVDateTime logonTime;
            CHVDateTime lastActivity;
            if (sessions != nullptr &&
                sessions->GetExistingUserSessionInfo(holderSession, web, sessionText, address,
                                                     logonTime, lastActivity)) {
                // Status 35 instead of 22 tells the client that the holder's session was found and
                // the logon may be repeated with force.
                response.SetStatus(35);
                // Without the request's force mark nothing is ended. With it, and a timeout that
                // returns 0, a logon that came in with 0 goes from 22 to 35 and back to 0, and the
                // lock text is cleared.
                if (request.m_bForce && sessions->TimeoutWebSession(holderSession, 1) == 0) {
                    response.SetStatus(given);
                    response.SetMessageText("");
                    text.Format(200,
                                "Nimbra Pro Web client at [%s] forced the logout of a web client "
                                "with an admin lock.",
                                session.GetClientAddress().GetText());
                    LogServerMessage(kLogUnusualActivity, text.GetText());
                }
            }
        }
        return response.GetStatus() == given;
    } catch (...) {
        response.SetStatus(16);
        return false;
    }
}

bool CNBThread::CheckHyperlinkKey(CNBRequestLogon& request, uint8_t& status) {
    try {
        // Unchecked cast: only the dispatch entry for hyperlink logons leads here, so the request
        // has to be of that class.
        auto& hyperlink = static_cast<CNBRequestHyperlinkLogon&>(request);
        uint32_t projectId = 0;
        uint32_t linkId = 0;
        if (!ParseHyperlinkKeyText(hyperlink.m_strHyperlinkKey.GetText(), projectId, linkId)) {
            CNBString text;
            text.Format(200,
                        "Nimbra Pro client at [%s] attempted to login with an invalid hyperlink.",
                        GetClientAddressForLog().GetText());
            LogPeerMessage(kLogUnusualActivity, text.GetText());
            // The wait comes before the answer, so each bad key holds up its own connection.
            CNBUserSession::WaitAfterInvalidHyperlink();
            status = 174;
            return false;
        }
        // Stored in the request because the later steps, from creating the session to the lock
        // test, read the project from there.
        request.m_nProjectId = static_cast<int32_t>(projectId);
        return CheckProjectAvailable(request, status);
    } catch (...) {
        status = 16;
        return false;
    }
}

// Accepts an empty pointer, so the handlers can call it whatever stage they had reached. The
// cookie is released first, because its number is read from the session.
void CNBThread::DropLogonSession(std::unique_ptr<CNBUserSession>& session) {
    CNBUserSessionMgr* sessions = GetSessionMgr();
    if (session != nullptr && sessions != nullptr) {
        sessions->ReleaseSessionCookie(session->GetSessionID());
    }
    session.reset();
}

void CNBThread::FinishLogon(std::unique_ptr<CNBUserSession>& session,
                            CNBRequestResponse& response) {
    const uint8_t status = response.GetStatus();
    const CNBString address = GetClientAddressForLog();
    // Only 0 and 148 keep the session. The cookie is given back before any wait, so a refused
    // logon does not hold it through the delay.
    if (status != 0 && status != 148) {
        DropLogonSession(session);
        if (IsCredentialRefusal(status)) {
            // Called before the response is sent, so the client feels the delay as a late answer.
            // The key is the connection's own address, the same one that RecordSuccess uses below.
            GetFailedLogonDelay().WaitAfterFailure(address.GetText());
        }
        return;
    }
    if (!AttachAndRegister(session.get())) {
        session.reset();
        response.SetStatus(196);
        return;
    }
    // Ownership ends here, as the registered session lives on past this request. The id goes into
    // the response for the client to use in its next requests.
    response.SetSessionId(session.release()->GetSessionId());
    GetFailedLogonDelay().RecordSuccess(address.GetText());
}

void CNBThread::HandleLogonRequest(CNBRequestLogon& request) {
    std::unique_ptr<CNBRequestResponse> response;
    std::unique_ptr<CNBUserSession> session;
    try {
        uint8_t status = Logon_CheckForRestrictions();
        if (status == 0) {
            // The result is not needed, as the status carries the same answer into the next test.
            CheckProjectAvailable(request, status);
        }
        if (status == 0 && CreateUserSessionForLogon(request, session, status)) {
            response = session->HandleRequest(request);
            if (response == nullptr) {
                status = 16;
            } else if (response->GetStatus() == 0 || response->GetStatus() == 148) {
                // A missing right changes the response's status, and the steps below go by that,
                // so the result can be ignored.
                CheckClientKindRight(*session, *response);
            }
        }
        // Reached when a gate refused, when no session could be made, or when the session gave no
        // answer. In the last case the session still exists and FinishLogon drops it because of
        // the 16.
        if (response == nullptr) {
            auto refusal = std::make_unique<CNBRequestLogonResp>();
            if (request.HasFlag(kMsgFlagCompressionAllowed)) {
                refusal->SetFlag(kMsgFlagCompressionAllowed, true);
            }
            refusal->SetStatus(status);
            response = std::move(refusal);
        }
        if (session != nullptr) {
            // The order matters: the duplicate test may end an older session of the same user, the
            // lock test then looks at the project, and FinishLogon acts on the status both have
            // left.
            CheckDuplicateLogon(*session, *response, false);
            CheckProjectAdminLock(*session, request, *response);
            FinishLogon(session, *response);
        }
        SendResponse(*response);
    } catch (...) {
        // After a successful FinishLogon the pointer is empty, so a failure while sending does not
        // destroy a session that is already registered.
        DropLogonSession(session);
        LogServerMessage(kLogError, "Exception encountered in CNBThread HandleLogonRequest.");
        SendExceptionAnswer(request);
    }
}

void CNBThread::HandleHyperlinkLogonRequest(CNBRequestLogon& request) {
    std::unique_ptr<CNBRequestResponse> response;
    std::unique_ptr<CNBUserSession> session;
    try {
        uint8_t status = Logon_CheckForRestrictions();
        if (status == 0) {
            // Does the work of the project test as well, since the project is known only once the
            // key has been read.
            CheckHyperlinkKey(request, status);
        }
        if (status == 0 && CreateUserSessionForLogon(request, session, status)) {
            response = session->HandleRequest(request);
            if (response == nullptr) {
                status = 16;
            }
        }
        if (response == nullptr) {
            // A hyperlink logon has its own response class, so the refusal is built as that and
            // not as the plain logon's.
            auto refusal = std::make_unique<CNBRequestHyperlinkLogonResp>();
            if (request.HasFlag(kMsgFlagCompressionAllowed)) {
                refusal->SetFlag(kMsgFlagCompressionAllowed, true);
            }
            refusal->SetStatus(status);
            response = std::move(refusal);
        }
        if (session != nullptr) {
            // The true asks for the stricter rule: a web session of the same user that is editing
            // gives 177 instead of being replaced.
            CheckDuplicateLogon(*session, *response, true);
            CheckProjectAdminLock(*session, request, *response);
            FinishLogon(session, *response);
        }
        SendResponse(*response);
    } catch (...) {
        // Gives the cookie back if the failure came before the session was registered, and does
        // nothing afterwards.
        DropLogonSession(session);
        LogServerMessage(kLogError, "Exception encountered in CNBThread HandleLogonRequest.");
        SendExceptionAnswer(request);
    }
}

void CNBThread::HandleLogoffRequest(CNBRequest& request) {
    try {
        // Kept apart from this wrapper so that a failure at any point of the logoff is logged and
        // still answered.
        AnswerLogoff(request);
    } catch (...) {
        LogServerMessage(kLogError, "Exception encountered in CNBThread HandleLogoffRequest.");
        SendExceptionAnswer(request);
    }
}
