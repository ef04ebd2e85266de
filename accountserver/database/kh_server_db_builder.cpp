/*
 * Supplies what CHVServerDbBuilder needs to build the account server's database: the table objects
 * for both back ends, the statement file, the directory, the version, the required table names and
 * the first rows. InsertDefaultRows works through the table managers that CreateTableObjects sets
 * up, so the tables must have been created by then.
 */
#include "accountserver/database/kh_server_db_builder.h"

#include <memory>

#include "accountserver/database/cb_kh_tables.h"
#include "accountserver/database/qt_kh_tables.h"
#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "model/users/hv_user.h"
#include "serverbase/tables/identity_tables.h"
#include "serverbase/tables/storage_paths.h"

// A free function, so a directory can be made without a builder; the builder's own override passes
// its log flag and message through it.
bool CreateKeyholmDbDirectory(const char* path, bool log, CNBString* message) {
    return CreateDirectoryWithMessage(path, "KeyholmDB", log, message);
}

// The count is fixed in the class: a name too many does not compile, while a raised count without
// a name leaves a null pointer at the end.
const char* const CKHServerDbBuilder::kRequiredTableNames[kRequiredTableCount] = {
    COwnershipLockDesc::kTableName,    CServerIDDesc::kTableName,
    CKHUserDesc::kTableName,           CKHDbOptionsDesc::kTableName,
    CKHPhoneEmailTypeDesc::kTableName, CKHPhoneNumberDesc::kTableName,
    CKHEmailDesc::kTableName,          CKHOldPasswordDesc::kTableName,
    CKHMessageLogDesc::kTableName,     CKHLDAPServerDesc::kTableName,
    CKHOldUsernameDesc::kTableName};

CKHServerDbBuilder::CKHServerDbBuilder(bool logToServer, const char* initialAdminPassword)
    : CHVServerDbBuilder(logToServer), m_strInitialAdminPassword(initialAdminPassword) {}

CKHServerDbBuilder::~CKHServerDbBuilder() {
    // The managers go before the base's; the list must not outlive them.
    m_tables.clear();
}

void CKHServerDbBuilder::CreateTableObjects() {
    // The base adds its own tables first. Each line below names the two back-end classes for one
    // manager; a new table needs a line here and its name in kRequiredTableNames.
    CHVServerDbBuilder::CreateTableObjects();
    AddTableOf<CCbDbTblKHUser, CQtDbTblKHUser>(m_KHUserTblMgr);
    AddTableOf<CCbDbTblKHDbOptions, CQtDbTblKHDbOptions>(m_KHDbOptionsTblMgr);
    AddTableOf<CCbDbTblKHPhoneEmailType, CQtDbTblKHPhoneEmailType>(m_PhoneEmailTypeTblMgr);
    AddTableOf<CCbDbTblKHPhoneNumber, CQtDbTblKHPhoneNumber>(m_PhoneNumberTblMgr);
    AddTableOf<CCbDbTblKHEmail, CQtDbTblKHEmail>(m_EmailTblMgr);
    AddTableOf<CCbDbTblKHOldPassword, CQtDbTblKHOldPassword>(m_OldPasswordTblMgr);
    AddTableOf<CCbDbTblKHMessageLog, CQtDbTblKHMessageLog>(m_MessageLogTblMgr);
    AddTableOf<CCbDbTblKHLDAPServer, CQtDbTblKHLDAPServer>(m_LDAPServerTblMgr);
    AddTableOf<CCbDbTblKHOldUsername, CQtDbTblKHOldUsername>(m_OldUsernameTblMgr);
}

void CKHServerDbBuilder::GetStatementFileName(CNBString& target) {
    target.Assign(kKHServerDbStatementFile);
}

bool CKHServerDbBuilder::CreateDatabaseDirectory(const char* path, CNBString& message) {
    return CreateKeyholmDbDirectory(path, m_bLogToServer, &message);
}

void CKHServerDbBuilder::GetOwnerLockVersion(CNBString& target) {
    target.Assign(kDatabaseVersion);
}

const char* const* CKHServerDbBuilder::GetRequiredTableNames() {
    return kRequiredTableNames;
}

bool CKHServerDbBuilder::InsertDefaultRows() {
    // Tables made before keep their rows: no second options row or
    // built-in Administrator.
    if (TableIsEmpty(m_KHDbOptionsTblMgr)) {
        m_KHDbOptionsTblMgr.InsertDefaultRecords();
    }
    // Checked apart from the options, so a database that has its options row but no users still
    // gets the Administrator.
    if (!TableIsEmpty(m_KHUserTblMgr)) {
        return true;
    }
    CHVUser administrator;
    administrator.SetFirstName("System");
    administrator.SetLastName("Administrator");
    administrator.SetLoginName("Administrator");
    // The password given to the constructor, kept until this point.
    administrator.SetPassword(m_strInitialAdminPassword.GetText());
    administrator.SetCommandsDenied("");
    administrator.SetModifiedDate(CHVDateTime(CHVBaseDateTime::kKindNow));
    int32_t recordId = -1;
    // Only this write decides between true and false; its failure is logged with the manager's own
    // error text.
    if (!m_KHUserTblMgr.WriteRecordToDatabase(&administrator, recordId, 0)) {
        CNBString error;
        LogMessage(kLogError, m_KHUserTblMgr.GetLastError(error), false);
        return false;
    }
    return true;
}
