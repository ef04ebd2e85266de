/*
 * Plays the desktop application without a screen: a logon connects, checks the project list, logs
 * on and hands the resulting document over, while overridden hooks write down calls instead of
 * showing anything. The client owns the one open document, and m_pWindows merely points at the
 * window manager made for it, so InstallDocument and DropDocument change the two together. Closing
 * and forced logoff first ask the document to save its workspace and drop it only if that
 * succeeds. A failed logon returns false and leaves its reason in m_strFailure.
 */
#include "tests/support/headless_client.h"

#include <filesystem>
#include <fstream>

#include "client/shell/db_doc.h"
#include "client/shell/logon_steps.h"
#include "common/adv_dynamic_array.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/session/logon_messages.h"
#include "platform/registry/key_store.h"

namespace {

constexpr char kClientKey[] = "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client";
constexpr int16_t kDesktopClient = 1;
constexpr int32_t kProjectListTimeout = 10;

std::string KindLetters(int32_t kind) {
    std::string letters;
    // The highest byte comes first: 0x41424344 gives "ABCD".
    for (int shift = 24; shift >= 0; shift -= 8) {
        letters.push_back(static_cast<char>((static_cast<uint32_t>(kind) >> shift) & 0xFF));
    }
    return letters;
}

}  // namespace

void CNBRecordingWindowManager::OnChangeNotifications(const CChangeNotificationList& changes) {
    // Entries count from 1, so the last index equals GetEntryCount, and an empty list adds
    // nothing.
    for (int32_t i = 1; i <= changes.GetEntryCount(); ++i) {
        const CChangeNotification& notice = *changes.GetAt(i);
        m_notices.push_back(KindLetters(notice.GetRecordKind()) + " " +
                            std::to_string(notice.GetRecordId()) + " " +
                            std::to_string(notice.GetChangeType()));
    }
}

void CNBRecordingWindowManager::OpenItemWindow(int32_t kind, int32_t mode, CItemToZaziz* record,
                                               const CAdvDynamicArray* ids, int32_t position,
                                               bool ownsIds, CNBRetrieveExtra* extra) {
    (void)position, (void)extra;
    // Just the pointer is kept, so a test may follow m_pRecord no longer than the record lives.
    m_openedItems.push_back({kind, mode, record});
    // A window would have taken the list.
    if (ownsIds) {
        delete ids;
    }
}

CNBHeadlessClient::CNBHeadlessClient(const std::string& prefsFolder)
    : CHVWinAppBase("Nimbra", CNBKeyStore(NBRegHive::kUser, prefsFolder), kClientKey),
      m_strProgramFolder(prefsFolder + "/program/") {
    std::error_code ignored;
    // The folder has to exist before the next line, because ofstream creates no folders.
    std::filesystem::create_directories(m_strProgramFolder + "lexicons", ignored);
    std::ofstream(m_strProgramFolder + "lexicons/" + kAmericanLexicon) << kDictionary << "\n";
}

CNBHeadlessClient::~CNBHeadlessClient() {
    DropDocument();
}

CWindowManager* CNBHeadlessClient::CreateWindowManager(CHVDoc& document) {
    // A second document overwrites m_pWindows here while the first may still be open, which is why
    // InstallDocument saves the value before it drops the old document.
    m_pWindows = new CNBRecordingWindowManager(&document);
    return m_pWindows;
}

bool CNBHeadlessClient::Fail(const std::string& step) {
    // Reads the backend's current status, so call it right after the step that failed. The
    // constant false lets a caller return the result directly.
    CNBString text;
    GetBackend().GetStatusText(text);
    m_strFailure =
        step + ": status " + std::to_string(GetBackend().GetStatus()) + " " + text.GetText();
    return false;
}

bool CNBHeadlessClient::ConnectAndLogOn(int32_t port, const std::string& user,
                                        const std::string& password, int32_t projectId) {
    m_strFailure.clear();
    CNBBackendServer& backend = GetBackend();
    // A connection that is still open is reused, and port is then ignored.
    if (!backend.IsConnected() && !backend.Connect("127.0.0.1", port)) {
        return Fail("connect");
    }
    CNBRequestConnect connect;
    connect.SetClientKind(kDesktopClient);
    std::unique_ptr<CNBRequest> answer;
    if (!backend.Transact(&connect, answer, kProjectListTimeout)) {
        return Fail("project list");
    }
    auto* projects = dynamic_cast<CNBRequestConnectResp*>(answer.get());
    // FindIndexById gives 0 for an id that is not listed. An answer of another type casts to null
    // and ends here too.
    if (projects == nullptr || projects->GetList().FindIndexById(projectId) == 0) {
        m_strFailure = "the server does not list project " + std::to_string(projectId);
        return false;
    }
    CNBRequestLogon logon;
    logon.m_nProjectId = projectId;
    logon.m_strUserName = user.c_str();
    logon.m_strPassword = password.c_str();
    if (!backend.TransactDefault(&logon, answer)) {
        return Fail("logon");
    }
    auto* logged = dynamic_cast<CNBRequestLogonResp*>(answer.get());
    if (logged == nullptr) {
        return Fail("logon answer");
    }
    backend.SetSessionId(answer->GetSessionId());
    // Until here a failure leaves the previous document open; from here on it is gone, even if the
    // new one does not open.
    DropDocument();
    std::unique_ptr<CDBDoc> document = NBOpenLoggedOnProject(projectId, *logged, backend);
    if (document == nullptr) {
        // The failed document may have created its window manager already, so the pointer is
        // cleared with it.
        m_pWindows = nullptr;
        m_strFailure = CDBDoc::kIncompleteLogon;
        return false;
    }
    // logged points into answer, which therefore has to stay untouched until this call is done.
    NBRememberLogon(GetPrefs(), user.c_str(), password.c_str(), projectId,
                    logged->m_strProjectName);
    InstallDocument(std::move(document));
    return true;
}

void CNBHeadlessClient::InstallDocument(std::unique_ptr<CDBDoc> document) {
    // The new document made its window manager already.
    CNBRecordingWindowManager* windows = m_pWindows;
    DropDocument();
    m_pWindows = windows;
    m_pDocument = std::move(document);
    SetDocument(m_pDocument.get());
    SetLogoffForced(false);
    m_pDocument->StartTimer();
}

void CNBHeadlessClient::DropDocument() {
    // The base lets go of the document before it is destroyed, so it is not left with a dangling
    // pointer.
    SetDocument(nullptr);
    m_pDocument.reset();
    m_pWindows = nullptr;
}

bool CNBHeadlessClient::CloseProject() {
    // A refused save returns before anything is dropped, logged off or cleared.
    if (m_pDocument == nullptr || !m_pDocument->SaveWorkspace()) {
        return false;
    }
    DropDocument();
    LogoffServer();
    GetPrefs().ClearStoredLogin();
    return true;
}

void CNBHeadlessClient::ForceLogoff() {
    m_events.push_back("force logoff");
    BeginBusy();
    // Without a document, or when the save is refused, the connection and the stored login stay,
    // yet the menus are still rebuilt and the busy count is balanced.
    if (m_pDocument != nullptr && m_pDocument->SaveWorkspace()) {
        DropDocument();
        CNBBackendServer& backend = GetBackend();
        if (backend.IsConnected()) {
            CNBRequestLogoff logoff;
            std::unique_ptr<CNBRequest> answer;
            // The result is ignored: the connection is closed whether or not the logoff was
            // answered.
            backend.TransactDefault(&logoff, answer);
            backend.Disconnect();
        }
        GetPrefs().ClearStoredLogin();
    }
    RebuildProjectMenus();
    EndBusy();
}

void CNBHeadlessClient::BeginBusy() {
    ++m_nBusy;
    // The peak outlasts EndBusy: two nested calls leave m_nMostBusy at 2 after the depth is back
    // at 0.
    m_nMostBusy = std::max(m_nMostBusy, m_nBusy);
}

void CNBHeadlessClient::EndBusy() {
    --m_nBusy;
}

void CNBHeadlessClient::ShowImportMessages(const CNBString& text) {
    m_events.push_back(std::string("import messages: ") + text.GetText());
}
