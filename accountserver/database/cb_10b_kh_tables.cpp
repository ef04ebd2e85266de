#include "accountserver/database/cb_10b_kh_tables.h"

#include "accountserver/database/kh_tables.h"
#include "accountserver/protocol/kh_log_message.h"
#include "common/crypto/scramble.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/users/hv_user.h"

namespace nb_cb_10b_kh_tables {

using nbcb::FIELD4INFO;
using nbcb::TAG4INFO;

constexpr int16_t kUnique = -340;

constexpr FIELD4INFO kUserFields[] = {
    {"idRecord", 'N', 10, 0, 0},  {"FirstName", 'C', 32, 0, 0}, {"LastName", 'C', 32, 0, 0},
    {"LoginName", 'C', 89, 0, 0}, {"Password", 'C', 89, 0, 0},  {"dateLogout", 'T', 8, 0, 0},
    {"Notes", 'M', 10, 0, 0},     {"Company", 'C', 63, 0, 0},   {"Address", 'C', 255, 0, 0},
    {"IsCustomer", 'L', 1, 0, 0}, {"IsLDAP", 'L', 1, 0, 0},     {"CommDenied", 'C', 255, 0, 0},
    {"IsDisabled", 'L', 1, 0, 0}, {"dtPwdChg", 'T', 8, 0, 0},   {"PwdMustChg", 'L', 1, 0, 0},
    {nullptr, 0, 0, 0, 0}};

constexpr FIELD4INFO kMessageLogFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"LogDate", 'T', 8, 0, 0},   {"Level", 'N', 1, 0, 0},
    {"Message", 'C', 255, 0, 0}, {"ErrorNum", 'N', 10, 0, 0}, {"UserName", 'C', 65, 0, 0},
    {nullptr, 0, 0, 0, 0}};

constexpr FIELD4INFO kPhoneEmailTypeFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"Type", 'N', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};

constexpr FIELD4INFO kPhoneNumberFields[] = {{"idRecord", 'N', 10, 0, 0},
                                             {"UserID", 'N', 10, 0, 0},
                                             {"TypeID", 'N', 10, 0, 0},
                                             {"Number", 'C', 63, 0, 0},
                                             {nullptr, 0, 0, 0, 0}};

constexpr FIELD4INFO kEmailFields[] = {{"idRecord", 'N', 10, 0, 0},
                                       {"UserID", 'N', 10, 0, 0},
                                       {"TypeID", 'N', 10, 0, 0},
                                       {"Address", 'C', 63, 0, 0},
                                       {nullptr, 0, 0, 0, 0}};

constexpr FIELD4INFO kOldPasswordFields[] = {{"idRecord", 'N', 10, 0, 0},
                                             {"UserID", 'N', 10, 0, 0},
                                             {"Password", 'C', 89, 0, 0},
                                             {"dtLastUsed", 'T', 8, 0, 0},
                                             {nullptr, 0, 0, 0, 0}};

constexpr TAG4INFO kRecordIdTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                      {nullptr, nullptr, nullptr, 0, 0}};
constexpr TAG4INFO kUserRowTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                     {"tUserRecId", "UserID", nullptr, 0, 0},
                                     {nullptr, nullptr, nullptr, 0, 0}};

// SERVOPTN kept its layout.
struct C10bDbOptionsDesc {
    static constexpr char kTableName[] = "SERVOPTN";
    enum Column { idRecord, OptDesc, OptValue, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {
        {"idRecord", 'N', 10, 0}, {"OptDesc", 'C', 32, 0}, {"OptValue", 'C', 255, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};
constexpr CTableDesc kDbOptionsDesc = MakeTableDesc<C10bDbOptionsDesc>();

// The clear text of a sealed field, through the same opening as the current
// table's column; false (empty) when it was sealed under another key.
bool OpenSecret(CNBField4& field, int32_t strength, CNBString& target) {
    CNBString stored;
    field.GetString(stored);
    return UnscrambleText(stored.GetText(), target, strength);
}

}  // namespace nb_cb_10b_kh_tables

using namespace nb_cb_10b_kh_tables;

// KHUSER

bool CCbDb10bTblKHUser::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "KHUSER", kUserFields, kRecordIdTags);
}

bool CCbDb10bTblKHUser::BindFields() {
    bool ok = BindField(m_fldFirstName, "FirstName");
    ok = BindField(m_fldLastName, "LastName") && ok;
    ok = BindField(m_fldLoginName, "LoginName") && ok;
    ok = BindField(m_fldPassword, "Password") && ok;
    ok = BindField(m_fldDateLogout, "dateLogout") && ok;
    ok = BindMemoField(m_fldNotes, "Notes") && ok;
    ok = BindField(m_fldCompany, "Company") && ok;
    ok = BindField(m_fldAddress, "Address") && ok;
    ok = BindField(m_fldIsCustomer, "IsCustomer") && ok;
    ok = BindField(m_fldIsLDAP, "IsLDAP") && ok;
    ok = BindField(m_fldCommDenied, "CommDenied") && ok;
    ok = BindField(m_fldIsDisabled, "IsDisabled") && ok;
    ok = BindField(m_fldPwdChanged, "dtPwdChg") && ok;
    return BindField(m_fldPwdMustChange, "PwdMustChg") && ok;
}

bool CCbDb10bTblKHUser::ReadUserRecord(CHVUser* user) {
    m_nUnreadableSecrets = 0;
    if (user == nullptr) {
        return false;
    }
    CNBString text;
    user->SetRecordID(GetRecordID());
    user->SetFirstName(ReadText(m_fldFirstName, text));
    user->SetLastName(ReadText(m_fldLastName, text));
    if (!OpenSecret(m_fldLoginName, kKHLoginNameStrength, text)) {
        m_nUnreadableSecrets |= kUnreadableLoginName;
    }
    user->SetLoginName(text.GetText());
    if (!OpenSecret(m_fldPassword, kKHUserPasswordStrength, text)) {
        m_nUnreadableSecrets |= kUnreadablePassword;
    }
    user->SetPassword(text.GetText());
    user->SetCompany(ReadText(m_fldCompany, text));
    user->SetAddress(ReadText(m_fldAddress, text));
    user->SetNotes(ReadMemo(m_fldNotes, text));
    user->SetCustomer(m_fldIsCustomer.GetLogical());
    CHVDateTime when;
    m_fldDateLogout.GetDateTime(when);
    user->SetLastLogout(when);
    user->SetEnabled(!m_fldIsDisabled.GetLogical());
    user->SetCommandsDenied(ReadText(m_fldCommDenied, text));
    CHVDateTime changed;
    m_fldPwdChanged.GetDateTime(changed);
    user->SetPasswordChanged(changed);
    user->SetMustChangePassword(m_fldPwdMustChange.GetLogical());
    // IsLDAP is bound but not carried over: no upgraded user keeps an LDAP
    // association, since 1.0b had no LDAP servers to point at.
    user->SetLdapServerId(-1);
    return true;
}

// MSGLOG

bool CCbDb10bTbKHMessageLog::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "MSGLOG", kMessageLogFields, kRecordIdTags);
}

bool CCbDb10bTbKHMessageLog::BindFields() {
    bool ok = BindField(m_fldLogDate, "LogDate");
    ok = BindField(m_fldLevel, "Level") && ok;
    ok = BindField(m_fldMessage, "Message") && ok;
    ok = BindField(m_fldErrorNum, "ErrorNum") && ok;
    return BindField(m_fldUserName, "UserName") && ok;
}

bool CCbDb10bTbKHMessageLog::ReadLogMessage(CKHLogMessage* message) {
    if (message == nullptr) {
        return false;
    }
    CNBString text;
    message->SetRecordID(GetRecordID());
    CHVDateTime when;
    m_fldLogDate.GetDateTime(when);
    message->SetLogDate(when);
    message->SetLevel(static_cast<int16_t>(m_fldLevel.GetLong()));
    message->SetText(ReadText(m_fldMessage, text));
    message->SetErrorNumber(m_fldErrorNum.GetLong());
    message->SetUserName(ReadText(m_fldUserName, text));
    return true;
}

// SERVOPTN

CCbDb10bTbKHDbOptions::CCbDb10bTbKHDbOptions() : CCbDbTblOptionsGeneric(kDbOptionsDesc) {}

bool CCbDb10bTbKHDbOptions::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblOptionsGeneric::Initialize(manager);
}

// PHONEEMAILTYPE

bool CCbDb10bTblKHPhoneEmailType::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "PHONEEMAILTYPE", kPhoneEmailTypeFields,
                                       kRecordIdTags);
}

bool CCbDb10bTblKHPhoneEmailType::BindFields() {
    return BindField(m_fldType, "Type");
}

// PHONENUM, EMAIL, OLDPASSWORD

bool CCbDb10bTblKHUserRows::BindFields() {
    const bool ok = BindField(m_fldUserID, "UserID");
    return BindTag(m_pTagUserRecId, "tUserRecId") && ok;
}

bool CCbDb10bTblKHPhoneNumber::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "PHONENUM", kPhoneNumberFields, kUserRowTags);
}

bool CCbDb10bTblKHEmail::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "EMAIL", kEmailFields, kUserRowTags);
}

bool CCbDb10bTblKHOldPassword::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "OLDPASSWORD", kOldPasswordFields, kUserRowTags);
}
