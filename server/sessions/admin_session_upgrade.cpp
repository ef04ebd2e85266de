// The administration session's project upgrades and conversions: the
// program's four requests (it keeps the state itself) and the web wizard,
// whose state the session keeps in a CNBDbProjectUpgrade. The server-wide
// project-upgrade flag lets one run at a time; this session gives back what
// it took on every refusal and at its end, and the worker gives it back
// when a run it took over ends.

#include <cstdlib>
#include <string>

#include "common/log_hook.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/users/hv_user.h"
#include "model/users/user_conflict.h"
#include "server/serverdb/halvorn_server_db.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"
#include "server/sessions/db_project_upgrade.h"
#include "server/sessions/server_session_answers.h"
#include "server/upgrade/upgrade_convert_worker_thread.h"

namespace nb_admin_session_upgrade {

// Statuses the handlers below answer with. Two of them also steer the numbering of destinations:
// 28 and 219 mean that a name is taken and that the next number is worth trying.
constexpr uint8_t kInvalidParameters = 11;
constexpr uint8_t kUpgradeFailed = 16;
constexpr uint8_t kUpgradeRunning = 203;
constexpr uint8_t kUpgradeTestFailed = 209;
constexpr uint8_t kUpgradeProjectInUse = 212;
constexpr uint8_t kNameTakenInDb = 219;
constexpr uint8_t kUpgradeDirectoryExists = 28;
// Numbered destinations run from _1 to _999; when none of them is free the answer is 219.
constexpr int32_t kUpgradeLastSuffix = 999;

constexpr const char kNotStartedText[] = "The upgrade process could not be started.";
constexpr const char kTestFailedText[] = "Test connection failed.";

// The version text read as a decimal number from its leading digits.
bool IsOlderThanVersion6(const CNBString& version) {
    // atoi stops at the first character that is no digit, so "5.9" gives 5 and counts as older,
    // while "10.1" gives 10 and does not. An empty text gives 0 and so counts as older.
    return std::atoi(version.GetText()) < 6;
}

bool SameText(const CNBString& a, const CNBString& b) {
    // Empty texts never match. A native project has an empty project name, and two of those must
    // not look like a clash.
    return !a.IsEmpty() && a.Equals(b);
}

// Another selected project, or a destination numbered before this one,
// already uses the text as its directory or project name. Later
// destinations still hold an earlier save's numbers, which this pass
// replaces.
bool IsNameUsedElsewhere(const CNBString& text, const CNBDbProjectList& destinations,
                         const CNBDbProjectList& selected, ArrayIndexT index) {
    // Destinations before `index` already have their final names from this pass, so they are
    // compared; the loop stops short of the project being numbered, which holds the candidate
    // itself.
    for (ArrayIndexT i = 1; i < index && i <= destinations.GetCount(); ++i) {
        const CNBDbProject* other = destinations.GetProjectAt(i);
        if (other != nullptr &&
            (SameText(other->m_strDirectory, text) || SameText(other->m_strProjectName, text))) {
            return true;
        }
    }
    // Sources are compared whatever their position, except the project's own. While project 1 is
    // numbered, the candidate "a_1" is refused if project 2 lives in "a_1", even though nothing
    // has been given to project 2 yet.
    for (ArrayIndexT i = 1; i <= selected.GetCount(); ++i) {
        const CNBDbProject* other = selected.GetProjectAt(i);
        if (other != nullptr && i != index &&
            (SameText(other->m_strDirectory, text) || SameText(other->m_strProjectName, text))) {
            return true;
        }
    }
    return false;
}

// The server's own conflicts, each taking the resolution the client sent
// for the same project and users; the client's user records are not used.
void TakeClientResolutions(CNBUserConflictList& found, const CNBUserConflictList& sent) {
    // Walks the server's list, so an entry the client made up has no effect, and a conflict the
    // client left out keeps the resolution it came with.
    for (ArrayIndexT i = 1; i <= found.GetCount(); ++i) {
        CNBUserConflict* conflict = found.GetAt(static_cast<int32_t>(i));
        for (ArrayIndexT j = 1; conflict != nullptr && j <= sent.GetCount(); ++j) {
            const CNBUserConflict* client = sent.GetAt(static_cast<int32_t>(j));
            // All three must agree: the project, the project user's login and the global user's
            // login. Two conflicts of one project differ in the logins alone.
            if (client != nullptr && client->GetProject().Equals(conflict->GetProject()) &&
                client->GetProjectUser().GetLoginName().Equals(
                    conflict->GetProjectUser().GetLoginName()) &&
                client->GetGlobalUser().GetLoginName().Equals(
                    conflict->GetGlobalUser().GetLoginName())) {
                // Copies the resolution and nothing else. The first match wins, so a second entry
                // for the same conflict in the client's list is ignored.
                const CNBUserConflictResolution& r = client->GetResolution();
                conflict->SetResolution(r.GetKind(), r.GetLoginName().GetText(),
                                        r.GetFirstName().GetText(), r.GetLastName().GetText(),
                                        r.GetMergeMode());
                break;
            }
        }
    }
}

}  // namespace nb_admin_session_upgrade

using namespace nb_admin_session_upgrade;
using nb_server_session::Answer;
using nb_server_session::Finish;
using nb_server_session::StartAnswer;

// ------------------------------------------------------------ shared

CNBDbProject* CNBAdminSession::GetWebUpgradeProject() {
    // Returns a borrowed pointer into the wizard's destination list, or null when no wizard is
    // open or no project is chosen. It must not be kept across EndProjectUpgrade, which destroys
    // that list.
    return m_pProjectUpgrade != nullptr ? m_pProjectUpgrade->m_pCurrentProject : nullptr;
}

// Drops the choice of project only; the wizard, its lists and the flag stay.
void CNBAdminSession::ClearWebUpgradeProject() {
    if (m_pProjectUpgrade != nullptr) {
        m_pProjectUpgrade->m_pCurrentProject = nullptr;
    }
}

// Setting the flag fails when it could not be taken, and also without a link; callers answer both
// with 203. m_bUpgradeFlagSet remembers that this session is the holder, which is what later
// allows EndProjectUpgrade to clear it.
bool CNBAdminSession::TakeProjectUpgradeFlag() {
    if (m_pLink == nullptr || !m_pLink->SetProjectUpgradeInProgress(true)) {
        return false;
    }
    m_bUpgradeFlagSet = true;
    return true;
}

// Ends the wizard and gives the flag back, but only if this session holds it; clearing it
// otherwise would open the way for a second run beside one that is still working. Calling it
// again, or with nothing open, does nothing. It destroys m_pProjectUpgrade, so references into
// that state are dead afterwards.
void CNBAdminSession::EndProjectUpgrade() {
    m_pProjectUpgrade.reset();
    if (m_bUpgradeFlagSet && m_pLink != nullptr) {
        m_pLink->SetProjectUpgradeInProgress(false);
    }
    m_bUpgradeFlagSet = false;
}

// Both the program's requests and the web wizard start their run here. Returns 0 when the worker
// took over, 203 when the flag could not be taken and 16 when the run did not start. The web
// handlers pass lists that live inside m_pProjectUpgrade, so `destinations` and `sources` must not
// be read after a call to EndProjectUpgrade.
uint8_t CNBAdminSession::StartProjectRun(bool upgrade, const CNBDbProjectList& destinations,
                                         const CNBDbProjectList& sources, int32_t startMode,
                                         int32_t optionValue,
                                         std::unique_ptr<CNBUserConflictList> conflicts,
                                         bool optionByte, int32_t optionNumber,
                                         CNBString& message) {
    // A run needs the flag; the program may come without its 324.
    if (!m_bUpgradeFlagSet && !TakeProjectUpgradeFlag()) {
        return kUpgradeRunning;
    }
    CNBUpgradeConvertWorkerThread* worker =
        m_pLink != nullptr ? m_pLink->GetUpgradeWorker() : nullptr;
    // The flag is held by now, so leaving without giving it back would block later upgrades.
    if (worker == nullptr) {
        EndProjectUpgrade();
        message = kNotStartedText;
        return kUpgradeFailed;
    }
    // The program sends a destination's connection with the password's
    // placeholder: the run connects with the stored password.
    CNBDbProjectList withPasswords;
    // The stored passwords go into a private copy: the caller's list is const, and the wizard's
    // state keeps its connections as they were.
    withPasswords.CopyFrom(destinations);
    for (ArrayIndexT i = 1; i <= withPasswords.GetCount(); ++i) {
        if (CNBDbProject* destination = withPasswords.GetProjectAt(i)) {
            TakeStoredPassword(destination->m_connection, destination->m_nConnectionId);
        }
    }
    // The worker must have its own copies when this returns: withPasswords ends with this method,
    // and the callers drop their source lists soon after. On failure the worker's text is left in
    // `message` for the answer.
    if (!worker->StartProjectUpgradeConvert(message, upgrade, withPasswords, sources, startMode,
                                            optionValue, std::move(conflicts), optionByte,
                                            optionNumber)) {
        EndProjectUpgrade();
        return kUpgradeFailed;
    }
    // The run gives the flag back when it ends.
    m_bUpgradeFlagSet = false;
    return 0;
}

// Fills the fields that several answers have in common, so the answer's class is a parameter;
// inside the template that parameter hides the function of the same name. An open wizard is a
// precondition, since m_pProjectUpgrade is used without a check.
template <class Answer>
void CNBAdminSession::FillUpgradeSummary(Answer& answer) const {
    const CNBDbProjectUpgrade& state = *m_pProjectUpgrade;
    answer.m_bOlderThanVersion6 = state.m_bOlderVersion;
    answer.m_bConversion = state.m_bConversion;
    answer.m_nProjectCount = static_cast<int32_t>(state.m_destinations.GetCount());
    answer.m_bNativeToRDBMS = false;
    if (!state.m_bConversion) {
        return;
    }
    // Destination i belongs to source i, because the selected list was copied from the
    // destinations at the start. One pair that goes from another storage type to RDBMS sets the
    // flag; a pair that is RDBMS on both sides does not.
    for (ArrayIndexT i = 1; i <= state.m_destinations.GetCount(); ++i) {
        const CNBDbProject* destination = state.m_destinations.GetProjectAt(i);
        const CNBDbProject* source = state.m_selected.GetProjectAt(i);
        if (destination != nullptr && source != nullptr &&
            destination->m_nProjectType == CNBDbProject::kRDBMSProject &&
            source->m_nProjectType != CNBDbProject::kRDBMSProject) {
            answer.m_bNativeToRDBMS = true;
        }
    }
}
// 329 carries it too (its handler lives with the RDBMS project requests).
template void CNBAdminSession::FillUpgradeSummary(CNBAdminCreateTablesForProjectDBResponse&) const;

// ------------------------------------------------------------ the program

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminNBProjectUpgrade(
    CNBRequest& request) {
    // A request of another class gives null and not an answer. The check comes before the flag is
    // touched, so nothing has to be undone.
    auto* asked = dynamic_cast<CNBUpgradeNBProjectRequest*>(&request);
    if (asked == nullptr) {
        return nullptr;
    }
    try {
        auto response = StartAnswer<CNBUpgradeNBProjectResponse>(request);
        // Taken before the projects are looked at, so no other run can start in between. On
        // success it stays with this session until the confirm or continue request starts the run,
        // or a cancel gives it back.
        if (!TakeProjectUpgradeFlag()) {
            return Finish(std::move(response), kUpgradeRunning);
        }
        CNBUserSessionMgr* manager = GetUserSessionMgr();
        for (ArrayIndexT i = 1; i <= asked->m_sources.GetCount(); ++i) {
            const CNBDbProject* project = asked->m_sources.GetProjectAt(i);
            if (project == nullptr) {
                continue;
            }
            // The check for open sessions runs only if the program asked for it, while the web
            // wizard makes it without being asked. The refusal gives the flag back at once, so the
            // program can simply ask again later.
            if (asked->m_bRefuseProjectsInUse && manager != nullptr &&
                manager->GetCountOfSessionsUsingDB(project->GetRecordID()) > 0) {
                EndProjectUpgrade();
                return Finish(std::move(response), kUpgradeProjectInUse);
            }
            // One old project among the sources is enough to set the warning for all of them.
            if (IsOlderThanVersion6(project->m_strProjectVersion)) {
                response->m_bOlderThanVersion6 = true;
            }
        }
        return Finish(std::move(response), 0);
    } catch (...) {
        EndProjectUpgrade();
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminNBProjectUpgrade");
        return Answer(request, kUpgradeFailed);
    }
}

// Takes one of three ways. Without moving users the run starts with no conflict mode; with
// automatic resolution it starts with the client's rule; otherwise the conflicts are sent back and
// nothing starts until the continue request brings the resolutions.
std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminConfirmNBProjectUpgrade(
    CNBRequest& request) {
    auto* asked = dynamic_cast<CNBConfirmUpgradeNBProjectRequest*>(&request);
    if (asked == nullptr) {
        return nullptr;
    }
    try {
        auto response = StartAnswer<CNBConfirmUpgradeNBProjectResponse>(request);
        int32_t mode = kUserConflictModeNone;
        int32_t value = 0;
        if (asked->m_bUsersMove && asked->m_bResolveAutomatically) {
            mode = kUserConflictModeAutomatic;
            value = asked->m_nUserDataRule;
        } else if (asked->m_bUsersMove) {
            // The conflicts first; nothing starts yet.
            CNBUpgradeConvertWorkerThread* worker =
                m_pLink != nullptr ? m_pLink->GetUpgradeWorker() : nullptr;
            // Without the conflict list the program cannot go on, so the upgrade ends here and the
            // flag is free again.
            if (worker == nullptr ||
                !worker->GetUserConflicts(asked->m_destinations, response->m_conflicts)) {
                EndProjectUpgrade();
                return Finish(std::move(response), kUpgradeFailed);
            }
            // Sent back along with the conflicts because this session stores neither; the continue
            // request has to bring the rule again.
            response->m_nUserDataRule = asked->m_nUserDataRule;
            return Finish(std::move(response), 0);
        }
        CNBString message;
        // The run's first argument is true for an upgrade, the opposite of the request's
        // conversion flag. No conflict list is needed in the two modes that get this far.
        const uint8_t status = StartProjectRun(
            !asked->m_bConvert, asked->m_destinations, asked->m_sources, mode, value, nullptr,
            asked->m_bAttachmentsInDatabase, asked->m_nAttachmentSizeLimit, message);
        return Finish(std::move(response), status, status != 0 ? message.GetText() : nullptr);
    } catch (...) {
        EndProjectUpgrade();
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminConfirmNBProjectUpgrade");
        return Answer(request, kUpgradeFailed);
    }
}

// Reads nothing from the request, hence no cast. With nothing open it still answers 0, because
// ending an upgrade that does not exist does nothing. It also closes an open web wizard.
std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminCancelNBProjectUpgrade(
    CNBRequest& request) {
    try {
        EndProjectUpgrade();
        return Answer(request, 0);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminCancelNBProjectUpgrade");
        return Answer(request, kUpgradeFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminContinueNBProjectUpgrade(
    CNBRequest& request) {
    auto* asked = dynamic_cast<CNBContinueUpgradeNBProjectRequest*>(&request);
    if (asked == nullptr) {
        return nullptr;
    }
    try {
        CNBUpgradeConvertWorkerThread* worker =
            m_pLink != nullptr ? m_pLink->GetUpgradeWorker() : nullptr;
        // The conflicts are worked out again from the destinations, since the session kept none
        // from the confirm request. That way the user records in the run are the server's own, and
        // the client contributes its choices only.
        auto found = std::make_unique<CNBUserConflictList>();
        if (worker == nullptr || !worker->GetUserConflicts(asked->m_destinations, *found)) {
            EndProjectUpgrade();
            return Answer(request, kUpgradeFailed, kNotStartedText);
        }
        TakeClientResolutions(*found, asked->m_conflicts);
        CNBString message;
        // The list goes to the run together with the list-first mode, and the client's rule is
        // passed along as the option value. Ownership of the list passes on here, so `found` is
        // empty afterwards.
        const uint8_t status = StartProjectRun(
            !asked->m_bConvert, asked->m_destinations, asked->m_sources, kUserConflictModeListFirst,
            asked->m_nUserDataRule, std::move(found), asked->m_bAttachmentsInDatabase,
            asked->m_nAttachmentSizeLimit, message);
        return Answer(request, status, status != 0 ? message.GetText() : nullptr);
    } catch (...) {
        EndProjectUpgrade();
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminContinueNBProjectUpgrade");
        return Answer(request, kUpgradeFailed);
    }
}

// ------------------------------------------------------------ the web wizard

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminWebNBProjectUpgrade(
    CNBRequest& request) {
    auto* asked = dynamic_cast<CNBWebAdminBeginUpgradeNBProjectRequest*>(&request);
    if (asked == nullptr) {
        return nullptr;
    }
    try {
        auto response = StartAnswer<CNBWebAdminBeginUpgradeNBProjectResponse>(request);
        // A refusal at this point leaves an already open wizard of this session as it is, because
        // the state is replaced only below.
        if (!TakeProjectUpgradeFlag()) {
            return Finish(std::move(response), kUpgradeRunning);
        }
        const bool conversion = asked->m_bConvert;
        // The wizard's memory. The following requests choose a project, save its destination,
        // confirm and, if asked for, settle the conflicts, all on this object. Confirm or continue
        // hands it to a run and drops it.
        m_pProjectUpgrade = std::make_unique<CNBDbProjectUpgrade>(conversion);
        CNBDbProjectUpgrade& state = *m_pProjectUpgrade;
        CHalvornServerDB* serverDb = GetServerDB();
        CNBDbProjectList listed;
        if (serverDb == nullptr || !serverDb->ReadAllDbProjectsIntoList(&listed)) {
            EndProjectUpgrade();
            return Finish(std::move(response), kUpgradeFailed);
        }
        CNBUserSessionMgr* manager = GetUserSessionMgr();
        uint8_t status = 0;
        // Ids that are unknown or belong to deleted projects are skipped without an error, and so
        // are projects that need no upgrade unless this is a conversion. If nothing is left, the
        // answer has status 0 and a count of 0.
        for (ArrayIndexT i = 1; status == 0 && i <= asked->m_projectIds.GetCount(); ++i) {
            const CNBDbProject* project = listed.FindProject(asked->m_projectIds.GetValue(i));
            if (project == nullptr || project->IsDeleted() ||
                !(project->m_bNeedsUpgrade || conversion)) {
                continue;
            }
            // An active project that needs no upgrade stops a conversion. This is told by a flag
            // in the answer and not by a status, so the status stays 0 while the wizard is closed
            // below.
            if (conversion && project->m_bActive && !project->m_bNeedsUpgrade) {
                response->m_bActiveProjectChosen = true;
                break;
            }
            if (manager != nullptr &&
                manager->GetCountOfSessionsUsingDB(project->GetRecordID()) > 0) {
                status = kUpgradeProjectInUse;
                break;
            }
            // `listed` ends with this method, so the state gets its own copy, which the list takes
            // over.
            state.m_destinations.AddItem(project->Clone().release());
        }
        // The destinations start as copies of the sources, and this second copy keeps the sources
        // unchanged at the same positions. It has to be made before the loop below clears
        // m_bNeedsUpgrade, because the next wizard step reads that mark from m_selected.
        state.m_selected.CopyFrom(state.m_destinations);
        for (ArrayIndexT i = 1; i <= state.m_destinations.GetCount(); ++i) {
            CNBDbProject* destination = state.m_destinations.GetProjectAt(i);
            if (!conversion) {
                destination->m_bNeedsUpgrade = false;
            }
            if (status == 0 && !response->m_bActiveProjectChosen &&
                IsOlderThanVersion6(destination->m_strProjectVersion)) {
                state.m_bOlderVersion = true;
                response->m_bOlderThanVersion6 = true;
            }
        }
        // A conversion also needs at least one stored RDBMS connection. Having none is reported as
        // a flag with status 0, while failing to read them is status 16.
        if (conversion && status == 0 && !response->m_bActiveProjectChosen) {
            CNBDbRDBMSConnectionList connections;
            if (!serverDb->ReadAllRDBMSConnectionsIntoList(&connections)) {
                status = kUpgradeFailed;
            } else {
                response->m_bNoRDBMSConnection = connections.GetCount() == 0;
            }
        }
        // Counted before the state can be destroyed below; after EndProjectUpgrade the reference
        // `state` is dead.
        response->m_nProjectCount = static_cast<int32_t>(state.m_destinations.GetCount());
        // The wizard stays open only if there is something to do and nothing stands in the way. In
        // the other cases the flag goes back right away, so the client does not have to cancel.
        if (status != 0 || response->m_nProjectCount == 0 ||
            (conversion && (response->m_bActiveProjectChosen || response->m_bNoRDBMSConnection))) {
            EndProjectUpgrade();
        }
        return Finish(std::move(response), status);
    } catch (...) {
        EndProjectUpgrade();
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminWebNBProjectUpgrade");
        return Answer(request, kUpgradeFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminWebGetProjectInfoForDestination(
    CNBRequest& request) {
    try {
        if (m_pProjectUpgrade == nullptr) {
            return Answer(request, kUpgradeFailed);
        }
        CNBDbProjectUpgrade& state = *m_pProjectUpgrade;
        auto response = StartAnswer<CNBWebAdminGetProjectInfoForDestinationResponse>(request);
        // With several projects there is no single one to name: the destinations are numbered when
        // they are saved. The native mark is then set as soon as one of the sources is native.
        response->m_bSeveralProjects = state.HasMultipleProjects();
        if (state.HasMultipleProjects()) {
            for (ArrayIndexT i = 1; i <= state.m_selected.GetCount(); ++i) {
                if (state.m_selected.GetProjectAt(i)->m_nProjectType ==
                    CNBDbProject::kNativeProject) {
                    response->m_bNativeDestination = true;
                }
            }
        } else {
            // Looks for the next project that needs a destination, starting where the last search
            // stopped: after project 1 was offered, the index stands at 2. An upgrade looks at the
            // source's mark, because the destination's was cleared at the start.
            for (ArrayIndexT i = state.m_nCurrentIndex; i <= state.m_destinations.GetCount(); ++i) {
                CNBDbProject* project = state.m_destinations.GetProjectAt(i);
                if (state.m_bConversion || state.m_selected.GetProjectAt(i)->m_bNeedsUpgrade) {
                    // Points into the destination list, so the save request that follows writes
                    // straight into the project the run will use.
                    state.m_pCurrentProject = project;
                    state.m_nCurrentIndex = static_cast<int32_t>(i) + 1;
                    response->m_strProjectName = project->m_strDescription;
                    response->m_bNativeDestination =
                        project->m_nProjectType == CNBDbProject::kNativeProject;
                    break;
                }
            }
        }
        CNBDbRDBMSConnectionList connections;
        CHalvornServerDB* serverDb = GetServerDB();
        if (serverDb == nullptr || !serverDb->ReadAllRDBMSConnectionsIntoList(&connections)) {
            return Finish(std::move(response), kUpgradeFailed);
        }
        for (ArrayIndexT i = 1; i <= connections.GetCount(); ++i) {
            auto* connection = static_cast<CNBDbRDBMSConnection*>(connections.GetItemAt(i));
            if (connection == nullptr || connection->IsDeleted()) {
                continue;
            }
            // A connection that a selected RDBMS project already uses is not offered. With
            // connections 5 and 6 and a source on 5, only 6 is listed. The storage type is checked
            // as well, so an id left in a native project does not hide a connection.
            bool used = false;
            for (ArrayIndexT j = 1; j <= state.m_selected.GetCount(); ++j) {
                const CNBDbProject* project = state.m_selected.GetProjectAt(j);
                used = used || (project->m_nProjectType == CNBDbProject::kRDBMSProject &&
                                project->m_nConnectionId == connection->GetRecordID());
            }
            if (!used) {
                // Copied because `connections` ends with this method while the answer lives on and
                // owns what is added to it.
                auto copy = std::make_unique<CNBDbRDBMSConnection>();
                copy->CopyFrom(*connection);
                response->m_connections.AddItem(copy.release());
            }
        }
        return Finish(std::move(response), 0);
    } catch (...) {
        // An exception here ends neither the wizard nor the flag, unlike in the begin, confirm and
        // continue steps; the client may ask again or cancel.
        LogUnexpectedError(kLogError,
                           "CNBAdminSession::HandleAdminWebGetProjectInfoForDestination");
        return Answer(request, kUpgradeFailed);
    }
}

// Gives each destination its source's directory plus the first free number. If "crm_1" exists on
// disk, the project becomes "crm_2". Returns 0, 219 when all numbers of a project are used up, or
// at once the code of another failed check. An open wizard is a precondition. After a failure the
// projects handled so far keep their new names; a later save numbers them afresh.
uint8_t CNBAdminSession::NumberProjectDestinations(int16_t type,
                                                   const CNBDbRDBMSConnection* connection,
                                                   bool tablesExist, CNBString& message) {
    CNBDbProjectUpgrade& state = *m_pProjectUpgrade;
    for (ArrayIndexT i = 1; i <= state.m_destinations.GetCount(); ++i) {
        CNBDbProject* destination = state.m_destinations.GetProjectAt(i);
        const CNBDbProject* source = state.m_selected.GetProjectAt(i);
        destination->m_nProjectType = type;
        bool kept = false;
        for (int32_t n = 1; !kept && n <= kUpgradeLastSuffix; ++n) {
            // Built from the source's directory and not from the destination's, so saving twice
            // gives "crm_1" again and not "crm_1_1".
            destination->SetDbPath(
                (std::string(source->m_strDirectory.GetText()) + "_" + std::to_string(n)).c_str());
            // Read back after SetDbPath, so the checks below work on the name as it was stored.
            const CNBString candidate = destination->m_strDirectory;
            // A connection is passed for RDBMS destinations only. The project name inside the
            // database is then the same as the directory, so one number has to be free in both
            // places.
            if (connection != nullptr) {
                destination->m_strProjectName = candidate;
                destination->m_nConnectionId = connection->GetRecordID();
                destination->m_connection.CopyFrom(*connection);
            }
            CNBString fullPath;
            uint8_t code = BuildAndCheckProjectDirectory(candidate, fullPath, message);
            // An existing directory only means that the next number has to be tried. Other codes
            // stop the whole pass further down, since another number would not help.
            if (code == kUpgradeDirectoryExists) {
                continue;
            }
            // Without the tables no project name can be taken in that database, and there is
            // nothing to look it up in.
            if (code == 0 && connection != nullptr && tablesExist) {
                code = DoesProjectDbContainProjectName(candidate.GetText(), *connection);
                if (code == kNameTakenInDb) {
                    continue;
                }
            }
            if (code != 0) {
                return code;
            }
            // Checked last, against the names of the other projects in this run, which neither the
            // disk nor the database knows yet. A clash leaves `kept` false, and the loop goes on
            // with the next number.
            kept = !IsNameUsedElsewhere(candidate, state.m_destinations, state.m_selected, i);
        }
        if (!kept) {
            return kNameTakenInDb;
        }
    }
    // A number that was passed over may have left its refusal text here; it must not go with a
    // success.
    message.Empty();
    return 0;
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminWebSaveProjectDestination(
    CNBRequest& request) {
    auto* asked = dynamic_cast<CNBWebAdminSaveProjectDestinationRequest*>(&request);
    if (asked == nullptr) {
        return nullptr;
    }
    try {
        if (m_pProjectUpgrade == nullptr) {
            return Answer(request, kUpgradeFailed);
        }
        CNBDbProjectUpgrade& state = *m_pProjectUpgrade;
        auto response = StartAnswer<CNBWebAdminSaveProjectDestinationResponse>(request);
        const bool several = state.HasMultipleProjects();
        const int16_t type = asked->m_nStorageKind;
        CNBString message;
        // The single project's name comes from the client, so it needs a project chosen by the
        // previous step and a check of its characters. With several projects the client's name is
        // not used at all.
        if (!several) {
            if (state.m_pCurrentProject == nullptr) {
                return Finish(std::move(response), kUpgradeFailed);
            }
            if (!CheckDirectoryCharacters(asked->m_strName, message)) {
                return Finish(std::move(response), kInvalidParameters, message.GetText());
            }
        }
        // Lives outside the block below because the stored record belongs to a list that ends with
        // that block; the copy is what the later steps use.
        CNBDbRDBMSConnection connection;
        bool tablesExist = false;
        if (type == kDestinationRDBMS) {
            CNBDbRDBMSConnectionList connections;
            CHalvornServerDB* serverDb = GetServerDB();
            const CNBDbRDBMSConnection* stored = nullptr;
            if (serverDb != nullptr && serverDb->ReadAllRDBMSConnectionsIntoList(&connections)) {
                stored = connections.FindConnection(asked->m_nConnectionId);
            }
            if (stored == nullptr || stored->IsDeleted()) {
                return Finish(std::move(response), kUpgradeFailed);
            }
            connection.CopyFrom(*stored);
            CNBString report;
            // The connection is tried before a destination is changed, so a dead connection costs
            // the client nothing but a new choice. The report goes back with 209, and its <BR> is
            // there for the web page that shows it.
            if (TestRDBMSConnection(connection, report) != 0) {
                report.Append("<BR>");
                report.Append(kTestFailedText);
                return Finish(std::move(response), kUpgradeTestFailed, report.GetText());
            }
            if (!VerifyTablesExistForRDBMSConn(connection, tablesExist, message)) {
                return Finish(std::move(response), kUpgradeFailed, message.GetText());
            }
            response->m_bTablesExist = tablesExist;
            // With several projects none was chosen before. The first one becomes current so that
            // GetWebUpgradeProject has a project to give while the tables are still missing; the
            // numbering below changes it in place, so the pointer stays valid.
            if (!tablesExist && several) {
                state.m_pCurrentProject = state.m_destinations.GetProjectAt(1);
            }
        }
        uint8_t status = 0;
        if (several) {
            status = NumberProjectDestinations(
                type, type == kDestinationRDBMS ? &connection : nullptr, tablesExist, message);
        } else {
            CNBDbProject& project = *state.m_pCurrentProject;
            // The destination began as a copy of the source, which may be an RDBMS project, so its
            // name, connection id and connection are emptied for a native one.
            if (type == kDestinationNative) {
                project.m_nProjectType = CNBDbProject::kNativeProject;
                project.m_strProjectName.Empty();
                project.m_nConnectionId = 0;
                project.m_connection.CopyFrom(CNBDbRDBMSConnection());
            } else if (type == kDestinationRDBMS) {
                project.m_nProjectType = CNBDbProject::kRDBMSProject;
                project.m_strProjectName = asked->m_strName;
                project.m_nConnectionId = connection.GetRecordID();
                project.m_connection.CopyFrom(connection);
            } else {
                return Finish(std::move(response), kUpgradeFailed);
            }
            // Stored before the check. A refusal leaves the project current, so the client can
            // send another name, which overwrites this one.
            project.m_strDirectory = asked->m_strName;
            CNBString fullPath;
            status = BuildAndCheckProjectDirectory(asked->m_strName, fullPath, message);
            // The name must be free in the database too, but that can be asked only if the tables
            // are there. Otherwise the directory check alone decides.
            if (status == 0 && type == kDestinationRDBMS && tablesExist) {
                status = DoesProjectDbContainProjectName(asked->m_strName.GetText(), connection);
            }
        }
        if (status != 0) {
            return Finish(std::move(response), status,
                          message.IsEmpty() ? nullptr : message.GetText());
        }
        // With the tables in place nothing more has to be done for the current project. While they
        // are missing it stays chosen.
        if (type == kDestinationRDBMS && tablesExist) {
            ClearWebUpgradeProject();
        }
        FillUpgradeSummary(*response);
        return Finish(std::move(response), 0);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminWebSaveProjectDestination");
        return Answer(request, kUpgradeFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminWebConfirmNBProjectUpgrade(
    CNBRequest& request) {
    auto* asked = dynamic_cast<CNBWebAdminConfirmUpgradeNBProjectRequest*>(&request);
    if (asked == nullptr) {
        return nullptr;
    }
    try {
        if (m_pProjectUpgrade == nullptr) {
            return Answer(request, kUpgradeFailed);
        }
        CNBDbProjectUpgrade& state = *m_pProjectUpgrade;
        auto response = StartAnswer<CNBWebAdminConfirmUpgradeNBProjectResponse>(request);
        // The options are kept in the state because the web's continue request brings none of its
        // own and starts the run from these.
        state.m_nStartMode = asked->m_nConflictMode;
        state.m_nOptionValue = asked->m_nUserDataRule;
        state.m_bOptionByte = asked->m_bAttachmentsInDatabase;
        state.m_nOptionNumber = asked->m_nAttachmentSizeLimit;
        // Modes other than none and automatic need the user's decisions, so nothing starts here.
        // The wizard and the flag stay for the conflict requests and the continue request.
        if (state.m_nStartMode != kUserConflictModeNone &&
            state.m_nStartMode != kUserConflictModeAutomatic) {
            response->m_bResolveConflictsFirst = true;
            return Finish(std::move(response), 0);
        }
        CNBString message;
        const uint8_t status = StartProjectRun(
            !state.m_bConversion, state.m_destinations, state.m_selected, state.m_nStartMode,
            state.m_nOptionValue, nullptr, state.m_bOptionByte, state.m_nOptionNumber, message);
        // Done after success and failure alike. `state` refers to this object, and a failed start
        // may have destroyed it already, so it is not read after the call above.
        m_pProjectUpgrade.reset();
        return Finish(std::move(response), status, status != 0 ? message.GetText() : nullptr);
    } catch (...) {
        EndProjectUpgrade();
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminWebConfirmNBProjectUpgrade");
        return Answer(request, kUpgradeFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminWebContinueNBProjectUpgrade(
    CNBRequest& request) {
    try {
        if (m_pProjectUpgrade == nullptr) {
            return Answer(request, kUpgradeFailed);
        }
        CNBDbProjectUpgrade& state = *m_pProjectUpgrade;
        CNBString message;
        // Starts from what confirm stored and from the conflicts this session worked out itself,
        // already holding the saved resolutions. That is why, unlike in the program's continue
        // request, no list from the client has to be matched. If the conflicts were never asked
        // for, the run gets a null list.
        const uint8_t status =
            StartProjectRun(!state.m_bConversion, state.m_destinations, state.m_selected,
                            state.m_nStartMode, state.m_nOptionValue, std::move(state.m_pConflicts),
                            state.m_bOptionByte, state.m_nOptionNumber, message);
        m_pProjectUpgrade.reset();
        return Answer(request, status, status != 0 ? message.GetText() : nullptr);
    } catch (...) {
        EndProjectUpgrade();
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminWebContinueNBProjectUpgrade");
        return Answer(request, kUpgradeFailed);
    }
}

// ------------------------------------------------------------ user conflicts

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminWebGetUserConflictList(
    CNBRequest& request) {
    try {
        if (m_pProjectUpgrade == nullptr) {
            return Answer(request, kUpgradeFailed);
        }
        CNBDbProjectUpgrade& state = *m_pProjectUpgrade;
        auto response = StartAnswer<CNBWebAdminGetUserConflictListResponse>(request);
        // Worked out once and then kept. Asking for the list again returns the resolutions saved
        // so far; a fresh search would throw them away.
        if (state.m_pConflicts == nullptr) {
            CNBUpgradeConvertWorkerThread* worker =
                m_pLink != nullptr ? m_pLink->GetUpgradeWorker() : nullptr;
            // Held locally until the search succeeds, so a failure leaves m_pConflicts null and
            // the next request tries again.
            auto found = std::make_unique<CNBUserConflictList>();
            if (worker == nullptr || !worker->GetUserConflicts(state.m_destinations, *found)) {
                return Finish(std::move(response), kUpgradeFailed);
            }
            state.m_pConflicts = std::move(found);
            state.m_pCurrentConflict = nullptr;
        }
        response->m_conflicts.CopyFrom(*state.m_pConflicts);
        return Finish(std::move(response), 0);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminWebGetUserConflictList");
        return Answer(request, kUpgradeFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminWebGetUserConflict(
    CNBRequest& request) {
    auto* asked = dynamic_cast<CNBWebAdminGetUserConflictRequest*>(&request);
    if (asked == nullptr) {
        return nullptr;
    }
    try {
        CNBUserConflict* conflict = nullptr;
        if (m_pProjectUpgrade != nullptr && m_pProjectUpgrade->m_pConflicts != nullptr) {
            // The client names a conflict by its position in the list it was sent. Without a list,
            // or with a position for which GetAt gives null, the answer is 16 and the earlier
            // choice stays.
            conflict = m_pProjectUpgrade->m_pConflicts->GetAt(asked->m_nValue);
        }
        if (conflict == nullptr) {
            return Answer(request, kUpgradeFailed);
        }
        // Remembered because the save request carries a resolution but no position. It points into
        // m_pConflicts and is valid only as long as that list is.
        m_pProjectUpgrade->m_pCurrentConflict = conflict;
        auto response = StartAnswer<CNBWebAdminGetUserConflictResponse>(request);
        response->m_conflict.CopyFrom(*conflict);
        return Finish(std::move(response), 0);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminWebGetUserConflict");
        return Answer(request, kUpgradeFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminWebSaveUserConflict(
    CNBRequest& request) {
    auto* asked = dynamic_cast<CNBWebAdminSaveUserConflictRequest*>(&request);
    if (asked == nullptr) {
        return nullptr;
    }
    try {
        // A save needs a conflict chosen by the get request before it. The choice is dropped after
        // a save, so a second one without a new get is answered with 16.
        if (m_pProjectUpgrade == nullptr || m_pProjectUpgrade->m_pCurrentConflict == nullptr) {
            return Answer(request, kUpgradeFailed);
        }
        const CNBUserConflictResolution& r = asked->m_resolution;
        // Changes the entry inside m_pConflicts, the same list that the continue request hands to
        // the run.
        m_pProjectUpgrade->m_pCurrentConflict->SetResolution(
            r.GetKind(), r.GetLoginName().GetText(), r.GetFirstName().GetText(),
            r.GetLastName().GetText(), r.GetMergeMode());
        m_pProjectUpgrade->m_pCurrentConflict = nullptr;
        return Answer(request, 0);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminWebSaveUserConflict");
        return Answer(request, kUpgradeFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminWebCancelUserConflict(
    CNBRequest& request) {
    // Built outside the try block because the return at the end uses it on both ways, after the
    // normal course and after a logged exception.
    auto response = StartAnswer<CNBWebAdminCancelUserConflictResponse>(request);
    try {
        if (m_pProjectUpgrade == nullptr) {
            return Finish(std::move(response), kUpgradeFailed);
        }
        // Only the choice is dropped: the conflict keeps the resolution it had, and the wizard
        // stays open for the next one.
        m_pProjectUpgrade->m_pCurrentConflict = nullptr;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminWebCancelUserConflict");
    }
    return Finish(std::move(response), 0);
}
