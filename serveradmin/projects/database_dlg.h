#pragma once
// CDataBaseDlg: the Projects window. It lists every project the issue server
// knows (82) and from it the administrator creates (86), adds and edits (83),
// removes (84), reorders (85), deletes RDBMS projects (297), activates and
// inactivates, upgrades and converts projects. The list is only ever the
// last refreshed answer: every change is sent, then the list fetched again.
//
//     CDataBaseDlg dlg(parent);
//     dlg.DoModal();      // 3 at once, after the status text, when the
//                         // list cannot be fetched
//
// Everything runs on the user-interface thread, between requests, so the
// list needs no lock. While the server is still loading its projects the
// window refreshes itself every refresh period (15 s) and stops when the
// loading is over; Upgrade and Convert start the same timer once accepted.

#include <cstdint>
#include <memory>
#include <vector>

#include <QDialog>
#include <QSize>
#include <QTimer>

#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"

class CDBSetDlg;
class CNBButton;
class CNBDbRDBMSConnection;
class CNBProgressDialog;
class CNBRequest;
class CNBRequestDataBaseListResp;
class CNBStatic;
class CNBUserConflictList;
class CNimbraAdminApp;
class CProjectListCtrl;

class CDataBaseDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdList = 1057;
    static constexpr int32_t kIdClose = 1;
    static constexpr int32_t kIdCreate = 1060;
    static constexpr int32_t kIdAddExisting = 1140;
    static constexpr int32_t kIdUp = 1058;
    static constexpr int32_t kIdDown = 1059;
    static constexpr int32_t kIdRemove = 1063;
    static constexpr int32_t kIdEdit = 1062;
    static constexpr int32_t kIdCreateFromTemplate = 1061;
    static constexpr int32_t kIdDelete = 1195;
    static constexpr int32_t kIdUpgrade = 1198;
    static constexpr int32_t kIdConvert = 1229;
    static constexpr int32_t kIdActivate = 1314;
    static constexpr int32_t kIdInactivate = 1315;
    static constexpr int32_t kIdRefresh = 1064;
    static constexpr int32_t kIdCreateText = 1230;
    static constexpr int32_t kIdTemplateText = 1231;
    static constexpr int32_t kIdAddExistingText = 1232;

    static constexpr int32_t kRefreshTimerId = 109;
    static constexpr int32_t kDefaultRefreshMs = 15000;
    // The window's result when a refresh fails after a create, add, edit or
    // move; 3 after any other.
    static constexpr int32_t kResultRefreshFailed = 3;
    static constexpr int32_t kResultRefreshFailedAfterChange = -1;
    // The set-up dialog's modes.
    static constexpr int32_t kModeCreate = 0;
    static constexpr int32_t kModeTemplate = 1;
    static constexpr int32_t kModeEdit = 2;
    static constexpr int32_t kModeAddExisting = 3;
    // The answer of 86 when the chosen RDBMS holds no project tables; of 83
    // when the project was added but is old (111) or unreadable (63).
    static constexpr int16_t kStatusNoProjectTables = 211;
    static constexpr int16_t kStatusAddedNeedsConversion = 111;
    static constexpr int16_t kStatusAddedUnreadable = 63;

    static constexpr char kTitle[] = "Projects";
    static constexpr char kHelpPage[] = "About_databases.html";
    static constexpr char kTemplateNeedsUpgrade[] =
        "The selected project must be upgraded before it can be used as a template.";
    static constexpr char kTablesErrorCaption[] = "Error Creating Tables";
    static constexpr char kDirectoryNotFound[] =
        "The project was successfully added to the server, but its project directory was not "
        "found.\nIn order to avoid errors, the project directory must be copied into the Nimbra "
        "Pro server's database directory.";
    static constexpr char kAskRemove[] = "Are you sure you want to remove the selected projects?";
    static constexpr char kRemoved[] =
        "The selected projects were removed from the Nimbra Pro server's projects list.\nThey can "
        "no longer be accessed from any Nimbra Pro application.\n\nThe project files are not "
        "physically deleted from the Nimbra Pro server.\nYou can manually delete or archive the "
        "files from the server computer.";
    static constexpr char kDeleteNative[] =
        "One or more of the selected projects is a native project and cannot be permanently "
        "deleted.";
    static constexpr char kDeleteActive[] =
        "One or more of the selected projects is currently active.  Projects must be made "
        "inactive before they can be deleted.";
    static constexpr char kConfirmDeleteCaption[] = "Confirm Delete";
    static constexpr char kConfirmDeleteText[] =
        "The selected project(s) will be deleted from the corresponding RDBMS database(s). The "
        "project subdirectories will also be deleted from the Nimbra Pro server.\n\nDo you want to "
        "continue?";
    static constexpr char kConfirmDeleteOk[] = "Permanently Delete";
    static constexpr char kConfirmDeleteCancel[] = "Cancel";
    static constexpr char kDeleted[] =
        "The selected projects have been deleted from their RDBMS databases and removed from "
        "the\nNimbra server's list of projects. The projects are no longer accessible from "
        "the\nNimbra client application.\n\n";
    static constexpr char kCannotMoveUp[] = "You can't move this project up anymore.";
    static constexpr char kCannotMoveDown[] = "You can't move this project down anymore.";
    static constexpr char kAllCurrent[] =
        "All of the selected projects are current and do not need to be upgraded.";
    static constexpr char kConvertNeedsConnection[] =
        "An RDBMS connection must be configured before a project can be converted.";
    static constexpr char kConvertActive[] =
        "One or more of the selected projects is currently active.  Projects must be made "
        "inactive before they can be converted.";
    static constexpr char kNoUserConflicts[] = "No user conflicts were found.";

    explicit CDataBaseDlg(QWidget* parent, int32_t refreshMs = kDefaultRefreshMs);
    ~CDataBaseDlg() override;

    // Fetches the list; returns 3 without showing the window when it cannot.
    int32_t DoModal();

    // Sends 82 and takes the answer's projects, connections and bytes; the
    // failure is shown in a plain box.
    bool RefreshProjectList();
    // Takes a list answer's projects (over when it owns them), connections
    // and bytes.
    void TakeProjectList(CNBRequestDataBaseListResp& answer);
    // With select and not keep, first remembers the selection; rows from the
    // list in list order; with select, the remembered row selected again.
    void FillProjectList(bool select, bool keep);
    void RememberSelection();
    void EnableProjectButtons(bool enable);
    void UpdateProjectButtons();
    // RefreshProjectList, then FillProjectList(false, false); when the
    // refresh fails the window closes with failResult. True when refreshed.
    bool RefreshAndFill(int32_t failResult);

    void OnCreate();
    void OnCreateFromTemplate();
    void OnEdit();
    void OnRemove();
    void OnUp();
    void OnDown();
    void OnAddExisting();
    void OnDelete();
    void OnUpgrade();
    void OnConvert();
    void OnActivate();
    void OnInactivate();
    void OnRefresh();
    void OnListDblClk();
    void OnListItemChanged();
    // Timer 109: skipped while the connection is busy or a dialog opened
    // from this window is open; stops once the server no longer reports
    // loading.
    void OnTimer();
    // A dialog other than this window is running modally.
    bool NestedDialogOpen() const;

    // The set-up dialog until it is cancelled or the project is created.
    void CreateProject(int32_t templateId, int32_t mode, int16_t projectType);
    // The vendor dialog, then 329; the failure in the scrollable box.
    bool CreateProjectTables(const CNBDbRDBMSConnection& connection);
    bool SwapProjects(int32_t selectedId, int32_t otherId);
    // True when nothing needs a decision or the conflicts dialog ended with
    // Continue.
    bool ResolveUserConflicts(CNBUserConflictList& conflicts);
    void StartRefreshTimer(int32_t periodMs);
    void StopRefreshTimer();
    bool IsRefreshTimerActive() const { return m_refreshTimer.isActive(); }

    // A failed request's text (the answer's own, else the status text), with
    // a warning icon or in a plain box.
    void ShowFailure(const CNBRequest* response, bool warning) const;

    const CNBDbProjectList* GetProjectList() const { return m_pProjects.get(); }
    const CNBDbRDBMSConnectionList& GetConnections() const { return m_connections; }
    CProjectListCtrl& GetList() const { return *m_pList; }
    int32_t GetRememberedRow() const { return m_nRememberedRow; }
    // The message box of 86's progress while an RDBMS project is made.
    CNBProgressDialog* GetProgressDialog() const { return m_pProgress.get(); }
    // How many refreshes the timer has made (tests).
    int32_t GetTimerRefreshCount() const { return m_nTimerRefreshes; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The projects of the last refresh (null before the first).
    std::unique_ptr<CNBDbProjectList> m_pProjects;
    // The server's RDBMS connections from the same answer.
    CNBDbRDBMSConnectionList m_connections;
    CNimbraAdminApp* m_pApp = nullptr;
    bool m_bProjectPathsAllowed = false;
    bool m_bRDBMSProjectsDestroyable = false;
    bool m_bProjectsLoading = false;
    // 1 Windows, 2 Mac OS X, 3 Solaris, 4 Linux.
    int16_t m_nServerOSType = 0;
    int32_t m_nRefreshMs = kDefaultRefreshMs;
    int32_t m_nRememberedRow = -1;

    // Hides Convert without RDBMS support on the server's system, and puts
    // an offered Delete in its place.
    void InitLayout();

private:
    void CreateControls();
    // One showing of the set-up dialog in the mode given over a copy of
    // project; after OK project holds what was entered, so a refused one
    // shows again as typed. False on Cancel.
    bool RunProjectSetup(CDBSetDlg& dlg, int32_t mode, CNBDbProject& project);
    // Whether projects can live in an RDBMS on the server's system.
    bool RDBMSSupported() const;
    // The selected rows' projects, in row order.
    std::vector<const CNBDbProject*> SelectedProjects() const;
    void ActivateSelected(bool active);
    // Up (-1) or down (+1).
    void MoveSelected(int32_t step);

    CProjectListCtrl* m_pList = nullptr;
    CNBButton* m_pClose = nullptr;
    CNBButton* m_pCreate = nullptr;
    CNBButton* m_pAddExisting = nullptr;
    CNBButton* m_pUp = nullptr;
    CNBButton* m_pDown = nullptr;
    CNBButton* m_pRemove = nullptr;
    CNBButton* m_pEdit = nullptr;
    CNBButton* m_pCreateFromTemplate = nullptr;
    CNBButton* m_pDelete = nullptr;
    CNBButton* m_pUpgrade = nullptr;
    CNBButton* m_pConvert = nullptr;
    CNBButton* m_pActivate = nullptr;
    CNBButton* m_pInactivate = nullptr;
    CNBButton* m_pRefresh = nullptr;
    CNBStatic* m_pCreateText = nullptr;
    CNBStatic* m_pTemplateText = nullptr;
    CNBStatic* m_pAddExistingText = nullptr;

    QTimer m_refreshTimer;
    std::unique_ptr<CNBProgressDialog> m_pProgress;
    int32_t m_nTimerRefreshes = 0;
    QSize m_initialClientSize;
    QSize m_initialOuterSize;
    bool m_bLaidOut = false;
};
