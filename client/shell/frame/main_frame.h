#pragma once
// CMainFrame: the client's main window: the menus and the main toolbar made
// from the command table, the event toolbar, the status bar and the MDI
// area where every list and record window lives. It runs timer 1 (the
// document's keep-alive and change notices), routes every command (child,
// frame, application), keeps the commands' states fresh, shows tool tips
// and prompts with the project's labels, remembers the toolbars' layout as
// "ToolbarState" and keeps the caption naming the open project.
//
// The route offers a command to the current MDI child (its views, then the
// window), then to the frame, then to the
// application (its command handler first); the update pass asks the same
// road for a rule, and an id no target claims is disabled.
//
//     CMainFrame frame(app);
//     frame.Create();
//     frame.show();
//     frame.RouteCommand(kCmdConnectToServer);

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include "client/shell/bases/command_target.h"
#include "client/shell/bases/frame_host.h"
#include "client/shell/commands/command_inputs.h"
#include "common/nb_string.h"

class CNimbraApp;
class CNBStatusBar;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

class CMainFrame : public QMainWindow, public CNBCommandTarget, public CNBFrameHost {
public:
    static constexpr int32_t kMainToolbarId = 128;
    static constexpr int32_t kEventToolbarId = 129;
    static constexpr int32_t kFrameTimer = 1;
    static constexpr int32_t kFrameTimerMs = 15000;
    static constexpr int32_t kToolbarUpdateMs = 250;
    static constexpr char kToolbarStateValue[] = "ToolbarState";
    static constexpr char kAppTitle[] = "Nimbra Pro";
    static constexpr int32_t kToolTipChars = 80;

    explicit CMainFrame(CNimbraApp& app);
    ~CMainFrame() override;

    // Builds the bars, loads their layout and starts timer 1; false when a
    // bar cannot be made.
    bool Create();

    // ---- commands
    // True when a target handled it.
    bool RouteCommand(int32_t id);
    // The route's rule; an id without one is disabled.
    CNBCommandRule QueryCommand(int32_t id);
    // Null when the id has no action.
    QAction* FindAction(int32_t id) const;
    // Sets every action from the route now. The rules' inputs are read
    // once; when they and the active window are as at the last pass, which
    // had no active window either, nothing is asked and nothing set.
    void UpdateCommands();
    // Sets each item's enabled state from the route, the n-th item being
    // command firstId + n, with the rules' inputs read once for all.
    void UpdateItemStates(const QList<QAction*>& items, int32_t firstId);
    // Passes that asked the rules, and passes that found nothing changed.
    uint64_t GetPassesRun() const { return m_nPassesRun; }
    uint64_t GetPassesSkipped() const { return m_nPassesSkipped; }
    // One update pass at the next turn of the event loop, however often
    // asked before it runs.
    void ScheduleCommandUpdate();
    QMenu* FindMainMenu(const char* text) const;

    // CNBCommandTarget: the frame's own commands.
    bool OnCommand(int32_t id) override;
    bool OnUpdateCommand(int32_t id, CNBCommandRule& state) override;

    // ---- texts
    // The tip after the prompt's line break, labels expanded, at most 80
    // characters; empty when the id has none.
    CNBString GetToolTipText(int32_t id) const;
    // The status-bar prompt before the line break, labels expanded.
    CNBString GetMessageString(int32_t id) const;
    void UpdateFrameTitle();

    // ---- timer, bars, screens
    void SetTimer(int32_t id, int32_t intervalMs);
    int32_t GetTimerInterval() const { return m_timer.interval(); }
    CNBStatusBar* GetStatusBar() const { return m_pStatusBar; }
    QToolBar* GetMainToolbar() const { return m_pMainToolbar; }
    QToolBar* GetEventToolbar() const { return m_pEventToolbar; }
    // The MDI child that commands go to; null when there is none. Kept
    // while the frame is inactive.
    QMdiSubWindow* GetActiveChild() const;
    // The client area less the main toolbar and the status bar.
    QRect GetClientRectWithoutBars() const;
    // The work area of the screen the rectangle lies on; false on none.
    static bool GetMonitorWorkArea(const QRect& rect, QRect& workArea);
    // The bar's top-left corner, moved down or up onto its screen's work
    // area (vertically only).
    static void KeepOnMonitor(QWidget* bar, QPoint& topLeft);
    // Lays the bar out anew after its buttons changed.
    void RefitControlBar(QToolBar* bar);
    bool LoadToolbarState();
    void SaveToolbarState();

    // CNBFrameHost: what the record windows ask of the frame.
    QMdiArea* GetMdiArea() override { return m_pMdiArea; }
    void RemoveEditMenuCommand(int32_t id, bool withSeparator) override;
    void InsertEditMenuCommands(const std::vector<int32_t>& ids) override;
    bool TakeLastMaximized() override;

    // ---- the new-assignment tray icon's click
    void OnTrayIconClicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    QMenu* MenuForPath(const char* path);
    void BuildMainToolbar();
    CNBCommandRule QueryCommand(int32_t id, CNBCommandTarget* child);
    void ApplyState(QAction* action, int32_t id, const CNBCommandRule& state);
    // Reads the rules' inputs; when they differ from the last ones, the
    // states the frame and the application gave go and are asked again.
    // True then.
    bool RefreshInputs(CNBCommandTarget* child);

    void ShowHelp(const char* page);
    // Takes out of "&Edit" everything the last insertion put there.
    void RemoveInsertedEditCommands();
    CNBCommandTarget* GetChildTarget() const;

    CNimbraApp& m_app;
    QMdiArea* m_pMdiArea = nullptr;
    CNBStatusBar* m_pStatusBar = nullptr;
    QToolBar* m_pMainToolbar = nullptr;
    QToolBar* m_pEventToolbar = nullptr;
    std::map<int32_t, QAction*> m_actions;
    // The same in id order, with the state the frame or the application
    // gives each under m_inputs.
    std::vector<std::pair<int32_t, QAction*>> m_actionList;
    std::vector<CNBCommandRule> m_baseStates;
    // Items outside the table asked under m_inputs, by their first id less
    // one: the n-th item's state, enabled 1, disabled 0, not asked yet -1.
    std::unordered_map<int32_t, std::vector<int8_t>> m_itemBase;
    CNBCommandInputs m_inputs;
    // The actions hold what the last pass set under m_inputs.
    bool m_bActionsCurrent = false;
    uint64_t m_nPassesRun = 0;
    uint64_t m_nPassesSkipped = 0;
    // The last labelled text each action was given.
    std::unordered_map<const QAction*, std::string> m_appliedTexts;
    // Prompts a window gave in place of the table's, while it answers.
    std::unordered_map<const QAction*, std::string> m_appliedPrompts;
    std::map<QString, QMenu*> m_menus;
    // What InsertEditMenuCommands put into "&Edit" and is still there, in
    // menu order; its separators are the frame's own.
    std::vector<QPointer<QAction>> m_editInserted;
    QPointer<QMdiSubWindow> m_pLastChild;
    QTimer m_timer;
    QTimer m_toolbarTimer;
    bool m_bUpdateScheduled = false;
};
