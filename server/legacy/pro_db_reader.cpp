#include "server/legacy/pro_db_reader.h"

#include <cstring>

#include "common/log_hook.h"
#include "model/fields/field_definition.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow_edit.h"
#include "server/legacy/old_options_table.h"
#include "server/legacy/project_upgrade_codes.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/codebase/cb_identity_tables.h"
#include "serverbase/legacy/old_table_files.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/tbl_generic.h"

namespace nb_pro_db_reader {

constexpr int32_t kErrorFileNotFound = -64;

// The read-only connection opens deny-none; the lock table alone is taken
// exclusively (a flock the engine takes without waiting), so that no other
// program uses the old project meanwhile. Then its version is compared.
bool LockOldProject(CCbDbTblOwnershipLock& lock, CCurrentDBConnectionMgr& manager,
                    const char* expected) {
    if (!lock.Initialize(&manager)) {
        lock.SetLastError(
            "Error opening database due to CCbDbTblOwnershipLock initialization error");
        return false;
    }
    if (!lock.OpenTable(static_cast<int32_t>(CCbDbTblGeneric::kExclusiveAccess))) {
        CNBString text(
            "Unable to obtain an exclusive lock on database due to the following error: ");
        text.AppendString(lock.GetLastErrorText());
        lock.SetLastError(text.GetText(), lock.GetLastErrorCode());
        return false;
    }
    CNBString stored;
    if (lock.Top() && !lock.Eof()) {
        lock.Column(COwnershipLockDesc::DbVersion).GetString(stored);
    }
    if (std::strcmp(stored.GetText(), expected != nullptr ? expected : "") != 0) {
        CNBString text("Error opening database tables. Tables have a version of ");
        text.AppendString(stored);
        text.Append(" but the server was expecting a version of ");
        text.Append(expected != nullptr ? expected : "");
        text.Append(".");
        lock.SetLastError(text.GetText());
        return false;
    }
    return true;
}

}  // namespace nb_pro_db_reader

namespace {
using namespace nb_pro_db_reader;
}  // namespace

CVerIndependentNimbraProDB::CVerIndependentNimbraProDB()
    : m_pTableDirectory(std::make_unique<COldTableDirectory>()),
      m_pConnection(std::make_unique<CCbDbConnection>()),
      m_pOwnerLock(std::make_unique<CCbDbTblOwnershipLock>()),
      m_pOptions(std::make_unique<CCbDbPre7TblNimbraDbOptions>()),
      m_pFieldDefinitions(std::make_unique<CNBFieldDefinitionList>()),
      m_pWorkflow(std::make_unique<CDefectWorkflowEditObj>()) {}

CVerIndependentNimbraProDB::~CVerIndependentNimbraProDB() {
    // The tables hold bindings to the connection manager: they go first.
    m_pOptions.reset();
    m_pOwnerLock.reset();
}

void CVerIndependentNimbraProDB::LogUpgradeMessage(int32_t kind, const char* text,
                                                   int32_t errorNumber) {
    LogServerMessage(kind, text, errorNumber, m_strDirectory.GetText(), nullptr);
}

void CVerIndependentNimbraProDB::LogUpgradeMessageParts(int32_t kind, const char* text1,
                                                        const char* text2, int32_t errorNumber) {
    CNBString text(text1 != nullptr ? text1 : "");
    text.Append(text2 != nullptr ? text2 : "");
    LogUpgradeMessage(kind, text.GetText(), errorNumber);
}

void CVerIndependentNimbraProDB::SetStatusText(const char* text) {
    if (m_pProgress != nullptr) {
        m_pProgress->SetStatusText(text);
    }
}

std::vector<CTblGeneric**> CVerIndependentNimbraProDB::RequiredTableSlots() {
    return {&m_pTblReportedBy,
            &m_pTblCustomValues,
            &m_pTblType,
            &m_pTblResolution,
            &m_pTblPriority,
            &m_pTblSeverity,
            &m_pTblProduct,
            &m_pTblDisposition,
            &m_pTblReproduced,
            &m_pTblComponent,
            &m_pTblCustomFieldItems,
            &m_pTblAttachments,
            &m_pTblFilters,
            &m_pTblListWinAttributes,
            &m_pTblListWinColAttributes,
            &m_pTblReportIds,
            &m_pTblDetailReports,
            &m_pTblDistribReports,
            &m_pTblListReports,
            &m_pTblTrendReports,
            &m_pTblTestConfigs,
            &m_pTblTasks,
            &m_pTblUsers,
            &m_pTblUserSettings,
            &m_pTblUserGroups};
}

std::vector<CTblGeneric**> CVerIndependentNimbraProDB::OptionalTableSlots() {
    return {&m_pTblCustomFieldDefs,    &m_pTblAssignEvents,      &m_pTblReopenEvents,
            &m_pTblCommentEvents,      &m_pTblReleaseNoteEvents, &m_pTblReleaseTestEvents,
            &m_pTblEstimatedEvents,    &m_pTblFixedEvents,       &m_pTblVerifyEvents,
            &m_pTblClosedEvents,       &m_pTblVersion,           &m_pTblFixedResolution,
            &m_pTblDefectLog,          &m_pTblFieldDefaults,     &m_pTblFilterDisplay,
            &m_pTblFieldRelationships, &m_pTblSCCFiles,          &m_pTblSCCProjects,
            &m_pTblFieldDisplayNames,  &m_pTblReportCharts,      &m_pTblReportFormats,
            &m_pTblAutoAssign,         &m_pTblAutoAssignRules,   &m_pTblAuditLog,
            &m_pTblCustomEventFields,  &m_pTblDefectEvents,      &m_pTblEventDefinitions,
            &m_pTblFieldDefinitions,   &m_pTblHyperlinks,        &m_pTblNotifyRules,
            &m_pTblRuleActions,        &m_pTblSpellCheck,        &m_pTblStates,
            &m_pTblTransitions};
}

bool CVerIndependentNimbraProDB::Initialize(const char* directory) {
    try {
        m_connMgr.SetDBConnection(m_pConnection.get(), kConnectionTypeNative);
        if (m_bInitialized) {
            LogUpgradeMessage(kLogError,
                              "Unable to initialize CVerIndependentNimbraProDB object because it "
                              "was already initialized.");
            return false;
        }
        if (directory == nullptr) {
            LogUpgradeMessage(kLogError,
                              "Unable to initialize CVerIndependentNimbraProDB object because "
                              "directory parameter is NULL.");
            return false;
        }
        m_strDirectory.Assign(directory);
        if (!m_pTableDirectory->Open(directory) ||
            !m_pConnection->Initialize(m_pTableDirectory->GetPath().GetText(), true)) {
            return false;
        }
        if (!LockOldProject(*m_pOwnerLock, m_connMgr, GetVersionString())) {
            LogUpgradeMessage(kLogError, m_pOwnerLock->GetLastErrorText().GetText(),
                              m_pOwnerLock->GetLastErrorCode());
            m_pOwnerLock->CloseTable();
            m_pOwnerLock->Uninitialize();
            m_pConnection->Uninitialize();
            m_pTableDirectory->Close();
            return false;
        }
        // Every present table is initialised, even after one has failed.
        bool ok = m_pOptions->Initialize(&m_connMgr);
        for (CTblGeneric* table : {m_pTblEmailTemplates, m_pTblDefects}) {
            if (table != nullptr) {
                ok = table->Initialize(&m_connMgr) && ok;
            }
        }
        for (auto list : {RequiredTableSlots(), OptionalTableSlots()}) {
            for (CTblGeneric** slot : list) {
                if (*slot != nullptr) {
                    ok = (*slot)->Initialize(&m_connMgr) && ok;
                }
            }
        }
        if (!ok) {
            LogUpgradeMessage(kLogError,
                              "The CVerIndependentNimbraProDB object's table initialization "
                              "failed.");
            return false;
        }
        m_bInitialized = true;
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CVerIndependentNimbraProDB::Initialize", 0,
                           m_strDirectory.GetText());
        return false;
    }
}

void CVerIndependentNimbraProDB::LogOpenFailure(CTblGeneric& table) {
    CNBString text("Unable to open the ");
    text.AppendString(table.GetTableName());
    text.Append(" table due to the following error: ");
    text.AppendString(table.GetLastErrorText());
    LogUpgradeMessage(kLogError, text.GetText(), table.GetLastErrorCode());
}

void CVerIndependentNimbraProDB::DropTable(CTblGeneric** slot) {
    (*slot)->CloseTable();
    (*slot)->Uninitialize();
    *slot = nullptr;
}

// The audit log, the hyperlinks and the lexicon came with 6.1; a 6.0 project
// lacks their files.
bool CVerIndependentNimbraProDB::OpenOptionalTable(CTblGeneric** slot, const char* fileName) {
    if ((*slot)->OpenTable(false)) {
        return true;
    }
    if ((*slot)->GetLastErrorCode() == kErrorFileNotFound) {
        CNBString text;
        text.Format(
            200,
            "The %s file was not found, therefore this appears to be a 6.0 project and not a "
            "6.1 project; continuing conversion.",
            fileName);
        LogUpgradeMessage(kLogInformation, text.GetText());
        DropTable(slot);
        return true;
    }
    DropTable(slot);
    return false;
}

bool CVerIndependentNimbraProDB::OpenDatabaseTables() {
    try {
        if (!m_bInitialized) {
            LogUpgradeMessage(kLogError,
                              "Unable to open database tables because the "
                              "CVerIndependentNimbraProDB object is not yet initialized.");
            return false;
        }
        std::vector<CTblGeneric*> first = {m_pOptions.get(), m_pTblEmailTemplates, m_pTblDefects};
        for (CTblGeneric** slot : RequiredTableSlots()) {
            first.push_back(*slot);
        }
        for (CTblGeneric* table : first) {
            if (table != nullptr && !table->OpenTable(false)) {
                LogOpenFailure(*table);
                return false;
            }
        }
        bool ok = true;
        for (CTblGeneric** slot : OptionalTableSlots()) {
            if (*slot == nullptr || slot == &m_pTblTransitions) {
                continue;
            }
            if (slot == &m_pTblAuditLog || slot == &m_pTblHyperlinks || slot == &m_pTblSpellCheck) {
                const char* file = slot == &m_pTblAuditLog     ? "AUDITLOG.NBT"
                                   : slot == &m_pTblHyperlinks ? "HYPRLNK.NBT"
                                                               : "SPELLCHK.NBT";
                ok = OpenOptionalTable(slot, file) && ok;
            } else if (!(*slot)->OpenTable(false)) {
                LogOpenFailure(**slot);
                ok = false;
            }
        }
        if (m_pTblTransitions != nullptr && !m_pTblTransitions->OpenTable(false)) {
            LogOpenFailure(*m_pTblTransitions);
            ok = false;
        }
        return ok;
    } catch (...) {
        LogUnexpectedError(kLogError, "CVerIndependentNimbraProDB::OpenDatabaseTables", 0,
                           m_strDirectory.GetText());
        return false;
    }
}

void CVerIndependentNimbraProDB::CloseDatabaseTables() {
    if (!m_bInitialized) {
        return;
    }
    try {
        m_pOwnerLock->CloseTable();
        m_pOptions->CloseTable();
        for (CTblGeneric* table : {m_pTblEmailTemplates, m_pTblDefects}) {
            if (table != nullptr) {
                table->CloseTable();
            }
        }
        for (auto list : {RequiredTableSlots(), OptionalTableSlots()}) {
            for (CTblGeneric** slot : list) {
                if (*slot != nullptr) {
                    (*slot)->CloseTable();
                }
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CVerIndependentNimbraProDB::CloseDatabaseTables", 0,
                           m_strDirectory.GetText());
    }
}

void CVerIndependentNimbraProDB::UnitializeDatabaseTables() {
    if (!m_bInitialized) {
        return;
    }
    try {
        m_pOwnerLock->Uninitialize();
        m_pOptions->Uninitialize();
        for (CTblGeneric* table : {m_pTblEmailTemplates, m_pTblDefects}) {
            if (table != nullptr) {
                table->Uninitialize();
            }
        }
        for (auto list : {RequiredTableSlots(), OptionalTableSlots()}) {
            for (CTblGeneric** slot : list) {
                if (*slot != nullptr) {
                    (*slot)->Uninitialize();
                }
            }
        }
        m_pConnection->Uninitialize();
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CVerIndependentNimbraProDB::UnitializeDatabaseTables", 0,
                           m_strDirectory.GetText());
    }
    m_pTableDirectory->Close();
    m_bInitialized = false;
}

bool CVerIndependentNimbraProDB::GetNimbraDbOptions(CConversionNBDbOptions& options) {
    if (!m_pOptions->ReadAllOptions(options)) {
        LogUpgradeMessage(kLogError, "CVerIndependentNimbraProDB::GetNimbraDbOptions");
        return false;
    }
    return true;
}

bool CVerIndependentNimbraProDB::ReadAllUsersIntoList(CUserList& users) {
    if (m_pTblUsers == nullptr) {
        LogUpgradeMessage(kLogError, "Upgrading user table failed due to a NULL table pointer.");
        return false;
    }
    try {
        for (m_pTblUsers->Top(); !m_pTblUsers->Eof(); m_pTblUsers->Skip(1)) {
            if (m_pTblUsers->IsDeleted()) {
                continue;
            }
            auto user = std::make_unique<CUser>();
            if (!ReadUserRecord(*user)) {
                LogUpgradeMessage(kLogError,
                                  "Upgrading user failed due to an error reading a record from "
                                  "the database");
                return false;
            }
            users.AddItem(user.release());
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CVerIndependentNimbraProDB::ReadAllUsersIntoList", 0,
                           m_strDirectory.GetText());
        return false;
    }
}

bool CVerIndependentNimbraProDB::ConvertAll(CNimbraDatabase* target, CHVUserList* resolvedUsers,
                                            bool attachmentsInDatabase,
                                            int32_t attachmentSizeLimit) {
    if (m_pTblTransitions != nullptr && !ConvertAllWorkflowInformation(target)) {
        return false;
    }
    bool ok = ConvertAllProjectSettings(target, attachmentsInDatabase, attachmentSizeLimit);
    CTblGeneric* const popups[] = {m_pTblType,       m_pTblPriority,  m_pTblSeverity,
                                   m_pTblProduct,    m_pTblComponent, m_pTblDisposition,
                                   m_pTblReproduced, m_pTblVersion};
    const auto lists = GetUpgradePopupLists();
    for (size_t i = 0; ok && i < std::size(popups); ++i) {
        // The version pop-up came with 3.0.
        if (popups[i] == nullptr && i + 1 == std::size(popups)) {
            break;
        }
        ok = ConvertAllFieldItems(target, lists[i].nListCode, popups[i], lists[i].pszName);
    }
    ok = ok && ConvertAllFieldDefinitions(target);
    ok = ok && ConvertAllResolutionItems(target);
    ok = ok && ConvertAllFieldDefaults(target);
    ok = ok && ConvertAllUserGroups(target);
    ok = ok && ConvertAllSystemConfigurations(target);
    ok = ok && ConvertAllUsers(target, resolvedUsers);
    ok = ok && ConvertAllEmailTemplates(target);
    ok = ok && ConvertAllDefects(target);
    ok = ok && ConvertAllTasks(target);
    ok = ok && ConvertAllFilters(target);
    ok = ok && ConvertAllDetailReports(target);
    ok = ok && ConvertAllDistribReports(target);
    ok = ok && ConvertAllListReports(target);
    ok = ok && ConvertAllTrendReports(target);
    ok = ok && ConvertAllUserSettings(target);
    ok = ok && ConvertAllAutoAssignments(target);
    ok = ok && (m_pTblFieldRelationships == nullptr || ConvertAllFieldRelationships(target));
    ok = ok && (m_pTblSCCProjects == nullptr || ConvertAllSCCIProjects(target));
    ok = ok && (m_pTblFieldDisplayNames == nullptr || ConvertAllFieldLabels(target));
    ok = ok && (m_pTblAuditLog == nullptr || ConvertAllAuditLogs(target));
    ok = ok && (m_pTblHyperlinks == nullptr || ConvertAllHyperLinks(target));
    if (ok) {
        SetStatusText("Finishing database operations");
    }
    return ok;
}
