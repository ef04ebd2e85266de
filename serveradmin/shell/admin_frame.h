#pragma once
// CAdminMainFrame: the administration program's one window, of a fixed size
// around its view (CMainView), with the menu of the command table, the
// status bar and the keep-alive timer. While logged on, each tick sends a
// handshake unless a window sent a request since the last tick; while not,
// it keeps the connection alive. A tick is skipped while a worker thread
// uses the connection. Closing the window, by its close box or by Exit, goes
// through the application's exit check first.
//
//     CAdminMainFrame frame(app);             // 30-second keep-alive
//     frame.show();
//     frame.GetView()->UpdateMainButtons();

#include <cstdint>

#include <QMainWindow>
#include <QTimer>

#include "serveradmin/shell/admin_commands.h"

class CMainView;
class CNimbraAdminApp;
class QLabel;

class CAdminMainFrame : public QMainWindow, public CAdminCommandTarget {
    Q_OBJECT

public:
    static constexpr int32_t kKeepAliveMs = 30000;
    static constexpr int32_t kStatusBarId = 59393;
    static constexpr char kIdleText[] = "Ready";
    // The program's own help pages.
    static constexpr char kContentsPage[] = "contents.html";
    static constexpr char kIndexPage[] = "index.html";
    static constexpr char kSearchPage[] = "search.html";
    static constexpr char kResourcesPage[] = "Resources.html";
    // The setting with the support address; while it is empty the mail
    // command is disabled.
    static constexpr char kSupportMailSetting[] = "SupportMailAddress";

    explicit CAdminMainFrame(CNimbraAdminApp& app, int32_t keepAliveMs = kKeepAliveMs,
                             QWidget* parent = nullptr);
    ~CAdminMainFrame() override;

    CMainView* GetView() const { return m_pView; }
    CAdminCommands& GetCommands() { return *m_pCommands; }
    QAction* FindAction(int32_t id) const;
    // The logon state changed: the view's buttons now, the commands at the
    // next turn.
    void UpdateMainButtons();
    void FocusView();

    // Runs a command as its menu item or its button does, enabled or not
    // (the Server Options button needs less than its menu item).
    void RunCommand(int32_t id);

    // CAdminCommandTarget
    void OnCommand(int32_t id) override;
    NBAdminCommandState OnUpdateCommand(int32_t id) override;

    // One tick of the keep-alive timer.
    void OnKeepAliveTimer();
    int32_t GetKeepAliveInterval() const { return m_keepAlive.interval(); }
    // Handshakes the timer sent.
    uint64_t GetHandshakesSent() const { return m_nHandshakes; }

    // Ends the program at the next turn without asking about the local
    // administrator password (the server database was converted).
    void PostCloseWithoutExitCheck();

    // The web commands: the setting of each, and its section of our own
    // resources page for when the setting holds no https address.
    static const char* WebSetting(int32_t id);
    static const char* WebSection(int32_t id);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OpenWebPage(int32_t id);
    void OpenSupportMail();
    // The setting's text in the program's key; empty when there is none.
    QString ReadSetting(const char* name) const;

    CNimbraAdminApp& m_app;
    CMainView* m_pView;
    CAdminCommands* m_pCommands;
    QTimer m_keepAlive;
    uint64_t m_nHandshakes = 0;
    bool m_bInTick = false;
    bool m_bSkipExitCheck = false;
};
