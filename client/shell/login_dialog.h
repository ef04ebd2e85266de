#pragma once
// CLoginDialog: connects to a server of the server list, lists its
// projects, logs the user on to one and opens its document. With automatic
// logon and everything remembered it does so without showing itself.
//
//     CLoginDialog logon(frame);
//     logon.SetServerList(&servers);
//     logon.SetPrefs(&app.GetPrefs());
//     logon.SetBackend(&app.GetBackend());
//     logon.SetAutoLogon(app.GetPrefs().GetLocalOptions().m_nAutoLogin);
//     if (logon.DoModal() == kIdOk) {
//         Install(logon.TakeDocument());
//     }
//
// The back end stays connected whenever a project list came, also after
// Cancel; the caller disconnects it then.

#include <cstdint>
#include <memory>

#include <QDialog>

#include "common/nb_string.h"

class CDBDoc;
class CGeneralPrefs;
class CNBBackendServer;
class CNBDropdownData;
class CNBDropdownDataMenu;
class CServerEntry;
class CServerList;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CLoginDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int32_t kIdServer = 1022;
    static constexpr int32_t kIdProject = 1023;
    static constexpr int32_t kIdUserName = 1629;
    static constexpr int32_t kIdPassword = 1018;
    static constexpr int32_t kIdRemember = 1019;
    static constexpr int32_t kIdConnect = 2801;
    static constexpr int32_t kIdSetup = 2802;
    static constexpr int32_t kIdHelp = 2803;
    static constexpr int32_t kIdRefresh = 2804;
    static constexpr int32_t kBannerBitmap = 103;
    static constexpr int32_t kMaxLogonBytes = 32;
    // What Prepare answers when the dialog is to be shown.
    static constexpr int32_t kShowDialog = 0;
    static constexpr char kHelpPage[] = "Starting Nimbra Pro.html";
    static constexpr char kServerHelpPage[] = "Starting Nimbra Pro Server.html";
    static constexpr char kNoProject[] = "Please select a project from the dropdown box.";
    static constexpr char kNoUserName[] = "Please specify a username.";
    static constexpr char kDisconnectFailed[] = "Error logging off current server";

    explicit CLoginDialog(QWidget* parent = nullptr);
    ~CLoginDialog() override;

    void SetServerList(CServerList* servers) { m_pServers = servers; }
    void SetPrefs(CGeneralPrefs* prefs) { m_pPrefs = prefs; }
    void SetBackend(CNBBackendServer* backend) { m_pBackend = backend; }
    void SetAutoLogon(int32_t autoLogon) { m_nAutoLogon = autoLogon; }

    // 1 when a document was opened, 2 otherwise, 3 when the server list,
    // the preferences or the back end is missing.
    int32_t DoModal();
    // What DoModal does before the dialog shows: the first server entry when
    // there is none, the stored logon, the connection and the automatic
    // logon. kIdOk when the project opened, 3 when something is missing,
    // else kShowDialog.
    int32_t Prepare();
    // The new project's document after OK; the caller's from then on.
    std::unique_ptr<CDBDoc> TakeDocument();

    void OnServerChange();
    void OnSetup();
    void OnConnect();
    void OnHelp();

protected:
    // The first showing is the dialog's opening.
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    void FillServerCombo();
    CServerEntry* GetSelectedEntry() const;
    void ShowProjects();
    std::unique_ptr<CNBDropdownData> QueryProjectList();
    bool ConnectToServer(const CServerEntry* entry);
    bool ValidateInput();
    // The project's name comes from the list given, or from the server
    // when none is.
    bool Logon(bool remember, const CNBDropdownData* projects = nullptr);

    CServerList* m_pServers = nullptr;
    CGeneralPrefs* m_pPrefs = nullptr;
    CNBBackendServer* m_pBackend = nullptr;
    std::unique_ptr<CDBDoc> m_pDocument;
    std::unique_ptr<CNBDropdownData> m_pProjectList;
    bool m_bCancelled = false;
    int32_t m_nAutoLogon = 0;
    CNBString m_strServerName;
    CNBString m_strProjectName;
    CNBString m_strUserName;
    CNBString m_strPassword;
    int32_t m_nProjectId = 0;
    bool m_bAutoLogonRefused = false;
    bool m_bOpened = false;

    QComboBox* m_pServerCombo;
    CNBDropdownDataMenu* m_pProjectControl;
    QLineEdit* m_pUserName;
    QLineEdit* m_pPassword;
    QCheckBox* m_pRemember;
    QPushButton* m_pConnect;
};
