#pragma once
// CNBProAddInsApp: the add-in library's one application. Whatever host
// loaded the library, its add-in objects share through it the one server
// connection, the one open project, the client preferences, the add-in
// options, the shared fonts and the timer that keeps the session alive.
//
//     CNBProAddInsApp* app = NBGetAddInsApp();    // made at the first activation
//     app->Connect();                             // the host's Connect button
//     app->OpenDefectList();                      // returns once the list has closed
//     app->OnWorkspaceOpened("/src/proj.dsw", kWSTypeDevStudio);
//
// There is no main frame: the list and record windows run as modal dialogs
// over the host, there is no wait cursor, and all that is said is said in
// message boxes. Everything runs on the host's user-interface thread; the
// timer is a QTimer of that thread, so it fires inside the modal runs too.
// Failures are shown to the person and never reported to the host.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include <QFont>
#include <QObject>
#include <QTimer>

#include "client/shell/base/app_base.h"
#include "client/shell/base/fonts.h"

class CAddInOptions;
class CNBQtMessageBox;
class CDBDoc;
class CLoginInfo;

class CNBProAddInsApp : public QObject, public CHVWinAppBase {
public:
    // The client kind the server knows add-in sessions by.
    static constexpr int16_t kClientKindAddIn = 12;
    static constexpr int32_t kTimerMs = 1000;
    static constexpr int32_t kFontCount = kAppFontCount;
    // The help request that opens the index page.
    static constexpr uint32_t kHelpIndexData = 0x20000;
    static constexpr char kHelpIndexPage[] = "index.html";

    static constexpr char kNoRights[] =
        "You do not have sufficient security privileges to execute the command.";
    static constexpr char kCloseProjectQuestion[] =
        "This command will close the project that you currently have open.\n Do you want to "
        "continue?";
    static constexpr char kCloseServerQuestion[] =
        "This command will close the project and server that you currently have open.\n Do you "
        "want to continue?";
    static constexpr char kLogoutFailed[] = "Error logging out of current server.";
    static constexpr char kLogoffFailed[] = "Error logging off current server.";
    static constexpr char kUncleanLogoff[] = "Unable to cleanly logoff from the server.";

    // The client's keys in the key store's hives from the environment.
    CNBProAddInsApp();
    ~CNBProAddInsApp() override;
    CNBProAddInsApp(const CNBProAddInsApp&) = delete;
    CNBProAddInsApp& operator=(const CNBProAddInsApp&) = delete;

    // Start-up once a QApplication runs: the client's window tables, the
    // message boxes, fonts, tab control, options, help folder, the timer at
    // 1000 ms. ExitInstance undoes it, closing the project; both run once.
    bool InitInstance();
    void ExitInstance();

    // ---- what the hosts' commands run
    void Connect();
    void DisconnectFromServer();
    void OpenDefectList();
    void AddDefect();
    void OpenTaskList();
    void AddTask();
    // Workspace types kWSTypeDevStudio and kWSTypeDotNet; the sheet saves
    // the options itself.
    void EditAddInOptions(const char* workspacePath, int32_t workspaceType);
    void OnWorkspaceOpened(const char* workspacePath, int32_t workspaceType);

    // ---- the steps under them
    void ConnectToProject();
    void ShowLogonDialog(bool autoLogon);
    // Keeps the session only when it is the stored login's; otherwise logs
    // on with it.
    void LoginWithStoredInfo(const CLoginInfo& login);
    // True when the project was closed (every window closed).
    bool CloseProjectIfOpen(bool showErrors);
    void LogoffServer(bool showErrors);

    // ---- CHVWinAppBase
    bool CloseProject() override;
    // From a timer step: the project goes without a question once its
    // windows have closed, then the connection. Asked elsewhere, it ends the
    // windows' runs and leaves the logoff to the next tick.
    void ForceLogoff() override;
    void BeginBusy() override {}
    void EndBusy() override {}
    CWindowManager* CreateWindowManager(CHVDoc& document) override;
    CDBDoc* CreateProjectDocument() override;
    int16_t GetClientKind() const override { return kClientKindAddIn; }
    // The document's timer requests restart the application's timer.
    void SetMainFrameTimer(int32_t intervalMs) override { StartTimer(intervalMs); }
    // A page of the help folder beside the library; null or empty: the index.
    void WinHelp(const char* topic) override;
    // The host's help request: kHelpIndexData opens the index page.
    void WinHelp(uint32_t data, const char* topic);
    // The folder of libNBProAddIns.so (of the running program when the code
    // is linked in statically, as in tests).
    std::string GetModuleFolder() const override;

    // ---- the timer
    void StartTimer(int32_t periodMs);
    void StopTimer();
    // One tick: the document's step, else the connection's keep-alive.
    void OnTimerTick();
    bool IsTimerRunning() const { return m_timer.isActive(); }
    int32_t GetTimerPeriod() const { return m_timer.interval(); }

    // ---- state
    CDBDoc* GetDBDoc() const { return m_pDBDoc.get(); }
    CAddInOptions& GetOptions() { return *m_pOptions; }
    const QFont& GetAppFont(int32_t index) const { return m_fonts[index]; }
    // The application profile: user hive, "Software\Halvorn Software\NBProAddIns",
    // a subkey per section ("" the key itself).
    int32_t GetProfileInt(const char* section, const char* entry, int32_t defaultValue) const;
    bool WriteProfileInt(const char* section, const char* entry, int32_t value);

    // Takes a logon's document over, as the logon dialog's OK does; null
    // leaves the application without one.
    void InstallDocument(std::unique_ptr<CDBDoc> document);

private:
    // The document goes; the base forgets it.
    void DropDocument();
    // The common step of the four record commands: the connected project
    // holding one of the rights, else null (with the messages said).
    CDBDoc* GetCommandDocument(std::initializer_list<int32_t> rights);

    std::unique_ptr<CAddInOptions> m_pOptions;
    std::unique_ptr<CDBDoc> m_pDBDoc;
    // Set when the library found no box seam of the program's own.
    std::unique_ptr<CNBQtMessageBox> m_pBoxes;
    QFont m_fonts[kFontCount];
    QTimer m_timer;
    bool m_bInitialised = false;
    bool m_bInTimerTick = false;
    bool m_bTabCtrlRegistered = false;
};

// The library's application: made at the first call once a QApplication
// exists, else null. NBDestroyAddInsApp ends it (the library's unload).
CNBProAddInsApp* NBGetAddInsApp();
// Null while none has been made; makes none.
CNBProAddInsApp* NBFindAddInsApp();
void NBDestroyAddInsApp();
// The About command of every host: the client's about box with the
// library's version.
void ShowAddInAbout();
