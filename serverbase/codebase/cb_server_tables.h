#pragma once
// The native server-database tables (serverbase/tables/server_tables.h), each
// over the member list it shares with its relational twin
// (serverbase/tables/server_columns.h). MSGLOG's writes stay out of any
// transaction of its connection: an entry that explains a failure must
// survive that failure's rollback.

#include <cstdint>
#include <vector>

#include "serverbase/codebase/cb_row_archive.h"
#include "serverbase/tables/server_columns.h"
#include "serverbase/tables/server_tables.h"

class CCbDbTblNBDatabase : public CCbDbTblRows<CNBDatabaseDesc, CNBDbProject, CCbDbTblNBDatabase>,
                           public CNBProjectDefinitionsTblGeneric,
                           public CNBDatabaseColumns {
public:
    using D = CNBDatabaseDesc;
    CCbDbTblNBDatabase() { m_nMaxRecId = D::kMaxRecordId; }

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

class CCbDbTblRDBMSConnections
    : public CCbDbTblRows<CRDBMSConnectionsDesc, CNBDbRDBMSConnection, CCbDbTblRDBMSConnections>,
      public CRDBMSConnectionsColumns {
public:
    using D = CRDBMSConnectionsDesc;
};

class CCbDbTblMessageLog : public CCbDbTblRows<CMessageLogDesc, CNBLogMessage, CCbDbTblMessageLog>,
                           public CServerLogTblGeneric,
                           public CMessageLogColumns {
public:
    using D = CMessageLogDesc;

    // After every open and create.
    bool InitializeNextAvailableValues() override;

    int16_t GetLogLevel() override;
    bool GetLogDate(CHVBaseDateTime& target) override;
    bool AddLogMessage(int32_t& recordId, int32_t kind, const char* text, int32_t errorNumber,
                       const char* databaseName, const char* userName, const CHVBaseDateTime* when,
                       CDbConnection* connection) override;
    bool ClearLog() override;
    bool ClearLogByDate(const CHVBaseDateTime& when) override;
    // From the data file in record order, which is the walk's while the live
    // ids ascend in it; false when they do not.
    bool ListLiveRecordIds(std::vector<int32_t>& ids) override;
    bool BeginBulkAppend() override { return SetBulkLoad(true); }
    bool EndBulkAppend() override { return SetBulkLoad(false); }
};

class CCbDbTblServerUsers
    : public CCbDbTblRows<CServerUsersDesc, CNBServerUser, CCbDbTblServerUsers>,
      public CServerUsersColumns {
public:
    using D = CServerUsersDesc;
};

class CCbDbTblMailMessage
    : public CCbDbTblRows<CMailMessageDesc, CNBMailMessage, CCbDbTblMailMessage>,
      public CMailMessageTblGeneric,
      public CMailMessageColumns {
public:
    using D = CMailMessageDesc;

    // A new message is stamped with the current time whatever its date.
    bool WriteEachField(CItemWithDBRecordId* record, int32_t context1, int32_t context2) override;
    using CCbDbTblRows::WriteEachField;

    bool SetNumberOfTries(int16_t tries) override;
    bool SetLastTryDate(const CHVBaseDateTime& when) override;
};

class CCbDbTblMailRecipient
    : public CCbDbTblParentRows<CMailRecipientDesc, CNBMailRecipient, CCbDbTblMailRecipient,
                                CMailRecipientDesc::tMailMsg>,
      public CMailRecipientTblGeneric,
      public CMailRecipientColumns {
public:
    using D = CMailRecipientDesc;

    bool SetCouldNotSend(bool flag) override;
};
