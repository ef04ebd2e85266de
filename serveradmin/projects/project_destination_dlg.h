#pragma once
// CProjectDestinationDlg: where a converted project (or one that needs a
// major upgrade) shall live: a native folder, or an RDBMS connection and a
// project name. An RDBMS destination's tables are checked with the server
// once per chosen connection (and made when missing); the destination is
// then checked for unique names. In list mode one destination serves every
// project handed over, and the server's generated names replace the list.
//
//     CProjectDestinationDlg where(this);
//     where.SetApplication(&NBAdminApp());
//     where.SetConnections(&connections);
//     where.SetProject(&destination);
//     where.SetConvert(true);
//     if (where.DoModal() == 1) { ... destination holds type, folder, connection ... }

#include <cstdint>

#include "serveradmin/projects/db_manage_base_dlg.h"

class CNBDbProject;
class CNBDbProjectList;
class CNBDbRDBMSConnection;
class CNBDbRDBMSConnectionList;
class CNBDropdownDataMenu;
class CNBEdit;
class CNBStatic;

class CProjectDestinationDlg : public CDBManageBaseDlg {
    Q_OBJECT

public:
    static constexpr int32_t kIdTopText = 1259;
    static constexpr int32_t kIdTypeList = 1260;
    static constexpr int32_t kIdNativeText = 1261;
    static constexpr int32_t kIdDirectoryLabel = 1280;
    static constexpr int32_t kIdDirectory = 1262;
    static constexpr int32_t kIdConnectionLabel = 1263;
    static constexpr int32_t kIdConnectionList = 1264;
    static constexpr int32_t kIdConnectionGroup = 1265;
    static constexpr int32_t kIdDataSourceLabel = 1266;
    static constexpr int32_t kIdUserLabel = 1267;
    static constexpr int32_t kIdDataSource = 1268;
    static constexpr int32_t kIdUser = 1269;
    static constexpr int32_t kIdProjectNameLabel = 1330;
    static constexpr int32_t kIdProjectName = 1331;
    static constexpr int32_t kIdRDBMSText = 1347;
    static constexpr int32_t kIdTypeLabel = 1001;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    // DoModal's answer when there is nothing to place.
    static constexpr int32_t kNothingToPlace = 3;

    static constexpr char kSelectType[] = "Select a project type from the Project list.";
    static constexpr char kSelectConnection[] = "Select a connection from the Connection list.";
    static constexpr char kEnterDirectory[] = "You must enter a directory name.";
    static constexpr char kPathChars[] =
        "The path name cannot contain any of the following characters:\n\t%s";
    static constexpr char kDirectoryChars[] =
        "The directory name cannot contain any of the following characters:\n\t%s";
    static constexpr char kDirectorySpace[] =
        "The first character of the directory name cannot be a space.";
    static constexpr char kEnterProjectName[] = "You must enter a project name.";
    static constexpr char kProjectNameChars[] =
        "The project name will also be used as a directory name on the server.\nIt cannot "
        "contain any of the following characters:\n\t%s";
    static constexpr char kProjectNameSpace[] =
        "The first character of the project name cannot be a space.";

    explicit CProjectDestinationDlg(QWidget* parent);
    ~CProjectDestinationDlg() override;

    // Single mode: the destination is written into the project.
    void SetProject(CNBDbProject* project) { m_pProject = project; }
    // List mode: one destination for every project of the list.
    void SetProjectList(CNBDbProjectList* projects);
    void SetConnections(const CNBDbRDBMSConnectionList* connections) {
        m_pConnections = connections;
    }
    void SetConvert(bool convert) { m_bConvert = convert; }

    // Asks the server's OS type, then runs: 1 OK, 2 Cancel, 3 when there is
    // nothing to place (shown not at all).
    int32_t DoModal();

    // The steps, each as its control's event runs it.
    bool OnInitDialog();
    void ShowControlsForType();
    void OnConnectionChanged();
    void OnOK();
    bool CheckConnectionTables(const CNBDbRDBMSConnection& connection);
    bool CreateProjectTables(const CNBDbRDBMSConnection& connection);
    bool VerifyDestination();

    bool IsTablesVerified() const { return m_bTablesVerified; }

private:
    bool InvolvesNativeProject() const;
    bool IsConnectionUsed(int32_t connectionId) const;
    // The edit's text without trailing periods and blanks, checked as a
    // folder name; false (the message shown, the focus there) when refused.
    bool ReadFolderName(CNBEdit* edit, const char* emptyText, const char* charsFormat,
                        const char* spaceText, CNBString& name);

    CNBDbProjectList* m_pProjectList = nullptr;
    CNBDbProject* m_pProject = nullptr;
    const CNBDbRDBMSConnectionList* m_pConnections = nullptr;
    bool m_bConvert = false;
    bool m_bListMode = false;
    bool m_bTablesVerified = false;

    CNBStatic* m_pTopText = nullptr;
    CNBDropdownDataMenu* m_pTypeList = nullptr;
    CNBStatic* m_pNativeText = nullptr;
    CNBEdit* m_pDirectory = nullptr;
    CNBDropdownDataMenu* m_pConnectionList = nullptr;
    CNBStatic* m_pDataSource = nullptr;
    CNBStatic* m_pUser = nullptr;
    CNBEdit* m_pProjectName = nullptr;
    CNBStatic* m_pRDBMSText = nullptr;
};
