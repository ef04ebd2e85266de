#pragma once
// CDBSetDlg: "Project Settings", one dialog for creating a project (empty or
// from a template), adding an existing one (a folder on the server's disk or
// a project in an RDBMS) and editing one's settings. It checks what was
// typed and fills a project record that the Projects window sends; nothing
// about the project itself is sent from here.
//
//     CDBSetDlg setup(this);
//     setup.SetApplication(&NBAdminApp());
//     setup.SetMode(CDBSetDlg::kModeCreate);
//     setup.SetPathsAllowed(pathsAllowed);
//     setup.SetConnections(&connections);
//     setup.GetProject().m_strDescription = "";
//     while (setup.DoModal() == kIdOk && !Send(setup.GetProject())) {}   // shown again as typed

#include <cstdint>

#include "common/dropdown_data.h"
#include "model/serverdb/db_project.h"
#include "serveradmin/projects/db_manage_base_dlg.h"

class CNBButton;
class CNBDbRDBMSConnectionList;
class CNBDropdownDataMenu;
class CNBGroupBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class CDBSetDlg : public CDBManageBaseDlg {
    Q_OBJECT

public:
    enum : int32_t {
        kModeCreate = 0,
        kModeCreateFromTemplate = 1,
        kModeEdit = 2,
        kModeAddExisting = 3,
    };
    enum : int32_t {
        kIdDescription = 1069,
        kIdProjectType = 1235,
        kIdDirectoryNote = 1234,
        kIdDirectoryLabel = 1068,
        kIdDirectory = 1070,
        kIdBrowse = 1195,
        kIdConnectionLabel = 1236,
        kIdConnection = 1237,
        kIdConnectionGroup = 1238,
        kIdDataSourceLabel = 1239,
        kIdDataSource = 1240,
        kIdUserLabel = 1241,
        kIdUser = 1242,
        kIdProjectNameNote = 1243,
        kIdProjectNameLabel = 1244,
        kIdProjectName = 1245,
        kIdAvailableProjects = 1250,
        kIdShowInUse = 1252,
        kIdActive = 1075,
        kIdWebLogin = 1074,
        kIdOtherLogins = 1073,
        kIdNotes = 1233,
        kIdCompactAlways = 1072,
        kIdCompactOnce = 1071,
        kIdAnalyze = 1140,
        kIdOkButton = 1139,
        kIdCancelButton = 2,
    };
    static constexpr int32_t kMaxDescription = 32;
    static constexpr int32_t kMaxDirectory = 255;
    static constexpr int32_t kMaxProjectName = 32;

    static constexpr char kDirectoryFormat[] =
        "The directory name cannot contain any of the following characters:\n\t%s";
    static constexpr char kPathFormat[] =
        "The path name cannot contain any of the following characters:\n\t%s";
    static constexpr char kProjectNameFormat[] =
        "The project name will also be used as a directory name on the server.\nIt cannot "
        "contain any of the following characters:\n\t%s";

    explicit CDBSetDlg(QWidget* parent);
    ~CDBSetDlg() override;

    void SetMode(int32_t mode) { m_nMode = mode; }
    int32_t GetMode() const { return m_nMode; }
    // The caller's list; it must outlive every showing.
    void SetConnections(const CNBDbRDBMSConnectionList* connections) {
        m_pConnections = connections;
    }
    // Filled by the caller before a showing, read after OK.
    CNBDbProject& GetProject() { return m_project; }

    // Asks the server's OS type, shows the record and runs the dialog: 1
    // after OK (the record filled), 2 on Cancel.
    int32_t DoModal();

    // What a showing does first: caption and texts by mode, the record into
    // the controls, the lists, the visibility by type.
    void InitDialog();
    void LoadProject();
    void InitCompactChecks();
    void OnAlwaysCompact();
    void ShowControlsForType();
    // Shows the chosen connection's data source and user; when adding an
    // existing project, asks the server (296) which of its projects can be
    // added.
    void OnConnectionChanged();
    void FillAvailableProjects();
    void OnAvailableProjectChanged();
    // The description without what a folder name cannot hold fills an
    // empty project name and directory.
    void OnDescriptionKillFocus();
    void OnBrowse();
    void OnOK();
    bool ValidateDescription();
    bool ValidateDirectory();
    bool ValidateProjectName();
    void StoreProject();
    void OnHelp();
    // The help page of each mode.
    static const char* HelpPageFor(int32_t mode);

    int16_t GetSelectedType() const;
    const CNBDropdownData& GetAvailableProjects() const { return m_availableProjects; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void FillTypeList();
    void FillConnectionList();
    // A failed check's focus: the field, its whole text selected.
    static void FocusField(QLineEdit* field);

    int32_t m_nMode = kModeCreate;
    CNBDbProject m_project;
    const CNBDbRDBMSConnectionList* m_pConnections = nullptr;
    // 296's projects: id 0 for those no other server uses.
    CNBDropdownData m_availableProjects;
    // Set while the dialog fills its own controls.
    bool m_bFilling = false;

    QLineEdit* m_pDescription = nullptr;
    CNBDropdownDataMenu* m_pType = nullptr;
    QLabel* m_pDirectoryNote = nullptr;
    QLabel* m_pDirectoryLabel = nullptr;
    QLineEdit* m_pDirectory = nullptr;
    CNBButton* m_pBrowse = nullptr;
    QLabel* m_pConnectionLabel = nullptr;
    CNBDropdownDataMenu* m_pConnection = nullptr;
    CNBGroupBox* m_pConnectionGroup = nullptr;
    QLabel* m_pDataSourceLabel = nullptr;
    QLabel* m_pDataSource = nullptr;
    QLabel* m_pUserLabel = nullptr;
    QLabel* m_pUser = nullptr;
    QLabel* m_pProjectNameNote = nullptr;
    QLabel* m_pProjectNameLabel = nullptr;
    QLineEdit* m_pProjectName = nullptr;
    CNBDropdownDataMenu* m_pAvailable = nullptr;
    QCheckBox* m_pShowInUse = nullptr;
    QCheckBox* m_pActive = nullptr;
    QCheckBox* m_pWebLogin = nullptr;
    QCheckBox* m_pOtherLogins = nullptr;
    QPlainTextEdit* m_pNotes = nullptr;
    QCheckBox* m_pCompactAlways = nullptr;
    QCheckBox* m_pCompactOnce = nullptr;
    CNBButton* m_pAnalyze = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};
