#pragma once
// "Associate Workspace with Nimbra" (or Solution): edits one association,
// or the default login, in place. The server list is the client's; choosing
// a server fetches its projects over a connection of the dialog's own (kind
// 12, connect and answer each bounded by 10 s). A cancelled dialog puts the
// login back as it was; Cancel asks first only when something changed.
//
//     CAddInOptionsAssocWS dialog(&association, openPath, kWSTypeDevStudio,
//                                 &options.m_associations, parent);
//     if (dialog.DoModal() == kIdOk) { ... }

#include <cstdint>
#include <memory>

#include <QDialog>

#include "addins/addin_options.h"

class CNBDropdownData;
class CNBDropdownDataMenu;
class CServerEntry;
class CServerList;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

inline constexpr char kAssocNoServers[] = "No servers have been set-up, please configure servers.";
inline constexpr char kAssocServerNotListed[] =
    "The specified server isn't listed. Please update your server configurations.";
inline constexpr char kAssocContactError[] = "An error occurred contacting the server %s.";
inline constexpr char kAssocConnectFailed[] =
    "A connection to the Nimbra Pro server \"%s\" could not be established.\r\nPlease verify "
    "that the Nimbra Pro server at address %s and port %lu is running.";

class CAddInOptionsAssocWS : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kTemplateId = 226,
        kIdGroup = 1350,
        kIdLocationLabel = 1340,
        kIdLocation = 1317,
        kIdUseCurrent = 1339,
        kIdBrowse = 1318,
        kIdSaveFullPath = 1314,
        kIdDefaultText = 1338,
        kIdServer = 1319,
        kIdConfigure = 1323,
        kIdProject = 1320,
        kIdUserName = 1321,
        kIdPassword = 1322,
    };
    static constexpr char kHelpTopic[] = "Login.html";
    static constexpr int32_t kMaxLocation = 259;
    static constexpr int32_t kMaxLogin = 32;
    // The connect request's value, as the client's logon dialog sends it.
    static constexpr int32_t kConnectValue = 5002;
    static constexpr int16_t kAddInClientKind = 12;
    // Seconds for the connect and for the answer.
    static constexpr int32_t kProjectListTimeout = 10;

    // login: a CLoginInfo (the default login) or a CWSSpecificLoginInfo.
    CAddInOptionsAssocWS(CLoginInfo* login, const char* openPath, int32_t workspaceType,
                         const CWSLoginInfoList* list, QWidget* parent = nullptr);
    ~CAddInOptionsAssocWS() override;

    // 3 (abort) without a login; else kIdOk or kIdCancel. Anything but OK
    // puts the login back.
    int32_t DoModal();
    // The projects of a server over a connection of its own; false (after
    // saying why when it could not connect) when none came.
    static bool FetchProjectList(const CServerEntry& entry, CNBDropdownData& projects);

    void accept() override;
    void reject() override;

    void OnServerChanged();
    void OnConfigure();
    void OnBrowse();
    void OnUseCurrent();
    // The controls into the login.
    void CollectControls();
    // Fills the controls from the login once (DoModal does it; the first
    // showing too).
    void Prepare();

    bool IsAssociation() const { return m_pAssociation != nullptr; }
    CServerList& GetServerList() const { return *m_pServers; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    // keepUnchosen: a list without a choice leaves the login's value, so an
    // untouched dialog compares equal to its snapshot.
    void CollectControls(bool keepUnchosen);
    // Refills the project list from the server; false when none came.
    bool LoadProjects(const CServerEntry& entry, int32_t selectId, const QString* startingWith);
    // Checks of OK; the first that fails says why and takes the focus.
    bool Validate();
    bool Refuse(const char* text, QWidget* focus);
    void ShowHelp();

    CLoginInfo* m_pLogin;
    CWSSpecificLoginInfo* m_pAssociation;
    CNBString m_strOpenPath;
    int32_t m_nWorkspaceType;
    const CWSLoginInfoList* m_pList;
    CAddInSnapshotBuffer m_snapshot;
    std::unique_ptr<CServerList> m_pServers;
    bool m_bInitialised = false;
    // Only a dialog run by DoModal has a login to put back.
    bool m_bSnapshotTaken = false;

    QGroupBox* m_pGroup = nullptr;
    QLabel* m_pLocationLabel = nullptr;
    QLineEdit* m_pLocation = nullptr;
    QPushButton* m_pUseCurrent = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QCheckBox* m_pSaveFullPath = nullptr;
    QLabel* m_pDefaultText = nullptr;
    QComboBox* m_pServerCombo = nullptr;
    CNBDropdownDataMenu* m_pProjects = nullptr;
    QLineEdit* m_pUserName = nullptr;
    QLineEdit* m_pPassword = nullptr;
};
