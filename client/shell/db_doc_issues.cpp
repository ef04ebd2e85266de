// The document's requests on issues: merging and numbering, one event for
// several issues, history deletion, going to a number, finding, the parent
// values of related fields, bulk changes and bug-file imports.

#include <optional>
#include <string>

#include "client/shell/base/app_base.h"
#include "client/shell/base/desktop_seams.h"
#include "client/shell/bases/window.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/doc_request_parts.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/quick_find.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/message_box.h"
#include "common/files/fs_helpers.h"
#include "common/wire/backend.h"
#include "messages/bulk/bulk_messages.h"
#include "messages/events/event_entry_messages.h"
#include "messages/find/filter_messages.h"
#include "messages/numbering/numbering_messages.h"
#include "messages/projects/project_messages.h"
#include "messages/users/user_messages.h"
#include "model/bulk/bulk_field_change.h"
#include "model/events/defect_event.h"
#include "model/fields/relational_field_record.h"
#include "model/filters/defect_filter.h"
#include "model/filters/field_restrictions.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"

namespace {

// Status of a merge that was not sent or got no answer.
constexpr uint8_t kMergeNotSent = 255;
// More ids than this show the server's progress while an event is saved.
constexpr ArrayIndexT kEventProgressAbove = 10;
// The go-to answer for a number no issue has.
constexpr uint8_t kGotoNoSuchNumber = 6;
// The parent values differ between the issues.
constexpr int32_t kParentValuesDiffer = 18;
// Stands in when a request failed but its answer carries no status, so that a failure does not
// read as 0.
constexpr int32_t kParentValuesFailed = 1;
// The issue list's filter choice that shows the find results.
constexpr int32_t kFindResultsFilter = -2;
// The fields a quick find searches: summary, description, notes.
constexpr int32_t kQuickFindSummary = 2;
constexpr int32_t kQuickFindDescription = 54;
constexpr int32_t kQuickFindNotes = 87;

// GoToIssue replaces %d by hand and leaves %DFUS_L% in the text it gives to LabelMessageBox.
constexpr char kGotoMissing[] = "%DFUS_L% number %d does not exist.";
constexpr char kGotoMissingSound[] = "SystemAsterisk";
constexpr char kProcessing[] = "Processing...";
constexpr char kBulkChanging[] = "Performing Bulk Field Changes...";
constexpr char kLoadingFenlark[] = "Loading Fenlark files...";
constexpr char kFenlarkTitle[] = "Fenlark Files to Import";
constexpr char kFenlarkFilters[] = "Fenlark Files (*.flk *.FLK);;All Files (*)";

// Kept for the process, as the find dialog last answered.
struct CQuickFindMemory {
    CNBString strText;
    int32_t nFieldChoice = 0;
};

// Returns a reference to the one static object, so what QuickFind writes through it is there at
// the next call.
CQuickFindMemory& QuickFindMemory() {
    static CQuickFindMemory memory;
    return memory;
}

// A bug file's name is what follows the last "/" of its path.
std::string FenlarkFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// none is returned for a null response as well as for one of another type, so each caller picks a
// value it can tell apart from a real status.
uint8_t StatusOf(const std::unique_ptr<CNBRequest>& response, uint8_t none) {
    auto* answer = dynamic_cast<CNBRequestResponse*>(response.get());
    return answer != nullptr ? answer->GetStatus() : none;
}

}  // namespace

// Choice 1 gives 54 and 2 or more gives 87; 0 and negative choices fall back to the summary, 2.
int32_t NBQuickFindField(int32_t choice) {
    if (choice == 1) {
        return kQuickFindDescription;
    }
    return choice > 1 ? kQuickFindNotes : kQuickFindSummary;
}

// Any other code, 0 included, gives an empty string and not null, so the result can be assigned to
// the query's text directly.
const char* NBQuickFindReason(int32_t code) {
    switch (code) {
        case kPrependRefused:
            return "This cannot be applied to the current filter since the filter contains "
                   "hidden fields.";
        case kPrependFilterFull:
            return "This cannot be applied to the current filter since it contains the maximum "
                   "number of restrictions.";
        case kPrependTooDeep:
            return "This cannot be applied to the current filter since parentheses need to be "
                   "added, resulting in an invalid filter.";
        default:
            return "";
    }
}

// Tries a restriction that has a field but no search text, and leaves the filter as it is. A
// result of 0 means the row fits in front; wrap then tells whether NBPrependQuickFind has to add
// parentheses.
int32_t NBCheckQuickFind(const CDefectFilter& filter, int32_t fieldChoice, bool& wrap) {
    CDefectStringContainsRestriction probe;
    probe.SetFieldKey(NBQuickFindField(fieldChoice));
    // Starts as refused, so a check that sets no code does not pass for a fit.
    int32_t code = kPrependRefused;
    filter.CheckPrependRestriction(probe, code, wrap);
    return code;
}

void NBPrependQuickFind(CDefectFilter& filter, const NBFindDefectQuery& query, bool wrap) {
    auto restriction = std::make_unique<CDefectStringContainsRestriction>();
    restriction->SetFieldKey(NBQuickFindField(query.nFieldChoice));
    restriction->SetAttribute(kRestrictionCodeContains, query.strText);
    filter.PrependRestriction(std::move(restriction), wrap);
    // The connector joins the new first row to what follows, so it is set only when there is a
    // second row. Rows count from 1.
    if (CFilterRow* row = filter.GetRow(1); row != nullptr && filter.GetRowCount() > 1) {
        row->m_nConnector = query.nConnector;
    }
}

// mergedId is -1 unless a merge answer arrives, and the returned status is kMergeNotSent both when
// nothing was sent and when no usable answer came back.
uint8_t CDBDoc::MergeDefects(const CAdvDynamicArray* ids, int32_t* mergedId,
                             const CElectronicSignature* signature) {
    if (mergedId != nullptr) {
        *mergedId = -1;
    }
    CNBRequestMergeDefects request;
    // A merge needs at least two issues; what counts is the number of ids that reached the
    // request.
    if (NBAppendRequestIds(ids, request.m_ids) < 2) {
        return kMergeNotSent;
    }
    request.m_signature.Own(NBCopySignature(signature));
    std::unique_ptr<CNBRequest> response;
    // Sent quietly, with the result of SendRequest unused: the caller learns the outcome from the
    // status.
    SendRequest(&request, response, {}, 0, true);
    auto* answer = dynamic_cast<CNBRequestMergeDefectsResp*>(response.get());
    if (answer != nullptr && mergedId != nullptr) {
        *mergedId = answer->m_nValue;
    }
    return StatusOf(response, kMergeNotSent);
}

// -1 stands for both a failed request and an answer of another type.
int32_t CDBDoc::LoadRenumber() {
    CNBRequestLoadRenumber request;
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return -1;
    }
    auto* answer = dynamic_cast<CNBRequestLoadRenumberResp*>(response.get());
    return answer != nullptr ? answer->m_nNextNumber : -1;
}

bool CDBDoc::RenumberDefects(const CAdvDynamicArray* ids, int32_t startNumber, bool stopOnConflict,
                             const CElectronicSignature* signature) {
    CNBRequestRenumberDefects request;
    if (NBAppendRequestIds(ids, request.m_ids) == 0) {
        return false;
    }
    request.m_bStopOnConflict = stopOnConflict;
    request.m_nStartNumber = startNumber;
    request.m_signature.Own(NBCopySignature(signature));
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
    return true;
}

// With no ids nothing is sent and the result is false, unlike SaveDefectAction, where an empty
// selection counts as done.
bool CDBDoc::NumberDefects(const CAdvDynamicArray* ids, const CElectronicSignature* signature) {
    CNBRequestNumberDefects request;
    if (NBAppendRequestIds(ids, request.m_ids) == 0) {
        return false;
    }
    request.m_signature.Own(NBCopySignature(signature));
    std::unique_ptr<CNBRequest> response;
    return SendRequest(&request, response);
}

bool CDBDoc::SaveDefectAction(const CDefectEvent& event, const CAdvDynamicArray* ids,
                              const CElectronicSignature* signature) {
    CNBRequestSaveDefectAction request;
    const ArrayIndexT count = NBAppendRequestIds(ids, request.m_issueIds);
    if (count == 0) {
        return true;
    }
    request.m_nEventDefinitionId = static_cast<int16_t>(event.GetEventDefinitionID());
    // Event and signature are only lent and stay the caller's, where the numbering requests own a
    // copy of the signature.
    request.m_event.Lend(&event);
    request.m_signature.Lend(signature);
    // The wait cursor is SendRequest's own: nothing to end here.
    std::optional<CNBProgressScope> progress;
    // Ten ids show no progress, eleven do. The optional keeps the scope alive beyond this block
    // until the request has returned.
    if (count > kEventProgressAbove && ShowsActionProgress()) {
        progress.emplace(kProcessing);
    }
    std::unique_ptr<CNBRequest> response;
    return SendRequest(&request, response, OnRequestProgress);
}

// The three methods below choose the scope: 1 for the selected issues, 2 for the closed ones, 3
// for all. ids is read for scope 1 only, so the other two pass null.
void CDBDoc::DeleteIssueHistory(int16_t scope, const CHVDate* date, const CAdvDynamicArray* ids,
                                const CElectronicSignature* signature) {
    CNBRequestDeleteDefectHistoryLog request;
    request.m_nScope = scope;
    if (scope == 1) {
        NBAppendRequestIds(ids, request.m_defectIds);
    }
    // A null or unset date sends the request without a date limit.
    if (date != nullptr && date->IsSet()) {
        request.m_bLimitByDate = true;
        request.m_date = *date;
    }
    request.m_signature.Own(NBCopySignature(signature));
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
}

void CDBDoc::DeleteHistoryForAllIssues(const CHVDate* date, const CElectronicSignature* signature) {
    DeleteIssueHistory(3, date, nullptr, signature);
}

void CDBDoc::DeleteHistoryForClosedIssues(const CHVDate* date,
                                          const CElectronicSignature* signature) {
    DeleteIssueHistory(2, date, nullptr, signature);
}

void CDBDoc::DeleteHistoryForSelectedIssues(const CHVDate* date, const CAdvDynamicArray* ids,
                                            const CElectronicSignature* signature) {
    DeleteIssueHistory(1, date, ids, signature);
}

// Returns true only when a window was asked for. Otherwise the user gets either the backend's
// error or the text that the number does not exist.
bool CDBDoc::GoToIssue(int32_t number, int32_t mode) {
    CNBReqGetGotoDefectInfo request;
    request.m_nDefectNumber = number;
    std::unique_ptr<CNBRequest> response;
    // Quiet while connected, so that a missing number shows one text, not
    // the server's refusal as well; without a connection that text shows.
    const bool connected = m_pServer != nullptr && m_pServer->IsConnected();
    const bool ok = SendRequest(&request, response, {}, 0, connected);
    auto* answer = dynamic_cast<CNBReqGetGotoDefectInfoResp*>(response.get());
    // Flags count only from a successful answer; 0 skips the opening branch, so answer is not
    // dereferenced when it is null.
    const int16_t flags = ok && answer != nullptr ? answer->m_nCommandFlags : 0;
    if ((flags & (kGotoMayView | kGotoMayEdit)) != 0) {
        auto ids = std::make_unique<CAdvDynamicArray>(4);
        // Going through uint32_t keeps a negative id from being sign-extended in a wider
        // ListValue.
        ids->AppendItem(static_cast<ListValue>(static_cast<uint32_t>(answer->m_nRecordId)));
        // A user who may view but not edit gets the view window instead of a refusal.
        if (mode == kItemModeEdit && (flags & kGotoMayEdit) == 0) {
            mode = kItemModeView;
        }
        // release gives up the array, so nothing in this method frees it afterwards.
        OpenItemWindow(kItemKindDefect, mode, ids.release(), 1, true, nullptr);
        return true;
    }
    // Status 6 is the one failure that goes on to the text below. A missing answer reads as 0 and
    // is reported as a backend error. A successful answer that grants neither right also ends at
    // the text below.
    if (!ok && StatusOf(response, 0) != kGotoNoSuchNumber) {
        ReportBackendError();
        return false;
    }
    CNBString text;
    const std::string format(kGotoMissing);
    // The search is case-sensitive, so it passes over "%DFUS_L%" and stops at 16. For number 42
    // the pieces are "%DFUS_L% number ", "42" and, from 18 on, " does not exist.".
    const size_t at = format.find("%d");
    text += format.substr(0, at).c_str();
    text.AppendInt(number);
    text += format.substr(at + 2).c_str();
    // The box's own sound.
    NBPlaySystemSound(kGotoMissingSound);
    LabelMessageBox(text.GetText(), kMbOk | kMbIconInformation);
    return false;
}

void CDBDoc::AdvancedFind(const CDefectFilter& filter) {
    CNBRequestAdvancedFindDefects request;
    request.m_filter.Lend(&filter);
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
}

// Makes the filter the document's current find, sends it and turns the issue list to the results.
// QuickFind later reads m_pFindFilter back as the filter a new search can build on.
void CDBDoc::RunAdvancedFind(const CDefectFilter& filter) {
    auto copy = std::make_unique<CDefectFilter>();
    filter.CopyInto(*copy);
    // The old filter is dropped only after the copy is complete, so the caller may even pass
    // *m_pFindFilter itself.
    m_pFindFilter = std::move(copy);
    AdvancedFind(*m_pFindFilter);
    // The issue list's filter choice lives in the display settings; the
    // list shows the find results from now on.
    if (m_pUserSettings != nullptr) {
        m_pUserSettings->SetFilterID(kItemKindDefect, kFindResultsFilter);
    }
    auto* windows = dynamic_cast<CNBWindowManager*>(m_pWindowManager.get());
    TWindow* open = windows != nullptr ? windows->GetListWindow(kItemKindDefect) : nullptr;
    if (auto* list = dynamic_cast<CNBListWindow*>(open)) {
        // The filter is selected before the refill, and both come after the find was sent, so the
        // list is filled for the new search.
        list->SelectFilter(kFindResultsFilter);
        list->FillList();
    }
    // Brings an open list forward, else opens it.
    m_pWindowManager->CreateListWindow(kItemKindDefect);
}

// Finds the filter the issue list uses, works out whether a text search fits in front of it, asks
// the user, then runs the new filter through RunAdvancedFind. The list's own filter is not
// changed, because both the check and the result work on copies.
void CDBDoc::QuickFind() {
    const auto& findDialog = NBGetDialogEntries().m_findDefectDlg;
    if (!findDialog) {
        return;
    }
    const int32_t filterId =
        m_pUserSettings != nullptr ? m_pUserSettings->GetFilterID(kItemKindDefect) : 0;
    // A copy: the cache may drop its record while the dialog runs.
    std::unique_ptr<CDefectFilter> held;
    const CDefectFilter* source = nullptr;
    // The find results have no filter record, so their filter comes from the document, where it is
    // null before the first find. With an id of 0 or another negative one there is no filter to
    // build on.
    if (filterId == kFindResultsFilter) {
        source = m_pFindFilter.get();
    } else if (filterId > 0) {
        source = dynamic_cast<const CDefectFilter*>(
            GetItem(kItemKindDefectFilter, filterId, kItemModeView, nullptr));
    }
    if (source != nullptr) {
        held = std::make_unique<CDefectFilter>();
        source->CopyInto(*held);
    }
    const CDefectFilter* current = held.get();

    CQuickFindMemory& memory = QuickFindMemory();
    NBFindDefectQuery query;
    query.strText = memory.strText;
    query.nFieldChoice = memory.nFieldChoice;
    // The field does not change whether the row fits in front.
    bool wrap = false;
    if (current != nullptr) {
        // Hidden fields are tested first and rule out the filter whatever its size; wrap then
        // stays false, as NBCheckQuickFind does not run.
        const int32_t code = current->UsesHiddenField(GetFieldSecurity())
                                 ? kPrependRefused
                                 : NBCheckQuickFind(*current, memory.nFieldChoice, wrap);
        query.bCanBaseOnFilter = code == 0;
        query.strReason = NBQuickFindReason(code);
    }
    if (!findDialog(*this, query)) {
        return;
    }

    auto filter = std::make_unique<CDefectFilter>();
    // The dialog's choice counts only if the check above allowed it. Otherwise the new filter
    // starts empty and holds the text restriction alone.
    const bool based = query.bBaseOnFilter && query.bCanBaseOnFilter && current != nullptr;
    if (based) {
        current->CopyInto(*filter);
    }
    // Stored only after the dialog was accepted, so Cancel keeps the previous text and field.
    memory.strText = query.strText;
    memory.nFieldChoice = query.nFieldChoice;
    // wrap was worked out for the current filter, so it is dropped when the search does not build
    // on that filter.
    NBPrependQuickFind(*filter, query, based && wrap);
    RunAdvancedFind(*filter);
}

// Returns 0 when the values agree or there is nothing to ask, 18 when at least one differs between
// the issues, and otherwise the answer's status or 1. parentValues is untouched when there are no
// ids; after a failed request it still holds the fields built from the lookup.
int32_t CDBDoc::GetRelationalParentFieldValues(int32_t owner, const CAdvDynamicArray* ids,
                                               int32_t recordKind,
                                               CParentFieldValuesList& parentValues) {
    CNBRequestRelationalParentFieldValues request;
    if (NBAppendRequestIds(ids, request.m_issueIds) == 0) {
        return 0;
    }
    parentValues.DeleteAll();
    if (m_pLookup == nullptr || !parentValues.AddParentFieldsOf(owner, *m_pLookup)) {
        return 0;
    }
    // These lists count from 1, so the last index is GetCount itself. The request gets copies, and
    // parentValues keeps its own entries.
    for (ArrayIndexT i = 1; i <= parentValues.GetCount(); ++i) {
        const CParentFieldValue* value = parentValues.GetAt(i);
        request.m_parentFields.Append(std::make_unique<CParentFieldValue>(*value));
    }
    request.m_nRecordType = recordKind;
    // The server reads the owner from the child-field slot.
    request.m_nChildFieldId = owner;
    std::unique_ptr<CNBRequest> response;
    const bool ok = SendRequest(&request, response);
    auto* answer = dynamic_cast<CNBRequestRelationalParentFieldValuesResp*>(response.get());
    if (!ok || answer == nullptr) {
        const uint8_t status = StatusOf(response, 0);
        return status != 0 ? status : kParentValuesFailed;
    }
    parentValues.DeleteAll();
    int32_t result = 0;
    for (ArrayIndexT i = 1; i <= answer->m_parentFields.GetCount(); ++i) {
        const CParentFieldValue* value = answer->m_parentFields.GetAt(i);
        // A conflict does not end the loop: the remaining values still have to be copied for the
        // caller.
        if (value->GetValue() == kParentValueConflict) {
            result = kParentValuesDiffer;
        }
        parentValues.Append(std::make_unique<CParentFieldValue>(*value));
    }
    return result;
}

// Takes over the change, which is destroyed unsent when no ids are given.
void CDBDoc::SaveBulkFieldChanges(std::unique_ptr<CBulkFieldChange> change,
                                  const CAdvDynamicArray* ids,
                                  const CElectronicSignature* signature) {
    if (change == nullptr) {
        return;
    }
    CAdvDynamicArray& selected = change->GetSelectedIssues();
    // Emptied first, so the request covers just the ids passed in. selected refers into change and
    // must not be used once the change has moved into the request.
    selected.RemoveAllItems();
    if (NBAppendRequestIds(ids, selected) == 0) {
        return;
    }
    CNBRequestSaveEditBulkFieldChanges request;
    request.SetBulkChange(std::move(change));
    request.SetSignature(NBCopySignature(signature));
    std::unique_ptr<CNBRequest> response;
    {
        // The inner block ends the progress display before the messages dialog below can open.
        CNBProgressScope progress(kBulkChanging);
        SendRequest(&request, response, OnRequestProgress, 0, true);
    }
    auto* answer = dynamic_cast<CNBRequestResponse*>(response.get());
    // Status 0 needs no report, and without an answer there is no text to show.
    if (answer == nullptr || answer->GetStatus() == 0) {
        return;
    }
    if (const auto& messages = NBGetDialogEntries().m_bulkChangeMessages) {
        CNBString text = answer->GetMessageText();
        ExpandDocFieldLabels(this, text);
        messages(*this, text.GetText());
    }
}

// fileName may be null or empty; the name is then taken from path, so "/a/b.flk" is sent as
// "b.flk". False covers an unusable path or name as well as a failed request.
bool CDBDoc::ImportFenlarkFile(const char* fileName, const char* path,
                               const CElectronicSignature* signature) {
    if (path == nullptr || *path == '\0') {
        return false;
    }
    const std::string name =
        fileName != nullptr && *fileName != '\0' ? std::string(fileName) : FenlarkFileName(path);
    if (name.empty()) {
        return false;
    }
    CNBRequestImportFenlarkFile request;
    request.GetTransfer().SetPath(path);
    request.GetTransfer().GetCaption() = name.c_str();
    request.m_signature.Own(NBCopySignature(signature));
    std::unique_ptr<CNBRequest> response;
    return SendRequest(&request, response);
}

// The user signs once for the whole selection, before any file is sent; ImportFenlarkFile copies
// that signature into each request.
void CDBDoc::ImportFenlarkFiles() {
    CHVWinAppBase* app = App();
    const QStringList chosen =
        NBDesktop().GetOpenFileNames(app != nullptr ? app->GetMDIClientArea() : nullptr,
                                     kFenlarkTitle, QString(), kFenlarkFilters);
    if (chosen.isEmpty()) {
        return;
    }
    CElectronicSignature signature;
    signature.SetReservedB(kSignedOperationBugFiles);
    if (!m_pWindowManager->RequestElectronicSignature(signature)) {
        return;
    }
    // Checked after the signature box has closed: if a logoff is being forced by then, it is
    // carried out and no file is imported.
    if (app != nullptr && app->IsLogoffForced()) {
        app->ForceLogoff();
        return;
    }
    CNBProgressScope progress(kLoadingFenlark);
    for (const QString& chosenPath : chosen) {
        const std::string full(NBFromQString(chosenPath).GetText());
        const std::string name = FenlarkFileName(full);
        // The folder joined with the name; a name that climbs out of its
        // folder is not sent.
        CNBString path;
        // Cutting the name off "/a/b.flk" leaves "/a/", slash included. A path that is all name
        // skips the join, leaves path empty and is sent as chosen.
        if (name.size() < full.size() &&
            JoinPath(full.substr(0, full.size() - name.size()).c_str(), name.c_str(), path) == 0) {
            // Only this file is skipped; the rest of the selection goes on.
            continue;
        }
        if (path.IsEmpty()) {
            path = full.c_str();
        }
        // The result is not used, so a file that fails does not stop those after it.
        ImportFenlarkFile(name.c_str(), path.GetText(), &signature);
    }
}
