// The base handler's resolution of what an issue names: users, pop-up
// values, custom values and test configurations; and the issue's own check
// and save.

#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/items/custom_value.h"
#include "model/items/electronic_signature.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/workflow/workflow.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/xml/xml_import_handlers.h"

namespace nb_xml_import_defect_values {

// One row for each pop-up kind: the code picks the list to search and add to, the field number
// leads to the default when a name is unknown, and the label goes into the messages.
struct SPopupKind {
    int32_t code;
    int32_t field;  // 0: none
    const char* label;
};
// The position of a row is its kind number, which also indexes m_knownItems and m_pendingItems.
// Rows therefore have to stay in step with the constants of the class: row 7 is "rpro" for
// kPopupReproduced and row 9 is "vrsn" for kPopupVersion. Leaving a row out still compiles and
// leaves a zeroed entry at the end.
constexpr SPopupKind kPopupKinds[CNimbraBaseHandler::kPopupKindCount] = {
    {NBKindCode("type"), 4, "%TYPE_LL%"},      {NBKindCode("reso"), 0, "close resolution"},
    {NBKindCode("fres"), 0, "fix resolution"}, {NBKindCode("prio"), 5, "%PRIO_LL%"},
    {NBKindCode("sevr"), 33, "%SEVR_LL%"},     {NBKindCode("prod"), 3, "%PROD_LL%"},
    {NBKindCode("comp"), 24, "%COMP_LL%"},     {NBKindCode("rpro"), 11, "%REPR_LL%"},
    {NBKindCode("usta"), 43, "%DISP_LL%"},     {NBKindCode("vrsn"), 12, "%FNDV_LL%"},
};

}  // namespace nb_xml_import_defect_values

using namespace nb_xml_import_defect_values;

// Has to run before anything the issue names is resolved, because the resolvers and SetCustomValue
// test this flag and then neither create nor report anything. It is set afresh for each issue, so
// one refusal does not carry over to the next.
void CNimbraBaseHandler::BeginDefect(uint32_t) {
    m_bDefectRefused = !HasRight(kXmlImportIssueRight);
}

// Ends an issue by reporting it, checking it or saving it. Refusals and failed saves only add a
// line to the message, so the import can go on with the next issue; a failed number lookup throws
// instead.
void CNimbraBaseHandler::ImportDefect(CDefect& issue, uint32_t issueNumber,
                                      const CNBString& refusal) {
    const char* failure = refusal.IsEmpty() ? nullptr : refusal.GetText();
    // A refusal recorded while the issue was read wins over the missing right, so only one reason
    // is reported.
    if (failure == nullptr && m_bDefectRefused) {
        failure = kXmlImportNoClearance;
    }
    if (failure != nullptr) {
        AppendFormat(
            "%%DFUS_L%% %u in the XML file could not be imported. Error message is "
            "\"%s\"\r\n",
            issueNumber, failure);
        return;
    }
    const int32_t number = issue.GetDefectNum();
    if (m_bValidateOnly) {
        // Number 0 counts as no number. Without this exit, a second unnumbered issue would be
        // reported as a duplicate of the first.
        if (!m_bImportNumbers || number == 0) {
            return;
        }
        bool taken = false;
        if (!m_context.cache->DoesDefectNumberExist(number, taken)) {
            throw kXmlImportGeneral;
        }
        // The insert fails when an earlier issue already brought the number. With 7 twice in the
        // file, the first gives false and the second true. The number is recorded even if the
        // project has it, so the second 7 then gets the message that names both the project and
        // the file.
        const bool inList = !m_fileNumbers.insert(number).second;
        const auto shown = static_cast<uint32_t>(number);
        if (taken && !inList) {
            AppendFormat(
                "%%DFUS_L%% %u in the XML file with a %%DFLS_L%% number of %u already "
                "exists in the project and will not be imported.\r\n",
                issueNumber, shown);
        } else if (taken) {
            AppendFormat(
                "%%DFUS_L%% %u in the XML file with a %%DFLS_L%% number of %u already "
                "exists in the project and within the XML file and will not be "
                "imported.\r\n",
                issueNumber, shown);
        } else if (inList) {
            AppendFormat(
                "%%DFUS_L%% %u in the XML file has the same %%DFLS_L%% number, %u, as "
                "another %%DFLM_L%% in the XML file and will not be imported.\r\n",
                issueNumber, shown);
        }
        return;
    }
    // A saving run compares with the project only; m_fileNumbers is filled and read in
    // validate-only runs.
    bool taken = false;
    if (!m_context.cache->DoesDefectNumberExist(number, taken)) {
        throw kXmlImportGeneral;
    }
    if (taken) {
        AppendFormat(
            "%%DFUS_L%% %u in the XML file could not be imported because it has the same "
            "%%DFLS_L%% number, %u, as a %%DFLS_L%% already in the project.\r\n",
            issueNumber, static_cast<uint32_t>(number));
        return;
    }
    // Each issue is handed a copy of its own, so the handler's signature stays available for the
    // issues that follow.
    if (m_pSignature) {
        issue.SetElectronicSignature(m_pSignature->CreateCopy(false));
    }
    issue.SetRecordID(-1);
    const int32_t result =
        m_context.cache->SaveDefectRecord(issue, m_context.userId, m_context.sessionId, nullptr);
    if (result != 0) {
        AppendFormat(
            "%%DFUS_L%% %u in the XML file could not be imported. Error message is "
            "\"%s\"\r\n",
            issueNumber, GetErrorText(result).GetText());
    }
}

// Turns a name into a user id, trying the names already found, then the project, then adding the
// user. A result of 0 stands for <not set> and covers a refused issue, a missing right, a
// validate-only run and a failed save alike, so the caller cannot tell them apart.
int32_t CNimbraBaseHandler::ResolveUserByName(const CNBString& first, const CNBString& last) {
    if (m_bDefectRefused) {
        return 0;
    }
    // The same people come back on issue after issue: the project's users
    // are searched once for each name.
    m_strKey.assign(first.GetText(), static_cast<size_t>(first.GetLength()));
    // The NUL keeps the two parts of the key apart. Without it, "Ann" with "aLee" and "Anna" with
    // "Lee" would both become "AnnaLee" and share one id.
    m_strKey.push_back('\0');
    m_strKey.append(last.GetText(), static_cast<size_t>(last.GetLength()));
    if (const auto known = m_knownUsers.find(m_strKey); known != m_knownUsers.end()) {
        return known->second;
    }
    int32_t id = 0;
    // A false result means that the search itself failed and ends the import. A name that is
    // merely unknown leaves id at 0 and goes on below.
    if (!m_context.cache->AttemptToFindUserIdByNameOrEmail(first.GetText(), last.GetText(), nullptr,
                                                           id)) {
        throw kXmlImportGeneral;
    }
    if (id != 0) {
        // Only ids found in the project are remembered. A miss is not, since the user may be added
        // later in the same pass.
        m_knownUsers.emplace(m_strKey, id);
        return id;
    }
    // Users an issue names are made only for a session that may add users.
    if (!HasRight(kXmlImportUserRight)) {
        AppendFormat(
            "User with name \"%s, %s\" could not be created.  Using default of <not "
            "set>.\r\n",
            last.GetText(), first.GetText());
        return 0;
    }
    if (m_bValidateOnly) {
        // The list of the file's users keeps a name that several issues share from being announced
        // more than once.
        if (!m_fileUsers.Find(first.GetText(), last.GetText(), "").found) {
            m_fileUsers.Add(first.GetText(), last.GetText(), "", false);
            AppendFormat("User \"%s, %s\" will be added to the project.\r\n", last.GetText(),
                         first.GetText());
        }
        return 0;
    }
    CUser user;
    user.SetRecordID(-1);
    user.SetFirstName(first.GetText());
    user.SetLastName(last.GetText());
    if (m_context.cache->SaveUserRecord(user, m_context.sessionId, &id, false) != 0) {
        AppendFormat(
            "User with name \"%s, %s\" could not be created.  Using default of <not "
            "set>.\r\n",
            last.GetText(), first.GetText());
        return 0;
    }
    AppendFormat("Added \"%s, %s\" as a user in the project.\r\n", last.GetText(), first.GetText());
    return id;
}

// Turns a pop-up name into an item id. An unknown name is added if the import may add items;
// otherwise the field's default id is returned and the substitution reported. Blank text and
// refused issues give 0 before the kind is even checked.
int32_t CNimbraBaseHandler::ResolvePopupValue(int32_t kind, const CNBString& text,
                                              uint32_t issueNumber, uint32_t recordNumber) {
    CNBString name(text);
    name.Trim();
    // The cut comes before the search so that the key, the lookup and an added item all use the
    // same text. A longer name would otherwise miss the item that was stored under its shortened
    // form.
    name.Truncate(kind == kPopupVersion ? 32 : 255);
    if (name.IsEmpty() || m_bDefectRefused) {
        return 0;
    }
    // Kinds 1 and 2, the close and fix resolutions, have no field number in the table and so no
    // default to fall back on. The range test also guards the array accesses below.
    if (kind < 0 || kind >= kPopupKindCount || kind == 1 || kind == 2) {
        throw kXmlImportGeneral;
    }
    const SPopupKind& popup = kPopupKinds[kind];
    const int32_t code = popup.code;
    // The import holds the lists' locks, so an item found stays as it was.
    std::unordered_map<std::string, int32_t>& known = m_knownItems[static_cast<size_t>(kind)];
    m_strKey.assign(name.GetText(), static_cast<size_t>(name.GetLength()));
    if (const auto item = known.find(m_strKey); item != known.end()) {
        return item->second;
    }
    // The lock is not tied to a scope: each way out from here, the throw included, has to release
    // it itself.
    ReadLock();
    const int32_t found = m_context.cache->GetLookup().FindItemIdByName(code, name.GetText());
    if (found > 0) {
        ReleaseLock();
        known.emplace(m_strKey, found);
        return found;
    }
    if (m_bAddMissingItems) {
        // Released before the add, because the lock must not be held across a save.
        ReleaseLock();
        if (m_bValidateOnly) {
            // The vector must already have an entry for this kind, as the index is not checked.
            // The id is 0 because nothing has been added yet.
            m_pendingItems[static_cast<size_t>(kind)].Add(name.GetText());
            return 0;
        }
        int32_t id = 0;
        const int32_t result =
            m_context.cache->AddFieldItemName(name.GetText(), code, m_context.sessionId, &id);
        if (result != 0) {
            AppendFormat("Error creating %s%s Error message is: %s\r\n", popup.label,
                         name.GetText(), GetErrorText(result).GetText());
            return 0;
        }
        return id;
    }
    // The read lock is still held here, and has to be, as the field, the list and the item are all
    // reached through the cache's shared definitions and lookup.
    const CNBFieldDefinition* field =
        m_context.cache->GetFieldDefinitions().FindField(kItemKindDefect, 0, popup.field);
    if (field == nullptr) {
        ReleaseLock();
        throw kXmlImportGeneral;
    }
    const int32_t defaultId = field->GetDefaultVal();
    // Stays as it is when the list is missing or does not hold the default id. The default id is
    // returned all the same; only the message shows <not set>.
    CNBString defaultName("<not set>");
    const CItemToZazizList* list = m_context.cache->GetLookup().GetListByCode(code);
    if (const CItemToZaziz* item =
            list != nullptr ? list->FindItemByRecordID(defaultId) : nullptr) {
        CNBString shown;
        defaultName = item->GetDisplayName(shown);
    }
    ReleaseLock();
    CNBString record;
    // Only this kind belongs to a single reported-by record. For the others the text stays empty
    // and the message ends after the replaced name.
    if (kind == kPopupReproduced) {
        record.Format(64, " for Reported By Record %u", recordNumber);
    }
    AppendFormat("%%DFUS_L%% %u in the XML file will use the %s of \"%s\" instead of \"%s\"%s.\r\n",
                 issueNumber, popup.label, defaultName.GetText(), name.GetText(), record.GetText());
    return defaultId;
}

// Owner 0 stands for the issue itself. The event name stays blank because only messages about an
// event's fields use it.
void CNimbraBaseHandler::SetDefectCustomValue(CDefect& issue, const CNBString& name,
                                              const CNBString& value, uint32_t issueNumber) {
    SetCustomValue(0, name, value, issueNumber, CNBString(), *issue.GetCustomValueList());
}

// The event's definition id serves as the owner, so a field is looked up among those of that
// event. The name is fetched first, under a lock of its own that is released before SetCustomValue
// takes the lock again.
void CNimbraBaseHandler::SetEventCustomValue(CDefectEvent& event, const CNBString& name,
                                             const CNBString& value, uint32_t issueNumber) {
    CNBString eventName;
    ReadLock();
    GetWorkflow().GetEventName(eventName, event.GetEventDefinitionID());
    ReleaseLock();
    SetCustomValue(event.GetEventDefinitionID(), name, value, issueNumber, eventName,
                   event.GetCustomValueList());
}

// Finds the field by its label, converts the text to the form its type stores and sets it in the
// given list. The read lock is held from the lookup until the definition is no longer needed, and
// each branch that leaves early releases it.
void CNimbraBaseHandler::SetCustomValue(int32_t owner, const CNBString& nameText,
                                        const CNBString& valueText, uint32_t issueNumber,
                                        const CNBString& eventName, CCustomValueList& values) {
    if (m_bDefectRefused) {
        return;
    }
    CNBString name(nameText);
    name.Trim();
    name.Truncate(owner == 0 ? 32 : 64);
    CNBString value(valueText);
    value.Trim();
    ReadLock();
    const CNBFieldDefinitionList& fields = m_context.cache->GetFieldDefinitions();
    const CNBFieldDefinition* definition =
        fields.FindByLongLabel(kItemKindDefect, owner, name.GetText());
    if (definition == nullptr) {
        ReleaseLock();
        if (owner == 0) {
            AppendFormat(
                "%%DFUS_L%% %u contains a Custom Field named \"%s\" that does not exist "
                "in the project and will not be imported.\r\n",
                issueNumber, name.GetText());
        } else {
            AppendFormat(
                "%%DFUS_L%% %u contains a Custom Field named \"%s\" on the %s event that "
                "does not exist in the project and will not be imported.\r\n",
                issueNumber, name.GetText(), eventName.GetText());
        }
        return;
    }
    // Issues key their values by the field's number, events by the
    // definition's record id.
    const int32_t valueKey = owner == 0 ? definition->GetFieldID() : definition->GetRecordID();
    // Copied while the lock is held, because the pop-up branch needs the key after releasing it,
    // when the definition may no longer be used.
    const int32_t fieldKey = definition->GetFieldKey();
    CNBString text;
    switch (definition->GetFieldType()) {
        case kFieldControlPopup: {
            int32_t id = definition->FindPopupItemIdByName(value.GetText());
            // Blank text leaves the field without a value and without a message. A match is stored
            // as the item's id in decimal text, so item 17 becomes "17".
            if (id != 0 || value.IsEmpty()) {
                ReleaseLock();
                if (id != 0) {
                    text.SetUnsigned(static_cast<uint32_t>(id));
                    values.SetValue(valueKey, text.GetText());
                }
                return;
            }
            if (m_bAddMissingItems) {
                ReleaseLock();
                if (m_bValidateOnly) {
                    SPendingCustomField* pending = nullptr;
                    for (SPendingCustomField& field : m_pendingCustomFields) {
                        // Both parts are compared because an issue and an event may have fields
                        // with the same name, and their new items are reported apart.
                        if (field.owner == owner && field.name == name.GetText()) {
                            pending = &field;
                        }
                    }
                    if (pending == nullptr) {
                        m_pendingCustomFields.push_back(
                            SPendingCustomField{owner, name.GetText(), {}});
                        // Taken only after the push_back, which may move the vector's elements and
                        // would leave an earlier pointer dangling.
                        pending = &m_pendingCustomFields.back();
                    }
                    pending->items.Add(value.GetText());
                    return;
                }
                const int32_t result = m_context.cache->AddCustomFieldItemName(
                    value.GetText(), fieldKey, m_context.sessionId, &id);
                if (result != 0) {
                    const CNBString error = GetErrorText(result);
                    if (owner == 0) {
                        AppendFormat(
                            "Could not add %s to Custom Field %s for %%DFUS_L%% %u in "
                            "the XML file.  Error Message: %s\r\n",
                            value.GetText(), name.GetText(), issueNumber, error.GetText());
                    } else {
                        AppendFormat(
                            "Could not add %s to Custom Field %s for the %%DFUS_L%% %u "
                            "event %s in the XML file.  Error Message: %s\r\n",
                            value.GetText(), name.GetText(), issueNumber, eventName.GetText(),
                            error.GetText());
                    }
                    return;
                }
                // The lock was dropped for the add, so the field is found again by its key instead
                // of through the old pointer. The stored id is the one read from the current
                // definition, and an item that is still not there ends the import.
                ReadLock();
                const CNBFieldDefinition* again = fields.FindFieldByKey(kItemKindDefect, fieldKey);
                id = again != nullptr ? again->FindPopupItemIdByName(value.GetText()) : 0;
                ReleaseLock();
                if (id == 0) {
                    throw kXmlImportGeneral;
                }
                text.SetUnsigned(static_cast<uint32_t>(id));
                values.SetValue(valueKey, text.GetText());
                return;
            }
            const int32_t defaultId = definition->GetDefaultVal();
            CNBString defaultName("<not set>");
            if (const CFieldItemNameList* items = definition->GetItemList()) {
                if (const auto* item =
                        static_cast<const CFieldItemName*>(items->FindItemByRecordID(defaultId))) {
                    defaultName = item->GetName();
                }
            }
            ReleaseLock();
            text.SetUnsigned(static_cast<uint32_t>(defaultId));
            values.SetValue(valueKey, text.GetText());
            AppendFormat(
                "%%DFUS_L%% %u in the XML file will use a default of \"%s\" for Custom "
                "Field \"%s\" instead of \"%s\".\r\n",
                issueNumber, defaultName.GetText(), name.GetText(), value.GetText());
            return;
        }
        case kFieldControlEdit:
        case kFieldControlVersionPopup:
            text = value;
            // A negative size means no limit. With a size of 5, "abcdefg" is stored as "abcde".
            if (definition->GetMaxSize() >= 0) {
                text.Truncate(definition->GetMaxSize());
            }
            break;
        case kFieldControlCheckBox:
            // Anything other than "true", blank text included, is stored as "N".
            text = value == "true" ? "Y" : "N";
            break;
        case kFieldControlDate: {
            const bool withTime = definition->GetFieldOpts() == kFieldValueDateTime;
            CHVDateTime date;
            const bool read =
                withTime ? date.ParseLocaleText(value.GetText())
                         : date.ParseText(CHVBaseDateTime::kParseDateOnly, value.GetText());
            if (read) {
                date.GetStorageText(text);
            } else if (definition->GetDefaultVal() == 1) {
                date.SetNow();
                if (!withTime) {
                    // Going through a date-only value drops the time of day, so a field without a
                    // time does not store one.
                    CHVDate today;
                    today.AssignDateOf(date);
                    date = today;
                }
                date.GetStorageText(text);
            }
            break;
        }
        // Fields of other types are passed over without a message.
        default:
            ReleaseLock();
            return;
    }
    ReleaseLock();
    values.SetValue(valueKey, text.GetText());
}

// Turns a test configuration's name into its id, adding the configuration if the project lacks it
// and the session has the right. As with users, 0 means <not set>.
int32_t CNimbraBaseHandler::ResolveReportedByTestConfig(const CNBString& name,
                                                        uint32_t recordNumber,
                                                        uint32_t issueNumber) {
    if (m_bDefectRefused) {
        return 0;
    }
    if (name.IsEmpty()) {
        AppendFormat(
            "Reported By Record %u in %%DFUS_L%% %u in the XML file has a blank Test "
            "Config name.  The Test Config will be set to <not set>.\r\n",
            recordNumber, issueNumber);
        return 0;
    }
    int32_t id = 0;
    if (!m_context.cache->FindTestConfigIdByName(name.GetText(), id)) {
        throw kXmlImportGeneral;
    }
    if (id > 0) {
        return id;
    }
    // Reports the failure and yields 0, so that a caller can report and leave in one statement. It
    // captures by reference and must not outlive this call.
    auto refused = [&](const char* error) {
        AppendFormat(
            "%%DFUS_L%% %u, Reported By Record %u, contains a Test Config \"%s\" that "
            "could not be imported. The default of <not set> will be used. Error message "
            "is \"%s\"\r\n",
            issueNumber, recordNumber, name.GetText(), error);
        return 0;
    };
    if (!HasRight(kXmlImportTestConfigRight)) {
        return refused(kXmlImportNoClearance);
    }
    if (m_bValidateOnly) {
        // The insert succeeds only for a name not seen before, so a configuration named by several
        // records is announced once.
        if (m_fileTestConfigs.insert(name.GetText()).second) {
            AppendFormat("Test Config %s will be added to the project.\r\n", name.GetText());
        }
        return 0;
    }
    CSystem config;
    config.SetRecordID(-1);
    config.SetName(name.GetText());
    const int32_t result = m_context.cache->SaveTestConfigRecord(config, m_context.sessionId, &id);
    if (result != 0) {
        // The error text is a temporary that lives until the end of this statement, long enough
        // for the message to be written from its pointer.
        return refused(GetErrorText(result).GetText());
    }
    return id;
}
