/*
 * Receives an administration client's requests and routes each to its handler, or answers with a
 * failure code. HandleRequest is the way in: it checks the server state, then logon and a pending
 * password change, and passes the rest to Dispatch. Dispatch looks the type up in FindHandler's
 * table and checks the user's rights before calling the handler. The steps share m_nState, the
 * user record ID, m_bPasswordChangePending and m_bUserAdministrationOnly, and their order decides
 * which failure code a client sees.
 */
#include "accountserver/app/kh_admin_session.h"

#include "accountserver/protocol/account_admin_messages.h"
#include "common/log_hook.h"
#include "serverbase/app/failed_logon_delay.h"

namespace kh_admin_session {

constexpr char kUnhandledText[] = "Unhandled Request!.";

// What only a user with every right may ask: the server's settings, its
// log, its directory servers and its database.
bool NeedsFullAccess(int16_t type) {
    // Types not listed are open to a user administrator: kMsgTypeKHAdminDeleteUser falls to the
    // default and passes, while kMsgTypeKHAdminDeleteLog does not. A new request that needs every
    // right must be added here, or Dispatch will let it through.
    switch (type) {
        case kMsgTypeKHAdminLogList:
        case kMsgTypeKHAdminDeleteLog:
        case kMsgTypeKHAdminSaveServerDbOptions:
        case kMsgTypeKHAdminSaveLDAPServerList:
        case kMsgTypeKHAdminValidateLDAPServerConnection:
        case kMsgTypeKHAdminGetKHOptionsEditObj:
        case kMsgTypeKHAdminSaveKHOptionsEditObj:
        case kMsgTypeKHAdminValidateServDbLocChanges:
        case kMsgTypeKHAdminCreateServerDbTablesOnRDBMS:
        case kMsgTypeKHAdminTestRDBMSConnection:
        case kMsgTypeKHAdminGetServerDbLocation:
        case kMsgTypeKHAdminSaveServerDbLocation:
        case kMsgTypeKHAdminStartServerDBConversion:
            return true;
        default:
            return false;
    }
}

}  // namespace kh_admin_session

// The delay object comes from GetFailedLogonDelay() and is only pointed to, so it must outlive the
// session. The login text set here gives the log a name to use before anyone has logged on.
CKHAdminSession::CKHAdminSession() : m_pLogonDelay(&GetFailedLogonDelay()) {
    SetFlag(kFlagAdminSession, true);
    SetLoginText(kLoginText);
}

CKHAdminSession::~CKHAdminSession() = default;

CHVDateTime CKHAdminSession::Now() const {
    // A set m_clock replaces the system time, so code that takes the time from here follows it.
    return m_clock ? m_clock() : CHVDateTime(CHVBaseDateTime::kKindNow);
}

bool CKHAdminSession::AnswerNoDatabase(CNBRequestResponse& response) {
    // True means the failure has already been put in the response and the caller should stop;
    // false means there is a database cache and the response is untouched.
    if (GetKHDbCache() != nullptr) {
        return false;
    }
    AnswerInvalidDatabase(response);
    return true;
}

void CKHAdminSession::AnswerInvalidDatabase(CNBRequestResponse& response) {
    // The client gets just the code, while the log entry also names the address it came from.
    Fail(response, 1);
    CNBString text;
    text.Format(400, "A Keyholm Admin Utility at [%s] attempted to log into an invalid database.",
                GetClientAddress().GetText());
    LogServerMessage(kLogUnusualActivity, text.GetText(), 0, nullptr, "Halvorn Server");
}

bool CKHAdminSession::CheckRequestAllowedInState(const CNBRequest& request, CNBString& text) const {
    const int16_t type = request.GetType();
    // m_nState holds bits that can be set together. This one is tested first and decides alone, so
    // the five types below are the only ones that pass, and even a handshake or logoff is refused.
    // The text is written only on refusal.
    if ((m_nState & kStateDbLocation) != 0) {
        for (const int16_t allowed :
             {kMsgTypeKHAdminValidateServDbLocChanges, kMsgTypeKHAdminCreateServerDbTablesOnRDBMS,
              kMsgTypeKHAdminTestRDBMSConnection, kMsgTypeKHAdminGetServerDbLocation,
              kMsgTypeKHAdminSaveServerDbLocation}) {
            if (type == allowed) {
                return true;
            }
        }
        text.Assign(
            "This command is not supported while logged in to edit the server database "
            "location.");
        return false;
    }
    if ((m_nState & (kStateRestartPending | kStateConversionStatus)) == 0) {
        return true;
    }
    // A logon and a query for the conversion status pass in both remaining states, so a client can
    // still follow a running conversion.
    if (type == kMsgTypeKHAdminLogon || type == kMsgTypeKHAdminGetServerDBConvertStatus) {
        return true;
    }
    // With both bits set, the restart text wins.
    text.Assign((m_nState & kStateRestartPending) != 0
                    ? "Users cannot login to this server until it is restarted."
                    : "This command is not supported while the server database is being "
                      "converted.");
    return false;
}

CKHAdminSession::Handler CKHAdminSession::FindHandler(int16_t type) {
    struct Row {
        int16_t type;
        Handler handler;
    };
    // A new request type needs a row here, and also an entry in NeedsFullAccess if it is
    // restricted. kMsgTypeKHAdminLogon has no row, which is why Dispatch deals with it before the
    // lookup.
    static constexpr Row kTable[] = {
        {kMsgTypeHandshake, &CKHAdminSession::HandleHandshakeRequest},
        {kMsgTypeKHAdminLogoff, &CKHAdminSession::HandleKHAdminLogoff},
        {kMsgTypeKHAdminLogList, &CKHAdminSession::HandleKHAdminLogList},
        {kMsgTypeKHAdminDeleteLog, &CKHAdminSession::HandleKHAdminDeleteLog},
        {kMsgTypeKHAdminServerDbOptions, &CKHAdminSession::HandleKHAdminServerDbOptions},
        {kMsgTypeKHAdminSaveServerDbOptions, &CKHAdminSession::HandleKHAdminSaveServerDbOptions},
        {kMsgTypeKHAdminAddEditUser, &CKHAdminSession::HandleKHAdminAddEditUser},
        {kMsgTypeKHAdminDeleteUser, &CKHAdminSession::HandleKHAdminDeleteUser},
        {kMsgTypeKHAdminUserList, &CKHAdminSession::HandleKHAdminUserList},
        {kMsgTypeKHAdminExportRecords, &CKHAdminSession::HandleKHAdminExportRecords},
        {kMsgTypeKHAdminImportXMLFile, &CKHAdminSession::HandleKHAdminImportXMLFile},
        {kMsgTypeKHChangePassword, &CKHAdminSession::HandleKHAdminChangePassword},
        {kMsgTypeKHAdminSaveLDAPServerList, &CKHAdminSession::HandleKHAdminSaveLDAPServerList},
        {kMsgTypeKHAdminLDAPServerList, &CKHAdminSession::HandleKHAdminLDAPServerList},
        {kMsgTypeKHAdminQueryLDAPServers, &CKHAdminSession::HandleKHAdminQueryLDAPServers},
        {kMsgTypeKHAdminQueryExistingLDAPUsers,
         &CKHAdminSession::HandleKHAdminQueryExistingLDAPUsers},
        {kMsgTypeKHAdminValidateLDAPServerConnection,
         &CKHAdminSession::HandleKHAdminValidateLDAPServerConnection},
        {kMsgTypeKHAdminGetKHOptionsEditObj, &CKHAdminSession::HandleKHAdminGetKHOptionsEditObj},
        {kMsgTypeKHAdminSaveKHOptionsEditObj,
         &CKHAdminSession::HandleKHReqAdminSaveKHOptionsEditObj},
        {kMsgTypeKHAdminValidateServDbLocChanges, &CKHAdminSession::HandleValidateServDbLocChanges},
        {kMsgTypeKHAdminCreateServerDbTablesOnRDBMS,
         &CKHAdminSession::HandleKHReqAdminCreateServerDbTablesOnRDBMS},
        {kMsgTypeKHAdminTestRDBMSConnection, &CKHAdminSession::HandleAdminTestRDBMSConnection},
        {kMsgTypeKHAdminGetServerDbLocation, &CKHAdminSession::HandleGetServDbLocation},
        {kMsgTypeKHAdminSaveServerDbLocation, &CKHAdminSession::HandleSaveServDbLocation},
        {kMsgTypeKHAdminStartServerDBConversion,
         &CKHAdminSession::HandleAdminStartServerDBConversion},
        {kMsgTypeKHAdminGetServerDBConvertStatus,
         &CKHAdminSession::HandleAdminGetServerDBConversionStatus},
    };
    for (const Row& row : kTable) {
        if (row.type == type) {
            return row.handler;
        }
    }
    // Dispatch turns null into an unhandled request failure.
    return nullptr;
}

std::unique_ptr<CNBRequestResponse> CKHAdminSession::Dispatch(CNBRequest& request) {
    using namespace kh_admin_session;
    const int16_t type = request.GetType();
    // A second logon on the same session is refused with code 5, and the user already logged on
    // stays.
    if (type == kMsgTypeKHAdminLogon && GetUserRecordID() != 0) {
        auto response = MakeResponse(request);
        Fail(*response, 5, "Admin Session already logged in.");
        return response;
    }
    if (type == kMsgTypeKHAdminLogon) {
        return HandleKHAdminLogon(request);
    }
    // A connect request skips the lookup so that it fails with 16, the code HandleRequest gives it
    // before logon; other unknown types get 15.
    const Handler handler = type == kMsgTypeConnect ? nullptr : FindHandler(type);
    if (handler == nullptr) {
        auto response = MakeResponse(request);
        Fail(*response, type == kMsgTypeConnect ? 16 : 15, kUnhandledText);
        return response;
    }
    // Tested after the lookup, so an unknown type gets 15 rather than 5, and before the call, so a
    // refused request never reaches its handler.
    if (m_bUserAdministrationOnly && NeedsFullAccess(type)) {
        auto response = MakeResponse(request);
        Fail(*response, 5);
        return response;
    }
    return (this->*handler)(request);
}

std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleRequest(CNBRequest& request) {
    using namespace kh_admin_session;
    std::unique_ptr<CNBRequestResponse> response;
    CNBString refusal;
    // This comes before NoteRequestStart, so a request refused for the server's state is not noted
    // as started. The early return has to call Validate() itself, as the shared call at the end is
    // skipped.
    if (!CheckRequestAllowedInState(request, refusal)) {
        response = MakeResponse(request);
        Fail(*response, 15, refusal.GetText());
        response->Validate();
        return response;
    }
    NoteRequestStart(request.GetType());
    const int16_t type = request.GetType();
    try {
        // Without a user and with no state bit set, only a handshake or a logon is served. With a
        // bit set, the check above has already narrowed the types: under kStateConversionStatus a
        // conversion status query goes on to Dispatch although nobody is logged on.
        if (GetUserRecordID() == 0 && m_nState == 0) {
            if (type == kMsgTypeHandshake) {
                response = HandleHandshakeRequest(request);
            } else if (type == kMsgTypeKHAdminLogon) {
                response = HandleKHAdminLogon(request);
            } else {
                response = MakeResponse(request);
                Fail(*response, type == kMsgTypeConnect ? 16 : 5,
                     type == kMsgTypeConnect ? kUnhandledText : "Session not logged in.");
            }
        } else if (m_bPasswordChangePending && type != kMsgTypeHandshake &&
                   type != kMsgTypeKHAdminLogoff && type != kMsgTypeKHChangePassword) {
            // Until the password is changed, everything but a handshake, a logoff and the change
            // itself fails with 148, a new logon included.
            response = MakeResponse(request);
            Fail(*response, 148);
        } else if (GetUserRecordID() == 0 && type == kMsgTypeKHAdminLogon) {
            response = HandleKHAdminLogon(request);
        } else {
            response = Dispatch(request);
        }
        // A handler may return null; the client still gets an answer, with code 16.
        if (!response) {
            response = MakeResponse(request);
            Fail(*response, 16, kUnhandledText);
        }
    } catch (...) {
        // Anything thrown by a handler ends here, so the client gets a failure instead of silence.
        // A response built before the exception is replaced by a fresh one.
        LogServerMessage(kLogError, "An exception occurred in CKHAdminSession::HandleRequest", type,
                         "", GetLoginText().GetText());
        response = MakeResponse(request);
        Fail(*response, 16, "Exception Occurred While Processing Request");
    }
    response->Validate();
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleHandshakeRequest(CNBRequest& request) {
    // Changes nothing in the session, so it can be answered before logon, from HandleRequest, as
    // well as after it, through the table.
    return MakeResponse(request);
}
