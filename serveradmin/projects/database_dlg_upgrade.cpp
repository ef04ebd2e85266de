// The Projects window's upgrade and conversion: the server is asked to
// start (324), the destinations and the confirmation are collected, the
// run is confirmed (325) and, when the administrator asked to decide user
// conflicts, continued with the decisions (327). Every way out after the
// server took its upgrade state, other than a run that starts, sends 326
// so that the state is given back.

#include <memory>
#include <vector>

#include "client/widgets/message_box.h"
#include "common/nb_string.h"
#include "messages/admin/upgrade_messages.h"
#include "model/users/user_conflict.h"
#include "serveradmin/projects/confirm_upgrade_dlg.h"
#include "serveradmin/projects/conflicts_dlg.h"
#include "serveradmin/projects/database_dlg.h"
#include "serveradmin/projects/project_destination_dlg.h"
#include "serveradmin/shell/admin_app.h"

namespace {

// The window's upgrade steps show a failed request in a plain box.
bool SendShowingFailure(const CDataBaseDlg& window, CNBRequest& request,
                        std::unique_ptr<CNBRequest>& answer) {
    // A false result means the box has already been shown, so callers only have to leave.
    if (NBAdminApp().Transact(&request, answer)) {
        return true;
    }
    window.ShowFailure(answer.get(), false);
    return false;
}

int32_t CountLiveConnections(const CNBDbRDBMSConnectionList& connections) {
    int32_t count = 0;
    // Positions count from 1. Deleted entries stay in the list but do not count: three entries
    // with one deleted give 2.
    for (ArrayIndexT i = 1; i <= connections.GetCount(); ++i) {
        const CNBDbRDBMSConnection* connection = connections.GetConnectionAt(i);
        count += connection != nullptr && !connection->IsDeleted() ? 1 : 0;
    }
    return count;
}

// The choices the run is confirmed with, shared by 325 and 327.
struct SUpgradeChoice {
    bool bConvert = false;
    bool bUserData = false;
    // Matters only together with bUserData; without user data there is no conflict step.
    bool bPrompt = false;
    int32_t nRecordPolicy = 1;
    // This and the limit are sent only when bConvert is set.
    bool bStoreAttachments = false;
    int32_t nAttachmentLimit = kDefaultAttachmentSizeLimit;
};

}  // namespace

// After the run was confirmed or continued: 326 for a cancel, and the
// list refreshed; a run that started refreshes again while it goes on.
static void NBFinishUpgradeStep(CDataBaseDlg& window, CNBRequest& request, bool started,
                                int32_t refreshMs) {
    std::unique_ptr<CNBRequest> answer;
    // After a refused request the list is not fetched and no timer is started.
    if (!SendShowingFailure(window, request, answer)) {
        return;
    }
    // False means the window is already closing with result 3, so the timer must not be started on
    // it.
    if (!window.RefreshAndFill(CDataBaseDlg::kResultRefreshFailed)) {
        return;
    }
    if (started) {
        window.StartRefreshTimer(refreshMs);
    }
}

static void NBRunUpgrade(CDataBaseDlg& window, CNBDbProjectList& destinations,
                         CNBDbProjectList& references, const SUpgradeChoice& choice, bool cancelled,
                         int32_t refreshMs) {
    // The choice is not read on this path: a cancelled confirmation leaves it at its defaults.
    if (cancelled) {
        CNBCancelUpgradeNBProjectRequest cancel;
        NBFinishUpgradeStep(window, cancel, false, refreshMs);
        return;
    }
    CNBConfirmUpgradeNBProjectRequest confirm;
    // Both lists were filled in the same order, so entry n of the destinations belongs to entry n
    // of the sources. The destinations may have been edited in the destination dialog; the sources
    // are still as selected.
    confirm.m_destinations.CopyFrom(destinations);
    confirm.m_sources.CopyFrom(references);
    confirm.m_bConvert = choice.bConvert;
    if (choice.bUserData) {
        confirm.m_bUsersMove = true;
        // The request asks the opposite question: bPrompt true is sent as false here.
        confirm.m_bResolveAutomatically = !choice.bPrompt;
        confirm.m_nUserDataRule = choice.nRecordPolicy;
    }
    if (choice.bConvert) {
        confirm.m_bAttachmentsInDatabase = choice.bStoreAttachments;
        confirm.m_nAttachmentSizeLimit = choice.nAttachmentLimit;
    }
    // With user data false this path is taken even if bPrompt is true, since there are no users to
    // decide about.
    if (!choice.bUserData || !choice.bPrompt) {
        NBFinishUpgradeStep(window, confirm, true, refreshMs);
        return;
    }
    // Not sent through NBFinishUpgradeStep, because the answer's conflicts are needed here and the
    // refresh timer has to wait until 327 is sent.
    std::unique_ptr<CNBRequest> answer;
    if (!SendShowingFailure(window, confirm, answer)) {
        return;
    }
    auto* found = dynamic_cast<CNBConfirmUpgradeNBProjectResponse*>(answer.get());
    CNBUserConflictList conflicts;
    if (found != nullptr) {
        // The decisions are made in this copy, which then travels in 327.
        conflicts.CopyFrom(found->m_conflicts);
    }
    // The null test must come first. Without an answer of the expected type the conflict list is
    // empty, and ResolveUserConflicts returns true for an empty list, so the run would go on and
    // found would be read below.
    if (found == nullptr || !window.ResolveUserConflicts(conflicts)) {
        CNBCancelUpgradeNBProjectRequest cancel;
        NBFinishUpgradeStep(window, cancel, false, refreshMs);
        return;
    }
    CNBContinueUpgradeNBProjectRequest next;
    next.m_destinations.CopyFrom(destinations);
    next.m_sources.CopyFrom(references);
    next.m_conflicts.CopyFrom(conflicts);
    // The rule is taken from the answer to 325, not from the choice.
    next.m_nUserDataRule = found->m_nUserDataRule;
    next.m_bConvert = choice.bConvert;
    if (choice.bConvert) {
        next.m_bAttachmentsInDatabase = choice.bStoreAttachments;
        next.m_nAttachmentSizeLimit = choice.nAttachmentLimit;
    }
    NBFinishUpgradeStep(window, next, true, refreshMs);
}

// The confirmation; false when it was cancelled.
static bool NBConfirmUpgrade(QWidget* parent, int32_t count, bool userData, bool convert,
                             bool nativeSource, SUpgradeChoice& choice) {
    // On a cancel choice is left untouched; it is filled only after Yes.
    CConfirmUpgradeDlg confirm(parent);
    confirm.m_nProjectCount = count;
    confirm.m_bUserData = userData;
    confirm.m_bConvert = convert;
    confirm.m_bNativeSource = nativeSource;
    // The dialog ends with its Yes button's id, not a message box's answer.
    if (confirm.DoModal() != CConfirmUpgradeDlg::kIdYesButton) {
        return false;
    }
    choice.bConvert = convert;
    choice.bUserData = userData;
    choice.bPrompt = confirm.m_nPromptChoice == 1;
    choice.nRecordPolicy = confirm.m_nRecordPolicy;
    choice.bStoreAttachments = confirm.m_bStoreAttachments;
    choice.nAttachmentLimit = confirm.m_nAttachmentLimit;
    return true;
}

void CDataBaseDlg::OnUpgrade() {
    const std::vector<const CNBDbProject*> selected = SelectedProjects();
    if (selected.empty()) {
        return;
    }
    CNBDbProjectList destinations;
    CNBDbProjectList references;
    for (const CNBDbProject* project : selected) {
        // Current projects in the selection are passed over silently: of three selected with one
        // old, only that one is sent and counted.
        if (project->m_bNeedsUpgrade) {
            // Two separate copies: the destination dialog may change the first, while the second
            // still tells the server which project is meant. Each list is handed its own.
            destinations.AddItem(project->Clone().release());
            references.AddItem(project->Clone().release());
        }
    }
    if (destinations.GetCount() == 0) {
        NBMessageBox(kAllCurrent);
        return;
    }
    CNBUpgradeNBProjectRequest begin;
    begin.m_sources.CopyFrom(references);
    std::unique_ptr<CNBRequest> answer;
    if (!SendShowingFailure(*this, begin, answer)) {
        return;
    }
    const auto* begun = dynamic_cast<const CNBUpgradeNBProjectResponse*>(answer.get());
    // An answer of another type reads as false for both flags, so no destination is asked for and
    // no user data is announced.
    const bool chooseDestinations = begun != nullptr && begun->m_bChooseDestinations;
    const bool userData = begun != nullptr && begun->m_bOlderThanVersion6;

    // From here on nothing returns early. A cancel is carried down to NBRunUpgrade, which sends
    // the 326.
    bool cancelled = false;
    if (chooseDestinations) {
        // The first cancel ends the loop, so with three projects a cancel at the second means the
        // third is never asked about.
        for (ArrayIndexT i = 1; !cancelled && i <= destinations.GetCount(); ++i) {
            CNBDbProject* project = destinations.GetProjectAt(i);
            if (project == nullptr || !project->m_bNeedsUpgrade) {
                continue;
            }
            CProjectDestinationDlg destination(this);
            destination.SetApplication(&NBAdminApp());
            destination.SetPathsAllowed(m_bProjectPathsAllowed ? 1 : 0);
            // The dialog gets the list's own entry, not a copy, so what it changes is what 325
            // sends.
            destination.SetProject(project);
            destination.SetConnections(&m_connections);
            cancelled = destination.DoModal() != kIdOk;
        }
    }
    SUpgradeChoice choice;
    if (!cancelled) {
        cancelled = !NBConfirmUpgrade(this, static_cast<int32_t>(destinations.GetCount()), userData,
                                      false, false, choice);
    }
    NBRunUpgrade(*this, destinations, references, choice, cancelled, m_nRefreshMs);
}

void CDataBaseDlg::OnConvert() {
    const std::vector<const CNBDbProject*> selected = SelectedProjects();
    if (selected.empty()) {
        return;
    }
    // Checked before anything is sent, so there is no server state to give back.
    if (CountLiveConnections(m_connections) == 0) {
        NBMessageBox(kConvertNeedsConnection);
        return;
    }
    CNBDbProjectList destinations;
    CNBDbProjectList references;
    bool nativeSource = false;
    for (const CNBDbProject* project : selected) {
        // Only an active project that is current is refused; an active one that needs an upgrade
        // goes on. The walk stops at the first refusal, still before any request.
        if (project->m_bActive && !project->m_bNeedsUpgrade) {
            NBMessageBox(kConvertActive);
            return;
        }
        // One native project is enough to set this for the whole selection; the confirmation
        // dialog is told of it.
        nativeSource = nativeSource || project->m_nProjectType == CNBDbProject::kNativeProject;
        destinations.AddItem(project->Clone().release());
        references.AddItem(project->Clone().release());
    }
    CNBUpgradeNBProjectRequest begin;
    begin.m_sources.CopyFrom(references);
    // A project converted while users work in it would lose their changes.
    begin.m_bRefuseProjectsInUse = true;
    std::unique_ptr<CNBRequest> answer;
    if (!SendShowingFailure(*this, begin, answer)) {
        return;
    }
    const auto* begun = dynamic_cast<const CNBUpgradeNBProjectResponse*>(answer.get());
    // Only the user data flag is read: unlike in OnUpgrade, the destination dialog is shown
    // whatever the answer says.
    const bool userData = begun != nullptr && begun->m_bOlderThanVersion6;

    CProjectDestinationDlg destination(this);
    destination.SetApplication(&NBAdminApp());
    destination.SetPathsAllowed(m_bProjectPathsAllowed ? 1 : 0);
    destination.SetConnections(&m_connections);
    destination.SetConvert(true);
    // One project is handed over by itself, several as a whole list, so there is a single dialog
    // and a single cancel for all of them.
    if (destinations.GetCount() == 1) {
        destination.SetProject(destinations.GetProjectAt(1));
    } else {
        // The server's generated names replace the list's own.
        destination.SetProjectList(&destinations);
    }
    bool cancelled = destination.DoModal() != kIdOk;
    SUpgradeChoice choice;
    if (!cancelled) {
        // Runs only when the destinations were accepted; either dialog's cancel ends in the same
        // 326.
        cancelled = !NBConfirmUpgrade(this, static_cast<int32_t>(destinations.GetCount()), userData,
                                      true, nativeSource, choice);
    }
    NBRunUpgrade(*this, destinations, references, choice, cancelled, m_nRefreshMs);
}

// The entries are decided in the caller's own list, which the dialog gets by pointer.
bool CDataBaseDlg::ResolveUserConflicts(CNBUserConflictList& conflicts) {
    bool anyDecision = false;
    for (int32_t position = 1; position <= conflicts.GetEntryCount(); ++position) {
        const CNBUserConflict* conflict = conflicts.GetAt(position);
        // A null entry counts as needing a decision, so the dialog opens instead of the conflicts
        // being reported as none.
        anyDecision = anyDecision || conflict == nullptr || CConflictsDlg::NeedsDecision(*conflict);
    }
    // Also the way out for an empty list: the box is shown and the run continues.
    if (!anyDecision) {
        NBMessageBox(kNoUserConflicts);
        return true;
    }
    CConflictsDlg dialog(this);
    dialog.SetConflicts(&conflicts);
    return dialog.DoModal() == kIdOk;
}
