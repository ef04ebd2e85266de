#pragma once
// The add-in options editor: a sheet of two pages (what opening a workspace
// or solution does; the default login and the associations) that edits the
// application's CAddInOptions in place. It remembers the options as they
// were in a snapshot: Cancel puts them back, and asks first only when the
// controls' values differ from the snapshot byte for byte. OK saves them.
//
//     // The options command: one editor at a time for all of the user's
//     // hosts, the options reloaded, the sheet run.
//     NBRunAddInOptionsEditor(app.GetAddInOptions(), kWSTypeDevStudio, openWorkspacePath);
//
// One editor at a time is an flock on "$NIMBRA_HOME/run/DUDarAroredEveDo.dll-Options",
// held while the sheet runs, so it holds across processes.

#include <cstdint>
#include <memory>
#include <string>

#include "addins/addin_options.h"
#include "client/widgets/dialogs/property_sheet.h"

class CAddInOptsOpenWorkspace;
class CAddInOptsLogin;

inline constexpr char kAddInOptionsLockName[] = "DUDarAroredEveDo.dll-Options";
inline constexpr char kAddInOptionsBusy[] =
    "The options are currently being edited from another instance of the add-in.";
inline constexpr char kAddInOptionsSaveFailed[] =
    "A registry related error occurred while trying to save the add-in options.";
inline constexpr char kAddInOptionsChanged[] =
    "Changes have been made.\r\nDo you want the changes to be saved?";
inline constexpr char kAddInNeedDefaultServerAndProject[] =
    "You have selected an option that requires a default server and project to be selected.";
inline constexpr char kAddInNeedDefaultServer[] =
    "You have selected an option that requires a default server to be selected";
inline constexpr char kAddInNeedDefaultProject[] =
    "You have selected an option that requires a default project to be selected.";

// The one-editor lock.
class CAddInOptionsEditLock {
public:
    enum class EResult { kAcquired, kHeldElsewhere, kFailed };

    CAddInOptionsEditLock() = default;
    ~CAddInOptionsEditLock();
    CAddInOptionsEditLock(const CAddInOptionsEditLock&) = delete;
    CAddInOptionsEditLock& operator=(const CAddInOptionsEditLock&) = delete;

    // The lock file in the run folder (made 0600, never through a link).
    static std::string GetLockPath();
    EResult Acquire();
    void Release();
    bool IsHeld() const { return m_nFd >= 0; }

private:
    int m_nFd = -1;
};

class CAddInOptionsSheet : public CNBPropertySheet {
    Q_OBJECT

public:
    // workspacePath: the workspace or solution open in the host, or empty.
    CAddInOptionsSheet(CAddInOptions& options, int32_t workspaceType, const char* workspacePath,
                       QWidget* parent = nullptr, int32_t firstPage = 0);
    ~CAddInOptionsSheet() override;

    // Snapshot, run; OK saves (a failure is said, the edits stay), anything
    // else puts the snapshot back.
    int32_t DoModal() override;

    CAddInOptions& GetOptions() const { return m_options; }
    int32_t GetWorkspaceType() const { return m_nWorkspaceType; }
    CAddInOptsOpenWorkspace& GetWorkspacePage() const { return *m_pWorkspacePage; }
    CAddInOptsLogin& GetLoginPage() const { return *m_pLoginPage; }
    // Writes the snapshot the sheet compares with and restores (DoModal does).
    void TakeSnapshot();

protected:
    void OnOK() override;
    void OnCancel() override;
    void ShowHelpTopic(const char* topic) override;

private:
    // The default login check of OK; false when it sent the user to the
    // login page.
    bool CheckDefaultLogin();

    CAddInOptions& m_options;
    int32_t m_nWorkspaceType;
    std::unique_ptr<CAddInOptsOpenWorkspace> m_pWorkspacePage;
    std::unique_ptr<CAddInOptsLogin> m_pLoginPage;
    CAddInSnapshotBuffer m_snapshot;
};

// The options command (Developer Studio: type 1, Visual Studio .NET: 2).
// Another editor open anywhere: the busy message; a lock that cannot be
// made: nothing. Answers the sheet's result, or 0 when it did not run.
int32_t NBRunAddInOptionsEditor(CAddInOptions& options, int32_t workspaceType,
                                const char* workspacePath);
