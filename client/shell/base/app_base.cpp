/*
 * Sets up the client's application object and runs its new-assignment notice, logoff and
 * keep-alive. Both constructors end in Construct, which applies the settings, starts the backend
 * and last of all publishes the object in g_pAppBase. The free functions at the end work through
 * that pointer and have a fallback for when it is null. Desktop effects go through the seam,
 * fetched anew in each method and possibly null. The tray methods share the shown flag, the
 * current icon and the time of the next blink.
 */
#include "client/shell/base/app_base.h"

#include "client/shell/base/desktop_seams.h"
#include "client/shell/base/field_labels.h"
#include "client/shell/base/program_folders.h"
#include "client/shell/base/string_table.h"
#include "client/shell/base/ui_utilities.h"
#include "client/widgets/message_box.h"
#include "common/registry/nb_registry.h"
#include "common/registry/program_keys.h"
#include "common/wire/backend.h"
#include "common/wire/socket.h"
#include "messages/message_registry.h"
#include "messages/session/logon_messages.h"
#include "model/users/display_settings.h"
#include "platform/process/heap_policy.h"

namespace {

// Not owned. The object constructed last wins, and a destructor clears the pointer only if it
// still points to itself: with A then B constructed, destroying A leaves B in place.
CHVWinAppBase* g_pAppBase = nullptr;
// Used only while there is no application object. A value set here is not carried over to one
// constructed later, which starts with its own flag false.
bool g_bLogoffForcedWithoutApp = false;

constexpr char kRegistryError[] =
    "There was an error reading the registry.  You must have registry read/write privileges to "
    "use this application.";
constexpr char kAssignedTip[] = "New Bug Assignment";
// Has to be shown through LabelMessageBox, which expands the label token in it.
constexpr char kActivateQuestion[] =
    "One or more %DFLP_L% have been assigned to you. Do you want to activate Nimbra?";

}  // namespace

CHVWinAppBase::CHVWinAppBase(const char* applicationName)
    : m_pBackend(std::make_unique<CNBBackendServer>(&GetClientMessageFactory())) {
    (void)applicationName;
    CNBRegistry settings(NBProgram::kClient);
    Construct(settings);
}

// m_prefs gets its own key store, built from the hive and folder of the one passed in. That
// happens in the initialiser list, before the body moves the store into the registry object.
CHVWinAppBase::CHVWinAppBase(const char* applicationName, CNBKeyStore store, std::string keyPath)
    : m_pBackend(std::make_unique<CNBBackendServer>(&GetClientMessageFactory())),
      m_prefs(CNBKeyStore(store.GetHive(), store.GetFolder()), keyPath) {
    (void)applicationName;
    CNBRegistry settings(keyPath.c_str(), std::move(store), false);
    Construct(settings);
}

void CHVWinAppBase::Construct(CNBRegistry& settings) {
    // A list answer's cells would otherwise go back to the system at each free.
    NBKeepClientHeapWarm();
    settings.Load();
    // Both Apply calls take their values from the settings object, so they have to follow its
    // Load.
    ApplyPasswordStoreKey(settings);
    ApplyWireSettings(settings);
    m_pBackend->Init(true);
    m_pBackend->GetSocket()->SetTempFolder(GetTempFolder().c_str());
    // A failed load does not stop construction: the user is told, the flag is set and the object
    // is still published. While this message is up, NBGetAppBase does not yet return this object.
    if (!m_prefs.Load()) {
        NBMessageBox(kRegistryError, kMbOk | kMbIconExclamation);
        m_bRegistryError = true;
    }
    m_bLogoffForced = false;
    g_pAppBase = this;
}

CHVWinAppBase::~CHVWinAppBase() {
    // The icon goes only if the desktop seam is still installed at this point, so the seam has to
    // outlive the application object.
    RemoveTrayIcon();
    if (g_pAppBase == this) {
        g_pAppBase = nullptr;
    }
}

void CHVWinAppBase::ShowImportMessages(const CNBString& text) {
    NBMessageBox(text, kMbOk | kMbIconExclamation);
}

std::string CHVWinAppBase::GetModuleFolder() const {
    return NBGetModuleFolder();
}

std::string CHVWinAppBase::GetTempFolder() const {
    return NBGetPrivateTempFolder();
}

bool CHVWinAppBase::IsAppInBackground() const {
    CNBDesktopSeam* desktop = NBGetDesktopSeam();
    // Without a desktop seam the application counts as being in the background.
    return desktop == nullptr || !desktop->IsMainWindowInForeground();
}

void CHVWinAppBase::PlayNewAssignmentSound() {
    const CUserDisplaySettings* settings =
        m_pDocument != nullptr ? m_pDocument->GetUserDisplaySettings() : nullptr;
    CNBDesktopSeam* desktop = NBGetDesktopSeam();
    if (settings != nullptr && settings->GetPlaySound() && desktop != nullptr) {
        desktop->PlaySoundResource(kSoundNewAssignment);
    }
}

void CHVWinAppBase::NotifyNewAssignment() {
    // While the icon is up, further assignments bring neither sound nor question. The flag is set
    // before the modal question below, so a call arriving during it returns here. Where no icon
    // could be added the flag stays false, and each call plays and asks again as the user's
    // settings allow.
    if (m_bTrayIconShown) {
        return;
    }
    CNBDesktopSeam* desktop = NBGetDesktopSeam();
    m_bTrayIconShown = desktop != nullptr && desktop->AddTrayIcon(kTrayIconAssigned, kAssignedTip);
    m_nNextBlinkTicks = TickCount60() + kTrayBlinkTicks;
    m_nTrayIcon = kTrayIconAssigned;
    const CUserDisplaySettings* settings =
        m_pDocument != nullptr ? m_pDocument->GetUserDisplaySettings() : nullptr;
    if (settings == nullptr) {
        return;
    }
    PlayNewAssignmentSound();
    if (!settings->GetShowDialog()) {
        return;
    }
    const int32_t answer =
        LabelMessageBox(kActivateQuestion, kMbYesNo | kMbIconExclamation | kMbSetForeground);
    if (desktop == nullptr) {
        return;
    }
    if (answer == kIdYes) {
        desktop->ActivateMainWindow();
    } else {
        desktop->RestorePreviousForeground();
    }
}

void CHVWinAppBase::RemoveTrayIcon() {
    CNBDesktopSeam* desktop = NBGetDesktopSeam();
    // The flag is cleared only when the seam reports the icon deleted, so after a failure a later
    // call tries again.
    if (m_bTrayIconShown && desktop != nullptr && desktop->DeleteTrayIcon()) {
        m_bTrayIconShown = false;
    }
}

void CHVWinAppBase::BlinkTrayIcon() {
    CNBDesktopSeam* desktop = NBGetDesktopSeam();
    const uint32_t now = TickCount60();
    // The difference is read as signed so that the comparison survives the counter's wrap at 2^32.
    // With now at 4294967280 and the next blink at 16, it is -32, not yet due, where a plain now <
    // next would call it due.
    if (!m_bTrayIconShown || desktop == nullptr ||
        static_cast<int32_t>(now - m_nNextBlinkTicks) < 0) {
        return;
    }
    m_nTrayIcon = m_nTrayIcon == kTrayIconAssigned ? kTrayIconAssignedBlink : kTrayIconAssigned;
    desktop->ChangeTrayIcon(m_nTrayIcon);
    // Counted from now and not from the missed time, so a late timer gives one blink and no burst
    // to catch up.
    m_nNextBlinkTicks = now + kTrayBlinkTicks;
}

void CHVWinAppBase::LogoffServer() {
    CNBBackendServer& backend = GetBackend();
    if (!backend.IsConnected()) {
        return;
    }
    BeginBusy();
    CNBRequestLogoff logoff;
    std::unique_ptr<CNBRequest> answer;
    // Only a completed exchange without an answer object is reported as unclean. When
    // TransactDefault returns false, nothing is shown here.
    if (backend.TransactDefault(&logoff, answer) && answer == nullptr) {
        NBMessageBox(kUncleanLogoff);
    }
    EndBusy();
}

CDBDoc* CHVWinAppBase::GetConnectedDocument() {
    if (m_pBackend != nullptr && m_pBackend->IsLoggedOn() && m_pDocument != nullptr) {
        m_pDocument->SendKeepAlive();
        // Sending the keep-alive can reveal that the connection is gone, so the logon is checked
        // again. In that case the result is null without the message below, and callers have to
        // test for it.
        return m_pBackend->IsLoggedOn() ? m_pDocument->GetProjectDocument() : nullptr;
    }
    NBMessageBox(kNotConnectedText, kMbOk | kMbIconExclamation);
    return nullptr;
}

void CHVWinAppBase::OnMainFrameTimer() {
    if (m_pDocument != nullptr) {
        // With a document open, its own timer does the work, and nothing is sent from here while
        // that timer is inactive. The backend is kept alive directly only when there is no
        // document.
        if (m_pDocument->IsTimerActive()) {
            m_pDocument->OnTimer();
        }
        return;
    }
    m_pBackend->KeepAlive();
}

CHVWinAppBase* NBGetAppBase() {
    return g_pAppBase;
}

void NBWinHelp(const char* topic) {
    if (g_pAppBase != nullptr) {
        g_pAppBase->WinHelp(topic);
    }
}

bool NBIsLogoffForced() {
    return g_pAppBase != nullptr ? g_pAppBase->IsLogoffForced() : g_bLogoffForcedWithoutApp;
}

void NBSetLogoffForced(bool forced) {
    if (g_pAppBase != nullptr) {
        g_pAppBase->SetLogoffForced(forced);
    } else {
        g_bLogoffForcedWithoutApp = forced;
    }
}

void ExpandFieldLabels(CNBString& text) {
    // ExpandDocFieldLabels has to accept a null document, which it gets when there is no
    // application object.
    ExpandDocFieldLabels(g_pAppBase != nullptr ? g_pAppBase->GetDocument() : nullptr, text);
}

int32_t LabelMessageBox(const char* text, uint32_t style, int32_t helpTopic) {
    // Expansion edits the text in place, so it works on a copy; a null text becomes an empty one.
    CNBString expanded(text != nullptr ? text : "");
    ExpandFieldLabels(expanded);
    return NBMessageBox(expanded, style, helpTopic);
}

int32_t LabelMessageBoxFromResource(int32_t stringId, uint32_t style, int32_t helpTopic) {
    const char* text = NBFindStringResource(stringId);
    if (text == nullptr) {
        CNBString missing;
        missing.Format(128, "Error loading string %d. Please report error to Halvorn Software.",
                       stringId);
        NBMessageBox(missing, kMbOk | kMbIconExclamation);
        // A missing string counts as a cancelled box, so a caller that acts only on Yes or OK does
        // nothing.
        return kIdCancel;
    }
    return LabelMessageBox(text, style, helpTopic);
}
