// The edit sessions of the project's notification rules and auto-assignment
// rules: the manager fetched with its lock, the rules dialog, then a save or
// a cancel on every way out.

#include "client/shell/commands/dialog_entries.h"
#include "client/shell/config_edit_support.h"
#include "client/shell/db_doc.h"
#include "client/widgets/message_box.h"
#include "messages/rules/rule_messages.h"
#include "model/items/record_lock.h"
#include "model/lookup/nb_lookup.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"

namespace nb_doc_rules {

// The project's own notification rules.
constexpr int32_t kProjectRules = 0;

// Also shown when the cancel that follows the dialog fails without a message of its own.
constexpr char kNotifySaveFailed[] =
    "The server encountered a problem in trying to save the notification rules changes.";
constexpr char kAutoAssignSaveFailed[] =
    "The server encountered an error trying to save the auto-assignment rules.";
constexpr char kNotifyNotRetrieved[] =
    "The notification rules could not be retrieved from the server for edit.";
constexpr char kAutoAssignNotRetrieved[] =
    "The auto-assignment rules could not be retrieved "
    "from the server.";

// False when the answer failed with a status; the text gets its message, or
// the fallback when it has none.
bool EndedWell(const std::unique_ptr<CNBRequest>& response, CNBString& text, const char* fallback) {
    auto* answer = dynamic_cast<CNBRequestResponse*>(response.get());
    if (answer == nullptr || answer->GetStatus() == 0) {
        return true;
    }
    answer->CopyMessageTo(text);
    // Judged by what the text holds after the copy, so callers should pass an empty text.
    if (text.IsEmpty()) {
        text = fallback;
    }
    return false;
}

// The last step shared by both fetches. Neither type can be deduced from the arguments, so callers
// name both. If the answer is of another type, the lock and text stay as they were, which is why
// the callers clear the lock before sending. The message and lock are handed over even when the
// manager is null.
template <class Response, class Manager>
std::unique_ptr<Manager> TakeManagerAndLock(const std::unique_ptr<CNBRequest>& response,
                                            std::unique_ptr<CRecordLock>* lock, CNBString& text) {
    auto* answer = dynamic_cast<Response*>(response.get());
    if (answer == nullptr) {
        return nullptr;
    }
    answer->CopyMessageTo(text);
    if (lock != nullptr) {
        *lock = answer->ReleaseLock();
    }
    return answer->ReleaseManager();
}

}  // namespace nb_doc_rules

using namespace nb_doc_rules;

// The rule kind goes out as the owner id, and EditNotificationRules gives the same one when it
// ends the edit. The send result is not used; a null manager tells the caller that none came.
std::unique_ptr<CNotifyRulesManager> CDBDoc::GetNotifyRulesManagerForEdit(
    int32_t ruleKind, std::unique_ptr<CRecordLock>* lock, CNBString& text) {
    if (lock != nullptr) {
        lock->reset();
    }
    CNBReqGetNotifyRulesManagerForEdit request;
    request.SetOwnerId(ruleKind);
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
    return TakeManagerAndLock<CNBReqGetNotifyRulesManagerForEditResp, CNotifyRulesManager>(
        response, lock, text);
}

// One request serves both endings, and the flag tells the server which is meant. The manager is
// needed only for a save and stays the caller's; a cancel may pass null.
bool CDBDoc::EndEditOfNotifyRulesManager(int32_t ruleKind, bool save, CNBString& text,
                                         const CNotifyRulesManager* manager) {
    CNBReqEndEditOfNotifyRulesManager request;
    request.SetSave(save);
    request.SetOwnerId(ruleKind);
    if (save) {
        request.LendManager(manager);
    }
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
    return EndedWell(response, text, kNotifySaveFailed);
}

// Works as GetNotifyRulesManagerForEdit does, but has no owner to name and asks for editing by a
// flag.
std::unique_ptr<CAutoAssignRulesManager> CDBDoc::EditAutoAssignRulesManager(
    std::unique_ptr<CRecordLock>* lock, CNBString& text) {
    if (lock != nullptr) {
        lock->reset();
    }
    CNBReqEditAutoAssignRulesManager request;
    request.SetForEditing(true);
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
    return TakeManagerAndLock<CNBReqEditAutoAssignRulesManagerResp, CAutoAssignRulesManager>(
        response, lock, text);
}

// The counterpart of EndEditOfNotifyRulesManager, with the arguments in another order: the manager
// comes first and the save flag last.
bool CDBDoc::SaveCancelAutoAssignRulesManager(const CAutoAssignRulesManager* manager,
                                              CNBString& text, bool save) {
    CNBReqSaveCancelAutoAssignRulesManager request;
    request.SetSave(save);
    if (save) {
        request.LendManager(manager);
    }
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
    return EndedWell(response, text, kAutoAssignSaveFailed);
}

void CDBDoc::EditNotificationRules() {
    const CNBDialogEntries& entries = NBGetDialogEntries();
    // Tested before the fetch, so that no edit session is opened that nobody could end.
    if (!entries.m_configRulesMainDlg) {
        return;
    }
    std::unique_ptr<CRecordLock> lock;
    CNBString text;
    std::unique_ptr<CNotifyRulesManager> manager =
        GetNotifyRulesManagerForEdit(kProjectRules, &lock, text);
    // Looked at before the manager, so that a lock is shown as such and not as rules that could
    // not be retrieved. Neither of these two returns sends an ending.
    if (lock != nullptr) {
        NBShowConfigLock(*this, std::move(lock));
        return;
    }
    if (manager == nullptr) {
        NBShowServerText(text, kNotifyNotRetrieved);
        return;
    }
    CNBString ending;
    if (entries.m_configRulesMainDlg(*this, *manager)) {
        // A save that went well ends the session itself, so the cancel below must not follow it.
        if (EndEditOfNotifyRulesManager(kProjectRules, true, ending, manager.get())) {
            return;
        }
        NBShowServerText(ending, kNotifySaveFailed);
    }
    // Cancelled, or the save failed and the server still holds the lock.
    manager.reset();
    // Clears the message of a failed save, so that what is shown next belongs to the cancel. If
    // both fail, the person sees two messages.
    ending.Empty();
    if (!EndEditOfNotifyRulesManager(kProjectRules, false, ending, nullptr)) {
        NBShowServerText(ending, kNotifySaveFailed);
    }
}

// Uses the same dialog entry as the notification rules, so that entry has to accept either kind of
// manager.
void CDBDoc::EditAutoAssignRules() {
    const CNBDialogEntries& entries = NBGetDialogEntries();
    if (!entries.m_configRulesMainDlg) {
        return;
    }
    // Checked before anything is sent, so there is no session to end on this return. A missing
    // lookup counts as having no such states, and the message is static and needs no lookup.
    if (m_pLookup == nullptr || !m_pLookup->HasAutoAssignStates()) {
        NBMessageBox(CNBLookup::GetNoAutoAssignStatesMessage(), kMbOk | kMbIconExclamation);
        return;
    }
    std::unique_ptr<CRecordLock> lock;
    CNBString text;
    std::unique_ptr<CAutoAssignRulesManager> manager = EditAutoAssignRulesManager(&lock, text);
    if (lock != nullptr) {
        NBShowConfigLock(*this, std::move(lock));
        return;
    }
    if (manager == nullptr) {
        NBShowServerText(text, kAutoAssignNotRetrieved);
        return;
    }
    CNBString ending;
    if (entries.m_configRulesMainDlg(*this, *manager)) {
        if (SaveCancelAutoAssignRulesManager(manager.get(), ending, true)) {
            return;
        }
        NBShowServerText(ending, kAutoAssignSaveFailed);
    }
    // Reached when the dialog was cancelled or the save failed. The cancel lends no manager, so
    // null is enough.
    ending.Empty();
    if (!SaveCancelAutoAssignRulesManager(nullptr, ending, false)) {
        NBShowServerText(ending, kAutoAssignSaveFailed);
    }
}
