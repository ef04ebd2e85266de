// The administration session's conversion of the server database to other
// storage: the admin lock that keeps every user out, the destination (the
// web gateway's own pages or the program's record), the worker's start and
// progress, and the end that stores the destination or gives the lock back.

#include "common/log_hook.h"
#include "common/string_list.h"
#include "messages/admin/server_location_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"
#include "server/sessions/server_session_answers.h"
#include "server/upgrade/upgrade_convert_worker_thread.h"
#include "serverbase/serverdb/server_db_location_validator.h"

namespace nb_admin_session_conversion {

// Answer statuses of the handlers below, with 0 for success. Clients see them as plain numbers,
// and the tests compare them as such, so a changed value changes the protocol.
constexpr uint8_t kInsufficientAccess = 5;
constexpr uint8_t kNoDestination = 7;
constexpr uint8_t kNoConnections = 12;
constexpr uint8_t kConversionFailed = 16;
constexpr uint8_t kDestinationRefused = 23;
constexpr uint8_t kCannotConvertNow = 206;
// Not an answer status: it goes to SetServerStatusFlags after the destination has been stored.
constexpr int32_t kRestartRequired = 2;

constexpr const char kUsersLoggedOnText[] =
    "You cannot convert the server database while other users are logged in.";
constexpr const char kManagerLockText[] =
    "The server was unable to get the user session manager lock for validation related to "
    "conversion.";
constexpr const char kReleaseFailedText[] =
    "The server was unable to release the server database admin lock.";
// The line breaks are part of the message, and a test searches for the text across the first of
// them.
constexpr const char kConnectionClashText[] =
    "The RDBMS connection information you have entered matches one of\n"
    "the RDBMS connections that have been setup for projects.  If you\n"
    "would like to use this RDBMS connection for your Nimbra Pro server\n"
    "database, you must first delete the matching project RDBMS connection.";

// A destination naming the database of a project's connection definition.
bool MatchesProjectConnection(const CServerDbLocation& destination,
                              const CNBDbRDBMSConnectionList& connections) {
    // The copy is made to get the type in the form a connection carries it. The other values are
    // compared straight from the destination.
    CNBDbRDBMSConnection asConnection;
    destination.CopyToRDBMSConnection(asConnection);
    // The list counts from 1, so the last item sits at GetCount() itself.
    for (ArrayIndexT i = 1; i <= connections.GetCount(); ++i) {
        auto* connection = static_cast<CNBDbRDBMSConnection*>(connections.GetItemAt(i));
        // A deleted entry no longer clashes, so deleting the project connection, as the refusal
        // text asks, is enough to free its database for the server.
        if (connection != nullptr && !connection->IsDeleted() &&
            connection->Matches(asConnection.m_nType, destination.m_strDataSource.GetText(),
                                destination.m_strUserName.GetText(),
                                destination.m_strHostName.GetText(),
                                destination.m_strPort.GetText())) {
            return true;
        }
    }
    return false;
}

}  // namespace nb_admin_session_conversion

using namespace nb_admin_session_conversion;
using nb_server_session::Answer;
using nb_server_session::Finish;
using nb_server_session::StartAnswer;

// Without a link the result is false and source stays as the caller built it.
bool CNBAdminSession::GetConversionSource(CServerDbLocation& source) {
    return m_pLink != nullptr && m_pLink->GetRunningServerDbLocation(source);
}

// Fills the page for both the begin and the display request, so both show the same state. The
// caller must have checked that a destination exists.
void CNBAdminSession::FillConversionDestinationPage(
    CNBReqAdminWebDispServerDbConvDestPageResp& answer) {
    // The session keeps ownership of the destination, whereas the list of data source names below
    // is moved into the answer.
    answer.m_destination.Lend(m_pConversionDestination.get());
    CServerDbLocation source;
    GetConversionSource(source);
    // This is the type the server runs on now, not the type chosen for the destination, which
    // travels inside m_destination.
    answer.m_nCurrentConnectionType = source.m_nType;
    auto names = std::make_unique<CNBStringList>();
    ListODBCDataSources(*names);
    answer.m_dataSources.Own(std::move(names));
}

// Takes the admin lock first and then, for a web session, sets up the destination its later pages
// edit. Nothing is converted here.
std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminBeginServDbConvDestConfig(
    CNBRequest& request) {
    try {
        auto response = StartAnswer<CNBReqAdminBeginServDbConvDestConfigResp>(request);
        CNBUserSessionMgr* manager = GetUserSessionMgr();
        if (manager == nullptr) {
            return Finish(std::move(response), kConversionFailed);
        }
        // 0 means the lock is granted. Every other value is answered with 206, but only 2 brings
        // the text about logged-on users; other refusals go out without a text.
        const int32_t refusal = manager->GetServerDbAdminLockFor(this);
        if (refusal != 0) {
            return Finish(std::move(response), kCannotConvertNow,
                          refusal == 2 ? kUsersLoggedOnText : nullptr);
        }
        // A program session sends its destination with the convert and end requests, so the lock
        // is all it needs here.
        if (!IsWebSession()) {
            return Finish(std::move(response), 0);
        }
        // The web destination starts from the options edit, so the options must have been loaded.
        // The lock is already granted at this point; after a 7 the client can load the options and
        // begin again.
        if (m_pEditedLocation == nullptr || m_pEditedOptions == nullptr) {
            return Finish(std::move(response), kNoDestination);
        }
        // A new object replaces the destination of an earlier begin. Just the type and directory
        // are taken over; data source, user, host, port and password are not copied and have to
        // come from the update request.
        m_pConversionDestination = std::make_unique<CServerDbLocation>();
        m_pConversionDestination->m_nType = m_pEditedLocation->m_nType;
        m_pConversionDestination->m_strDirectory = m_pEditedLocation->m_strDirectory;
        FillConversionDestinationPage(*response);
        return Finish(std::move(response), 0);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminBeginServDbConvDestConfig");
        return Answer(request, kConversionFailed);
    }
}

// Checks in a fixed order: the lock, then where the destination comes from, then a clash with
// project connections, then the validator, and last the worker. The conversion byte is raised only
// after all of them have passed, so a refused destination leaves it untouched.
std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminConvertServerDb(
    CNBRequest& request) {
    auto* convert = dynamic_cast<CNBReqAdminConvertServerDb*>(&request);
    if (convert == nullptr) {
        return nullptr;
    }
    try {
        auto response = StartAnswer<CNBReqAdminConvertServerDbResp>(request);
        CNBUserSessionMgr* manager = GetUserSessionMgr();
        bool held = false;
        // The return value tells whether the manager could answer at all, and held is the answer.
        // The first failure gives 16 with a text, a session that simply lacks the lock gives 5.
        if (manager == nullptr || !manager->DoesSessionHaveLock(this, held)) {
            return Finish(std::move(response), kConversionFailed, kManagerLockText);
        }
        if (!held) {
            return Finish(std::move(response), kInsufficientAccess);
        }
        CServerDbLocation source;
        GetConversionSource(source);
        // The request's own destination counts for a program session. A web session replaces the
        // pointer with the destination kept since begin and ignores what the request carries.
        CServerDbLocation* destination = &convert->m_destination;
        if (IsWebSession()) {
            destination = m_pConversionDestination.get();
            if (destination == nullptr) {
                return Finish(std::move(response), kNoDestination);
            }
            // A directory cannot clash with a project connection, so a native destination needs no
            // connection list and goes straight to the validator.
            if (destination->IsRDBMS()) {
                if (m_pEditedConnections == nullptr) {
                    return Finish(std::move(response), kNoConnections);
                }
                if (MatchesProjectConnection(*destination, *m_pEditedConnections)) {
                    // The flag marks this as a refused destination, as in the validator's case
                    // below. m_nResult is not set here because the validator has not run yet.
                    response->m_bFlag = true;
                    return Finish(std::move(response), kDestinationRefused, kConnectionClashText);
                }
            }
        } else {
            ResolveLocationPassword(*destination);
        }
        CServerDbLocationValidator validator(*destination);
        // The source is passed along because a destination can be valid in itself and still be
        // wrong for this conversion, for instance when it is the very directory the server runs
        // on.
        response->m_nResult = validator.ValidateForConvDest(source);
        if (response->m_nResult != 0) {
            response->m_bFlag = true;
            response->m_nConnectionType = destination->m_nType;
            return Finish(std::move(response), kDestinationRefused,
                          validator.GetMessage().GetText());
        }
        CNBUpgradeConvertWorkerThread* worker =
            m_pLink != nullptr ? m_pLink->GetUpgradeWorker() : nullptr;
        // A worker can only have come through the link, so past this check m_pLink is known to be
        // set.
        if (worker == nullptr) {
            return Finish(std::move(response), kConversionFailed);
        }
        // Raised before the worker starts, so that no part of the conversion runs without it.
        m_pLink->SetServerDbConversionInProgress(true);
        // Remembers that this session raised the byte. It outlives the request: the error path
        // below reads it, and the session's end gives the byte back.
        m_bConversionByteSet = true;
        // The running native server database refuses a second context, so
        // the worker reads it through the server's own.
        CNimbraServerDB* live = source.m_nType == CServerDbLocation::kNative
                                    ? dynamic_cast<CNimbraServerDB*>(GetServerDB())
                                    : nullptr;
        CNBString reply;
        if (!worker->StartManualServerDbConversion(source, *destination, reply, live)) {
            m_pLink->SetServerDbConversionInProgress(false);
            m_bConversionByteSet = false;
            return Finish(std::move(response), kConversionFailed, reply.GetText());
        }
        // 0 means the conversion has started, not that it is done. The client follows it with the
        // status request.
        return Finish(std::move(response), 0);
    } catch (...) {
        // An exception may come while a worker is already converting, possibly from an earlier
        // request of this session. The byte is therefore lowered only when there is no worker or
        // it has finished.
        if (m_bConversionByteSet && m_pLink != nullptr) {
            CNBUpgradeConvertWorkerThread* worker = m_pLink->GetUpgradeWorker();
            if (worker == nullptr || worker->IsFinished()) {
                m_pLink->SetServerDbConversionInProgress(false);
                m_bConversionByteSet = false;
            }
        }
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminConvertServerDb");
        return Answer(request, kConversionFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminGetServerDbConvertStatus(
    CNBRequest& request) {
    try {
        auto response = StartAnswer<CNBReqAdminGetServerDbConvertStatusResp>(request);
        int32_t code = 0;
        CNBString text;
        // A missing link or a failed read, such as a time-out, is not an error of the request: it
        // is answered with status 0 and an unknown convert status, so the client can simply ask
        // again.
        if (m_pLink == nullptr || !m_pLink->ReadConversionStatus(code, text)) {
            response->m_nConvertStatus = kConvertStatusUnknown;
        } else {
            response->m_nConvertStatus = code;
            response->m_strNotes = text;
        }
        return Finish(std::move(response), 0);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminGetServerDbConvertStatus");
        return Answer(request, kConversionFailed);
    }
}

// Serves two steps. With m_bUseConverted it stores the destination and keeps the lock and the
// conversion byte; without it, it gives both back. A client that stores and then wants to release
// sends the request twice.
std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminEndServDbConvProcess(
    CNBRequest& request) {
    auto* end = dynamic_cast<CNBReqAdminEndServDbConvProcess*>(&request);
    if (end == nullptr) {
        return nullptr;
    }
    try {
        auto response = StartAnswer<CNBReqAdminEndServDbConvProcessResp>(request);
        if (end->m_bUseConverted) {
            CServerDbLocation* destination = &end->m_destination;
            if (IsWebSession()) {
                destination = m_pConversionDestination.get();
                if (destination == nullptr) {
                    return Finish(std::move(response), kNoDestination);
                }
            } else {
                ResolveLocationPassword(*destination);
            }
            // Checked anew because the program sends the destination again and a web destination
            // may have been edited since the conversion. This check is about running on the
            // database, not about converting into it.
            CServerDbLocationValidator validator(*destination);
            if (validator.ValidateForChangeTo(true) != 0) {
                return Finish(std::move(response), kDestinationRefused,
                              validator.GetMessage().GetText());
            }
            CNBString message;
            // The status of the store is passed on unchanged, together with its message.
            const uint8_t status = StoreServerDbLocation(*destination, message);
            if (status != 0) {
                return Finish(std::move(response), status, message.GetText());
            }
            // Comes after the store has succeeded, so a refused or failed destination does not ask
            // for a restart.
            m_pLink->SetServerStatusFlags(kRestartRequired);
            return Finish(std::move(response), 0);
        }
        CNBUserSessionMgr* manager = GetUserSessionMgr();
        // The release comes first. If it fails, the destination and the conversion byte are still
        // as they were and the request can be repeated.
        if (manager == nullptr || !manager->ReleaseTheServerDbAdminLock(this)) {
            return Finish(std::move(response), kConversionFailed, kReleaseFailedText);
        }
        if (IsWebSession()) {
            m_pConversionDestination.reset();
        }
        if (m_pLink != nullptr) {
            m_pLink->SetServerDbConversionInProgress(false);
        }
        m_bConversionByteSet = false;
        return Finish(std::move(response), 0);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminEndServDbConvProcess");
        return Answer(request, kConversionFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminWebUpdateServerDbConvDest(
    CNBRequest& request) {
    auto* update = dynamic_cast<CNBReqAdminWebUpdateServerDbConvDest*>(&request);
    if (update == nullptr) {
        return nullptr;
    }
    try {
        // The destination exists from a successful web begin until it is dropped or released, so
        // an update outside that time gets 7.
        if (m_pConversionDestination == nullptr) {
            return Answer(request, kNoDestination);
        }
        // A placeholder keeps the password typed earlier only for the same
        // database and user.
        CServerDbLocation before;
        // ApplyLocationFields changes the destination in place, so the old values must be copied
        // beforehand to have something to compare with.
        m_pConversionDestination->CopyTo(before);
        ApplyLocationFields(*m_pConversionDestination, update->m_fields, before);
        // The fields are not validated here; a bad destination is refused when the conversion is
        // requested.
        return Answer(request, 0);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminWebUpdateServerDbConvDest");
        return Answer(request, kConversionFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminWebDisplayServerDbConvDest(
    CNBRequest& request) {
    try {
        // Checked before the page answer is started, since FillConversionDestinationPage counts on
        // a destination.
        if (m_pConversionDestination == nullptr) {
            return Answer(request, kNoDestination);
        }
        auto response = StartAnswer<CNBReqAdminWebDispServerDbConvDestPageResp>(request);
        FillConversionDestinationPage(*response);
        return Finish(std::move(response), 0);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminWebDisplayServerDbConvDest");
        return Answer(request, kConversionFailed);
    }
}
