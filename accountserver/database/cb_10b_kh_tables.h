#pragma once
// The table classes of a "1.0b" native account database, bound to its
// layouts. Each reads its current row; nothing here writes. KHUSER has IsLDAP
// where the current table has LDAPSrvID and lacks IsDeleted, dateModify and
// CanChngPwd; MSGLOG calls its kind Level. The other five tables kept their
// layout and are copied as files, so their classes only bind.

#include <cstdint>

#include "serverbase/codebase/cb_options_tables.h"
#include "serverbase/legacy/conversion_tbl_generic.h"

class CHVUser;
class CKHLogMessage;

// KHUSER.
class CCbDb10bTblKHUser : public CCbDbConversionTblGeneric {
public:
    // Which sealed fields of the last row read did not open.
    enum : int32_t { kUnreadableLoginName = 1, kUnreadablePassword = 2 };

    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // The row at the current position; a sealed field that does not open is
    // left empty and marked in GetUnreadableSecrets. False only without a
    // user.
    bool ReadUserRecord(CHVUser* user);
    int32_t GetUnreadableSecrets() const { return m_nUnreadableSecrets; }

private:
    CNBField4 m_fldFirstName;
    CNBField4 m_fldLastName;
    CNBField4 m_fldLoginName;
    CNBField4 m_fldPassword;
    CNBField4 m_fldDateLogout;
    CNBField4Memo m_fldNotes;
    CNBField4 m_fldCompany;
    CNBField4 m_fldAddress;
    CNBField4 m_fldIsCustomer;
    CNBField4 m_fldIsLDAP;
    CNBField4 m_fldCommDenied;
    CNBField4 m_fldIsDisabled;
    CNBField4 m_fldPwdChanged;
    CNBField4 m_fldPwdMustChange;
    int32_t m_nUnreadableSecrets = 0;
};

// MSGLOG.
class CCbDb10bTbKHMessageLog : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // False only without a message.
    bool ReadLogMessage(CKHLogMessage* message);

private:
    CNBField4 m_fldLogDate;
    CNBField4 m_fldLevel;
    CNBField4 m_fldMessage;
    CNBField4 m_fldErrorNum;
    CNBField4 m_fldUserName;
};

// SERVOPTN.
class CCbDb10bTbKHDbOptions : public CCbDbTblOptionsGeneric {
public:
    CCbDb10bTbKHDbOptions();
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool CreateTable() override { return false; }
    void InsertDefaultRecords() override {}
};

// PHONEEMAILTYPE.
class CCbDb10bTblKHPhoneEmailType : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;

private:
    CNBField4 m_fldType;
};

// The three child tables of a user, sought by UserID on tUserRecId.
class CCbDb10bTblKHUserRows : public CCbDbConversionTblGeneric {
public:
    bool BindFields() override;
    nbcb::TAG4* GetUserRecIdTag() const { return m_pTagUserRecId; }

protected:
    CNBField4 m_fldUserID;
    nbcb::TAG4* m_pTagUserRecId = nullptr;
};

// PHONENUM.
class CCbDb10bTblKHPhoneNumber : public CCbDb10bTblKHUserRows {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
};

// EMAIL.
class CCbDb10bTblKHEmail : public CCbDb10bTblKHUserRows {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
};

// OLDPASSWORD.
class CCbDb10bTblKHOldPassword : public CCbDb10bTblKHUserRows {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
};
