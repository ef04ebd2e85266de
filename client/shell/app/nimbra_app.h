#pragma once
// CNimbraApp: the desktop client's application: start-up (one instance per
// user unless "MultipleInstances" is set), the main frame, the logon and
// logoff of the one open project, the menus that follow the project, the
// application's four commands, and the logoff a lost connection forces.
//
//     CNimbraApp app;
//     if (!app.InitInstance()) { app.ExitInstance(); return 0; }
//     const int code = QApplication::exec();
//     app.ExitInstance();
//
// Everything runs on the user-interface thread. A forced logoff runs from
// the main event loop only: asked for anywhere, it rejects the open modal
// dialogs and runs once no nested loop is left.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <QFont>
#include <QObject>
#include <QTimer>

#include "client/shell/app/instance_guard.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/fonts.h"
#include "client/shell/base/qt_seams.h"
#include "client/shell/bases/command_target.h"
#include "client/shell/commands/command_handler.h"
#include "client/shell/lexicon_languages.h"

class CDBDoc;
class CMainFrame;
struct CNBCommandInputs;
class CNBLookup;
class CServerList;

class CNimbraApp : public QObject, public CHVWinAppBase, public CNBCommandTarget {
public:
    static constexpr char kMainWindowPosValue[] = "MainWindowPos";
    static constexpr int32_t kFontCount = kAppFontCount;
    static constexpr int32_t kTrayBlinkMs = 500;

    static constexpr char kCloseProjectQuestion[] =
        "This command will close the project that you currently have open.\n Do you want to "
        "continue?";
    static constexpr char kCloseServerQuestion[] =
        "This command will close the project and server that you currently have open.\n Do you "
        "want to continue?";
    static constexpr char kLogoffFailed[] = "Error logging off current server";
    static constexpr char kLogoutFailed[] = "Error logging out of current server";

    CNimbraApp();
    ~CNimbraApp() override;

    // Start-up; false ends the program (another instance took over, or the
    // frame could not be made).
    bool InitInstance();
    int32_t ExitInstance();

    // ---- the project
    bool OpenProjectWithLogon(bool autoLogin);
    // Installs a document the logon or the switch opened.
    void InstallDocument(std::unique_ptr<CDBDoc> document);
    bool CloseProject() override;
    // Queued: runs from the main loop once (see the head comment).
    void ForceLogoff() override;
    bool IsForcedLogoffQueued() const { return m_bForcedLogoffQueued; }
    CDBDoc* GetDBDoc() const { return m_pDBDoc.get(); }
    bool HasProject() const { return m_pDBDoc != nullptr; }

    // ---- the main frame's
    // What closing the main window asks first: false keeps it open.
    bool OnFrameClose();
    // Writes "MainWindowPos" and closes the project; always true.
    bool SaveAllModified();
    // Shows the frame as "MainWindowPos" says.
    void PlaceMainFrame();
    CMainFrame* GetMainFrame() const { return m_pFrame.get(); }
    // The frame leaves the application, which then has none (the gallery
    // shows it as a window of its own).
    std::unique_ptr<CMainFrame> DetachMainFrame();
    void SetMainFrameTimer(int32_t intervalMs) override;
    void SetStatusPaneText(int32_t pane, const char* text) override;
    void SetIdleStatusText(const char* text) override;
    void ResetMainMenu() override;
    void RebuildProjectMenus() override;
    // The Activities menu's events anew (also when the project's options
    // change).
    void RebuildActivitiesMenu(const CAdvDynamicArray* eventIds = nullptr);
    void RefreshActivitiesMenu() override { RebuildActivitiesMenu(); }
    void RefreshActivitiesMenu(const CAdvDynamicArray* eventIds) override {
        RebuildActivitiesMenu(eventIds);
    }
    // The client's window manager for each project document.
    CWindowManager* CreateWindowManager(CHVDoc& document) override;
    void SetEventToolbarWorkflow(const CDefectWorkflow* workflow, bool show) override;
    // A page of the help folder beside the program, an anchor kept.
    void WinHelp(const char* topic) override;
    // Through the XML import's messages dialog when it is there.
    void ShowImportMessages(const CNBString& text) override;
    void BeginBusy() override;
    void EndBusy() override;
    // The idle step: the tray icon's blink.
    void OnIdle();

    // Custom-field submenus: command id -> the field's key.
    const std::map<int32_t, int32_t>& GetFieldItemCommands() const { return m_fieldItemCommands; }
    const NBSpellLanguageList& GetSpellLanguages() const { return m_spellLanguages; }
    const QFont& GetAppFont(int32_t index) const { return m_fonts[index]; }

    // ---- commands: the command handler's first, then the application's
    bool OnCommand(int32_t id) override;
    bool OnUpdateCommand(int32_t id, CNBCommandRule& state) override;
    // Fills what this application's rules and its command handler's read;
    // unknown while another handler is given.
    void ReadCommandInputs(CNBCommandInputs& inputs);
    // The embedded command handler unless another is given (null: none).
    void SetCommandHandler(CNBCommandTarget* handler) { m_pCommandHandler = handler; }
    CNimbraCommandHandler& GetCommandHandler() { return m_commandHandler; }
    void OnConnectToServer();
    void OnSwitchProject();
    void OnLogoutAndDisconnect();
    void OnAbout();

    CNBInstanceGuard& GetInstanceGuard() { return m_instance; }

private:
    void RunForcedLogoff();
    void ClearProjectState();
    // Takes the submenu out, then puts it back when the project has fields for it.
    void RebuildFieldItemsMenu(const char* text, int32_t commandBase, bool eventFields);
    // Brings the frame and its active modal dialog to the front (the hand-over
    // of a second start).
    void ActivateFrame();

    // Gives the handler the document and its rights, or takes them away.
    void HandDocumentToCommands(CDBDoc* document);
    // The handler, the base and this application let the document go, and
    // it is deleted.
    void DropDocument();

    NBSpellLanguageList m_spellLanguages;
    CNimbraCommandHandler m_commandHandler;
    CNBCommandTarget* m_pCommandHandler = &m_commandHandler;
    bool m_bShowEventCommands = true;
    std::unique_ptr<CDBDoc> m_pDBDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
    CNBInstanceGuard m_instance;
    // Installed while the application lives.
    CNBQtDesktopSeam m_desktop;
    QFont m_fonts[kFontCount];
    std::map<int32_t, int32_t> m_fieldItemCommands;
    bool m_bForcedLogoffQueued = false;
    QTimer m_blinkTimer;
};

// A custom field of the "Configure List Values" submenus.
struct NBFieldItemCommand {
    int32_t nFieldKey = 0;
    CNBString strLabel;
};
// The issue custom fields with value lists (eventFields: those of the
// active events), by label, at most 100.
std::vector<NBFieldItemCommand> NBCollectFieldItemCommands(const CNBLookup& lookup,
                                                           bool eventFields);

// The process's client application; null when there is none.
CNimbraApp* NBGetNimbraApp();
