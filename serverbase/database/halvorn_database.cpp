/*
 * Runs one project database over either of two backends: a native CodeBase connection that the
 * object owns, or an RDBMS connection taken from a pool by id. Initialize gives the table managers
 * their tables, sets up the connection, obtains the ownership lock, finds the project id and then
 * initialises the managers listed in m_allTables; opening, closing, flushing and packing walk that
 * same list. Work on the tables runs while a CDBConnectionSmartPtr holds a connection, and the
 * resulting status goes into m_nLastConnectionStatus for the next call. When a native data file
 * answers -200, the caller learns that recovery is needed, and FixHalvornDatabase replays the log.
 */
#include "serverbase/database/halvorn_database.h"

#include <functional>
#include <memory>
#include <string>

#include "common/log_hook.h"
#include "platform/codebase/nbcb.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/codebase/cb_field_tables.h"
#include "serverbase/codebase/cb_filter_tables.h"
#include "serverbase/codebase/cb_identity_tables.h"
#include "serverbase/codebase/cb_issue_item_tables.h"
#include "serverbase/codebase/cb_issue_tables.h"
#include "serverbase/codebase/cb_report_tables.h"
#include "serverbase/codebase/cb_rule_tables.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/rdbms/qt_field_tables.h"
#include "serverbase/rdbms/qt_filter_tables.h"
#include "serverbase/rdbms/qt_identity_tables.h"
#include "serverbase/rdbms/qt_issue_item_tables.h"
#include "serverbase/rdbms/qt_issue_tables.h"
#include "serverbase/rdbms/qt_report_tables.h"
#include "serverbase/rdbms/qt_rule_tables.h"
#include "serverbase/tables/connection_types.h"

namespace {

// The engine's answer for a damaged data file, or one a crashed run's log
// still waits to repair.
constexpr int32_t kDamagedDataFileError = -200;

}  // namespace

// Returns a std::string copy because the CNBString that GetTableName fills is gone when the
// function ends.
std::string CHalvornDatabase::GetTableNameText(const CTblMgr& manager) {
    CNBString name;
    manager.GetTableName(name);
    return name.GetText();
}

// Hands back the manager's error text as the return value and its code through errorNumber, so a
// caller can build one log line from both. OpenDbTableWithLogging and PackDbTableWithLogging call
// it straight after the failed step.
std::string CHalvornDatabase::TakeLastError(CTblMgr& manager, int32_t& errorNumber) {
    errorNumber = manager.GetLastErrorCode();
    CNBString error;
    manager.GetLastError(error);
    return error.GetText();
}

// Fills m_allTables with the managers that the later loops treat alike. Those loops run from the
// last index down to 1, so m_ReportFormatTblMgr is handled first and m_FieldDefinitionsTblMgr
// last. The ownership lock and project managers stay out of the list because Initialize needs them
// before it can initialise the others; code that closes or uninitialises the list has to deal with
// those two separately.
CHalvornDatabase::CHalvornDatabase() {
    for (CTblMgr* manager : std::initializer_list<CTblMgr*>{&m_FieldDefinitionsTblMgr,
                                                            &m_CustomFieldItemTblMgr,
                                                            &m_CustomFieldValueTblMgr,
                                                            &m_DetailReportTblMgr,
                                                            &m_DistributionReportTblMgr,
                                                            &m_EmailTemplateTblMgr,
                                                            &m_FieldComponentTblMgr,
                                                            &m_FieldDispositionTblMgr,
                                                            &m_FieldNameTblMgr,
                                                            &m_FieldPriorityTblMgr,
                                                            &m_FieldProductTblMgr,
                                                            &m_FieldRelationshipTblMgr,
                                                            &m_FieldReproducedTblMgr,
                                                            &m_FieldSeverityTblMgr,
                                                            &m_FieldVersionTblMgr,
                                                            &m_FileAttachmentTblMgr,
                                                            &m_FilterTblMgr,
                                                            &m_FilterDisplayLineTblMgr,
                                                            &m_ListReportTblMgr,
                                                            &m_ListWinAttributeTblMgr,
                                                            &m_ListWinColAttributeTblMgr,
                                                            &m_ReportIdTblMgr,
                                                            &m_TrendReportTblMgr,
                                                            &m_ReportChartTblMgr,
                                                            &m_ReportFormatTblMgr}) {
        AddToAllTables(*manager);
    }
}

CHalvornDatabase::~CHalvornDatabase() = default;

// The list stores bare addresses of member objects and owns none of them. PtrAt<CTblMgr> turns an
// entry back into a pointer, so only CTblMgr addresses may be added here.
void CHalvornDatabase::AddToAllTables(CTblMgr& manager) {
    m_allTables.AppendItem(reinterpret_cast<ListValue>(&manager));
}

// Answers null whatever record type is passed, so a caller has to test the result before using it.
CCustomFieldValueTblMgr* CHalvornDatabase::GetCustomFieldValueTblMgr(int32_t /*recordType*/) {
    return nullptr;
}

// Maps report kinds 1 to 4 to their managers; kind 3, for example, gives the list report manager.
// Any other number, 0 included, gives null, which the caller must handle.
CReportTblMgr* CHalvornDatabase::GetReportTblMgr(int32_t reportKind) {
    switch (reportKind) {
        case 1:
            return &m_DetailReportTblMgr;
        case 2:
            return &m_DistributionReportTblMgr;
        case 3:
            return &m_ListReportTblMgr;
        case 4:
            return &m_TrendReportTblMgr;
        default:
            return nullptr;
    }
}

// Any type that is not native gets RDBMS tables, even an unknown one. That case is turned away
// later, when InitializeDBConnection finds that the type belongs to neither family.
void CHalvornDatabase::CreateTableObjects(int16_t connectionType, uint8_t conversionMode) {
    if (IsNativeConnectionType(connectionType)) {
        CreateNativeTableObjects(conversionMode);
    } else {
        CreateRDBMSTableObjects(conversionMode);
    }
}

// Must cover the same managers as CreateRDBMSTableObjects. A listed manager added to only one of
// the two would have no table on the other backend, and AreTableObjectsSet would then make
// Initialize fail there.
void CHalvornDatabase::CreateNativeTableObjects(uint8_t conversionMode) {
    GiveNativeTable<CCbDbTblNBProjects>(m_NBProjectsTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblCustomFieldItem>(m_CustomFieldItemTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblCustomFieldValue>(m_CustomFieldValueTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblFieldRelationship>(m_FieldRelationshipTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblEmailTemplate>(m_EmailTemplateTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblReportIdTbl>(m_ReportIdTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblFieldComponent>(m_FieldComponentTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblFieldDisposition>(m_FieldDispositionTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblFieldPriority>(m_FieldPriorityTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblFieldProduct>(m_FieldProductTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblFieldReproduced>(m_FieldReproducedTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblFieldSeverity>(m_FieldSeverityTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblFieldVersion>(m_FieldVersionTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblFieldDefectType>(m_FieldDefectTypeTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblDetailReport>(m_DetailReportTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblDistributionReport>(m_DistributionReportTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblListReport>(m_ListReportTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblTrendReport>(m_TrendReportTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblReportChart>(m_ReportChartTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblReportFormat>(m_ReportFormatTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblOwnershipLock>(m_OwnershipLockTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblFilter>(m_FilterTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblFilterDisplayLine>(m_FilterDisplayLineTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblFieldDefinitions>(m_FieldDefinitionsTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblFileAttachment>(m_FileAttachmentTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblFieldName>(m_FieldNameTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblListWinAttribute>(m_ListWinAttributeTblMgr, conversionMode);
    GiveNativeTable<CCbDbTblListWinColAttribute>(m_ListWinColAttributeTblMgr, conversionMode);
}

// Each table starts with project id 0: Initialize gives it the project's id
// once it has read the project's row.
void CHalvornDatabase::CreateRDBMSTableObjects(uint8_t conversionMode) {
    // Pairs each manager with the CQt counterpart of the CCb class used in
    // CreateNativeTableObjects, in the same order, which makes the two lists easy to compare when
    // a table is added.
    GiveRDBMSTable<CQtDbTblNBProjects>(m_NBProjectsTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblCustomFieldItem>(m_CustomFieldItemTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblCustomFieldValue>(m_CustomFieldValueTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblFieldRelationship>(m_FieldRelationshipTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblEmailTemplate>(m_EmailTemplateTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblReportIdTbl>(m_ReportIdTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblFieldComponent>(m_FieldComponentTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblFieldDisposition>(m_FieldDispositionTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblFieldPriority>(m_FieldPriorityTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblFieldProduct>(m_FieldProductTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblFieldReproduced>(m_FieldReproducedTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblFieldSeverity>(m_FieldSeverityTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblFieldVersion>(m_FieldVersionTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblFieldDefectType>(m_FieldDefectTypeTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblDetailReport>(m_DetailReportTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblDistributionReport>(m_DistributionReportTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblListReport>(m_ListReportTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblTrendReport>(m_TrendReportTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblReportChart>(m_ReportChartTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblReportFormat>(m_ReportFormatTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblOwnershipLock>(m_OwnershipLockTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblFilter>(m_FilterTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblFilterDisplayLine>(m_FilterDisplayLineTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblFieldDefinitions>(m_FieldDefinitionsTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblFileAttachment>(m_FileAttachmentTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblFieldName>(m_FieldNameTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblListWinAttribute>(m_ListWinAttributeTblMgr, conversionMode);
    GiveRDBMSTable<CQtDbTblListWinColAttribute>(m_ListWinColAttributeTblMgr, conversionMode);
}

// Looks at the ownership lock manager by itself because it is not in m_allTables, then at the
// listed managers. One null entry or one manager without a table is enough for false.
bool CHalvornDatabase::AreTableObjectsSet() {
    if (!m_OwnershipLockTblMgr.IsTableSet()) {
        return false;
    }
    // List positions start at 1. The index is unsigned, so the loop counts down to 1 and ends when
    // i reaches 0; a test of i >= 0 would never end.
    for (uint32_t i = m_allTables.GetCount(); i >= 1; --i) {
        CTblMgr* manager = m_allTables.PtrAt<CTblMgr>(i);
        if (manager == nullptr || !manager->IsTableSet()) {
            return false;
        }
    }
    return true;
}

// Returns true only when the lock was obtained, a nonzero project id was found and every listed
// manager initialised. The tables are not opened for use here; that is the job of
// OpenDatabaseTables. lockStatus is passed on to ObtainDatabaseLock, and m_bNeedsRecovery tells
// afterwards whether a failure came from a damaged native file.
bool CHalvornDatabase::Initialize(int16_t connectionType, int32_t rdbmsConnectionId,
                                  const char* databaseDirectory, int32_t* lockStatus,
                                  bool flushAfterWrite, const char* projectUUID,
                                  uint8_t conversionMode) {
    try {
        // Checked before anything is stored: a second Initialize must not
        // replace the tables of a live database.
        if (m_bInitialized) {
            LogDatabaseMessage(
                kLogError,
                "Unable to initialize Database object because it was already initialized.");
            return false;
        }
        if (databaseDirectory == nullptr || databaseDirectory[0] == '\0') {
            LogDatabaseMessage(kLogError,
                               "Unable to initialize Database object because pNBDbLock parameter "
                               "had no database directory.");
            return false;
        }
        // Cleared at the start of an attempt so that a retry after a repair does not still report
        // the earlier damage.
        m_bNeedsRecovery = false;
        m_nConversionMode = conversionMode;
        // Conversion mode 1 turns flushing off even if the caller asked for it;
        // CommitTransactionWithFileFlushing then commits without walking the tables.
        m_bFlushAfterWrite = flushAfterWrite && conversionMode != 1;
        m_strDatabaseDirectory.Assign(databaseDirectory);
        m_nConnectionType = connectionType;
        m_nRDBMSConnectionId = rdbmsConnectionId;
        // A null UUID is stored as an empty string. The value matters only for an RDBMS
        // connection, since a native one never looks its project up.
        m_strProjectUUID.Assign(projectUUID != nullptr ? projectUUID : "");
        CreateTableObjects(connectionType, conversionMode);
        if (!AreTableObjectsSet()) {
            // Nothing is open yet, so there is nothing to uninitialise.
            LogDatabaseMessage(kLogError,
                               "Error initializing database due to a NULL table pointer.");
            return false;
        }

        if (!InitializeDBConnection()) {
            return false;
        }
        CDBConnectionSmartPtr holder;
        if (!GetDBConnection(holder)) {
            // m_bInitialized is still false here, so an unforced Uninitialize would return at once
            // and leave the new native connection in place.
            Uninitialize(true);
            return false;
        }
        bool result = false;
        // The lock comes before any listed manager is initialised, so a database that another
        // server holds is given up before its tables are touched.
        if (!m_OwnershipLockTblMgr.ObtainDatabaseLock(&m_connectionMgr, kDatabaseVersion,
                                                      lockStatus, nullptr)) {
            int32_t errorNumber = m_OwnershipLockTblMgr.GetLastErrorCode();
            CNBString error;
            m_OwnershipLockTblMgr.GetLastError(error);
            LogDatabaseMessage(kLogError, error.GetText(), errorNumber);
            // The owner lock held by a live server answers kErrInUse; -200
            // is a crashed run's log that the repair replays.
            m_bNeedsRecovery =
                IsNativeConnectionType(connectionType) && errorNumber == kDamagedDataFileError;
        } else {
            // Zero means no project. A native connection takes id 1 without a lookup, while an
            // RDBMS can hold several projects and has to find the id by UUID. The id also stays 0
            // when the projects table cannot be initialised or opened, so the message below covers
            // those cases too.
            m_nProjectId = 0;
            if (IsNativeConnectionType(connectionType)) {
                m_nProjectId = 1;
            } else if (m_NBProjectsTblMgr.Initialize(&m_connectionMgr) &&
                       m_NBProjectsTblMgr.OpenTable(false)) {
                m_nProjectId = m_NBProjectsTblMgr.GetProjectIDByUUID(m_strProjectUUID.GetText());
            }
            if (m_nProjectId == 0) {
                // Works on a copy, so m_strProjectUUID keeps its braces. In the message, "{12-AB}"
                // reads as " 12-AB ".
                std::string uuid = m_strProjectUUID.GetText();
                for (char& c : uuid) {
                    if (c == '{' || c == '}') {
                        c = ' ';
                    }
                }
                LogDatabaseMessage(kLogError, ("Project failed to load because the project UUID, " +
                                               uuid + ", was not found in the project database.")
                                                  .c_str());
            } else {
                bool allInitialized = true;
                // Goes on after a failure, so one run gives every manager its chance to
                // initialise; a single failure still makes the whole result false.
                for (uint32_t i = m_allTables.GetCount(); i >= 1; --i) {
                    CTblMgr* manager = m_allTables.PtrAt<CTblMgr>(i);
                    if (manager == nullptr) {
                        LogDatabaseMessage(kLogError,
                                           "Error initializing database due to a NULL table "
                                           "pointer.");
                        allInitialized = false;
                        continue;
                    }
                    // Replaces the project id 0 that RDBMS tables were created with. It has to
                    // precede the manager's Initialize, which would otherwise run with the wrong
                    // project.
                    manager->SetProjectID(m_nProjectId);
                    if (!manager->Initialize(&m_connectionMgr)) {
                        allInitialized = false;
                    }
                }
                if (!allInitialized) {
                    LogDatabaseMessage(kLogError,
                                       "The Database object's table initialization failed.");
                }
                result = allInitialized;
            }
        }
        // The status is read while the holder still has its connection. The connection is then
        // given back before the cleanup, because Uninitialize takes one of its own.
        SetLastConnectionStatus(holder.GetConnectionStatus());
        holder.ReleaseDBConnection();
        if (!result) {
            Uninitialize(true);
        }
        return result;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDatabase::Initialize", 0,
                           m_strDatabaseDirectory.GetText());
        return false;
    }
}

// Only the native branch creates a connection. For an RDBMS it merely checks the id, and
// GetDBConnection fetches the actual connection from the pool whenever one is needed.
bool CHalvornDatabase::InitializeDBConnection() {
    try {
        if (IsNativeConnectionType(m_nConnectionType)) {
            auto connection = std::make_unique<CCbDbConnection>();
            // The file system is put in place before the connection is initialised with the
            // directory, so the engine does not start on its default one. A null pointer leaves
            // that default alone.
            if (m_pNativeFileSystem != nullptr) {
                connection->GetCode4().m_pFileSystem = m_pNativeFileSystem;
            }
            // On failure the local unique_ptr destroys the connection and m_pNativeConnection is
            // not assigned, which is why Initialize can return here without calling Uninitialize.
            if (!connection->Initialize(m_strDatabaseDirectory.GetText(), false)) {
                LogDatabaseMessage(kLogError, "Unable to initialize CodeBase database connection.");
                return false;
            }
            // Copied into a member because a failed Initialize destroys the connection, while
            // GetLogFilePathToRecover must still be able to name the log afterwards.
            connection->GetLastLogFilePath(m_strRecoveryLogPath);
            m_pNativeConnection = std::move(connection);
            // The manager receives a raw pointer and ownership stays with m_pNativeConnection.
            // Uninitialize therefore has to clear this pointer before it destroys the connection.
            m_connectionMgr.SetDBConnection(m_pNativeConnection.get(), m_nConnectionType);
            return true;
        }
        if (IsRDBMSConnectionType(m_nConnectionType)) {
            // An id of -1 stands for no connection; other values are accepted here without being
            // tried.
            if (m_nRDBMSConnectionId != -1) {
                return true;
            }
            LogDatabaseMessage(kLogError, "Database connection ID is invalid.");
            return false;
        }
        LogDatabaseMessage(kLogError, "Tried to initialize unknown database connection type.");
        return false;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDatabase::InitializeDBConnection", 0,
                           m_strDatabaseDirectory.GetText());
        return false;
    }
}

// A null manager means the object's own m_connectionMgr. The last known status goes into the pool
// call and the updated one is stored even when the call fails, so RunOperation has to save the old
// value beforehand if it wants it back.
bool CHalvornDatabase::GetDBConnection(CDBConnectionSmartPtr& holder,
                                       CCurrentDBConnectionMgr* manager) {
    uint8_t status = m_nLastConnectionStatus.load();
    const bool ok =
        holder.GetRDBMSConnectionFromPool(manager != nullptr ? manager : &m_connectionMgr,
                                          m_nConnectionType, m_nRDBMSConnectionId, status);
    SetLastConnectionStatus(status);
    return ok;
}

// Stops at the first table that fails and leaves those already opened as they are; CloseAllTables
// closes them. needsRecovery may be null. It is only ever set to true, so the caller must start it
// at false.
bool CHalvornDatabase::OpenDatabaseTables(bool* needsRecovery) {
    try {
        CDBConnectionSmartPtr holder;
        if (!GetDBConnection(holder) || !m_bInitialized) {
            LogDatabaseMessage(kLogError,
                               "Unable to open database tables because the Database object is "
                               "not yet initialized.");
            return false;
        }
        bool result = true;
        for (uint32_t i = m_allTables.GetCount(); i >= 1 && result; --i) {
            CTblMgr* manager = m_allTables.PtrAt<CTblMgr>(i);
            if (manager == nullptr) {
                LogDatabaseMessage(kLogError, "Error opening project due to a NULL table pointer.");
                result = false;
            } else {
                result = OpenDbTableWithLogging(manager, needsRecovery);
            }
        }
        // Log files are rotated only after every table has opened. A run that met a damaged file
        // does not get here, so the log that the repair needs is not rotated by this call.
        if (result && m_connectionMgr.GetDBConnection() != nullptr) {
            m_connectionMgr.GetDBConnection()->RotateLogFiles();
        }
        SetLastConnectionStatus(holder.GetConnectionStatus());
        holder.ReleaseDBConnection();
        return result;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDatabase::OpenDatabaseTables", 0,
                           m_strDatabaseDirectory.GetText());
        return false;
    }
}

// Expects a non-null manager, which OpenDatabaseTables has checked. Error code -200 on a native
// connection sets the flag; the same code on an RDBMS connection, or another code such as -60, is
// only logged.
bool CHalvornDatabase::OpenDbTableWithLogging(CTblMgr* manager, bool* needsRecovery) {
    if (manager->OpenTable(false)) {
        return true;
    }
    int32_t errorNumber = 0;
    const std::string error = TakeLastError(*manager, errorNumber);
    const std::string text = "Unable to open the " + GetTableNameText(*manager) +
                             " table due to the following error: " + error;
    LogDatabaseMessage(kLogInformation, text.c_str(), errorNumber);
    if (needsRecovery != nullptr && IsNativeConnectionType(m_nConnectionType) &&
        errorNumber == kDamagedDataFileError) {
        *needsRecovery = true;
    }
    return false;
}

// Leaves m_bInitialized set and keeps the connection, unlike Uninitialize, so OpenDatabaseTables
// can be called again later.
void CHalvornDatabase::CloseAllTables() {
    if (!m_bInitialized) {
        return;
    }
    // Declared outside the try block so that the status is saved and the connection released after
    // an exception as well.
    CDBConnectionSmartPtr holder;
    try {
        if (GetDBConnection(holder)) {
            // Pending writes are flushed while the tables are still open. The lock table is closed
            // after the listed tables, so it stays open for as long as they do.
            m_connectionMgr.GetDBConnection()->Flush();
            for (uint32_t i = m_allTables.GetCount(); i >= 1; --i) {
                if (CTblMgr* manager = m_allTables.PtrAt<CTblMgr>(i)) {
                    manager->CloseTable();
                }
            }
            m_OwnershipLockTblMgr.CloseTable();
            m_NBProjectsTblMgr.CloseTable();
        }
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CHalvornDatabase::CloseAllTables", 0,
                           m_strDatabaseDirectory.GetText());
    }
    SetLastConnectionStatus(holder.GetConnectionStatus());
    holder.ReleaseDBConnection();
}

// Runs work with a connection held, and inside a transaction if the frame asks for one. The frame
// decides which failures are logged, whether a missing connection or an exception still updates
// the status, and what happens to the transaction. work reports success through its return value;
// it must not commit or release the connection itself.
bool CHalvornDatabase::RunOperation(const SOperationFrame& frame,
                                    const std::function<bool()>& work) {
    CDBConnectionSmartPtr holder;
    // Read before GetDBConnection, which overwrites the stored status. A frame with keepStatus
    // gets this earlier value back at the end.
    const uint8_t statusBefore = m_nLastConnectionStatus.load();
    auto finish = [&](bool ok) {
        SetLastConnectionStatus(frame.keepStatus ? statusBefore : holder.GetConnectionStatus());
        holder.ReleaseDBConnection();
        return ok;
    };
    try {
        if (!GetDBConnection(holder)) {
            if (frame.noConnection != nullptr) {
                LogDatabaseMessageWithReason(kLogError, frame.firstPart, frame.noConnection);
            }
            // A read leaves the status the pool set.
            return frame.statusOnEveryPath ? finish(false) : false;
        }
        // A null notInitialized text does more than silence the message: it skips the check, so
        // such an operation may run before the database is initialised.
        if (frame.notInitialized != nullptr && !m_bInitialized) {
            LogDatabaseMessageWithReason(kLogError, frame.firstPart, frame.notInitialized);
            return finish(false);
        }
        if (frame.transaction && !holder.StartTransaction()) {
            LogDatabaseMessageWithReason(kLogError, frame.firstPart,
                                         "could not start a transaction.");
            return finish(false);
        }
        bool ok = work();
        if (frame.transaction) {
            if (ok || frame.commitAlways) {
                // The commit call stands on the left so that it always runs; with ok first, a
                // false value would skip it. When work returns false and commitAlways is set, the
                // changes are committed and the operation still returns false. A failed commit
                // turns a true result into false.
                ok = CommitTransactionWithFileFlushing(holder) && ok;
            } else {
                holder.RollbackTransaction();
            }
        }
        return finish(ok);
    } catch (...) {
        if (frame.rollbackOnException) {
            holder.RollbackTransaction();
        }
        LogUnexpectedError(kLogError, frame.name, 0, m_strDatabaseDirectory.GetText());
        return frame.statusOnEveryPath ? finish(false) : false;
    }
}

// Tables are flushed only after a successful commit, so changes that were not committed are not
// pushed out here. The return value speaks for the commit alone, not for the flushing.
bool CHalvornDatabase::CommitTransactionWithFileFlushing(CDBConnectionSmartPtr& holder) {
    const bool committed = holder.CommitTransaction();
    if (committed && m_bFlushAfterWrite) {
        for (uint32_t i = m_allTables.GetCount(); i >= 1; --i) {
            if (CTblMgr* manager = m_allTables.PtrAt<CTblMgr>(i)) {
                manager->FlushIfModified();
            }
        }
    }
    return committed;
}

// Has an effect only while a native connection exists. On an RDBMS, or after Uninitialize, the
// request is dropped without an error.
void CHalvornDatabase::SetCommitLater(bool on) {
    if (m_pNativeConnection) {
        m_pNativeConnection->SetCommitLater(on);
    }
}

// Without a native connection the caller gets a default-constructed CDbCommitWait.
CDbCommitWait CHalvornDatabase::GetCommitWait() {
    return m_pNativeConnection ? m_pNativeConnection->GetCommitWait() : CDbCommitWait();
}

// force is for an Initialize that failed part way, when m_bInitialized is not yet set but a
// connection may exist. A repeated forced call finds m_pNativeConnection null and skips the native
// steps.
void CHalvornDatabase::Uninitialize(bool force) {
    if (!force && !m_bInitialized) {
        return;
    }
    const bool native = IsNativeConnectionType(m_nConnectionType);
    CDBConnectionSmartPtr holder;
    try {
        if (GetDBConnection(holder)) {
            // Managers are uninitialised before the native connection they work through, with the
            // lock and project managers after the listed ones.
            for (uint32_t i = m_allTables.GetCount(); i >= 1; --i) {
                if (CTblMgr* manager = m_allTables.PtrAt<CTblMgr>(i)) {
                    manager->Uninitialize();
                }
            }
            m_OwnershipLockTblMgr.Uninitialize();
            m_NBProjectsTblMgr.Uninitialize();
            if (native && m_pNativeConnection) {
                m_pNativeConnection->Uninitialize();
            }
        }
        m_bInitialized = false;
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CHalvornDatabase::Uninitialize", 0,
                           m_strDatabaseDirectory.GetText());
    }
    SetLastConnectionStatus(holder.GetConnectionStatus());
    holder.ReleaseDBConnection();
    // Runs after the holder has released its connection. The manager's raw pointer is cleared
    // first, because after reset it would point to a destroyed object.
    if (native && m_pNativeConnection) {
        m_connectionMgr.SetDBConnection(nullptr, m_nConnectionType);
        m_pNativeConnection.reset();
    }
}

// Packs one table after another and stops at the first failure, so tables handled earlier stay
// packed when the result is false. An uninitialised database also gives false, but without a log
// entry.
bool CHalvornDatabase::CompactDatabaseTables() {
    try {
        if (!m_bInitialized) {
            return false;
        }
        for (uint32_t i = m_allTables.GetCount(); i >= 1; --i) {
            CTblMgr* manager = m_allTables.PtrAt<CTblMgr>(i);
            if (manager == nullptr) {
                LogDatabaseMessage(kLogError,
                                   "Error compacting database due to a NULL table pointer.");
                return false;
            }
            if (!PackDbTableWithLogging(manager)) {
                return false;
            }
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDatabase::CompactDatabaseTables", 0,
                           m_strDatabaseDirectory.GetText());
        return false;
    }
}

bool CHalvornDatabase::PackDbTableWithLogging(CTblMgr* manager) {
    if (manager->PackDatabaseTable()) {
        return true;
    }
    int32_t errorNumber = 0;
    const std::string error = TakeLastError(*manager, errorNumber);
    const std::string text = "Unable to pack the " + GetTableNameText(*manager) +
                             " table due to the following error: " + error;
    LogDatabaseMessage(kLogWarning, text.c_str(), errorNumber);
    return false;
}

// The path is emptied first, so an RDBMS caller gets an empty string and not whatever the variable
// held before.
void CHalvornDatabase::GetLogFilePathToRecover(CNBString& path) {
    path.Empty();
    if (IsNativeConnectionType(m_nConnectionType)) {
        path.AssignString(m_strRecoveryLogPath);
    }
}

// Adds the database directory to each message, which tells apart the entries of several databases
// in one server log.
void CHalvornDatabase::LogDatabaseMessage(int32_t kind, const char* text,
                                          int32_t errorNumber) const {
    LogServerMessage(kind, text, errorNumber, m_strDatabaseDirectory.GetText());
}

// reason may be null and then adds nothing, but firstPart must not be, since std::string cannot be
// built from a null pointer. An SOperationFrame whose checks can log therefore needs a firstPart.
void CHalvornDatabase::LogDatabaseMessageWithReason(int32_t kind, const char* firstPart,
                                                    const char* reason, int32_t errorNumber) const {
    const std::string text = std::string(firstPart) + (reason != nullptr ? reason : "");
    LogDatabaseMessage(kind, text.c_str(), errorNumber);
}

void CHalvornDatabase::LogTableErrors(std::initializer_list<CTblMgr*> managers) {
    for (CTblMgr* manager : managers) {
        if (manager == nullptr) {
            continue;
        }
        // Starts as false, so a manager counts as having no error unless GetLastError says
        // otherwise.
        bool hasError = false;
        CNBString error;
        const int32_t errorNumber = manager->GetLastErrorCode();
        manager->GetLastError(error, &hasError);
        if (hasError) {
            LogDatabaseMessage(kLogError, error.GetText(), errorNumber);
        }
    }
}

// Sizes a list before it is filled, to save repeated growth. With minimum 50, percentage 10 and
// 1000 records it reserves 1000 + 1000 * 10 / 100 = 1100 places; with 20 records it reserves 50.
void CHalvornDatabase::ReserveListCapacity(CTblMgr* manager, LArray* list, int32_t minimum,
                                           int32_t percentage) {
    if (manager == nullptr || list == nullptr) {
        return;
    }
    int64_t count = manager->RecordCount();
    // A native RecordCount includes rows marked as deleted, so a large table is counted again by
    // live rows to avoid reserving far too much. The second count is skipped when minimum already
    // covers the whole table.
    if (IsNativeConnectionType(m_nConnectionType) && count > kCountLiveRowsAbove &&
        minimum < count) {
        count = manager->GetUndeletedRecordCount();
    }
    int64_t size = minimum;
    if (count >= minimum) {
        // Above 0xFFFFF, which is 1048575 rows, the extra percentage is dropped and the plain
        // count is used. The division rounds down: 15 rows at 10 percent give 15 + 1 = 16. The sum
        // is done in 64 bits, so the multiplication does not overflow.
        size = (count > 0xFFFFF || percentage <= 0) ? count : count + count * percentage / 100;
    }
    // Zero or a negative size must not reach the cast, which would turn -1 into 4294967295.
    if (size > 0) {
        list->Reserve(static_cast<uint32_t>(size));
    }
}

// Replays the log through the engine's command-line style entry point, where 0 means success. Only
// logFilePath steers the repair; databaseDirectory serves the log messages. The path normally
// comes from GetLogFilePathToRecover.
bool FixHalvornDatabase(const char* databaseDirectory, const char* logFilePath) {
    try {
        const char* argv[] = {"main", "-log", logFilePath != nullptr ? logFilePath : ""};
        // The 3 must match the number of entries in argv. The first entry takes the place of a
        // program name, as in main.
        const int32_t result = nbcb::_mainLog4Fix(3, argv, 0);
        if (result != 0) {
            LogServerMessage(kLogSevereError,
                             "The recovery function could not fix the database problem.  Please "
                             "call Halvorn Software for assistance with this problem.",
                             result, databaseDirectory);
            return false;
        }
        LogServerMessage(kLogWarning,
                         "Database file was successfully recovered.  The database file had to be "
                         "recovered, most likely because of an ungraceful shutdown (ex: machine "
                         "lost power).",
                         0, databaseDirectory);
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "FixHalvornDatabase", 0, databaseDirectory);
        return false;
    }
}
