/*
 * Runs the issue server's long jobs on the base class's worker thread: the automatic upgrade of a
 * server database, its manual conversion, and runs over paired lists of projects. Each start
 * method takes m_startMutex, refuses unless IsFinished is true, and passes StartWorkerThread a
 * closure that holds the job's arguments. A project run marks its sources as waiting, settles the
 * user conflicts and sends the global users to the keyholm, then takes the pairs one by one. The
 * manual conversion and the project run put their cleanup in a CJobEnd. GetUserConflicts also
 * works outside a job, on its caller's thread.
 */
#include "server/upgrade/upgrade_convert_worker_thread.h"

#include <chrono>
#include <thread>

#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "common/log_hook.h"
#include "model/serverdb/server_db_location.h"
#include "model/users/hv_user.h"
#include "model/users/user.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/upgrade/conv_lib.h"
#include "server/upgrade/server_db_converter.h"
#include "serverbase/app/error_logging.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/serverdb/configurable_server_db.h"
#include "serverbase/tables/storage_paths.h"

namespace nb_upgrade_convert_worker_thread {
namespace {

// Starts with a reply parameter hand these texts to the caller; the automatic upgrade has none and
// logs them instead.
constexpr char kAnotherConversion[] =
    "Another conversion in process has been detected. Try again later.";
constexpr char kConversionNotStarted[] = "The conversion process could not be started.";
constexpr char kUpgradeNotStarted[] = "The upgrade process could not be started.";
constexpr char kInvalidParameter[] =
    "The conversion process could not be started because of an invalid parameter.";
// A source with this version text goes to ConvertProject, one with another text to UpgradeProject.
// The upgrade flag of the run has no part in that choice.
constexpr char kCurrentVersion[] = "7.0";

// Load statuses of a project run: waiting, in progress, succeeded, failed.
struct SRunStatuses {
    int32_t waiting;
    int32_t inProgress;
    int32_t succeeded;
    int32_t failed;
};
// The two sets share no code, so a project's status also tells which kind of run set it: 8 is a
// failed upgrade, 12 a failed conversion.
constexpr SRunStatuses kUpgradeStatuses{5, 6, 7, 8};
constexpr SRunStatuses kConversionStatuses{9, 10, 11, 12};

const SRunStatuses& StatusesFor(bool upgrade) {
    return upgrade ? kUpgradeStatuses : kConversionStatuses;
}

// Sources and destinations are paired by position, so their counts must agree. Two sources with
// one destination fail, and so do two empty lists, since 0 is not above 0.
bool ValidLists(const CNBDbProjectList& destinations, const CNBDbProjectList& sources) {
    return sources.GetCount() > 0 && sources.GetCount() == destinations.GetCount();
}

// The stored directory made absolute under the server's directory, without
// trailing dots and blanks.
void MakeDirectoryAbsolute(CNBDbProject& project, const CNBString& serverDirectory) {
    // SetDbPath replaces the stored path with the absolute one, so a caller that still needs the
    // stored text copies it first.
    CNBString full;
    BuildProjectDirectoryPath(serverDirectory.GetText(), project.m_strDirectory.GetText(), full);
    project.SetDbPath(full.GetText());
}

// Runs on every exit of a job, exceptions included.
template <class End>
class CJobEnd {
public:
    // The closures used here capture by reference. A CJobEnd must therefore be declared after the
    // locals its closure reads, so that it is destroyed before them.
    explicit CJobEnd(End end) : m_end(std::move(end)) {}
    ~CJobEnd() {
        // A destructor is noexcept by default, so an exception leaving it would end the process.
        // The closure's steps after the one that threw are skipped.
        try {
            m_end();
        } catch (...) {
        }
    }
    // A copy would run the closure a second time when it is destroyed.
    CJobEnd(const CJobEnd&) = delete;
    CJobEnd& operator=(const CJobEnd&) = delete;

private:
    End m_end;
};

}  // namespace
}  // namespace nb_upgrade_convert_worker_thread

using namespace nb_upgrade_convert_worker_thread;

CNBUpgradeConvertWorkerThread::CNBUpgradeConvertWorkerThread() = default;

CNBUpgradeConvertWorkerThread::~CNBUpgradeConvertWorkerThread() {
    // The job reaches this object's members: it ends before they go.
    WaitForWorkerToFinish();
}

bool CNBUpgradeConvertWorkerThread::BeginServerDbConversion() {
    // The message log is being copied and the database may be about to
    // move: entries go to the start-up log meanwhile.
    if (m_pLog != nullptr) {
        m_pLog->SetStartupLogOnly(true);
    }
    // The code and the flag are set together with a fresh status time. If the time cannot be
    // stamped, the log switch above still stays on and the method still returns true.
    if (TouchStatusTime()) {
        SetStatusCode(kStatusInProgress);
        if (m_pServerDb != nullptr) {
            m_pServerDb->SetStatusFlags(CConfigurableBackendServerDb::kStatusConverting);
        }
    }
    return true;
}

// ---- Starting a job ----------------------------------------------------------

bool CNBUpgradeConvertWorkerThread::StartAutomaticServerDbUpgrade(const char* directory) {
    std::lock_guard<std::mutex> guard(m_startMutex);
    if (!IsFinished()) {
        LogServerMessage(kLogError, kAnotherConversion);
        m_nResult.store(1);
        return false;
    }
    // The closure shares this object, so the job does not depend on the caller's directory string
    // after the return. A null directory becomes an empty one, which the job turns down with a log
    // line.
    auto source = std::make_shared<CServerDbLocation>();
    source->m_nType = CServerDbLocation::kNative;
    source->m_strDirectory.Assign(directory != nullptr ? directory : "");
    // GetResult shows 1 until the job stores the code that PerformUpgrade returns.
    m_nResult.store(1);
    if (!StartWorkerThread([this, source](CHVUpgradeConvertWorkerThread&) {
            RunAutomaticServerDbUpgrade(*source);
        })) {
        LogServerMessage(kLogError, kUpgradeNotStarted);
        return false;
    }
    return true;
}

bool CNBUpgradeConvertWorkerThread::StartManualServerDbConversion(
    const CServerDbLocation& current, const CServerDbLocation& destination, CNBString& reply,
    CNimbraServerDB* live) {
    std::lock_guard<std::mutex> guard(m_startMutex);
    if (!IsFinished()) {
        reply.Assign(kAnotherConversion);
        return false;
    }
    auto source = std::make_shared<CServerDbLocation>();
    auto target = std::make_shared<CServerDbLocation>();
    // The job reads its own copies, since the caller's locations may be gone by then. live is
    // passed on as a plain pointer and must outlive the job.
    current.CopyTo(*source);
    destination.CopyTo(*target);
    // The time and code 12 are set before the thread exists, so a caller that asks for the status
    // right after a successful start does not find the final code of an earlier job.
    if (!TouchStatusTime()) {
        reply.Assign(kConversionNotStarted);
        return false;
    }
    SetStatusCode(kStatusInProgress);
    if (!StartWorkerThread([this, source, target, live](CHVUpgradeConvertWorkerThread&) {
            RunManualServerDbConversion(source.get(), target.get(), live);
        })) {
        reply.Assign(kConversionNotStarted);
        return false;
    }
    return true;
}

bool CNBUpgradeConvertWorkerThread::StartProjectUpgradeConvert(
    CNBString& reply, bool upgrade, const CNBDbProjectList& destinations,
    const CNBDbProjectList& sources, int32_t conflictMode, int32_t mergeMode,
    std::unique_ptr<CNBUserConflictList> conflicts, bool attachmentsInDb,
    int32_t attachmentSizeLimit) {
    std::lock_guard<std::mutex> guard(m_startMutex);
    if (!IsFinished()) {
        reply.Assign(kAnotherConversion);
        return false;
    }
    // The job makes the same test again, but it can only log the failure; here the caller still
    // gets it in reply.
    if (!ValidLists(destinations, sources)) {
        reply.Assign(kInvalidParameter);
        return false;
    }
    // A shared pointer keeps the closure copyable although the run holds a unique_ptr.
    auto run = std::make_shared<SProjectRun>();
    run->upgrade = upgrade;
    run->destinations.CopyFrom(destinations);
    run->sources.CopyFrom(sources);
    run->conflictMode = conflictMode;
    run->mergeMode = mergeMode;
    // The conflict list came in by value, so it is lost to the caller even when the start is
    // refused above; another attempt needs a new list.
    run->conflicts = std::move(conflicts);
    run->attachmentsInDb = attachmentsInDb;
    run->attachmentSizeLimit = attachmentSizeLimit;
    if (!StartWorkerThread([this, run](CHVUpgradeConvertWorkerThread&) {
            RunProcessUpgradeConvertProjectList(*run);
        })) {
        reply.Assign(upgrade ? kUpgradeNotStarted : kConversionNotStarted);
        return false;
    }
    return true;
}

// ---- The server-database jobs ------------------------------------------------

void CNBUpgradeConvertWorkerThread::RunAutomaticServerDbUpgrade(const CServerDbLocation& source) {
    m_nResult.store(1);
    // StartAutomaticServerDbUpgrade passes kNative, so this test guards against other callers.
    // Both refusals leave the result at 1.
    if (source.m_nType != CServerDbLocation::kNative) {
        LogServerMessage(kLogSevereError,
                         "Nimbra Pro server database automatic upgrade failed because: the type "
                         "was not CodeBase format.");
    } else if (source.m_strDirectory.IsEmpty()) {
        LogServerMessage(kLogSevereError,
                         "Nimbra Pro server database automatic upgrade failed because: the "
                         "location was not CodeBase format.");
    } else {
        CServerDbConverter converter;
        m_nResult.store(converter.PerformUpgrade(source.m_strDirectory.GetText()));
    }
}

void CNBUpgradeConvertWorkerThread::RunManualServerDbConversion(
    const CServerDbLocation* source, const CServerDbLocation* destination, CNimbraServerDB* live) {
    bool succeeded = false;
    // Declared before the converter and therefore run after the converter is destroyed. It also
    // covers the early return below, where BeginServerDbConversion has not been called and
    // clearing the flag and the log switch changes nothing of this job's.
    CJobEnd end([&] {
        if (succeeded) {
            SetStatusText("Nimbra Pro server database was converted successfully.",
                          kStatusSucceeded);
        } else {
            SetStatusText(
                "Nimbra Pro server database conversion failed.  Check the Startup.log "
                "in the Nimbra Pro server application directory for more detailed "
                "information.",
                kStatusFailed);
        }
        if (m_pServerDb != nullptr) {
            m_pServerDb->ClearStatusFlags(CConfigurableBackendServerDb::kStatusConverting);
        }
        if (m_pLog != nullptr) {
            m_pLog->SetStartupLogOnly(false);
        }
        // The session that started the job may be gone: its hook clears the
        // server's conversion-in-progress flag then.
        ConsumePendingResult();
    });
    if (source == nullptr || destination == nullptr) {
        LogServerMessage(kLogError,
                         "Manual Server database conversion failed because the from and/or to "
                         "location was not set.");
        return;
    }
    // This comes before the converter is set up, so that what the converter logs already goes to
    // the start-up log.
    BeginServerDbConversion();
    CServerDbConverter converter;
    converter.SetLiveSource(live);
    // A return of 0 is the one success. If the call throws, succeeded is still false and the end
    // closure reports code 14.
    succeeded = converter.ConvertServerDb(*source, *destination, this) == 0;
}

// ---- Project runs ------------------------------------------------------------

void CNBUpgradeConvertWorkerThread::SetProjectStatus(CNBDbProject& project, int32_t code) {
    if (m_pServerDb != nullptr) {
        m_pServerDb->SetProjectLoadStatus(&project, code);
    }
}

void CNBUpgradeConvertWorkerThread::SetProjectStatuses(CNBDbProjectList& projects, int32_t code) {
    // These lists count from 1, and an empty slot is passed over.
    for (ArrayIndexT i = 1; i <= projects.GetCount(); ++i) {
        if (CNBDbProject* project = projects.GetProjectAt(i)) {
            SetProjectStatus(*project, code);
        }
    }
}

void CNBUpgradeConvertWorkerThread::RunProcessUpgradeConvertProjectList(SProjectRun& run) {
    // Built outside the try block, so it runs after the block's locals are gone and after the
    // catch. The conflicts may be freed here because no list that borrows their users is left.
    CJobEnd end([&] {
        GetServerDbHost().SetProjectUpgradeInProgress(false);
        run.conflicts.reset();
    });
    try {
        if (!ValidLists(run.destinations, run.sources)) {
            LogServerMessage(kLogError, kInvalidParameter);
            return;
        }
        const SRunStatuses& statuses = StatusesFor(run.upgrade);
        // Every source shows as waiting, 5 for an upgrade or 9 for a conversion, before the work
        // on the conflicts starts.
        SetProjectStatuses(run.sources, statuses.waiting);
        // Mode 1 finds and resolves the conflicts itself, mode 2 applies the list the caller
        // brought. With any other mode nothing is resolved and no batch is sent.
        if (run.conflictMode == 1 || run.conflictMode == 2) {
            bool ok = run.conflictMode == 1 ? ResolveUserConflictsAutomatically(run)
                                            : ResolveUserConflicts(run);
            if (!ok) {
                LogServerMessage(kLogError,
                                 "An error occurred when trying to resolve user conflicts.");
            } else if (!SaveConvertedUsersOnKeyholm(run.conflicts.get())) {
                LogServerMessage(kLogError,
                                 "An error occurred when trying to save one or more users on the "
                                 "keyholm.");
                ok = false;
            }
            // A failure up to here ends the run before a project is opened for upgrade or
            // conversion, so all sources get the failed code together.
            if (!ok) {
                SetProjectStatuses(run.sources, statuses.failed);
                return;
            }
        }
        CNBString serverDirectory;
        if (m_pServerDb != nullptr) {
            serverDirectory = m_pServerDb->GetServerDirectory();
        }
        CConvLib lib(m_pServerDb);
        for (ArrayIndexT i = 1; i <= run.sources.GetCount(); ++i) {
            CNBDbProject* source = run.sources.GetProjectAt(i);
            CNBDbProject* destination = run.destinations.GetProjectAt(i);
            if (source == nullptr || destination == nullptr) {
                LogServerMessage(kLogError,
                                 "A project could not be upgraded or converted because of "
                                 "unexpected empty source or destination information.");
                continue;
            }
            // The library takes the absolute paths through the projects and the stored ones as
            // arguments. The copies are made now because the next calls overwrite m_strDirectory.
            const CNBString sourceStored(source->m_strDirectory);
            const CNBString destinationStored(destination->m_strDirectory);
            MakeDirectoryAbsolute(*source, serverDirectory);
            MakeDirectoryAbsolute(*destination, serverDirectory);
            SetProjectStatus(*source, statuses.inProgress);
            bool ok = false;
            if (source->m_strProjectVersion.Compare(kCurrentVersion) != 0) {
                // This project's users as resolved, not owned by the list.
                std::unique_ptr<CHVUserList> resolved;
                // Without a conflict list UpgradeProject gets null. With one it gets a list, which
                // is empty if no conflict belongs to this project.
                if (run.conflicts) {
                    resolved = std::make_unique<CHVUserList>();
                    resolved->SetOwnsItems(false);
                    // The conflicts of all projects in the run share one list, and the project's
                    // description picks out its own. Two projects can both have a user 7; without
                    // this test each would also get the other's.
                    for (int32_t c = 1; c <= run.conflicts->GetEntryCount(); ++c) {
                        CNBUserConflict* conflict = run.conflicts->GetAt(c);
                        if (conflict != nullptr && conflict->GetProject().Compare(
                                                       source->m_strDescription.GetText()) == 0) {
                            resolved->AddItem(&conflict->GetProjectUser());
                        }
                    }
                }
                ok = lib.UpgradeProject(source, destination, destinationStored.GetText(),
                                        resolved.get(), run.attachmentsInDb,
                                        run.attachmentSizeLimit);
            } else {
                ok = lib.ConvertProject(source, destination, sourceStored.GetText(),
                                        destinationStored.GetText(), run.attachmentsInDb,
                                        run.attachmentSizeLimit);
            }
            // A failed project changes its own code and nothing else; the loop goes on with the
            // next pair.
            SetProjectStatus(*source, ok ? statuses.succeeded : statuses.failed);
        }
        run.conflicts.reset();
        // Reached once the loop has ended, even if some projects failed. The returns above leave
        // the setting alone, for example after a refused batch.
        GetServerDbHost().SetAutoProjectUpgrade("0");
    } catch (...) {
        LogServerMessage(kLogError,
                         "CNBUpgradeConvertWorkerThread::RunProcessUpgradeConvertProjectList "
                         "unexpectedly failed.");
    }
}

// ---- User conflicts ----------------------------------------------------------

bool CNBUpgradeConvertWorkerThread::GetUserConflicts(const CNBDbProjectList& sources,
                                                     CNBUserConflictList& conflicts) {
    bool result = true;
    try {
        CNBDbProjectList projects;
        projects.CopyFrom(sources);
        // The clone belongs to this method. If the host has none, an empty list stands in, so the
        // search below still has a list to compare with.
        std::unique_ptr<CHVUserList> globalUsers(GetServerDbHost().CloneUserList(nullptr));
        if (!globalUsers) {
            globalUsers = std::make_unique<CHVUserList>();
        }
        CNBString serverDirectory;
        if (m_pServerDb != nullptr) {
            serverDirectory = m_pServerDb->GetServerDirectory();
        }
        CConvLib lib(m_pServerDb);
        // The first failure ends the loop. Conflicts found before it may remain in the caller's
        // list, so the list counts only when the method returns true.
        for (ArrayIndexT i = 1; result && i <= projects.GetCount(); ++i) {
            CNBDbProject* project = projects.GetProjectAt(i);
            if (project == nullptr) {
                LogServerMessage(kLogError,
                                 "Could not get user conflicts for a project because "
                                 "the project was null.");
                result = false;
            } else if (project->m_nProjectType != CNBDbProject::kNativeProject) {
                LogServerMessage(kLogError,
                                 "Failed to get users for a project because the "
                                 "project is not a native format database.");
                result = false;
            } else if (project->m_strProjectVersion.Compare("6.0") != 0) {
                // A 6.0 project adds no conflicts and is no error. For the others, && keeps
                // FindUserConflicts away from a user list that could not be read.
                CNBString directory;
                BuildProjectDirectoryPath(serverDirectory.GetText(),
                                          project->m_strDirectory.GetText(), directory);
                CUserList users;
                result = lib.GetUserList(directory.GetText(), &users) &&
                         lib.FindUserConflicts(&users, globalUsers.get(),
                                               project->m_strDescription.GetText(), &conflicts);
            }
        }
    } catch (...) {
        LogServerMessage(kLogError,
                         "CNBUpgradeConvertWorkerThread::GetUserConflicts unexpectedly failed.");
        result = false;
    }
    return result;
}

bool CNBUpgradeConvertWorkerThread::ResolveUserConflictsAutomatically(SProjectRun& run) {
    // This mode builds its own list, so a list the caller brought is an error and is not
    // overwritten.
    if (run.conflicts) {
        return false;
    }
    auto conflicts = std::make_unique<CNBUserConflictList>();
    if (!GetUserConflicts(run.sources, *conflicts)) {
        return false;
    }
    bool result = true;
    if (conflicts->GetEntryCount() > 0) {
        CConvLib lib(m_pServerDb);
        lib.OpenNotesFile();
        lib.WriteNotesHeader();
        for (int32_t c = 1; result && c <= conflicts->GetEntryCount(); ++c) {
            CNBUserConflict* conflict = conflicts->GetAt(c);
            if (conflict == nullptr) {
                result = false;
                break;
            }
            const int32_t kind = conflict->GetKind();
            // These kinds get resolution 2 here. The others reach ApplyUserConflictResolution with
            // whatever resolution they already hold.
            if (kind == 2 || kind == 3 || kind == 4) {
                conflict->SetResolution(2, nullptr, nullptr, nullptr, run.mergeMode);
            }
            result = lib.ApplyUserConflictResolution(conflict, run.mergeMode);
        }
        // A failed conflict leaves just the loop, so the notes file is closed in that case too.
        lib.CloseNotesFile();
    }
    // An empty list is handed over as well: the batch that follows fails on a null list but
    // accepts one without entries.
    run.conflicts = std::move(conflicts);
    return result;
}

bool CNBUpgradeConvertWorkerThread::ResolveUserConflicts(SProjectRun& run) {
    if (!run.conflicts) {
        return false;
    }
    CConvLib lib(m_pServerDb);
    // The first failure stops the loop; resolutions applied before it are not undone.
    for (int32_t c = 1; c <= run.conflicts->GetEntryCount(); ++c) {
        CNBUserConflict* conflict = run.conflicts->GetAt(c);
        if (conflict == nullptr || !lib.ApplyUserConflictResolution(conflict, run.mergeMode)) {
            return false;
        }
    }
    return true;
}

bool CNBUpgradeConvertWorkerThread::SaveConvertedUsersOnKeyholm(
    const CNBUserConflictList* conflicts) {
    if (conflicts == nullptr) {
        return false;
    }
    try {
        CKHRequestBatchUserUpdateForDBConversion request;
        // The users belong to the conflicts and are used again by the upgrade, so the request must
        // not free them when it goes.
        request.m_users.SetOwnsItems(false);
        for (int32_t c = 1; c <= conflicts->GetEntryCount(); ++c) {
            if (const CNBUserConflict* conflict = conflicts->GetAt(c)) {
                request.m_users.AddItem(const_cast<CHVUser*>(&conflict->GetGlobalUser()));
            }
        }
        if (!request.Validate()) {
            return false;
        }
        CNBKeyholmConnection connection;
        std::unique_ptr<CNBRequest> answer;
        // Progress messages that arrive meanwhile are dropped.
        const bool sent =
            connection.HandleSendRequest(&request, &answer, {}, false, false, nullptr);
        // A missing answer or one of another type gives null here, which counts as a refusal just
        // like a status other than 0.
        const auto* response = dynamic_cast<const CNBRequestResponse*>(answer.get());
        return sent && response != nullptr && response->GetStatus() == 0;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBUpgradeConvertWorkerThread::SaveConvertedUsersOnKeyholm");
        return false;
    }
}
