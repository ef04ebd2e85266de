#pragma once
// CHVWinAppBase: what every desktop program that talks to the issue server
// shares: the one connection (a CNBBackendServer reading through the
// client's message factory), the open project's document, the preferences,
// the program and temporary folders, and the tray icon and sound that
// announce a new assignment. The client's application and the add-ins'
// derive from it; there is one per process (NBGetAppBase).
//
//     CNimbraApp app;                        // constructs the base: prefs loaded
//     app.GetBackend().Connect(host, port);
//     ...
//     app.OnMainFrameTimer();                // each tick of the main frame's timer 1
//
// Whatever needs a main frame (its timer, status bar, menus, event toolbar,
// help) is a virtual hook here that does nothing, which is right for a
// program without one; the client's application implements them.

#include <cstdint>
#include <memory>
#include <string>

#include "client/shell/base/general_prefs.h"
#include "common/nb_string.h"

class CAdvDynamicArray;
class CDBDoc;
class CDefectWorkflow;
class CHVDoc;
class CHVLookup;
class CNBBackendServer;
class CNBRegistry;
class CUserDisplaySettings;
class CWindowManager;
class QWidget;

// What the application base asks of the open project's document. The
// client's document base implements it.
class CHVAppDocument {
public:
    virtual ~CHVAppDocument() = default;
    // One step of the main frame's timer 1.
    virtual void OnTimer() = 0;
    // Set once the project is open, and between timer steps.
    virtual bool IsTimerActive() const = 0;
    // Null before the project is open.
    virtual const CHVLookup* GetProjectLookup() const = 0;
    virtual const CUserDisplaySettings* GetUserDisplaySettings() const = 0;
    // The handshake that proves the session alive; a failed one leaves the
    // back end logged off.
    virtual void SendKeepAlive() {}
    // The document as the project's, for the commands that act on it; null
    // for a document that is none.
    virtual CDBDoc* GetProjectDocument() { return nullptr; }
};

// Icon and sound resources of the new-assignment notice.
enum : int32_t {
    kTrayIconAssigned = 243,
    kTrayIconAssignedBlink = 244,
    kSoundNewAssignment = 201,
};
// Ticks (sixtieths of a second) between two blinks of the tray icon.
constexpr uint32_t kTrayBlinkTicks = 30;

class CHVWinAppBase {
public:
    // A derived program without keys of its own gets the client's.
    explicit CHVWinAppBase(const char* applicationName);
    // Preferences and settings under a given store and key (tests, the
    // add-ins).
    CHVWinAppBase(const char* applicationName, CNBKeyStore store, std::string keyPath);
    virtual ~CHVWinAppBase();
    CHVWinAppBase(const CHVWinAppBase&) = delete;
    CHVWinAppBase& operator=(const CHVWinAppBase&) = delete;

    // The project's close and the logoff the server or a lost connection
    // forces; both belong to the derived application.
    // True when the project was closed.
    virtual bool CloseProject() { return false; }
    virtual void ForceLogoff() {}
    // Logs the project's session off, keeping the connection; says so when
    // the server answered nothing.
    void LogoffServer();
    static constexpr char kUncleanLogoff[] = "Unable to cleanly logoff from the server";
    // The wait cursor; calls nest.
    virtual void BeginBusy() {}
    virtual void EndBusy() {}

    // The document a logon opens, the caller's; null makes the client's.
    virtual CDBDoc* CreateProjectDocument() { return nullptr; }
    // What the program's connects tell the server it is: 1 the desktop
    // client, 12 the add-ins.
    virtual int16_t GetClientKind() const { return kClientKindDesktop; }
    static constexpr int16_t kClientKindDesktop = 1;

    // The open project once a handshake has shown its session alive; null
    // otherwise. Without a logged-on project it says so first; a session
    // that the handshake finds gone is left to the timer, without a word.
    CDBDoc* GetConnectedDocument();
    static constexpr char kNotConnectedText[] =
        "You must first connect to a server before executing this command.";

    // Whether the session's electronic signature has been given once.
    void SetSignatureCaptured(bool captured) { m_bSignatureCaptured = captured; }
    bool IsSignatureCaptured() const { return m_bSignatureCaptured; }

    // A new window manager for the document, which owns it; null makes the
    // document's windowless one.
    virtual CWindowManager* CreateWindowManager(CHVDoc& document) {
        (void)document;
        return nullptr;
    }
    // The main frame, for what the document does to it.
    virtual void SetMainFrameTimer(int32_t intervalMs) { (void)intervalMs; }
    virtual void SetStatusPaneText(int32_t pane, const char* text) { (void)pane, (void)text; }
    // What the message pane shows when no prompt is up ("Ready" while the
    // program is connected); shown at once.
    virtual void SetIdleStatusText(const char* text) { (void)text; }
    virtual void ResetMainMenu() {}
    virtual void RebuildProjectMenus() {}
    // The Activities menu follows the project's workflow again.
    virtual void RefreshActivitiesMenu() {}
    // The Activities menu with just the listed event definitions (null:
    // every active event, as without a restriction).
    virtual void RefreshActivitiesMenu(const CAdvDynamicArray* eventIds) {
        (void)eventIds;
        RefreshActivitiesMenu();
    }
    // The event toolbar follows the workflow; show asks for it to be shown.
    virtual void SetEventToolbarWorkflow(const CDefectWorkflow* workflow, bool show) {
        (void)workflow, (void)show;
    }
    // The main frame's MDI area, which windows are centred in; null: none
    // (the screen stands for it).
    virtual QWidget* GetMDIClientArea() const { return nullptr; }
    // Opens a help page, e.g. "Starting Nimbra Pro.html" (an anchor may follow).
    virtual void WinHelp(const char* topic) { (void)topic; }
    // The warnings and errors of an import; the base shows them in a box.
    virtual void ShowImportMessages(const CNBString& text);

    CNBBackendServer& GetBackend() { return *m_pBackend; }
    CHVAppDocument* GetDocument() const { return m_pDocument; }
    // The application does not own the document through this pointer.
    void SetDocument(CHVAppDocument* document) { m_pDocument = document; }
    CGeneralPrefs& GetPrefs() { return m_prefs; }
    bool HadRegistryError() const { return m_bRegistryError; }
    const std::string& GetRegistryKey() const { return m_prefs.GetKeyPath(); }

    // Both end in "/". Tests give their application a program folder of its own.
    virtual std::string GetModuleFolder() const;
    // Empty when the process has no private temporary folder.
    std::string GetTempFolder() const;

    bool IsLogoffForced() const { return m_bLogoffForced; }
    void SetLogoffForced(bool forced) { m_bLogoffForced = forced; }

    bool IsAppInBackground() const;
    void PlayNewAssignmentSound();
    void NotifyNewAssignment();
    void RemoveTrayIcon();
    bool IsTrayIconShown() const { return m_bTrayIconShown; }
    // Swaps the tray icon when its blink is due; the idle step calls it.
    void BlinkTrayIcon();

    // The step of the main frame's timer 1: the open document's, else the
    // connection's own keep-alive.
    void OnMainFrameTimer();

private:
    void Construct(CNBRegistry& settings);

    std::unique_ptr<CNBBackendServer> m_pBackend;
    CHVAppDocument* m_pDocument = nullptr;
    CGeneralPrefs m_prefs;
    bool m_bRegistryError = false;
    bool m_bLogoffForced = false;
    bool m_bSignatureCaptured = false;
    bool m_bTrayIconShown = false;
    uint32_t m_nNextBlinkTicks = 0;
    int32_t m_nTrayIcon = kTrayIconAssigned;
};

// The process's application base; null when there is none.
CHVWinAppBase* NBGetAppBase();
// The open application's help page; nothing without an application.
void NBWinHelp(const char* topic);
// The forced-logoff flag of the process's application; false without one.
bool NBIsLogoffForced();
void NBSetLogoffForced(bool forced);

// The client's texts with the open project's field labels, else the
// built-in ones.
void ExpandFieldLabels(CNBString& text);
// The text with its labels expanded, in a box.
int32_t LabelMessageBox(const char* text, uint32_t style, int32_t helpTopic = 0);
// A string resource, labels expanded, in a box; a missing one shows that it
// is missing and answers Cancel.
int32_t LabelMessageBoxFromResource(int32_t stringId, uint32_t style, int32_t helpTopic = 0);
