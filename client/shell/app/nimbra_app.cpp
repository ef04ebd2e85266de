/*
 * Runs the client from start-up to exit around one main frame and at most one project document. A
 * document enters through InstallDocument and leaves through DropDocument, which keep the base
 * class, the command handler and the events toolbar in step with m_pDBDoc. Logon, project switch,
 * close and forced logoff are built on these two, and RebuildProjectMenus then fits the menus to
 * the project that is left, if there is one. The frame can be gone while the application lives on,
 * after ExitInstance or DetachMainFrame, so many methods test m_pFrame first. Commands go to the
 * command handler first and reach the application's own switch only when it declines them.
 */
#include "client/shell/app/nimbra_app.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QThread>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/shell/base/about_dlg.h"
#include "client/shell/base/fonts.h"
#include "client/shell/base/server_list.h"
#include "client/shell/base/tab_ctrl.h"
#include "client/shell/commands/command_inputs.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/frame/event_toolbar_base.h"
#include "client/shell/frame/main_frame.h"
#include "client/shell/frame/status_bar.h"
#include "client/shell/login_dialog.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/switch_db_dialog.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/message_box.h"
#include "common/time/date_time.h"
#include "common/wire/backend.h"
#include "messages/session/logon_messages.h"
#include "model/fields/field_definition.h"
#include "model/items/security.h"
#include "model/lookup/nb_lookup.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"

namespace {

// The first application object built claims this pointer and only its own destructor clears it; a
// second object built meanwhile changes nothing. It is null before and after.
CNimbraApp* g_pNimbraApp = nullptr;
// The splash shows once per process.
bool g_bSplashDue = true;

constexpr char kHelpIndex[] = "topics.html";
// A forced logoff waits this long for nested loops to end.
constexpr int kForcedLogoffRetryMs = 20;

}  // namespace

CNimbraApp::CNimbraApp() : CHVWinAppBase("Nimbra Pro Client") {
    if (g_pNimbraApp == nullptr) {
        g_pNimbraApp = this;
    }
    m_commandHandler.SetApp(this, &GetBackend());
    m_blinkTimer.setInterval(kTrayBlinkMs);
    // OnIdle is driven by this timer, not by an idle event loop. The timer starts as the last step
    // of InitInstance and is stopped first in ExitInstance.
    QObject::connect(&m_blinkTimer, &QTimer::timeout, this, [this] { OnIdle(); });
}

CNimbraApp::~CNimbraApp() {
    if (m_pDBDoc != nullptr) {
        // The project closes while the frame, if there still is one, exists, so that DropDocument
        // can empty and hide the events toolbar.
        CloseProject();
    }
    m_pFrame.reset();
    if (g_pNimbraApp == this) {
        g_pNimbraApp = nullptr;
    }
}

CNimbraApp* NBGetNimbraApp() {
    return g_pNimbraApp;
}

// ---- start-up and end ------------------------------------------------------

bool CNimbraApp::InitInstance() {
    CLocalOptions& options = GetPrefs().GetLocalOptions();
    // The order of the tests matters: with multiple instances allowed the guard is never asked, so
    // no lock is taken and the later Listen call returns false without opening a socket. When the
    // lock is held but its holder gives no answer, the start-up goes on.
    if (options.m_nMultipleInstances == 0 && m_instance.IsOtherInstanceRunning() &&
        m_instance.ActivateOtherInstance()) {
        return false;
    }
    // The tab control's font; its failure is not the start-up's.
    RegisterTabCtrl();
    CreateAppFonts(m_fonts);
    FindLexiconLanguages(GetModuleFolder(), m_spellLanguages);
    m_pFrame = std::make_unique<CMainFrame>(*this);
    if (!m_pFrame->Create()) {
        m_pFrame.reset();
        return false;
    }
    m_desktop.SetMainWindow(m_pFrame.get());
    m_desktop.SetTrayClick([this] {
        if (m_pFrame != nullptr) {
            m_pFrame->OnTrayIconClicked();
        }
    });
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                     [this](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) {
                             RemoveTrayIcon();
                         }
                     });
    if (g_bSplashDue) {
        g_bSplashDue = false;
        CAboutDlg::ShowSplash();
    }
    PlaceMainFrame();
    // Listening begins before the logon, whose modal dialog may stay open for long. A second start
    // in that time still gets its answer, and ActivateFrame raises the dialog above the frame.
    m_instance.Listen([this] { ActivateFrame(); });
    CNBString dateProblem;
    if (!CheckShortDateConfiguration(dateProblem)) {
        NBMessageBox(dateProblem);
    }
    // The result is not used: after a cancelled logon the client runs on without a project, and
    // the menus are built for that state.
    OpenProjectWithLogon(options.m_nAutoLogin != 0);
    RebuildProjectMenus();
    m_blinkTimer.start();
    return true;
}

int32_t CNimbraApp::ExitInstance() {
    m_blinkTimer.stop();
    RemoveTrayIcon();
    m_pFrame.reset();
    UnregisterTabCtrl();
    // The lock is given up last, so a client started during the shutdown does not take this one
    // for ended while its frame is still being destroyed.
    m_instance.Release();
    return 0;
}

// Ownership of the frame passes to the caller and m_pFrame is null from then on. The desktop
// services lose their pointer first, as this object no longer controls how long the frame lives.
std::unique_ptr<CMainFrame> CNimbraApp::DetachMainFrame() {
    m_desktop.SetMainWindow(nullptr);
    return std::move(m_pFrame);
}

void CNimbraApp::PlaceMainFrame() {
    std::string text;
    CGeneralPrefs& prefs = GetPrefs();
    int maximized = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // The value holds the maximized flag, left, top, width and height: "1 100 50 1200 800" is a
    // maximized frame whose normal rectangle is 1200 by 800 at 100, 50. With only four numbers
    // sscanf returns 4 and the value counts as missing.
    const bool read =
        prefs.GetStore().GetText(prefs.GetKeyPath(), kMainWindowPosValue, text) &&
        std::sscanf(text.c_str(), "%d %d %d %d %d", &maximized, &left, &top, &width, &height) == 5;
    const QRect rect(left, top, width, height);
    QRect work;
    // A short value or a rectangle off every screen shows the frame as a
    // missing one does.
    if (!read || width <= 0 || height <= 0 || !CMainFrame::GetMonitorWorkArea(rect, work)) {
        m_pFrame->showMaximized();
        return;
    }
    // The rectangle is set even for a frame that is then maximized, so that restoring it later
    // returns to the stored place.
    m_pFrame->setGeometry(rect);
    if (maximized == 1) {
        m_pFrame->showMaximized();
    } else {
        m_pFrame->show();
    }
}

bool CNimbraApp::SaveAllModified() {
    if (m_pFrame != nullptr) {
        // For a maximized frame this is the rectangle it would restore to, not the full screen,
        // which is what PlaceMainFrame expects back. Without a valid normal geometry the current
        // one is used.
        const QRect normal = m_pFrame->normalGeometry().isValid() ? m_pFrame->normalGeometry()
                                                                  : m_pFrame->geometry();
        char text[96];
        // The buffer has room for the longest values: five numbers of up to 11 characters, four
        // spaces and the terminator make 60 bytes.
        std::snprintf(text, sizeof text, "%d %d %d %d %d", m_pFrame->isMaximized() ? 1 : 0,
                      normal.left(), normal.top(), normal.width(), normal.height());
        CGeneralPrefs& prefs = GetPrefs();
        prefs.GetStore().SetText(prefs.GetKeyPath(), kMainWindowPosValue, text);
    }
    if (m_pDBDoc != nullptr) {
        CloseProject();
    }
    return true;
}

bool CNimbraApp::OnFrameClose() {
    if (m_pDBDoc != nullptr) {
        return m_pDBDoc->SaveWorkspace();
    }
    GetPrefs().Save();
    return true;
}

void CNimbraApp::ActivateFrame() {
    if (m_pFrame == nullptr) {
        return;
    }
    m_desktop.ActivateMainWindow();
    // A dialog the frame shows comes above it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

// ---- the project -----------------------------------------------------------

bool CNimbraApp::OpenProjectWithLogon(bool autoLogin) {
    CServerList servers;
    CLoginDialog logon(m_pFrame.get());
    logon.SetServerList(&servers);
    logon.SetPrefs(&GetPrefs());
    logon.SetBackend(&GetBackend());
    logon.SetAutoLogon(autoLogin ? 1 : 0);
    // A dialog that ends without OK can leave the backend connected, so the connection is closed
    // here. The message appears only when that fails, not for the cancel itself.
    if (logon.DoModal() != kIdOk) {
        if (GetBackend().IsConnected() && !GetBackend().Disconnect()) {
            NBMessageBox(kLogoffFailed);
        }
        return false;
    }
    InstallDocument(logon.TakeDocument());
    // OK alone is not success: InstallDocument ignores a null document, and the result then
    // depends on whether a project is open.
    return m_pDBDoc != nullptr;
}

void CNimbraApp::InstallDocument(std::unique_ptr<CDBDoc> document) {
    if (document == nullptr) {
        return;
    }
    // m_pDBDoc owns the document, while the base class and the command handler are given a plain
    // pointer to it. A change of document therefore has to update all three, as here and in
    // DropDocument.
    m_pDBDoc = std::move(document);
    SetDocument(m_pDBDoc.get());
    if (CSecurity* security = m_pDBDoc->GetSecurity()) {
        security->RegisterAsCurrent();
    }
    HandDocumentToCommands(m_pDBDoc.get());
    // Clearing both flags also disarms a forced logoff still waiting in the event queue:
    // RunForcedLogoff finds its flag false and leaves the new project alone.
    SetLogoffForced(false);
    m_bForcedLogoffQueued = false;
    m_pDBDoc->SetSpellLanguages(&m_spellLanguages);
    // The options hold no switch that hides the event commands.
    m_bShowEventCommands = true;
    if (m_pFrame != nullptr) {
        m_pFrame->GetStatusBar()->SetIdleText(CNBStatusBar::kIdleText);
        m_pFrame->UpdateFrameTitle();
        SetEventToolbarWorkflow(m_pDBDoc->GetWorkflow(), false);
        m_pFrame->ScheduleCommandUpdate();
    }
}

// The security object is reached through the document, so the two are always handed over together;
// a null document clears both.
void CNimbraApp::HandDocumentToCommands(CDBDoc* document) {
    m_commandHandler.SetDocument(document);
    m_commandHandler.SetSecurity(document != nullptr ? document->GetSecurity() : nullptr);
}

void CNimbraApp::DropDocument() {
    // The plain pointers are cleared before the document is destroyed, so neither the handler nor
    // the base class is left with a dangling one. A second call is harmless, which matters because
    // CloseProject gets here twice, the second time through ClearProjectState.
    HandDocumentToCommands(nullptr);
    SetDocument(nullptr);
    // The events toolbar's buttons name the document's workflow, which goes
    // with the document.
    if (m_pDBDoc != nullptr && m_pFrame != nullptr) {
        SetEventToolbarWorkflow(nullptr, false);
        m_pFrame->GetEventToolbar()->hide();
    }
    m_pDBDoc.reset();
}

void CNimbraApp::ClearProjectState() {
    DropDocument();
    GetPrefs().ClearStoredLogin();
    if (m_pFrame != nullptr) {
        m_pFrame->UpdateFrameTitle();
        m_pFrame->ScheduleCommandUpdate();
    }
}

bool CNimbraApp::CloseProject() {
    if (m_pDBDoc == nullptr) {
        if (m_pFrame != nullptr) {
            m_pFrame->UpdateFrameTitle();
        }
        return false;
    }
    // SaveWorkspace can refuse, and then nothing has been changed yet: the project stays open and
    // the session stays logged on. False is also the answer when no project is open, so callers
    // test m_pDBDoc beforehand.
    if (!m_pDBDoc->SaveWorkspace()) {
        return false;
    }
    // The document goes before the logoff, as the session it names ends.
    DropDocument();
    LogoffServer();
    ClearProjectState();
    return true;
}

void CNimbraApp::ForceLogoff() {
    if (m_bForcedLogoffQueued) {
        return;
    }
    // Further calls do nothing until RunForcedLogoff has finished or a new document is installed.
    m_bForcedLogoffQueued = true;
    // Whoever returns from a rejected dialog finds the flag and goes no
    // further; the next logon clears it.
    SetLogoffForced(true);
    // The dialogs above the frame end first; their loops return to the main
    // one, where the logoff runs.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (dialog == nullptr) {
            break;
        }
        dialog->reject();
        // A dialog may override reject() and stay open. Hiding it ends its turn as the active
        // modal window; otherwise this loop would meet the same dialog again and never end.
        if (QApplication::activeModalWidget() == dialog) {
            dialog->hide();
        }
    }
    QMetaObject::invokeMethod(
        this, [this] { RunForcedLogoff(); }, Qt::QueuedConnection);
}

void CNimbraApp::RunForcedLogoff() {
    if (!m_bForcedLogoffQueued) {
        return;
    }
    // Level 1 is the main event loop alone. At level 2 or more a nested loop is still unwinding,
    // and the code that started it may yet use the document that is destroyed below, so the call
    // is repeated every 20 ms until only the main loop is left.
    if (QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(kForcedLogoffRetryMs, this, [this] { RunForcedLogoff(); });
        return;
    }
    // The windows close first: one holding typed text asks about it, which
    // a wait cursor would belie.
    const bool closed = m_pDBDoc != nullptr && m_pDBDoc->SaveWorkspace();
    BeginBusy();
    if (closed) {
        DropDocument();
        CNBBackendServer& backend = GetBackend();
        if (backend.IsConnected()) {
            CNBRequestLogoff logoff;
            std::unique_ptr<CNBRequest> answer;
            // The result of the logoff request is not looked at: the connection is closed whether
            // or not the server answered.
            backend.TransactDefault(&logoff, answer);
            backend.Disconnect();
        }
        ClearProjectState();
    } else if (m_pFrame != nullptr) {
        m_pFrame->UpdateFrameTitle();
    }
    RebuildProjectMenus();
    EndBusy();
    m_bForcedLogoffQueued = false;
}

// ---- the frame's hooks -----------------------------------------------------

void CNimbraApp::SetMainFrameTimer(int32_t intervalMs) {
    if (m_pFrame != nullptr) {
        m_pFrame->SetTimer(CMainFrame::kFrameTimer, intervalMs);
    }
}

void CNimbraApp::SetStatusPaneText(int32_t pane, const char* text) {
    if (m_pFrame != nullptr) {
        m_pFrame->GetStatusBar()->SetPaneText(pane, text);
    }
}

void CNimbraApp::SetIdleStatusText(const char* text) {
    if (m_pFrame != nullptr) {
        m_pFrame->GetStatusBar()->SetIdleText(text);
        m_pFrame->GetStatusBar()->SetPaneText(0, text);
    }
}

void CNimbraApp::SetEventToolbarWorkflow(const CDefectWorkflow* workflow, bool show) {
    if (m_pFrame == nullptr) {
        return;
    }
    QToolBar* bar = m_pFrame->GetEventToolbar();
    if (auto* events = dynamic_cast<CNBEventToolbarBase*>(bar)) {
        events->RebuildButtons(workflow);
    }
    m_pFrame->RefitControlBar(bar);
    // An empty bar is not shown even on request. A false "show" does not hide a visible bar
    // either, which is why DropDocument hides it itself.
    if (show && !bar->actions().isEmpty()) {
        bar->show();
    }
}

void CNimbraApp::ResetMainMenu() {
    RebuildProjectMenus();
}

void CNimbraApp::RebuildProjectMenus() {
    // Labels and field lists come with the lookups that ask for this.
    m_commandHandler.OnLookupsChanged();
    if (m_pFrame == nullptr) {
        return;
    }
    // The rebuilds take their old items out before adding new ones, so this can run any number of
    // times, and without a project it just removes them. RebuildFieldItemsMenu relies on the frame
    // test above, having none of its own.
    RebuildActivitiesMenu();
    RebuildFieldItemsMenu("C&ustom Field Items", kCmdCustomFieldItemBase, false);
    RebuildFieldItemsMenu("&Event Custom Field Items", kCmdEventFieldItemBase, true);
    m_pFrame->menuBar()->update();
    m_pFrame->ScheduleCommandUpdate();
}

CWindowManager* CNimbraApp::CreateWindowManager(CHVDoc& document) {
    return new CNBWindowManager(&document);
}

void CNimbraApp::RebuildActivitiesMenu(const CAdvDynamicArray* eventIds) {
    // The project's options change also when the frame has gone (at exit,
    // or the gallery's frame shown apart).
    if (m_pFrame == nullptr) {
        return;
    }
    QMenu* activities = m_pFrame->FindMainMenu("&Activities");
    if (activities == nullptr) {
        return;
    }
    CDBDoc::RemoveEventMenuItems(*activities);
    if (m_pDBDoc != nullptr) {
        m_pDBDoc->AddEventMenuItems(*activities, eventIds == nullptr && m_bShowEventCommands,
                                    eventIds, false, -1);
    }
}

std::vector<NBFieldItemCommand> NBCollectFieldItemCommands(const CNBLookup& lookup,
                                                           bool eventFields) {
    // These are the record ids a field may belong to: 0 alone for the defect's own fields, or the
    // ids of the active events. Without a workflow the event list stays empty and no field
    // matches.
    std::vector<int32_t> owners;
    if (!eventFields) {
        owners.push_back(0);
    } else if (const CWorkflow* workflow = lookup.GetWorkflow()) {
        const CEventDefinitionList* events = workflow->GetEventList();
        // Positions in these lists count from 1, so a list of three is read at 1, 2 and 3.
        for (uint32_t i = 1; events != nullptr && i <= events->GetCount(); ++i) {
            const CEventDefinition* event = events->GetAt(static_cast<int32_t>(i));
            if (event != nullptr && event->IsActive()) {
                owners.push_back(event->GetRecordID());
            }
        }
    }
    std::vector<NBFieldItemCommand> fields;
    const CNBFieldDefinitionList* definitions = lookup.GetFieldDefinitions();
    for (uint32_t i = 1; definitions != nullptr && i <= definitions->GetCount(); ++i) {
        const CNBFieldDefinition* definition = definitions->GetDefinitionAt(i);
        if (definition == nullptr || definition->GetEntityType() != kRecordKindDefect ||
            !definition->IsCustomField() || !definition->IsActive() ||
            definition->GetFieldType() != kFieldControlPopup ||
            std::find(owners.begin(), owners.end(), definition->GetEntityRID()) == owners.end()) {
            continue;
        }
        NBFieldItemCommand field;
        field.nFieldKey = definition->GetFieldKey();
        lookup.GetFieldName(kRecordKindDefect, field.nFieldKey, field.strLabel, false);
        fields.push_back(std::move(field));
    }
    // strcmp compares bytes, so capitals sort before small letters: "Zone" comes before "area".
    // Fields with equal labels keep the order of their definitions.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const NBFieldItemCommand& a, const NBFieldItemCommand& b) {
                         return std::strcmp(a.strLabel.GetText(), b.strLabel.GetText()) < 0;
                     });
    // The cut comes after the sort, so the last labels are the ones dropped. It keeps the command
    // ids inside the range that RebuildFieldItemsMenu clears for its menu.
    if (fields.size() > static_cast<size_t>(kMaxFieldItemCommands)) {
        fields.resize(kMaxFieldItemCommands);
    }
    return fields;
}

void CNimbraApp::RebuildFieldItemsMenu(const char* text, int32_t commandBase, bool eventFields) {
    QMenu* lists = m_pFrame->FindMainMenu("&Tools/Configure &List Values");
    if (lists == nullptr) {
        return;
    }
    const QString title = NBToQString(text);
    const QList<QAction*> actions = lists->actions();
    // The list is a copy, so removing actions from the menu does not disturb the loop. The old
    // submenu is found by its title, and the separator just above it was added along with it.
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions[i]->menu() == nullptr || actions[i]->text() != title) {
            continue;
        }
        if (i > 0 && actions[i - 1]->isSeparator()) {
            lists->removeAction(actions[i - 1]);
        }
        QMenu* old = actions[i]->menu();
        lists->removeAction(actions[i]);
        // The deletion waits for the event loop, so the old menu survives this call even if one of
        // its own items led here.
        old->deleteLater();
        break;
    }
    // Both field menus share this map, so only the ids of this one are erased, from base + 1 up to
    // and including base + kMaxFieldItemCommands. The base itself is never an item's id.
    for (auto entry = m_fieldItemCommands.begin(); entry != m_fieldItemCommands.end();) {
        entry = entry->first > commandBase && entry->first <= commandBase + kMaxFieldItemCommands
                    ? m_fieldItemCommands.erase(entry)
                    : std::next(entry);
    }
    const CNBLookup* lookup = m_pDBDoc != nullptr ? m_pDBDoc->GetLookup() : nullptr;
    if (lookup == nullptr) {
        return;
    }
    const std::vector<NBFieldItemCommand> fields = NBCollectFieldItemCommands(*lookup, eventFields);
    if (fields.empty()) {
        return;
    }
    lists->addSeparator();
    QMenu* items = lists->addMenu(title);
    // The frame's pass covers the table's commands; these items take their
    // states when their menu opens.
    // The n-th item is command base + n, as built below.
    QObject::connect(items, &QMenu::aboutToShow, m_pFrame.get(), [this, items, commandBase] {
        m_pFrame->UpdateItemStates(items->actions(), commandBase);
    });
    int32_t id = commandBase;
    for (const NBFieldItemCommand& field : fields) {
        ++id;
        // A label's "&" is no mnemonic.
        QAction* action = items->addAction(
            NBToQString(field.strLabel).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setProperty(kNBCommandProperty, id);
        // Ids follow the sorted order and are given out anew on each rebuild, so the same id can
        // later stand for another field. This map, not the id, tells which field is meant.
        m_fieldItemCommands[id] = field.nFieldKey;
        QObject::connect(action, &QAction::triggered, m_pFrame.get(),
                         [this, id] { m_pFrame->RouteCommand(id); });
    }
}

void CNimbraApp::WinHelp(const char* topic) {
    NBShowHelpTopic(NBToQString(topic != nullptr ? topic : kHelpIndex));
}

void CNimbraApp::ShowImportMessages(const CNBString& text) {
    if (const auto& messages = NBGetDialogEntries().m_importXMLMessages) {
        messages(text.GetText());
        return;
    }
    CHVWinAppBase::ShowImportMessages(text);
}

void CNimbraApp::BeginBusy() {
    m_commandHandler.BeginWaitCursor();
}

void CNimbraApp::EndBusy() {
    m_commandHandler.EndWaitCursor();
}

void CNimbraApp::OnIdle() {
    BlinkTrayIcon();
}

// ---- commands ------------------------------------------------------------

bool CNimbraApp::OnCommand(int32_t id) {
    // The handler has the first say on an id; false at the end means that neither it nor the
    // application took the command.
    if (m_pCommandHandler != nullptr && m_pCommandHandler->OnCommand(id)) {
        return true;
    }
    switch (id) {
        case kCmdConnectToServer:
            OnConnectToServer();
            return true;
        case kCmdSwitchProject:
            OnSwitchProject();
            return true;
        case kCmdLogoutAndDisconnect:
            OnLogoutAndDisconnect();
            return true;
        case kCmdAbout:
            OnAbout();
            return true;
        default:
            return false;
    }
}

bool CNimbraApp::OnUpdateCommand(int32_t id, CNBCommandRule& state) {
    // The order is the same as in OnCommand, so a command's state comes from the object that would
    // carry it out.
    if (m_pCommandHandler != nullptr && m_pCommandHandler->OnUpdateCommand(id, state)) {
        return true;
    }
    switch (id) {
        case kCmdConnectToServer:
        case kCmdAbout:
            return true;
        case kCmdSwitchProject:
            state.bEnabled = GetBackend().IsConnected();
            return true;
        case kCmdLogoutAndDisconnect:
            // A connection without a project is enough, since OnLogoutAndDisconnect can close that
            // too.
            state.bEnabled = m_pDBDoc != nullptr || GetBackend().IsConnected();
            return true;
        default:
            return false;
    }
}

void CNimbraApp::ReadCommandInputs(CNBCommandInputs& inputs) {
    inputs.bKnown = m_pCommandHandler == &m_commandHandler;
    inputs.pAppDocument = m_pDBDoc.get();
    inputs.bConnected = GetBackend().IsConnected();
    m_commandHandler.ReadInputs(inputs);
}

void CNimbraApp::OnConnectToServer() {
    if (m_pDBDoc != nullptr) {
        // The second button is the default, so a hasty Enter keeps the project. A "no" and a
        // refused CloseProject both end the command before a new logon starts.
        if (NBMessageBox(kCloseProjectQuestion, kMbYesNo | kMbDefButton2) != kIdYes ||
            !CloseProject()) {
            return;
        }
        if (GetBackend().IsConnected() && !GetBackend().Disconnect()) {
            NBMessageBox(kLogoutFailed, kMbOk | kMbIconExclamation);
            return;
        }
    }
    // Automatic logon applies to the start-up only; whoever picks this command gets to choose the
    // server.
    OpenProjectWithLogon(false);
    RebuildProjectMenus();
}

void CNimbraApp::OnSwitchProject() {
    CSwitchDBDialog dialog(m_pFrame.get());
    dialog.SetPrefs(&GetPrefs());
    dialog.SetBackend(&GetBackend());
    // There are three endings: OK installs the new document, a failure drops the connection, and a
    // plain cancel changes neither here. The title and menus are refreshed after all three.
    if (dialog.DoModal() == kIdOk) {
        InstallDocument(dialog.TakeDocument());
    } else if (dialog.HasFailed()) {
        GetBackend().Disconnect();
    }
    if (m_pFrame != nullptr) {
        m_pFrame->UpdateFrameTitle();
    }
    ResetMainMenu();
}

void CNimbraApp::OnLogoutAndDisconnect() {
    if (m_pDBDoc != nullptr) {
        if (NBMessageBox(kCloseServerQuestion, kMbYesNo) != kIdYes) {
            RebuildProjectMenus();
            return;
        }
        if (!CloseProject()) {
            return;
        }
    }
    // Without a project the command comes straight here and asks nothing. After CloseProject the
    // session is already logged off, and this ends a connection that is still open.
    if (GetBackend().IsConnected() && !GetBackend().Disconnect()) {
        NBMessageBox(kLogoffFailed);
    }
    RebuildProjectMenus();
}

void CNimbraApp::OnAbout() {
    CAboutDlg::ShowAbout(m_pFrame.get());
}
