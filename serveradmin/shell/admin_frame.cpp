/*
 * Runs the main window: a fixed-size view with menu and status bar, a timer that keeps an idle
 * connection alive, and the way out of the program. Menu actions reach OnCommand through
 * CAdminCommands and the view's buttons through RunCommand; both queue an update pass, which reads
 * the application's logon flags back through OnUpdateCommand. The timer shares the request-sent
 * flag with the application's Transact, which sets it while a tick clears it. Closing asks the
 * application's exit check first, unless PostCloseWithoutExitCheck has switched that off.
 */
#include "serveradmin/shell/admin_frame.h"

#include <memory>
#include <string>

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QUrl>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/shell/main_view.h"

CAdminMainFrame::CAdminMainFrame(CNimbraAdminApp& app, int32_t keepAliveMs, QWidget* parent)
    // A fixed frame: caption, system menu and minimise box, nothing to
    // maximise or size.
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      m_app(app) {
    setWindowTitle(QString::fromLatin1(CNimbraAdminApp::kTitle));
    m_pView = new CMainView(this);
    setCentralWidget(m_pView);
    // The frame is both target and owner: commands come back to its OnCommand, and the shortcuts
    // work in the whole window.
    m_pCommands = new CAdminCommands(*this, this);
    m_pCommands->BuildMenus(menuBar());
    auto* bar = new QStatusBar(this);
    NBSetControlId(bar, kStatusBarId);
    // The frame keeps its size: nothing to grip.
    bar->setSizeGripEnabled(false);
    // The lock-key panes are left out: the desktop offers no portable
    // lock-key state.
    bar->addWidget(new QLabel(QString::fromLatin1(kIdleText), bar), 1);
    setStatusBar(bar);
    connect(m_pView, &CMainView::commandRequested, this, &CAdminMainFrame::RunCommand);

    // The view's size and a base unit across, its height and room for the
    // menu and the status bar down.
    const CNBDialogUnits units(m_pView->font());
    const int32_t viewWidth = units.ToPixelsX(CMainView::kWidthUnits);
    const int32_t viewHeight = units.ToPixelsY(CMainView::kHeightUnits);
    // The menus are built and the idle label is in place by now, so both size hints measure filled
    // bars.
    setFixedSize(viewWidth + units.GetBaseWidth(),
                 viewHeight + menuBar()->sizeHint().height() + bar->sizeHint().height());

    m_keepAlive.setInterval(keepAliveMs);
    connect(&m_keepAlive, &QTimer::timeout, this, &CAdminMainFrame::OnKeepAliveTimer);
    m_keepAlive.start();
    // Registered last, so the application finds a frame whose view, commands and timer all exist.
    m_app.SetMainFrame(this);
}

CAdminMainFrame::~CAdminMainFrame() {
    m_keepAlive.stop();
    // A frame registered later keeps its place. The application is used here, so it must outlive
    // the frame.
    if (m_app.GetMainFrame() == this) {
        m_app.SetMainFrame(nullptr);
    }
}

QAction* CAdminMainFrame::FindAction(int32_t id) const {
    return m_pCommands->FindAction(id);
}

// The view's buttons change at once, the menu actions at the next turn of the event loop.
void CAdminMainFrame::UpdateMainButtons() {
    m_pView->UpdateMainButtons();
    m_pCommands->ScheduleUpdate();
}

void CAdminMainFrame::FocusView() {
    m_pView->TakeFocus();
}

void CAdminMainFrame::RunCommand(int32_t id) {
    OnCommand(id);
    // Menu actions queue their own pass in CAdminCommands; a button press bypasses that, so it is
    // done here.
    m_pCommands->ScheduleUpdate();
}

void CAdminMainFrame::OnCommand(int32_t id) {
    switch (id) {
        case kCmdConnectToServer:
            m_app.OnConnect();
            break;
        case kCmdExit:
            // Goes through closeEvent, so Exit gets the same check as the title bar's close
            // button.
            close();
            break;
        case kCmdProjects:
            m_app.OnProjects();
            break;
        case kCmdServerLog:
            m_app.OnServerLog();
            break;
        case kCmdMailQueue:
            m_app.OnMailQueue();
            break;
        case kCmdServerUsers:
            m_app.OnServerUsers();
            break;
        case kCmdServerOptions:
            m_app.OnServerOptions();
            break;
        case kCmdStatusBar: {
            // isHidden reads the bar's own state. isVisible would also be false while the whole
            // window is not shown.
            const bool show = statusBar()->isHidden();
            statusBar()->setVisible(show);
            m_pView->SetStatusBarShown(show);
            break;
        }
        case kCmdHelpContents:
            m_app.WinHelp(kContentsPage);
            break;
        case kCmdHelpIndex:
        case kCmdHelp:
            m_app.WinHelp(kIndexPage);
            break;
        case kCmdHelpSearch:
            m_app.WinHelp(kSearchPage);
            break;
        case kCmdEmailSupport:
            OpenSupportMail();
            break;
        case kCmdWebHomePage:
        case kCmdWebUpdates:
        case kCmdWebResourceCenter:
        case kCmdWebKnowledgebase:
        case kCmdWebReportBug:
            OpenWebPage(id);
            break;
        case kCmdAbout:
            m_app.OnAbout();
            break;
        default:
            break;
    }
}

NBAdminCommandState CAdminMainFrame::OnUpdateCommand(int32_t id) {
    NBAdminCommandState state;
    switch (id) {
        case kCmdProjects:
        case kCmdServerLog:
        case kCmdMailQueue:
        case kCmdServerUsers:
        case kCmdServerOptions: {
            // The values follow the field order of NBAdminLogonState. All three are bool, so the
            // compiler would not notice a swap.
            const NBAdminLogonState logon{m_app.m_bLoggedOn.load(),
                                          m_app.m_bLocalAdministrator.load(),
                                          m_app.m_bKeyholm.load()};
            state.bEnabled = NBAdminCommandBuilt(id) && NBAdminViewCommandEnabled(id, logon);
            break;
        }
        case kCmdStatusBar:
            state.bCheckable = true;
            state.bChecked = !statusBar()->isHidden();
            break;
        case kCmdEmailSupport:
            // The setting is read anew on each pass, so a change shows the next time a menu opens.
            state.bEnabled = NBMailToUrl(ReadSetting(kSupportMailSetting)).isValid();
            break;
        // Other commands stay enabled, because a fresh state starts with bEnabled true.
        default:
            break;
    }
    return state;
}

// Sends a handshake only after a full quiet period. If a window sends during period 1, the tick
// ending it sends nothing and clears the flag; if period 2 stays quiet, the tick ending that one
// sends the handshake. The wait after the last request is thus between one and two intervals, or
// longer while the connection is busy.
void CAdminMainFrame::OnKeepAliveTimer() {
    // A worker thread has the connection, or a box this tick showed is
    // still open.
    if (m_bInTick || m_app.m_bConnectionInUse.load()) {
        return;
    }
    // A message box runs its own event loop, in which the timer goes on firing. The flag turns
    // those ticks away, so boxes do not pile up.
    m_bInTick = true;
    CNBBackendServer& backend = m_app.GetBackend();
    if (m_app.m_bLoggedOn.load()) {
        // Only after a whole period in which no window sent anything.
        if (!m_app.m_bRequestSent.load() && !backend.IsBusy()) {
            CNBRequestHandshake handshake;
            std::unique_ptr<CNBRequest> answer;
            // Counted before the send, so failed handshakes are included.
            ++m_nHandshakes;
            if (!m_app.Transact(&handshake, answer)) {
                // Only a failed send ends the logon; later ticks then take the other branch. After
                // any other failure the session still counts as logged on.
                if (backend.GetStatus() == kBackendStatusSendFailed) {
                    m_app.m_bLoggedOn.store(false);
                }
                CNBString text;
                backend.GetStatusText(text);
                NBMessageBox(text, kMbOk | kMbIconExclamation);
            }
        }
    } else {
        backend.KeepAlive();
    }
    // Must come after the handshake, because Transact has just set the flag for it. Cleared any
    // earlier, the handshake would count as window traffic and the next tick would skip its own.
    m_app.m_bRequestSent.store(false);
    m_bInTick = false;
}

// The close is queued because OnServerOptions still uses the frame after this returns. The skip
// flag is never reset, so it holds until the queued close arrives.
void CAdminMainFrame::PostCloseWithoutExitCheck() {
    m_bSkipExitCheck = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CAdminMainFrame::closeEvent(QCloseEvent* event) {
    // With the skip flag set, the exit check is not called and no question appears. When the check
    // says no, the window stays and the timer keeps running.
    if (!m_bSkipExitCheck && !m_app.OnExitCheck()) {
        event->ignore();
        return;
    }
    // Stopped only once the close is certain, so that no tick sends a handshake while the program
    // is ending.
    m_keepAlive.stop();
    event->accept();
}

// This and WebSection must both know each id that OnCommand passes to OpenWebPage, since their
// results are used there without a null test.
const char* CAdminMainFrame::WebSetting(int32_t id) {
    switch (id) {
        case kCmdWebHomePage:
            return "HomePageUrl";
        case kCmdWebUpdates:
            return "UpdatesUrl";
        case kCmdWebResourceCenter:
            return "ResourceCenterUrl";
        case kCmdWebKnowledgebase:
            return "KnowledgebaseUrl";
        case kCmdWebReportBug:
            return "ReportBugUrl";
        default:
            return nullptr;
    }
}

const char* CAdminMainFrame::WebSection(int32_t id) {
    switch (id) {
        case kCmdWebHomePage:
            return "home-page";
        case kCmdWebUpdates:
            return "updates";
        case kCmdWebResourceCenter:
            return "resource-center";
        case kCmdWebKnowledgebase:
            return "knowledgebase";
        case kCmdWebReportBug:
            return "report-a-bug";
        default:
            return nullptr;
    }
}

// A missing setting gives an empty string, and trimming makes one of blanks alone count the same.
QString CAdminMainFrame::ReadSetting(const char* name) const {
    std::string text;
    if (!m_app.GetPrefs().GetStore().GetText(m_app.GetRegistryKey(), name, text)) {
        return {};
    }
    return NBToQString(text.c_str()).trimmed();
}

void CAdminMainFrame::OpenWebPage(int32_t id) {
    // Only an https address goes to the browser; anything else in the
    // setting counts as none.
    const QUrl url(ReadSetting(WebSetting(id)), QUrl::StrictMode);
    // The host test also rejects an address that has the scheme but names no server.
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()) {
        NBDesktop().OpenUrl(url);
        return;
    }
    // The help page's section stands in for the web page: kCmdWebUpdates opens it at "#updates".
    const std::string page = std::string(kResourcesPage) + "#" + WebSection(id);
    m_app.WinHelp(page.c_str());
}

void CAdminMainFrame::OpenSupportMail() {
    NBDesktop().OpenMailTo(ReadSetting(kSupportMailSetting));
}
