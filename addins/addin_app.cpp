/*
 * Runs the add-in library's single application object: its start-up and end, its timer, the open
 * project and the server session. Commands from a host go through GetCommandDocument, which checks
 * connection and rights before the document acts. Logons of either kind end in ShowLogonDialog,
 * which hands the new document to InstallDocument. Closing goes the other way: the workspace is
 * saved, the document dropped, the logoff sent, and the connection closed as a separate step. A
 * forced logoff may take two passes, the first closing the windows and the second running from a
 * timer tick.
 */
#include "addins/addin_app.h"

#include <dlfcn.h>

#include <QApplication>

#include "addins/addin_doc.h"
#include "addins/addin_options.h"
#include "addins/addin_options_sheet.h"
#include "addins/addin_window_manager.h"
#include "addins/com/nb_com_module.h"
#include "client/scc/scc_entries.h"
#include "client/shell/base/about_dlg.h"
#include "client/shell/base/fonts.h"
#include "client/shell/base/qt_seams.h"
#include "client/shell/base/server_list.h"
#include "client/shell/base/tab_ctrl.h"
#include "client/shell/login_dialog.h"
#include "client/views/view_windows.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/message_box.h"
#include "common/wire/backend.h"
#include "messages/session/logon_messages.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user_base.h"

namespace nb_addin_app {

// Made by NBGetAddInsApp and deleted by NBDestroyAddInsApp; the destructor clears it as well.
CNBProAddInsApp* g_pApp = nullptr;

// The stored user is the session's when the lookup knows the logged-on
// user and its record, when it can be had, carries the stored name.
bool IsStoredUserLoggedOn(CDBDoc& document, const CNBString& userName) {
    const CNBLookup* lookup = document.GetLookup();
    const CUserBase* entry = lookup != nullptr ? lookup->FindUser(document.GetUserID()) : nullptr;
    if (entry == nullptr) {
        return false;
    }
    // Customers and users are separate item kinds, so the record has to be asked for under the
    // kind the lookup entry reports.
    const int32_t kind = entry->IsCustomer() ? kItemKindCustomer : kItemKindUser;
    const auto* record = dynamic_cast<const CUserBase*>(
        document.GetItem(kind, document.GetUserID(), kItemModeView, nullptr));
    return record == nullptr || record->GetLoginName().CompareString(userName, true) == 0;
}

}  // namespace nb_addin_app

using namespace nb_addin_app;

CNBProAddInsApp::CNBProAddInsApp()
    : CHVWinAppBase(nullptr), m_pOptions(std::make_unique<CAddInOptions>()) {
    m_timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTimerTick(); });
}

CNBProAddInsApp::~CNBProAddInsApp() {
    // The orderly close comes first, while the document can still save its workspace and a logoff
    // can be sent. If that is refused, DropDocument below removes the project anyway.
    if (m_pDBDoc != nullptr) {
        CloseProjectIfOpen(false);
    }
    // A window that stayed open keeps its document no longer than the
    // application it belongs to.
    DropDocument();
    ExitInstance();
    if (g_pApp == this) {
        g_pApp = nullptr;
    }
}

// ---- start-up and end ------------------------------------------------------

bool CNBProAddInsApp::InitInstance() {
    if (m_bInitialised) {
        return true;
    }
    m_bInitialised = true;
    // The client's record and list windows reach the window manager through
    // these tables, as in the client.
    NBRegisterClientWindows();
    NBRegisterSourceControlEntries();
    // Boxes show for real unless the program put its own seam in.
    if (NBGetMessageBoxSeam() == nullptr) {
        m_pBoxes = std::make_unique<CNBQtMessageBox>();
    }
    SubstituteResourceFaces();
    NBSetHelpFolder(QString::fromStdString(GetModuleFolder() + "help"));
    // The result is kept so that ExitInstance unregisters the control only when this call
    // registered it.
    m_bTabCtrlRegistered = RegisterTabCtrl() != 0;
    CreateAppFonts(m_fonts);
    LoadAddInOptions(*m_pOptions);
    StartTimer(kTimerMs);
    return true;
}

// Leaves the project alone: the destructor has closed or dropped it by the time it calls this. The
// flag makes a second call do nothing.
void CNBProAddInsApp::ExitInstance() {
    if (!m_bInitialised) {
        return;
    }
    m_bInitialised = false;
    StopTimer();
    m_pBoxes.reset();
    if (m_bTabCtrlRegistered) {
        UnregisterTabCtrl();
        m_bTabCtrlRegistered = false;
    }
    for (QFont& font : m_fonts) {
        font = QFont();
    }
    NBSetHelpFolder(QString());
}

// Asks the loader which file holds the code of NBGetAddInsApp, which is this library and not the
// host. A path such as /opt/tools/libx.so gives /opt/tools/, with the slash kept so that callers
// can append a name directly. A failed lookup or a path that is not absolute falls back to the
// base's answer.
std::string CNBProAddInsApp::GetModuleFolder() const {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&NBGetAddInsApp), &info) == 0 ||
        info.dli_fname == nullptr || info.dli_fname[0] != '/') {
        return CHVWinAppBase::GetModuleFolder();
    }
    std::string path(info.dli_fname);
    return path.substr(0, path.rfind('/') + 1);
}

// ---- the timer -------------------------------------------------------------

void CNBProAddInsApp::StartTimer(int32_t periodMs) {
    m_timer.start(periodMs);
}

void CNBProAddInsApp::StopTimer() {
    m_timer.stop();
}

void CNBProAddInsApp::OnTimerTick() {
    // A tick enters the library as a host's call does: on the apartment's
    // thread, and no exception reaches the host's event loop.
    NBComEntryVoid("AddInTimerProc", [this] {
        // Modal windows run their own event loop, so a tick can arrive inside another. Restoring
        // the earlier value, not false, keeps the outer tick marked as running when the inner one
        // ends.
        const bool outer = m_bInTimerTick;
        m_bInTimerTick = true;
        // A logoff a window forced waits here until its windows have closed.
        if (IsLogoffForced() && m_pDBDoc != nullptr) {
            ForceLogoff();
        } else {
            OnMainFrameTimer();
        }
        m_bInTimerTick = outer;
    });
}

// ---- the project -----------------------------------------------------------

CWindowManager* CNBProAddInsApp::CreateWindowManager(CHVDoc& document) {
    return new CNBAddInWindowManager(&document);
}

CDBDoc* CNBProAddInsApp::CreateProjectDocument() {
    return new CNBAddInDoc;
}

// Takes ownership of the document; the base only gets a plain pointer to it. A null document
// changes nothing, so a project already open stays.
void CNBProAddInsApp::InstallDocument(std::unique_ptr<CDBDoc> document) {
    if (document == nullptr) {
        return;
    }
    // A project left over from a lost connection goes first: the base never
    // names a document while it is being destroyed.
    DropDocument();
    m_pDBDoc = std::move(document);
    SetDocument(m_pDBDoc.get());
    if (CSecurity* security = m_pDBDoc->GetSecurity()) {
        security->RegisterAsCurrent();
    }
    // A request left from the previous session would otherwise make the next tick log the new
    // project off.
    SetLogoffForced(false);
}

void CNBProAddInsApp::DropDocument() {
    // The base's pointer is cleared before the document is destroyed, so nothing reaches a
    // half-destroyed document through it.
    SetDocument(nullptr);
    m_pDBDoc.reset();
}

bool CNBProAddInsApp::CloseProject() {
    return CloseProjectIfOpen(false);
}

// False means either that no project was open or that SaveWorkspace refused, so callers that must
// tell the two apart test m_pDBDoc first. On success the logoff has been requested but the
// connection is still up; disconnecting is left to the caller.
bool CNBProAddInsApp::CloseProjectIfOpen(bool showErrors) {
    if (m_pDBDoc == nullptr || !m_pDBDoc->SaveWorkspace()) {
        return false;
    }
    DropDocument();
    LogoffServer(showErrors);
    return true;
}

void CNBProAddInsApp::LogoffServer(bool showErrors) {
    CNBBackendServer& backend = GetBackend();
    if (!backend.IsConnected()) {
        return;
    }
    CNBRequestLogoff logoff;
    std::unique_ptr<CNBRequest> answer;
    if (backend.TransactDefault(&logoff, answer) && answer == nullptr && showErrors) {
        NBMessageBox(kUncleanLogoff);
    }
}

// Works in two passes. Outside a tick it only records the request and closes the windows;
// OnTimerTick then calls it again with m_bInTimerTick set, and the part below drops the project
// and disconnects.
void CNBProAddInsApp::ForceLogoff() {
    if (!m_bInTimerTick) {
        // Asked from inside a window or a request: the windows' runs end
        // now and the next tick logs off, once nothing of them is on the stack.
        SetLogoffForced(true);
        if (m_pDBDoc != nullptr && m_pDBDoc->GetWindowManager() != nullptr) {
            m_pDBDoc->GetWindowManager()->CloseAllWindows();
        }
        return;
    }
    // When the workspace cannot be saved the project stays, and as long as the forced flag is set
    // the next tick tries again.
    if (m_pDBDoc == nullptr || !m_pDBDoc->SaveWorkspace()) {
        return;
    }
    DropDocument();
    CNBBackendServer& backend = GetBackend();
    if (backend.IsConnected()) {
        CNBRequestLogoff logoff;
        std::unique_ptr<CNBRequest> answer;
        // The answer is not looked at, because the connection is closed next whatever it says.
        backend.TransactDefault(&logoff, answer);
        backend.Disconnect();
    }
}

void CNBProAddInsApp::Connect() {
    ConnectToProject();
}

void CNBProAddInsApp::ConnectToProject() {
    if (m_pDBDoc != nullptr) {
        // Answering no, or a project that will not close, leaves the current session as it was.
        if (NBMessageBox(kCloseProjectQuestion, kMbYesNo) != kIdYes || !CloseProjectIfOpen(true)) {
            return;
        }
        CNBBackendServer& backend = GetBackend();
        if (backend.IsConnected() && !backend.Disconnect()) {
            NBMessageBox(kLogoutFailed, kMbOk | kMbIconExclamation);
            return;
        }
    }
    ShowLogonDialog(GetPrefs().GetLocalOptions().m_nAutoLogin != 0);
}

// Shared by the Connect command and the stored logins. The dialog works on the application's own
// preferences and backend, so what it changes there outlasts it; the document it made is moved out
// before it goes out of scope.
void CNBProAddInsApp::ShowLogonDialog(bool autoLogon) {
    CServerList servers;
    CLoginDialog logon(nullptr);
    logon.SetServerList(&servers);
    logon.SetPrefs(&GetPrefs());
    logon.SetBackend(&GetBackend());
    logon.SetAutoLogon(autoLogon ? 1 : 0);
    if (logon.DoModal() == kIdOk) {
        InstallDocument(logon.TakeDocument());
        SetSignatureCaptured(false);
        return;
    }
    // Any result but OK gives up the connection, which the dialog may have opened before it was
    // cancelled. If a project is still held, the person is asked before it closes.
    DisconnectFromServer();
}

void CNBProAddInsApp::DisconnectFromServer() {
    if (m_pDBDoc != nullptr) {
        if (NBMessageBox(kCloseServerQuestion, kMbYesNo) != kIdYes || !CloseProjectIfOpen(true)) {
            return;
        }
    }
    CNBBackendServer& backend = GetBackend();
    if (backend.IsConnected() && !backend.Disconnect()) {
        NBMessageBox(kLogoffFailed, kMbOk | kMbIconExclamation);
    }
}

void CNBProAddInsApp::LoginWithStoredInfo(const CLoginInfo& login) {
    CServerList servers;
    const CServerEntry* entry = servers.FindByName(login.m_strServerName.GetText());
    CNBBackendServer& backend = GetBackend();
    if (entry != nullptr && backend.IsConnected()) {
        // The session counts as the stored one only when host, project and user all agree; the
        // same server with another project still means a new logon.
        const bool same = backend.GetHost().Equals(entry->m_strAddress) && m_pDBDoc != nullptr &&
                          m_pDBDoc->GetProjectID() == login.m_nProjectId &&
                          IsStoredUserLoggedOn(*m_pDBDoc, login.m_strUserName);
        // A project whose window stays open keeps its connection too.
        if (!same && (m_pDBDoc == nullptr || CloseProjectIfOpen(false))) {
            backend.Disconnect();
        }
    }
    // A connection that survived the step above stays in use, for example because the session
    // already matched or the project refused to close.
    if (backend.IsConnected()) {
        return;
    }
    CGeneralPrefs& prefs = GetPrefs();
    // The stored login reaches the dialog through these preferences, so they must be set before it
    // is shown.
    prefs.m_strLastServer = login.m_strServerName;
    prefs.SetStoredLogin(login.m_strUserName.GetText(), login.m_strPassword.GetText(),
                         login.m_nProjectId);
    ShowLogonDialog(true);
}

// Option 1 uses the default login for every workspace. Option 2 looks for a login tied to this
// workspace and, if there is none, follows m_nNoWSOption: 1 takes the default login, 2 closes the
// project and disconnects, and other values change nothing. Any other option leaves the session
// alone.
void CNBProAddInsApp::OnWorkspaceOpened(const char* workspacePath, int32_t workspaceType) {
    CAddInOptions& options = *m_pOptions;
    // Loaded afresh at each opening, so that the choice below follows the stored options and not
    // those read at start-up.
    LoadAddInOptions(options);
    switch (options.m_nWSOpenedOption) {
        case 1:
            LoginWithStoredInfo(options.m_defaultLogin);
            return;
        case 2:
            break;
        default:
            return;
    }
    if (const CWSSpecificLoginInfo* found = options.m_associations.FindWorkspaceLogin(
            workspacePath != nullptr ? workspacePath : "", workspaceType)) {
        LoginWithStoredInfo(*found);
        return;
    }
    if (options.m_nNoWSOption == 1) {
        LoginWithStoredInfo(options.m_defaultLogin);
    } else if (options.m_nNoWSOption == 2) {
        // The test for no project comes first because CloseProjectIfOpen also returns false then,
        // which would keep an idle connection open.
        if (m_pDBDoc == nullptr || CloseProjectIfOpen(false)) {
            CNBBackendServer& backend = GetBackend();
            if (backend.IsConnected()) {
                backend.Disconnect();
            }
        }
    }
}

// ---- the record commands ---------------------------------------------------

CDBDoc* CNBProAddInsApp::GetCommandDocument(std::initializer_list<int32_t> rights) {
    CDBDoc* document = GetConnectedDocument();
    if (document == nullptr) {
        return nullptr;
    }
    const CSecurity* security = document->GetSecurity();
    // One enabled right is enough: a list opens for a person holding any of its four, while adding
    // needs the single one named. Without a security object no right counts as held, and the
    // refusal is shown.
    for (const int32_t right : rights) {
        if (security != nullptr && security->IsCommandEnabled(right) != 0) {
            return document;
        }
    }
    NBMessageBox(kNoRights, kMbOk | kMbIconExclamation);
    return nullptr;
}

void CNBProAddInsApp::OpenDefectList() {
    if (CDBDoc* document = GetCommandDocument({1, 2, 3, 4})) {
        document->ShowDefectList();
    }
}

void CNBProAddInsApp::AddDefect() {
    if (CDBDoc* document = GetCommandDocument({1})) {
        document->NewDefect();
    }
}

void CNBProAddInsApp::OpenTaskList() {
    if (CDBDoc* document = GetCommandDocument({42, 43, 44, 45})) {
        document->ShowTaskList();
    }
}

void CNBProAddInsApp::AddTask() {
    if (CDBDoc* document = GetCommandDocument({42})) {
        document->NewTask();
    }
}

// ---- options and help ------------------------------------------------------

void CNBProAddInsApp::EditAddInOptions(const char* workspacePath, int32_t workspaceType) {
    // The lock across processes, the reload and the sheet are the editor's.
    NBRunAddInOptionsEditor(*m_pOptions, workspaceType,
                            workspacePath != nullptr ? workspacePath : "");
}

void CNBProAddInsApp::WinHelp(const char* topic) {
    NBShowHelpTopic(
        QString::fromLatin1(topic != nullptr && topic[0] != '\0' ? topic : kHelpIndexPage));
}

void CNBProAddInsApp::WinHelp(uint32_t data, const char* topic) {
    // Null makes the other overload fall back to the index page.
    WinHelp(data == kHelpIndexData ? nullptr : topic);
}

int32_t CNBProAddInsApp::GetProfileInt(const char* section, const char* entry,
                                       int32_t defaultValue) const {
    return NBGetAddInProfileInt(section, entry, defaultValue);
}

bool CNBProAddInsApp::WriteProfileInt(const char* section, const char* entry, int32_t value) {
    return NBWriteAddInProfileInt(section, entry, value);
}

// ---- the library's one application ----------------------------------------

CNBProAddInsApp* NBGetAddInsApp() {
    // A plain QCoreApplication is not enough, since the application makes fonts and windows. Null
    // is returned then, and a later call tries again.
    if (g_pApp == nullptr && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        // The pointer is set before InitInstance runs, so a call back into this function during
        // start-up finds this object and does not make a second one.
        g_pApp = new CNBProAddInsApp;
        g_pApp->InitInstance();
        // A host may end its QApplication with the library still loaded:
        // the project and its windows go first, while widgets can.
        qAddPostRoutine(NBDestroyAddInsApp);
    }
    return g_pApp;
}

CNBProAddInsApp* NBFindAddInsApp() {
    return g_pApp;
}

// Reached from the end of QApplication, from the library's unload or from a direct call. A
// repeated call is harmless because the pointer is null by then.
void NBDestroyAddInsApp() {
    if (g_pApp != nullptr) {
        // Without this, a QApplication that outlives the library would later call a routine whose
        // code is no longer mapped.
        qRemovePostRoutine(NBDestroyAddInsApp);
    }
    delete g_pApp;
    g_pApp = nullptr;
}

namespace nb_addin_app {

// The library's unload ends the application while its code is still mapped,
// so none of its Qt objects outlives the library.
__attribute__((destructor)) void DestroyAppAtUnload() {
    NBDestroyAddInsApp();
}

}  // namespace nb_addin_app

void ShowAddInAbout() {
    CAboutDlg::ShowAbout(nullptr);
}
