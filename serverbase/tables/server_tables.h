#pragma once
// The server database's own tables, as both back ends store them: NBDBS
// (the projects the server offers), RDBMSCNCTS (relational connections),
// MSGLOG (the server's message log), SERVUSER (the server's administrators)
// and MAILMSG/MAILRECP (the outgoing mail queue), with their interfaces and
// managers.
//
//     CServerLogTblMgr log;                 // given its table by the database
//     int32_t id = 0;
//     log.AddLogMessage(id, kLogError, text, code, dbName, user, nullptr, nullptr);
//     log.ClearLogByDate(cutoff);           // entries at or before cutoff

#include <cstdint>
#include <vector>

#include "common/nb_string.h"
#include "serverbase/tables/table_desc.h"
#include "serverbase/tables/tbl_mgr.h"

class CDbConnection;
class CHVBaseDateTime;
class CHVDateTime;

struct CNBDatabaseDesc {
    static constexpr char kTableName[] = "NBDBS";
    // Project ids fit a 16-bit number.
    static constexpr int32_t kMaxRecordId = 32767;
    enum Column {
        idRecord,
        DbDesc,
        DbPath,
        ListOrder,
        Active,
        WebUser,
        NativeUser,
        CompAlw,
        CompOnce,
        ProjType,
        RDBMSConn,
        NBProjName,
        NBProjUUID,
        NBProjVers,
        Notes,
        kColumnCount
    };
    static constexpr CTableColumnDesc kColumns[] = {
        {"idRecord", 'N', 10, 0},   {"DbDesc", 'C', 32, 0},     {"DbPath", 'C', 255, 0},
        {"ListOrder", 'N', 5, 0},   {"Active", 'L', 1, 0},      {"WebUser", 'L', 1, 0},
        {"NativeUser", 'L', 1, 0},  {"CompAlw", 'L', 1, 0},     {"CompOnce", 'L', 1, 0},
        {"ProjType", 'N', 5, 0},    {"RDBMSConn", 'N', 10, 0},  {"NBProjName", 'C', 32, 0},
        {"NBProjUUID", 'C', 38, 0}, {"NBProjVers", 'C', 10, 0}, {"Notes", 'M', 10, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tDbDesc", "DbDesc", true},
                                              {"tListOrder", "ListOrder", true}};
};

struct CRDBMSConnectionsDesc {
    static constexpr char kTableName[] = "RDBMSCNCTS";
    static constexpr int32_t kPasswordMinimumLength = 64;
    static constexpr int32_t kPasswordStrength = 7;
    enum Column {
        idRecord,
        ConnType,
        HostName,
        DataSource,
        Username,
        Password,
        MinCncts,
        MaxCncts,
        Port,
        ConnOptns,
        kColumnCount
    };
    static constexpr CTableColumnDesc kColumns[] = {
        {"idRecord", 'N', 10, 0},    {"ConnType", 'N', 5, 0},   {"HostName", 'C', 255, 0},
        {"DataSource", 'C', 255, 0}, {"Username", 'C', 255, 0}, {"Password", 'C', 255, 0},
        {"MinCncts", 'N', 5, 0},     {"MaxCncts", 'N', 5, 0},   {"Port", 'C', 32, 0},
        {"ConnOptns", 'C', 255, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

struct CMessageLogDesc {
    static constexpr char kTableName[] = "MSGLOG";
    enum Column { idRecord, LogDate, LogLevel, Message, ErrorNum, DBName, UserName, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {
        {"idRecord", 'N', 10, 0}, {"LogDate", 'T', 8, 0},   {"LogLevel", 'N', 1, 0},
        {"Message", 'C', 255, 0}, {"ErrorNum", 'N', 10, 0}, {"DBName", 'C', 255, 0},
        {"UserName", 'C', 65, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

struct CServerUsersDesc {
    static constexpr char kTableName[] = "SERVUSER";
    static constexpr int32_t kMinimumLength = 32;
    static constexpr int32_t kUserNameStrength = 11;
    static constexpr int32_t kPasswordStrength = 13;
    enum Column { idRecord, UserName, Password, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {
        {"idRecord", 'N', 10, 0}, {"UserName", 'C', 89, 0}, {"Password", 'C', 89, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tUserName", "UserName", true}};
};

struct CMailMessageDesc {
    static constexpr char kTableName[] = "MAILMSG";
    enum Column {
        idRecord,
        dateSent,
        SenderAddr,
        SenderName,
        Subject,
        BodyText,
        MsgPerRecp,
        dateLstTry,
        NumOfTries,
        MsgHTML,
        kColumnCount
    };
    static constexpr CTableColumnDesc kColumns[] = {
        {"idRecord", 'N', 10, 0},   {"dateSent", 'T', 8, 0},   {"SenderAddr", 'C', 63, 0},
        {"SenderName", 'C', 63, 0}, {"Subject", 'C', 255, 0},  {"BodyText", 'M', 10, 0},
        {"MsgPerRecp", 'L', 1, 0},  {"dateLstTry", 'T', 8, 0}, {"NumOfTries", 'N', 5, 0},
        {"MsgHTML", 'L', 1, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

struct CMailRecipientDesc {
    static constexpr char kTableName[] = "MAILRECP";
    enum Column {
        idRecord,
        idMailMsg,
        Name,
        Address,
        AddrType,
        RecipType,
        CldNotSend,
        kColumnCount
    };
    enum Tag { tRecordId, tMailMsg };
    static constexpr CTableColumnDesc kColumns[] = {
        {"idRecord", 'N', 10, 0}, {"idMailMsg", 'N', 10, 0}, {"Name", 'C', 63, 0},
        {"Address", 'C', 63, 0},  {"AddrType", 'N', 2, 0},   {"RecipType", 'N', 1, 0},
        {"CldNotSend", 'L', 1, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tMailMsg", "idMailMsg", false}};
};

// On the current NBDBS row.
class CNBProjectDefinitionsTblGeneric {
public:
    virtual ~CNBProjectDefinitionsTblGeneric() = default;
    virtual bool SetListOrder(int32_t order) = 0;
    virtual int16_t GetListOrder() = 0;
    virtual bool GetCompactOnce() = 0;
    virtual bool SetCompactOnce(bool flag) = 0;
    virtual const char* GetStrProjectName(CNBString& target) = 0;
    virtual const char* GetDbPath(CNBString& target) = 0;
    virtual int16_t GetProjectType() = 0;
    virtual int32_t GetRDMSConnectionID() = 0;
    virtual const char* GetProjectUUID(CNBString& target) = 0;
};

class CServerLogTblGeneric {
public:
    virtual ~CServerLogTblGeneric() = default;
    // Of the current row.
    virtual int16_t GetLogLevel() = 0;
    virtual bool GetLogDate(CHVBaseDateTime& target) = 0;
    // Appends one entry; when (none or unset) stamps the current time. The
    // connection serves the relational twin. recordId: the new id, -1 when
    // the append failed, unchanged when no id was free.
    virtual bool AddLogMessage(int32_t& recordId, int32_t kind, const char* text,
                               int32_t errorNumber, const char* databaseName, const char* userName,
                               const CHVBaseDateTime* when, CDbConnection* connection) = 0;
    // Marks every row deleted; a pack removes them.
    virtual bool ClearLog() = 0;
    // Deletes every entry at or before the date and time.
    virtual bool ClearLogByDate(const CHVBaseDateTime& when) = 0;
    // The live rows' ids in the order a walk from the top visits them, when
    // the table can list them without reading whole rows; false: walk.
    virtual bool ListLiveRecordIds(std::vector<int32_t>& /*ids*/) { return false; }
    // Appends that nobody reads before EndBulkAppend (an upgrade filling the
    // database it builds aside): the native table writes them unlogged and
    // syncs them once at the end. False: not taken, the appends go as ever.
    virtual bool BeginBulkAppend() { return false; }
    // False when the appends could not be made durable.
    virtual bool EndBulkAppend() { return true; }
};

// On the current MAILMSG row.
class CMailMessageTblGeneric {
public:
    virtual ~CMailMessageTblGeneric() = default;
    virtual bool SetNumberOfTries(int16_t tries) = 0;
    virtual bool SetLastTryDate(const CHVBaseDateTime& when) = 0;
};

// On the current MAILRECP row.
class CMailRecipientTblGeneric {
public:
    virtual ~CMailRecipientTblGeneric() = default;
    virtual bool SetCouldNotSend(bool flag) = 0;
};

class CNBProjectDefinitionsTblMgr : public CTypedTblMgr<CNBProjectDefinitionsTblGeneric> {
public:
    using T = CNBProjectDefinitionsTblGeneric;
    bool SetListOrder(int32_t order) {
        NoteChange();
        return ForwardTyped("CNBProjectDefinitionsTblMgr::SetListOrder", false, &T::SetListOrder,
                            order);
    }
    int16_t GetListOrder() {
        return ForwardTyped("CNBProjectDefinitionsTblMgr::GetListOrder", int16_t{0},
                            &T::GetListOrder);
    }
    bool GetCompactOnce() {
        return ForwardTyped("CNBProjectDefinitionsTblMgr::GetCompactOnce", false,
                            &T::GetCompactOnce);
    }
    bool SetCompactOnce(bool flag) {
        NoteChange();
        return ForwardTyped("CNBProjectDefinitionsTblMgr::SetCompactOnce", false,
                            &T::SetCompactOnce, flag);
    }
    const char* GetStrProjectName(CNBString& target) {
        return ForwardTyped("CNBProjectDefinitionsTblMgr::GetStrProjectName",
                            static_cast<const char*>(""), &T::GetStrProjectName, target);
    }
    const char* GetDbPath(CNBString& target) {
        return ForwardTyped("CNBProjectDefinitionsTblMgr::GetDbPath", static_cast<const char*>(""),
                            &T::GetDbPath, target);
    }
    int16_t GetProjectType() {
        return ForwardTyped("CNBProjectDefinitionsTblMgr::GetProjectType", int16_t{0},
                            &T::GetProjectType);
    }
    int32_t GetRDMSConnectionID() {
        return ForwardTyped("CNBProjectDefinitionsTblMgr::GetRDMSConnectionID", int32_t{0},
                            &T::GetRDMSConnectionID);
    }
    const char* GetProjectUUID(CNBString& target) {
        return ForwardTyped("CNBProjectDefinitionsTblMgr::GetProjectUUID",
                            static_cast<const char*>(""), &T::GetProjectUUID, target);
    }
};

class CServerLogTblMgr : public CTypedTblMgr<CServerLogTblGeneric> {
public:
    using T = CServerLogTblGeneric;
    int16_t GetLogLevel() {
        return ForwardTyped("CServerLogTblMgr::GetLogLevel", int16_t{0}, &T::GetLogLevel);
    }
    bool GetLogDate(CHVBaseDateTime& target) {
        return ForwardTyped("CServerLogTblMgr::GetLogDate", false, &T::GetLogDate, target);
    }
    bool AddLogMessage(int32_t& recordId, int32_t kind, const char* text, int32_t errorNumber,
                       const char* databaseName, const char* userName, const CHVBaseDateTime* when,
                       CDbConnection* connection) {
        return ForwardTyped("CServerLogTblMgr::AddLogMessage", false, [&](T& table) {
            return table.AddLogMessage(recordId, kind, text, errorNumber, databaseName, userName,
                                       when, connection);
        });
    }
    bool ClearLog() { return ForwardTyped("CServerLogTblMgr::ClearLog", false, &T::ClearLog); }
    bool ClearLogByDate(const CHVBaseDateTime& when) {
        return ForwardTyped("CServerLogTblMgr::ClearLogByDate", false, &T::ClearLogByDate, when);
    }
    bool ListLiveRecordIds(std::vector<int32_t>& ids) {
        return ForwardTyped("CServerLogTblMgr::ListLiveRecordIds", false, &T::ListLiveRecordIds,
                            ids);
    }
    bool BeginBulkAppend() {
        return ForwardTyped("CServerLogTblMgr::BeginBulkAppend", false, &T::BeginBulkAppend);
    }
    bool EndBulkAppend() {
        return ForwardTyped("CServerLogTblMgr::EndBulkAppend", false, &T::EndBulkAppend);
    }
};

class CMailMessageTblMgr : public CTypedTblMgr<CMailMessageTblGeneric> {
public:
    bool SetNumberOfTries(int16_t tries) {
        return ForwardTyped("CMailMessageTblMgr::SetNumberOfTries", false,
                            &CMailMessageTblGeneric::SetNumberOfTries, tries);
    }
    bool SetLastTryDate(const CHVBaseDateTime& when) {
        return ForwardTyped("CMailMessageTblMgr::SetLastTryDate", false,
                            &CMailMessageTblGeneric::SetLastTryDate, when);
    }
};

class CMailRecipientTblMgr : public CTypedTblMgr<CMailRecipientTblGeneric> {
public:
    bool SetCouldNotSend(bool flag) {
        return ForwardTyped("CMailRecipientTblMgr::SetCouldNotSend", false,
                            &CMailRecipientTblGeneric::SetCouldNotSend, flag);
    }
};
