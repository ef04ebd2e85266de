// The edit sessions of the issue custom fields, of one custom field's
// pop-up values and of an event custom field's values: fetched with their
// lock, the dialog, then a save or an unlock on every way out.

#include "client/shell/app/nimbra_app.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/config_edit_support.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_manager.h"
#include "client/widgets/message_box.h"
#include "messages/fields/custom_field_messages.h"
#include "messages/projects/project_messages.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/items/record_lock.h"
#include "model/lookup/nb_lookup.h"

namespace nb_doc_fields {

// The server locks the custom fields as this one record; an unlock of any
// other id would leave the lock held.
constexpr int32_t kCustomFieldsLockRecord = 1;
constexpr int32_t kMaxCustomFields = 100;
// The values dialog gets this code for an issue custom field; the event path passes
// kLockTypeEventDropdowns in the same argument.
constexpr int32_t kFieldItemsDialogCode = NBKindCode("zddc");

constexpr char kNoCustomFields[] = "Server failed to return list of custom fields to edit.";
constexpr char kStructureFixed[] =
    "You cannot add, delete, or sort custom fields while other users are logged in.\nYou also "
    "cannot change display location options.\nYou will only be able to edit pop-up menu items.";
// The %DFLS_L% placeholder has to go through ExpandDocFieldLabels before the text is shown, so
// EditCustomFields first copies it into a CNBString; kStructureFixed holds no placeholder and goes
// to the box as it is.
constexpr char kIssueWindowsOpen[] =
    "You cannot add, delete, or sort custom fields while you have %DFLS_L% windows open.\nYou "
    "also cannot change display location options. You will only be able to edit pop-up menu "
    "items.";

// The field key the application's custom-field submenus give the command;
// false for a command they do not hold.
bool FieldKeyOfCommand(int32_t commandId, int32_t& key) {
    const CNimbraApp* app = NBGetNimbraApp();
    if (app == nullptr) {
        return false;
    }
    const auto& commands = app->GetFieldItemCommands();
    const auto found = commands.find(commandId);
    if (found == commands.end()) {
        return false;
    }
    key = found->second;
    return true;
}

// The values dialog over a copy of the field's values; true when OK put
// the edited values into the field.
bool EditValuesOf(CDBDoc& document, CNBFieldDefinitionEditObj& field, bool exclusive, int32_t key,
                  int32_t dialogCode) {
    CNBString name;
    // Without a lookup the name stays empty and the dialog still runs.
    if (document.GetLookup() != nullptr) {
        document.GetLookup()->GetFieldName(kItemKindDefect, key, name, false);
    }
    auto values = std::make_unique<CFieldItemNameEditObjList>(0, 0);
    field.CopyItemsInto(*values);
    CWindowManager* windows = document.GetWindowManager();
    const int32_t open = windows != nullptr ? windows->CountItemWindows(kItemKindDefect) : 0;
    if (!NBGetDialogEntries().m_setupCustomDropDownItems(document, *values, exclusive, open, key,
                                                         dialogCode, name.GetText())) {
        return false;
    }
    // Reached only after OK, so a cancelled dialog leaves the field with the values it was fetched
    // with.
    field.TakeItemsFrom(*values);
    return true;
}

// False, with the lock's holder or the failure shown, when the fetch left
// nothing to edit.
bool EditCanStart(CDBDoc& document, std::unique_ptr<CRecordLock> lock, bool got) {
    if (lock != nullptr) {
        NBShowConfigLock(document, std::move(lock));
        return false;
    }
    if (!got) {
        NBMessageBox(kNoCustomFields, kMbOk | kMbIconExclamation);
        return false;
    }
    return true;
}

}  // namespace nb_doc_fields

using namespace nb_doc_fields;

// Once EditCanStart has passed, there are two ways out: a successful save returns at once, while a
// cancelled dialog or a failed save runs on to UnlockItem. A new early return after that check
// would have to unlock too.
void CDBDoc::EditCustomFields() {
    const CNBDialogEntries& entries = NBGetDialogEntries();
    // Tested before the fetch, because the fetch also takes the lock and a missing dialog would
    // leave nothing to edit with.
    if (!entries.m_customFieldsDialog) {
        return;
    }
    bool structureChangeable = false;
    int16_t mainPageCount = 0;
    std::unique_ptr<CRecordLock> lock;
    std::unique_ptr<CNBFieldDefinitionListEditObj> definitions =
        GetCustomFieldDefinitions(kItemKindDefect, &structureChangeable, &mainPageCount, &lock);
    if (!EditCanStart(*this, std::move(lock), definitions != nullptr)) {
        return;
    }
    const bool issueWindowsOpen =
        m_pWindowManager != nullptr && m_pWindowManager->CountItemWindows(kItemKindDefect) > 0;
    // At most one notice is shown, and the fixed structure wins when both reasons apply. Neither
    // ends the session: the dialog still opens and receives both flags.
    if (!structureChangeable) {
        NBMessageBox(kStructureFixed, kMbOk | kMbIconExclamation);
    } else if (issueWindowsOpen) {
        CNBString text(kIssueWindowsOpen);
        ExpandDocFieldLabels(this, text);
        NBMessageBox(text, kMbOk | kMbIconExclamation);
    }
    if (entries.m_customFieldsDialog(*this, kItemKindDefect, *definitions, structureChangeable,
                                     issueWindowsOpen, kMaxCustomFields, mainPageCount) &&
        SaveCustomFieldDefinitions(*definitions, mainPageCount)) {
        return;
    }
    UnlockItem(kLockCodeCustomFields, kCustomFieldsLockRecord);
}

void CDBDoc::EditCustomFieldItems(int32_t commandId) {
    const CNBDialogEntries& entries = NBGetDialogEntries();
    int32_t key = 0;
    if (!entries.m_setupCustomDropDownItems || !FieldKeyOfCommand(commandId, key)) {
        return;
    }
    bool exclusive = false;
    std::unique_ptr<CRecordLock> lock;
    // No page count is asked for, as editing values does not touch it; the save below passes
    // kMainWindowCountUnchanged in its place.
    std::unique_ptr<CNBFieldDefinitionListEditObj> definitions =
        GetCustomFieldDefinitions(kItemKindDefect, &exclusive, nullptr, &lock);
    if (!EditCanStart(*this, std::move(lock), definitions != nullptr)) {
        return;
    }
    auto* field =
        dynamic_cast<CNBFieldDefinitionEditObj*>(definitions->FindFieldByKey(kItemKindDefect, key));
    // A key that finds no field of this type must not return early: the lock is already held, so a
    // null field falls through to the unlock just like Cancel or a failed save.
    if (field != nullptr && EditValuesOf(*this, *field, exclusive, key, kFieldItemsDialogCode) &&
        SaveCustomFieldDefinitions(*definitions, kMainWindowCountUnchanged)) {
        return;
    }
    UnlockItem(kLockCodeCustomFields, kCustomFieldsLockRecord);
}

// Each out parameter may be null. The field and the lock are cleared first, so a failed request
// leaves them empty, while exclusive keeps the caller's value in that case.
bool CDBDoc::GetEventDropdownFieldDefForItemListEdit(
    int32_t eventId, int16_t fieldId, std::unique_ptr<CNBFieldDefinitionEditObj>* field,
    std::unique_ptr<CRecordLock>* lock, bool* exclusive) {
    if (field != nullptr) {
        field->reset();
    }
    if (lock != nullptr) {
        lock->reset();
    }
    CNBReqGetEventDropdownFieldDefForItemListEdit request;
    request.m_nEventDefinitionId = eventId;
    request.m_nFieldId = fieldId;
    std::unique_ptr<CNBRequest> response;
    const bool ok = SendRequest(&request, response);
    auto* answer = dynamic_cast<CNBReqGetEventDropdownFieldDefForItemListEditResp*>(response.get());
    if (!ok || answer == nullptr) {
        return false;
    }
    // The lock is handed over even if the answer has no field, so a false result can come with a
    // lock; EditCanStart relies on this to show the holder.
    if (lock != nullptr) {
        *lock = answer->m_lock.Release();
    }
    if (exclusive != nullptr) {
        *exclusive = answer->m_bExclusive != 0;
    }
    std::unique_ptr<CNBFieldDefinitionEditObj> received = answer->m_field.Release();
    // Noted before the move below, which leaves received null.
    const bool got = received != nullptr;
    if (field != nullptr) {
        *field = std::move(received);
    }
    return got;
}

// The field is lent to the request, not given, so it stays the caller's and has to outlive the
// call.
bool CDBDoc::SaveEventDropdownFieldDefItemList(const CNBFieldDefinitionEditObj& field) {
    CNBReqSaveEventDropdownFieldDefItemList request;
    request.m_field.Lend(&field);
    std::unique_ptr<CNBRequest> response;
    return SendRequest(&request, response);
}

void CDBDoc::EditEventCustomFieldItems(int32_t commandId) {
    const CNBDialogEntries& entries = NBGetDialogEntries();
    int32_t key = 0;
    if (!entries.m_setupCustomDropDownItems || !FieldKeyOfCommand(commandId, key)) {
        return;
    }
    std::unique_ptr<CNBFieldDefinitionEditObj> field;
    std::unique_ptr<CRecordLock> lock;
    bool exclusive = false;
    // The command's key combines two ids: its owner part is sent as the event definition and its
    // field part, narrowed to 16 bits, as the field.
    const bool got = GetEventDropdownFieldDefForItemListEdit(
        FieldKeyOwner(key), static_cast<int16_t>(FieldKeyFieldId(key)), &field, &lock, &exclusive);
    if (!EditCanStart(*this, std::move(lock), got)) {
        return;
    }
    // field can be dereferenced here: got is true only when a field was received, and EditCanStart
    // has turned back every other case.
    if (EditValuesOf(*this, *field, exclusive, key, kLockTypeEventDropdowns) &&
        SaveEventDropdownFieldDefItemList(*field)) {
        return;
    }
    UnlockItem(kLockTypeEventDropdowns, kEventDropdownLockRecordId);
}
