#include "server/legacy/old_server_tables.h"

#include <variant>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/log_message.h"
#include "model/serverdb/server_db_options.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/tables/server_options_tables.h"

namespace nb_old_server_tables {

using nbcb::FIELD4INFO;
using nbcb::TAG4INFO;

constexpr int16_t kUnique = -340;

constexpr FIELD4INFO kNBDatabaseFields[] = {
    {"idRecord", 'N', 10, 0, 0},  {"DbDesc", 'C', 32, 0, 0}, {"DbPath", 'C', 255, 0, 0},
    {"ListOrder", 'N', 5, 0, 0},  {"Active", 'L', 1, 0, 0},  {"WebUser", 'L', 1, 0, 0},
    {"NativeUser", 'L', 1, 0, 0}, {"CompAlw", 'L', 1, 0, 0}, {"CompOnce", 'L', 1, 0, 0},
    {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kNBDatabaseTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                        {"tDbDesc", "DbDesc", nullptr, kUnique, 0},
                                        {"tListOrder", "ListOrder", nullptr, kUnique, 0},
                                        {nullptr, nullptr, nullptr, 0, 0}};

constexpr FIELD4INFO kServerUserFields[] = {{"idRecord", 'N', 10, 0, 0},
                                            {"UserName", 'C', 89, 0, 0},
                                            {"Password", 'C', 89, 0, 0},
                                            {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kServerUserTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                        {"tUserName", "UserName", nullptr, kUnique, 0},
                                        {nullptr, nullptr, nullptr, 0, 0}};

constexpr FIELD4INFO kMessageLogFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"LogDate", 'T', 8, 0, 0},   {"Level", 'N', 1, 0, 0},
    {"Message", 'C', 255, 0, 0}, {"ErrorNum", 'N', 10, 0, 0}, {"Database", 'C', 255, 0, 0},
    {"UserName", 'C', 65, 0, 0}, {nullptr, 0, 0, 0, 0}};

constexpr FIELD4INFO kMailRecipientFields[] = {
    {"idRecord", 'N', 10, 0, 0},  {"idMailMsg", 'N', 10, 0, 0}, {"Name", 'C', 63, 0, 0},
    {"Address", 'C', 63, 0, 0},   {"AddrType", 'N', 2, 0, 0},   {"RecipType", 'N', 1, 0, 0},
    {"CldNotSend", 'L', 1, 0, 0}, {nullptr, 0, 0, 0, 0}};
constexpr TAG4INFO kMailRecipientTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                           {"tMailMsg", "idMailMsg", nullptr, 0, 0},
                                           {nullptr, nullptr, nullptr, 0, 0}};

#define NB_OLD_MAILMSG_FIELDS                                                                    \
    {"idRecord", 'N', 10, 0, 0}, {"dateSent", 'T', 8, 0, 0}, {"SenderAddr", 'C', 63, 0, 0},      \
        {"SenderName", 'C', 63, 0, 0}, {"Subject", 'C', 255, 0, 0}, {"BodyText", 'M', 10, 0, 0}, \
        {"MsgPerRecp", 'L', 1, 0, 0}, {"dateLstTry", 'T', 8, 0, 0}, {                            \
        "NumOfTries", 'N', 5, 0, 0                                                               \
    }
constexpr FIELD4INFO kMailMessage20gFields[] = {NB_OLD_MAILMSG_FIELDS, {nullptr, 0, 0, 0, 0}};
constexpr FIELD4INFO kMailMessage60Fields[] = {
    NB_OLD_MAILMSG_FIELDS, {"MsgHTML", 'L', 1, 0, 0}, {nullptr, 0, 0, 0, 0}};
#undef NB_OLD_MAILMSG_FIELDS

// The record-id tag alone.
constexpr TAG4INFO kRecordIdTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                      {nullptr, nullptr, nullptr, 0, 0}};

// The options each generation reads; the others keep a new record's values.
constexpr int32_t k20gOptions[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                   13, 14, 15, 16, 17, 20, 22, 23, 24, 25, 30};
constexpr int32_t k60Options[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                  14, 15, 16, 17, 20, 22, 23, 24, 25, 28, 29, 30};
// Scrambled by the old server with a key this one does not have.
constexpr int32_t kOpaqueOptions[] = {23, 28};

bool IsOpaque(int32_t number) {
    for (int32_t opaque : kOpaqueOptions) {
        if (opaque == number) {
            return true;
        }
    }
    return false;
}

}  // namespace nb_old_server_tables

using namespace nb_old_server_tables;

// NBDBS

bool CCbDb60TblNBDatabase::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "NBDBS", kNBDatabaseFields, kNBDatabaseTags);
}

bool CCbDb60TblNBDatabase::BindFields() {
    bool ok = BindField(m_fldDbDesc, "DbDesc");
    ok = BindField(m_fldDbPath, "DbPath") && ok;
    ok = BindField(m_fldListOrder, "ListOrder") && ok;
    ok = BindField(m_fldActive, "Active") && ok;
    ok = BindField(m_fldWebUser, "WebUser") && ok;
    ok = BindField(m_fldNativeUser, "NativeUser") && ok;
    ok = BindField(m_fldCompAlw, "CompAlw") && ok;
    ok = BindField(m_fldCompOnce, "CompOnce") && ok;
    return BindTag(m_pTagListOrder, "tListOrder") && ok;
}

bool CCbDb60TblNBDatabase::ReadDbProject(CNBDbProject* project) {
    if (project == nullptr) {
        return false;
    }
    CNBString text;
    project->SetRecordID(GetRecordID());
    project->m_strDescription.Assign(ReadText(m_fldDbDesc, text));
    project->SetDbPath(ReadText(m_fldDbPath, text));
    project->m_nListOrder = static_cast<int16_t>(m_fldListOrder.GetLong());
    project->m_bActive = m_fldActive.GetLogical();
    project->m_bWebLogin = m_fldWebUser.GetLogical();
    project->m_bOtherLogins = m_fldNativeUser.GetLogical();
    project->m_bCompactAlways = m_fldCompAlw.GetLogical();
    project->m_bCompactOnce = m_fldCompOnce.GetLogical();
    return true;
}

// SERVUSER

bool CCbDb60TblServerUsers::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "SERVUSER", kServerUserFields, kServerUserTags);
}

bool CCbDb60TblServerUsers::BindFields() {
    const bool ok = BindField(m_fldUserName, "UserName");
    return BindField(m_fldPassword, "Password") && ok;
}

bool CCbDb60TblServerUsers::OpenTable(bool exclusive) {
    CCbDbConnection* connection = GetCbDbConnection();
    if (connection != nullptr) {
        CNBString index;
        connection->BuildIndexFilePath(index, "SERVUSER");
        if (!CheckPathAccess(index.GetText(), 'e')) {
            return true;
        }
    }
    return CCbDbConversionTblGeneric::OpenTable(exclusive);
}

// MSGLOG

bool CCbDb60TblMessageLog::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "MSGLOG", kMessageLogFields, kRecordIdTags);
}

bool CCbDb60TblMessageLog::BindFields() {
    bool ok = BindField(m_fldLogDate, "LogDate");
    ok = BindField(m_fldLevel, "Level") && ok;
    ok = BindField(m_fldMessage, "Message") && ok;
    ok = BindField(m_fldErrorNum, "ErrorNum") && ok;
    ok = BindField(m_fldDatabase, "Database") && ok;
    return BindField(m_fldUserName, "UserName") && ok;
}

bool CCbDb60TblMessageLog::ReadLogMessage(CNBLogMessage* message) {
    if (message == nullptr) {
        return false;
    }
    CNBString text;
    // A date the engine cannot decode reads as blanks: the row is damaged.
    const char* raw = m_fldLogDate.Ptr();
    bool rawEmpty = true;
    for (uint32_t i = 0; i < m_fldLogDate.Len(); ++i) {
        rawEmpty = rawEmpty && (raw[i] == ' ' || raw[i] == '\0');
    }
    m_fldLogDate.GetString(text);
    if (!rawEmpty && text.IsEmpty()) {
        return false;
    }
    message->SetRecordID(GetRecordID());
    m_fldLogDate.GetDateTime(message->m_logDate);
    message->m_nLogLevel = static_cast<int16_t>(m_fldLevel.GetLong());
    message->m_strMessage.Assign(ReadText(m_fldMessage, text));
    message->m_nErrorNumber = m_fldErrorNum.GetLong();
    message->m_strDatabaseName.Assign(ReadText(m_fldDatabase, text));
    message->m_strUserName.Assign(ReadText(m_fldUserName, text));
    return true;
}

// MAILRECP

bool CCbDb60TblMailRecipient::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "MAILRECP", kMailRecipientFields,
                                       kMailRecipientTags);
}

bool CCbDb60TblMailRecipient::BindFields() {
    bool ok = BindField(m_fldName, "Name");
    ok = BindField(m_fldAddress, "Address") && ok;
    ok = BindField(m_fldAddrType, "AddrType") && ok;
    ok = BindField(m_fldRecipType, "RecipType") && ok;
    ok = BindField(m_fldCldNotSend, "CldNotSend") && ok;
    return BindTag(m_pTagMailMsg, "tMailMsg") && ok;
}

bool CCbDb60TblMailRecipient::ReadMailRecipient(CNBMailRecipient* recipient) {
    if (recipient == nullptr) {
        return false;
    }
    CNBString text;
    recipient->SetRecordID(GetRecordID());
    recipient->SetName(ReadText(m_fldName, text));
    recipient->SetAddress(ReadText(m_fldAddress, text));
    recipient->SetAddrType(static_cast<int16_t>(m_fldAddrType.GetLong()));
    recipient->SetRecipType(static_cast<int16_t>(m_fldRecipType.GetLong()));
    recipient->SetCouldNotSend(m_fldCldNotSend.GetLogical());
    return true;
}

// MAILMSG

bool CCbDb20gTblMailMessage::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "MAILMSG", kMailMessage20gFields, kRecordIdTags);
}

bool CCbDb20gTblMailMessage::BindFields() {
    bool ok = BindField(m_fldDateSent, "dateSent");
    ok = BindField(m_fldSenderAddr, "SenderAddr") && ok;
    ok = BindField(m_fldSenderName, "SenderName") && ok;
    ok = BindField(m_fldSubject, "Subject") && ok;
    ok = BindField(m_fldMsgPerRecp, "MsgPerRecp") && ok;
    ok = BindField(m_fldDateLstTry, "dateLstTry") && ok;
    ok = BindField(m_fldNumOfTries, "NumOfTries") && ok;
    return BindMemoField(m_fldBodyText, "BodyText") && ok;
}

bool CCbDb20gTblMailMessage::ReadRecord(CNBMailMessage* message) {
    if (message == nullptr) {
        return false;
    }
    CNBString text;
    CHVDateTime when;
    message->SetRecordID(GetRecordID());
    message->SetSent(m_fldDateSent.GetDateTime(when));
    message->SetSenderName(ReadText(m_fldSenderName, text));
    message->SetSenderAddr(ReadText(m_fldSenderAddr, text));
    message->SetSubject(ReadText(m_fldSubject, text));
    message->SetBody(ReadMemo(m_fldBodyText, text));
    message->SetMsgPerRecp(m_fldMsgPerRecp.GetLogical());
    message->SetNumOfTries(static_cast<int16_t>(m_fldNumOfTries.GetLong()));
    CHVDateTime lastTry;
    message->SetLastTry(m_fldDateLstTry.GetDateTime(lastTry));
    return true;
}

bool CCbDb60TblMailMessage::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "MAILMSG", kMailMessage60Fields, kRecordIdTags);
}

bool CCbDb60TblMailMessage::BindFields() {
    const bool ok = BindField(m_fldMsgHTML, "MsgHTML");
    return CCbDb20gTblMailMessage::BindFields() && ok;
}

bool CCbDb60TblMailMessage::ReadMailMessage(CNBMailMessage* message) {
    if (!ReadRecord(message)) {
        return false;
    }
    message->SetHTML(m_fldMsgHTML.GetLogical());
    return true;
}

// SERVOPTN

CCbDbOldServerOptions::CCbDbOldServerOptions(const int32_t* numbers, int32_t count,
                                             const char* logDirectory)
    : CCbDbTblOptionsGeneric(CCbDbTblServerOptions::kDesc),
      m_pNumbers(numbers),
      m_nCount(count),
      m_strLogDirectory(logDirectory != nullptr ? logDirectory : "") {}

bool CCbDbOldServerOptions::ReadAllOptions(CServerDbOptions& options) {
    const char* directory = m_strLogDirectory.IsEmpty() ? nullptr : m_strLogDirectory.GetText();
    for (const CServerOptionInfo& info : GetServerOptionTable()) {
        bool wanted = false;
        for (int32_t i = 0; i < m_nCount; ++i) {
            wanted = wanted || m_pNumbers[i] == info.number;
        }
        if (!wanted) {
            continue;
        }
        std::visit(
            [&](auto member) {
                using M = decltype(member);
                if constexpr (std::is_same_v<M, int16_t CServerDbOptions::*>) {
                    options.*member =
                        GetOptionShort(info.number, static_cast<int16_t>(info.defaultNumber));
                } else if constexpr (std::is_same_v<M, bool CServerDbOptions::*>) {
                    options.*member = GetOptionLogical(info.number, info.defaultNumber != 0);
                } else if constexpr (std::is_same_v<M, CNBString CServerDbOptions::*>) {
                    CNBString& text = options.*member;
                    if (info.kind == CServerOptionKind::kHashed) {
                        text.AssignString(m_strInitialPassword);
                    } else if (IsOpaque(info.number)) {
                        CNBString stored;
                        GetOptionString(info.number, "", stored);
                        text.Empty();
                        if (!stored.IsEmpty()) {
                            CNBString warning;
                            warning.Format(256,
                                           "Server option %d was scrambled by the old server "
                                           "and cannot be read: it is left empty.",
                                           info.number);
                            LogServerMessage(kLogWarning, warning.GetText(), 0, directory);
                        }
                    } else {
                        // Option 9 included: read as stored, sealed by the target.
                        GetOptionString(info.number, info.defaultText, text);
                    }
                }
            },
            info.member);
    }
    return true;
}

CCbDb20gTblServerOptions::CCbDb20gTblServerOptions(const char* logDirectory)
    : CCbDbOldServerOptions(k20gOptions, static_cast<int32_t>(std::size(k20gOptions)),
                            logDirectory) {}

CCbDb60TblServerOptions::CCbDb60TblServerOptions(const char* logDirectory)
    : CCbDbOldServerOptions(k60Options, static_cast<int32_t>(std::size(k60Options)), logDirectory) {
}
