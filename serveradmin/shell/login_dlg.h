#pragma once
// CLoginDlg: connects the administration program to a server of the shared
// server list and logs on with an administrator account, or with the local
// administrator password when no administrators exist or the issue server
// cannot reach its account server. The login loop reads its result.
//
//     CLoginDlg login(frame);
//     login.SetServerList(&servers);
//     switch (login.DoModal()) {
//     case CLoginDlg::kResultLoggedOn: ...        // also: the database needs attention
//     case CLoginDlg::kResultLocalNoAdministrators: ...
//     case CLoginDlg::kResultLocalNoKeyholm: ...
//     }

#include <cstdint>

#include <QDialog>

#include "common/nb_string.h"

class CNBRequest;
class CServerList;
class QComboBox;
class QLineEdit;
class QPushButton;

class CLoginDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int32_t kIdServer = 1002;
    static constexpr int32_t kIdSetup = 1006;
    static constexpr int32_t kIdUserName = 1004;
    static constexpr int32_t kIdPassword = 1005;
    static constexpr int32_t kIdConnect = 1008;
    static constexpr int32_t kIdHelp = 57670;
    static constexpr int32_t kBannerBitmap = 188;
    static constexpr int32_t kMaxLogonBytes = 32;

    static constexpr int32_t kResultLoggedOn = 1;
    static constexpr int32_t kResultMissing = 3;
    static constexpr int32_t kResultLocalNoAdministrators = 67;
    static constexpr int32_t kResultLocalNoKeyholm = 68;
    // Not logged on: the server database is not ready, and the application's
    // server-database values say why.
    static constexpr int32_t kResultServerDbNotReady = 199;
    // The logon status kept when no answer came.
    static constexpr uint8_t kStatusNoAnswer = 16;

    static constexpr char kHelpPage[] = "Starting the Server Admin Utility.html";
    static constexpr char kConnectHelpPage[] = "Starting the Server Admin Utility.html#wp1056822";
    static constexpr char kConnectFailed[] =
        "A connection to the Nimbra Pro server \"%s\" could not be established.\r\nPlease verify "
        "that the Nimbra Pro server at address %s and port %lu is running.";
    static constexpr char kProjectsNeedUpgrade[] =
        "Warning:  The server has been upgraded to a new version of Nimbra Pro, but\none or more "
        "project(s) have not yet been upgraded to the new project format.\nThe Nimbra Pro server "
        "cannot read these projects until they are upgraded.\n\nThe projects may be upgraded in "
        "the Projects dialog of this application.";
    static constexpr char kProjectsUnopened[] =
        "Warning:  The server was unable to open one or more projects(s).\nPlease check the "
        "server log for more information about the problem.";

    explicit CLoginDlg(QWidget* parent);
    ~CLoginDlg() override;

    void SetServerList(CServerList* servers) { m_pServers = servers; }

    // 3 without a server list (nothing shown); else 1, 67, 68, 199 or
    // Cancel's 2.
    int32_t DoModal();

    void OnSetup();
    void OnConnectButton();
    void OnHelp();
    // Opens the connection to the selected entry and sends the connect
    // request; false (the failure shown) without an entry or an answer.
    bool ConnectToSelectedServer();

    const CNBString& GetServerName() const { return m_strServerName; }
    // The status of the last logon answer, kStatusNoAnswer when none came.
    uint8_t GetLogonStatus() const { return m_nLogonStatus; }
    // The result a logon answer that succeeded ends the dialog with: 67
    // for the local administrator, else 1.
    static int32_t LoggedOnResult(const CNBRequest* answer);
    // The warning a logon answer's project start-up state calls for; null
    // when it calls for none.
    static const char* ProjectStateWarning(int32_t startupStatus);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    void FillServerCombo();
    // Ends with the local administrator dialog's result for the status.
    void RunLocalAdministratorLogon(uint8_t status);

    CServerList* m_pServers = nullptr;
    CNBString m_strServerName;
    uint8_t m_nLogonStatus = kStatusNoAnswer;
    bool m_bOpened = false;

    QComboBox* m_pServerCombo;
    QLineEdit* m_pUserName;
    QLineEdit* m_pPassword;
};
