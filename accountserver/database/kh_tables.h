#pragma once
// The account server's tables: their descriptions (both back ends read
// them), the interfaces of the operations only they have, and their
// managers.
//
//     CKHUserTblMgr users;                 // given its table by CKeyholmDB
//     users.SeekByRecordID(id, found);
//     if (found && !users.GetIsUserDeleted()) users.SetIsUserDeleted(true);
//
// The login names, passwords and LDAP account data are sealed with the
// strength their description names; a text whose sealed form is wider than
// its column fails the write, never cut.

#include <cstdint>

#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "serverbase/tables/table_desc.h"
#include "serverbase/tables/tbl_mgr.h"

class CDbConnection;
class CKHDbOptions;

// Shared by the login-name and the password columns.
inline constexpr int32_t kKHScrambleMinimumLength = 32;
inline constexpr int32_t kKHLoginNameStrength = 6;
inline constexpr int32_t kKHUserPasswordStrength = 7;

struct CKHUserDesc {
    static constexpr char kTableName[] = "KHUSER";
    static constexpr int32_t kMaxNotesLength = 4000;
    enum Column {
        idRecord,
        FirstName,
        LastName,
        LoginName,
        Password,
        dateLogout,
        Notes,
        Company,
        Address,
        IsCustomer,
        LDAPSrvID,
        CommDenied,
        IsDisabled,
        dtPwdChg,
        PwdMustChg,
        IsDeleted,
        dateModify,
        CanChngPwd,
        kColumnCount
    };
    static constexpr CTableColumnDesc kColumns[] = {
        {"idRecord", 'N', 10, 0},  {"FirstName", 'C', 32, 0}, {"LastName", 'C', 32, 0},
        {"LoginName", 'C', 89, 0}, {"Password", 'C', 89, 0},  {"dateLogout", 'T', 8, 0},
        {"Notes", 'M', 10, 0},     {"Company", 'C', 63, 0},   {"Address", 'C', 255, 0},
        {"IsCustomer", 'L', 1, 0}, {"LDAPSrvID", 'N', 10, 0}, {"CommDenied", 'C', 255, 0},
        {"IsDisabled", 'L', 1, 0}, {"dtPwdChg", 'T', 8, 0},   {"PwdMustChg", 'L', 1, 0},
        {"IsDeleted", 'L', 1, 0},  {"dateModify", 'T', 8, 0}, {"CanChngPwd", 'L', 1, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

struct CKHPhoneEmailTypeDesc {
    static constexpr char kTableName[] = "PHONEEMAILTYPE";
    enum Column { idRecord, Type, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {{"idRecord", 'N', 10, 0}, {"Type", 'N', 10, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

// The four tables of a user's lists find their rows by the user's id.
inline constexpr char kKHUserIdTag[] = "tUserRecId";

struct CKHPhoneNumberDesc {
    static constexpr char kTableName[] = "PHONENUM";
    enum Column { idRecord, UserID, TypeID, Number, kColumnCount };
    static constexpr int32_t kTextColumn = Number;
    static constexpr CTableColumnDesc kColumns[] = {{"idRecord", 'N', 10, 0},
                                                    {"UserID", 'N', 10, 0},
                                                    {"TypeID", 'N', 10, 0},
                                                    {"Number", 'C', 63, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {kKHUserIdTag, "UserID"}};
};

struct CKHEmailDesc {
    static constexpr char kTableName[] = "EMAIL";
    enum Column { idRecord, UserID, TypeID, Address, kColumnCount };
    static constexpr int32_t kTextColumn = Address;
    static constexpr CTableColumnDesc kColumns[] = {{"idRecord", 'N', 10, 0},
                                                    {"UserID", 'N', 10, 0},
                                                    {"TypeID", 'N', 10, 0},
                                                    {"Address", 'C', 63, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {kKHUserIdTag, "UserID"}};
};

struct CKHOldPasswordDesc {
    static constexpr char kTableName[] = "OLDPASSWORD";
    static constexpr int32_t kPasswordStrength = 8;
    enum Column { idRecord, UserID, Password, dtLastUsed, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {{"idRecord", 'N', 10, 0},
                                                    {"UserID", 'N', 10, 0},
                                                    {"Password", 'C', 89, 0},
                                                    {"dtLastUsed", 'T', 8, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {kKHUserIdTag, "UserID"}};
};

struct CKHOldUsernameDesc {
    static constexpr char kTableName[] = "OLDUSERNAME";
    enum Column { idRecord, UserID, Username, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {
        {"idRecord", 'N', 10, 0}, {"UserID", 'N', 10, 0}, {"Username", 'C', 89, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {kKHUserIdTag, "UserID"}};
};

struct CKHMessageLogDesc {
    static constexpr char kTableName[] = "MSGLOG";
    enum Column { idRecord, LogDate, LogLevel, Message, ErrorNum, UserName, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {
        {"idRecord", 'N', 10, 0}, {"LogDate", 'T', 8, 0},   {"LogLevel", 'N', 1, 0},
        {"Message", 'C', 255, 0}, {"ErrorNum", 'N', 10, 0}, {"UserName", 'C', 65, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

// "Secure" came later than the other columns: a file without it still opens,
// reads false and is written without it.
struct CKHLDAPServerDesc {
    static constexpr char kTableName[] = "KHLDAPSERVER";
    static constexpr int32_t kUserNameStrength = 9;
    static constexpr int32_t kUserDNStrength = 10;
    enum Column {
        idRecord,
        UOrder,
        Disabled,
        Name,
        Base,
        Host,
        Port,
        BkHost,
        BkPort,
        AnonLogin,
        Username,
        UserDN,
        Password,
        IsAD,
        AttrUName,
        AttrEmail,
        Secure,
        kColumnCount
    };
    static constexpr int32_t kOptionalColumn = Secure;
    static constexpr CTableColumnDesc kColumns[] = {
        {"idRecord", 'N', 10, 0},  {"UOrder", 'N', 10, 0},   {"Disabled", 'L', 1, 0},
        {"Name", 'C', 64, 0},      {"Base", 'C', 255, 0},    {"Host", 'C', 128, 0},
        {"Port", 'N', 10, 0},      {"BkHost", 'C', 128, 0},  {"BkPort", 'N', 10, 0},
        {"AnonLogin", 'L', 1, 0},  {"Username", 'C', 89, 0}, {"UserDN", 'C', 255, 0},
        {"Password", 'C', 89, 0},  {"IsAD", 'L', 1, 0},      {"AttrUName", 'C', 64, 0},
        {"AttrEmail", 'C', 64, 0}, {"Secure", 'L', 1, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

struct CKHDbOptionsDesc {
    static constexpr char kTableName[] = "SERVOPTN";
    static constexpr int32_t kCommPasswordMinimumLength = 90;
    static constexpr int32_t kCommPasswordStrength = 12;
    enum Column { idRecord, OptDesc, OptValue, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {
        {"idRecord", 'N', 10, 0}, {"OptDesc", 'C', 32, 0}, {"OptValue", 'C', 255, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

// ---- Interfaces -------------------------------------------------------------

// On the current KHUSER row.
class CKHUserTblGeneric {
public:
    virtual ~CKHUserTblGeneric() = default;
    virtual bool SetLastLogoutDateTime(const CHVBaseDateTime& when) = 0;
    virtual bool SetLastModifyDateTime(const CHVBaseDateTime& when) = 0;
    virtual bool SetIsUserDeleted(bool deleted) = 0;
    virtual bool GetIsUserDeleted() = 0;
    // Whether a live row holds both texts (ignoring case once unsealed);
    // moves the table's position.
    virtual bool FindLoginAndPassword(const char* loginName, const char* password) = 0;
};

class CTblWUserIDTblGeneric {
public:
    virtual ~CTblWUserIDTblGeneric() = default;
    // UserID of the current row; -1 without one.
    virtual int32_t GetUserID() = 0;
};

class CKHOldUsernameTblGeneric : public CTblWUserIDTblGeneric {
public:
    // The first live row whose name equals the text ignoring case: its
    // record id (not the user's) and true; else recordId stays -1.
    virtual bool FindOldUsername(const char* name, int32_t& recordId) = 0;
    // The current row's name, unsealed; empty without a row.
    virtual const char* GetOldUsername(CNBString& target) = 0;
};

class CKHMessageLogTblGeneric {
public:
    virtual ~CKHMessageLogTblGeneric() = default;
    virtual CHVBaseDateTime& GetLogDateTime(CHVBaseDateTime& target) = 0;
    // Marks every row deleted; a pack removes them.
    virtual void ClearLog() = 0;
    // Appends one entry stamped when (now when none or unset). recordId:
    // the new id, -1 when the append failed, unchanged when no id was free.
    // The connection serves the relational twin.
    virtual bool AddLogMessage(int32_t* recordId, int16_t level, const char* text,
                               int32_t errorNumber, const char* userName,
                               const CHVBaseDateTime* when, CDbConnection* connection) = 0;
    virtual int16_t GetLevel() = 0;
};

class CKHDbOptionsTblGeneric {
public:
    virtual ~CKHDbOptionsTblGeneric() = default;
    // A missing row gives its default; always true.
    virtual bool ReadDbOptions(CKHDbOptions& options) = 0;
    // Every row is written; true when all were.
    virtual bool SaveDbOptions(const CKHDbOptions& options) = 0;
};

// ---- Managers ---------------------------------------------------------------

class CKHUserTblMgr : public CTypedTblMgr<CKHUserTblGeneric> {
public:
    using T = CKHUserTblGeneric;
    bool SetLastLogoutDateTime(const CHVBaseDateTime& when) {
        return ForwardTyped("CKHUserTblMgr::SetLastLogoutDateTime", false,
                            &T::SetLastLogoutDateTime, when);
    }
    bool SetLastModifyDateTime(const CHVBaseDateTime& when) {
        return ForwardTyped("CKHUserTblMgr::SetLastModifyDateTime", false,
                            &T::SetLastModifyDateTime, when);
    }
    bool SetIsUserDeleted(bool deleted) {
        return ForwardTyped("CKHUserTblMgr::SetIsUserDeleted", false, &T::SetIsUserDeleted,
                            deleted);
    }
    bool GetIsUserDeleted() {
        return ForwardTyped("CKHUserTblMgr::GetIsUserDeleted", false, &T::GetIsUserDeleted);
    }
    bool FindLoginAndPassword(const char* loginName, const char* password) {
        return ForwardTyped("CKHUserTblMgr::FindLoginAndPassword", false, &T::FindLoginAndPassword,
                            loginName, password);
    }
};

// The typed manager of a table with user rows; CKHOldUsernameTblMgr sees the
// same table through a second interface.
template <class Interface = CTblWUserIDTblGeneric>
class CTblWUserIDTblMgrOf : public CTypedTblMgr<Interface> {
public:
    int32_t GetUserID() {
        return this->ForwardTyped("CTblWUserIDTblMgr::GetUserID", int32_t{-1},
                                  &CTblWUserIDTblGeneric::GetUserID);
    }
};

class CTblWUserIDTblMgr : public CTblWUserIDTblMgrOf<> {};

class CKHOldUsernameTblMgr : public CTblWUserIDTblMgrOf<CKHOldUsernameTblGeneric> {
public:
    using T = CKHOldUsernameTblGeneric;
    bool FindOldUsername(const char* name, int32_t& recordId) {
        return ForwardTyped("CKHOldUsernameTblMgr::FindOldUsername", false, &T::FindOldUsername,
                            name, recordId);
    }
    // Without a table the target is left as it was.
    const char* GetOldUsername(CNBString& target) {
        return ForwardTyped("CKHOldUsernameTblMgr::GetOldUsername",
                            static_cast<const char*>(nullptr), &T::GetOldUsername, target);
    }
};

class CKHMessageLogTblMgr : public CTypedTblMgr<CKHMessageLogTblGeneric> {
public:
    using T = CKHMessageLogTblGeneric;
    // Without a table the date comes back as it was.
    CHVBaseDateTime& GetLogDateTime(CHVBaseDateTime& target) {
        CHVBaseDateTime* result = ForwardTyped(
            "CKHMessageLogTblMgr::GetLogDateTime", &target,
            [](T& table, CHVBaseDateTime& date) { return &table.GetLogDateTime(date); }, target);
        return *result;
    }
    void ClearLog() {
        ForwardTyped("CKHMessageLogTblMgr::ClearLog", false, [](T& table) {
            table.ClearLog();
            return true;
        });
    }
    bool AddLogMessage(int32_t* recordId, int16_t level, const char* text, int32_t errorNumber,
                       const char* userName, const CHVBaseDateTime* when,
                       CDbConnection* connection) {
        return ForwardTyped("CKHMessageLogTblMgr::AddLogMessage", false, [&](T& table) {
            return table.AddLogMessage(recordId, level, text, errorNumber, userName, when,
                                       connection);
        });
    }
    int16_t GetLevel() {
        return ForwardTyped("CKHMessageLogTblMgr::GetLevel", int16_t{0}, &T::GetLevel);
    }
};

class CKHDbOptionsTblMgr : public CTypedTblMgr<CKHDbOptionsTblGeneric> {
public:
    using T = CKHDbOptionsTblGeneric;
    bool ReadDbOptions(CKHDbOptions& options) {
        return ForwardTyped("CKHDbOptionsTblMgr::ReadDbOptions", false, &T::ReadDbOptions, options);
    }
    bool SaveDbOptions(const CKHDbOptions& options) {
        return ForwardTyped("CKHDbOptionsTblMgr::SaveDbOptions", false, &T::SaveDbOptions, options);
    }
};
