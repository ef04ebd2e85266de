/*
 * Runs the main window: it turns the command table into actions, menus and a toolbar, sends
 * triggered commands along the route and keeps the actions' state current. Create must follow
 * construction, which makes only the MDI area and sets up the timers. A state pass compares a
 * snapshot of inputs with the last one and, while they match, reuses the cached answers of frame
 * and application; the active child is asked afresh. Routed commands and window activation
 * schedule a pass, while a timer and opening menus run one directly. Closing asks the application
 * first, and the destructor saves the toolbar layout.
 */
#include "client/shell/frame/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWhatsThis>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "client/shell/app/nimbra_app.h"
#include "client/shell/bases/view_frame.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/frame/event_toolbar_base.h"
#include "client/shell/frame/status_bar.h"
#include "client/shell/frame/toolbar_images.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_text.h"

namespace {

constexpr char kContentsPage[] = "index.html";
constexpr char kTopicsPage[] = "topics.html";

// The part of a row's prompt before (part 0) or after (part 1) the line break.
CNBString PromptPart(int32_t id, int part) {
    // For kCmdExit, whose prompt is "Quit the application\nExit", part 0 gives "Quit the
    // application" and part 1 gives "Exit". An unknown id gives an empty text, and so does part 1
    // of a prompt without a line break.
    const NBCommand* command = NBFindCommand(id);
    if (command == nullptr || command->prompt == nullptr) {
        return {};
    }
    const std::string prompt(command->prompt);
    const size_t lineBreak = prompt.find('\n');
    if (part == 0) {
        return CNBString(prompt.substr(0, lineBreak).c_str());
    }
    return lineBreak == std::string::npos ? CNBString()
                                          : CNBString(prompt.substr(lineBreak + 1).c_str());
}

// "&Print...\tCtrl+P" becomes "&Print..." here and Ctrl+P in MenuShortcut. A text with no tab
// comes back whole, because substr accepts npos as its length.
QString MenuText(const char* text) {
    const std::string whole(text);
    return NBToQString(whole.substr(0, whole.find('\t')).c_str());
}

QKeySequence MenuShortcut(const char* text) {
    const std::string whole(text);
    const size_t tab = whole.find('\t');
    return tab == std::string::npos ? QKeySequence()
                                    : QKeySequence(QString::fromLatin1(whole.substr(tab + 1)));
}

int32_t CommandOf(const QObject* object) {
    const QVariant id = object != nullptr ? object->property(kNBCommandProperty) : QVariant();
    return id.isValid() ? id.toInt() : 0;
}

}  // namespace

// Neither timer starts here; Create starts both once the toolbars exist, since an update pass
// reads the event toolbar.
CMainFrame::CMainFrame(CNimbraApp& app) : m_app(app) {
    setWindowTitle(QString::fromLatin1(kAppTitle));
    m_pMdiArea = new QMdiArea(this);
    setCentralWidget(m_pMdiArea);
    m_timer.setInterval(kFrameTimerMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { m_app.OnMainFrameTimer(); });
    m_toolbarTimer.setInterval(kToolbarUpdateMs);
    QObject::connect(&m_toolbarTimer, &QTimer::timeout, this, [this] {
        if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
            UpdateCommands();
        }
    });
    QObject::connect(m_pMdiArea, &QMdiArea::subWindowActivated, this,
                     [this](QMdiSubWindow*) { ScheduleCommandUpdate(); });
}

// The application object must outlive the frame, because saving goes through m_app. The toolbars
// are child widgets that the base class destroys later, so saveState still finds them.
CMainFrame::~CMainFrame() {
    // The MDI area's children go with the base, past this class's end.
    QObject::disconnect(m_pMdiArea, nullptr, this, nullptr);
    if (NBGetFrameHost() == this) {
        NBSetFrameHost(nullptr);
    }
    SaveToolbarState();
}

// The order matters. The main toolbar takes its actions from the map BuildMenus fills, and
// restoreState matches bars by object name, so both bars must be named and added before the saved
// layout loads. The first UpdateCommands comes late because the event toolbar's rule reads
// m_pEventToolbar.
bool CMainFrame::Create() {
    BuildMenus();
    BuildMainToolbar();
    // The issue library's events toolbar when it is linked in.
    m_pEventToolbar = NBGetWindowFactory().CreateEventToolbar(this);
    if (m_pEventToolbar == nullptr) {
        m_pEventToolbar = new QToolBar(QStringLiteral("Event Toolbar"), this);
    }
    m_pEventToolbar->setObjectName(QString::number(kEventToolbarId));
    m_pEventToolbar->setIconSize(QSize(16, 16));
    m_pStatusBar = new CNBStatusBar(this);
    setStatusBar(m_pStatusBar);
    // First start, or a layout that does not load: the event toolbar on the
    // main toolbar's row, hidden.
    addToolBar(Qt::TopToolBarArea, m_pMainToolbar);
    addToolBar(Qt::TopToolBarArea, m_pEventToolbar);
    m_pEventToolbar->hide();
    if (LoadToolbarState()) {
        // The event toolbar shows when its command or a project asks.
        m_pEventToolbar->hide();
    }
    NBSetFrameHost(this);
    m_timer.start();
    m_toolbarTimer.start();
    UpdateFrameTitle();
    UpdateCommands();
    return true;
}

// ---- menus and toolbar ------------------------------------------------------

QMenu* CMainFrame::MenuForPath(const char* path) {
    // With "&Tools/Configure &List Values" not yet known, the call recurses for "&Tools" and adds
    // "Configure &List Values" to it. Each full path is a key in m_menus, so later rows with the
    // same path share one menu.
    const QString whole = NBToQString(path);
    auto found = m_menus.find(whole);
    if (found != m_menus.end()) {
        return found->second;
    }
    const qsizetype slash = whole.lastIndexOf(QLatin1Char('/'));
    QMenu* menu = nullptr;
    if (slash < 0) {
        menu = menuBar()->addMenu(whole);
    } else {
        QMenu* parent = MenuForPath(whole.left(slash).toLatin1().constData());
        menu = parent->addMenu(whole.mid(slash + 1));
    }
    QObject::connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
    // Items the project adds (its events) carry their command id; the
    // table's own actions route themselves.
    QObject::connect(menu, &QMenu::triggered, this, [this, menu](QAction* action) {
        const int32_t id = CommandOf(action);
        // Qt emits triggered on the parent menus of a submenu too. The parent test lets only the
        // menu that owns the item route it, and the FindAction test leaves out actions whose own
        // triggered already does, so one click runs the command once.
        if (action->menu() == nullptr && id != 0 && FindAction(id) != action &&
            action->parent() == menu) {
            RouteCommand(id);
        }
    });
    m_menus[whole] = menu;
    return menu;
}

void CMainFrame::BuildMenus() {
    for (const char* top : kNBMainMenus) {
        MenuForPath(top);
    }
    for (const NBCommand& command : NBCommands()) {
        auto* action = new QAction(MenuText(command.text), this);
        action->setProperty(kNBCommandProperty, command.id);
        action->setShortcut(MenuShortcut(command.text));
        action->setStatusTip(NBToQString(PromptPart(command.id, 0)));
        if (command.image >= 0) {
            action->setIcon(QIcon(NBToolbarImage(command.image)));
        }
        const int32_t id = command.id;
        QObject::connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
        m_actions[id] = action;
        if (command.menu == nullptr) {
            // Toolbar-only or shortcut-only: its key must still reach it.
            addAction(action);
            continue;
        }
        QMenu* menu = MenuForPath(command.menu);
        if (command.separatorBefore) {
            menu->addSeparator();
        }
        menu->addAction(action);
    }
    // A flat copy for the update pass, which walks it by index; m_baseStates holds the answer for
    // the action at the same index.
    m_actionList.assign(m_actions.begin(), m_actions.end());
    MenuForPath("&Tools/Configure &List Values");
    QMenu* windows = MenuForPath("&Window");
    windows->addSeparator();
    windows->addAction(QStringLiteral("&Cascade"), m_pMdiArea, &QMdiArea::cascadeSubWindows);
    windows->addAction(QStringLiteral("&Tile"), m_pMdiArea, &QMdiArea::tileSubWindows);
    // All that follows this separator is deleted and rebuilt each time the menu opens. A fixed
    // entry must go in before it, or it would vanish at the next opening.
    QAction* listStart = windows->addSeparator();
    QObject::connect(windows, &QMenu::aboutToShow, this, [this, windows, listStart] {
        const QList<QAction*> actions = windows->actions();
        for (qsizetype i = actions.indexOf(listStart) + 1; i < actions.size(); ++i) {
            windows->removeAction(actions[i]);
            delete actions[i];
        }
        int number = 1;
        for (QMdiSubWindow* child : m_pMdiArea->subWindowList()) {
            QAction* item = windows->addAction(
                QStringLiteral("&%1 %2").arg(number++).arg(child->windowTitle()));
            item->setCheckable(true);
            item->setChecked(child == GetActiveChild());
            // The window may be closed between the menu's opening and the click. The guarded
            // pointer is then null, and the test keeps setActiveSubWindow(nullptr) from
            // deactivating the current window.
            QPointer<QMdiSubWindow> target(child);
            QObject::connect(item, &QAction::triggered, this, [this, target] {
                if (target != nullptr) {
                    m_pMdiArea->setActiveSubWindow(target);
                }
            });
        }
    });
}

void CMainFrame::BuildMainToolbar() {
    m_pMainToolbar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_pMainToolbar->setObjectName(QString::number(kMainToolbarId));
    m_pMainToolbar->setIconSize(QSize(16, 16));
    for (const int32_t id : NBMainToolbarButtons()) {
        if (id == 0) {
            m_pMainToolbar->addSeparator();
            continue;
        }
        QAction* action = FindAction(id);
        m_pMainToolbar->addAction(action);
        // The button exists only once the action is on the toolbar. It carries the id itself
        // because eventFilter receives the button, not the action, when a tool tip is due.
        QWidget* button = m_pMainToolbar->widgetForAction(action);
        button->setProperty(kNBCommandProperty, id);
        button->installEventFilter(this);
    }
}

QAction* CMainFrame::FindAction(int32_t id) const {
    const auto found = m_actions.find(id);
    return found != m_actions.end() ? found->second : nullptr;
}

QMenu* CMainFrame::FindMainMenu(const char* text) const {
    const auto found = m_menus.find(NBToQString(text));
    return found != m_menus.end() ? found->second : nullptr;
}

// ---- the route --------------------------------------------------------------

QMdiSubWindow* CMainFrame::GetActiveChild() const {
    return m_pMdiArea->currentSubWindow();
}

namespace nb_main_frame_route {

// An issue window's events and Edit commands are its view's.
bool OfferToChild(CNBCommandTarget* child, int32_t id) {
    if (auto* frame = dynamic_cast<TViewFrame*>(child)) {
        return frame->RouteCommand(id);
    }
    return child != nullptr && child->OnCommand(id);
}

// Picks the target the same way as OfferToChild; if the two differed, a command could look enabled
// for a target that never gets it.
bool AskChild(CNBCommandTarget* child, int32_t id, CNBCommandRule& state) {
    if (auto* frame = dynamic_cast<TViewFrame*>(child)) {
        return frame->RouteUpdateCommand(id, state);
    }
    return child != nullptr && child->OnUpdateCommand(id, state);
}

}  // namespace nb_main_frame_route

CNBCommandTarget* CMainFrame::GetChildTarget() const {
    // A record window offers the command to its views, then takes it itself.
    return dynamic_cast<CNBCommandTarget*>(GetActiveChild());
}

// The chain of || stops at the first taker. The child pointer is not used again after its offer,
// as a command such as kCmdCloseWindow can close that window.
bool CMainFrame::RouteCommand(int32_t id) {
    CNBCommandTarget* child = GetChildTarget();
    const bool handled =
        nb_main_frame_route::OfferToChild(child, id) || OnCommand(id) || m_app.OnCommand(id);
    // A command may change what no input shows (a checked item Qt toggled
    // as it was clicked): the next pass sets every action.
    m_bActionsCurrent = false;
    ScheduleCommandUpdate();
    return handled;
}

CNBCommandRule CMainFrame::QueryCommand(int32_t id) {
    return QueryCommand(id, GetChildTarget());
}

// One rule object goes through the whole chain, so what a target writes before it answers false is
// still there for the next. A null child gives the answer of the frame and the application alone,
// which is what the caches hold.
CNBCommandRule CMainFrame::QueryCommand(int32_t id, CNBCommandTarget* child) {
    CNBCommandRule state;
    if (nb_main_frame_route::AskChild(child, id, state) || OnUpdateCommand(id, state) ||
        m_app.OnUpdateCommand(id, state)) {
        return state;
    }
    state.bEnabled = false;
    return state;
}

void CMainFrame::ApplyState(QAction* action, int32_t id, const CNBCommandRule& state) {
    action->setEnabled(state.bEnabled);
    // An action that was once checked stays checkable, so that a later bChecked of false clears
    // its mark. Actions that were never checkable or checked remain plain.
    if (state.bChecked || action->isCheckable()) {
        action->setCheckable(true);
        action->setChecked(state.bChecked);
    }
    // The pass runs often and a labelled text rarely changes: convert it
    // only when it did.
    if (!state.strText.empty()) {
        std::string& applied = m_appliedTexts[action];
        if (applied != state.strText) {
            applied = state.strText;
            action->setText(MenuText(state.strText.c_str()));
        }
    }
    // A window's own prompt holds while it answers; then the table's again.
    const auto given = m_appliedPrompts.find(action);
    if (!state.strPrompt.empty()) {
        if (given == m_appliedPrompts.end() || given->second != state.strPrompt) {
            m_appliedPrompts[action] = state.strPrompt;
            action->setStatusTip(NBToQString(state.strPrompt.c_str()));
        }
    } else if (given != m_appliedPrompts.end()) {
        // Dropping the entry makes the restore happen once, not on each pass.
        m_appliedPrompts.erase(given);
        action->setStatusTip(NBToQString(PromptPart(id, 0)));
    }
}

// Finds out whether the answers of frame and application may have changed, and if so asks them
// again for the whole action list. Their rules may therefore depend only on state these inputs
// cover, as kCmdCloseWindow does on the active child and kCmdEventToolbar on the bar's visibility.
// A rule that read anything else would keep a stale answer until some input changed. Inputs not
// marked bKnown count as changed each time.
bool CMainFrame::RefreshInputs(CNBCommandTarget* child) {
    CNBCommandInputs inputs;
    inputs.bHasActiveChild = GetActiveChild() != nullptr;
    inputs.pChildTarget = child;
    inputs.bEventToolbarVisible = m_pEventToolbar != nullptr && m_pEventToolbar->isVisible();
    m_app.ReadCommandInputs(inputs);
    if (inputs.bKnown && inputs == m_inputs) {
        return false;
    }
    m_inputs = inputs;
    // UpdateItemStates also calls this and takes in the new inputs without touching the actions.
    // The cleared flag makes the next UpdateCommands run its pass even though it then sees no
    // change.
    m_bActionsCurrent = false;
    m_itemBase.clear();
    m_baseStates.resize(m_actionList.size());
    for (size_t i = 0; i < m_actionList.size(); ++i) {
        m_baseStates[i] = QueryCommand(m_actionList[i].first, nullptr);
    }
    return true;
}

void CMainFrame::UpdateCommands() {
    // Cleared first, so that a request made while this pass runs queues another one.
    m_bUpdateScheduled = false;
    CNBCommandTarget* child = GetChildTarget();
    const bool changed = RefreshInputs(child);
    // A child's own rules can change with no input showing it, so with a child the pass runs each
    // time. Without one, and with nothing changed, the actions already show m_baseStates and the
    // loop can be left out.
    if (changed || child != nullptr || !m_bActionsCurrent) {
        ++m_nPassesRun;
        CNBCommandRule asked;
        for (size_t i = 0; i < m_actionList.size(); ++i) {
            const auto [id, action] = m_actionList[i];
            asked = CNBCommandRule();
            const bool own = nb_main_frame_route::AskChild(child, id, asked);
            ApplyState(action, id, own ? asked : m_baseStates[i]);
        }
        m_bActionsCurrent = true;
    } else {
        ++m_nPassesSkipped;
    }
    if (auto* events = dynamic_cast<CNBEventToolbarBase*>(m_pEventToolbar)) {
        // The events toolbar decides its buttons itself, at most twice a second.
        events->OnIdleUpdateCmdUI();
        return;
    }
    for (QAction* action :
         m_pEventToolbar != nullptr ? m_pEventToolbar->actions() : QList<QAction*>()) {
        if (const int32_t id = CommandOf(action); id != 0) {
            // Event buttons come and go with the workflow.
            m_appliedTexts.erase(action);
            ApplyState(action, id, QueryCommand(id, child));
        }
    }
}

void CMainFrame::UpdateItemStates(const QList<QAction*>& items, int32_t firstId) {
    CNBCommandTarget* child = GetChildTarget();
    // Must come before the reference below is taken: a change of inputs clears m_itemBase, which
    // would leave that reference dangling.
    RefreshInputs(child);
    std::vector<int8_t>& base = m_itemBase[firstId];
    if (base.size() < static_cast<size_t>(items.size())) {
        base.resize(static_cast<size_t>(items.size()), -1);
    }
    CNBCommandRule asked;
    for (qsizetype n = 0; n < items.size(); ++n) {
        // Items count from firstId + 1: with a firstId of 34189, kCmdCustomFieldItemBase, items[0]
        // has the id 34190, kCmdFirstCustomFieldItem.
        const int32_t id = firstId + 1 + static_cast<int32_t>(n);
        if (child != nullptr) {
            asked = CNBCommandRule();
            if (nb_main_frame_route::AskChild(child, id, asked)) {
                items[n]->setEnabled(asked.bEnabled);
                continue;
            }
        }
        int8_t& known = base[static_cast<size_t>(n)];
        // -1 means not asked yet, 0 disabled and 1 enabled. This answer without a child is kept
        // until RefreshInputs sees a change; the child's answer above is not kept.
        if (known < 0) {
            known = QueryCommand(id, nullptr).bEnabled ? 1 : 0;
        }
        items[n]->setEnabled(known != 0);
    }
}

// Several requests made before the event loop runs again end in a single pass. The queued call
// runs from the event loop, not inside the handler that asked for it, and Qt drops it if the frame
// is gone by then.
void CMainFrame::ScheduleCommandUpdate() {
    if (m_bUpdateScheduled) {
        return;
    }
    m_bUpdateScheduled = true;
    QMetaObject::invokeMethod(
        this, [this] { UpdateCommands(); }, Qt::QueuedConnection);
}

bool CMainFrame::OnCommand(int32_t id) {
    switch (id) {
        case kCmdEventToolbar:
            m_pEventToolbar->setVisible(!m_pEventToolbar->isVisible());
            return true;
        case kCmdHelpContents:
            ShowHelp(kContentsPage);
            return true;
        case kCmdHelpIndex:
        case kCmdHelpSearch:
        case kCmdHelp:
        case kCmdDefaultHelp:
            ShowHelp(kTopicsPage);
            return true;
        case kCmdContextHelp:
            QWhatsThis::enterWhatsThisMode();
            return true;
        case kCmdExit:
            // This goes through closeEvent, where the application may refuse; the command counts
            // as handled either way.
            close();
            return true;
        case kCmdCloseWindow:
            if (QMdiSubWindow* child = GetActiveChild()) {
                child->close();
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool CMainFrame::OnUpdateCommand(int32_t id, CNBCommandRule& state) {
    switch (id) {
        case kCmdEventToolbar:
            state.bChecked = m_pEventToolbar->isVisible();
            return true;
        case kCmdHelpContents:
        case kCmdHelpIndex:
        case kCmdHelpSearch:
        case kCmdHelp:
        case kCmdContextHelp:
        case kCmdExit:
            return true;
        case kCmdCloseWindow:
            if (GetActiveChild() == nullptr) {
                return false;
            }
            return true;
        default:
            return false;
    }
}

void CMainFrame::ShowHelp(const char* page) {
    m_app.WinHelp(page);
}

// ---- texts -------------------------------------------------------------------

CNBString CMainFrame::GetToolTipText(int32_t id) const {
    CNBString tip = PromptPart(id, 1);
    ExpandFieldLabels(tip);
    QString text = NBToQString(tip);
    if (text.size() > kToolTipChars) {
        text.truncate(kToolTipChars);
    }
    return NBFromQString(text);
}

CNBString CMainFrame::GetMessageString(int32_t id) const {
    CNBString prompt = PromptPart(id, 0);
    ExpandFieldLabels(prompt);
    return prompt;
}

void CMainFrame::UpdateFrameTitle() {
    const CNBString& project = m_app.GetPrefs().m_strProjectName;
    QString title = QString::fromLatin1(kAppTitle);
    if (m_app.HasProject() && project.GetLength() > 0) {
        title += QStringLiteral(" - ") + NBToQString(project);
    }
    setWindowTitle(title);
}

bool CMainFrame::event(QEvent* event) {
    switch (event->type()) {
        // Returning true keeps QMainWindow's own handling, which would show the tip with its
        // macros unexpanded, from running. Qt sends an empty tip when the pointer leaves an item,
        // and that brings the idle text back.
        case QEvent::StatusTip: {
            // Prompts carry label macros; an empty one is the idle text.
            CNBString tip = NBFromQString(static_cast<QStatusTipEvent*>(event)->tip());
            ExpandFieldLabels(tip);
            m_pStatusBar->SetPaneText(
                0, tip.GetLength() > 0 ? tip.GetText() : m_pStatusBar->GetIdleText());
            return true;
        }
        case QEvent::WindowActivate:
            m_app.RemoveTrayIcon();
            break;
        default:
            break;
    }
    return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const int32_t id = CommandOf(watched);
        auto* button = qobject_cast<QToolButton*>(watched);
        if (id != 0 && button != nullptr) {
            CNBString tip;
            auto* events = dynamic_cast<CNBEventToolbarBase*>(m_pEventToolbar);
            // A button on the event toolbar asks that toolbar for its name first; a button
            // elsewhere, or an event without a name, takes the table's tip. Returning true below
            // stops the button's own tool tip.
            if (events == nullptr || button->parentWidget() != m_pEventToolbar ||
                !events->GetToolTipText(id, tip)) {
                tip = GetToolTipText(id);
            }
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), NBToQString(tip),
                               button);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- timer, bars, screens ----------------------------------------------------

void CMainFrame::SetTimer(int32_t id, int32_t intervalMs) {
    if (id == kFrameTimer) {
        m_timer.start(intervalMs);
    }
}

// QRect's bottom is its last row, so a frame 600 high with a toolbar of 30 and a status bar of 20
// gives rows 30 to 579. A hidden bar takes nothing off.
QRect CMainFrame::GetClientRectWithoutBars() const {
    QRect client = rect();
    client.setTop(client.top() + (m_pMainToolbar->isVisible() ? m_pMainToolbar->height() : 0));
    client.setBottom(client.bottom() - (m_pStatusBar->isVisible() ? m_pStatusBar->height() : 0));
    return client;
}

bool CMainFrame::GetMonitorWorkArea(const QRect& rect, QRect& workArea) {
    // The screen sharing most of the rectangle, as the platform picks one.
    QScreen* best = nullptr;
    int64_t bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->geometry().intersected(rect);
        const int64_t area = static_cast<int64_t>(shared.width()) * shared.height();
        // Starting from 0 with a strict comparison demands a real overlap and lets the first
        // screen win a tie. A window with 300 of its columns on one screen and 700 on the next, at
        // full height on both, picks the second.
        if (!shared.isEmpty() && area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (best == nullptr) {
        return false;
    }
    workArea = best->availableGeometry();
    return true;
}

void CMainFrame::KeepOnMonitor(QWidget* bar, QPoint& topLeft) {
    const QRect window = bar->frameGeometry();
    // Set before the early return, so the caller gets a usable position even when the bar is on no
    // screen.
    topLeft = window.topLeft();
    QRect work;
    if (!GetMonitorWorkArea(window, work)) {
        return;
    }
    if (window.top() < work.top()) {
        topLeft.setY(work.top());
    } else if (window.bottom() > work.bottom()) {
        // A bar with top 1000 and bottom 1060 over a work area whose bottom is 1040 moves up by
        // 20, to 980. The horizontal position stays as it is.
        topLeft.setY(topLeft.y() - (window.bottom() - work.bottom()));
    }
}

// Meant for a bar whose buttons have changed: new buttons have neither the command id nor the
// event filter that the tool tips need. The size must settle before KeepOnMonitor, which reads the
// bar's frame geometry.
void CMainFrame::RefitControlBar(QToolBar* bar) {
    if (bar == nullptr) {
        return;
    }
    for (QAction* action : bar->actions()) {
        if (QWidget* button = bar->widgetForAction(action); button != nullptr) {
            button->setProperty(kNBCommandProperty, CommandOf(action));
            button->removeEventFilter(this);
            button->installEventFilter(this);
        }
    }
    bar->adjustSize();
    if (bar->isFloating()) {
        QPoint topLeft;
        KeepOnMonitor(bar, topLeft);
        bar->move(topLeft);
    }
    if (QLayout* frameLayout = layout()) {
        frameLayout->invalidate();
        frameLayout->activate();
    }
}

bool CMainFrame::LoadToolbarState() {
    std::string bytes;
    CGeneralPrefs& prefs = m_app.GetPrefs();
    if (!prefs.GetStore().GetBinary(prefs.GetKeyPath(), kToolbarStateValue, bytes)) {
        return false;
    }
    return restoreState(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void CMainFrame::SaveToolbarState() {
    // Before Create has made the toolbars there is no layout worth keeping, and saving one would
    // replace the stored layout.
    if (m_pMainToolbar == nullptr) {
        return;
    }
    const QByteArray state = saveState();
    CGeneralPrefs& prefs = m_app.GetPrefs();
    prefs.GetStore().SetBinary(prefs.GetKeyPath(), kToolbarStateValue,
                               std::string_view(state.constData(), state.size()));
}

void CMainFrame::RemoveEditMenuCommand(int32_t id, bool withSeparator) {
    // Only what the insertion put in goes: its separators lead their groups,
    // so they go with its last command, never the menu's own.
    (void)withSeparator;
    QMenu* edit = FindMainMenu("&Edit");
    const auto found = std::find_if(
        m_editInserted.begin(), m_editInserted.end(), [id](const QPointer<QAction>& action) {
            return action != nullptr && !action->isSeparator() && CommandOf(action) == id;
        });
    if (edit == nullptr || found == m_editInserted.end()) {
        return;
    }
    edit->removeAction(*found);
    m_editInserted.erase(found);
    if (std::none_of(m_editInserted.begin(), m_editInserted.end(),
                     [](const QPointer<QAction>& action) {
                         return action != nullptr && !action->isSeparator();
                     })) {
        RemoveInsertedEditCommands();
    }
}

void CMainFrame::RemoveInsertedEditCommands() {
    QMenu* edit = FindMainMenu("&Edit");
    for (QAction* action : std::exchange(m_editInserted, {})) {
        if (action == nullptr) {
            continue;
        }
        if (edit != nullptr) {
            edit->removeAction(action);
        }
        // Each insertion makes its own separators; the commands' actions stay.
        if (action->isSeparator()) {
            delete action;
        }
    }
}

void CMainFrame::InsertEditMenuCommands(const std::vector<int32_t>& ids) {
    QMenu* edit = FindMainMenu("&Edit");
    if (edit == nullptr) {
        return;
    }
    // The menu holds one window's entries at most.
    RemoveInsertedEditCommands();
    const QList<QAction*> actions = edit->actions();
    qsizetype at = 0;
    // The entries go in front of whatever follows Select All, in the order given. If Select All is
    // missing or last in the menu, nothing is inserted.
    while (at < actions.size() && CommandOf(actions[at]) != kCmdEditSelectAll) {
        ++at;
    }
    if (at + 1 >= actions.size()) {
        return;
    }
    QAction* before = actions[at + 1];
    for (const int32_t id : ids) {
        if (id == 0) {
            m_editInserted.push_back(edit->insertSeparator(before));
            continue;
        }
        // The list commands are in no menu of the table: their actions are
        // made once, and the update pass gives them text and state.
        QAction* action = FindAction(id);
        if (action == nullptr) {
            action = new QAction(this);
            action->setProperty(kNBCommandProperty, id);
            QObject::connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
            m_actions[id] = action;
        }
        edit->insertAction(before, action);
        m_editInserted.push_back(action);
    }
    ScheduleCommandUpdate();
}

// Reads the stored flag and clears it in one step, so a second call returns false until something
// sets it again.
bool CMainFrame::TakeLastMaximized() {
    uint8_t& last = m_app.GetPrefs().m_nLastMaximizedState;
    return std::exchange(last, uint8_t{0}) != 0;
}

void CMainFrame::OnTrayIconClicked() {
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
    // Activation removes the icon too, through WindowActivate, but the system may refuse to bring
    // the window forward; this call does not depend on it.
    m_app.RemoveTrayIcon();
}

// kCmdExit and the window's close button both end here. Saving waits until the application has
// agreed, so a refused close leaves the frame open without calling SaveAllModified.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!m_app.OnFrameClose()) {
        event->ignore();
        return;
    }
    m_app.SaveAllModified();
    event->accept();
}
