/*
 * Carries a client document's traffic with its server and passes the results to the record cache
 * and the window manager. Most requests go through SendRequest, which keeps the busy state,
 * reports failures and follows the flags on a good answer: changed lookups are refreshed and
 * waiting notices fetched. The frame's timer drives OnTimer, which sends a handshake when the
 * deadline has come. A lost connection is first only noted in m_bConnectionLost; the next timer
 * step then forces the logoff, which deletes the document.
 */
#include "client/shell/hv_doc.h"

#include <chrono>
#include <vector>

#include "client/shell/base/desktop_seams.h"
#include "client/shell/base/field_labels.h"
#include "client/shell/base/string_table.h"
#include "client/shell/client_cache.h"
#include "client/shell/manager/window_manager.h"
#include "client/shell/record_list_data.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "common/files/mem_file.h"
#include "common/req_buffer.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/session/logon_messages.h"
#include "messages/session/session_messages.h"
#include "model/fields/field_security.h"
#include "model/filters/defect_filter.h"
#include "model/items/change_notification.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/data/report_data.h"
#include "model/reports/report.h"
#include "model/users/display_settings.h"

namespace {

constexpr char kOpenNotImplemented[] =
    "CHVDoc::OpenDocument() should not be called.  Implement in derived class";
constexpr char kNotRetrieved[] = "Could not retrieve item from server";
constexpr char kTooManyItems[] =
    "The list window cannot be displayed because too many items were requested. Try selecting "
    "a different filter.";
// The server refused a list because too many items were asked for; the
// answer still carries what the list window shows.
constexpr uint8_t kStatusTooManyItems = 202;

// Steady time does not follow changes of the wall clock. Its starting point is arbitrary, so the
// value means something only beside another from the same clock.
uint32_t SteadySeconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

// A missing answer counts as an error, so callers can pass the pointer unchecked.
bool IsErrorResponse(const CNBRequest* response) {
    return response == nullptr || response->HasFlag(kMsgFlagError);
}

void ShowNoConnection() {
    LabelMessageBoxFromResource(kStringNoConnection, kMbOk | kMbIconExclamation);
}

}  // namespace

CHVDoc::CHVDoc() : m_clock(SteadySeconds) {}

CHVDoc::~CHVDoc() = default;

// The project and the server are kept even though the call fails; a derived class does the real
// opening.
bool CHVDoc::OpenDocument(int32_t projectId, CNBRequestLogonResp& logon, CNBBackendServer* server) {
    (void)logon;
    m_projectID = projectId;
    m_pServer = server;
    NBMessageBox(kOpenNotImplemented, kMbOk | kMbIconExclamation);
    return false;
}

uint32_t CHVDoc::Now() const {
    return m_clock();
}

const CHVLookup* CHVDoc::GetProjectLookup() const {
    return m_pLookup.get();
}

void CHVDoc::SetTimer(int32_t intervalMs) {
    if (CHVWinAppBase* app = App()) {
        app->SetMainFrameTimer(intervalMs);
    }
}

void CHVDoc::SetStatusText(int32_t pane, const char* text) {
    if (CHVWinAppBase* app = App()) {
        app->SetStatusPaneText(pane, text);
    }
}

// ---- the road to the server ----------------------------------------------

void CHVDoc::BeginBusy() {
    // Each level is passed on to the application, not just the first, so two begins need two ends.
    ++m_nBusy;
    if (CHVWinAppBase* app = App()) {
        app->BeginBusy();
    }
}

void CHVDoc::EndBusy() {
    // An unbalanced end must not take the count, or the cursor, below idle.
    if (m_nBusy == 0) {
        return;
    }
    --m_nBusy;
    if (CHVWinAppBase* app = App()) {
        app->EndBusy();
    }
}

// Gives -1 while there is no server.
int32_t CHVDoc::GetSessionID() const {
    return m_pServer != nullptr ? m_pServer->GetSessionId() : -1;
}

// The request and m_pServer must not be null; SendRequest has checked both. A handshake waits by
// its own time limit, other requests by the server's default. True does not yet mean success, as
// the answer may carry the error flag.
bool CHVDoc::Transact(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                      const NBProgressCallback& callback) {
    if (request->GetType() != kMsgTypeHandshake) {
        return m_pServer->TransactDefault(request, response, callback);
    }
    const bool answered =
        m_pServer->Transact(request, response, m_handshakeTimeoutSeconds, callback);
    if (!answered && response == nullptr && m_pServer->IsConnected()) {
        // A server that lets a handshake go unanswered is as good as gone;
        // keeping the socket would only let the session time out unseen.
        m_pServer->Disconnect();
    }
    return answered;
}

// True only for an answer without the error flag. After a failure the response may still hold the
// server's refusal, which GetRecordList reads; it is null when nothing was sent. With quiet set no
// failure is shown in a box, and the caller has just the result to go by.
bool CHVDoc::SendRequest(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                         const NBProgressCallback& callback, int32_t changeFlags, bool quiet) {
    response.reset();
    if (request == nullptr) {
        return false;
    }
    // The keep-alive handshake comes from the timer, not from something the user did, so it leaves
    // the busy state alone.
    const bool handshake = request->GetType() == kMsgTypeHandshake;
    if (!handshake) {
        BeginBusy();
    }
    bool ok = false;
    if (m_pServer == nullptr || !m_pServer->IsConnected()) {
        if (!quiet) {
            ShowNoConnection();
        }
    } else {
        // Hears of requests about to go out, not of those stopped for want of a connection.
        // CheckForChanges talks to the server directly and is not seen here.
        if (m_requestWatcher) {
            m_requestWatcher(request->GetType());
        }
        if (!Transact(request, response, callback) || IsErrorResponse(response.get())) {
            if (!quiet) {
                ReportBackendError();
            } else if (!m_pServer->IsLoggedOn()) {
                // Even a quiet request must record a lost logon, or the timer would not force the
                // logoff.
                NoteConnectionLost();
            }
        } else {
            ok = true;
            const int32_t flags = response->GetFlags();
            // One answer can carry both flags; the lookups are refreshed before the notices are
            // applied.
            if ((flags & kMsgFlagLookupsChanged) != 0) {
                RefreshLookups(true, changeFlags);
            }
            // Windows taking in notices may send requests whose answers carry this flag again.
            // Without the test CheckForChanges would be entered anew from within itself.
            if (!m_bCheckingChanges && (flags & kMsgFlagNotificationsWaiting) != 0) {
                CheckForChanges();
            }
        }
    }
    if (!handshake) {
        EndBusy();
    }
    return ok;
}

void CHVDoc::ReportBackendError() {
    if (m_pServer == nullptr) {
        return;
    }
    // A logout already noticed gets no box, just the flag and the status bar.
    if (!m_pServer->IsLoggedOn() && m_pServer->IsLoggedOutNoticed()) {
        NoteConnectionLost();
        return;
    }
    CNBString text;
    m_pServer->GetStatusText(text);
    ExpandFieldLabelsWith(m_pLookup.get(), text);
    // The status bar says so under the box already; the flag follows the
    // box, as the timer step it brings ends every dialog.
    const bool lost = !m_pServer->IsLoggedOn();
    if (lost) {
        ShowConnectionLost();
    }
    NBMessageBox(text, kMbOk | kMbIconExclamation);
    if (lost) {
        m_bConnectionLost = true;
    }
}

void CHVDoc::NoteConnectionLost() {
    // The logoff is left to OnTimer because callers such as SendRequest are still running in this
    // document, which the logoff deletes.
    m_bConnectionLost = true;
    ShowConnectionLost();
}

void CHVDoc::ShowConnectionLost() {
    // Changes the display alone and leaves m_bConnectionLost as it is; ReportBackendError relies
    // on that to show the loss before its box and set the flag after it.
    SetStatusText(kPaneUser, "");
    SetStatusText(kPaneFive, "");
    if (CHVWinAppBase* app = App()) {
        app->SetIdleStatusText(NBFindStringResource(kStringNoConnection));
    }
}

// ---- keep-alive ------------------------------------------------------------

void CHVDoc::StartTimer(int32_t stepMs) {
    // Due at once, so the first step sends a handshake if the server is free. SendKeepAlive then
    // changes the timer from this first interval to kTimerMs.
    m_nextKeepAlive = Now();
    SetTimer(stepMs);
}

void CHVDoc::OnTimer() {
    // False while a step runs and true again at its end; the logoff path returns without touching
    // it.
    m_bTimerActive = false;
    if (m_bConnectionLost) {
        // The forced logoff deletes this document: nothing may follow it.
        if (CHVWinAppBase* app = App()) {
            app->ForceLogoff();
        }
        return;
    }
    // With an interval of 60 and a deadline of 1060, a clock at 1000 waits, as 60 is not more than
    // 60, while one gone back to 900 is due, as 160 is. The first comparison also keeps the
    // unsigned subtraction from wrapping once the deadline has passed.
    const uint32_t now = Now();
    // A deadline further off than one interval means the clock went back:
    // the handshake is due rather than an interval's worth late.
    if (now >= m_nextKeepAlive ||
        m_nextKeepAlive - now > static_cast<uint32_t>(m_keepAliveSeconds)) {
        KeepAliveIfIdle();
    }
    m_bTimerActive = true;
}

void CHVDoc::KeepAliveIfIdle() {
    // Returning here leaves the deadline as it was, so the next timer step tries again.
    if (m_pServer == nullptr || !m_pServer->IsConnected() || m_pServer->IsBusy()) {
        return;
    }
    SendKeepAlive();
    m_nextKeepAlive = Now() + static_cast<uint32_t>(m_keepAliveSeconds);
}

void CHVDoc::SendKeepAlive() {
    CNBRequestHandshake handshake;
    std::unique_ptr<CNBRequest> response;
    // The result can be dropped: SendRequest reports a failure itself and has already followed the
    // answer's flags, which is how an idle client learns of waiting notices.
    SendRequest(&handshake, response);
    SetTimer(kTimerMs);
}

void CHVDoc::ResetKeepAliveDeadline() {
    // CheckForChanges ends with this, so asking for notices puts the next handshake off by a full
    // interval.
    m_nextKeepAlive = Now() + static_cast<uint32_t>(m_keepAliveSeconds);
}

// ---- change notices --------------------------------------------------------

void CHVDoc::CheckForChanges() {
    // Stays set until the notices are applied, which holds SendRequest back from starting another
    // check meanwhile.
    m_bCheckingChanges = true;
    if (m_pServer != nullptr && m_pServer->IsConnected()) {
        CNBRequestGetChangeNotifications request;
        std::unique_ptr<CNBRequest> response;
        const bool went = m_pServer->TransactDefault(&request, response);
        // The cast gives null for a missing answer, which the error test then catches, and for one
        // of another type, which is passed over without a message.
        auto* changes = dynamic_cast<CNBRequestGetChangeNotificationsResp*>(response.get());
        if (!went || IsErrorResponse(response.get())) {
            ReportBackendError();
        } else if (changes != nullptr && changes->GetNotifications() != nullptr &&
                   m_pCache != nullptr && m_pWindowManager != nullptr) {
            // A document being taken down has let go of both; a window that
            // closes then may still send a request.
            const CChangeNotificationList& list = *changes->GetNotifications();
            // The cache comes first, so that windows reading it for their update find the new
            // state; the document's own hook comes last.
            m_pCache->ApplyChangeNotifications(list);
            m_pWindowManager->OnChangeNotifications(list);
            OnChangeNotifications(list);
        }
    } else {
        ShowNoConnection();
    }
    m_bCheckingChanges = false;
    ResetKeepAliveDeadline();
}

// For derived classes, called once the cache and the windows have the changes; the base has
// nothing to do.
void CHVDoc::OnChangeNotifications(const CChangeNotificationList& changes) {
    (void)changes;
}

// ---- records and item windows ----------------------------------------------

CItemToZaziz* CHVDoc::GetItem(int32_t kind, int32_t id, int32_t mode, CNBRetrieveExtra* extra) {
    // Editing drops the cached copy and fetches the record anew, so the edit does not start from
    // an old state. Other modes take the cached record unless it has links, in which case it is
    // fetched again too. The pointer returned is the cache's, and null when no record is there
    // after the fetch.
    if (mode == kItemModeEdit) {
        m_pCache->RemoveItem(kind, id);
        RetrieveItem(kind, id, mode, extra);
    } else if (CItemToZaziz* cached = m_pCache->FindItem(kind, id)) {
        if (cached->HasLinks()) {
            m_pCache->RemoveItem(kind, id);
            RetrieveItem(kind, id, mode, extra);
        }
    } else {
        RetrieveItem(kind, id, mode, extra);
    }
    return m_pCache->FindItem(kind, id);
}

// Like the other record methods here, needs the document's cache to be in place.
CItemToZaziz* CHVDoc::FindCachedItem(int32_t kind, int32_t id) const {
    return m_pCache->FindItem(kind, id);
}

void CHVDoc::StoreCachedItem(int32_t kind, std::unique_ptr<CItemToZaziz> record) {
    if (record != nullptr) {
        m_pCache->StoreItem(kind, std::move(record));
    }
}

CImportExportTemplateList* CHVDoc::GetCachedTemplates(int32_t listCode) const {
    return m_pCache->GetTemplateList(listCode);
}

void CHVDoc::ForgetLock(int32_t id, int32_t kind) {
    // The caller knows the record but not the session, so the lock is looked up first and removed
    // by its own three values. Without a lock nothing happens.
    if (const CRecordLock* lock = m_pCache->FindRecordLock(kind, id)) {
        m_pCache->GetRecordLockList().RemoveLock(lock->GetRecordId(), lock->GetRecordType(),
                                                 lock->GetSessionId());
    }
}

const CUserDisplaySettings* CHVDoc::FindUserDisplaySettings(int32_t userId) const {
    return m_pCache->GetDisplaySettingsList().GetEntry(userId);
}

void CHVDoc::OpenItemWindow(int32_t kind, int32_t mode, const CAdvDynamicArray* ids,
                            int32_t position, bool ownsIds, CNBRetrieveExtra* extra) {
    // Positions count from 1, as in GetRecordList's loop. Editing or viewing without a list of ids
    // leaves the record null and ends in the message below.
    CItemToZaziz* record = nullptr;
    if ((mode == kItemModeEdit || mode == kItemModeView) && ids != nullptr) {
        record = GetItem(kind, ids->GetValue(position), mode, extra);
    }
    // Both add modes start from a new record; only a fetch can fail.
    const bool adding = mode == kItemModeAdd || mode == kItemModeAddOnce;
    if (!adding && record == nullptr) {
        // No window takes the list the caller handed over.
        if (ownsIds) {
            delete ids;
        }
        NBMessageBox(kNotRetrieved, kMbOk);
        return;
    }
    // The list goes on to the window manager together with ownsIds and is not touched here again.
    // For the add modes the record is null.
    m_pWindowManager->OpenItemWindow(kind, mode, record, ids, position, ownsIds, extra);
}

void CHVDoc::OpenReportWindow(const CReport& report) {
    m_pWindowManager->OpenReportWindow(GetReportData(report));
}

void CHVDoc::ShowPrintPreview(TWindow* previewWindow, const char* title) {
    m_pWindowManager->OpenPreviewWindow(previewWindow, title);
}

// ---- lists -------------------------------------------------------------------

void CHVDoc::GetRecordList(int32_t kind, const CAdvDynamicArray* ids, bool byIds) {
    CNBRequestGetRecordList request;
    request.m_nListKind = kind;
    if (byIds && ids != nullptr) {
        // From the ids 5, -1 and 0 a task list asks for 5 and -1, another list for 5 and 0.
        const bool tasks = kind == kItemKindTask;
        for (ArrayIndexT i = 1; i <= ids->GetCount(); ++i) {
            const int32_t id = ids->GetValue(i);
            // Tasks use -1 for a row of their own and never 0; other lists
            // the other way round.
            if ((id == -1 && !tasks) || (id == 0 && tasks)) {
                continue;
            }
            // The step through uint32_t keeps a negative id from being sign-extended if ListValue
            // is wider than 32 bits: -1 becomes 4294967295.
            request.m_recordIds.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
    }
    request.Validate();
    std::unique_ptr<CNBRequest> response;
    const bool ok = SendRequest(&request, response);
    auto* list = dynamic_cast<CNBRequestGetRecordListResp*>(response.get());
    // A refusal for too many items goes on although ok is false; after other failures the cache
    // keeps what it had.
    if (list == nullptr || (!ok && list->GetStatus() != kStatusTooManyItems)) {
        return;
    }
    // A count of -1 marks a list too large to show. What came with it is still stored below.
    if (list->m_nItemCount == -1) {
        NBMessageBox(kTooManyItems, kMbOk | kMbIconExclamation);
    }
    auto data = std::make_unique<CNBRecordListData>(*list);
    if (byIds) {
        // Merging only borrows the data, which is freed when this method ends; a whole list is
        // handed over to the cache instead.
        m_pCache->MergeRecordList(kind, data.get());
    } else {
        m_pCache->SetListData(kind, std::move(data));
        // The old object is gone: the kind's window must not paint it.
        if (m_pWindowManager != nullptr) {
            m_pWindowManager->OnListDataReplaced(kind);
        }
    }
}

CNBRecordListData* CHVDoc::RefreshRecordList(int32_t kind, const CAdvDynamicArray* ids, bool force,
                                             bool byIds) {
    // Asking by ids always fetches, as the cached list may lack those rows. If the fetch fails,
    // the earlier list is returned, or null when there was none.
    if (m_pCache->GetListData(kind) == nullptr || force || byIds) {
        GetRecordList(kind, ids, byIds);
    }
    return m_pCache->GetListData(kind);
}

// ---- the close step ------------------------------------------------------------

bool CHVDoc::SaveWorkspace() {
    m_projectID = -1;
    // Stored once per document: a second call, after windows refused to close, must not replace
    // the layout with the few still open. The ids are read before CloseAllWindows for the same
    // reason.
    if (!m_bWorkspaceSaved) {
        // An int16 count, then each list window's int32 id (little-endian).
        const std::vector<int32_t> ids = m_pWindowManager->GetOpenListWindowIds();
        // For the windows 3 and 258 the bytes are 2 0, then 3 0 0 0, then 2 1 0 0, ten in all.
        std::vector<uint8_t> layout;
        layout.reserve(2 + 4 * ids.size());
        const auto count = static_cast<uint16_t>(ids.size());
        layout.push_back(static_cast<uint8_t>(count));
        layout.push_back(static_cast<uint8_t>(count >> 8));
        for (const int32_t id : ids) {
            for (int shift = 0; shift < 32; shift += 8) {
                layout.push_back(static_cast<uint8_t>(static_cast<uint32_t>(id) >> shift));
            }
        }
        if (CHVWinAppBase* app = App()) {
            app->GetPrefs().SetWindowLayout(layout.data(), layout.size());
            app->GetPrefs().Save();
        }
        m_bWorkspaceSaved = true;
    }
    return m_pWindowManager->CloseAllWindows();
}

void ExpandDocFieldLabels(const CHVDoc* document, CNBString& text) {
    // Without a document the labels are expanded with a null lookup.
    ExpandFieldLabelsWith(document != nullptr ? document->GetProjectLookup() : nullptr, text);
}

// Does nothing while no progress dialog is up; a status without a message clears the dialog's
// text.
void OnRequestProgress(CNBRequest* status) {
    if (g_pProgressDialog == nullptr) {
        return;
    }
    const CNBString* text = status != nullptr ? status->GetMessage() : nullptr;
    SetProgressDialogText(g_pProgressDialog, text != nullptr ? text->GetText() : "");
}
