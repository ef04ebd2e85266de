/*
 * Gives the project's table managers their native or RDBMS tables, checks the project folders at
 * start and runs the operations that span many tables, above all the removal of a whole project.
 * The managers are members shared by every method, and each has a current record, so a seek has to
 * come before a read, write or delete of one row. Removal goes from attachment file names to table
 * rows, then to the project row and last to the files, all inside one RunOperation call. Errors
 * are fetched from the manager that failed and logged under a common first part.
 */
#include "serverbase/database/nimbra_database.h"

#include <memory>
#include <string>
#include <vector>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "common/string_list.h"
#include "common/time/date_time.h"
#include "model/serverdb/project_info.h"
#include "platform/codebase/file_system.h"
#include "serverbase/codebase/cb_db_options_table.h"
#include "serverbase/codebase/cb_issue_item_tables.h"
#include "serverbase/codebase/cb_issue_tables.h"
#include "serverbase/codebase/cb_rule_tables.h"
#include "serverbase/codebase/cb_user_tables.h"
#include "serverbase/codebase/cb_workflow_tables.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/rdbms/qt_issue_item_tables.h"
#include "serverbase/rdbms/qt_issue_tables.h"
#include "serverbase/rdbms/qt_options_tables.h"
#include "serverbase/rdbms/qt_rule_tables.h"
#include "serverbase/rdbms/qt_user_tables.h"
#include "serverbase/rdbms/qt_workflow_tables.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/storage_paths.h"

namespace {

// Shared by the destroy frame and the failure messages, so both ways of removing a project log
// their errors with the same beginning.
constexpr const char* kDestroyFirstPart = "Unable to delete the project's records because ";

}  // namespace

// Registers the managers by address, which works because they are members and live as long as the
// database object. A manager added to this class needs an entry here, a line in both methods that
// create table objects, and a place in GetProjectTablesToEmpty if its rows belong to a project.
CNimbraDatabase::CNimbraDatabase() {
    for (CTblMgr* manager :
         std::initializer_list<CTblMgr*>{&m_DefectTblMgr,          &m_DefectLogTblMgr,
                                         &m_FieldDefectTypeTblMgr, &m_ReportedByTblMgr,
                                         &m_SCCFileTblMgr,         &m_SCCIProjectsTblMgr,
                                         &m_TestConfigTblMgr,      &m_TaskTblMgr,
                                         &m_DbOptionsTblMgr,       &m_UserTblMgr,
                                         &m_UserGroupTblMgr,       &m_UserSettingsTblMgr,
                                         &m_NotifyRulesTblMgr,     &m_AutoAssignRulesTblMgr,
                                         &m_RuleActionsTblMgr,     &m_StateTblMgr,
                                         &m_EventTblMgr,           &m_TransitionTblMgr,
                                         &m_DefectEventTblMgr,     &m_CustomEventValueTblMgr,
                                         &m_AuditLogTblMgr,        &m_HyperlinkTblMgr,
                                         &m_SpellChkTblMgr,        &m_LinkDefinitionTblMgr,
                                         &m_LinkWorkflowTblMgr,    &m_LinksTblMgr,
                                         &m_LinkItemTblMgr,        &m_LinkHistoryTblMgr}) {
        AddToAllTables(*manager);
    }
}

CNimbraDatabase::~CNimbraDatabase() = default;

// Answers the manager of the custom event values for every record type. That is a different table
// from m_CustomFieldValueTblMgr, and both are emptied separately when a project is removed.
CCustomFieldValueTblMgr* CNimbraDatabase::GetCustomFieldValueTblMgr(int32_t /*recordType*/) {
    return &m_CustomEventValueTblMgr;
}

// The base class creates its own tables first, then each manager gets the table class named in the
// template argument. The conversion mode is passed through unchanged to every one of them.
void CNimbraDatabase::CreateNativeTableObjects(uint8_t conversionMode) {
    CHalvornDatabase::CreateNativeTableObjects(conversionMode);
    GiveNativeTable<CCbDbTblDefect>(m_DefectTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblDefectLog>(m_DefectLogTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblReportedBy>(m_ReportedByTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblSCCFile>(m_SCCFileTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblSCCIProjects>(m_SCCIProjectsTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblSystemConfiguration>(m_TestConfigTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblTask>(m_TaskTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblNimbraDbOptions>(m_DbOptionsTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblUser>(m_UserTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblUserGroup>(m_UserGroupTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblUserSettings>(m_UserSettingsTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblNotifyRules>(m_NotifyRulesTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblAutoAssignRules>(m_AutoAssignRulesTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblRuleActions>(m_RuleActionsTblMgr, conversionMode);
    GiveNativeTable<CbDbTblStateDefinitions>(m_StateTblMgr, conversionMode);
    GiveNativeTable<CbDbTblEventDefinitions>(m_EventTblMgr, conversionMode);
    GiveNativeTable<CbDbTblTransitions>(m_TransitionTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblDefectEvent>(m_DefectEventTblMgr, conversionMode);
    GiveNativeTable<CbDbTblCustomDefectEventFields>(m_CustomEventValueTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblAuditLog>(m_AuditLogTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblHyperlink>(m_HyperlinkTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblSpellChk>(m_SpellChkTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblLinkWorkflow>(m_LinkWorkflowTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblLinkDefinition>(m_LinkDefinitionTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblLinks>(m_LinksTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblLinkItem>(m_LinkItemTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblLinkHistory>(m_LinkHistoryTblMgr, conversionMode);
}

// The one place that will create the tracker's RDBMS tables, in the native
// order, each with project id 0. The RDBMS table classes do not exist yet.
void CNimbraDatabase::CreateRDBMSTableObjects(uint8_t conversionMode) {
    // The same managers are served here as in the native method, one for one, so the rest of the
    // class can work through them without asking which storage lies behind. A line added to one
    // list belongs in the other too.
    CHalvornDatabase::CreateRDBMSTableObjects(conversionMode);
    GiveRDBMSTable<CQtDbTblDefect>(m_DefectTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblDefectLog>(m_DefectLogTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblReportedBy>(m_ReportedByTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblSCCFile>(m_SCCFileTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblSCCIProjects>(m_SCCIProjectsTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblSystemConfiguration>(m_TestConfigTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblTask>(m_TaskTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblNimbraDbOptions>(m_DbOptionsTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblUser>(m_UserTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblUserGroup>(m_UserGroupTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblUserSettings>(m_UserSettingsTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblNotifyRules>(m_NotifyRulesTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblAutoAssignRules>(m_AutoAssignRulesTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblRuleActions>(m_RuleActionsTblMgr, conversionMode);
    GiveRDBMSTable<QtDbTblStateDefinitions>(m_StateTblMgr, conversionMode);
    GiveRDBMSTable<QtDbTblEventDefinitions>(m_EventTblMgr, conversionMode);
    GiveRDBMSTable<QtDbTblTransitions>(m_TransitionTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblDefectEvent>(m_DefectEventTblMgr, conversionMode);
    GiveRDBMSTable<QtDbTblCustomDefectEventFields>(m_CustomEventValueTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblAuditLog>(m_AuditLogTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblHyperlink>(m_HyperlinkTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblSpellChk>(m_SpellChkTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblLinkWorkflow>(m_LinkWorkflowTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblLinkDefinition>(m_LinkDefinitionTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblLinks>(m_LinksTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblLinkItem>(m_LinkItemTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblLinkHistory>(m_LinkHistoryTblMgr, conversionMode);
}

// The base class does the main work and has to succeed before the folders are looked at. The
// initialized flag is set as the last step, so no failed start sets it, and an exception is logged
// and turned into false.
bool CNimbraDatabase::Initialize(int16_t connectionType, int32_t rdbmsConnectionId,
                                 const char* databaseDirectory, int32_t* lockStatus,
                                 bool flushAfterWrite, const char* projectUUID,
                                 uint8_t conversionMode) {
    try {
        if (!CHalvornDatabase::Initialize(connectionType, rdbmsConnectionId, databaseDirectory,
                                          lockStatus, flushAfterWrite, projectUUID,
                                          conversionMode)) {
            return false;
        }
        // The base class is already initialized at this point, so a missing folder has to undo
        // that before the failure is returned.
        if (!CheckProjectFolders()) {
            Uninitialize(true);
            return false;
        }
        m_bInitialized = true;
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDatabase::Initialize", 0,
                           m_strDatabaseDirectory.GetText());
        return false;
    }
}

// Only looks and creates nothing: the attachment folder and the two Fenlark folders must already
// exist. The first one missing is logged by its path and ends the check, so a second missing
// folder shows up only on the next attempt.
bool CNimbraDatabase::CheckProjectFolders() const {
    const char* directory = m_strDatabaseDirectory.GetText();
    // Without a directory there are no folders to look for, and the check passes.
    if (directory[0] == '\0') {
        return true;
    }
    CNBString folders[3];
    BuildAttachmentDirectoryPath(folders[0], directory);
    BuildFenlarkInDirectoryPath(folders[1], directory, "");
    BuildFenlarkOutDirectoryPath(folders[2], directory, "");
    for (const CNBString& folder : folders) {
        if (!IsFolder(folder.GetText(), 'e')) {
            LogDatabaseMessageWithReason(
                kLogError,
                "Project cannot be initialized because the following directory does not "
                "exist: ",
                folder.GetText());
            return false;
        }
    }
    return true;
}

bool CNimbraDatabase::SetCustomFieldsOnMainWindowCount(int16_t count) {
    return m_DbOptionsTblMgr.SetCustomFieldsOnMainWindowCount(count);
}

bool CNimbraDatabase::UpdateNextSequenceNumber(int32_t number) {
    static constexpr const char* kFirst = "Unable to update the next sequence number because ";
    // The lambda logs the table's own error under the same first part that RunRecordOperation is
    // given, so the messages read alike wherever the update fails.
    return RunRecordOperation(kFirst, "CNimbraDatabase::UpdateNextSequenceNumber", true, [&] {
        if (!m_DbOptionsTblMgr.SetNextSequenceNumber(number)) {
            LogLastTableError(kFirst, m_DbOptionsTblMgr);
            return false;
        }
        return true;
    });
}

// Leaves the log entry to this method and gives the caller a plain yes or no; ArchiveAuditLog
// relies on that and adds only its own context.
bool CNimbraDatabase::CreateDbTableWithLogging(CTblMgr* manager) {
    if (manager->CreateTable()) {
        return true;
    }
    int32_t errorNumber = 0;
    // This call also fills errorNumber, so it has to come before the message is logged. For a
    // table named DEFECTS the text starts with "Unable to create the DEFECTS table due to the
    // following error: ".
    const std::string error = TakeLastError(*manager, errorNumber);
    const std::string text = "Unable to create the " + GetTableNameText(*manager) +
                             " table due to the following error: " + error;
    LogDatabaseMessage(kLogError, text.c_str(), errorNumber);
    return false;
}

// Does more than collect: after the walk it deletes every attachment row. The names are read first
// because the rows that hold them are gone afterwards. False means that no table is set or that
// the delete failed, and in the second case the list may already be filled.
bool CNimbraDatabase::CollectAttachmentArchiveNames(CNBStringList& names) {
    if (!m_FileAttachmentTblMgr.IsTableSet()) {
        return false;
    }
    // The walk's own answers only tell where the table ends.
    if (m_FileAttachmentTblMgr.Top()) {
        while (!m_FileAttachmentTblMgr.Eof()) {
            CNBString name;
            m_FileAttachmentTblMgr.GetStrArchivedFileName(name);
            names.AddText(name.GetText());
            // A failed step ends the loop even if Eof has not turned true, since the same row
            // would otherwise be read again without end.
            if (!m_FileAttachmentTblMgr.Skip(1)) {
                break;
            }
        }
    }
    return m_FileAttachmentTblMgr.DeleteAllRecords();
}

bool CNimbraDatabase::DeleteUnusedArchiveFiles(const CNBStringList& archiveNames) {
    return RunRecordOperation(
        "Unable to delete unused attachment archive files because ",
        "CNimbraDatabase::DeleteUnusedArchiveFiles", false, [&] {
            bool decided = true;
            // The list counts from 1, so the last valid index is GetCount itself. An empty list
            // makes no call and answers true.
            for (ArrayIndexT i = 1; i <= archiveNames.GetCount(); ++i) {
                // The delete stands to the left of the && so that it runs for every name, even
                // after one has failed. With answers of true, false and true all three files are
                // tried and the result is false.
                decided = DeleteAttachmentArchiveFile(archiveNames.GetAt(i)->GetText()) && decided;
            }
            return decided;
        });
}

// A missing record is a success here, and only the optional found flag tells it apart from a real
// delete. The flag is set to false before the seek, so a failed seek leaves it false, while a
// failed delete leaves it true.
bool CNimbraDatabase::DeleteUserSpellCheckRecord(int32_t recordId, bool* found) {
    bool present = false;
    if (found != nullptr) {
        *found = false;
    }
    if (!m_SpellChkTblMgr.SeekByRecordID(recordId, present)) {
        LogTableErrors({&m_SpellChkTblMgr});
        return false;
    }
    if (found != nullptr) {
        *found = present;
    }
    if (!present) {
        return true;
    }
    // Deletes the current record, which is the one the seek above has just found.
    if (!m_SpellChkTblMgr.DeleteCurrentRecordFromDatabase(recordId)) {
        LogTableErrors({&m_SpellChkTblMgr});
        return false;
    }
    return true;
}

// The order of this list is the order of deletion: rule actions go before the rules, transitions
// before events and states, filter lines before filters. Two tables are left out on purpose of the
// sequence: attachments are emptied by CollectAttachmentArchiveNames, which needs their file names
// first, and the project table loses a single row in a later step.
std::vector<CTblMgr*> CNimbraDatabase::GetProjectTablesToEmpty() {
    return {&m_DefectLogTblMgr,
            &m_ReportedByTblMgr,
            &m_CustomEventValueTblMgr,
            &m_DefectEventTblMgr,
            &m_DefectTblMgr,
            &m_FieldDefectTypeTblMgr,
            &m_SCCFileTblMgr,
            &m_SCCIProjectsTblMgr,
            &m_TaskTblMgr,
            &m_DbOptionsTblMgr,
            &m_RuleActionsTblMgr,
            &m_NotifyRulesTblMgr,
            &m_AutoAssignRulesTblMgr,
            &m_ListWinAttributeTblMgr,
            &m_ListWinColAttributeTblMgr,
            &m_TransitionTblMgr,
            &m_EventTblMgr,
            &m_StateTblMgr,
            &m_HyperlinkTblMgr,
            &m_SpellChkTblMgr,
            &m_LinkWorkflowTblMgr,
            &m_LinkDefinitionTblMgr,
            &m_LinksTblMgr,
            &m_LinkItemTblMgr,
            &m_LinkHistoryTblMgr,
            &m_ReportChartTblMgr,
            &m_ReportFormatTblMgr,
            &m_TrendReportTblMgr,
            &m_DetailReportTblMgr,
            &m_DistributionReportTblMgr,
            &m_ListReportTblMgr,
            &m_ReportIdTblMgr,
            &m_EmailTemplateTblMgr,
            &m_FilterDisplayLineTblMgr,
            &m_FilterTblMgr,
            &m_UserSettingsTblMgr,
            &m_UserTblMgr,
            &m_TestConfigTblMgr,
            &m_UserGroupTblMgr,
            &m_CustomFieldValueTblMgr,
            &m_FieldRelationshipTblMgr,
            &m_CustomFieldItemTblMgr,
            &m_FieldDefinitionsTblMgr,
            &m_FieldComponentTblMgr,
            &m_FieldDispositionTblMgr,
            &m_FieldNameTblMgr,
            &m_FieldPriorityTblMgr,
            &m_FieldProductTblMgr,
            &m_FieldReproducedTblMgr,
            &m_FieldSeverityTblMgr,
            &m_FieldVersionTblMgr,
            &m_AuditLogTblMgr};
}

// The table name is a parameter because the project table is logged under a fixed name, while the
// others pass the name their manager reports. The error is taken from the manager first, since
// that call also supplies the number.
void CNimbraDatabase::LogDestroyFailure(CTblMgr& manager, const char* tableName) {
    int32_t errorNumber = 0;
    const std::string error = TakeLastError(manager, errorNumber);
    const std::string reason = std::string(tableName) + " returned the following error " + error;
    LogDatabaseMessageWithReason(kLogError, kDestroyFirstPart, reason.c_str(), errorNumber);
}

// Has two modes. With stopAtFailure the first table that cannot be emptied is logged and ends the
// work with false. Without it every table is tried, failures are passed over without a log entry
// here, and the answer is true whatever happened.
bool CNimbraDatabase::EmptyProjectTables(CNBStringList& archiveNames, bool stopAtFailure) {
    // Comes before the other tables so that the caller has the file names in hand once the rows
    // are gone. They are returned through archiveNames and the files themselves are not touched
    // here.
    if (!CollectAttachmentArchiveNames(archiveNames)) {
        if (stopAtFailure) {
            LogDestroyFailure(m_FileAttachmentTblMgr,
                              GetTableNameText(m_FileAttachmentTblMgr).c_str());
            return false;
        }
    }
    for (CTblMgr* manager : GetProjectTablesToEmpty()) {
        // The delete has to stay on the left of the &&: with the two swapped, no table would be
        // emptied in the mode that carries on after failures.
        if (!manager->DeleteAllRecords() && stopAtFailure) {
            LogDestroyFailure(*manager, GetTableNameText(*manager).c_str());
            return false;
        }
    }
    return true;
}

// Holds what both destroy operations have in common and differs only in the name. The conversion
// takes its copy and switches commitAlways on before running it.
CHalvornDatabase::SOperationFrame CNimbraDatabase::DestroyFrame(const char* name) {
    return {.name = name,
            .firstPart = kDestroyFirstPart,
            .noConnection = "Unable to get database connection from connection pool.",
            .notInitialized = "Database is not initialized."};
}

// Looks the project up by UUID, makes its row the current one and deletes it. Runs inside the
// caller's operation and opens none of its own.
bool CNimbraDatabase::DeleteProjectRow(const char* projectUUID) {
    bool found = false;
    const int32_t id = m_NBProjectsTblMgr.GetProjectIDByUUID(projectUUID);
    // An id of 0 stands for an unknown UUID and skips the seek, so found stays false. A failed
    // seek resets found as well, and both cases end in the same "not found" message.
    if (id != 0 && !m_NBProjectsTblMgr.SeekByRecordID(id, found)) {
        found = false;
    }
    if (!found) {
        LogDatabaseMessageWithReason(kLogError, kDestroyFirstPart,
                                     " the project was not found in the database.");
        return false;
    }
    if (!m_NBProjectsTblMgr.DeleteCurrentRecordFromDatabase(id)) {
        LogDestroyFailure(m_NBProjectsTblMgr, "NBProjects");
        return false;
    }
    return true;
}

// Strict variant: the first failure makes the whole operation answer false.
bool CNimbraDatabase::DestroyRDBMSRecordsForProject(const char* projectUUID) {
    return RunOperation(DestroyFrame("CNimbraDatabase::DestroyRDBMSRecordsForProject"), [&] {
        CNBStringList archiveNames;
        // The order of the two calls matters. The project row goes only after all its tables are
        // empty, and if either part fails the method returns before any attachment file is handed
        // over for deletion.
        if (!EmptyProjectTables(archiveNames, true) || !DeleteProjectRow(projectUUID)) {
            return false;
        }
        // Queued while the connection is held (an RDBMS counts the rows
        // still using each file on it); they go only once the rows are gone
        // for good, at the commit.
        try {
            // The single answers are not looked at and an exception is only logged, so trouble
            // with a file does not turn the removal of the records into a failure.
            for (uint32_t i = 1; i <= archiveNames.GetCount(); ++i) {
                DeleteAttachmentArchiveFile(archiveNames.GetAt(i)->GetText());
            }
        } catch (...) {
            LogUnexpectedError(kLogError,
                               "CHalvornDatabase::DestroyRDBMSRecordsForProject Deleting "
                               "archive files",
                               0, m_strDatabaseDirectory.GetText());
        }
        return true;
    });
}

// The variant for conversions carries on as far as it can: it does not stop at a table that fails,
// reports nothing to its caller and takes the UUID from this database object instead of a
// parameter.
void CNimbraDatabase::DestroyRDBMSRecordsForConversion() {
    static constexpr const char* kName = "CNimbraDatabase::DestroyRDBMSRecordsForConversion";
    SOperationFrame frame = DestroyFrame(kName);
    // Together with the true returned at the end of the lambda, this keeps whatever could be
    // deleted even when some steps failed.
    frame.commitAlways = true;
    RunOperation(frame, [&] {
        // An exception is logged here so that the commit still follows.
        try {
            CNBStringList archiveNames;
            // The answer can be dropped because in this mode it is true in every case.
            EmptyProjectTables(archiveNames, false);
            bool found = false;
            const int32_t id = m_NBProjectsTblMgr.GetProjectIDByUUID(m_strProjectUUID.GetText());
            m_NBProjectsTblMgr.SeekByRecordID(id, found);
            if (!m_NBProjectsTblMgr.DeleteCurrentRecordFromDatabase(id)) {
                LogDestroyFailure(m_NBProjectsTblMgr, "NBProjects");
            }
            // Has its own handler so that an exception among the files is logged as such and not
            // under the name of the whole operation.
            try {
                for (uint32_t i = 1; i <= archiveNames.GetCount(); ++i) {
                    DeleteAttachmentArchiveFile(archiveNames.GetAt(i)->GetText());
                }
            } catch (...) {
                LogUnexpectedError(
                    kLogError,
                    "CNimbraDatabase::DestroyRDBMSRecordsForConversion Deleting archive files", 0,
                    m_strDatabaseDirectory.GetText());
            }
        } catch (...) {
            LogUnexpectedError(kLogError, kName, 0, m_strDatabaseDirectory.GetText());
        }
        return true;
    });
}

// Keeps the project row and clears only its link to a server. The lookup follows the same pattern
// as DeleteProjectRow: an id of 0 or a failed seek both count as not found.
bool CNimbraDatabase::SetProjectRecordAsUnused(const char* projectUUID) {
    static constexpr const char* kFirst = "Unable to set the project as unused because ";
    // This one makes no initialized check.
    return RunOperation(
        {.name = "CHalvornDatabase::SetProjectRecordAsUnused",
         .firstPart = kFirst,
         .noConnection = kNoPoolConnectionReason},
        [&] {
            bool found = false;
            const int32_t id = m_NBProjectsTblMgr.GetProjectIDByUUID(projectUUID);
            if (id != 0 && !m_NBProjectsTblMgr.SeekByRecordID(id, found)) {
                found = false;
            }
            CNBProjectInfo info;
            if (!found) {
                LogDatabaseMessageWithReason(kLogError, kFirst,
                                             " the project was not found in the database.");
                return false;
            }
            // The whole record is read before it is changed, because the write below sends all of
            // it back; the fields not cleared keep the values they had.
            if (!m_NBProjectsTblMgr.ReadCurrentRecord(&info)) {
                LogDatabaseMessageWithReason(kLogError, kFirst,
                                             "there was an error reading from the database");
                return false;
            }
            info.m_strServerUUID.Empty();
            info.m_nServerDbId = 0;
            // Starts as the id of the row just read, so the write is made for that same row. A
            // separate variable is used because id is constant.
            int32_t written = id;
            if (!m_NBProjectsTblMgr.WriteRecordToDatabase(&info, written, 0)) {
                LogDatabaseMessageWithReason(kLogError, kFirst,
                                             "there was an error writing to the database");
                return false;
            }
            return true;
        });
}
