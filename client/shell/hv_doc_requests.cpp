// The document's small requests that windows and dialogs send: each builds
// its request, sends it through SendRequest, hands the caller what it asked
// for out of the response and deletes the response.

#include <optional>

#include "client/shell/base/app_base.h"
#include "client/shell/base/desktop_seams.h"
#include "client/shell/base/field_labels.h"
#include "client/shell/doc_request_parts.h"
#include "client/shell/hv_doc.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/files/fs_helpers.h"
#include "common/files/nb_file.h"
#include "common/wire/connect_messages.h"
#include "messages/fields/custom_field_messages.h"
#include "messages/fields/field_default_messages.h"
#include "messages/files/archive_file_messages.h"
#include "messages/lists/item_list_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/lists/record_maintenance_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/relations/relation_messages.h"
#include "messages/session/session_messages.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/items/electronic_signature.h"
#include "model/items/file_attachment.h"
#include "model/items/record_lock.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/mail/email_template.h"
#include "model/reports/record_list.h"

namespace {

// More ids than this show a progress dialog while they are duplicated.
constexpr ArrayIndexT kDuplicateProgressAbove = 10;
// The save of the required fields' defaults.
constexpr int32_t kRequiredDefaultsSaveAction = 2;

constexpr char kXmlNameBlank[] = "XML file name is blank.";
constexpr char kXmlSaveFailed[] = "Failure to save XML file.";
constexpr char kImportNotValidated[] =
    "Couldn't validate server request. Please contact Halvorn Software, Inc.";
constexpr char kValidating[] = "Validating XML File...";
constexpr char kImporting[] = "Importing XML File...";
// Shown when a validate-only run succeeds and its answer carries no message text; a real import in
// the same state shows kImportClean.
constexpr char kValidationClean[] =
    "Validation completed successfully without any warnings or errors.";
constexpr char kImportClean[] = "XML Import completed successfully without any warnings or errors.";

// The id passes through uint32_t, so -1 reaches the cast to ListValue as 4294967295 and no sign
// bits are spread above the low 32 if ListValue is wider.
void Append(CAdvDynamicArray& to, int32_t id) {
    to.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
}

// A null source gives null and not an empty array, so the request can still tell "no list given"
// from "a list with nothing in it".
std::unique_ptr<CAdvDynamicArray> CopyOf(const CAdvDynamicArray* from) {
    if (from == nullptr) {
        return nullptr;
    }
    auto copy = std::make_unique<CAdvDynamicArray>(4);
    copy->CopyFrom(*from);
    return copy;
}

// Gives null both for a null response and for an answer of another type. Callers test the result
// even after SendRequest succeeded, because success does not prove which class of answer arrived.
template <class Response>
Response* As(const std::unique_ptr<CNBRequest>& response) {
    return dynamic_cast<Response*>(response.get());
}

// The value is taken by ownership: when the caller passed no out pointer, it is destroyed here on
// return. Assigning also destroys whatever the caller's pointer held before. Passing nullptr as
// the value needs the type argument spelled out, as in HandOver<CRecordLock>(nullptr, lock), since
// T cannot be deduced from it.
template <class T>
void HandOver(std::unique_ptr<T> value, std::unique_ptr<T>* out) {
    if (out != nullptr) {
        *out = std::move(value);
    }
}

// A received file nobody took is removed with its response.
void DeleteReceivedFile(const std::unique_ptr<CNBRequest>& response) {
    // The callers also come here after a failed request, so the response may be null or hold no
    // file; then nothing is deleted.
    if (CNBFile* file = NBReceivedFile(As<CNBRequestFileTransferResponse>(response))) {
        file->Delete();
    }
}

// The returned texts are literals and need no freeing. The issue text holds the label macro
// %DFLM_L%, so the result must pass through ExpandFieldLabelsWith before it is shown, as
// DuplicateRecords does.
const char* DuplicatingText(int32_t kind) {
    switch (kind) {
        case kItemKindTask:
            return "Duplicating task(s)...";
        case kItemKindUserGroup:
            return "Duplicating security group(s)...";
        case kItemKindUser:
            return "Duplicating user(s)...";
        case kItemKindSystem:
            return "Duplicating test config(s)...";
        case kItemKindReport:
            return "Duplicating report(s)...";
        case kItemKindDefectFilter:
            return "Duplicating filter(s)...";
        case kItemKindCustomer:
            return "Duplicating customer(s)...";
        case kItemKindDefect:
            return "Duplicating %DFLM_L%...";
        default:
            return "Duplicating record(s)...";
    }
}

}  // namespace

// Null covers several outcomes alike: no id left to ask for, a failed request, or an answer of
// another type. A caller that must tell them apart cannot do so from the result.
std::unique_ptr<CItemToZazizList> CHVDoc::GetItemList(int32_t kind, const CAdvDynamicArray* ids) {
    CNBRequestGetItemToZazizList request;
    request.SetKind(kind);
    // The ids are written straight into the request, and the return value is the number that went
    // in. For the ids 5, -1, 8 that is 2; for a lone -1 it is 0 and the server is not asked.
    if (NBAppendRequestIds(ids, request.GetIds()) == 0) {
        return nullptr;
    }
    std::unique_ptr<CNBRequest> response;
    // No message is needed here: quiet keeps its default of false, so SendRequest has already
    // shown the failure. The other non-quiet requests below rely on this too.
    if (!SendRequest(&request, response)) {
        return nullptr;
    }
    // ReleaseList takes the list out of the answer, which is destroyed with the response when this
    // method returns; a plain pointer into the answer would dangle.
    auto* answer = As<CNBRequestGetItemToZazizListResp>(response);
    return answer != nullptr ? answer->ReleaseList() : nullptr;
}

// The outcome is dropped, so the caller cannot learn whether the lock ended. ForgetLock is a
// separate step that is not made here.
void CHVDoc::UnlockItem(int32_t kind, int32_t id) {
    CNBRequestUnlockItemToZaziz request;
    request.SetRecordType(kind);
    request.SetRecordId(id);
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
}

// Sends a filtered copy of the ids and then replaces the caller's array in place. With 5, -1, 8 in
// the array, 5 and 8 are sent; if the answer holds 8, the array ends as just 8. When no id remains
// to send, the array stays as it was, any -1 included.
void CHVDoc::FilterReportListByHiddenFields(CAdvDynamicArray& reportIds) {
    CNBRequestFilterReportListByHiddenFields request;
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    if (NBAppendRequestIds(&reportIds, *ids) == 0) {
        return;
    }
    request.m_reportIds.Own(std::move(ids));
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return;
    }
    // The answer's type is checked before the caller's array is emptied, so an unexpected answer
    // does not cost the caller its ids.
    auto* answer = As<CNBRequestFilterReportListByHiddenFieldsResp>(response);
    if (answer == nullptr) {
        return;
    }
    // From here the answer decides. An answer without an array leaves the caller's list empty,
    // which means that no report remains visible.
    reportIds.RemoveAllItems();
    if (const CAdvDynamicArray* visible = answer->m_reportIds.Get()) {
        reportIds.AppendAll(*visible);
    }
}

// Returns nothing, so a caller that shows the records has to find out by other means whether they
// are gone.
void CHVDoc::DeleteRecords(int32_t kind, const CAdvDynamicArray* ids,
                           const CElectronicSignature* signature) {
    CNBRequestDeleteRecords request;
    request.SetKind(kind);
    if (NBAppendRequestIds(ids, request.GetIds()) == 0) {
        return;
    }
    // The request gets its own copy of the signature; the caller's object stays the caller's. The
    // copy is made after the id check, so an empty selection costs nothing.
    request.SetSignature(NBCopySignature(signature));
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
}

// The attachment supplies the local path and is changed only after a good answer of the right
// type. On false its archive name is still the one it had before the call.
bool CHVDoc::ArchiveFile(CFileAttachment& attachment) {
    CNBRequestArchiveFile request;
    request.GetTransfer().SetPath(attachment.GetLocalPathString().GetText());
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return false;
    }
    auto* answer = As<CNBRequestArchiveFileResp>(response);
    if (answer == nullptr) {
        return false;
    }
    attachment.SetArchiveFile(answer->GetArchiveName().GetText());
    return true;
}

bool CHVDoc::RetrieveArchivedFile(CFileAttachment& attachment) {
    // Cleared before anything can fail, so that after a false return the attachment does not still
    // point at a file from an earlier retrieval.
    attachment.SetRetrievedPath("");
    CNBRequestRetrieveArchivedFile request;
    request.GetArchiveName() = attachment.GetArchiveFile();
    std::unique_ptr<CNBRequest> response;
    // The last argument asks for a quiet request, so the caller must act on the return value. The
    // empty callback and the 0 are the defaults, written out to reach that argument.
    const bool ok = SendRequest(&request, response, {}, 0, true);
    CNBFile* file = NBReceivedFile(As<CNBRequestRetrieveArchivedFileResp>(response));
    // The response exists even when the request failed, and may already have brought a file. Since
    // the attachment will not take it, it is deleted here and not left on the disk.
    if (!ok || file == nullptr) {
        DeleteReceivedFile(response);
        return false;
    }
    // From here the attachment answers for the file.
    attachment.SetRetrievedPath(file->GetPathText());
    // DeleteReceivedFile must not run on this path: the attachment now holds the path of that very
    // file.
    return true;
}

// Without a recipient the method returns before sending and shows nothing, so a caller that wants
// to warn about an empty recipient list must do it itself.
void CHVDoc::SendEmail(const CAdvDynamicArray* recipients, const char* subject,
                       const char* message) {
    CNBRequestSendEmail request;
    if (NBAppendRequestIds(recipients, request.GetUserIds()) == 0) {
        return;
    }
    // A null subject or message goes out as an empty text, so callers may leave either out.
    request.GetSubject() = subject != nullptr ? subject : "";
    request.GetBody() = message != nullptr ? message : "";
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
}

// Each out pointer may be null. Those given are reset before the request is built, so every early
// return leaves false, 0 and no lock, and never a value from an earlier call.
std::unique_ptr<CNBFieldDefinitionListEditObj> CHVDoc::GetCustomFieldDefinitions(
    int32_t recordType, bool* structureChangeable, int16_t* mainPageCount,
    std::unique_ptr<CRecordLock>* lock) {
    if (structureChangeable != nullptr) {
        *structureChangeable = false;
    }
    if (mainPageCount != nullptr) {
        *mainPageCount = 0;
    }
    HandOver<CRecordLock>(nullptr, lock);
    CNBRequestGetCustomFieldDefinitionEditObjList request;
    request.SetRecordType(recordType);
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return nullptr;
    }
    auto* answer = As<CNBRequestGetCustomFieldDefinitionEditObjListResp>(response);
    if (answer == nullptr) {
        return nullptr;
    }
    if (structureChangeable != nullptr) {
        *structureChangeable = answer->m_bHoldGranted;
    }
    if (mainPageCount != nullptr) {
        *mainPageCount = answer->m_nMainWindowCount;
    }
    // Lock and definitions are both moved out of the answer before it dies with the response. If
    // the caller passed no lock pointer, the lock object is destroyed here while the definitions
    // are still returned.
    HandOver(answer->m_lock.Release(), lock);
    return answer->m_definitions.Release();
}

bool CHVDoc::SaveCustomFieldDefinitions(const CNBFieldDefinitionListEditObj& definitions,
                                        int16_t mainPageCount) {
    CNBRequestSaveCustomFieldDefinitionEditObjList request;
    // The definitions are lent, not copied or given away. That works because the request is a
    // local that ends before this method returns, while the caller's object outlives the call.
    request.m_definitions.Lend(&definitions);
    request.m_nMainWindowCount = mainPageCount;
    std::unique_ptr<CNBRequest> response;
    return SendRequest(&request, response);
}

// Follows the same course as GetCustomFieldDefinitions: reset the lock, send, check the type, then
// move lock and definitions out of the answer.
std::unique_ptr<CNBFieldDefinitionListEditObj> CHVDoc::GetRequiredFieldDefaults(
    int32_t recordType, std::unique_ptr<CRecordLock>* lock) {
    HandOver<CRecordLock>(nullptr, lock);
    CNBRequestGetFieldDefListForReqFldsDefValsEdit request;
    // The record type travels in the request's general value field.
    request.m_nValue = recordType;
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return nullptr;
    }
    auto* answer = As<CNBRequestGetFieldDefListForReqFldsDefValsEditResp>(response);
    if (answer == nullptr) {
        return nullptr;
    }
    HandOver(answer->m_lock.Release(), lock);
    return answer->m_definitions.Release();
}

bool CHVDoc::SaveRequiredFieldDefaults(const CNBFieldDefinitionListEditObj& definitions) {
    CNBRequestSaveReqFldsDefValsEdit request;
    // Lent for the duration of the call; the caller keeps the definitions and can go on editing
    // them if the save returns false.
    request.m_definitions.Lend(&definitions);
    request.m_nSaveFlags = kRequiredDefaultsSaveAction;
    std::unique_ptr<CNBRequest> response;
    return SendRequest(&request, response);
}

namespace {

// What GetActiveSessions and TimeoutSessions hand over alike.
bool TakeSessionLists(bool ok, const std::unique_ptr<CNBRequest>& response,
                      std::unique_ptr<CNBDropdownData>* webSessions,
                      std::unique_ptr<CNBDropdownData>* otherSessions) {
    // Both outputs are emptied before the check below, so a failure leaves two null lists and not
    // the ones the caller held before.
    HandOver<CNBDropdownData>(nullptr, webSessions);
    HandOver<CNBDropdownData>(nullptr, otherSessions);
    // The cast goes to one session-list type that serves the answers of both requests, which is
    // why the two methods can share this helper.
    auto* answer = As<CNBSessionListResponse>(response);
    // The type alone is not enough: a response can be present although SendRequest reported
    // failure, and lists from such an answer are not taken.
    if (!ok || answer == nullptr) {
        return false;
    }
    HandOver(answer->ReleaseWebSessions(), webSessions);
    HandOver(answer->ReleaseOtherSessions(), otherSessions);
    return true;
}

}  // namespace

bool CHVDoc::GetActiveSessions(std::unique_ptr<CNBDropdownData>* webSessions,
                               std::unique_ptr<CNBDropdownData>* otherSessions) {
    CNBRequestGetActiveSessions request;
    std::unique_ptr<CNBRequest> response;
    // The result is kept and passed on instead of returning at once, so that TakeSessionLists also
    // empties the caller's lists after a failure.
    const bool ok = SendRequest(&request, response);
    return TakeSessionLists(ok, response, webSessions, otherSessions);
}

bool CHVDoc::TimeoutSessions(const CAdvDynamicArray& webSessionIds,
                             const CAdvDynamicArray& otherSessionIds,
                             std::unique_ptr<CNBDropdownData>* webSessions,
                             std::unique_ptr<CNBDropdownData>* otherSessions) {
    CNBRequestTimeoutSessions request;
    // Both arrays are copied whole, without the filter that NBAppendRequestIds applies elsewhere.
    // The request is sent even when both are empty, and the lists of its answer are handed over in
    // the same way.
    request.GetWebSessionIds().CopyFrom(webSessionIds);
    request.GetOtherSessionIds().CopyFrom(otherSessionIds);
    std::unique_ptr<CNBRequest> response;
    const bool ok = SendRequest(&request, response);
    return TakeSessionLists(ok, response, webSessions, otherSessions);
}

// Lock and MAPI flag are reset first, so a null result comes with no lock and false. On success
// the lock, the flag and the templates all come from one answer.
std::unique_ptr<CEmailTemplateList> CHVDoc::GetEmailTemplates(std::unique_ptr<CRecordLock>* lock,
                                                              bool* usesMAPI) {
    HandOver<CRecordLock>(nullptr, lock);
    if (usesMAPI != nullptr) {
        *usesMAPI = false;
    }
    CNBRequestGetEmailTemplateList request;
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return nullptr;
    }
    auto* answer = As<CNBRequestGetEmailTemplateListResp>(response);
    if (answer == nullptr) {
        return nullptr;
    }
    HandOver(answer->ReleaseLock(), lock);
    if (usesMAPI != nullptr) {
        *usesMAPI = answer->GetUsesMAPI();
    }
    return answer->ReleaseTemplates();
}

bool CHVDoc::SaveEmailTemplates(const CEmailTemplateList& templates) {
    CNBRequestSaveEmailTemplateList request;
    // The request borrows the caller's templates until SendRequest is done; nothing is copied here
    // and ownership stays with the caller.
    request.LendTemplates(&templates);
    std::unique_ptr<CNBRequest> response;
    return SendRequest(&request, response);
}

// The field code selects the value list. The outputs are reset before sending, so when the result
// is null the marks flag is false and there is no lock.
std::unique_ptr<CFieldItemNameEditObjList> CHVDoc::GetListValues(
    int32_t field, bool* exactUseMarks, std::unique_ptr<CRecordLock>* lock) {
    HandOver<CRecordLock>(nullptr, lock);
    if (exactUseMarks != nullptr) {
        *exactUseMarks = false;
    }
    CNBRequestGetFieldItemNameEditObjList request;
    request.SetCode(field);
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return nullptr;
    }
    auto* answer = As<CNBRequestGetFieldItemNameEditObjListResp>(response);
    if (answer == nullptr) {
        return nullptr;
    }
    if (exactUseMarks != nullptr) {
        *exactUseMarks = answer->GetExactUseMarks();
    }
    HandOver(answer->ReleaseLock(), lock);
    // The list sits one level deeper than in the other answers: the answer holds a values part,
    // and that part gives up its list to the caller.
    return answer->GetValues().ReleaseList();
}

bool CHVDoc::SaveListValues(const CFieldItemNameEditObjList& values) {
    CNBRequestSaveFieldItemNameEditObjList request;
    // The list's kind is the code of the value list it edits.
    request.GetValues().LendList(values.GetItemKind(), &values);
    std::unique_ptr<CNBRequest> response;
    return SendRequest(&request, response);
}

// The lock output is cleared first and filled only after the answer's type is confirmed, so a null
// result comes without a lock.
std::unique_ptr<CRelationalFieldRecordList> CHVDoc::GetFieldRelationships(
    std::unique_ptr<CRecordLock>* lock) {
    HandOver<CRecordLock>(nullptr, lock);
    CNBRequestGetFieldRelationships request;
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return nullptr;
    }
    auto* answer = As<CNBRequestGetFieldRelationshipsResp>(response);
    if (answer == nullptr) {
        return nullptr;
    }
    HandOver(answer->m_recordLock.Release(), lock);
    return answer->m_relationships.Release();
}

bool CHVDoc::SaveFieldRelationships(const CRelationalFieldRecordList& relationships) {
    CNBRequestSaveFieldRelationships request;
    // Lent to a request that lives no longer than this call, so the caller's relationships must
    // merely stay unchanged until it returns.
    request.m_relationships.Lend(&relationships);
    std::unique_ptr<CNBRequest> response;
    return SendRequest(&request, response);
}

// Same contract as GetFieldRelationships: labels and lock are moved out of one answer, and after a
// failure the caller holds neither.
std::unique_ptr<CFieldDisplayNameList> CHVDoc::GetFieldLabels(std::unique_ptr<CRecordLock>* lock) {
    HandOver<CRecordLock>(nullptr, lock);
    CNBRequestGetFieldDisplayNameList request;
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return nullptr;
    }
    auto* answer = As<CNBRequestGetFieldDisplayNameListResp>(response);
    if (answer == nullptr) {
        return nullptr;
    }
    HandOver(answer->m_recordLock.Release(), lock);
    return answer->m_labels.Release();
}

bool CHVDoc::SaveFieldLabels(const CFieldDisplayNameList& labels) {
    CNBRequestSaveFieldDisplayNameList request;
    request.m_labels.Lend(&labels);
    std::unique_ptr<CNBRequest> response;
    return SendRequest(&request, response);
}

// Builds two independent lists, fields and records. Neither is required: the request is sent even
// when no column is chosen or no selection is given.
std::unique_ptr<CNBRecordList> CHVDoc::GetExportRecordList(int32_t kind, int32_t columnCount,
                                                           const CNBExportColumn* columns,
                                                           const CAdvDynamicArray* selection) {
    CNBRequestGetExportRecordList request;
    request.SetKind(kind);
    // Null columns or a count of 0 or less add no field; otherwise columns must hold at least
    // columnCount entries. With the entries (7, 1), (9, 0), (12, 1) as id and chosen mark, the
    // field ids sent are 7 and 12, in the template's order.
    for (int32_t i = 0; columns != nullptr && i < columnCount; ++i) {
        if (columns[i].m_bChosen != 0) {
            Append(request.GetFieldIds(), columns[i].m_nFieldId);
        }
    }
    // AppendAll takes the selection as it is, so a -1 in it is sent too, unlike in the methods
    // that use NBAppendRequestIds.
    if (selection != nullptr) {
        request.GetIds().AppendAll(*selection);
    }
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return nullptr;
    }
    auto* answer = As<CNBRequestGetExportRecordListResp>(response);
    return answer != nullptr ? answer->ReleaseRecordList() : nullptr;
}

void CHVDoc::ChangeActivation(int32_t kind, const CAdvDynamicArray* ids, int32_t activation) {
    CNBRequestChangeActivation request;
    request.m_nKind = kind;
    request.m_nActivation = activation;
    // The count decides whether to send, so an empty or all -1 selection ends here without a
    // message.
    if (NBAppendRequestIds(ids, request.m_ids) == 0) {
        return;
    }
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
}

void CHVDoc::ExportRecordsToXML(bool selectedOnly, bool withHistory, const char* targetPath,
                                const CAdvDynamicArray* kinds, const CAdvDynamicArray* selection) {
    // Checked before the request is built, so the server does not run an export whose result would
    // have nowhere to go.
    if (targetPath == nullptr || *targetPath == '\0') {
        NBMessageBox(kXmlNameBlank, kMbOk | kMbIconExclamation);
        return;
    }
    CNBRequestExportRecords request;
    request.SetSelectedOnly(selectedOnly);
    request.SetExportOption(withHistory ? 1 : 0);
    // CopyOf keeps a null list null, so an omitted table list or selection reaches the request as
    // omitted and not as empty.
    request.SetTables(CopyOf(kinds));
    request.SetIds(CopyOf(selection));
    request.Validate();
    std::unique_ptr<CNBRequest> response;
    const bool ok = SendRequest(&request, response);
    // A failed request has already been shown by SendRequest. The message below is for a request
    // that succeeded but brought no file, or whose file could not be copied to the target.
    if (ok) {
        // Only the local file the connection wrote is read; the server
        // names nothing here.
        CNBFile* file = NBReceivedFile(As<CNBRequestExportRecordsResp>(response));
        if (file == nullptr || !CopyPath(file->GetPathText(), targetPath, false)) {
            NBMessageBox(kXmlSaveFailed, kMbOk | kMbIconExclamation);
        }
    }
    // Runs after success and failure alike, and must come after CopyPath because the received file
    // is the source of that copy.
    DeleteReceivedFile(response);
}

void CHVDoc::DuplicateRecords(int32_t kind, const CAdvDynamicArray* ids,
                              const CElectronicSignature* signature) {
    CNBRequestDuplicateRecords request;
    request.SetKind(kind);
    // The count is of the ids really sent, not of the array's size. Twelve entries of which two
    // are -1 give 10 and no dialog; 11 sent ids give one.
    const ArrayIndexT count = NBAppendRequestIds(ids, request.GetIds());
    if (count == 0) {
        return;
    }
    request.SetSignature(NBCopySignature(signature));
    // Declared outside the branch so that the dialog, once made, stays open through SendRequest. A
    // scope object local to the if block would close it before the request went out.
    std::optional<CNBProgressScope> progress;
    if (count > kDuplicateProgressAbove) {
        CNBString text(DuplicatingText(kind));
        ExpandFieldLabelsWith(GetLookup(), text);
        progress.emplace(text.GetText());
    }
    std::unique_ptr<CNBRequest> response;
    // The callback is passed in either case; for 10 ids or fewer this method opens no dialog for
    // it to write to.
    SendRequest(&request, response, OnRequestProgress);
}

void CHVDoc::ImportXMLFile(const char* path, bool importNumbers, bool addMissingItems,
                           bool validateOnly, const CElectronicSignature* signature) {
    // A blank path ends the call silently, while ExportRecordsToXML shows a message for a blank
    // target.
    if (path == nullptr || *path == '\0') {
        return;
    }
    CNBRequestImportXMLFile request;
    CNBFileTransferData& transfer = request.GetTransfer();
    transfer.SetPath(path);
    // The request carries the bare file name beside the full path: for a path ending in
    // in/bugs.xml the caption is bugs.xml.
    GetFileNamePart(path, transfer.GetCaption());
    request.SetValidateOnly(validateOnly);
    request.SetFirstOption(importNumbers ? 1 : 0);
    request.SetSecondOption(addMissingItems ? 1 : 0);
    request.SetSignature(NBCopySignature(signature));
    // Must follow all the setters, since it judges the finished request. When it fails nothing is
    // sent, so the message has to be shown here and not by SendRequest.
    if (!request.Validate()) {
        NBMessageBox(kImportNotValidated, kMbOk | kMbIconExclamation);
        return;
    }
    std::unique_ptr<CNBRequest> response;
    bool ok = false;
    {
        // The inner block ends the progress dialog as soon as the request is done, so it is closed
        // before any of the result messages below appear. This is also why ok is declared outside.
        CNBProgressScope progress(validateOnly ? kValidating : kImporting);
        ok = SendRequest(&request, response, OnRequestProgress);
    }
    if (!ok) {
        return;
    }
    // Success does not mean there is nothing to tell: the answer's message may carry warnings. An
    // empty text is what counts as a clean run.
    CNBString text;
    response->CopyMessageTo(text);
    if (text.IsEmpty()) {
        NBMessageBox(validateOnly ? kValidationClean : kImportClean, kMbOk | kMbIconInformation);
        return;
    }
    // The message may contain label macros, so they are replaced by the project's labels before
    // either way of showing it.
    ExpandFieldLabelsWith(GetLookup(), text);
    // App() is null when no application object was made; the same text then goes into a plain
    // message box and is not lost.
    if (CHVWinAppBase* app = App()) {
        app->ShowImportMessages(text);
    } else {
        NBMessageBox(text, kMbOk | kMbIconExclamation);
    }
}
