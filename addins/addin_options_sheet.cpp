/*
 * Takes a file lock, loads the stored options and runs the sheet, whose pages edit the same
 * CAddInOptions object the caller passed in. DoModal serializes that object into a snapshot before
 * the pages can change it, and Cancel serializes it again to see whether the two differ. OK, and
 * Yes to the question Cancel asks, both go through the default login check before the sheet
 * closes. Saving and restoring then happen in DoModal, after the modal loop has ended.
 */
#include "addins/addin_options_sheet.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMetaObject>
#include <QPointer>

#include "addins/addin_options_pages.h"
#include "client/shell/base/app_base.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/message_box.h"
#include "platform/registry/key_store.h"

namespace nb_addin_options_sheet {

const char* SheetCaption(int32_t workspaceType) {
    return workspaceType == kWSTypeDotNet ? "Visual Studio .NET Add-In Options"
                                          : "Developer Studio Add-In Options";
}

// The message of the default login a workspace option relies on, or null
// when the option needs none or it is there.
const char* MissingDefaultLogin(const CAddInOptions& options) {
    // The fallback counts only under the associated choice. With kWSOpenedAssociated and
    // kNoWSDisconnect a blank default login is fine, whatever else is set.
    const bool needed = options.m_nWSOpenedOption == kWSOpenedDefaultLogin ||
                        (options.m_nWSOpenedOption == kWSOpenedAssociated &&
                         options.m_nNoWSOption == kNoWSDefaultLogin);
    if (!needed) {
        return nullptr;
    }
    const bool noServer = options.m_defaultLogin.m_strServerName.IsEmpty();
    const bool noProject = options.m_defaultLogin.m_strProjectName.IsEmpty();
    if (noServer && noProject) {
        return kAddInNeedDefaultServerAndProject;
    }
    if (noServer) {
        return kAddInNeedDefaultServer;
    }
    return noProject ? kAddInNeedDefaultProject : nullptr;
}

}  // namespace nb_addin_options_sheet

using namespace nb_addin_options_sheet;

// ---- CAddInOptionsEditLock ------------------------------------------------------

CAddInOptionsEditLock::~CAddInOptionsEditLock() {
    Release();
}

std::string CAddInOptionsEditLock::GetLockPath() {
    const std::string folder = NBRunFolder();
    return folder.empty() ? std::string() : folder + "/" + kAddInOptionsLockName;
}

CAddInOptionsEditLock::EResult CAddInOptionsEditLock::Acquire() {
    if (IsHeld()) {
        return EResult::kAcquired;
    }
    const std::string path = GetLockPath();
    // Without a run folder there is no path to lock, and the caller gets kFailed instead of a file
    // made somewhere else.
    if (path.empty()) {
        return EResult::kFailed;
    }
    // O_CLOEXEC matters for the lock too: a flock lives as long as some copy of the descriptor is
    // open, so a program started from here could otherwise keep it after Release.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return EResult::kFailed;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return EResult::kFailed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept before close, which may overwrite errno. Only EWOULDBLOCK means that somebody else
        // holds the lock.
        const int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? EResult::kHeldElsewhere : EResult::kFailed;
    }
    m_nFd = fd;
    return EResult::kAcquired;
}

void CAddInOptionsEditLock::Release() {
    // The file stays: removing it would let a third editor lock a new file
    // while the second still holds the old one.
    if (m_nFd >= 0) {
        // This closes the descriptor that carries the flock, which drops the lock.
        close(m_nFd);
        m_nFd = -1;
    }
}

// ---- CAddInOptionsSheet ---------------------------------------------------------

CAddInOptionsSheet::CAddInOptionsSheet(CAddInOptions& options, int32_t workspaceType,
                                       const char* workspacePath, QWidget* parent,
                                       int32_t firstPage)
    : CNBPropertySheet(SheetCaption(workspaceType), parent),
      m_options(options),
      m_nWorkspaceType(workspaceType),
      m_pWorkspacePage(std::make_unique<CAddInOptsOpenWorkspace>(options, workspaceType)),
      m_pLoginPage(std::make_unique<CAddInOptsLogin>(options, workspaceType, workspacePath)) {
    // The order sets the page indexes: workspace 0, login 1. CheckDefaultLogin and callers passing
    // firstPage rely on it.
    AddPage(m_pWorkspacePage.get());
    AddPage(m_pLoginPage.get());
    SetShowHelp(true);
    if (firstPage > 0) {
        SetActivePage(firstPage);
    }
}

// The pages go first, each leaving the tab control that holds it.
CAddInOptionsSheet::~CAddInOptionsSheet() = default;

void CAddInOptionsSheet::TakeSnapshot() {
    m_snapshot.Restart();
    m_options.WriteToReqBuffer(m_snapshot);
}

int32_t CAddInOptionsSheet::DoModal() {
    TakeSnapshot();
    const int32_t result = CNBPropertySheet::DoModal();
    if (result == kIdOk) {
        // A failed save does not change the result: the caller still gets kIdOk.
        if (!SaveAddInOptions(m_options)) {
            NBMessageBox(kAddInOptionsSaveFailed, kMbOk | kMbIconExclamation);
        }
    } else {
        m_snapshot.RewindToBody();
        m_options.ReadFromReqBuffer(m_snapshot);
    }
    return result;
}

bool CAddInOptionsSheet::CheckDefaultLogin() {
    const char* missing = MissingDefaultLogin(m_options);
    if (missing == nullptr) {
        return true;
    }
    NBMessageBox(missing, kMbOk | kMbIconExclamation);
    // If the active page refuses to be left, no dialog is posted, but OK is refused all the same.
    if (SetActivePage(1)) {
        // Posted, as a click would be: the association dialog opens once
        // this command has returned.
        QMetaObject::invokeMethod(
            m_pLoginPage.get(), [page = m_pLoginPage.get()] { page->OnEditDefault(); },
            Qt::QueuedConnection);
    }
    return false;
}

void CAddInOptionsSheet::OnOK() {
    if (CheckDefaultLogin()) {
        done(kIdOk);
    }
}

void CAddInOptionsSheet::OnCancel() {
    CNBPropertyPage* active = GetActivePage();
    // The active page must agree to be left before the options are compared. A page whose controls
    // were not created has nothing to ask.
    if (active == nullptr || (active->IsCreated() && !active->OnKillActive())) {
        return;
    }
    CAddInSnapshotBuffer now;
    m_options.WriteToReqBuffer(now);
    if (now.IsEqual(m_snapshot)) {
        done(kIdCancel);
        return;
    }
    // The third button, Cancel, is the default, so a hasty Enter keeps the sheet open. Yes can
    // still be refused by the login check in OnOK.
    switch (NBMessageBox(kAddInOptionsChanged, kMbYesNoCancel | kMbIconQuestion | kMbDefButton3)) {
        case kIdYes:
            OnOK();
            return;
        case kIdNo:
            done(kIdCancel);
            return;
        default:
            return;
    }
}

void CAddInOptionsSheet::ShowHelpTopic(const char* topic) {
    if (CHVWinAppBase* app = NBGetAppBase()) {
        app->WinHelp(topic);
    } else {
        CNBPropertySheet::ShowHelpTopic(topic);
    }
}

int32_t NBRunAddInOptionsEditor(CAddInOptions& options, int32_t workspaceType,
                                const char* workspacePath) {
    // Declared before the sheet, so it is released after the sheet is gone. Loading under the lock
    // means the editor starts from what the previous one saved.
    CAddInOptionsEditLock lock;
    switch (lock.Acquire()) {
        case CAddInOptionsEditLock::EResult::kHeldElsewhere:
            NBMessageBox(kAddInOptionsBusy, kMbOk | kMbIconInformation);
            return 0;
        case CAddInOptionsEditLock::EResult::kFailed:
            return 0;
        case CAddInOptionsEditLock::EResult::kAcquired:
            break;
    }
    LoadAddInOptions(options);
    CAddInOptionsSheet sheet(options, workspaceType, workspacePath);
    return sheet.DoModal();
}
