// The record conversions of the project upgrade: what the old formats
// stored differently is carried into the current numbering here.

#include <memory>
#include <set>
#include <string>

#include "common/adv_dynamic_array.h"
#include "common/l_array.h"
#include "common/log_hook.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/fields/field_security.h"
#include "model/fields/pre7_custom_field.h"
#include "model/fields/relational_field_record.h"
#include "model/items/tracked_item.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/conversion_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/users/display_settings.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow_edit.h"
#include "server/legacy/old_options_table.h"
#include "server/legacy/pro_db_reader.h"
#include "server/legacy/project_upgrade_codes.h"
#include "server/legacy/project_upgrade_walk.h"
#include "serverbase/database/nimbra_database.h"

namespace nb_project_upgrade_records {

// Generation 6 saves its field definitions a second time under this kind, next to the defect ones.
constexpr int32_t kRecordKindLinkDefinitions = NBKindCode("ldfn");

// Every old field id of an array mapped in place; ids without a mapping are
// stored as 0 with one Warning per code.
class CUnmappedCodes {
public:
    // Keeps a reference to the driver and so must not outlive it; the converters below create it
    // as a local and pass *this. The step text is copied.
    CUnmappedCodes(CVerIndependentNimbraProDB& driver, const char* step)
        : m_driver(driver), m_strStep(step) {}

    // The answer of the conversion decides, not the id it may have filled in: if newId is set but
    // the call returns false, the result is still 0 and a warning.
    int32_t Map(int32_t oldId) {
        int32_t newId = 0;
        if (m_driver.ConvertPre7FieldID(oldId, &newId)) {
            return newId;
        }
        Warn(oldId);
        return 0;
    }
    // Goes through the driver because the record of codes already reported lives there. A new
    // CUnmappedCodes for the next report therefore doesn't repeat the warnings of the last one
    // with the same step text.
    void Warn(int32_t code) { m_driver.WarnUnmappedCode(m_strStep.c_str(), code); }
    // Positions count from 1, and unmapped entries become 0 in place, so length and order stay as
    // they were. Run it once per array: a second pass would take the current ids for old ones and
    // map them again.
    void MapArray(CAdvDynamicArray& ids) {
        for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
            ids.SetItem(i, Map(ids.GetValue(i)));
        }
    }

private:
    CVerIndependentNimbraProDB& m_driver;
    std::string m_strStep;
};

// With any set, one denied command is enough: {28, 105, 0} holds when only 105 is denied. Without
// it every command listed must be denied: {18, 20, 0} fails when only 18 is. The first 0 ends the
// list, and a list without commands gives false for any and true for all.
bool IsDenied(const CUserGroup& group, const int32_t (&commands)[3], bool any) {
    bool all = true;
    for (int32_t command : commands) {
        if (command == 0) {
            break;
        }
        const bool denied = group.IsCommandDenied(command);
        if (any && denied) {
            return true;
        }
        all = all && denied;
    }
    return !any && all;
}

// Leaves a command alone that the group denies already, be it from the old data or from an earlier
// rule.
void DenyOnce(CUserGroup& group, int32_t command) {
    if (!group.IsCommandDenied(command)) {
        group.DenyCommand(command);
    }
}

}  // namespace nb_project_upgrade_records

namespace {
using namespace nb_project_upgrade_records;
using nb_project_upgrade_walk::NBAfterFailure;
using nb_project_upgrade_walk::WalkOldTable;
}  // namespace

// The pair of step and code is remembered, and emplace reports an insertion only for a new pair.
// The same code met a hundred times in one step gives one warning, but met in two steps it gives
// two, each naming its step.
void CVerIndependentNimbraProDB::WarnUnmappedCode(const char* step, int32_t code) {
    if (m_unmappedWarned.emplace(step, code).second) {
        CNBString text;
        text.Format(200, "%s: the old code %d has no current value and was stored as 0.", step,
                    code);
        LogUpgradeMessage(kLogWarning, text.GetText());
    }
}

// ---- The new project's workflow and field definitions ----

bool CVerIndependentNimbraProDB::ReadTargetWorkflow(CNimbraDatabase* target) {
    // Emptied first, so that a repeated read replaces the lists and doesn't add to them. Changes
    // made to the workflow in memory, such as the assignment effects set by
    // ConvertAutoAssignmentRules, are lost here unless they were saved to the target before.
    m_pWorkflow->EmptyLists();
    m_bWorkflowLoaded = target->ReadWorkflowDefinition(m_pWorkflow.get());
    return m_bWorkflowLoaded;
}

// Swaps in a fresh list and destroys the previous one. Each definition pointer taken from the old
// list is invalid afterwards and has to be looked up again, as ConvertResolutionPopup does after
// its save.
bool CVerIndependentNimbraProDB::RereadTargetFieldDefinitions(CNimbraDatabase* target) {
    m_pFieldDefinitions = std::make_unique<CNBFieldDefinitionList>();
    return target->ReadFieldDefinitionList(m_pFieldDefinitions.get(), false);
}

// Takes one of two ways. Generation 6 has full definitions, which are merged with the target's and
// saved for defects and then for links; the older generations have a table of custom fields only,
// which are added to the target's list. Both end by reading fields and workflow back, because the
// resolution items and field defaults look up their fields in m_pFieldDefinitions and need this
// step done first.
bool CVerIndependentNimbraProDB::ConvertAllFieldDefinitions(CNimbraDatabase* target) {
    try {
        if (m_nGeneration == 6) {
            if (m_pTblFieldDefinitions == nullptr) {
                LogUpgradeMessage(kLogError,
                                  "Upgrading custom field definitions table failed due to a NULL "
                                  "table pointer.");
                return false;
            }
            CNBFieldDefinitionListEditObj definitions;
            if (!ReadFieldDefintionList(definitions)) {
                LogUpgradeMessage(kLogError,
                                  "Upgrading the field definitions failed due to an error reading "
                                  "a record from the database");
                return false;
            }
            // The chain stops at the first failure, so nothing is saved unless the target's fields
            // were read and the merge worked.
            if (!RereadTargetFieldDefinitions(target) ||
                !AddNewFieldDefintionsToList(definitions, target) ||
                !target->SaveCustomFieldDefsList(kRecordKindDefect, &definitions, -1, 19,
                                                 nullptr)) {
                return false;
            }
            // Fetches the definitions as just stored, the merged ones included; this list is the
            // source for the link copy.
            if (!RereadTargetFieldDefinitions(target)) {
                return false;
            }
            for (ArrayIndexT i = 1; i <= m_pFieldDefinitions->GetCount(); ++i) {
                // Drops the ids the definitions have as defect fields, so the second save doesn't
                // carry them over to the link kind. The list in memory is unfit for lookups by id
                // until the final reread restores it.
                m_pFieldDefinitions->GetRecordAt<CNBFieldDefinition>(i)->SetRecordID(-1);
            }
            if (!target->SaveCustomFieldDefsList(kRecordKindLinkDefinitions,
                                                 m_pFieldDefinitions.get(), -1, 19, nullptr)) {
                return false;
            }
        } else {
            if (m_pTblCustomFieldDefs == nullptr) {
                LogUpgradeMessage(kLogError,
                                  "Upgrading custom field definitions table failed due to a NULL "
                                  "table pointer.");
                return false;
            }
            SetStatusText("Upgrading custom field definitions");
            ReadTargetWorkflow(target);
            CPre7CustomFieldDefinitionEditObjList oldList;
            CConversionNBDbOptions options;
            // Order matters: the conversion appends to m_pFieldDefinitions, so the reread must
            // come before it, and a failed conversion must stop the chain before the save. The
            // option read from the target goes into the argument for which the other saves here
            // pass -1.
            if (!ReadCustomFieldDefinitionsIntoList(oldList) ||
                !target->ReadNBDbOptions(&options) || !RereadTargetFieldDefinitions(target) ||
                !ConvertCustomFieldDefinitions(*m_pFieldDefinitions, oldList) ||
                !target->SaveCustomFieldDefsList(
                    kRecordKindDefect, m_pFieldDefinitions.get(),
                    static_cast<int16_t>(options.GetNumber(kOptCustomFieldsOnMain)), 19, nullptr)) {
                return false;
            }
        }
        // Both copies in memory must match what is stored now, since the later conversions take
        // record ids from them.
        return RereadTargetFieldDefinitions(target) && ReadTargetWorkflow(target);
    } catch (...) {
        LogUnexpectedError(kLogError, "CVerIndependentNimbraProDB::ConvertAllFieldDefinitions", 0,
                           m_strDirectory.GetText());
        return false;
    }
}

// Appends one current definition for each old one. A bad entry doesn't end the loop, so one run
// logs all of them; the false at the end then keeps the caller from saving the list.
bool CVerIndependentNimbraProDB::ConvertCustomFieldDefinitions(
    CNBFieldDefinitionList& definitions, CPre7CustomFieldDefinitionEditObjList& oldList) {
    bool ok = true;
    for (ArrayIndexT i = 1; i <= oldList.GetCount(); ++i) {
        CPre7CustomFieldDefinitionEditObj* old = oldList.GetDefinitionAt(i);
        // Entries without a record id have no number to build a field from and are skipped without
        // an error.
        if (old == nullptr || old->GetRecordID() == -1) {
            continue;
        }
        const int32_t oldId = old->GetRecordID();
        auto definition = std::make_unique<CNBFieldDefinition>();
        CNBString code;
        // Old id 4 gives "Z_CF04" and field number 304. The code has to agree with the "%Z_CF04%"
        // that ConvertEmailTemplateMacros writes, and the number with the 301 to 310 that the
        // field maps leave unchanged.
        code.Format(16, "Z_CF%02d", oldId);
        const int16_t type = old->GetControlKind();
        if (type < 1 || type > 4) {
            LogUpgradeMessage(kLogError, "Failure upgrading custom field definitions");
            ok = false;
        }
        const int16_t opts = old->GetValueKind();
        // Value kinds 2, 3 and 5 become options 1, 2 and 3; the rest become 0.
        const int32_t option = opts == 2 ? 1 : opts == 3 ? 2 : opts == 5 ? 3 : 0;
        definition->Set(kRecordKindDefect, 0, static_cast<int16_t>(300 + oldId), code.GetText(),
                        MakeFieldAttributeFlags(true, true, false, false), old->GetName().GetText(),
                        old->GetName().GetText(), "", type, option, true, false, false, 0,
                        old->GetMaxLength(), old->GetOrder(), true);
        // Only control kind 1 carries a list of items. The items keep their old record ids, so
        // values that name them need no translation, unlike the resolution items below.
        if (type == 1 && old->GetItems().GetCount() > 0) {
            CFieldItemNameList* items = definition->CreateItemList();
            for (ArrayIndexT j = 1; j <= old->GetItems().GetCount(); ++j) {
                const CFieldItemName* item = old->GetItems().GetItemNameAt(j);
                if (item != nullptr) {
                    items->AddNewItem(item->GetName().GetText(), item->GetOrder(),
                                      item->GetRecordID());
                }
            }
        }
        // The list takes over the definition, hence release().
        definitions.AddDefinition(definition.release());
    }
    return ok;
}

// "fixed resolution" under the old field 7 and "resolution" under 42: the
// items become items of event fields, under new ids.
bool CVerIndependentNimbraProDB::ConvertResolutionPopup(CNimbraDatabase* target, int32_t oldFieldId,
                                                        CTblGeneric* popupTable, const char* name,
                                                        std::vector<CFieldItemMapItem>& pairs) {
    // Needs two walks over the same table. The first adds the items to a copy of the field, which
    // is then saved so that they get their ids; the second reads the rows again and pairs each old
    // id with the new one, found by name. An old item 12 "Duplicate" that was stored as 40 gives
    // the pair {12, 40}.
    int32_t fieldKey = 0;
    CNBFieldDefinition* stored =
        ConvertPre7FieldID(oldFieldId, &fieldKey)
            ? m_pFieldDefinitions->FindFieldByKey(kRecordKindDefect, fieldKey)
            : nullptr;
    if (stored == nullptr) {
        // A 6.0 workflow of its own may lack the event or its field; the
        // rest of the project still upgrades.
        if (m_nGeneration != 6) {
            return false;
        }
        // Only worth a warning when there were items to lose.
        if (popupTable != nullptr && popupTable->RecordCount() > 0) {
            CNBString text;
            text.Format(200,
                        "Upgrading %s: the project's workflow has no field for these items, so "
                        "they were not carried over.",
                        name);
            LogUpgradeMessage(kLogWarning, text.GetText());
        }
        return true;
    }
    // A list of this one field, so the save doesn't touch the others. The field is copied because
    // the original belongs to m_pFieldDefinitions.
    CNBFieldDefinitionListEditObj edited;
    auto copy = std::make_unique<CNBFieldDefinitionEditObj>();
    if (!copy->CopyFrom(*stored)) {
        return false;
    }
    // The plain pointer stays valid after release() because edited owns the object for the rest of
    // the method; the lambda below adds the items through it.
    CNBFieldDefinitionEditObj* definition = copy.get();
    edited.AddDefinition(copy.release());
    const nb_project_upgrade_walk::CPopupWalkTexts texts(name);
    bool ok = true;
    // An unreadable row is logged and skipped while the walk goes on. The items that could be read
    // are stored all the same, and the method answers false at the end.
    WalkOldTable(*this, popupTable, texts.progress.GetText(), nullptr, NBAfterFailure::kContinue,
                 [&](bool) {
                     auto item = std::make_unique<CFieldItemName>();
                     if (!ReadFieldItemRecord(popupTable, *item)) {
                         LogUpgradeMessage(kLogError, texts.failure.GetText());
                         ok = false;
                         return true;
                     }
                     // The old id belongs to the popup table's own numbering. With -1 the item
                     // counts as new and receives an id when it is saved.
                     item->SetRecordID(-1);
                     definition->AddPopupItem(item.release());
                     return true;
                 });
    // From here on stored points into a destroyed list, which is why the field is searched for
    // again as saved.
    if (!target->SaveCustomFieldDefsList(kRecordKindDefect, &edited, -1, 3, nullptr) ||
        !RereadTargetFieldDefinitions(target)) {
        return false;
    }
    const CNBFieldDefinition* saved =
        m_pFieldDefinitions->FindFieldByKey(kRecordKindDefect, fieldKey);
    WalkOldTable(
        *this, popupTable, texts.progress.GetText(), nullptr, NBAfterFailure::kContinue, [&](bool) {
            CFieldItemName item;
            if (ReadFieldItemRecord(popupTable, item) && saved != nullptr) {
                // Matching by name means that two old items with the same name lead to the same
                // new id. A row that can't be read was reported in the first walk and is passed
                // over here.
                pairs.push_back(
                    {item.GetRecordID(), saved->FindPopupItemIdByName(item.GetName().GetText())});
            }
            return true;
        });
    // A 6.0 field kept its default with it, naming an old item as well.
    if (m_nGeneration == 6 && saved != nullptr && saved->GetDefaultVal() > 0) {
        CNBFieldDefinitionListEditObj defaults;
        auto withDefault = std::make_unique<CNBFieldDefinitionEditObj>();
        if (!withDefault->CopyFrom(*saved)) {
            return false;
        }
        // Can only work after the second walk, which supplies the pairs: with {12, 40} among them,
        // a default of 12 becomes 40. The change goes into another copy, since saved is const and
        // belongs to the list that the reread replaces.
        withDefault->SetDefaultVal(FindMappedFieldItem(oldFieldId, saved->GetDefaultVal()));
        defaults.AddDefinition(withDefault.release());
        if (!target->SaveCustomFieldDefsList(kRecordKindDefect, &defaults, -1, 2, nullptr) ||
            !RereadTargetFieldDefinitions(target)) {
            return false;
        }
    }
    return ok;
}

bool CVerIndependentNimbraProDB::ConvertAllResolutionItems(CNimbraDatabase* target) {
    try {
        // Without a table of its own the fixed resolution takes its items from the resolution
        // table. The same rows then feed both fields, and each field keeps its own pairs, because
        // an item's new id differs from one field to the other.
        CTblGeneric* fixed =
            m_pTblFixedResolution != nullptr ? m_pTblFixedResolution : m_pTblResolution;
        if (!ConvertResolutionPopup(target, 7, fixed, "fixed resolution", m_fixedResolutionItems)) {
            return false;
        }
        // Having no resolution table is no failure; there is just nothing to convert for field 42.
        return m_pTblResolution == nullptr ||
               ConvertResolutionPopup(target, 42, m_pTblResolution, "resolution",
                                      m_resolutionItems);
    } catch (...) {
        LogUnexpectedError(kLogError, "CVerIndependentNimbraProDB::ConvertAllFieldItems", 0,
                           m_strDirectory.GetText());
        return false;
    }
}

// Must run after ConvertAllResolutionItems, since the defaults of fields 7 and 42 name old items
// and are translated with the pairs collected there. Generation 6 has nothing to do here: its
// defaults came with the definitions and were corrected in ConvertResolutionPopup.
bool CVerIndependentNimbraProDB::ConvertAllFieldDefaults(CNimbraDatabase* target) {
    if (m_nGeneration < 2 || m_nGeneration > 5) {
        return true;
    }
    try {
        SetStatusText("Upgrading field defaults");
        CPre7NBFieldDefaultList defaults;
        if (!ReadFieldDefaultsIntoList(defaults)) {
            LogUpgradeMessage(kLogError,
                              "Upgrading field defaults failed due to an error reading from the "
                              "database");
            return false;
        }
        const bool converted = ConvertFieldDefaults(*m_pFieldDefinitions, defaults);
        if (!target->SaveCustomFieldDefsList(kRecordKindDefect, m_pFieldDefinitions.get(), -1, 2,
                                             nullptr)) {
            LogUpgradeMessage(kLogError,
                              "Upgrading field defaults failed due to an error writing to the "
                              "database");
            return false;
        }
        // Read again because the save may have altered fields that belong to events.
        return ReadTargetWorkflow(target) && converted;
    } catch (...) {
        LogUnexpectedError(kLogError, "CVerIndependentNimbraProDB::ConvertAllFieldDefaults", 0,
                           m_strDirectory.GetText());
        return false;
    }
}

// Edits the definitions in place and leaves saving to the caller. Defaults whose old field has no
// current id, or whose field the project lacks, are passed over without a message and don't count
// as a failure.
bool CVerIndependentNimbraProDB::ConvertFieldDefaults(CNBFieldDefinitionList& definitions,
                                                      CPre7NBFieldDefaultList& defaults) {
    // Turns a default state into its record id in this project, or into 0 when the workflow has no
    // such state.
    const auto state = [&](int32_t position) {
        int32_t id = 0;
        return GetDefaultStateID(position, &id) ? id : 0;
    };
    for (int32_t i = 1; i <= defaults.GetCount(); ++i) {
        const CPre7NBFieldDefault* old = defaults.GetAt(i);
        int32_t fieldKey = 0;
        if (old == nullptr || !ConvertPre7FieldID(old->m_nFieldId, &fieldKey)) {
            continue;
        }
        CNBFieldDefinition* definition = definitions.FindFieldByKey(kRecordKindDefect, fieldKey);
        if (definition == nullptr) {
            continue;
        }
        int32_t value = old->m_nDefaultValue;
        // Chosen by the old field id, because the stored value is in the old numbering. Fields not
        // listed keep their value unchanged.
        switch (old->m_nFieldId) {
            case 7:
            case 42:
                value = FindMappedFieldItem(old->m_nFieldId, value);
                break;
            case 67:
            case 72:
                // The old default was a position in a short list of outcomes and is now a state
                // id. Value 1 depends on the field: under 67 (Verify) it is the verified state,
                // under 72 (Customer Verify) the customer verified one. Values 0 and 2 mean the
                // same for both, and anything above 2 becomes 0.
                value = value == 0 ? state(kDefStateOpenVerifyFailed)
                        : value == 1
                            ? state(old->m_nFieldId == 67 ? kDefStateClosedVerified
                                                          : kDefStateClosedCustomerVerified)
                        : value == 2 ? state(kDefStateNeedsCustomerVerification)
                                     : 0;
                break;
            case 85:
                // Same idea for field 85 of the Fix event, with its own list: 0 fixed, 1 needs
                // customer verification, 2 closed as fixed.
                value = value == 0   ? state(kDefStateFixed)
                        : value == 1 ? state(kDefStateNeedsCustomerVerification)
                        : value == 2 ? state(kDefStateClosedFixed)
                                     : 0;
                break;
            default:
                break;
        }
        definition->SetDefaultVal(value);
        definition->SetRequired(old->m_bRequired);
        definition->SetAllowDeflt(old->m_bAllowDefault);
    }
    return true;
}

// ---- Security groups ----

void CVerIndependentNimbraProDB::SetNewGroupSecurityItems(CConversionUserGroup& group) {
    // Stages run in order from the one that fits the version, and each sees what the earlier ones
    // denied. A "4.0" group that denies 2 and 3 starts at stage 3 and gains 117 and 121 there, 130
    // in stage 4 and 137 to 140 in stage 5. Starting too early would apply rules for commands the
    // group's version already had.
    const char* version = GetVersionString();
    const int32_t start = GetCascadeStartStage(version);
    for (int32_t stage = start; stage <= 5; ++stage) {
        // The whole table is searched for each stage, so only the order of the rules within one
        // stage matters.
        for (const CCommandCascadeRule& rule : GetCommandCascade()) {
            if (rule.nStage == stage && IsDenied(group, rule.nIf, rule.bAny)) {
                for (int32_t command : rule.nThen) {
                    if (command == 0) {
                        break;
                    }
                    DenyOnce(group, command);
                }
            }
        }
        // Comes after the stage 3 rules and before stage 4 reads the denials. Groups that start at
        // stage 4 or 5 don't pass through here, so their setting for 109 stays as stored.
        if (stage == 3) {
            group.AllowCommand(109);
            group.NormalizeDeniedCommands();
        } else if (stage == 4) {
            // Moves the denial from command to event: a group that denied 32 is allowed 32 again
            // and denies the Fix event instead. Events the workflow lacks are left out of the
            // list.
            CAdvDynamicArray events(4);
            for (const CUpgradeCodePair& pair : GetCommandsBecomingEvents()) {
                int32_t eventId = 0;
                if (group.IsCommandDenied(pair.nCode)) {
                    group.AllowCommand(pair.nCode);
                    if (GetDefaultEventID(pair.nValue, &eventId)) {
                        events.AddUnique(eventId);
                    }
                }
            }
            group.DenyEvents(events);
        }
    }
    // Field ids in a 6.0 group are current already, and mapping them once more would garble them.
    // The null test must come first, as a std::string can't be built from a null pointer.
    if (version != nullptr && std::string(version) == "6.0") {
        return;
    }
    // Built as a new list, since old is a reference into the group and is still being read. After
    // SetFieldSecurityList that reference must not be used.
    auto rebuilt = std::make_unique<CFieldSecurityList>();
    const CFieldSecurityList& old = group.GetFieldSecurityList();
    for (int32_t i = 1; i <= old.GetCount(); ++i) {
        const CFieldSecurity* entry = old.GetAt(i);
        if (entry == nullptr) {
            LogUpgradeMessage(kLogError,
                              "Upgrading field security failed due to a problem retrieving a "
                              "field security item");
            continue;
        }
        int32_t field = 0;
        // Unmapped ids go under field 0, here without the warning that CUnmappedCodes gives.
        if (!ConvertPre7FieldID(entry->m_nField, &field)) {
            field = 0;
        }
        rebuilt->SetAccessLevel(field, entry->m_nSettingKind, entry->m_nAccessLevel);
    }
    group.SetFieldSecurityList(std::move(rebuilt));
}

// ---- E-mail templates ----

bool CVerIndependentNimbraProDB::ReadAllUserGroupIds(LArray& ids) {
    // Stops at the first group that can't be read, unlike the popup walks, so ConvertEmailTemplate
    // fails rather than working with only some of the groups.
    return WalkOldTable(*this, m_pTblUserGroups, "Upgrading security group %ld of %ld",
                        "Upgrading security group table failed due to a NULL table pointer.",
                        NBAfterFailure::kStop, [&](bool) {
                            CConversionUserGroup group;
                            if (!ReadOldUserGroup(group)) {
                                return false;
                            }
                            const int32_t id = group.GetRecordID();
                            // kArrayLastIndex puts the id at the end, so the ids keep the order of
                            // the table.
                            ids.InsertItems(1, kArrayLastIndex, &id, sizeof(id));
                            return true;
                        });
}

// Generations 2 to 5 had no groups per template, so each group of the project is added to it. The
// group table is walked again for each template converted. Other generations return with the
// template unchanged.
bool CVerIndependentNimbraProDB::ConvertEmailTemplate(CEmailTemplate& emailTemplate) {
    if (m_nGeneration < 2 || m_nGeneration > 5) {
        return true;
    }
    // Stored the other way round: option 64 switched on means separate messages.
    emailTemplate.SetOneMessageForAll(!m_pOptions->GetOption64());
    emailTemplate.SetSendAsHTML(false);
    CAdvDynamicArray ids(4);
    if (!ReadAllUserGroupIds(ids)) {
        return false;
    }
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        // An id of -1 marks a group without a record and can't be listed.
        if (ids.GetValue(i) != -1) {
            emailTemplate.GetGroups().AddUnique(ids.GetValue(i));
        }
    }
    return ConvertEmailTemplateMacros(emailTemplate);
}

bool CVerIndependentNimbraProDB::ConvertEmailTemplateMacros(CEmailTemplate& emailTemplate) {
    // Only the whole macro: a bare "VERB" in a word such as "VERBOSE" stays.
    CNBString subject(emailTemplate.GetSubject());
    CNBString body(emailTemplate.GetBody());
    for (const char* code : GetEmailTemplateMacroCodes()) {
        // "%FIXB%" becomes "%Z_FIXB%". The new text no longer contains "%FIXB%", because the
        // prefix stands between the percent sign and the code, so a second run changes nothing.
        const std::string from = std::string("%") + code + "%";
        const std::string to = std::string("%Z_") + code + "%";
        subject.Replace(from.c_str(), to.c_str());
        body.Replace(from.c_str(), to.c_str());
    }
    emailTemplate.SetSubject(subject.GetText());
    emailTemplate.SetBody(body.GetText());
    return true;
}

// ---- User settings and notifications ----

bool CVerIndependentNimbraProDB::ConvertUserDisplaySettings(
    CConversionUserDisplaySettings& settings) {
    // Converts the sort fields and columns of each list window, then the event flags of the issue
    // list. Codes without a current value become 0 with a warning, and the settings count as
    // converted all the same.
    if (m_nGeneration < 2 || m_nGeneration > 5) {
        return true;
    }
    CUnmappedCodes codes(*this, "Upgrading user settings");
    for (int32_t kind : CUserDisplaySettings::kListKinds) {
        CListWindowAttribute* window = settings.GetListWindowAttribute(kind);
        if (window == nullptr) {
            continue;
        }
        window->SetPrimarySortField(codes.Map(window->GetPrimarySortField()));
        // Here -1 means that no second sort field is set. It must bypass the mapping, which would
        // report it as an unknown code.
        if (window->GetSecondarySortField() != -1) {
            window->SetSecondarySortField(codes.Map(window->GetSecondarySortField()));
        }
        CColumnAttributeList& columns = window->GetColumnAttributeList();
        for (ArrayIndexT i = 1; i <= columns.GetCount(); ++i) {
            CColumnAttribute* column = columns.GetAt(i);
            if (column != nullptr) {
                column->SetColumnId(codes.Map(column->GetColumnId()));
            }
        }
    }
    // The old event flags of the issue list, as the reader left them in its
    // quick links, become the list's event ids.
    static constexpr struct {
        // A bit position and not a mask. Flags of 0x85 have bits 0, 2 and 7 set and give Assign,
        // Fix and Force Close; positions missing from the table, such as 3 or 8, have no effect.
        int32_t nBit;
        int32_t nEvent;
    } kEventBits[] = {{0, kDefEventAssign},  {1, kDefEventEstimate},   {2, kDefEventFix},
                      {4, kDefEventVerify},  {7, kDefEventForceClose}, {9, kDefEventReleaseNotes},
                      {10, kDefEventComment}};
    const int32_t issues = NBKindCode("dfct");
    CListWindowAttribute* window = settings.GetListWindowAttribute(issues);
    CAdvDynamicArray* events = settings.GetEventList(issues);
    if (window != nullptr && events != nullptr) {
        // Just the low 16 bits are taken as event flags; the rest of the value is ignored.
        const int32_t flags = window->GetQuickLinks() & 0xFFFF;
        for (const auto& bit : kEventBits) {
            int32_t eventId = 0;
            if ((flags & (1 << bit.nBit)) != 0 && GetDefaultEventID(bit.nEvent, &eventId)) {
                events->AddUnique(eventId);
            }
        }
    }
    return true;
}

// Generation 6 stored real rules, which are simply read. Generations 2 to 5 had one word of flags:
// bits 0 and 1 for assignment, 4 to 7 for adding, 12 to 18 for changes, 24 for merging and 25 for
// renumbering. The first bit of a group switches it on and the next suppresses the user's own
// changes, hence the !bit(...). With 0x31 (bits 0, 4 and 5) the user gets an assignment rule that
// includes own changes and an add rule that doesn't.
bool CVerIndependentNimbraProDB::ConvertNotificationRules(int32_t ownerUserId,
                                                          CConversionUserDisplaySettings& settings,
                                                          CNotifyRulesManager& manager) {
    if (m_nGeneration == 6) {
        manager.SetOwnerId(ownerUserId);
        return ReadNotifyRulesManagerFor(manager, ownerUserId);
    }
    if (m_nGeneration < 2 || m_nGeneration > 5) {
        return true;
    }
    manager.SetOwnerId(ownerUserId);
    const uint32_t word = static_cast<uint32_t>(settings.GetNotificationFlags());
    const auto bit = [word](int n) { return (word & (1u << n)) != 0; };
    // In the calls below add stands before "&& ok", so each rule is still attempted after an
    // earlier one failed, and one failure is enough to make the result false.
    const auto add = [&](const char* name, int32_t kind, int32_t templateId, int32_t filter,
                         bool first, bool second, int32_t state) {
        auto rule = std::make_unique<CNotifyRule>();
        rule->SetName(name);
        rule->SetRuleType(kind);
        rule->SetTypeOption(state);
        rule->SetEmailTemplateId(templateId);
        rule->SetFilterId(filter);
        rule->SetOwnChanges(first);
        rule->SetOnlyIfAssigned(second);
        rule->GetOrAddAction(6, 2, 0);
        return manager.AddRule(std::move(rule));
    };
    bool ok = true;
    bool assignNumberMade = false;
    if (bit(0)) {
        ok = add("Initial Assignment Rule", 8, 2, settings.GetFilterS(), !bit(1), false, 0) && ok;
    }
    if (bit(4)) {
        // Bit 7 replaces the add rule by one for the assigned number. The flag records this, so
        // that bit 25 doesn't create a second rule of that type.
        if (bit(7)) {
            ok = add("Initial Assign Number Rule", 4, 4, settings.GetFilterA(), !bit(5), bit(6),
                     0) &&
                 ok;
            assignNumberMade = true;
        } else {
            ok = add("Initial Add Rule", 2, 4, settings.GetFilterA(), !bit(5), bit(6), 0) && ok;
        }
    }
    if (bit(12)) {
        const int32_t filter = settings.GetFilterC();
        // Bit 15 covers any change and makes bits 16 to 18 pointless, so they are only looked at
        // without it. They are independent of each other and can give several rules.
        if (bit(15)) {
            ok = add("Initial Changed Rule", 6, 3, filter, !bit(13), bit(14), 0) && ok;
        } else {
            if (bit(16)) {
                ok = add("Initial State Change Rule", 1, 3, filter, !bit(13), bit(14), 0) && ok;
            }
            if (bit(18)) {
                // A rule holds a single state in its type option, so bit 18 needs four rules with
                // the same name, one for each closed state.
                for (int32_t position :
                     {kDefStateClosed, kDefStateClosedFixed, kDefStateClosedVerified,
                      kDefStateClosedCustomerVerified}) {
                    int32_t state = 0;
                    GetDefaultStateID(position, &state);
                    ok = add("Initial State Change to Closed Rule", 1, 7, filter, !bit(13), bit(14),
                             state) &&
                         ok;
                }
            }
            if (bit(17)) {
                ok = add("Initial Changed Rule", 7, 3, filter, !bit(13), bit(14), 0) && ok;
            }
        }
    }
    if (bit(24)) {
        ok = add("Initial Merge Rule", 3, 5, 0, true, false, 0) && ok;
    }
    if (bit(25)) {
        ok = add("Initial Renumber Rule", 5, 6, 0, true, false, 0) && ok;
        // Bit 25 alone gives two rules, renumbering and number assignment; together with bits 4
        // and 7 the second exists already and isn't added.
        if (!assignNumberMade) {
            ok = add("Initial Assign Number Rule", 4, 6, 0, true, false, 0) && ok;
        }
    }
    return ok;
}

// ---- Auto-assignment ----

std::unique_ptr<CAutoAssignRule> CVerIndependentNimbraProDB::ConvertAutoAssignRule(
    CConversionAssignRule& old) {
    // Indexed by the old situation, so the order of the entries is fixed. Situation 6 has no state
    // of its own and is marked with -1.
    static constexpr int32_t kStateOfSituation[] = {kDefStateOpen,
                                                    kDefStateFixed,
                                                    kDefStateReleasedToTesting,
                                                    kDefStateOpenVerifyFailed,
                                                    kDefStateNeedsCustomerVerification,
                                                    kDefStateReleasedToCustomerTesting,
                                                    -1,
                                                    kDefStateOpenReOpened};
    auto rule = std::make_unique<CAutoAssignRule>();
    rule->SetRuleType(1);
    const int32_t situation = old.GetActionKind();
    int32_t state = 0;
    // The range is tested before the table is indexed. An unknown situation, or 6, leaves the
    // state at 0.
    if (situation >= 0 && situation < 8 && kStateOfSituation[situation] >= 0) {
        GetDefaultStateID(kStateOfSituation[situation], &state);
    }
    rule->SetTypeOption(state);
    const int32_t action = old.GetAssignMode();
    int32_t id = 0;
    // Mode 0 is the only one that gets no event id. It shares its action with mode 1 below, so
    // this id is what tells the two apart afterwards.
    if (action != 0 && GetDefaultEventID(kDefEventAssign, &id)) {
        rule->SetEventId(id);
    }
    if (!old.GetName().IsEmpty()) {
        rule->SetName(old.GetName().GetText());
    }
    // "No filter" was 0 in the old format and is -1 in the current one.
    rule->SetFilterId(old.GetFilterId() == 0 ? -1 : old.GetFilterId());
    switch (action) {
        case 0:
        case 1:
            rule->GetOrAddAction(1, 1, 0);
            break;
        case 2:
            rule->GetOrAddAction(2, 1, 0);
            break;
        case 3:
            rule->GetOrAddAction(3, 1, 1);
            break;
        case 4:
        case 5:
            // id still holds the Assign event from above. Without the reset, a workflow lacking
            // the Fix or Verify event could hand the Assign id to this action.
            id = 0;
            GetDefaultEventID(action == 4 ? kDefEventFix : kDefEventVerify, &id);
            rule->GetOrAddAction(4, 1, id);
            break;
        case 6: {
            // The old rule named one user where the current action takes a list, so the list has a
            // single entry.
            CAdvDynamicArray users(4);
            users.AddUnique(old.GetUserId());
            rule->GetOrAddAction(5, 1, 0, &users);
            break;
        }
        default:
            break;
    }
    return rule;
}

// Builds one rule list for each convertible situation and hands it to the manager. A default rule
// that kept the assignment is also carried over as a change to the event itself, made in
// m_pWorkflow in memory; *workflowChanged tells the caller that the workflow has to be saved. The
// flag is only ever set to true here, so the caller must initialise it, or pass null if it isn't
// interested.
bool CVerIndependentNimbraProDB::ConvertAutoAssignmentRules(CConversionDefectActionRules& rules,
                                                            CAutoAssignRulesManager& manager,
                                                            bool* workflowChanged) {
    const auto keepAssignment = [&](int32_t eventPosition, const char* name) {
        int32_t eventId = 0;
        CEventDefinitionList* events = m_pWorkflow->GetEventList();
        if (GetDefaultEventID(eventPosition, &eventId) && events != nullptr &&
            events->FindEvent(eventId) != nullptr) {
            // With this effect the event leaves the current assignment as it is, which takes the
            // place of the old default rule's behaviour.
            events->FindEvent(eventId)->SetAssignmentEffect(kAssignEffectNone);
        }
        if (workflowChanged != nullptr) {
            *workflowChanged = true;
        }
        CNBString text("The default assignment rule for ");
        text.Append(name);
        text.Append(" events kept the current assignment.  The ");
        text.Append(name);
        text.Append(" event was modifed to keep current assignment.\n");
        LogUpgradeMessage(kLogWarning, text.GetText());
    };
    bool ok = true;
    for (const CAutoAssignSituation& situation : GetAutoAssignSituations()) {
        CConversionAssignRuleList* old = rules.GetList(situation.nSituation);
        int32_t state = 0;
        GetDefaultStateID(situation.nState, &state);
        auto list = std::make_unique<CAutoAssignRuleList>(1, state);
        if (old->GetDefaultRule() != nullptr) {
            std::unique_ptr<CAutoAssignRule> converted =
                ConvertAutoAssignRule(*old->GetDefaultRule());
            // The list already owns a default rule, so the converted one is copied into it and
            // then freed. The default goes without a name, so one taken over from the old rule is
            // cleared first.
            converted->SetName("");
            converted->CopyInto(list->GetDefaultRule());
            // Asks the old rule, because the converted one no longer has the old mode.
            if (old->GetDefaultRule()->GetAssignMode() == kConversionModeKeepAssignment &&
                situation.nEvent >= 0) {
                keepAssignment(situation.nEvent, situation.pszDefaultName);
            }
        }
        for (int32_t i = 1; i <= old->GetRuleCount(); ++i) {
            CConversionAssignRule* rule = old->GetRule(i);
            // A rule besides the default gets the warning only. The event in the workflow is not
            // touched, as its effect would reach beyond this one rule.
            if (rule->GetAssignMode() == kConversionModeKeepAssignment && situation.nEvent >= 0) {
                CNBString text("The auto assign rule ");
                text.AppendString(rule->GetName());
                text.Append(" for ");
                text.Append(situation.pszRuleName);
                text.Append(situation.nSituation == 3
                                ? " events was modified during conversion.  It was changed to "
                                  "clear its assignment\n"
                                : " events was modified during conversion.  It was changed to "
                                  "clear its assignment.\n");
                LogUpgradeMessage(kLogWarning, text.GetText());
            }
            std::unique_ptr<CAutoAssignRule> converted = ConvertAutoAssignRule(*rule);
            // Order 0 is the default rule's.
            converted->SetOrder(i);
            // The append stands first so that it runs even after an earlier failure; the list with
            // the remaining rules is still handed over below.
            ok = list->AppendRule(std::move(converted)) && ok;
        }
        ok = manager.AddRuleList(std::move(list)) && ok;
    }
    // "fails customer verification" is not converted.
    CConversionAssignRuleList* customer = rules.GetList(6);
    // What can be kept from this situation is its default's "keep" setting, which moves to the
    // Customer Verify event.
    if (customer->GetDefaultRule() != nullptr &&
        customer->GetDefaultRule()->GetAssignMode() == kConversionModeKeepAssignment) {
        keepAssignment(kDefEventCustomerVerify, "Customer Verify");
    }
    if (customer->GetRuleCount() > 0) {
        LogUpgradeMessage(kLogWarning,
                          "Customer Verify auto-assignment rules were not converted.  The Verify "
                          "auto assigment rules will be applied.\n");
    }
    return ok;
}

// ---- Reports ----

bool CVerIndependentNimbraProDB::ConvertDistribReportAction(CDistribReport& report) {
    // Generation 5 stored the axes and charts as old field ids, which are mapped directly. User
    // action and report-by are short codes in all of generations 2 to 5 and take two steps, code
    // to old id to current id: report-by 5 is old field 7, which is field 303 of the Fix event.
    if (m_nGeneration < 2 || m_nGeneration > 5) {
        return true;
    }
    CUnmappedCodes codes(*this, "Upgrading distribution report");
    if (m_nGeneration == 5) {
        report.SetXAxisField(codes.Map(report.GetXAxisField()));
        report.SetYAxisField(codes.Map(report.GetYAxisField()));
        CReportChartList& charts = report.GetChartList();
        for (ArrayIndexT i = 1; i <= charts.GetCount(); ++i) {
            CReportChart* chart = charts.GetRecordAt<CReportChart>(i);
            chart->SetDataFieldID(codes.Map(chart->GetDataFieldID()));
            if (CAdvDynamicArray* data = chart->GetDataProviderList()) {
                for (ArrayIndexT j = 1; j <= data->GetCount(); ++j) {
                    // Entries from 400 up are not old field ids and keep their value.
                    if (data->GetValue(j) < 400) {
                        data->SetItem(j, codes.Map(data->GetValue(j)));
                    }
                }
            }
        }
    }
    // Leaves *old untouched when the code isn't found, so the answer must be tested before the
    // value is used.
    const auto lookUp = [](std::span<const CUpgradeCodePair> table, int32_t code, int32_t* old) {
        for (const CUpgradeCodePair& pair : table) {
            if (pair.nCode == code) {
                *old = pair.nValue;
                return true;
            }
        }
        return false;
    };
    int32_t old = 0;
    // 101 is a current id. Sent through Map it would be looked up as an old one, find no mapping
    // and end as 0.
    if (report.GetUserAction() == 2) {
        report.SetUserAction(101);
    } else if (lookUp(GetDistribUserActionCodes(), report.GetUserAction(), &old)) {
        report.SetUserAction(codes.Map(old));
    } else {
        // This warning names the report's own code, whereas one raised inside Map names the old
        // field id. Keep that in mind when tracing a number from the log.
        codes.Warn(report.GetUserAction());
        report.SetUserAction(0);
    }
    if (lookUp(GetDistribReportByCodes(), report.GetReportByField(), &old)) {
        report.SetReportByField(codes.Map(old));
    } else {
        codes.Warn(report.GetReportByField());
        report.SetReportByField(0);
    }
    return report.GetSorting() == nullptr || ConvertReportSorting(*report.GetSorting());
}

// Reports with another type to show are left as they are, since only type 0 is converted here.
bool CVerIndependentNimbraProDB::ConvertListReport(CListReport& report) {
    if (m_nGeneration < 2 || m_nGeneration > 5 || report.GetTypeToShow() != 0) {
        return true;
    }
    CUnmappedCodes codes(*this, "Upgrading list report");
    if (CReportColumnFormatList* formats = report.GetColumnFormatList()) {
        for (ArrayIndexT i = 1; i <= formats->GetCount(); ++i) {
            CReportColumnFormat* format = formats->GetFormatAt(i);
            format->SetFieldID(codes.Map(format->GetFieldID()));
        }
    }
    // The accessor returns a const reference, but the report itself is not const and its columns
    // are to be changed in place. Formats and columns go through the same mapping, so a format
    // still names the field of its column.
    codes.MapArray(const_cast<CAdvDynamicArray&>(report.GetColumns()));
    return report.GetSorting() == nullptr || ConvertReportSorting(*report.GetSorting());
}

// Charts exist from generation 5 on, while the report-on and second-field codes are converted for
// generations 2 to 5. Unknown codes become 0 with a warning and don't make the conversion fail.
bool CVerIndependentNimbraProDB::ConvertTrendReport(CTrendReport& report) {
    if (m_nGeneration < 2 || m_nGeneration > 5) {
        return true;
    }
    CUnmappedCodes codes(*this, "Upgrading trend report");
    if (m_nGeneration == 5) {
        CReportChartList& charts = report.GetChartList();
        for (ArrayIndexT i = 1; i <= charts.GetCount(); ++i) {
            CReportChart* chart = charts.GetRecordAt<CReportChart>(i);
            // Kept from before the field is overwritten, because the meaning of the data entries
            // below depends on the old id.
            const int32_t oldField = chart->GetDataFieldID();
            chart->SetDataFieldID(codes.Map(oldField));
            CAdvDynamicArray* data = chart->GetDataProviderList();
            for (ArrayIndexT j = 1; data != nullptr && j <= data->GetCount(); ++j) {
                const int32_t entry = data->GetValue(j);
                // An entry of 0 names no value and stays 0 without a warning.
                if (entry == 0) {
                    continue;
                }
                int32_t mapped = entry;
                // What an entry means depends on its field: under 6 it is an old state code, so 4
                // becomes the id of the closed and verified state, and 7, which has no state,
                // becomes 0. Under 7 and 42 it is an old resolution item, which needs the pairs
                // from ConvertAllResolutionItems. Entries of other fields stay as they are.
                if (oldField == 6) {
                    if (!MapOldStateCode(entry, &mapped)) {
                        codes.Warn(entry);
                        mapped = 0;
                    }
                } else if (oldField == 7 || oldField == 42) {
                    mapped = FindMappedFieldItem(oldField, entry);
                }
                data->SetItem(j, mapped);
            }
        }
    }
    int32_t state = 0;
    bool found = false;
    for (const CUpgradeStateCode& code : GetTrendReportOnStates()) {
        if (code.nCode == report.GetReportOn()) {
            // Takes the answer of the lookup, so a known code whose state the workflow lacks is
            // reported in the same way as an unknown code.
            found = GetDefaultStateID(code.nState, &state);
        }
    }
    if (!found) {
        codes.Warn(report.GetReportOn());
        state = 0;
    }
    report.SetReportOn(static_cast<int16_t>(state));
    int32_t second = 0;
    found = false;
    for (const CUpgradeCodePair& pair : GetTrendSecondFieldCodes()) {
        if (pair.nCode == report.GetSecondField()) {
            // Code 20 is old field 48, which is field 1 of the Assign event. found is set even if
            // Map returned 0, since Map has given its own warning by then.
            second = codes.Map(pair.nValue);
            found = true;
        }
    }
    if (!found) {
        codes.Warn(report.GetSecondField());
    }
    report.SetSecondField(second);
    return true;
}

// Has no test of the generation, unlike the report conversions, so the caller must pass only
// records that still hold old ids. A key without a current value becomes 0 with a warning, and the
// record still counts as converted.
bool CVerIndependentNimbraProDB::ConvertFieldRelationshipRecord(CRelationalFieldRecord* record) {
    if (record == nullptr) {
        LogUpgradeMessage(kLogError, "Upgrading field relationships failed due to a NULL pointer.");
        return false;
    }
    CUnmappedCodes codes(*this, "Upgrading field relationships");
    record->SetParentFieldKey(codes.Map(record->GetParentFieldKey()));
    record->SetChildFieldKey(codes.Map(record->GetChildFieldKey()));
    return true;
}
