/*
 * Builds a project's storage step by step for either a native directory or a relational database.
 * A build keeps its parameters, gives every table manager a table object of the right kind,
 * prepares the location and connection, then initializes the tables and writes the default
 * content. The kind of the destination picks the branch in nearly every step, so BeginBuild has to
 * run before the rest. The managers share one destination connection manager, and the project id
 * that InsertProjectRecord obtains is handed to them before content is written. Failures travel
 * back as status bytes, and FinishBuild then commits, rolls back or removes the files recorded in
 * m_createdFiles.
 */
#include "serverbase/database/db_builder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "common/wire/message.h"
#include "model/fields/field_item_name.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/codebase/cb_db_tbl_generic.h"
#include "serverbase/codebase/cb_field_tables.h"
#include "serverbase/codebase/cb_filter_tables.h"
#include "serverbase/codebase/cb_identity_tables.h"
#include "serverbase/codebase/cb_issue_item_tables.h"
#include "serverbase/codebase/cb_issue_tables.h"
#include "serverbase/codebase/cb_report_tables.h"
#include "serverbase/codebase/cb_rule_tables.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/rdbms/qt_db_tbl_generic.h"
#include "serverbase/rdbms/qt_field_tables.h"
#include "serverbase/rdbms/qt_filter_tables.h"
#include "serverbase/rdbms/qt_identity_tables.h"
#include "serverbase/rdbms/qt_issue_item_tables.h"
#include "serverbase/rdbms/qt_issue_tables.h"
#include "serverbase/rdbms/qt_report_tables.h"
#include "serverbase/rdbms/qt_rule_tables.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/storage_paths.h"

namespace {

// Returns a std::string, a copy that stays valid after the local name buffer is gone. Callers join
// it into messages and file paths.
std::string TableNameOf(const CTblMgr& manager) {
    CNBString name;
    return manager.GetTableName(name);
}

// The work's answer, and false as well when it left an error text in the
// table (some table writes report a failure only there).
bool RunWithoutTableError(CTblMgr& manager, const std::function<bool()>& work) {
    CNBString error;
    manager.GetLastError(error);  // clears what an earlier call left
    const bool done = work();
    bool failed = false;
    // Read even when the work answered false, so the two signs of failure are combined: true needs
    // both a true answer and no error left in the table.
    manager.GetLastError(error, &failed);
    return done && !failed;
}

// Any failure of stat counts as absent, including a folder that may not be searched or a symbolic
// link whose target is gone. A directory of that name counts as present.
bool PathExists(const char* path) {
    struct stat status {};
    return ::stat(path, &status) == 0;
}

}  // namespace

// Keeps the two pointers as given, so the connection record and project info must outlive the
// build. InsertProjectRecord also writes the new project id back into the project info.
CNBProjCreateParam::CNBProjCreateParam(int16_t connectionType, const char* directory,
                                       CNBDbRDBMSConnection* rdbmsConnection,
                                       CNBProjectInfo* projectInfo)
    : m_nConnectionType(connectionType),
      m_strDirectory(directory != nullptr ? directory : ""),
      m_pRDBMSConnection(rdbmsConnection),
      m_pProjectInfo(projectInfo) {}

// Static, so that a caller can pass a null record; a member call through a null pointer would be
// undefined. The text belongs to the record and lasts no longer than it does.
const char* CNBProjCreateParam::GetDirectory(const CNBProjCreateParam* param) {
    return param != nullptr ? param->m_strDirectory.GetText() : nullptr;
}

// Fills the lists that drive the build. A table missing from them is neither initialized, created
// nor given the project id by the loops over m_allTables, so a new generic table has to be entered
// here as well as in the two Create...TableObjects methods and ReleaseTables.
CHVDbBuilder::CHVDbBuilder() {
    m_templateTables = {
        &m_CustomFieldItemTblMgr,     &m_DetailReportTblMgr,      &m_DistributionReportTblMgr,
        &m_EmailTemplateTblMgr,       &m_FieldComponentTblMgr,    &m_FieldDefectTypeTblMgr,
        &m_FieldDispositionTblMgr,    &m_FieldNameTblMgr,         &m_FieldPriorityTblMgr,
        &m_FieldProductTblMgr,        &m_FieldRelationshipTblMgr, &m_FieldReproducedTblMgr,
        &m_FieldSeverityTblMgr,       &m_FieldVersionTblMgr,      &m_FilterTblMgr,
        &m_FilterDisplayLineTblMgr,   &m_ListReportTblMgr,        &m_ListWinAttributeTblMgr,
        &m_ListWinColAttributeTblMgr, &m_ReportIdTblMgr,          &m_TrendReportTblMgr,
        &m_ReportChartTblMgr,         &m_ReportFormatTblMgr};
    m_dataTables = {&m_CustomFieldValueTblMgr, &m_FileAttachmentTblMgr};
    // Copied now, while the list holds just this class's tables; a derived constructor runs later
    // and may extend m_templateTables.
    m_genericTemplateTables = m_templateTables;
    // Template tables come first and data tables last. Because the loops over this list run
    // backwards, the generic data tables are handled before the generic template tables: with the
    // lists as set here, m_FileAttachmentTblMgr is first and m_CustomFieldItemTblMgr is last.
    m_allTables = m_templateTables;
    m_allTables.insert(m_allTables.end(), m_dataTables.begin(), m_dataTables.end());
}

// Tears down in dependency order: the managers' tables, then the template's source tables from
// last to first, and the connections at the end, since the tables work through them.
CHVDbBuilder::~CHVDbBuilder() {
    ReleaseTables();
    for (auto it = m_sourceTables.rbegin(); it != m_sourceTables.rend(); ++it) {
        (*it)->Uninitialize();
        // Destroys each table right after its Uninitialize, which keeps the reverse order; the
        // clear below then only drops empty pointers.
        it->reset();
    }
    m_sourceTables.clear();
    CloseConnections();
}

// False until BeginBuild has stored a destination, as is IsRDBMSDestination. Code that runs
// without one therefore takes neither branch.
bool CHVDbBuilder::IsNativeDestination() const {
    return m_pDestination != nullptr && IsNativeConnectionType(m_pDestination->m_nConnectionType);
}

bool CHVDbBuilder::IsRDBMSDestination() const {
    return m_pDestination != nullptr && IsRDBMSConnectionType(m_pDestination->m_nConnectionType);
}

// An open table is left as it is, so steps that share a manager can each call this without knowing
// which of them came first.
bool CHVDbBuilder::EnsureOpen(CTblMgr& manager) {
    return manager.IsTableOpen() || manager.OpenTable(false);
}

bool CHVDbBuilder::IsUsableParam(const CNBProjCreateParam* param) {
    if (param == nullptr || param->m_nConnectionType == kConnectionTypeNone) {
        return false;
    }
    // A native location passes with both pointers null. An Oracle one with a connection record but
    // no project info is refused, because PrepareRDBMSLocation dereferences the first and
    // InsertProjectRecord needs the second.
    return !IsRDBMSConnectionType(param->m_nConnectionType) ||
           (param->m_pRDBMSConnection != nullptr && param->m_pProjectInfo != nullptr);
}

// The parameters are stored first because the kind of destination decides which table objects are
// made, and the objects come before InitializeTables because that step initializes the managers
// holding them. Both pointers are borrowed for the whole build.
uint8_t CHVDbBuilder::BeginBuild(CNBProjCreateParam* destination, CNBProjCreateParam* source) {
    m_pDestination = destination;
    m_pSource = source;
    CreateTableObjects();
    return InitializeTables();
}

// Takes the ownership lock before opening the transaction. Any refusal of the lock is answered
// with 111, whatever lockStatus holds, and then no transaction has been started here.
uint8_t CHVDbBuilder::CheckOwnerLockAndStartTransaction() {
    int32_t lockStatus = 0;
    if (!m_OwnershipLockTblMgr.ObtainDatabaseLock(&m_destConnectionMgr, kDatabaseVersion,
                                                  &lockStatus, nullptr)) {
        return kBuildOlderVersion;
    }
    return m_destConnectionMgr.StartTransaction() ? kBuildOK : kBuildDatabaseError;
}

// Fails when the table does not open, when the insert answers false, or when the insert answers
// true but leaves an error text.
bool CHVDbBuilder::InsertDefaultEmailTemplates() {
    return EnsureOpen(m_EmailTemplateTblMgr) && RunWithoutTableError(m_EmailTemplateTblMgr, [this] {
               return m_EmailTemplateTblMgr.InsertDefaultRecords();
           });
}

// Runs the whole build with default content but does not end it: on an RDBMS destination the
// transaction is still open on return, after success and after most failures. The caller has to
// pass the status through FinishBuild to commit or undo the work. Exceptions are turned into 255
// here.
uint8_t CHVDbBuilder::CreateDatabaseWithDefaults(CNBProjCreateParam* destination,
                                                 const char* adminLoginName) {
    try {
        if (!IsUsableParam(destination)) {
            return kBuildUnknownError;
        }
        uint8_t status = BeginBuild(destination, nullptr);
        if (status != kBuildOK) {
            return status;
        }
        if (IsNativeDestination()) {
            // Native tables have to be created on disk first; the relational database already
            // holds its tables and gets a project row instead.
            if (!CreateAllTables()) {
                return kBuildUnknownError;
            }
        } else if (IsRDBMSDestination()) {
            status = CheckOwnerLockAndStartTransaction();
            if (status == kBuildOK) {
                SendProgress("Inserting project record\n");
                // Has to come before any content, since it hands the new project id to the
                // managers, which were given 0 until then.
                status = InsertProjectRecord(destination->m_pProjectInfo);
            }
        } else {
            return kBuildOK;
        }
        SendProgress("Inserting default users\n");
        // Stops an RDBMS build whose lock, transaction or project row failed. A native build
        // arrives here with 0.
        if (status != kBuildOK) {
            return status;
        }
        if (!InsertDefaultUsersIntoNewDatabase(adminLoginName)) {
            return kBuildDatabaseError;
        }
        SendProgress("Inserting default field items\n");
        // A project without its default items or labels is not complete.
        const bool itemsWritten = InsertDefaultFieldItems();
        // Runs even when the items failed, as both results are tested together below. The email
        // templates are skipped if either one failed.
        const bool labelsWritten = InsertDefaultFieldDisplayNames();
        SendProgress("Inserting default email templates\n");
        if (!itemsWritten || !labelsWritten || !InsertDefaultEmailTemplates()) {
            return kBuildDatabaseError;
        }
        return kBuildOK;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHVDbBuilder::CreateDatabaseWithDefaults");
        return kBuildUnknownError;
    }
}

// Prepares a project that a conversion will fill. The default content depends on the source
// version: 7 and above gets none, 6 gets the field labels, and 5 or below gets the labels and the
// email templates. Unlike the build with defaults, it does not ask for the ownership lock.
uint8_t CHVDbBuilder::CreateDatabaseForConversion(CNBProjCreateParam* destination,
                                                  int32_t sourceVersion) {
    uint8_t status = kBuildUnknownError;
    try {
        if (!IsUsableParam(destination)) {
            return kBuildUnknownError;
        }
        status = BeginBuild(destination, nullptr);
        if (status != kBuildOK) {
            return status;
        }
        if (IsNativeDestination()) {
            if (!CreateAllTables()) {
                return status = kBuildUnknownError;
            }
        } else if (!IsRDBMSDestination()) {
            return kBuildOK;
        }
        // Started for native destinations too, whereas CreateDatabaseWithDefaults starts one only
        // for an RDBMS. It comes before the project row so that the row belongs to the
        // transaction.
        if (!m_destConnectionMgr.StartTransaction()) {
            LogServerMessage(kLogError,
                             "Unable to start a transaction while creating a project database for "
                             "conversion/upgrade.");
            return status = kBuildDatabaseError;
        }
        if (IsRDBMSDestination()) {
            status = InsertProjectRecord(destination->m_pProjectInfo);
            if (status != kBuildOK) {
                return status;
            }
        }
        // A source this new needs no default labels or templates from here, so the tables stay
        // empty apart from the project row of an RDBMS.
        if (sourceVersion >= 7) {
            return kBuildOK;
        }
        bool written = InsertDefaultFieldDisplayNames();
        if (sourceVersion <= 5) {
            // The call stands before the && so that the templates are still tried after a label
            // failed; the result keeps both outcomes.
            written = InsertDefaultEmailTemplates() && written;
        }
        return status = written ? kBuildOK : kBuildDatabaseError;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHVDbBuilder::CreateDatabaseForConversion");
        return status;
    }
}

// Makes the project's root, log and attachment folders. The first one that fails ends the work
// with 27, and folders made before it are left in place.
uint8_t CHVDbBuilder::CreateDirectoriesForProject(const char* directory) {
    if (directory == nullptr || directory[0] == '\0') {
        LogServerMessage(kLogError, "CreateDirectoriesForProject: inDir param was NULL.");
        return kBuildDirectoryError;
    }
    CNBString root(directory);
    // The index is valid because an empty text was refused above.
    const char last = directory[std::strlen(directory) - 1];
    // Either kind of slash is accepted as an ending, so "/srv/P" becomes "/srv/P/" while "/srv/P/"
    // is left alone.
    if (last != '/' && last != '\\') {
        root.Append("/");
    }
    CNBString logFolder;
    CNBString attachFolder;
    BuildLogDirectoryPath(logFolder, root.GetText());
    BuildAttachmentDirectoryPath(attachFolder, root.GetText());
    // The root comes first because the other two paths are built from it.
    for (const CNBString* folder : {&root, &logFolder, &attachFolder}) {
        if (!CreateNewProjectDirectory(folder->GetText(), true, nullptr)) {
            return kBuildDirectoryError;
        }
    }
    return kBuildOK;
}

// Prepares the location, which also sets up the connection, and then binds each table to that
// connection. Finding the files of even one table ends the build with 28, before CreateAllTables
// could touch an existing project.
uint8_t CHVDbBuilder::InitializeTables() {
    uint8_t status = kBuildUnknownError;
    if (IsNativeDestination()) {
        status = PrepareNativeLocation();
    } else if (IsRDBMSDestination()) {
        status = PrepareRDBMSLocation();
    }
    if (status != kBuildOK) {
        return status;
    }
    // The preparation steps are virtual, so a status of 0 alone does not prove that one of them
    // stored a connection.
    if (m_pDestConnection == nullptr) {
        return kBuildUnknownError;
    }
    for (auto it = m_allTables.rbegin(); it != m_allTables.rend(); ++it) {
        const std::string name = TableNameOf(**it);
        SendProgress(("Initializing table " + name + "\n").c_str());
        // Both flags are set anew for each table, because InitializeTable does not write both of
        // them on every path.
        bool initialized = true;
        bool exists = false;
        InitializeTable(**it, initialized, exists);
        if (!initialized) {
            LogServerMessage(kLogError, ("Could not initialize table " + name).c_str());
            return kBuildUnknownError;
        }
        if (exists) {
            LogServerMessage(kLogWarning,
                             ("Creation of project " + name +
                              " failed because a project with the same name exists in the "
                              "specified location.")
                                 .c_str());
            return kBuildProjectExists;
        }
    }
    return kBuildOK;
}

// Only chooses the kind. The two methods it calls are virtual, which lets a derived builder add
// the objects for its own tables.
void CHVDbBuilder::CreateTableObjects() {
    if (IsNativeDestination()) {
        CreateNativeTableObjects();
    } else if (IsRDBMSDestination()) {
        CreateRDBMSTableObjects();
    }
}

void CHVDbBuilder::InitializeTable(CTblMgr& manager, bool& initialized, bool& exists) {
    // On failure exists keeps the caller's value, so initialized has to be checked first. On
    // success initialized is not written, which is why the caller must start it at true.
    if (!manager.Initialize(&m_destConnectionMgr)) {
        initialized = false;
        return;
    }
    exists = manager.DoTableFilesExist();
}

// Writes one choice of a field's list as a new record, with -1 standing in for the id on both the
// item and the write. The id that comes back is not passed on.
bool CHVDbBuilder::InsertFieldItem(CFieldItemTblMgr& manager, int16_t order, const char* text) {
    CFieldItemName item(text, order, -1);
    int32_t recordId = -1;
    return manager.WriteRecordToDatabase(&item, recordId, 0);
}

// Fills four choice lists with five entries each, 20 rows in all. One failure makes the answer
// false but does not stop the remaining rows and tables from being tried.
bool CHVDbBuilder::InsertDefaultFieldItems() {
    struct SItems {
        CFieldItemTblMgr* manager;
        // Exactly five, matching the fixed bound of the loop below. A shorter list would leave
        // null pointers that the loop still passes on.
        const char* names[5];
    };
    const SItems tables[] = {
        {&m_FieldDefectTypeTblMgr,
         {"Crash - Data Loss", "Crash - No Data Loss", "Incorrect Functionality", "Cosmetic",
          "Feature Request"}},
        {&m_FieldPriorityTblMgr,
         {"Immediate", "Before Alpha", "Before Beta", "Before Final", "Future Release"}},
        {&m_FieldDispositionTblMgr,
         {"Open - Not Reviewed", "Open - Reviewed", "Need Customer Input", "Fix In Future Release",
          "Hold"}},
        {&m_FieldReproducedTblMgr, {"Always", "Sometimes", "Rarely", "Could Not", "I Didn't Try"}},
    };
    bool written = true;
    try {
        for (const SItems& table : tables) {
            if (!EnsureOpen(*table.manager)) {
                written = false;
                continue;
            }
            // The stored order counts from 1 and the array from 0, so "Cosmetic", at index 3, is
            // written with order 4.
            for (int16_t order = 1; order <= 5; ++order) {
                written = InsertFieldItem(*table.manager, order, table.names[order - 1]) && written;
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CHVDbBuilder::InsertDefaultFieldItems");
        return false;
    }
    return written;
}

bool CHVDbBuilder::WriteDisplayName(CFieldNameTblMgr& manager, int32_t labelId, const char* text) {
    // The lambda answers true regardless, so an error text left in the table is the one sign of a
    // failed label.
    return RunWithoutTableError(manager, [&] {
        manager.SetFieldDisplayName(labelId, text);
        return true;
    });
}

// Gives the labels consecutive ids from 24700 in array order: "Yes" is 24700, "No" is 24701 and
// the thirteenth, the customer verification text, is 24712. Inserting or moving an entry would
// shift the id of every label after it; new ones belong at the end.
bool CHVDbBuilder::InsertDefaultFieldDisplayNames() {
    static const char* const kLabels[] = {"Yes",
                                          "No",
                                          "None",
                                          "Passed",
                                          "Failed",
                                          "Cancel",
                                          "Delete",
                                          "Preparing report ...",
                                          "Printing report ...",
                                          "Saving report ...",
                                          "<not set>",
                                          "Printing release notes ...",
                                          "Passed verify, need customer verification"};
    try {
        const bool open = EnsureOpen(m_FieldNameTblMgr);
        SendProgress("Inserting default field display names\n");
        if (!open) {
            return false;
        }
        bool written = true;
        int32_t labelId = 24700;
        for (const char* label : kLabels) {
            // The write comes before the && so that later labels are still tried, and the id
            // advances, after one has failed.
            written = WriteDisplayName(m_FieldNameTblMgr, labelId++, label) && written;
        }
        return written;
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CHVDbBuilder::InsertDefaultFieldDisplayNames");
        return false;
    }
}

// Makes the folders, opens the native connection and checks for an existing project by its
// ownership lock table. The folders are made before the in-use check, so they can exist even when
// the answer is 28.
uint8_t CHVDbBuilder::PrepareNativeLocation() {
    const char* directory = CNBProjCreateParam::GetDirectory(m_pDestination);
    if (CreateDirectoriesForProject(directory) != kBuildOK) {
        return kBuildDirectoryError;
    }
    // An empty std::function tests false, so without a check installed the directory is taken as
    // free.
    if (m_dirInUse && m_dirInUse(directory)) {
        return kBuildProjectExists;
    }
    auto connection = std::make_unique<CCbDbConnection>();
    // The raw pointer is taken before the move because Initialize is needed on the concrete type,
    // while the member holds the base class. The member stays the owner.
    CCbDbConnection* native = connection.get();
    m_pDestConnection = std::move(connection);
    m_destConnectionMgr.SetDBConnection(native, kConnectionTypeNative);
    if (!native->Initialize(directory, false)) {
        return kBuildUnknownError;
    }
    bool initialized = true;
    bool exists = false;
    // Initialized separately because the ownership lock manager is not in this class's
    // m_allTables, so the loop in InitializeTables does not cover it.
    InitializeTable(m_OwnershipLockTblMgr, initialized, exists);
    if (!initialized) {
        LogServerMessage(kLogError, "Could not initialize OwnershipLock table");
        return kBuildUnknownError;
    }
    if (exists) {
        LogServerMessage(kLogWarning,
                         "Creation of OWNERLCK failed because a project with the same name exists "
                         "in the specified location.");
        return kBuildProjectExists;
    }
    return kBuildOK;
}

namespace {

// A connection with the definition's texts, its kind's driver and the name.
std::unique_ptr<CQtDbConnection> MakeRDBMSConnection(const CNBDbRDBMSConnection& definition,
                                                     int16_t kind, const char* name) {
    auto connection = std::make_unique<CQtDbConnection>();
    connection->SetUserName(definition.m_strUserName.GetText());
    connection->SetPassword(definition.m_strPassword.GetText());
    connection->SetDataSource(definition.m_strDataSource.GetText());
    connection->SetHostName(definition.m_strHostName.GetText());
    connection->SetPort(definition.m_strPort.GetText());
    connection->SetDriverName(GetQtDriverNameForConnectionType(kind));
    // The destination and source pass different names, which keeps the two connections apart while
    // both are open.
    connection->SetConnectionName(name, 0);
    return connection;
}

}  // namespace

// Opens the destination, and the template's connection if there is one, before making any folder,
// so a refused database leaves no new directories behind. It dereferences the destination and its
// connection record unchecked; IsUsableParam has to have accepted them.
uint8_t CHVDbBuilder::PrepareRDBMSLocation() {
    const CNBDbRDBMSConnection& definition = *m_pDestination->m_pRDBMSConnection;
    // The destination's kind comes from its connection record, while the source below uses the
    // kind in its parameter.
    const int16_t kind = definition.GetConnectionKind();
    auto connection = MakeRDBMSConnection(definition, kind, "HVDbBuilderDestConnection");
    CQtDbConnection* destination = connection.get();
    m_pDestConnection = std::move(connection);
    m_destConnectionMgr.SetDBConnection(destination, kind);
    if (!destination->Initialize(true, true)) {
        return kBuildDatabaseError;
    }
    // Asked only after Initialize has succeeded, with the UUID read from the connection. The
    // definition's own record id goes along, and a UUID that is not unique gives 223.
    if (!GetDBConnectionPool().IsConnUUIDUnique(destination->GetConnUUID().GetText(),
                                                definition.GetRecordID())) {
        return kBuildDataSourceInUse;
    }
    // Only a template build with a relational source gets here; the other builds pass a null
    // source to BeginBuild.
    if (m_pSource != nullptr && m_pSource->m_pRDBMSConnection != nullptr) {
        const CNBDbRDBMSConnection& sourceDefinition = *m_pSource->m_pRDBMSConnection;
        auto sourceConnection = MakeRDBMSConnection(sourceDefinition, m_pSource->m_nConnectionType,
                                                    "HVDbBuilderSourceConnection");
        CQtDbConnection* source = sourceConnection.get();
        m_pSourceConnection = std::move(sourceConnection);
        m_sourceConnectionMgr.SetDBConnection(source, m_pSource->m_nConnectionType);
        if (!source->Initialize(true, true)) {
            return kBuildDatabaseError;
        }
    }
    bool initialized = true;
    bool exists = false;
    // Unlike the other tables, exists is not looked at afterwards: the projects table is shared by
    // the projects of a database and is expected to be there.
    InitializeTable(m_NBProjectsTblMgr, initialized, exists);
    if (!initialized) {
        LogServerMessage(kLogError, "Could not initialize NBProjects table");
        return kBuildUnknownError;
    }
    return CreateDirectoriesForProject(CNBProjCreateParam::GetDirectory(m_pDestination)) == kBuildOK
               ? kBuildOK
               : kBuildDirectoryError;
}

// Gives each generic manager a native table object with project id 1. The ownership lock is
// included although it is not in m_allTables; the projects table is left out, since only an RDBMS
// keeps project rows.
void CHVDbBuilder::CreateNativeTableObjects() {
    GiveNativeTable<CCbDbTblCustomFieldItem>(m_CustomFieldItemTblMgr);
    GiveNativeTable<CCbDbTblCustomFieldValue>(m_CustomFieldValueTblMgr);
    GiveNativeTable<CCbDbTblDetailReport>(m_DetailReportTblMgr);
    GiveNativeTable<CCbDbTblDistributionReport>(m_DistributionReportTblMgr);
    GiveNativeTable<CCbDbTblEmailTemplate>(m_EmailTemplateTblMgr);
    GiveNativeTable<CCbDbTblFieldComponent>(m_FieldComponentTblMgr);
    GiveNativeTable<CCbDbTblFieldDefectType>(m_FieldDefectTypeTblMgr);
    GiveNativeTable<CCbDbTblFieldDisposition>(m_FieldDispositionTblMgr);
    GiveNativeTable<CCbDbTblFieldName>(m_FieldNameTblMgr);
    GiveNativeTable<CCbDbTblFieldPriority>(m_FieldPriorityTblMgr);
    GiveNativeTable<CCbDbTblFieldProduct>(m_FieldProductTblMgr);
    GiveNativeTable<CCbDbTblFieldRelationship>(m_FieldRelationshipTblMgr);
    GiveNativeTable<CCbDbTblFieldReproduced>(m_FieldReproducedTblMgr);
    GiveNativeTable<CCbDbTblFieldSeverity>(m_FieldSeverityTblMgr);
    GiveNativeTable<CCbDbTblFieldVersion>(m_FieldVersionTblMgr);
    GiveNativeTable<CCbDbTblFileAttachment>(m_FileAttachmentTblMgr);
    GiveNativeTable<CCbDbTblFilter>(m_FilterTblMgr);
    GiveNativeTable<CCbDbTblFilterDisplayLine>(m_FilterDisplayLineTblMgr);
    GiveNativeTable<CCbDbTblListReport>(m_ListReportTblMgr);
    GiveNativeTable<CCbDbTblListWinAttribute>(m_ListWinAttributeTblMgr);
    GiveNativeTable<CCbDbTblListWinColAttribute>(m_ListWinColAttributeTblMgr);
    GiveNativeTable<CCbDbTblReportIdTbl>(m_ReportIdTblMgr);
    GiveNativeTable<CCbDbTblTrendReport>(m_TrendReportTblMgr);
    GiveNativeTable<CCbDbTblReportChart>(m_ReportChartTblMgr);
    GiveNativeTable<CCbDbTblReportFormat>(m_ReportFormatTblMgr);
    GiveNativeTable<CCbDbTblOwnershipLock>(m_OwnershipLockTblMgr);
}

// Mirrors the native list and adds the projects table. Each object is also registered with a
// factory, which lets NewRDBMSTableLike make a second one of the same type. A type paired with the
// wrong manager would still compile, so keep the pairs in step with the native list.
void CHVDbBuilder::CreateRDBMSTableObjects() {
    GiveRDBMSTable<CQtDbTblCustomFieldItem>(m_CustomFieldItemTblMgr);
    GiveRDBMSTable<CQtDbTblCustomFieldValue>(m_CustomFieldValueTblMgr);
    GiveRDBMSTable<CQtDbTblDetailReport>(m_DetailReportTblMgr);
    GiveRDBMSTable<CQtDbTblDistributionReport>(m_DistributionReportTblMgr);
    GiveRDBMSTable<CQtDbTblEmailTemplate>(m_EmailTemplateTblMgr);
    GiveRDBMSTable<CQtDbTblFieldComponent>(m_FieldComponentTblMgr);
    GiveRDBMSTable<CQtDbTblFieldDefectType>(m_FieldDefectTypeTblMgr);
    GiveRDBMSTable<CQtDbTblFieldDisposition>(m_FieldDispositionTblMgr);
    GiveRDBMSTable<CQtDbTblFieldName>(m_FieldNameTblMgr);
    GiveRDBMSTable<CQtDbTblFieldPriority>(m_FieldPriorityTblMgr);
    GiveRDBMSTable<CQtDbTblFieldProduct>(m_FieldProductTblMgr);
    GiveRDBMSTable<CQtDbTblFieldRelationship>(m_FieldRelationshipTblMgr);
    GiveRDBMSTable<CQtDbTblFieldReproduced>(m_FieldReproducedTblMgr);
    GiveRDBMSTable<CQtDbTblFieldSeverity>(m_FieldSeverityTblMgr);
    GiveRDBMSTable<CQtDbTblFieldVersion>(m_FieldVersionTblMgr);
    GiveRDBMSTable<CQtDbTblFileAttachment>(m_FileAttachmentTblMgr);
    GiveRDBMSTable<CQtDbTblFilter>(m_FilterTblMgr);
    GiveRDBMSTable<CQtDbTblFilterDisplayLine>(m_FilterDisplayLineTblMgr);
    GiveRDBMSTable<CQtDbTblListReport>(m_ListReportTblMgr);
    GiveRDBMSTable<CQtDbTblListWinAttribute>(m_ListWinAttributeTblMgr);
    GiveRDBMSTable<CQtDbTblListWinColAttribute>(m_ListWinColAttributeTblMgr);
    GiveRDBMSTable<CQtDbTblReportIdTbl>(m_ReportIdTblMgr);
    GiveRDBMSTable<CQtDbTblTrendReport>(m_TrendReportTblMgr);
    GiveRDBMSTable<CQtDbTblReportChart>(m_ReportChartTblMgr);
    GiveRDBMSTable<CQtDbTblReportFormat>(m_ReportFormatTblMgr);
    GiveRDBMSTable<CQtDbTblOwnershipLock>(m_OwnershipLockTblMgr);
    GiveRDBMSTable<CQtDbTblNBProjects>(m_NBProjectsTblMgr);
}

// Stops at the first failure. Files of the tables created until then stay on disk, listed in
// m_createdFiles, until FinishBuild is given the failure. This version does not create the
// ownership lock table.
bool CHVDbBuilder::CreateAllTables() {
    if (!IsNativeDestination()) {
        return false;
    }
    for (auto it = m_allTables.rbegin(); it != m_allTables.rend(); ++it) {
        if (!CreateTable(**it)) {
            return false;
        }
    }
    return true;
}

// Looks for the table's data, index and memo files before and after the creation, to learn which
// ones it made. If the index file was there before and the data file is new, only the data file is
// recorded, so a later clean-up leaves the older file alone.
bool CHVDbBuilder::CreateTable(CTblMgr& manager) {
    if (!IsNativeDestination()) {
        return false;
    }
    const std::string name = TableNameOf(manager);
    const char* directory = m_pDestination->m_strDirectory.GetText();
    CNBString paths[3];
    BuildTableDataFilePath(paths[0], directory, name.c_str());
    BuildTableIndexFilePath(paths[1], directory, name.c_str());
    BuildTableMemoFilePath(paths[2], directory, name.c_str());
    bool existed[3];
    for (int i = 0; i < 3; ++i) {
        existed[i] = PathExists(paths[i].GetText());
    }
    const bool created = manager.CreateTable();
    // Whatever the result, the files that are new are this build's.
    for (int i = 0; i < 3; ++i) {
        if (!existed[i] && PathExists(paths[i].GetText())) {
            m_createdFiles.emplace_back(paths[i].GetText());
        }
    }
    if (!created) {
        CNBString error;
        // The number is taken before GetLastError, which clears the error as it hands out the
        // text.
        const int32_t errorNumber = manager.GetLastErrorCode();
        manager.GetLastError(error);
        LogServerMessage(kLogError,
                         ("Unable to create the " + name +
                          " table due to the following error: " + error.GetText())
                             .c_str(),
                         errorNumber);
    }
    return created;
}

// Adds the project's row to the shared projects table, refusing a name already present with 219,
// and then spreads the new id. Native destinations and a null project info get 16. Names are
// compared byte by byte, so "Demo" and "demo" are different projects.
uint8_t CHVDbBuilder::InsertProjectRecord(CNBProjectInfo* projectInfo) {
    uint8_t status = kBuildOK;
    try {
        if (IsNativeDestination() || projectInfo == nullptr) {
            return kBuildNoProjectRecord;
        }
        if (!EnsureOpen(m_NBProjectsTblMgr)) {
            return kBuildDatabaseError;
        }
        bool atRow = m_NBProjectsTblMgr.Top();
        // An empty table skips the loop, either because Top answers false or because Eof is
        // already true, and goes straight to the insert.
        while (atRow && !m_NBProjectsTblMgr.Eof()) {
            CNBProjectInfo row;
            if (!m_NBProjectsTblMgr.ReadCurrentRecord(&row)) {
                // An unreadable row does not end the walk. A matching name further on replaces
                // this 12 with 219; otherwise the 12 stops the insert below.
                status = kBuildDatabaseError;
            } else if (std::strcmp(row.m_strName.GetText(), projectInfo->m_strName.GetText()) ==
                       0) {
                status = kBuildNameExists;
                break;
            }
            atRow = m_NBProjectsTblMgr.Skip(1);
        }
        if (status != kBuildOK) {
            return status;
        }
        // Clears any id the caller's record carries, so that it is written as a new row and not
        // taken for an existing one.
        projectInfo->SetRecordID(-1);
        int32_t projectId = -1;
        // A write that reports success but gives no positive id is a failure too, because the
        // other tables' rows would then have no project to belong to.
        if (!m_NBProjectsTblMgr.WriteRecordToDatabase(projectInfo, projectId, 0) ||
            projectId <= 0) {
            return status = kBuildDatabaseError;
        }
        projectInfo->m_nProjectId = projectId;
        // Replaces the 0 that GiveRDBMSTable set. Rows written through these managers before this
        // point would not carry the project's id.
        for (auto it = m_allTables.rbegin(); it != m_allTables.rend(); ++it) {
            (*it)->SetProjectID(projectId);
        }
        return kBuildOK;
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CHVDbBuilder::InsertProjectRecord");
        return status;
    }
}

// The answer tells whether the text was sent. The build steps here ignore it, so a client that has
// gone away does not stop a build.
bool CHVDbBuilder::SendProgress(const char* text) {
    if (m_pProgressSink == nullptr) {
        return false;
    }
    auto response = std::make_unique<CNBRequestStatusResponse>();
    response->SetStatus(0);
    response->SetFlags(5);
    response->SetMessageText(text);
    return m_pProgressSink->SendProgressResponse(*response);
}

// A null text or extra text counts as empty. Nothing is put between the two, so the caller
// supplies any space.
void CHVDbBuilder::LogMessageWithText(int32_t kind, const char* text, const char* extraText,
                                      int32_t errorNumber) {
    std::string message = text != nullptr ? text : "";
    message += extraText != nullptr ? extraText : "";
    LogServerMessage(kind, message.c_str(), errorNumber);
}

// Names this class's own managers instead of walking m_allTables. The base destructor calls it
// when the members of a derived builder are already destroyed, and the list may still point at
// them. A derived builder has to release its own tables in its own destructor.
void CHVDbBuilder::ReleaseTables() {
    m_NBProjectsTblMgr.Uninitialize();
    // The order of the table list, OWNERLCK after COLINFO.
    for (CTblMgr* manager : {static_cast<CTblMgr*>(&m_CustomFieldItemTblMgr),
                             static_cast<CTblMgr*>(&m_CustomFieldValueTblMgr),
                             static_cast<CTblMgr*>(&m_DetailReportTblMgr),
                             static_cast<CTblMgr*>(&m_DistributionReportTblMgr),
                             static_cast<CTblMgr*>(&m_EmailTemplateTblMgr),
                             static_cast<CTblMgr*>(&m_FieldComponentTblMgr),
                             static_cast<CTblMgr*>(&m_FieldDefectTypeTblMgr),
                             static_cast<CTblMgr*>(&m_FieldDispositionTblMgr),
                             static_cast<CTblMgr*>(&m_FieldNameTblMgr),
                             static_cast<CTblMgr*>(&m_FieldPriorityTblMgr),
                             static_cast<CTblMgr*>(&m_FieldProductTblMgr),
                             static_cast<CTblMgr*>(&m_FieldRelationshipTblMgr),
                             static_cast<CTblMgr*>(&m_FieldReproducedTblMgr),
                             static_cast<CTblMgr*>(&m_FieldSeverityTblMgr),
                             static_cast<CTblMgr*>(&m_FieldVersionTblMgr),
                             static_cast<CTblMgr*>(&m_FileAttachmentTblMgr),
                             static_cast<CTblMgr*>(&m_FilterTblMgr),
                             static_cast<CTblMgr*>(&m_FilterDisplayLineTblMgr),
                             static_cast<CTblMgr*>(&m_ListReportTblMgr),
                             static_cast<CTblMgr*>(&m_ListWinAttributeTblMgr),
                             static_cast<CTblMgr*>(&m_ListWinColAttributeTblMgr),
                             static_cast<CTblMgr*>(&m_OwnershipLockTblMgr),
                             static_cast<CTblMgr*>(&m_ReportIdTblMgr),
                             static_cast<CTblMgr*>(&m_TrendReportTblMgr),
                             static_cast<CTblMgr*>(&m_ReportChartTblMgr),
                             static_cast<CTblMgr*>(&m_ReportFormatTblMgr)}) {
        manager->Uninitialize();
    }
}

// Detaches each manager from its connection before destroying that connection, so no manager is
// left with a dangling pointer. Tables have to be released before this. Calling it again is
// harmless, as a null connection is skipped.
void CHVDbBuilder::CloseConnections() {
    struct SConnection {
        // A reference, so that the reset in the loop empties the builder's member and not a copy.
        std::unique_ptr<CDbConnection>& connection;
        CCurrentDBConnectionMgr& manager;
    };
    for (SConnection entry : {SConnection{m_pDestConnection, m_destConnectionMgr},
                              SConnection{m_pSourceConnection, m_sourceConnectionMgr}}) {
        entry.manager.SetDBConnection(nullptr, kConnectionTypeNone);
        if (entry.connection != nullptr && entry.connection->IsOpen()) {
            entry.connection->Uninitialize();
        }
        entry.connection.reset();
    }
}

// Settles the build according to its status. For an RDBMS, status 0 commits and can still become
// 12, while 219 rolls back and is returned unchanged. For a native project, 0 leaves everything in
// place and any other value removes the new table files. Without a destination the status just
// passes through.
uint8_t CHVDbBuilder::FinishBuild(uint8_t status) {
    if (IsRDBMSDestination()) {
        if (status != kBuildOK) {
            // A build can fail before its transaction starts, for instance when the connection
            // does not open, and then there is nothing to roll back.
            if (m_destConnectionMgr.IsTransactionOpen()) {
                m_destConnectionMgr.RollbackTransaction();
            }
        } else if (m_destConnectionMgr.IsTransactionOpen() &&
                   !m_destConnectionMgr.CommitTransaction()) {
            status = kBuildDatabaseError;
        }
    } else if (IsNativeDestination() && status != kBuildOK) {
        RemoveCreatedTableFiles();
    }
    return status;
}

// Undoes the file side of a failed native build. Only recorded files go; the project's folders and
// files that were there before remain.
void CHVDbBuilder::RemoveCreatedTableFiles() {
    if (m_createdFiles.empty()) {
        return;
    }
    // The engine holds the files while their tables are open.
    for (CTblMgr* manager : m_allTables) {
        manager->CloseTable();
    }
    // Closed on its own because this class does not put the lock table in m_allTables.
    m_OwnershipLockTblMgr.CloseTable();
    for (const std::string& path : m_createdFiles) {
        std::remove(path.c_str());
    }
    // With the list empty, a second call returns at the top and cannot delete files that were made
    // later under the same names.
    m_createdFiles.clear();
}

// Makes a fresh, unopened table object of the same type as the manager's, for reading another
// project. Native tables are registered without a factory, so they give null just as an unknown
// manager does.
std::unique_ptr<CQtDbTblGeneric> CHVDbBuilder::NewRDBMSTableLike(CTblMgr& manager) {
    auto found = m_tableObjects.find(&manager);
    if (found == m_tableObjects.end() || !found->second.makeRDBMS) {
        return nullptr;
    }
    return found->second.makeRDBMS();
}

// The pointer is borrowed: the manager received ownership of the table when it was set, so it must
// not be deleted or kept beyond the manager's table.
CTblGeneric* CHVDbBuilder::GetTableObjectOf(const CTblMgr& manager) const {
    auto found = m_tableObjects.find(&manager);
    return found != m_tableObjects.end() ? found->second.table : nullptr;
}

// Takes ownership and appends. Source tables are matched to the template tables by position, so
// the order of the calls matters, and the destructor releases them from the last to the first.
void CHVDbBuilder::AddSourceTable(std::unique_ptr<CQtDbTblGeneric> table) {
    m_sourceTables.push_back(std::move(table));
}
