#pragma once
// The account tables on an RDBMS (kh_tables.h), each over the member list it
// shares with its native twin (kh_columns.h), so a converted database reads
// back as its source. CKeyholmDB and CKHServerDbBuilder give them to their
// managers for a relational location:
//
//     auto* users = new CQtDbTblKHUser();
//     usersMgr.SetTableObject(std::unique_ptr<CTblGeneric>(users), 0, false);
//     usersMgr.Initialize(&connMgr);
//
// The tables come from the vendor's statement file (kKHServerDbStatementFile).
// MSGLOG's failed writes are not logged: a failing log write must not log
// again. An entry that must survive a rollback goes through AddLogMessage
// on a connection of its own.

#include <cstdint>
#include <functional>
#include <memory>

#include "accountserver/database/kh_columns.h"
#include "accountserver/database/kh_options_columns.h"
#include "accountserver/database/kh_tables.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/rdbms/qt_db_tbl_generic.h"
#include "serverbase/rdbms/qt_options_tables.h"
#include "serverbase/rdbms/qt_row_archive.h"

// In each vendor's folder beside the program (PostgreSQL/, Oracle/, SQLServer/).
inline constexpr char kKHServerDbStatementFile[] = "KHServerDB.sql";

// PHONENUM's number is "Num" in the relational schema.
struct CQtKHPhoneNumberDesc : CKHPhoneNumberDesc {
    static constexpr CTableColumnRename kRdbmsNames[] = {{Number, "Num"}};
};

class CQtDbTblKHUser : public CQtDbTblRows<CKHUserDesc, CHVUser, CQtDbTblKHUser>,
                       public CKHUserTblGeneric,
                       public CKHUserColumns {
public:
    using D = CKHUserDesc;
    static constexpr char kClassName[] = "CQtDbTblKHUser";

    // A conversion also writes the record's last logout. Empty notes are
    // stored as one blank, which the cursor's trimming reads back empty.
    void WriteColumns(CQtRowWriter<D>& writer, CHVUser& record);

    bool SetLastLogoutDateTime(const CHVBaseDateTime& when) override;
    bool SetLastModifyDateTime(const CHVBaseDateTime& when) override;
    bool SetIsUserDeleted(bool deleted) override;
    bool GetIsUserDeleted() override;
    bool FindLoginAndPassword(const char* loginName, const char* password) override;
};

// No record goes with the type table: a write stores nothing.
class CQtDbTblKHPhoneEmailType : public CQtDbTblGeneric {
public:
    CQtDbTblKHPhoneEmailType()
        : CQtDbTblGeneric(CKHPhoneEmailTypeDesc::kTableName, kTableKindGlobal) {}
    bool WriteEachField(CItemWithDBRecordId*, int32_t) override { return true; }
    bool WriteEachField(CItemWithDBRecordId*, int32_t, int32_t) override { return true; }
    bool WriteEachField(CItemWithDBRecordId*, int32_t, int32_t, int32_t) override { return true; }
    bool ReadEachField(CItemWithDBRecordId*) override { return false; }
};

// GetUserID for the four tables of a user's lists.
template <class D, class R, class Table, class Interface = CTblWUserIDTblGeneric>
class CQtDbTblKHUserRows : public CQtDbTblRows<D, R, Table>, public Interface {
public:
    int32_t GetUserID() override {
        return this->GuardOperation(Table::kClassName, "GetUserID", int32_t{-1}, [&] {
            return this->GetCurrentLong(QtColumnName<D>(D::UserID), -1);
        });
    }
};

class CQtDbTblKHPhoneNumber
    : public CQtDbTblKHUserRows<CQtKHPhoneNumberDesc, CPhoneNumber, CQtDbTblKHPhoneNumber>,
      public CKHContactColumns<CQtKHPhoneNumberDesc, CPhoneNumber> {
public:
    static constexpr char kClassName[] = "CQtDbTblKHPhoneNumber";
};

class CQtDbTblKHEmail : public CQtDbTblKHUserRows<CKHEmailDesc, CEmail, CQtDbTblKHEmail>,
                        public CKHContactColumns<CKHEmailDesc, CEmail> {
public:
    static constexpr char kClassName[] = "CQtDbTblKHEmail";
};

class CQtDbTblKHOldPassword
    : public CQtDbTblKHUserRows<CKHOldPasswordDesc, COldPassword, CQtDbTblKHOldPassword>,
      public CKHOldPasswordColumns {
public:
    static constexpr char kClassName[] = "CQtDbTblKHOldPassword";
};

class CQtDbTblKHOldUsername
    : public CQtDbTblKHUserRows<CKHOldUsernameDesc, CHVOldUsername, CQtDbTblKHOldUsername,
                                CKHOldUsernameTblGeneric>,
      public CKHOldUsernameColumns {
public:
    static constexpr char kClassName[] = "CQtDbTblKHOldUsername";

    bool FindOldUsername(const char* name, int32_t& recordId) override;
    const char* GetOldUsername(CNBString& target) override;
};

class CQtDbTblKHMessageLog
    : public CQtDbTblRows<CKHMessageLogDesc, CKHLogMessage, CQtDbTblKHMessageLog>,
      public CKHMessageLogTblGeneric,
      public CKHMessageLogColumns {
public:
    using D = CKHMessageLogDesc;
    static constexpr char kClassName[] = "CQtDbTblKHMessageLog";
    // The relational column is narrower than the native one.
    static constexpr int32_t kUserNameWidth = 63;

    // Opens the connection an entry goes through while a transaction is
    // open on the table's own, so that a rollback keeps it; null when none
    // can be had.
    using LogConnectionFactory = std::function<std::unique_ptr<CQtDbConnection>()>;

    CQtDbTblKHMessageLog() { SetLogWriteFailures(false); }
    ~CQtDbTblKHMessageLog() override;

    // Without one an entry joins the open transaction. The connection made
    // is kept for the next entries until a write on it fails.
    void SetLogConnectionFactory(LogConnectionFactory factory);

    // The error number keeps its sign; the user name is cut to the
    // narrower column.
    void WriteColumns(CQtRowWriter<D>& writer, CKHLogMessage& record);

    CHVBaseDateTime& GetLogDateTime(CHVBaseDateTime& target) override;
    // The rows are gone at once.
    void ClearLog() override;
    // With a connection the entry is written on it, then the table is back
    // on its own whatever happened.
    bool AddLogMessage(int32_t* recordId, int16_t level, const char* text, int32_t errorNumber,
                       const char* userName, const CHVBaseDateTime* when,
                       CDbConnection* connection) override;
    int16_t GetLevel() override;

private:
    // The kept log connection, opened on first need; null without a factory.
    CDbConnection* LogConnection();

    LogConnectionFactory m_logConnectionFactory;
    std::unique_ptr<CQtDbConnection> m_pLogConnection;
};

// "Secure" is optional here too: a table without the column reads false and
// is written without it.
class CQtDbTblKHLDAPServer
    : public CQtDbTblRows<CKHLDAPServerDesc, CHVLDAPServer, CQtDbTblKHLDAPServer>,
      public CKHLDAPServerColumns {
public:
    using D = CKHLDAPServerDesc;
    static constexpr char kClassName[] = "CQtDbTblKHLDAPServer";

    // A missing column reads as NULL, so false.
    template <class Ar>
    static void Columns(Ar& ar, CHVLDAPServer& r) {
        CKHLDAPServerColumns::Columns(ar, r);
        if constexpr (Ar::kReading) {
            bool secure = false;
            ar.Byte(D::kOptionalColumn, secure);
            r.SetSecure(secure);
        }
    }
    void WriteColumns(CQtRowWriter<D>& writer, CHVLDAPServer& record);

private:
    bool HasSecureColumn() const;
};

class CQtDbTblKHDbOptions : public CQtDbTblOptionsGeneric,
                            public CKHDbOptionsColumns<CQtDbTblKHDbOptions> {
public:
    static constexpr char kClassName[] = "CQtDbTblKHDbOptions";

    CQtDbTblKHDbOptions()
        : CQtDbTblOptionsGeneric(CKHDbOptionsDesc::kTableName, kTableKindGlobal) {}
    void InsertDefaultRecords() override { InsertKHDbOptionDefaults(); }
};
