#pragma once
// The account tables on the native engine (kh_tables.h), each over the
// member list it shares with its relational twin (kh_columns.h). MSGLOG's
// writes stay out of any transaction of its connection, so the entry that
// explains a failure survives that failure's rollback.

#include <cstdint>

#include "accountserver/database/kh_columns.h"
#include "accountserver/database/kh_options_columns.h"
#include "accountserver/database/kh_tables.h"
#include "serverbase/codebase/cb_options_tables.h"
#include "serverbase/codebase/cb_row_archive.h"

class CCbDbTblKHUser : public CCbDbTblRows<CKHUserDesc, CHVUser, CCbDbTblKHUser>,
                       public CKHUserTblGeneric,
                       public CKHUserColumns {
public:
    using D = CKHUserDesc;

    // A conversion also writes the record's last logout.
    bool WriteEachField(CItemWithDBRecordId* record, int32_t context1, int32_t context2) override;
    using CCbDbTblRows::WriteEachField;

    bool SetLastLogoutDateTime(const CHVBaseDateTime& when) override;
    bool SetLastModifyDateTime(const CHVBaseDateTime& when) override;
    bool SetIsUserDeleted(bool deleted) override;
    bool GetIsUserDeleted() override;
    bool FindLoginAndPassword(const char* loginName, const char* password) override;
};

// No record goes with the type table: a write stores only the record id.
class CCbDbTblKHPhoneEmailType : public CCbDbTblOf<CKHPhoneEmailTypeDesc> {
public:
    bool WriteEachField(CItemWithDBRecordId*, int32_t) override { return true; }
    bool WriteEachField(CItemWithDBRecordId*, int32_t, int32_t) override { return true; }
    bool ReadEachField(CItemWithDBRecordId*) override { return false; }
};

// GetUserID for the four tables of a user's lists.
template <class D, class R, class Table, class Interface = CTblWUserIDTblGeneric>
class CCbDbTblKHUserRows : public CCbDbTblRows<D, R, Table>, public Interface {
public:
    int32_t GetUserID() override {
        return this->OnCurrentRow(int32_t{-1}, [&] { return this->Column(D::UserID).GetLong(); });
    }
};

class CCbDbTblKHPhoneNumber
    : public CCbDbTblKHUserRows<CKHPhoneNumberDesc, CPhoneNumber, CCbDbTblKHPhoneNumber>,
      public CKHContactColumns<CKHPhoneNumberDesc, CPhoneNumber> {};

class CCbDbTblKHEmail : public CCbDbTblKHUserRows<CKHEmailDesc, CEmail, CCbDbTblKHEmail>,
                        public CKHContactColumns<CKHEmailDesc, CEmail> {};

class CCbDbTblKHOldPassword
    : public CCbDbTblKHUserRows<CKHOldPasswordDesc, COldPassword, CCbDbTblKHOldPassword>,
      public CKHOldPasswordColumns {};

class CCbDbTblKHOldUsername
    : public CCbDbTblKHUserRows<CKHOldUsernameDesc, CHVOldUsername, CCbDbTblKHOldUsername,
                                CKHOldUsernameTblGeneric>,
      public CKHOldUsernameColumns {
public:
    bool FindOldUsername(const char* name, int32_t& recordId) override;
    const char* GetOldUsername(CNBString& target) override;
};

class CCbDbTblKHMessageLog
    : public CCbDbTblRows<CKHMessageLogDesc, CKHLogMessage, CCbDbTblKHMessageLog>,
      public CKHMessageLogTblGeneric,
      public CKHMessageLogColumns {
public:
    using D = CKHMessageLogDesc;

    bool InitializeNextAvailableValues() override;
    CHVBaseDateTime& GetLogDateTime(CHVBaseDateTime& target) override;
    void ClearLog() override;
    bool AddLogMessage(int32_t* recordId, int16_t level, const char* text, int32_t errorNumber,
                       const char* userName, const CHVBaseDateTime* when,
                       CDbConnection* connection) override;
    int16_t GetLevel() override;
};

class CCbDbTblKHLDAPServer
    : public CCbDbTblRows<CKHLDAPServerDesc, CHVLDAPServer, CCbDbTblKHLDAPServer>,
      public CKHLDAPServerColumns {
public:
    using D = CKHLDAPServerDesc;

    // Every column but "Secure" must be there.
    bool BindFields() override;
    bool WriteEachField(CItemWithDBRecordId* record, int32_t context1, int32_t context2) override;
    using CCbDbTblRows::WriteEachField;
    bool ReadEachField(CItemWithDBRecordId* record) override;

private:
    bool HasSecureColumn();
};

class CCbDbTblKHDbOptions : public CCbDbTblOptionsGeneric,
                            public CKHDbOptionsColumns<CCbDbTblKHDbOptions> {
public:
    CCbDbTblKHDbOptions() : CCbDbTblOptionsGeneric(kDesc) {}
    void InsertDefaultRecords() override { InsertKHDbOptionDefaults(); }
    static constexpr CTableDesc kDesc = MakeTableDesc<CKHDbOptionsDesc>();
};
