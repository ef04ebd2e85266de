// The administration session's project databases in an RDBMS: which tables
// and projects a database holds, creating the project tables, free names and
// directories, and creating an RDBMS project.

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "common/db_record_parent_list.h"
#include "common/dropdown_data.h"
#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "common/string_list.h"
#include "messages/admin/rdbms_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "messages/message_texts.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/project_info.h"
#include "model/serverdb/rdbms_connection.h"
#include "server/serverdb/halvorn_server_db.h"
#include "server/sessions/admin_session.h"
#include "server/sessions/server_session_answers.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/codebase/cb_identity_tables.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/qt_db_analyzer.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/rdbms/qt_identity_tables.h"
#include "serverbase/serverdb/server_db_builder.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "serverbase/tables/identity_tables.h"

namespace nb_admin_session_rdbms {

// Looks into project databases held in an RDBMS and sets them up, for the administration program
// and for web sessions. Handlers cast their request, settle which connection definition applies
// and call the shared operations. A connection is opened for one piece of work and closed with it.
// A password sent as the placeholder is replaced by the stored one before that. Results travel as
// the status bytes below, with 0 for success, and exceptions are caught, logged and turned into
// one of them. Creating a project checks tables and name first, then saves the record, builds the
// project and updates the loaded list.
constexpr uint8_t kRDBMSFailed = 12;
constexpr uint8_t kRequestFailed = 16;
constexpr uint8_t kNoProjectDirectory = 1;
constexpr uint8_t kDirectoryTaken = 28;
constexpr uint8_t kNoProjectTables = 211;
constexpr uint8_t kNameTaken = 219;
constexpr uint8_t kBackEndInUse = 223;
constexpr uint8_t kSaveFailed = 255;
constexpr uint8_t kLocalAdminNoRDBMS = 129;
constexpr uint8_t kListedOlderVersion = 111;
constexpr uint8_t kNotListed = 63;
// Compared with the value UpdateDbProjectInList gives back for a project it could not place. This
// one becomes 111; every other value becomes 63.
constexpr int32_t kOlderVersionReason = 4;
// Make-unique stops after "_999".
constexpr int32_t kLastSuffix = 999;

// Every table the project statement file makes, in its order.
constexpr const char* kProjectTableNames[] = {
    "RDBMSOPTNS", "OWNERLCK",   "NBPROJECTS", "EVENTS",     "STATES",     "TRANSITION",
    "LINKDFNTN",  "LINKWRKFLW", "LINKS",      "LINKITEM",   "LINKHISTRY", "USERS",
    "USERGRP",    "USERSET",    "SYSCONF",    "SPELLCHK",   "TASK",       "SCCPROJ",
    "FLDDFNTN",   "DISPNAME",   "FIELDREL",   "FLDTYPE",    "FLDPRIOR",   "FLDSEVER",
    "FLDPROD",    "FLDDISPO",   "FLDREPRO",   "FLDCOMP",    "FLDVERSN",   "FLDCUSTM",
    "FILTER",     "FILTDISP",   "WININFO",    "COLINFO",    "AUDITLOG",   "HYPRLNK",
    "REPORTBY",   "ATTACHMT",   "SCCFILE",    "ATTARCHIVE", "DEFECTS",    "DEFECTEVTS",
    "CUSTMVAL",   "CSTDEVTVAL", "DEFLOG",     "NBDBOPTN",   "AASGNRULE",  "NTFYRULE",
    "RULEACTN",   "EMAILTMP",   "RPIDS",      "RPDETL",     "RPDIST",     "RPLIST",
    "RPTREND",    "RPCHRT",     "RPFRMT"};
// Taken from the array itself, so the count handed to FindMissingTables cannot run past the names.
constexpr int32_t kProjectTableCount =
    static_cast<int32_t>(sizeof(kProjectTableNames) / sizeof(kProjectTableNames[0]));
// Nine rows of six names and one of three make 57. The table check calls a database complete only
// when the number present equals this count, so a name added or lost by mistake stops the build
// here.
static_assert(kProjectTableCount == 57);

// These names label connections by their use; Open adds a running number to them.
constexpr const char kLookUpName[] = "CNBAdminSession";
constexpr const char kTableCheckName[] =
    "CNBAdminSession::HandleAdminVerifyTablesExistForRDBMSConn";
constexpr const char kCreateTablesName[] = "CNBAdminSession::HandleAdminCreateTablesForProjectDB";
constexpr const char kNoConnectionText[] =
    "The Nimbra Pro server was unable to establish a connection with the specified RDBMS "
    "database.";
constexpr const char kWrongVersionText[] =
    "The specified connection contains invalid database tables for this version of Nimbra Pro.";
// Goes into the answer as a line of its own, followed by the names that ListExistingTables found.
// The next text takes its place when those names cannot be had.
constexpr const char kTablesRemainText[] =
    "The Nimbra Pro server failed to create new tables.  Please contact your DBA for assistance "
    "removing the following tables:";
constexpr const char kTablesUnknownText[] =
    "<Unable to get a list of list of tables that may still exist.>";

// Two sessions never share a connection name.
std::atomic<int32_t> g_nNextConnection{0};

// A request's own connection, closed on every way out.
struct SRequestConnection {
    // Declared before the manager, which holds a pointer to it, so the manager is destroyed first.
    CQtDbConnection connection;
    CCurrentDBConnectionMgr manager;

    ~SRequestConnection() {
        // The manager lets go of the connection before it is closed. This also runs after an Open
        // that failed, because Open hands the connection over before it tries to initialize it.
        manager.SetDBConnection(nullptr, kConnectionTypeNone);
        connection.Uninitialize();
    }
    // withOptions: RDBMSOPTNS read as well, which gives the UUID.
    bool Open(const CNBDbRDBMSConnection& definition, const char* name, bool withOptions) {
        const int16_t kind = definition.GetConnectionKind();
        connection.SetUserName(definition.m_strUserName.GetText());
        connection.SetPassword(definition.m_strPassword.GetText());
        connection.SetDataSource(definition.m_strDataSource.GetText());
        connection.SetHostName(definition.m_strHostName.GetText());
        connection.SetPort(definition.m_strPort.GetText());
        connection.SetDriverName(GetQtDriverNameForConnectionType(kind));
        // The counter is atomic and raised before use, so two requests at the same moment get
        // different numbers. Qt keeps its connections by name, and a second one under the same
        // name would replace the first.
        connection.SetConnectionName(name, ++g_nNextConnection);
        manager.SetDBConnection(&connection, kind);
        return connection.Initialize(withOptions, false);
    }
};

// The name and UUID look-ups: 12 when it cannot be opened, 223 when another
// definition of the pool reaches the same database.
uint8_t OpenForLookUp(SRequestConnection& opened, const CNBDbRDBMSConnection& definition) {
    // The options are read here because the UUID that the next check needs comes from them.
    if (!opened.Open(definition, kLookUpName, true)) {
        return kRDBMSFailed;
    }
    // The record id goes along so that the pool's entry for this same definition does not count as
    // another user of the database.
    if (!GetDBConnectionPool().IsConnUUIDUnique(opened.connection.GetConnUUID().GetText(),
                                                definition.GetRecordID())) {
        return kBackEndInUse;
    }
    return 0;
}

// The NBPROJECTS rows in table order handed to use(table, rows) on the
// definition's own connection: 12 or 223 when they cannot be had, else
// what use answers.
template <class Use>
uint8_t UseProjectRows(const CNBDbRDBMSConnection& definition, Use&& use) {
    SRequestConnection opened;
    if (const uint8_t status = OpenForLookUp(opened, definition); status != 0) {
        return status;
    }
    // Declared after the connection and therefore destroyed before it, so the table never outlives
    // what it reads through.
    CQtDbTblNBProjects table;
    CItemWithDBRecordIdAndParentIdList rows;
    // Stays at 12 when any of the three steps below fails, as the chain stops at the first failure
    // and use is not called.
    uint8_t status = kRDBMSFailed;
    if (table.Initialize(&opened.manager) && table.OpenTable(false) &&
        table.ReadAllRecordsIntoList(rows)) {
        // The rows belong to the local list, so use must not keep a pointer to one of them beyond
        // its own call.
        status = use(table, rows);
    }
    table.Uninitialize();
    return status;
}

CNBProjectInfo* RowAt(const CItemWithDBRecordIdAndParentIdList& rows, int32_t index) {
    CItemWithDBRecordId* record = nullptr;
    // Indexes start at 1. An index without a record and a record of another type both give null,
    // which callers have to check for.
    return rows.GetItemAt(index, &record) ? dynamic_cast<CNBProjectInfo*>(record) : nullptr;
}

CNBProjectInfo* FindRowByName(const CItemWithDBRecordIdAndParentIdList& rows, const char* name) {
    for (int32_t i = 1; i <= rows.GetCount(); ++i) {
        CNBProjectInfo* row = RowAt(rows, i);
        // Compared byte for byte, so "Alpha" and "ALPHA" are two different projects. With equal
        // names the first row in table order wins.
        if (row != nullptr && std::strcmp(row->m_strName.GetText(), name) == 0) {
            return row;
        }
    }
    return nullptr;
}

// The project tables that exist, by name; false when they cannot be counted.
bool ListExistingTables(CQtDbConnection& connection, CNBStringList& existing) {
    CNBStringList missing;
    int32_t present = 0;
    // Only the missing names can be asked for, so the existing ones are worked out as the rest of
    // the full list. If EVENTS alone is missing, the other 56 are added.
    if (!connection.FindMissingTables(kProjectTableNames, kProjectTableCount, present, &missing)) {
        return false;
    }
    // An empty database lists nothing as missing.
    for (const char* name : kProjectTableNames) {
        // Without this, a database with no tables and an empty missing list would be reported as
        // holding all 57.
        if (present == 0) {
            break;
        }
        bool absent = false;
        for (ArrayIndexT i = 1; i <= missing.GetCount() && !absent; ++i) {
            absent = missing.GetAt(i)->Compare(name, true) == 0;
        }
        if (!absent) {
            existing.AddText(name);
        }
    }
    return true;
}

// The statement file of the database kind in its vendor's folder below the
// base folder (empty: the program's).
bool BuildStatementPath(const CNBString& base, int16_t kind, const char* fileName,
                        CNBString& path) {
    const char* folder = GetStatementFileVendorFolder(kind);
    // A database kind without a vendor folder has no statement files; path is left untouched and
    // the caller has to stop.
    if (folder == nullptr) {
        return false;
    }
    const CNBString program = base.IsEmpty() ? GetProgramDirectory() : base;
    CNBString vendorFolder;
    // The result has the form base/vendor folder/file name. Both the creating and the rollback
    // script are found in this way.
    JoinPath(program.GetText(), folder, vendorFolder);
    JoinPath(vendorFolder.GetText(), fileName, path);
    return true;
}

void LogRDBMSException(const char* place) {
    CNBString text;
    // The size grows with the name; the fixed words take 26 characters, so 40 leaves room for
    // them.
    text.Format(static_cast<int32_t>(std::strlen(place)) + 40, "Exception encountered in %s.",
                place);
    LogServerMessage(kLogError, text.GetText());
}

// The builder's progress lines go to the administration program.
class CSessionProgressSink : public CHVBuildProgressSink {
public:
    explicit CSessionProgressSink(CNBSession& session) : m_session(session) {}
    bool SendProgressResponse(CNBRequestStatusResponse& response) override {
        // The result of sending is handed back to the builder unchanged.
        return m_session.SendStatusMessage(response.GetMessageText().GetText());
    }

private:
    // Only a reference, so the session has to outlive the sink. The sink is a local of the
    // session's own method, which ensures that.
    CNBSession& m_session;
};

// Another project of the list already has the text as directory or name.
bool IsTakenInList(const CNBDbProjectList& projects, ArrayIndexT self, const CNBString& text) {
    for (ArrayIndexT i = 1; i <= projects.GetCount(); ++i) {
        const CNBDbProject* other = projects.GetProjectAt(i);
        // The entry under test is left out by its index, or it could collide with itself. Entries
        // before it already carry their new text and later ones still their old one, so both are
        // avoided. A native project counts with its directory alone.
        if (i != self && (other->m_strDirectory.Equals(text) ||
                          (other->m_nProjectType == CNBDbProject::kRDBMSProject &&
                           other->m_strProjectName.Equals(text)))) {
            return true;
        }
    }
    return false;
}

}  // namespace nb_admin_session_rdbms

using namespace nb_admin_session_rdbms;
using nb_server_session::Answer;
using nb_server_session::Finish;
using nb_server_session::StartAnswer;

// ------------------------------------------------------------ helpers

const char* const* CNBAdminSession::GetProjectTableNames(int32_t& count) {
    count = kProjectTableCount;
    // The array is static, so the caller may keep the pointer and must not free it.
    return kProjectTableNames;
}

void CNBAdminSession::TakeStoredPassword(CNBDbRDBMSConnection& connection, int32_t definitionId) {
    // A password that was really typed is used as sent; only the placeholder leads to a look into
    // the stored definitions.
    if (!connection.m_strPassword.Equals(PasswordPlaceholder)) {
        return;
    }
    // Emptied before anything can fail, so the placeholder itself is never sent to a database as a
    // password. On each early return below the connection simply has no password.
    connection.m_strPassword.Empty();
    CHalvornServerDB* serverDb = GetServerDB();
    CNBDbRDBMSConnectionList stored;
    if (serverDb == nullptr || !serverDb->ReadAllRDBMSConnectionsIntoList(&stored)) {
        return;
    }
    const CNBDbRDBMSConnection* same =
        stored.FindConnection(definitionId > 0 ? definitionId : connection.GetRecordID());
    // Never handed to another database or user than the stored one's.
    if (same != nullptr &&
        NamesSameConnection(connection, connection.m_nType, *same, same->m_nType)) {
        connection.m_strPassword.AssignString(same->m_strPassword);
    }
}

uint8_t CNBAdminSession::ChooseRequestConnection(const CNBDbRDBMSConnection& sent,
                                                 CNBDbProject*& project,
                                                 CNBDbRDBMSConnection& connection) {
    // Stays null outside a web session, and callers use that to tell the two cases apart. When
    // set, it points to a project the session owns.
    project = nullptr;
    // Only here is the sent definition used. A web session's definition is ignored in favour of
    // the stored one that its project names.
    if (!IsWebSession()) {
        connection.CopyFrom(sent);
        TakeStoredPassword(connection, 0);
        return 0;
    }
    project = GetWebUpgradeProject();
    // A project waiting for its upgrade comes before the one being edited; with neither there is
    // nothing to connect to, and the answer is 16.
    if (project == nullptr) {
        project = m_pEditedProject.get();
    }
    if (project == nullptr) {
        return kRequestFailed;
    }
    CHalvornServerDB* serverDb = GetServerDB();
    CNBDbRDBMSConnectionList stored;
    if (serverDb == nullptr || !serverDb->ReadAllRDBMSConnectionsIntoList(&stored)) {
        return kRDBMSFailed;
    }
    const CNBDbRDBMSConnection* found = stored.FindConnection(project->m_nConnectionId);
    if (found == nullptr) {
        return kRDBMSFailed;
    }
    connection.CopyFrom(*found);
    return 0;
}

// ------------------------------------------------------------ shared operations

bool CNBAdminSession::VerifyTablesExistForRDBMSConn(const CNBDbRDBMSConnection& connection,
                                                    bool& tablesExist, CNBString& message) {
    // There are three outcomes. True with tablesExist false means an empty database, true with
    // tablesExist true a complete set of the right version, and false a database that cannot be
    // used. In the last case tablesExist may still be true.
    tablesExist = false;
    SRequestConnection opened;
    // Opened without the options, because an empty database has no RDBMSOPTNS to read them from.
    if (!opened.Open(connection, kTableCheckName, false)) {
        message.Assign(kNoConnectionText);
        return false;
    }
    CNBStringList missing;
    int32_t present = 0;
    if (!opened.connection.FindMissingTables(kProjectTableNames, kProjectTableCount, present,
                                             &missing)) {
        return false;
    }
    if (present == 0) {
        return true;
    }
    // Set as soon as one table is found, so a partial or outdated set also tells the caller that
    // the database is not empty.
    tablesExist = true;
    if (present == kProjectTableCount) {
        if (!opened.connection.LoadRDBMSOptions(message)) {
            return false;
        }
        CQtDbTblOwnershipLock ownerLock;
        int32_t status = 0;
        // Taking the ownership lock compares the stored version with kDatabaseFormatVersion. The
        // lock object is needed only for that and is given up at once.
        const bool current =
            ownerLock.ObtainDatabaseLock(&opened.manager, kDatabaseFormatVersion, &status, nullptr);
        ownerLock.Uninitialize();
        if (!current) {
            message.Assign(kWrongVersionText);
            return false;
        }
        return true;
    }
    CNBString joined;
    // Reached with between 1 and 56 tables present. The message names the missing ones, so with 55
    // found it lists two.
    missing.JoinAsSentence(joined, true, "", "");
    message.Assign(nb_upgrade_texts::kTablesMissing);
    message.AppendString(joined);
    // A database of another kind says so as well.
    CNBString otherKind;
    // A non-zero result means the analyzer recognized something else in the database, and its text
    // is added after the missing tables.
    if (CQtDbAnalyzer(&opened.connection).Analyze(CQtDbAnalyzer::kProjects, &otherKind) != 0) {
        message.Append(" ");
        message.AppendString(otherKind);
    }
    return false;
}

uint8_t CNBAdminSession::GetAvailableProjectsForRDBMSConnection(
    const CNBDbRDBMSConnection& connection, CNBDropdownData& projects) {
    try {
        CHalvornServerDB* serverDb = GetServerDB();
        CNBDbProjectList listed;
        // The server's own list is read first, so no connection is opened when it cannot be had.
        if (serverDb == nullptr || !serverDb->ReadAllDbProjectsIntoList(&listed)) {
            return kRDBMSFailed;
        }
        CNBString serverUUID;
        GetServerDbHost().GetServerUUIDText(serverUUID);
        return UseProjectRows(connection, [&](CQtDbTblNBProjects&,
                                              const CItemWithDBRecordIdAndParentIdList& rows) {
            for (int32_t i = 1; i <= rows.GetCount(); ++i) {
                const CNBProjectInfo* row = RowAt(rows, i);
                if (row == nullptr) {
                    continue;
                }
                // A row without a server UUID counts as this server's, free to be added. One with
                // a different UUID is marked as another server's. One with this server's UUID is
                // offered only while no listed RDBMS project has its project UUID, so a project
                // already in use here does not show up again.
                int32_t id = CNBRequestGetAvailProjectsForRDBMSResp::kThisServersProject;
                if (!row->m_strServerUUID.IsEmpty() &&
                    row->m_strServerUUID.CompareString(serverUUID, true) != 0) {
                    id = CNBRequestGetAvailProjectsForRDBMSResp::kOtherServersProject;
                } else if (!row->m_strServerUUID.IsEmpty()) {
                    bool ours = false;
                    for (ArrayIndexT j = 1; j <= listed.GetCount() && !ours; ++j) {
                        const CNBDbProject* project = listed.GetProjectAt(j);
                        ours = project->m_nProjectType == CNBDbProject::kRDBMSProject &&
                               project->m_strProjectUUID.CompareString(row->m_strUUID, true) == 0;
                    }
                    if (ours) {
                        continue;
                    }
                }
                projects.InsertItem(-1, id, row->m_strName.GetText());
            }
            return uint8_t{0};
        });
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::GetAvailableProjectsForRDBMSConnection");
        return kRequestFailed;
    }
}

uint8_t CNBAdminSession::GetProjectUUIDByProjectName(CNBDbProject& project) {
    try {
        if (project.m_nProjectType != CNBDbProject::kRDBMSProject) {
            // A native project has no row in NBPROJECTS, so it succeeds with its UUID untouched.
            return 0;
        }
        CNBDbRDBMSConnection connection;
        // The stored password is put into a local copy, so the caller's project keeps whatever it
        // was sent with.
        connection.CopyFrom(project.m_connection);
        TakeStoredPassword(connection, project.m_nConnectionId);
        return UseProjectRows(
            connection, [&](CQtDbTblNBProjects&, const CItemWithDBRecordIdAndParentIdList& rows) {
                const CNBProjectInfo* row = FindRowByName(rows, project.m_strProjectName.GetText());
                if (row != nullptr) {
                    project.m_strProjectUUID.AssignString(row->m_strUUID);
                } else {
                    // A name that is not found is no error: the status is still 0 and the emptied
                    // UUID is the only sign, so no UUID from before can be mistaken for a match.
                    project.m_strProjectUUID.Empty();
                }
                return uint8_t{0};
            });
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::GetProjectUUIDByProjectName");
        return kRequestFailed;
    }
}

uint8_t CNBAdminSession::SetProjectServerUUIDByProjectName(CNBDbProject& project) {
    try {
        if (project.m_nProjectType != CNBDbProject::kRDBMSProject) {
            return 0;
        }
        CNBDbRDBMSConnection connection;
        connection.CopyFrom(project.m_connection);
        TakeStoredPassword(connection, project.m_nConnectionId);
        return UseProjectRows(connection, [&](CQtDbTblNBProjects& table,
                                              const CItemWithDBRecordIdAndParentIdList& rows) {
            CNBProjectInfo* row = FindRowByName(rows, project.m_strProjectName.GetText());
            if (row == nullptr) {
                // A missing row leaves nothing to mark and counts as success. The type is spelled
                // out because a plain 0 would be an int, and the lambda's returns must all deduce
                // to the same type.
                return uint8_t{0};
            }
            GetServerDbHost().GetServerUUIDText(row->m_strServerUUID);
            // The row is tied to the project by its record id, so the project has to be saved
            // before this is called.
            row->m_nServerDbId = project.GetRecordID();
            int32_t id = row->m_nProjectId;
            return table.WriteRecordToDatabase(row, id, 0) ? uint8_t{0} : kRDBMSFailed;
        });
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::SetProjectServerUUIDByProjectName");
        return kRequestFailed;
    }
}

uint8_t CNBAdminSession::GetProjectVersionForAddExisting(CNBDbProject& project) {
    try {
        int32_t status = 0;
        CNBString stored;
        bool current = false;
        if (project.m_nProjectType == CNBDbProject::kNativeProject) {
            CNBString fullPath;
            CNBString message;
            // The check for new directories is used the other way round: here "taken" is the
            // wanted result, as the project must already exist. A free directory, status 0, is
            // answered with 1 just like a text that is refused.
            if (BuildAndCheckProjectDirectory(project.m_strDirectory, fullPath, message) !=
                kDirectoryTaken) {
                return kNoProjectDirectory;
            }
            // Read-only: the directory gets no log of this look.
            CCbDbConnection connection;
            if (!connection.Initialize(fullPath.GetText(), true)) {
                return kRDBMSFailed;
            }
            {
                // The inner block ends the manager before the connection it points to is
                // uninitialized below.
                CCurrentDBConnectionMgr manager;
                manager.SetDBConnection(&connection, kConnectionTypeNative);
                CCbDbTblOwnershipLock ownerLock;
                current = ownerLock.ObtainDatabaseLock(&manager, kDatabaseFormatVersion, &status,
                                                       &stored);
                ownerLock.Uninitialize();
            }
            connection.Uninitialize();
        } else if (project.m_nProjectType == CNBDbProject::kRDBMSProject) {
            CNBDbRDBMSConnection connection;
            connection.CopyFrom(project.m_connection);
            TakeStoredPassword(connection, project.m_nConnectionId);
            SRequestConnection opened;
            if (const uint8_t refused = OpenForLookUp(opened, connection); refused != 0) {
                return refused;
            }
            CQtDbTblOwnershipLock ownerLock;
            // Does the same version look as the native branch, through the RDBMS form of the
            // ownership table.
            current = ownerLock.ObtainDatabaseLock(&opened.manager, kDatabaseFormatVersion, &status,
                                                   &stored);
            ownerLock.Uninitialize();
        } else {
            return kRDBMSFailed;
        }
        // A version mismatch is a useful result here, because it leads to an upgrade. Any other
        // failure to get the lock says nothing about the version and ends with 12.
        if (!current && status != kLockStatusVersionMismatch) {
            return kRDBMSFailed;
        }
        // When the version matches but no text came back, the server's own version is put in. For
        // a mismatch the stored text is kept, even if it is empty.
        project.m_strProjectVersion.AssignString(
            stored.IsEmpty() && current ? CNBString(kDatabaseFormatVersion) : stored);
        project.m_bNeedsUpgrade = !current;
        return 0;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::GetProjectVersionForAddExisting");
        return kRequestFailed;
    }
}

uint8_t CNBAdminSession::DoesProjectDbContainProjectName(const char* name,
                                                         const CNBDbRDBMSConnection& connection) {
    try {
        // Checked here because strcmp in the row search must not be given a null pointer.
        if (name == nullptr) {
            return kRequestFailed;
        }
        return UseProjectRows(
            connection, [&](CQtDbTblNBProjects&, const CItemWithDBRecordIdAndParentIdList& rows) {
                // 219 means the name is in use. A status of 12 or 223 from UseProjectRows means
                // the question could not be answered, so callers must not read every non-zero
                // status as a taken name.
                return FindRowByName(rows, name) != nullptr ? kNameTaken : uint8_t{0};
            });
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::DoesProjectDbContainProjectName");
        return kSaveFailed;
    }
}

uint8_t CNBAdminSession::DoVerifyProjectNameAndDirAreUnique(
    const CNBString& directory, bool native, const CNBDbRDBMSConnection* connection) {
    try {
        CNBString fullPath;
        CNBString message;
        const uint8_t status = BuildAndCheckProjectDirectory(directory, fullPath, message);
        // A native project is settled by its directory alone. For an RDBMS project a free
        // directory is only the first half, and its name must be free in the database too.
        if (status != 0 || native) {
            return status;
        }
        if (connection == nullptr) {
            return kRequestFailed;
        }
        // The directory text serves as the project name as well, so one text has to be free in
        // both places.
        return DoesProjectDbContainProjectName(directory.GetText(), *connection);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::DoVerifyProjectNameAndDirAreUnique");
        return kSaveFailed;
    }
}

uint8_t CNBAdminSession::HandleAdminCreateODBCProjectRequest(CNBDbProject& project,
                                                             const CNBString& fullPath,
                                                             bool fromTemplate, int32_t templateId,
                                                             CNBString& message) {
    try {
        CHalvornServerDB* serverDb = GetServerDB();
        if (serverDb == nullptr) {
            return kSaveFailed;
        }
        // The project runs on the stored definition it names.
        CNBDbRDBMSConnectionList stored;
        // Points into the stored list above, which therefore has to live until the copy below is
        // made.
        const CNBDbRDBMSConnection* definition =
            serverDb->ReadAllRDBMSConnectionsIntoList(&stored)
                ? stored.FindConnection(project.m_nConnectionId)
                : nullptr;
        if (definition == nullptr) {
            return kRDBMSFailed;
        }
        // Replaces whatever connection came with the request, password included, so the checks and
        // the build use the stored definition.
        project.m_connection.CopyFrom(*definition);

        SendStatusMessage("Verifying existence of tables\n");
        bool tablesExist = false;
        if (!VerifyTablesExistForRDBMSConn(project.m_connection, tablesExist, message)) {
            return kRequestFailed;
        }
        if (!tablesExist) {
            // 211 sets an empty database apart from one that failed the check, which answers 16
            // with a message.
            return kNoProjectTables;
        }
        SendStatusMessage("Checking specified database for project name\n");
        // Done before the record is saved, so a taken name leaves nothing to undo.
        if (const uint8_t status = DoesProjectDbContainProjectName(
                project.m_strProjectName.GetText(), project.m_connection);
            status != 0) {
            return status;
        }
        SendStatusMessage("Creating project record\n");
        CNBString directory;
        // The save gives the project the record id that the build and a later removal need, and
        // directory receives the text that the removal passes on.
        if (serverDb->SaveDbProjectRecord(&project, directory) == -1) {
            return kSaveFailed;
        }
        CSessionProgressSink progress(*this);
        const uint8_t built =
            serverDb->CreateRDBMSProject(&project, fullPath.GetText(), fromTemplate, templateId,
                                         GetLoginText().GetText(), &progress);
        if (built != 0) {
            // No definition stays behind for a project that was not made.
            serverDb->DeleteDbProjectRecord(project.GetRecordID(), directory, false,
                                            project.m_strProjectUUID.GetText());
            // The builder's status is returned, whatever becomes of the clean-up before it.
            return built;
        }
        bool placed = false;
        int32_t value = 0;
        // From here on the project exists and stays saved. If it cannot be placed in the loaded
        // list, the answer is 111 or 63 and nothing is taken back.
        serverDb->UpdateDbProjectInList(&project, placed, value);
        if (placed) {
            return 0;
        }
        return value == kOlderVersionReason ? kListedOlderVersion : kNotListed;
    } catch (...) {
        LogRDBMSException("HandleAdminCreateODBCProjectRequest");
        return kRequestFailed;
    }
}

// ------------------------------------------------------------ handlers

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleGetAvailProjectForRDBMS(
    CNBRequest& request) {
    auto* asked = dynamic_cast<CNBRequestGetAvailProjectsForRDBMS*>(&request);
    // A request of another type gets no answer object at all, unlike a failure, which is answered
    // with a status.
    if (asked == nullptr) {
        return nullptr;
    }
    auto response = StartAnswer<CNBRequestGetAvailProjectsForRDBMSResp>(request);
    // Refused before the password is looked up or a connection opened.
    if (m_bLocalAdministrator) {
        return Finish(std::move(response), kLocalAdminNoRDBMS);
    }
    try {
        // The 0 means that no separate definition id is given, so the connection's own record id
        // decides which stored password is used.
        TakeStoredPassword(asked->m_connection, 0);
        const uint8_t status =
            GetAvailableProjectsForRDBMSConnection(asked->m_connection, response->m_projects);
        return Finish(std::move(response), status);
    } catch (...) {
        LogRDBMSException("HandleGetAvailProjectForRDBMS");
        // A fresh answer is made because response may already have been moved into Finish when the
        // exception came.
        return Answer(request, kRequestFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminVerifyTablesExistForRDBMSConn(
    CNBRequest& request) {
    auto* asked = dynamic_cast<CNBAdminVerifyTablesExistForRDBMSConnRequest*>(&request);
    if (asked == nullptr) {
        return nullptr;
    }
    auto response = StartAnswer<CNBAdminVerifyTablesExistForRDBMSConnResponse>(request);
    try {
        CNBDbRDBMSConnection connection;
        CNBDbProject* webProject = nullptr;
        if (ChooseRequestConnection(asked->m_connection, webProject, connection) != 0) {
            // Every reason for having no connection is reported as 16 here, while creating the
            // tables answers 12 for the same cases.
            return Finish(std::move(response), kRequestFailed);
        }
        bool tablesExist = false;
        CNBString message;
        if (!VerifyTablesExistForRDBMSConn(connection, tablesExist, message)) {
            return Finish(std::move(response), kRequestFailed, message.GetText());
        }
        response->m_bTablesExist = tablesExist;
        // With the tables in place the waiting upgrade project is let go. If they do not exist it
        // is kept, since a following request to create them finds its connection through it.
        if (IsWebSession() && tablesExist && GetWebUpgradeProject() != nullptr) {
            ClearWebUpgradeProject();
        }
        return Finish(std::move(response), 0);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminVerifyTablesExistForRDBMSConn");
        return Answer(request, kRequestFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminCreateTablesForProjectDB(
    CNBRequest& request) {
    auto* asked = dynamic_cast<CNBAdminCreateTablesForProjectDBRequest*>(&request);
    if (asked == nullptr) {
        return nullptr;
    }
    auto response = StartAnswer<CNBAdminCreateTablesForProjectDBResponse>(request);
    try {
        CNBDbRDBMSConnection connection;
        CNBDbProject* webProject = nullptr;
        if (ChooseRequestConnection(asked->m_connection, webProject, connection) != 0) {
            return Finish(std::move(response), kRDBMSFailed);
        }
        SRequestConnection opened;
        // The options are left out because RDBMSOPTNS is one of the tables still to be made; they
        // are loaded at the end instead.
        if (!opened.Open(connection, kCreateTablesName, false)) {
            return Finish(std::move(response), kRDBMSFailed,
                          opened.connection.GetErrorText().GetText());
        }
        // The vendor named in the request, not the definition's type, picks the statement files
        // and the character set check.
        const int16_t kind = asked->m_nVendor;
        CNBString script;
        CNBString rollback;
        // Both paths are settled before anything runs, so the clean-up script's path is known by
        // the time creation can fail.
        if (!BuildStatementPath(m_strStatementFolder, kind, nb_upgrade_texts::kProjectTablesScript,
                                script) ||
            !BuildStatementPath(m_strStatementFolder, kind,
                                nb_upgrade_texts::kProjectTablesRollbackScript, rollback)) {
            return Finish(std::move(response), kRequestFailed);
        }
        // A kind whose files are not shipped is named before anything runs.
        std::error_code error;
        // This overload reports problems through the error code and does not throw, so a missing
        // or unreadable path simply counts as no file.
        if (!std::filesystem::is_regular_file(script.GetText(), error)) {
            CNBString text("Unable to load the sql statement file: ");
            text.AppendString(script);
            return Finish(std::move(response), kRDBMSFailed, text.GetText());
        }
        if (!opened.connection.IsUnicodeCharset(kind)) {
            return Finish(std::move(response), kRDBMSFailed,
                          opened.connection.GetErrorText().GetText());
        }
        // The transaction covers the script and the version row together, so that they are
        // committed as one.
        if (!opened.manager.StartTransaction()) {
            return Finish(std::move(response), kRDBMSFailed,
                          opened.connection.GetErrorText().GetText());
        }
        CNBStringList messages;
        bool ran = opened.connection.ExecuteSQLStatementFile(script.GetText(), true, messages);
        if (ran) {
            // The version row, without which new tables would never pass the
            // table check nor take a project.
            CQtDbTblOwnershipLock ownerLock;
            ran = ownerLock.Initialize(&opened.manager) &&
                  ownerLock.InsertNewOwnerLockRecord(kDatabaseFormatVersion);
            if (!ran) {
                // The lock table's error joins the script's messages, so the final answer shows
                // which step failed.
                messages.AddText(ownerLock.GetLastErrorText().GetText());
            }
            ownerLock.Uninitialize();
        }
        // The commit is tried only when all steps before it worked, and a failed commit takes the
        // same clean-up path as a failed script.
        if (!ran || !opened.manager.CommitTransaction()) {
            // A failed commit may have ended the transaction already, so the rollback runs only
            // while one is open.
            if (opened.manager.IsTransactionOpen()) {
                opened.manager.RollbackTransaction();
            }
            CNBStringList dropped;
            // Some databases, MySQL and Oracle among them, commit each CREATE TABLE on their own,
            // so a rollback does not remove the tables. This script's own messages are not
            // reported; what counts is which tables are left afterwards.
            opened.connection.ExecuteSQLStatementFile(rollback.GetText(), false, dropped);
            CNBStringList remaining;
            // Tells three cases apart: the tables cannot be counted, some remain and are named, or
            // none remain and nothing is added.
            if (!ListExistingTables(opened.connection, remaining)) {
                messages.AddText(kTablesUnknownText);
            } else if (remaining.GetCount() > 0) {
                messages.AddText(kTablesRemainText);
                messages.AddAll(remaining);
            }
            CNBString text;
            messages.Join(text, "\r\n", "", "", true, nullptr);
            return Finish(std::move(response), kRDBMSFailed, text.GetText());
        }
        if (webProject != nullptr) {
            // The web session's project takes over the definition that was really used. For other
            // sessions there is no project and the step is skipped.
            webProject->m_connection.CopyFrom(connection);
        }
        CNBString message;
        // Runs after the commit, so a failure here answers 12 although the tables now exist.
        if (!opened.connection.LoadRDBMSOptions(message)) {
            return Finish(std::move(response), kRDBMSFailed, message.GetText());
        }
        if (IsWebSession() && GetProjectUpgrade() != nullptr) {
            // The summary is filled in before the upgrade project is cleared.
            FillUpgradeSummary(*response);
            ClearWebUpgradeProject();
        }
        return Finish(std::move(response), 0);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminCreateTablesForProjectDB");
        return Answer(request, kRequestFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminVerifyProjectNameAndDirAreUnique(
    CNBRequest& request) {
    auto* asked = dynamic_cast<CNBAdminVerifyProjectNameAndDirAreUniqueRequest*>(&request);
    if (asked == nullptr) {
        return nullptr;
    }
    auto response = StartAnswer<CNBAdminVerifyProjectNameAndDirAreUniqueResponse>(request);
    try {
        CNBDbProjectList& projects = asked->m_destinations;
        for (ArrayIndexT i = 1; i <= projects.GetCount(); ++i) {
            CNBDbProject* project = projects.GetProjectAt(i);
            // Passwords are resolved once for the whole list, so the many checks below do not read
            // the stored definitions again for this.
            TakeStoredPassword(project->m_connection, project->m_nConnectionId);
        }
        // The directory is passed separately from the project, so a candidate can be tried without
        // changing the project first.
        const auto check = [this](const CNBDbProject& project, const CNBString& directory) {
            const bool native = project.m_nProjectType == CNBDbProject::kNativeProject;
            return DoVerifyProjectNameAndDirAreUnique(directory, native, &project.m_connection);
        };
        // Without make-unique only the first project is checked and its status is the answer; an
        // empty list answers 16.
        if (!asked->m_bMakeUnique) {
            if (projects.GetCount() == 0) {
                return Finish(std::move(response), kRequestFailed);
            }
            const CNBDbProject& first = *projects.GetProjectAt(1);
            return Finish(std::move(response), check(first, first.m_strDirectory));
        }
        for (ArrayIndexT i = 1; i <= projects.GetCount(); ++i) {
            CNBDbProject* project = projects.GetProjectAt(i);
            // A copy, so every candidate grows from the original text and not from the one before:
            // "Demo" gives "Demo_1" and "Demo_2", never "Demo_1_2".
            const std::string base = project->m_strDirectory.GetText();
            bool settled = false;
            // Starts at "_1", so the plain name is never tried even if it is free. For an RDBMS
            // project each candidate with a free directory opens a connection of its own.
            for (int32_t suffix = 1; suffix <= kLastSuffix && !settled; ++suffix) {
                CNBString candidate((base + "_" + std::to_string(suffix)).c_str());
                candidate.TrimRightChars(". ");
                const uint8_t status = check(*project, candidate);
                // Only 28 and 219 mean that another suffix could help. A forbidden character or an
                // unreachable database would fail the same way for every suffix, so the search
                // ends with that status.
                if (status != 0 && status != kDirectoryTaken && status != kNameTaken) {
                    return Finish(std::move(response), status);
                }
                // Two projects both called "Demo" show the need: the first takes "Demo_1", which
                // is not on disk yet, so only the list check moves the second on to "Demo_2".
                if (status == 0 && !IsTakenInList(projects, i, candidate)) {
                    project->SetDbPath(candidate.GetText());
                    if (project->m_nProjectType == CNBDbProject::kRDBMSProject) {
                        project->m_strProjectName.AssignString(candidate);
                    }
                    settled = true;
                }
            }
            if (!settled) {
                // All 999 suffixes are taken, and the whole request fails with 219, even if
                // earlier projects already found a name.
                return Finish(std::move(response), kNameTaken);
            }
        }
        // Filled in only once every project has its name, so a failed request does not hand out
        // part of the renamed list. An empty list gets here too and answers 0.
        response->m_projects.CopyFrom(projects);
        return Finish(std::move(response), 0);
    } catch (...) {
        LogUnexpectedError(kLogError,
                           "CNBAdminSession::HandleAdminVerifyProjectNameAndDirAreUnique");
        return Answer(request, kRequestFailed);
    }
}
