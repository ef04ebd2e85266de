#include "serverbase/serverdb/server_db_location_validator.h"

#include <cstring>
#include <functional>
#include <memory>

#include "common/string_list.h"
#include "serverbase/database/qt_db_analyzer.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/rdbms/qt_identity_tables.h"
#include "serverbase/rdbms/qt_server_tables.h"
#include "serverbase/serverdb/server_db_builder.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "serverbase/tables/tbl_generic.h"

namespace {

template <class Table>
std::unique_ptr<CTblGeneric> MakeTable() {
    return std::make_unique<Table>();
}

void AppendTableError(CNBString& message, const char* action, CTblMgr& manager) {
    CNBString name;
    message.Append("There was an error when ");
    message.Append(action);
    message.Append(" table {");
    message.Append(manager.GetTableName(name));
    message.Append("} to check for the presence of data.");
}

void AppendManagerError(CNBString& message, CTblMgr& manager) {
    CNBString error;
    message.Append(manager.GetLastError(error));
}

}  // namespace

const SServerDbTableKind& IssueServerDbTableKind() {
    static const SServerDbTableKind kind = [] {
        SServerDbTableKind issue;
        issue.requiredNames = CNBServerDbBuilder::kRequiredTableNames;
        issue.requiredCount = CNBServerDbBuilder::kRequiredTableCount;
        issue.ownerLockVersion = "7.0";
        issue.dataTables = {
            {CNBDatabaseDesc::kTableName, MakeTable<CQtDbTblNBDatabase>},
            {CServerUsersDesc::kTableName, MakeTable<CQtDbTblServerUsers>},
            {CServerOptionsDesc::kTableName, MakeTable<CQtDbTblServerOptions>},
            {CMessageLogDesc::kTableName, MakeTable<CQtDbTblMessageLog>},
            {CMailMessageDesc::kTableName, MakeTable<CQtDbTblMailMessage>},
            {CMailRecipientDesc::kTableName, MakeTable<CQtDbTblMailRecipient>},
            {CRDBMSConnectionsDesc::kTableName, MakeTable<CQtDbTblRDBMSConnections>},
        };
        issue.makeUsersTable = MakeTable<CQtDbTblServerUsers>;
        issue.getServerUUID = GetServerUUIDText;
        issue.analyzeMissing = true;
        return issue;
    }();
    return kind;
}

CServerDbLocationValidator::CServerDbLocationValidator(const CServerDbLocation& location,
                                                       const SServerDbTableKind& kind)
    : m_kind(kind) {
    location.CopyTo(m_location);
}

bool CServerDbLocationValidator::OpenConnection(CQtDbConnection& connection,
                                                CCurrentDBConnectionMgr& connectionMgr,
                                                const char* description, CNBString& errorText) {
    connection.SetText(description);
    connection.SetUserName(m_location.m_strUserName.GetText());
    connection.SetPassword(m_location.m_strPassword.GetText());
    connection.SetDataSource(m_location.m_strDataSource.GetText());
    connection.SetHostName(m_location.m_strHostName.GetText());
    connection.SetPort(m_location.m_strPort.GetText());
    connection.SetDriverName(GetQtDriverNameForConnectionType(m_location.m_nType));
    connection.SetConnectionName("ServerDbTestConnection", 0);
    connectionMgr.SetDBConnection(&connection, m_location.m_nType);
    if (!connection.Initialize(false, true)) {
        errorText.AppendString(connection.GetErrorText());
        return false;
    }
    return true;
}

int16_t CServerDbLocationValidator::CheckIdentity(CQtDbConnection& connection,
                                                  CCurrentDBConnectionMgr& connectionMgr,
                                                  bool checkOtherServer) {
    if (!connection.LoadRDBMSOptions(m_strMessage)) {
        return 1;
    }
    COwnershipLockTblMgr ownerLock;
    ownerLock.SetTableObject(std::make_unique<CQtDbTblOwnershipLock>(), 0, false);
    CServerIDTblMgr serverID;
    serverID.SetTableObject(std::make_unique<CQtDbTblServerID>(), 0, false);
    int16_t result = 0;
    int32_t status = 0;
    CNBString storedVersion;
    if (!ownerLock.ObtainDatabaseLock(&connectionMgr, m_kind.ownerLockVersion, &status,
                                      &storedVersion)) {
        AppendManagerError(m_strMessage, ownerLock);
        result = 1;
    } else if (checkOtherServer) {
        CNBString uuid;
        m_kind.getServerUUID(uuid);
        bool inUse = false;
        if (!serverID.ObtainDatabaseLock(&connectionMgr, uuid.GetText(), inUse)) {
            AppendManagerError(m_strMessage, serverID);
            result = 1;
        } else if (inUse) {
            result = 3;
        }
    }
    for (CTblMgr* manager : {static_cast<CTblMgr*>(&ownerLock), static_cast<CTblMgr*>(&serverID)}) {
        if (manager->IsTableOpen()) {
            manager->CloseTable();
        }
        manager->Uninitialize();
    }
    return result;
}

int16_t CServerDbLocationValidator::CheckTablesPresent(CQtDbConnection& connection,
                                                       CCurrentDBConnectionMgr& connectionMgr,
                                                       const char* description,
                                                       const SPresenceTexts& texts) {
    CNBString errorText;
    if (!OpenConnection(connection, connectionMgr, description, errorText)) {
        m_strMessage.Append(texts.connectionFailure);
        m_strMessage.AppendString(errorText);
        return texts.connectionCode;
    }
    CNBStringList missing;
    int32_t present = 0;
    if (!connection.FindMissingTables(m_kind.requiredNames, m_kind.requiredCount, present,
                                      &missing)) {
        m_strMessage.Append(texts.countFailure);
        return 1;
    }
    if (present == 0) {
        m_strMessage.Append("The required tables were not found.");
        return 2;
    }
    if (present < m_kind.requiredCount) {
        CQtDbAnalyzer analyzer(&connection);
        if (!m_kind.analyzeMissing ||
            analyzer.Analyze(CQtDbAnalyzer::kServerDatabase, &m_strMessage) == 0) {
            m_strMessage.Append(texts.missingLead);
            m_strMessage.Append("\r\n");
            missing.Join(m_strMessage, ", ", "{", "}", false, nullptr);
        }
        return texts.missingCode;
    }
    return kAllPresent;
}

int16_t CServerDbLocationValidator::ValidateForChangeTo(bool checkOtherServer) {
    try {
        if (IsNativeConnectionType(m_location.m_nType)) {
            return 0;
        }
        if (!IsRDBMSConnectionType(m_location.m_nType)) {
            m_strMessage.Append("An invalid server db type parameter was encountered.");
            return 1;
        }
        CQtDbConnection connection;
        CCurrentDBConnectionMgr connectionMgr;
        static const SPresenceTexts kTexts = {
            5, "There was a problem initializing the database connection object.\r\n",
            "A problem was encountered while checking if all required server database tables are "
            "present.",
            4, "The Nimbra Pro server database is not valid. The following tables are missing: "};
        const int16_t presence = CheckTablesPresent(connection, connectionMgr,
                                                    m_location.m_strOptions.GetText(), kTexts);
        if (presence != kAllPresent) {
            return presence;
        }
        const int16_t identity = CheckIdentity(connection, connectionMgr, checkOtherServer);
        if (identity == 3) {
            m_strMessage.Append(
                "Another Nimbra Pro server is using the selected server database. You must stop "
                "the other\r\nNimbra Pro server to use this server database.");
            return 3;
        }
        if (identity != 0 || !CheckServerUsersPresent(&connectionMgr)) {
            return 1;
        }
        return 0;
    } catch (...) {
        m_strMessage.Append(
            "An exception was encountered in CServerDbLocationValidator::ValidateForChangeTo");
        return 1;
    }
}

int16_t CServerDbLocationValidator::ValidateForConvDest(const CServerDbLocation& current) {
    try {
        if (IsNativeConnectionType(current.m_nType) && IsNativeConnectionType(m_location.m_nType)) {
            m_strMessage.Append("You cannot convert from one Nimbra Pro Native type to another.");
            return 1;
        }
        if (!m_location.ValidateEntries(m_strMessage)) {
            return 1;
        }
        CNBString appDirectory;
        GetServerDbHost().GetAppDirectory(appDirectory);
        CNBString resolved;
        ResolveServerDbDirectory(resolved, m_location.m_strDirectory.GetText(),
                                 appDirectory.GetText());
        m_location.m_strDirectory.AssignString(resolved);
        if (IsNativeConnectionType(m_location.m_nType)) {
            return 0;
        }
        if (!IsRDBMSConnectionType(m_location.m_nType)) {
            m_strMessage.Append("An invalid server db type parameter was encountered.");
            return 1;
        }
        CQtDbConnection connection;
        CCurrentDBConnectionMgr connectionMgr;
        static const SPresenceTexts kTexts = {
            4, "There was a problem initializing the database connection object. ",
            "An error was encountered when trying to determine what tables (if any) were present "
            "on the conversion destination.",
            3, "The conversion destination is not valid. The follwing tables are missing: "};
        const int16_t presence =
            CheckTablesPresent(connection, connectionMgr, resolved.GetText(), kTexts);
        if (presence != kAllPresent) {
            return presence;
        }
        const int16_t identity = CheckIdentity(connection, connectionMgr, true);
        if (identity == 3) {
            m_strMessage.Append(
                "The selected destination for conversion appears to be in use by another Nimbra "
                "Pro server.");
            return 1;
        }
        if (identity != 0) {
            return 1;
        }
        return CheckServerTablesEmpty(&connectionMgr);
    } catch (...) {
        m_strMessage.Append(
            "An exception was encountered in CServerDbLocationValidator::ValidateForConvDest");
        return 1;
    }
}

bool CServerDbLocationValidator::CheckTableEmpty(CCurrentDBConnectionMgr* connectionMgr,
                                                 CTblMgr& manager, bool release, bool& empty,
                                                 CNBString& message) {
    empty = false;
    if (!manager.IsTableOpen()) {
        if (!manager.Initialize(connectionMgr)) {
            AppendTableError(message, "initializing", manager);
            return false;
        }
        if (!manager.OpenTable(false)) {
            AppendTableError(message, "opening", manager);
            if (release) {
                manager.Uninitialize();
            }
            return false;
        }
    }
    empty = !manager.Top() || manager.Eof();
    if (release) {
        manager.CloseTable();
        manager.Uninitialize();
    }
    return true;
}

bool CServerDbLocationValidator::CheckServerUsersPresent(CCurrentDBConnectionMgr* connectionMgr) {
    CTblMgr users;
    users.SetTableObject(m_kind.makeUsersTable(), 0, false);
    bool empty = false;
    if (!CheckTableEmpty(connectionMgr, users, true, empty, m_strMessage)) {
        return false;
    }
    if (empty) {
        m_strMessage.Append("The database specified contains no server users.");
        return false;
    }
    return true;
}

int16_t CServerDbLocationValidator::CheckServerTablesEmpty(CCurrentDBConnectionMgr* connectionMgr) {
    CNBStringList withData;
    for (const auto& [name, make] : m_kind.dataTables) {
        CTblMgr manager;
        manager.SetTableObject(make(), 0, false);
        bool empty = false;
        CNBString error;
        if (!CheckTableEmpty(connectionMgr, manager, true, empty, error)) {
            CNBString text(
                "An error was encountered while trying to verify that server database tables were "
                "empty.");
            text.Append("\r\n");
            text.AppendString(error);
            text.AppendString(m_strMessage);
            m_strMessage.AssignString(text);
            return 1;
        }
        if (!empty) {
            withData.AddText(name);
        }
    }
    if (withData.GetCount() == 0) {
        return 0;
    }
    m_strMessage.Append(
        "The selected conversion destination contains non-empty tables suggesting it is in "
        "use.\r\nThe following tables contain data: \r\n");
    withData.Join(m_strMessage, ", ", "{", "}", false, nullptr);
    return 6;
}

bool IsBareName(const char* text) {
    return text != nullptr && std::strpbrk(text, ":/\\") == nullptr;
}

void ResolveServerDbDirectory(CNBString& result, const char* directory, const char* base) {
    result.Empty();
    if (!IsBareName(directory)) {
        result.Assign(directory != nullptr ? directory : "");
        return;
    }
    auto appendSeparator = [&result] {
        const int32_t length = result.GetLength();
        if (length == 0 || (result.GetAt(length - 1) != '/' && result.GetAt(length - 1) != '\\')) {
            result.AppendChar('/');
        }
    };
    result.Assign(base != nullptr ? base : "");
    appendSeparator();
    result.Append(directory);
    appendSeparator();
}

void GetServerUUIDText(CNBString& target) {
    GetServerDbHost().GetServerUUIDText(target);
}
