#pragma once
// The relational tables of the server database (serverbase/tables/server_tables.h,
// server_options_tables.h): NBDBS, RDBMSCNCTS, MSGLOG, SERVUSER, MAILMSG,
// MAILRECP and SERVOPTN, each over the member list it shares with its native
// twin (serverbase/tables/server_columns.h, server_options_columns.h). The
// database layer creates them empty and hands them to its managers:
//
//     auto* log = new CQtDbTblMessageLog();
//     logMgr.SetTable(log);
//     log->Initialize(&connMgr);
//
// Secrets are kept as natively: the RDBMS password and the server users'
// login name and password copy sealed, the local administrator password
// hashed. Writes join the transaction of the database layer's connection
// holder, as natively; a log entry that must survive a rollback goes
// through AddLogMessage on a connection of its own.

#include <cstdint>

#include "serverbase/rdbms/qt_db_tbl_generic.h"
#include "serverbase/rdbms/qt_options_tables.h"
#include "serverbase/rdbms/qt_row_archive.h"
#include "serverbase/tables/server_columns.h"
#include "serverbase/tables/server_options_columns.h"
#include "serverbase/tables/server_options_tables.h"
#include "serverbase/tables/server_tables.h"

class CQtDbTblNBDatabase : public CQtDbTblRows<CNBDatabaseDesc, CNBDbProject, CQtDbTblNBDatabase>,
                           public CNBProjectDefinitionsTblGeneric,
                           public CNBDatabaseColumns {
public:
    using D = CNBDatabaseDesc;
    static constexpr char kClassName[] = "CQtDbTblNBDatabase";

    CQtDbTblNBDatabase() { SetRecordIdRange(1, D::kMaxRecordId); }

    // The body of ReadEachField.
    bool ReadCurrentDbProjectRecord(CNBDbProject* record) { return ReadEachField(record); }
    // Only a relational project refers to a connection: the others store
    // NULL there.
    void WriteColumns(CQtRowWriter<D>& writer, CNBDbProject& record);

    bool SetListOrder(int32_t order) override;
    int16_t GetListOrder() override;
    bool GetCompactOnce() override;
    bool SetCompactOnce(bool flag) override;
    const char* GetStrProjectName(CNBString& target) override;
    const char* GetDbPath(CNBString& target) override;
    int16_t GetProjectType() override;
    int32_t GetRDMSConnectionID() override;
    const char* GetProjectUUID(CNBString& target) override;
};

class CQtDbTblRDBMSConnections
    : public CQtDbTblRows<CRDBMSConnectionsDesc, CNBDbRDBMSConnection, CQtDbTblRDBMSConnections>,
      public CRDBMSConnectionsColumns {
public:
    using D = CRDBMSConnectionsDesc;
    static constexpr char kClassName[] = "CQtDbTblRDBMSConnections";
};

class CQtDbTblMessageLog : public CQtDbTblRows<CMessageLogDesc, CNBLogMessage, CQtDbTblMessageLog>,
                           public CServerLogTblGeneric,
                           public CMessageLogColumns {
public:
    using D = CMessageLogDesc;
    static constexpr char kClassName[] = "CQtDbTblMessageLog";

    // The body of ReadEachField; the record's id is the row's, -1 off a row.
    bool ReadCurrentLogMessageRecord(CNBLogMessage* record);

    int16_t GetLogLevel() override;
    bool GetLogDate(CHVBaseDateTime& target) override;
    // With a connection the entry is written on it, outside the transaction
    // of the table's own; without a date the entry commits on its own.
    bool AddLogMessage(int32_t& recordId, int32_t kind, const char* text, int32_t errorNumber,
                       const char* databaseName, const char* userName, const CHVBaseDateTime* when,
                       CDbConnection* connection) override;
    bool ClearLog() override;
    // Deletes every entry at or before the date and time.
    bool ClearLogByDate(const CHVBaseDateTime& when) override;

private:
    bool RunDelete(const char* operation, const CHVBaseDateTime* upTo);
};

class CQtDbTblServerUsers
    : public CQtDbTblRows<CServerUsersDesc, CNBServerUser, CQtDbTblServerUsers>,
      public CServerUsersColumns {
public:
    using D = CServerUsersDesc;
    static constexpr char kClassName[] = "CQtDbTblServerUsers";
};

class CQtDbTblMailMessage
    : public CQtDbTblRows<CMailMessageDesc, CNBMailMessage, CQtDbTblMailMessage>,
      public CMailMessageTblGeneric,
      public CMailMessageColumns {
public:
    using D = CMailMessageDesc;
    static constexpr char kClassName[] = "CQtDbTblMailMessage";

    // A new message is stamped with the current time whatever its date.
    void WriteColumns(CQtRowWriter<D>& writer, CNBMailMessage& record);

    bool SetNumberOfTries(int16_t tries) override;
    bool SetLastTryDate(const CHVBaseDateTime& when) override;
};

class CQtDbTblMailRecipient
    : public CQtDbTblParentRows<CMailRecipientDesc, CNBMailRecipient, CQtDbTblMailRecipient,
                                CMailRecipientDesc::idMailMsg>,
      public CMailRecipientTblGeneric,
      public CMailRecipientColumns {
public:
    using D = CMailRecipientDesc;
    static constexpr char kClassName[] = "CQtDbTblMailRecipient";

    // No message has the id -1.
    bool SeekByParentID(int32_t messageId, bool& found) override;
    bool SeekToNextByParentID(int32_t messageId, bool& found) override;

    // The cursor stays on the row, for the message's next recipient.
    bool SetCouldNotSend(bool flag) override;
};

// SERVOPTN. The initial local administrator password is the installation's
// setting, handed in by the server database: the default of option 30,
// stored hashed.
class CQtDbTblServerOptions : public CQtDbTblOptionsGeneric,
                              public CServerOptionsColumns<CQtDbTblServerOptions> {
public:
    static constexpr char kClassName[] = "CQtDbTblServerOptions";

    explicit CQtDbTblServerOptions(const char* initialAdminPassword = "")
        : CQtDbTblOptionsGeneric(CServerOptionsDesc::kTableName, kTableKindGlobal) {
        SetInitialAdminPassword(initialAdminPassword);
    }

    void InsertDefaultRecords() override { InsertServerOptionDefaults(); }
    bool GetOptions(CServerDbOptions& options) override;
    bool SaveOptions(CServerDbOptions& options) override;

    // The stored text of an option; false when its row is missing or cannot
    // be reached (logged).
    bool ReadStoredOption(int32_t number, CNBString& value) override {
        return ReadOptionText(number, value);
    }
};
