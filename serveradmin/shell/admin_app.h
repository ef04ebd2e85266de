#pragma once
// CNimbraAdminApp: the server administration program's application. It owns
// the one connection to an issue server (built with the program's own message
// factory), the logon state and the server-database state the logon found.
// Every window sends through Transact, so that the frame's keep-alive sees
// that a request went out in its period.
//
//     std::unique_ptr<CNBRequest> answer;
//     if (!NBAdminApp().Transact(&request, answer)) {
//         NBAdminApp().ShowRequestFailure(answer.get());
//     }
//
// Everything runs on the user-interface thread except a Test Connection
// worker, which sets connection-in-use around its one request: the flags are
// atomic, and every timer skips its tick while that flag is set.

#include <atomic>
#include <cstdint>
#include <memory>

#include "client/shell/base/app_base.h"
#include "common/wire/socket_ind.h"

class CAdminMainFrame;
class CNBRequest;
class CNBRequestConnect;
class QWidget;

class CNimbraAdminApp : public CHVWinAppBase {
public:
    static constexpr int16_t kAdminClientKind = 4;
    // The key value the connect request carries; the socket layer puts its
    // own there, as for the client.
    static constexpr int32_t kConnectKeyValue = 5002;
    static constexpr char kLogoffLost[] =
        "The server went down before the Logout request could be received.";
    static constexpr char kTitle[] = "Nimbra Pro Server Admin Utility";
    static constexpr char kDisconnectQuestion[] =
        "Are you sure you want to disconnect from the current Nimbra Pro Server?";
    // The options sheet's page with the local administrator password.
    static constexpr int32_t kServerOptionsPage = 2;
    // The about box's picture and version label.
    static constexpr int32_t kAboutBitmapId = 161;
    static constexpr int32_t kAboutVersionId = 1159;

    CNimbraAdminApp();
    // Preferences and the server list under a given store and key (tests).
    CNimbraAdminApp(CNBKeyStore store, std::string keyPath);
    ~CNimbraAdminApp() override;

    // The one road to the server: marks the request sent, stamps the session
    // id, shows the wait cursor meanwhile and takes the session id of an
    // answer that carries one. True when the answer is a success.
    bool Transact(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                  const NBProgressCallback& callback = {});
    // The answer's own text when it has one, else the connection's status
    // text, in a warning box.
    void ShowRequestFailure(const CNBRequest* response);
    void GetFailureText(const CNBRequest* response, CNBString& text);

    // Logs off (sending the do-not-warn flag) when logged on, then closes the
    // connection in every case.
    void LogoffAndDisconnect();
    bool IsLocalAdminPasswordDefault();
    // False only when the issue server answers that it cannot reach the
    // account server (or there is no connection).
    bool VerifyAccountServerConnection();

    // The connect request as the program sends it: its client kind and key
    // value.
    static void FillConnectRequest(CNBRequestConnect& connect);
    // The logon flags a logon dialog's result stands for (1, 67 or 68);
    // any other result leaves them as they are.
    void TakeLogonResult(int32_t result);
    // The logon loop (its own file): shows the logon dialog until it logs on
    // or is cancelled; false only when an upgrade question or a server
    // database that cannot be found ended the logon (then disconnected).
    bool RunLoginLoop(QWidget* parent);
    // Asks whether the server database is ready and keeps the five values
    // below; false when the logon cannot go on. answered, when given, says
    // whether any answer came.
    bool VerifyServerDbInited(bool* answered = nullptr);
    // The five values from an answer to the check (null: none came); its
    // answer is VerifyServerDbInited's.
    bool TakeServerDbState(bool succeeded, const CNBRequest* answer);
    // Asks about a pending major upgrade: proceed, and whether the answer
    // was Yes.
    bool ConfirmServerDbUpgrade(bool& answeredYes);
    // The connection's status text, the server's own message after it, in
    // a warning box.
    void ShowStatusText();

    // The location set-up after a logon found no usable server database
    // (its own file): asks, then logs on for the location only and shows
    // the location dialog.
    void OfferDbLocationSetup(QWidget* parent);
    // The logon of a session that may only set the server database's
    // location; 0 when it opened, else the answer's status (or the
    // connection's), the failure shown.
    int32_t LogonForDbLocation();
    // Fetches the stored location (315) and shows it in the location
    // dialog, opened at logon, so OK saves it at once.
    void ShowDbLocationDialog(QWidget* parent);

    void WinHelp(const char* topic) override;

    // Start-up: the main window, the short-date check and the logon loop;
    // true whether or not a logon succeeded (Connect to Server tries again).
    bool InitInstance();
    // Logs off (with the do-not-warn answer) and disconnects.
    int32_t ExitInstance();

    // The commands, each from its menu item or its button of the main view.
    // The Projects window.
    void OnProjects();
    void OnServerLog();
    void OnMailQueue();
    void OnServerUsers();
    // The server options sheet; OK checks the account-server link again.
    void OnServerOptions();
    // Asks before it logs an administrator off, then runs the logon loop.
    void OnConnect();
    void OnAbout();
    // Closing the main window: true when the program may end. While an
    // administrator is logged on and the local administrator password is
    // the default, asks whether to change it now (the program stays) or
    // not (its "Don't ask" goes with the logoff).
    bool OnExitCheck();

    CAdminMainFrame* GetMainFrame() const { return m_pFrame; }
    void SetMainFrame(CAdminMainFrame* frame) { m_pFrame = frame; }

    // Set just before any window sends; the frame's timer clears it.
    std::atomic<bool> m_bRequestSent{false};
    std::atomic<bool> m_bLoggedOn{false};
    // Logged on with the local administrator password (the restricted mode).
    std::atomic<bool> m_bLocalAdministrator{false};
    // The issue server reaches its account server.
    std::atomic<bool> m_bKeyholm{false};
    // "Don't ask me about this again", sent with the logoff.
    std::atomic<bool> m_bDoNotWarn{false};
    // A worker thread uses the connection; no timer may touch it.
    std::atomic<bool> m_bConnectionInUse{false};

    // What the logon's server-database check found.
    int32_t m_nDbBeingUpgraded = 0;
    int32_t m_nDbStateBit4 = 0;
    int32_t m_nDbStateBit2 = 0;
    int32_t m_nDbMajorUpgrade = 0;
    int32_t m_nDbLocationProblem = 0;

private:
    void Construct();
    QWidget* MainWindow() const;
    void AfterLogonChange();

    CAdminMainFrame* m_pFrame = nullptr;
    // The frame InitInstance made.
    std::unique_ptr<CAdminMainFrame> m_pOwnedFrame;
};

// The process's administration application; it must exist.
CNimbraAdminApp& NBAdminApp();
