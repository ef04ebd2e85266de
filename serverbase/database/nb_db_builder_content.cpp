// The issue tracker's default content of a new project: settings, the
// administrator's group and user, pop-up items, the project's lexicon, the
// link definitions and time tracking; and what a conversion destination
// gets for the version it comes from.
//
// A step that cannot open its table, or whose write fails, fails the build
// with 12: a project that lacks part of its content is never reported built.

#include <initializer_list>
#include <string>

#include "common/adv_dynamic_array.h"
#include "common/log_hook.h"
#include "model/fields/field_definition.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/items/tracked_item.h"
#include "model/links/link_definition.h"
#include "model/options/db_options.h"
#include "model/spelling/lexicon.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/tables/storage_paths.h"

namespace {

constexpr int16_t kAmericanEnglish = 24941;  // 'a' 'm'
// The hours field of an event, and how a field key joins it to its event.
constexpr int32_t kHoursFieldNumber = 4;
constexpr int32_t kFieldKeyEventFactor = 65536;
constexpr int32_t kLastVersionWithoutLinks = 6;
constexpr int32_t kLastVersionWithoutWorkflow = 5;

// The tables of one step, opened when they are not open. A build with
// defaults closes them again after the step, in the reverse order; a
// conversion keeps them open inside its transaction for the caller.
class CStepTables {
public:
    CStepTables(std::initializer_list<CTblMgr*> managers, bool closeAfter = true)
        : m_managers(managers), m_bCloseAfter(closeAfter) {
        for (CTblMgr* manager : m_managers) {
            if (!manager->IsTableOpen() && !manager->OpenTable(false)) {
                m_bOpen = false;
            }
        }
    }
    ~CStepTables() {
        if (!m_bCloseAfter) {
            return;
        }
        for (auto it = m_managers.rbegin(); it != m_managers.rend(); ++it) {
            (*it)->CloseTable();
        }
    }
    CStepTables(const CStepTables&) = delete;
    CStepTables& operator=(const CStepTables&) = delete;
    bool IsOpen() const { return m_bOpen; }

private:
    std::vector<CTblMgr*> m_managers;
    bool m_bCloseAfter;
    bool m_bOpen = true;
};

// The step's status, or 12 when one of its tables did not open.
template <class Step>
uint8_t RunWhenOpen(const CStepTables& tables, Step&& step) {
    return tables.IsOpen() ? static_cast<uint8_t>(step()) : uint8_t{kBuildDatabaseError};
}

std::string TableError(CTblMgr& manager) {
    CNBString text;
    manager.GetLastError(text);
    return text.GetText();
}

// True when the manager's table reported no failure since its last read.
bool NoTableError(CTblMgr& manager) {
    CNBString text;
    bool hasError = false;
    manager.GetLastError(text, &hasError);
    return !hasError;
}

std::unique_ptr<CAdvDynamicArray> OneFieldKey(int32_t eventId) {
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    const int32_t key = eventId * kFieldKeyEventFactor + kHoursFieldNumber;
    ids->InsertItems(1, kArrayLastIndex, &key);
    return ids;
}

}  // namespace

uint8_t CNBDbBuilder::CreateDatabaseWithDefaults(CNBProjCreateParam* destination,
                                                 const char* adminLoginName) {
    uint8_t status = kBuildOK;
    try {
        status = CHVDbBuilder::CreateDatabaseWithDefaults(destination, adminLoginName);
        if (status != kBuildOK) {
            return FinishBuild(status);
        }
        SendProgress("Inserting default project settings\n");
        {
            CStepTables tables{&m_DbOptionsTblMgr};
            if (!tables.IsOpen() || !m_DbOptionsTblMgr.InsertDefaultRecords() ||
                !NoTableError(m_DbOptionsTblMgr)) {
                return FinishBuild(kBuildDatabaseError);
            }
        }
        SendProgress("Inserting default field definitions\n");
        {
            CStepTables tables{&m_FieldDefinitionsTblMgr};
            status = RunWhenOpen(tables, [&] { return InsertDefaultFieldDefinitions(); });
        }
        if (status != kBuildOK) {
            return FinishBuild(status);
        }
        SendProgress("Inserting default workflow\n");
        {
            CStepTables tables{&m_StateTblMgr, &m_EventTblMgr, &m_FieldDefinitionsTblMgr,
                               &m_CustomFieldItemTblMgr, &m_TransitionTblMgr};
            status = RunWhenOpen(
                tables, [&] { return InsertDefaultWorkflow(false, false, false, false, false); });
        }
        if (status != kBuildOK) {
            return FinishBuild(status);
        }
        SendProgress("Inserting default time tracking settings\n");
        {
            CStepTables tables{&m_DbOptionsTblMgr};
            const bool written =
                tables.IsOpen() &&
                m_DbOptionsTblMgr.SetActualHoursFields(OneFieldKey(m_nFixEventId).get()) &&
                m_DbOptionsTblMgr.SetEstimatedHoursFields(OneFieldKey(m_nEstimateEventId).get());
            if (!written) {
                return FinishBuild(kBuildDatabaseError);
            }
        }
        SendProgress("Inserting default spell check user lexicon\n");
        {
            CStepTables tables{&m_SpellChkTblMgr};
            status =
                RunWhenOpen(tables, [&] { return InsertDefaultSystemSpellCheckUserLexicon(); });
        }
        if (status != kBuildOK) {
            return FinishBuild(status);
        }
        SendProgress("Inserting default link definitions\n");
        {
            CStepTables tables{&m_LinkDefinitionTblMgr, &m_FieldDefinitionsTblMgr};
            status = RunWhenOpen(tables, [&] { return InsertDefaultLinkDefinitions(); });
        }
        return FinishBuild(status);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBDbBuilder::CreateDatabaseWithDefaults");
        return FinishBuild(kBuildUnknownError);
    }
}

uint8_t CNBDbBuilder::CreateDatabaseForConversion(CNBProjCreateParam* destination,
                                                  int32_t sourceVersion,
                                                  CNBDbOptions* /*sourceOptions*/) {
    uint8_t status = kBuildOK;
    try {
        status = CHVDbBuilder::CreateDatabaseForConversion(destination, sourceVersion);
        if (status == kBuildOK) {
            CStepTables tables({&m_DbOptionsTblMgr}, false);
            if (!tables.IsOpen() || !m_DbOptionsTblMgr.InsertDefaultRecords() ||
                !NoTableError(m_DbOptionsTblMgr)) {
                status = kBuildDatabaseError;
            }
        }
        if (status == kBuildOK && sourceVersion <= kLastVersionWithoutWorkflow) {
            {
                CStepTables tables({&m_FieldDefinitionsTblMgr}, false);
                status = RunWhenOpen(tables, [&] { return InsertDefaultFieldDefinitions(); });
            }
            if (status == kBuildOK) {
                // The current options record keeps no release or customer
                // verification flags, so the older workflow's extra states
                // stay off.
                CStepTables tables({&m_StateTblMgr, &m_EventTblMgr, &m_FieldDefinitionsTblMgr,
                                    &m_CustomFieldItemTblMgr, &m_TransitionTblMgr},
                                   false);
                status = RunWhenOpen(tables, [&] {
                    return InsertDefaultWorkflow(false, false, false, sourceVersion == 2, true);
                });
            }
        }
        if (status == kBuildOK && sourceVersion <= kLastVersionWithoutLinks) {
            CStepTables tables({&m_LinkDefinitionTblMgr, &m_FieldDefinitionsTblMgr}, false);
            status = RunWhenOpen(tables, [&] {
                SendProgress("Inserting default link definitions\n");
                return InsertDefaultLinkDefinitions();
            });
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBDbBuilder::CreateDatabaseForConversion");
        if (status == kBuildOK) {
            status = kBuildUnknownError;
        }
    }
    if (status == kBuildOK) {
        if (m_destConnectionMgr.IsTransactionOpen() && !m_destConnectionMgr.CommitTransaction()) {
            LogServerMessage(kLogError,
                             "Unable to commit a transaction when nearly finished creating a "
                             "project database for conversion/upgrade.");
            status = kBuildDatabaseError;
        }
        if (status == kBuildOK) {
            return status;
        }
    }
    if (m_destConnectionMgr.IsTransactionOpen() && !m_destConnectionMgr.RollbackTransaction()) {
        LogServerMessage(kLogError,
                         "Unable to rollback a transaction when nearly finished creating a "
                         "project database for conversion/upgrade.");
    }
    // A half-built native destination must not be taken for a project later.
    RemoveCreatedTableFiles();
    return status;
}

uint8_t CNBDbBuilder::CreateDirectoriesForProject(const char* directory) {
    const uint8_t status = CHVDbBuilder::CreateDirectoriesForProject(directory);
    if (status != kBuildOK) {
        return status;
    }
    CNBString path;
    const auto make = [&path] { return CreateNewProjectDirectory(path.GetText(), true, nullptr); };
    BuildFenlarkInDirectoryPath(path, directory, "Fenlark_In");
    if (!make()) {
        return kBuildDirectoryError;
    }
    BuildFenlarkOutDirectoryPath(path, directory, "Fenlark_Out");
    if (!make()) {
        return kBuildDirectoryError;
    }
    BuildArchiveDirectoryPath(path, directory, "Archive");
    if (!make()) {
        return kBuildDirectoryError;
    }
    CNBString styleSheets;
    BuildStyleSheetDirectoryPath(styleSheets, directory, "StyleSheets");
    path = styleSheets;
    if (!make()) {
        return kBuildDirectoryError;
    }
    for (const char* name : {"Detail", "Trend", "Distribution", "List"}) {
        BuildPathInDirectory(path, styleSheets.GetText(), name);
        if (!make()) {
            return kBuildDirectoryError;
        }
    }
    return kBuildOK;
}

bool CNBDbBuilder::InsertDefaultFieldItems() {
    bool ok = CHVDbBuilder::InsertDefaultFieldItems();
    try {
        ok = EnsureOpen(m_FieldSeverityTblMgr) && ok;
        int16_t order = 1;
        for (const char* text : {"Causes Crash", "No Workaround", "Workaround", "Cosmetic"}) {
            ok = ok && InsertFieldItem(m_FieldSeverityTblMgr, order++, text);
        }
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CNBDbBuilder::InsertDefaultFieldItems");
        return false;
    }
    return ok;
}

uint8_t CNBDbBuilder::InsertDefaultSystemSpellCheckUserLexicon() {
    try {
        CUserLexiconInfo lexicon;
        lexicon.SetLanguageId(kAmericanEnglish);
        if (!m_SpellChkTblMgr.InsertRecordInDatabase(&lexicon, CSpellChkDesc::kProjectRecordId,
                                                     0)) {
            LogServerMessage(kLogError, "Unable to add default system spell check options");
            return kBuildDatabaseError;
        }
        return kBuildOK;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBDbBuilder::InsertDefaultSystemSpellCheckUserLexicon");
        return kBuildUnknownError;
    }
}

bool CNBDbBuilder::InsertDefaultUsersIntoNewDatabase(const char* adminLoginName) {
    bool result = false;
    try {
        CUserGroup group;
        group.SetName("Administration");
        group.SetDescription("Project file administration");
        int32_t groupId = -1;
        if (!EnsureOpen(m_UserGroupTblMgr) ||
            !m_UserGroupTblMgr.WriteRecordToDatabase(&group, groupId, 0) || groupId == -1) {
            LogMessageWithText(kLogError,
                               "Unable to create administration security group in a new "
                               "database. ",
                               TableError(m_UserGroupTblMgr).c_str());
            return false;
        }
        group.SetRecordID(groupId);

        CUser user;
        user.SetFirstName("Project Admin");
        user.SetLoginName(adminLoginName != nullptr ? adminLoginName : "");
        user.SetEnabled(true);
        user.SetGlobal(true);
        user.SetActive(true);
        user.SetGroupId(groupId);
        user.SetNotes(
            "Administrator for this project. Responsible for managing security and backing up "
            "this project file.");

        int32_t configId = -1;
        if (!EnsureOpen(m_TestConfigTblMgr) ||
            !m_TestConfigTblMgr.WriteRecordToDatabase(user.GetSystem(), configId,
                                                      kConfigTypeUser) ||
            configId == -1) {
            LogMessageWithText(kLogError,
                               "Unable to create system config from admin user in a new "
                               "database. ",
                               TableError(m_TestConfigTblMgr).c_str());
            return false;
        }
        user.GetSystem()->SetRecordID(configId);

        int32_t userId = -1;
        if (!EnsureOpen(m_UserTblMgr) || !m_UserTblMgr.WriteRecordToDatabase(&user, userId, 0) ||
            userId == -1) {
            LogMessageWithText(kLogError, "Unable to create admin user in a new database. ",
                               TableError(m_UserTblMgr).c_str());
            return false;
        }
        user.SetRecordID(userId);

        CUserDisplaySettings settings;
        settings.SetDefaultColumns();
        result = EnsureOpen(m_UserSettingsTblMgr) &&
                 m_UserSettingsTblMgr.InsertRecordInDatabase(&settings, userId, 0);
        if (!result) {
            return false;
        }
        if (!EnsureOpen(m_ListWinAttributeTblMgr) || !EnsureOpen(m_ListWinColAttributeTblMgr)) {
            return false;
        }
        for (const int32_t kind :
             {NBKindCode("dfct"), NBKindCode("cust"), NBKindCode("user"), NBKindCode("ugrp"),
              NBKindCode("scfg"), NBKindCode("dflt"), NBKindCode("rprt"), NBKindCode("task")}) {
            // A user without a list window's rows would open it without
            // columns: the build must not pass for complete then.
            if (!WriteDefaultListWindowSettings(&settings, userId, kind)) {
                return false;
            }
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBDbBuilder::InsertDefaultUsersIntoNewDatabase");
        return result;
    }
}

bool CNBDbBuilder::WriteDefaultListWindowSettings(CUserDisplaySettings* settings, int32_t userId,
                                                  int32_t listKind) {
    const CListWindowAttribute* block =
        settings != nullptr ? settings->GetListWindowAttribute(listKind) : nullptr;
    if (block == nullptr ||
        !m_ListWinAttributeTblMgr.InsertListWindowRecord(block, userId, listKind)) {
        return false;
    }
    const CColumnAttributeList& columns = block->GetColumnAttributeList();
    for (ArrayIndexT i = 1; i <= columns.GetCount(); ++i) {
        if (!m_ListWinColAttributeTblMgr.InsertListColumnRecord(columns.GetAt(i), userId, listKind,
                                                                static_cast<int16_t>(i))) {
            return false;
        }
    }
    return true;
}

uint8_t CNBDbBuilder::InsertDefaultLinkDefinitions() {
    try {
        CNBFieldDefinitionList fields;
        uint8_t status = kBuildOK;
        struct {
            const char* name;
            const char* description;
            int32_t order;
            bool parentChild;
        } const kDefinitions[] = {
            {"Related Defects", "A grouping of related defects.", 1, false},
            {"Parent/Child", "One defect is the parent of one or more related child defects", 2,
             true},
        };
        for (const auto& entry : kDefinitions) {
            CLinkDefinition definition;
            definition.SetName(CNBString(entry.name));
            definition.SetDescription(CNBString(entry.description));
            definition.SetOrder(entry.order);
            definition.SetActive(true);
            definition.GetBehaviors().SetHasParent(entry.parentChild);
            int32_t id = -1;
            if (!m_LinkDefinitionTblMgr.WriteRecordToDatabase(&definition, id, 0) || id == -1) {
                LogServerMessage(kLogError, "Unable to add default link definitions");
                status = kBuildDatabaseError;
                break;
            }
            AddDefaultLinkFieldDefinitions(&fields, id, entry.name, entry.parentChild);
        }
        if (status == kBuildOK && !WriteDefaultFieldDefinitions(&fields)) {
            LogServerMessage(kLogError, "Unable to add default link definitions");
            status = kBuildDatabaseError;
        }
        return status;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBDbBuilder::InsertDefaultLinkDefinitions");
        return kBuildUnknownError;
    }
}

void CNBDbBuilder::AddDefaultLinkFieldDefinitions(CNBFieldDefinitionList* list,
                                                  int32_t linkDefinitionId, const char* linkName,
                                                  bool parentChild) {
    if (list != nullptr) {
        AddLinkDefinitionFields(*list, linkDefinitionId, linkName, parentChild);
    }
}
