/*
 * Answers the requests of one administration session by their type number. HandleRequest lets
 * PassGates refuse or admit the type, looks the handler up in the sorted DispatchTable and calls
 * it on the session; a request left without an answer gets code 16. While admitting a request,
 * PassGates also drops the edit states that its type does not carry on, so a handler finds them
 * already trimmed. These states are members that last from one request to the next, and the
 * destructor gives them up, with the admin lock, before it tells the upgrade worker that the
 * session has ended.
 */
#include "server/sessions/admin_session.h"

#include <algorithm>

#include "common/log_hook.h"
#include "common/wire/connect_messages.h"
#include "messages/admin/admin_user_messages.h"
#include "messages/admin/server_options_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "messages/message_texts.h"
#include "model/items/record_lock.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "model/serverdb/server_db_options.h"
#include "model/users/hv_user.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/db_project_upgrade.h"
#include "server/sessions/server_session_answers.h"
#include "serverbase/app/upgrade_convert_worker.h"

namespace nb_admin_session {

// Types a set-location session accepts from any client, from the web
// gateway only and from the program only.
constexpr int16_t kLocationAnyTypes[] = {1, 72, 73, 287, 314};
constexpr int16_t kLocationWebTypes[] = {302, 303, 304};
constexpr int16_t kLocationProgramTypes[] = {313, 315, 316};
// The types that keep an open options edit (the connection under edit
// goes unless the type is 287 or 288).
constexpr int16_t kOptionsEditTypes[] = {1,   144, 145, 146, 147, 219, 242, 287,
                                         289, 290, 291, 302, 303, 304, 350};

// N is deduced from the array, so a list above can grow without a count to update. The search is
// linear, so these lists need no order, unlike the rows of DispatchTable.
template <size_t N>
bool IsOneOfAdminTypes(const int16_t (&types)[N], int16_t type) {
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

// 314 and 318 to 323: the conversion destination's pages.
bool IsConversionType(int16_t type) {
    // 315, 316 and 317 lie between the two parts and do not count: 314 and 318 give true, 317
    // gives false.
    return type == 314 || (type >= 318 && type <= 323);
}

}  // namespace nb_admin_session

using namespace nb_admin_session;
using nb_server_session::Answer;

// The link may be null, and the session does not own it. The destructor still calls through it, so
// a link that is given has to outlive the session.
CNBAdminSession::CNBAdminSession(CNBAdminServerLink* link) : m_pLink(link) {
    SetFlag(kFlagAdminSession, true);
    SetLoginText(kNotLoggedInText);
}

// The body runs in a try block because an exception leaving a destructor would end the process;
// here it is logged instead.
CNBAdminSession::~CNBAdminSession() {
    try {
        EndOptionsEdit();
        m_pConversionDestination.reset();
        DropKeptUserLists();
        m_pEditedProject.reset();
        EndProjectUpgrade();
        if (m_pServerDbAdminLock != nullptr) {
            // The lock is handed back through the user session manager when there is one. It is
            // reset directly only when there is no manager or the manager reports that the release
            // failed.
            if (GetUserSessionMgr() == nullptr ||
                !GetUserSessionMgr()->ReleaseTheServerDbAdminLock(this)) {
                m_pServerDbAdminLock.reset();
            }
        }
        // The worker clears the conversion-in-progress byte itself once its
        // job ends without the session that started it.
        CHVUpgradeConvertWorkerThread* worker =
            m_pLink != nullptr ? m_pLink->GetConversionWorker() : nullptr;
        // The result is posted before IsFinished is asked below. In the other order a job could
        // end between the two calls and the check would still have taken it for running.
        if (worker != nullptr && !worker->SetPendingResult(1)) {
            LogServerMessage(kLogError,
                             "Unable to tell the upgrade worker that its administration session "
                             "ended because its status mutex could not be locked.");
        }
        // A job that ended already consumed nothing: the byte goes now.
        if (m_bConversionByteSet && (worker == nullptr || worker->IsFinished())) {
            m_pLink->SetServerDbConversionInProgress(false);
        }
    } catch (...) {
        LogUnexpectedErrorWithoutMail(kLogError, "CNBAdminSession::~CNBAdminSession");
    }
}

void CNBAdminSession::GetLogNames(CNBString& project, CNBString& user) const {
    project = kServerDbName;
    user = GetLoginText();
}

// Strips the address a web session carries from the end of the client address, leaving the part
// before the "::". With "gate::client" and the carried text "client", the suffix "::client" has 8
// of the 12 characters, so the first 4, "gate", remain. An address without that ending comes back
// unchanged.
CNBString CNBAdminSession::GetPeerAddress() const {
    CNBString address = GetClientAddress();
    if (IsWebSession() && !m_strCarriedAddress.IsEmpty()) {
        const std::string text = address.GetText();
        const std::string suffix = std::string("::") + m_strCarriedAddress.GetText();
        // The size test must come first: the subtraction is unsigned and would wrap for a text
        // shorter than the suffix, and compare throws on a start beyond the end.
        if (text.size() >= suffix.size() &&
            text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
            address = text.substr(0, text.size() - suffix.size()).c_str();
        }
    }
    return address;
}

// Only logs the timeout, with the reason as the entry's number; no state of the session changes
// here.
void CNBAdminSession::HandleWebTimeout(int32_t reason) {
    LogServerMessage(kLogInformation, "Web Session Timeout", reason, kServerDbName,
                     GetLoginText().GetText());
}

// Only stores or drops the lock object; it does not check whether another session holds one. Both
// directions can be repeated without harm, and the result is true in each case.
bool CNBAdminSession::SetServerDbAdminLock(bool held) {
    if (!held) {
        m_pServerDbAdminLock.reset();
        return true;
    }
    // A lock already held is kept as it is, with the user and session ids read when it was made.
    if (m_pServerDbAdminLock == nullptr) {
        m_pServerDbAdminLock =
            std::make_unique<CRecordLock>(0, -1, GetUserRecordID(), GetSessionID());
    }
    return true;
}

// ------------------------------------------------------------ edit states

void CNBAdminSession::EndOptionsEdit() {
    // A null m_pEditedOptions means that no edit is open, and ApplyOptionsEditScope relies on
    // that. The other fields are cleared along with it so that a later edit does not start with
    // leftovers.
    m_pEditedOptions.reset();
    m_pEditedConnections.reset();
    m_nEditedConnectionIndex = 0;
    m_pEditedLocation.reset();
    m_locationSnapshot.Reset();
    m_pConnectionUnderEdit.reset();
}

void CNBAdminSession::DropKeptUserLists() {
    m_pAvailableUsers.reset();
    m_pAdministrators.reset();
}

void CNBAdminSession::DropConversionDestination(int16_t type) {
    // Only a web session can keep the destination, and only for 287 and the conversion types. Its
    // 318 keeps it and its 317 drops it; from the program even 318 drops it, before the handler
    // runs.
    if (!(IsWebSession() && (type == 287 || IsConversionType(type)))) {
        m_pConversionDestination.reset();
    }
}

// Decides how much of an open options edit survives the coming request. 288 and 287 keep all of
// it, 145 keeps the options but drops the connection under edit, and 148 ends the edit. 314 keeps
// the options for a web session only; from the program it ends the edit.
void CNBAdminSession::ApplyOptionsEditScope(int16_t type) {
    if (m_pEditedOptions == nullptr || type == 288) {
        return;
    }
    if (IsWebSession() && IsConversionType(type)) {
        m_pConnectionUnderEdit.reset();
    } else if (IsOneOfAdminTypes(kOptionsEditTypes, type)) {
        if (type != 287) {
            m_pConnectionUnderEdit.reset();
        }
    } else {
        EndOptionsEdit();
    }
}

// Null means the request may go on; otherwise the result is the refusal to send. The refusal comes
// before any state is touched, so a refused request leaves open edits as they were.
std::unique_ptr<CNBRequestResponse> CNBAdminSession::PassGates(const CNBRequest& request) {
    const int16_t type = request.GetType();
    if (m_bSetLocationSession) {
        // In a set-location session 302 passes from the web gateway, while the program gets code
        // 15 for it; with 313 it is the other way round.
        const bool accepted = IsOneOfAdminTypes(kLocationAnyTypes, type) ||
                              (IsWebSession() && IsOneOfAdminTypes(kLocationWebTypes, type)) ||
                              (!IsWebSession() && IsOneOfAdminTypes(kLocationProgramTypes, type));
        if (!accepted) {
            return Answer(request, 15, kSetLocationOnlyText);
        }
    }
    NoteRequestStart(type);
    DropConversionDestination(type);
    ApplyOptionsEditScope(type);
    return nullptr;
}

// ------------------------------------------------------------ dispatch

const std::vector<std::pair<int16_t, CNBAdminSession::Handler>>& CNBAdminSession::DispatchTable() {
    using S = CNBAdminSession;
    // Rows must stay in ascending order of type, because FindHandler searches by halving and could
    // miss a row out of place, which would then be answered with 16. The table is built once, on
    // the first call, and shared by all sessions.
    static const std::vector<std::pair<int16_t, Handler>> table = {
        {3, &S::HandleHandshakeRequest},
        {72, &S::HandleAdminLogonRequest},
        {73, &S::HandleAdminLogoffRequest},
        {77, &S::HandleAdminUserListRequest},
        {80, &S::HandleAdminLogListRequest},
        {81, &S::HandleAdminDeleteLogRequest},
        {82, &S::HandleAdminDatabaseListRequest},
        {83, &S::HandleAdminAddEditDatabaseRequest},
        {84, &S::HandleAdminDeleteDatabaseRequest},
        {85, &S::HandleAdminSwapDatabaseRequest},
        {86, &S::HandleAdminCreateDatabaseRequest},
        {87, &S::HandleAdminServerDbOptionsRequest},
        {88, &S::HandleAdminServerMAPIOptionsRequest},
        {89, &S::HandleAdminServerOSTypeRequest},
        {90, &S::HandleAdminSaveServerDbOptionsRequest},
        {91, &S::HandleAdminMailListRequest},
        {92, &S::HandleAdminMailProcessRequest},
        {98, &S::HandleAdminAddDBListRequest},
        {119, &S::HandleAdminUserWithNoPasswordRequest},
        {144, &S::HandleAdminLoadEditServerDbOptions},
        {145, &S::HandleAdminUpdateEditServerDbOptions},
        {146, &S::HandleAdminCancelEditServerDbOptions},
        {147, &S::HandleAdminSaveEditServerDbOptions},
        {148, &S::HandleAdminFilteredLogList},
        {150, &S::HandleAdminServerStartupStatus},
        {211, &S::HandleAddRemoveAdminUsers},
        {212, &S::HandleSaveCancelAdminUsers},
        {217, &S::HandleAdminCheckSuperUserPassword},
        {218, &S::HandleAdminIsSuperUser},
        {219, &S::HandleAdminTestConnection},
        {242, &S::HandleAdminFindKeyholms},
        {261, &S::HandleAdminUserChangePassword},
        {287, &S::HandleTestConnection},  // RDBMS connections
        {288, &S::HandleAddEditRDBMSConnection},
        {289, &S::HandleDeleteRDBMSConnection},
        {290, &S::HandleUpdateRDBMSConnection},
        {291, &S::HandleCancelRDBMSConnection},
        {296, &S::HandleGetAvailProjectForRDBMS},  // project databases in an RDBMS
        {297, &S::HandleAdminDestroyRDBMSProject},
        {298, &S::HandleAdminAddEditProject},  // project edit
        {299, &S::HandleAdminUpdateEditProject},
        {300, &S::HandleAdminSaveEditProject},
        {301, &S::HandleAdminCancelEditProject},
        {302, &S::HandleAdminWebDispServerDbLocationPage},  // server-database location
        {303, &S::HandleAdminWebUpdateServerDbLocation},
        {304, &S::HandleAdminWebEndServerDbLocationEdit},
        {313, &S::HandleValidateServerDBLocationChanges},
        {314, &S::HandleCreateServerDbTablesOnRDBMS},
        {315, &S::HandleGetCurServDbLocationForEdit},
        {316, &S::HandleSaveServDbLocation},
        {317, &S::HandleAdminWebActivateProjectList},
        {318, &S::HandleAdminBeginServDbConvDestConfig},
        {319, &S::HandleAdminConvertServerDb},
        {320, &S::HandleAdminGetServerDbConvertStatus},
        {321, &S::HandleAdminEndServDbConvProcess},
        {322, &S::HandleAdminWebUpdateServerDbConvDest},
        {323, &S::HandleAdminWebDisplayServerDbConvDest},
        {324, &S::HandleAdminNBProjectUpgrade},
        {325, &S::HandleAdminConfirmNBProjectUpgrade},
        {326, &S::HandleAdminCancelNBProjectUpgrade},
        {327, &S::HandleAdminContinueNBProjectUpgrade},
        {328, &S::HandleAdminVerifyTablesExistForRDBMSConn},
        {329, &S::HandleAdminCreateTablesForProjectDB},
        {330, &S::HandleAdminWebNBProjectUpgrade},
        {331, &S::HandleAdminWebConfirmNBProjectUpgrade},
        {332, &S::HandleAdminWebContinueNBProjectUpgrade},
        {333, &S::HandleAdminWebGetProjectInfoForDestination},
        {334, &S::HandleAdminWebSaveProjectDestination},
        {335, &S::HandleAdminWebGetUserConflictList},
        {336, &S::HandleAdminWebGetUserConflict},
        {337, &S::HandleAdminWebSaveUserConflict},
        {338, &S::HandleAdminWebCancelUserConflict},
        {350, &S::HandleAdminUpdateOnRDBMSConnectionChange},     // RDBMS connections
        {351, &S::HandleAdminVerifyProjectNameAndDirAreUnique},  // project databases in an RDBMS
        {353, &S::HandleAdminRunAnalyzeReportHTML},
    };
    return table;
}

CNBAdminSession::Handler CNBAdminSession::FindHandler(int16_t type, bool& known) {
    const auto& table = DispatchTable();
    // Finds the first row whose type is not below the wanted one, which need not be a match: 99
    // stops at the row of 119.
    auto found = std::lower_bound(
        table.begin(), table.end(), type,
        [](const std::pair<int16_t, Handler>& row, int16_t wanted) { return row.first < wanted; });
    // The end test guards the read of the row: 354 lies beyond the last type, 353, and leaves no
    // row to look at.
    known = found != table.end() && found->first == type;
    return known ? found->second : nullptr;
}

// Exceptions do not leave this method, but the result can be null when even the error answer could
// not be built, so the caller has to allow for that.
std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleRequest(CNBRequest& request) {
    std::unique_ptr<CNBRequestResponse> response;
    try {
        response = PassGates(request);
        if (response != nullptr) {
            return response;
        }
        bool known = false;
        const Handler handler = FindHandler(request.GetType(), known);
        if (handler != nullptr) {
            response = (this->*handler)(request);
        }
        // Covers both a type without a row and a handler that returned null.
        if (response == nullptr) {
            response = Answer(request, 16, kUnhandledRequestText);
        }
    } catch (...) {
        LogServerMessage(kLogError, "An exception occurred in CNBAdminSession::HandleRequest",
                         request.GetType(), "", GetLoginText().GetText());
        if (response == nullptr) {
            try {
                // Building the answer can throw again, for instance when memory is short, hence
                // the inner catch.
                response = Answer(request, 16, kExceptionText);
            } catch (...) {
                response.reset();
            }
        }
    }
    return response;
}

// ------------------------------------------------------------ own rows

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleHandshakeRequest(CNBRequest& request) {
    // A set-location session does not get this far: 3 is in none of its lists, so PassGates
    // answers 15.
    return Answer(request, 0);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminServerOSTypeRequest(
    CNBRequest& request) {
    auto response = nb_server_session::StartAnswer<CNBRequestServerOSTypeResp>(request);
    // A fixed value, not looked up at run time.
    response->m_nValue = kServerPlatformLinux;
    return nb_server_session::Finish(std::move(response), 0);
}

// Having a row in the table gives the client this request's own response type with code 15, rather
// than the general answer 16 for unhandled types.
std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminRunAnalyzeReportHTML(
    CNBRequest& request) {
    // The analysis report is not offered by this server.
    return nb_server_session::Finish(
        nb_server_session::StartAnswer<CNBAdminRunAnalyzeReportHTMLResponse>(request), 15);
}
