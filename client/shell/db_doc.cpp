/*
 * Holds the open project for the client and carries requests between its windows and the server.
 * OpenDocument moves the parts of the logon answer into members, and later refreshes replace those
 * members whole or merge into them. Single records go through the cache: RetrieveItem stores what
 * arrives there instead of returning it. The lookup is given a raw pointer to the workflow that
 * the document owns, so whichever of the two is replaced, the link has to be set again. Changes
 * reach the windows through the window manager, after the document's own state is up to date.
 */
#include "client/shell/db_doc.h"

#include "client/shell/base/program_folders.h"
#include "client/shell/base/string_table.h"
#include "client/shell/client_cache.h"
#include "client/shell/lookup_merge.h"
#include "client/shell/manager/window_manager.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "common/time/date_time.h"
#include "common/wire/backend.h"
#include "messages/files/report_file_messages.h"
#include "messages/items/item_messages.h"
#include "messages/lookup/lookup_messages.h"
#include "messages/numbering/numbering_messages.h"
#include "messages/options/option_messages.h"
#include "messages/session/logon_messages.h"
#include "messages/settings/preference_messages.h"
#include "messages/spelling/spelling_messages.h"
#include "model/defects/defect.h"
#include "model/fields/field_security.h"
#include "model/filters/defect_filter.h"
#include "model/items/change_notification.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/items/security.h"
#include "model/links/link.h"
#include "model/links/link_manager.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/reports/data/report_data.h"
#include "model/reports/report.h"
#include "model/tasks/task.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"

namespace {

constexpr int32_t kKindProjectOptions = NBKindCode("dbop");
// Lookup change flags the main frame acts on.
constexpr int32_t kLookupFlagMainMenu = 0x80000;
// The lookup flags are single bits, so flags from several sources can be joined with "or" and
// tested apart: 0x82000 asks for the main menu and the project menus together.
constexpr int32_t kLookupFlagProjectMenus = 0x2000;
// What ApplyUserDisplaySettings tells the windows changed.
constexpr int32_t kLookupFlagAssignmentInState = 0x40000000;
constexpr int32_t kLookupFlagNameOrder = 0x20000000;
// The status CreateNewItem gives a new task.
constexpr int16_t kTaskStatusAssigned = 2;

// The settings' wire form, for telling whether two differ.
std::vector<uint8_t> SettingsBytes(const CUserDisplaySettings& settings) {
    CNBReqBuffer buffer;
    settings.WriteMembersToReqBuffer(buffer);
    const uint8_t* bytes = buffer.GetData();
    return std::vector<uint8_t>(bytes, bytes + buffer.GetLength());
}

}  // namespace

CDBDoc::CDBDoc() {
    m_pCache = std::make_unique<CNBCache>();
    m_pCache->SetDocument(this);
    // Mode 0 replaces the held options and answers null, so the dropped return value loses
    // nothing.
    m_pCache->SetProjectOptionsChangedHandler([this] { GetProjectOptions(0, nullptr, nullptr); });
    CHVWinAppBase* app = App();
    // There may be no application object, or it may answer null; the plain manager then steps in.
    // After construction m_pWindowManager is therefore set until the destructor, and the methods
    // below use it without a test.
    m_pWindowManager.reset(app != nullptr ? app->CreateWindowManager(*this) : nullptr);
    if (m_pWindowManager == nullptr) {
        m_pWindowManager = std::make_unique<CWindowManager>(this);
    }
    m_pSecurity = std::make_unique<CSecurity>();
    // Every rights test of the process reads this table while it lives.
    m_pSecurity->RegisterAsCurrent();
}

CDBDoc::~CDBDoc() {
    // The controller reads the document's settings while it closes.
    DestroySCCController();
    SetStatusText(kPaneUser, "");
    SetStatusText(kPaneFive, "");
    // The context is cleared only while it still points here, because another document may have
    // put itself there since. The application's document pointer below is handled the same way.
    if (NBGetControlContext() == this) {
        NBSetControlContext(nullptr);
    }
    // The engine lets go of the lexicons before their files are deleted.
    m_spelling.Close();
    if (CHVWinAppBase* app = App(); app != nullptr && app->GetDocument() == this) {
        app->SetDocument(nullptr);
    }
    // The order is spelled out instead of being left to the members' declaration order. The lookup
    // goes before the workflow because it was given the workflow's raw pointer.
    m_pCache.reset();
    m_pWindowManager.reset();
    m_pLookup.reset();
    m_pSecurity.reset();
    m_pUserSettings.reset();
    m_pProjectOptions.reset();
    m_pFindFilter.reset();
    m_pSCCProjectPaths.reset();
    m_pWorkflow.reset();
}

// All four required parts are tested before the first Release, so a refusal leaves the answer and
// the document as they were. The source-control paths, field security, workflow and the other two
// denied lists are not tested here and may be missing.
bool CDBDoc::OpenDocument(int32_t projectId, CNBRequestLogonResp& logon, CNBBackendServer* server) {
    // Without these the project's windows have nothing to stand on.
    if (!logon.m_lookup.IsOwned() || !logon.m_options.IsOwned() ||
        !logon.m_displaySettings.IsOwned() || !logon.m_deniedCommands.IsOwned()) {
        return false;
    }
    SetStatusText(kPaneMessage, "Loading project info...");
    m_projectID = projectId;
    m_userID = logon.m_nUserId;
    m_pServer = server;
    // The lookup and the options have to be in place before SetWorkflow below: it hands the
    // workflow to the lookup and reads kOptEnabledEventsOnly from the options. Called earlier, it
    // would skip the lookup and treat the toolbar as unrestricted.
    m_pLookup = logon.m_lookup.Release();
    m_pUserSettings = logon.m_displaySettings.Release();
    m_pProjectOptions = logon.m_options.Release();
    m_pSCCProjectPaths = logon.m_sccPaths.Release();
    SetUserSecurity(logon.m_deniedCommands.Release(), logon.m_deniedEvents.Release(),
                    logon.m_deniedGlobalRights.Release());
    m_pFieldSecurity = logon.m_fieldSecurity.Release();
    SetWorkflow(logon.m_workflow.Release());
    m_lexiconInfo = logon.m_lexicon;

    SetStatusText(kPaneMessage, "Ready");
    m_bConnectionLost = false;
    if (m_pServer != nullptr) {
        m_pServer->SetLoggedOutNoticed(false);
    }
    StartSpellChecking();
    // Set before the list window opens, so that controls created with the window can already reach
    // the project's lookup.
    NBSetControlContext(this);
    m_pWindowManager->OpenListWindowWithStatus();
    m_nextKeepAlive = Now() + static_cast<uint32_t>(m_keepAliveSeconds);
    m_bTimerActive = true;
    SetStatusText(kPaneMessage, "Ready");

    CNBString name;
    // A failed search and an empty name are treated alike; the pane then reads "Logged in as: <not
    // found>".
    if (!m_pLookup->GetUserName(name, m_userID) || name.IsEmpty()) {
        name = "<not found>";
    }
    CNBString pane("Logged in as: ");
    pane += name;
    SetStatusText(kPaneUser, pane.GetText());
    SetStatusText(kPaneFive, "");
    CreateLocalSCCController();
    return true;
}

// Gets the record from the server into the cache and returns nothing, so a caller learns of
// success by looking in the cache. Only edit mode asks for a lock.
void CDBDoc::RetrieveItem(int32_t kind, int32_t id, int32_t mode, CNBRetrieveExtra* extra) {
    CNBRequestGetItemToZaziz request;
    request.SetRecordKind(kind);
    request.SetRecordId(id);
    request.SetLock(mode == kItemModeEdit);
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
    // The cast gives null for a missing response as well as for one of another class. In those
    // cases, and for an answer flagged as an error or without a record, the cache and extra stay
    // untouched.
    auto* item = dynamic_cast<CNBRequestGetItemToZazizResp*>(response.get());
    if (item == nullptr || !item->m_item.IsOwned() || item->HasFlag(kMsgFlagError)) {
        return;
    }
    // The by-products are moved out only for a caller that passed a place for them; otherwise they
    // are deleted with the response.
    if (extra != nullptr && kind == kItemKindDefect) {
        extra->m_pLinkManager = item->m_linkManager.Release();
    }
    if (extra != nullptr && kind == kItemKindLink) {
        extra->m_pLinkedItems = item->m_linkedItems.Release();
    }
    m_pCache->StoreItem(kind, item->m_item.Release());
    if (kind == kItemKindCustomer && item->m_pRecordList != nullptr) {
        m_pCache->GetCustomerHistoryList().SetEntry(id, std::move(item->m_pRecordList));
    }
    // A user or customer may arrive together with its group, which goes into the cache as a record
    // of its own and spares a second request.
    if (kind == kItemKindUser || kind == kItemKindCustomer) {
        if (extra != nullptr) {
            extra->m_bNotLoggedOn = item->m_bNotLoggedOn;
        }
        if (std::unique_ptr<CUserGroup> group = item->m_userGroup.Release()) {
            m_pCache->StoreItem(kItemKindUserGroup, std::move(group));
        }
    }
    if (mode == kItemModeEdit) {
        // The earlier entry is dropped first, even when this answer brings no lock, so that a lock
        // from a former edit is not taken for the present one.
        ForgetLock(id, kind);
        if (std::unique_ptr<CRecordLock> lock = item->m_recordLock.Release()) {
            m_pCache->GetRecordLockList().Append(std::move(lock));
        }
    }
}

bool CDBDoc::SaveItem(int32_t kind, CItemToZaziz* record, bool ownsRecord, bool settingsEditable,
                      const char* text) {
    // Taking ownership before any test means that a record passed with ownsRecord is deleted on
    // each way out, whether the request succeeds or fails. Without ownsRecord it is only lent to
    // the request and stays the caller's.
    std::unique_ptr<CItemToZaziz> owned(ownsRecord ? record : nullptr);
    if (record == nullptr) {
        return false;
    }
    CNBRequestSaveItemToZaziz request;
    request.m_nRecordKind = kind;
    if (owned != nullptr) {
        request.m_item.Own(std::move(owned));
    } else {
        request.m_item.Lend(record);
    }
    // settingsEditable and text count only for these two kinds and are ignored for others. A null
    // text is sent as an empty one.
    if (kind == kItemKindUser || kind == kItemKindCustomer) {
        request.m_bCheckOtherSessions = settingsEditable;
        request.m_strFormerLoginName = text != nullptr ? text : "";
    }
    std::unique_ptr<CNBRequest> response;
    return SendRequest(&request, response);
}

// Passing a place for the lock is itself the request to lock; a null pointer means the settings
// are only read. On failure the caller's lock is left as it was.
std::unique_ptr<CUserDisplaySettings> CDBDoc::GetDisplaySettings(
    int32_t userId, std::unique_ptr<CRecordLock>* lock) {
    CNBRequestGetDisplaySettings request;
    request.m_nUserId = userId;
    request.m_bLock = lock != nullptr;
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
    auto* answer = dynamic_cast<CNBRequestGetDisplaySettingsResp*>(response.get());
    if (answer == nullptr || answer->HasFlag(kMsgFlagError)) {
        return nullptr;
    }
    if (lock != nullptr) {
        *lock = answer->m_recordLock.Release();
    }
    return answer->m_displaySettings.Release();
}

namespace {

// Kind 0 sends the whole settings, another kind just the attributes of that kind's list window.
// When there are no settings, or none for the kind, nothing is sent and the answer is false.
bool SendUserDisplaySettings(CDBDoc& document, CUserDisplaySettings* settings, int32_t kind,
                             bool quiet) {
    if (settings == nullptr) {
        return false;
    }
    CNBRequestSaveDisplaySettings request;
    request.m_nRecordKind = kind;
    if (kind == 0) {
        request.m_displaySettings.Lend(settings);
    } else if (const CListWindowAttribute* window = settings->GetListWindowAttribute(kind)) {
        request.m_listWindow.Lend(window);
    } else {
        return false;
    }
    std::unique_ptr<CNBRequest> response;
    return document.SendRequest(&request, response, {}, 0, quiet);
}

}  // namespace

bool CDBDoc::SaveDisplaySettings(int32_t kind) {
    return SendUserDisplaySettings(*this, m_pUserSettings.get(), kind, false);
}

bool CDBDoc::SaveDisplaySettingsQuietly(int32_t kind) {
    if (m_pServer == nullptr || !m_pServer->IsConnected() || IsConnectionLost()) {
        return false;
    }
    return SendUserDisplaySettings(*this, m_pUserSettings.get(), kind, true);
}

void CDBDoc::RefreshLookups(bool merge, int32_t changeFlags) {
    if (m_pServer == nullptr || !m_pServer->IsConnected()) {
        LabelMessageBoxFromResource(kStringNoConnection, kMbOk | kMbIconExclamation);
        return;
    }
    CNBRequestGetLookupObject request;
    request.SetChangesOnly(merge);
    std::unique_ptr<CNBRequest> response;
    // This goes straight to the back end instead of through SendRequest, so the failure has to be
    // reported here.
    const bool went = m_pServer->TransactDefault(&request, response);
    auto* answer = dynamic_cast<CNBRequestGetLookupObjectResp*>(response.get());
    if (!went || answer == nullptr || answer->HasFlag(kMsgFlagError)) {
        ReportBackendError();
        return;
    }
    CNBLookup* received = answer->GetLookup().GetOwned();
    if (received == nullptr) {
        return;
    }
    // The caller's flags and those carried in the received lookup's id are joined: 0x80000 from
    // the caller and 0x2000 from the id lead to both menu updates below.
    const int32_t flags = changeFlags | received->GetLookupId();
    if (merge && m_pLookup != nullptr) {
        // During a merge the received lookup still belongs to the answer and is deleted with it on
        // return. Only the other branch takes it over, and that deletes the lookup held before.
        MergeLookupIntoCache(m_pLookup.get(), received);
    } else {
        m_pLookup = answer->GetLookup().Release();
        // The new lookup names the project's workflow as the old one did.
        m_pLookup->SetWorkflow(m_pWorkflow.get());
    }
    if (CHVWinAppBase* app = App()) {
        if ((flags & kLookupFlagMainMenu) != 0) {
            app->ResetMainMenu();
        }
        if ((flags & kLookupFlagProjectMenus) != 0) {
            app->RebuildProjectMenus();
        }
    }
    m_pWindowManager->OnLookupsChanged(flags);
}

// Null stands for a failed request, an answer of another class and an answer without data alike.
std::unique_ptr<CNBReportData> CDBDoc::GetReportData(const CReport& report) {
    CNBRequestGetReportData request;
    request.SetReportId(report.GetRecordID());
    request.SetStyleSheetId(report.GetStyleSheet().GetRecordID());
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return nullptr;
    }
    auto* answer = dynamic_cast<CNBRequestGetReportDataResp*>(response.get());
    return answer != nullptr ? answer->GetReportData().Release() : nullptr;
}

void CDBDoc::OnChangeNotifications(const CChangeNotificationList& changes) {
    // Entries are numbered from 1. The first new assignment ends the search, so a batch with three
    // of them is announced once, not three times.
    for (int32_t i = 1; i <= changes.GetEntryCount(); ++i) {
        if (changes.GetAt(i)->GetChangeType() == kChangeNewlyAssigned) {
            AnnounceNewAssignment();
            return;
        }
    }
}

void CDBDoc::SetUserSecurity(std::unique_ptr<CAdvDynamicArray> deniedCommands,
                             std::unique_ptr<CAdvDynamicArray> deniedEvents,
                             std::unique_ptr<CAdvDynamicArray> deniedGlobalRights) {
    m_pSecurity->SetDeniedCommands(deniedCommands.get());
    m_pSecurity->SetDeniedEvents(deniedEvents.get());
    m_pSecurity->SetDeniedGlobalUserRights(deniedGlobalRights.get());
}

// Makes the record with its starting values and hands it to the caller without saving it or
// putting it in the cache. Kinds other than task and defect give null.
std::unique_ptr<CItemToZaziz> CDBDoc::CreateNewItem(int32_t kind) {
    if (kind == kItemKindTask) {
        auto task = std::make_unique<CTask>();
        task->SetType(CTask::kTypeReminder);
        task->SetStatus(kTaskStatusAssigned);
        task->SetAssignedByID(m_userID);
        task->SetAssignedToUserID(m_userID);
        CHVDate today;
        today.SetToday();
        task->SetAssignedDate(today);
        return task;
    }
    if (kind != kItemKindDefect) {
        return nullptr;
    }
    auto issue = std::make_unique<CDefect>();
    auto reportedBy = std::make_unique<CReportedByRecord>();
    if (const auto* user =
            dynamic_cast<const CUser*>(GetItem(kItemKindUser, m_userID, kItemModeView, nullptr))) {
        // The contact is the first of these that is not empty: the e-mail address, phone number 0,
        // phone number 1. When the person's own record can't be had, the reported-by record is
        // still added, just without a contact.
        CNBString contact;
        if (!user->GetEmailAddress(contact) || contact.IsEmpty()) {
            user->GetPhoneNumber(0, contact);
        }
        if (contact.IsEmpty()) {
            user->GetPhoneNumber(1, contact);
        }
        reportedBy->SetContact(contact.GetText());
    }
    issue->AddReportedByRecord(std::move(reportedBy), true);
    issue->ApplyFieldDefaults(m_pLookup.get(), m_userID, false);
    return issue;
}

const void* CDBDoc::GetKindObject(int32_t kind) {
    return kind == kItemKindDefect ? m_pWorkflow.get() : nullptr;
}

void CDBDoc::ApplyUserDisplaySettings(const CUserDisplaySettings& settings) {
    if (m_pUserSettings == nullptr) {
        m_pUserSettings = std::make_unique<CUserDisplaySettings>();
    }
    // Both this comparison and the two below need the old settings, so they come before CopyTo;
    // afterwards nothing would differ.
    const bool differ = SettingsBytes(settings) != SettingsBytes(*m_pUserSettings);
    int32_t changes = 0;
    if (settings.GetAssignmentInStatus() != m_pUserSettings->GetAssignmentInStatus()) {
        if (m_pLookup != nullptr) {
            m_pLookup->SetShowAssignmentInState(settings.GetAssignmentInStatus(),
                                                m_pFieldSecurity.get());
        }
        changes |= kLookupFlagAssignmentInState;
    }
    if (settings.GetNameOrder() != m_pUserSettings->GetNameOrder()) {
        if (m_pLookup != nullptr) {
            m_pLookup->SetNameFormat(settings.GetNameOrder());
        }
        changes |= kLookupFlagNameOrder;
    }
    settings.CopyTo(*m_pUserSettings);
    // The windows are told of any difference, even one without a flag. A new name order alone
    // sends 0x20000000, a change in some other written setting sends 0, and equal settings send
    // nothing.
    if (differ) {
        m_pWindowManager->OnLookupsChanged(changes);
        m_pWindowManager->OnDisplaySettingsChanged();
    }
}

std::unique_ptr<CNBDbOptions> CDBDoc::GetProjectOptions(int32_t mode,
                                                        std::unique_ptr<CRecordLock>* lock,
                                                        bool* flag) {
    CNBRequestGetNBDbOptions request;
    request.m_bLock = mode == 1;
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return nullptr;
    }
    auto* answer = dynamic_cast<CNBRequestGetNBDbOptionsResp*>(response.get());
    if (answer == nullptr || !answer->m_options.IsOwned()) {
        return nullptr;
    }
    // Each successful answer replaces the held options, whatever the mode. A pointer obtained
    // earlier from the const GetProjectOptions is dead from here on and has to be fetched again.
    m_pProjectOptions = answer->m_options.Release();
    if (flag != nullptr) {
        *flag = answer->m_bRelationalDatabase;
    }
    if (mode != 1) {
        return nullptr;
    }
    // The editor gets a clone, so its changes don't touch the options the rest of the client is
    // reading, and giving up the edit needs no undoing here.
    auto copy = std::make_unique<CNBDbOptions>();
    if (!m_pProjectOptions->Clone(*copy)) {
        return nullptr;
    }
    if (lock != nullptr) {
        *lock = answer->m_recordLock.Release();
    }
    return copy;
}

// The options are lent for the request and stay the caller's. The held m_pProjectOptions is not
// changed here; only the lookup's version order follows at once, and only after the server has
// accepted the save.
bool CDBDoc::SaveProjectOptions(const CNBDbOptions& options, bool fetchChangesNow) {
    CNBRequestSaveNBDbOptions request;
    request.m_options.Lend(&options);
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return false;
    }
    // While a check for changes is already running, another is not started from inside it.
    // Otherwise the waiting notifications are fetched now or left to the timer, as the caller
    // chose.
    if (!m_bCheckingChanges && response->HasFlag(kMsgFlagNotificationsWaiting)) {
        if (fetchChangesNow) {
            CheckForChanges();
        } else {
            StartTimer();
        }
    }
    if (m_pLookup != nullptr) {
        m_pLookup->SetNaturalVersionOrder(options.GetFlag(kOptVersionSortAdvanced));
    }
    return true;
}

void CDBDoc::SetWorkflow(std::unique_ptr<CDefectWorkflow> workflow) {
    // The assignment deletes the old workflow while the lookup and the toolbar may still hold its
    // raw pointer. Both are given the new one, which may be null, before anything else is
    // notified.
    m_pWorkflow = std::move(workflow);
    if (m_pLookup != nullptr) {
        m_pLookup->SetWorkflow(m_pWorkflow.get());
    }
    // With only the enterable events shown, the active window's update
    // shows the toolbar when it has something to offer.
    if (CHVWinAppBase* app = App()) {
        const bool restricted =
            m_pProjectOptions != nullptr && m_pProjectOptions->GetFlag(kOptEnabledEventsOnly);
        app->SetEventToolbarWorkflow(m_pWorkflow.get(), !restricted);
    }
    // Sent last, so that windows redrawing in response already find the new workflow in the lookup
    // and the toolbar. The entry names no single record but all of the project options kind.
    CChangeNotificationList changes;
    changes.AddNotification(CChangeNotification::kAllRecords, kKindProjectOptions,
                            kChangeProjectOptionsToo);
    m_pWindowManager->OnChangeNotifications(changes);
}

void CDBDoc::PerformServerImport() {
    CNBRequestPerformServerImport request;
    std::unique_ptr<CNBRequest> response;
    // The outcome is not passed on; a caller can't tell from here whether the import ran.
    SendRequest(&request, response);
}

bool CDBDoc::AddWordsToUserLexicon(const CLexiconWordList& words) {
    CNBRequestAddWordsToUserLexicon request;
    request.m_words = words;
    std::unique_ptr<CNBRequest> response;
    return SendRequest(&request, response);
}

void CDBDoc::AnnounceNewAssignment() {
    CHVWinAppBase* app = App();
    if (app == nullptr) {
        return;
    }
    // A person working in another program gets the application's notification, one already in this
    // program only the sound.
    if (app->IsAppInBackground()) {
        app->NotifyNewAssignment();
    } else {
        app->PlayNewAssignmentSound();
    }
}

std::string CDBDoc::GetTempFolder() const {
    // Without an application object the folder comes from the shared helper, so the method also
    // works in a process that has none. GetProgramFolder falls back the same way.
    CHVWinAppBase* app = App();
    return app != nullptr ? app->GetTempFolder() : NBGetPrivateTempFolder();
}

std::string CDBDoc::GetProgramFolder() const {
    CHVWinAppBase* app = App();
    return app != nullptr ? app->GetModuleFolder() : NBGetModuleFolder();
}
