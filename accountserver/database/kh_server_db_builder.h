#pragma once
// CKHServerDbBuilder: makes a new, empty account database with its default
// rows: the option rows and the built-in administrator.
//
//     CKHServerDbBuilder builder(true, initialAdminPassword);
//     if (!builder.BuildCodeBaseServerDbInDirectory(directory)) { ... }

#include <cstdint>

#include "accountserver/database/kh_tables.h"
#include "common/nb_string.h"
#include "serverbase/serverdb/server_db_builder.h"
#include "serverbase/tables/tbl_mgr.h"

// Creates the directory of an account database; an existing one is success.
// The failure is logged as an Error when asked for and copied into message.
bool CreateKeyholmDbDirectory(const char* path, bool log, CNBString* message);

class CKHServerDbBuilder : public CHVServerDbBuilder {
public:
    static constexpr char kDatabaseVersion[] = "2.0a";
    static constexpr int32_t kRequiredTableCount = 11;
    static const char* const kRequiredTableNames[kRequiredTableCount];

    // The administrator starts with the given password (the setting
    // "InitialAdminPassword").
    explicit CKHServerDbBuilder(bool logToServer, const char* initialAdminPassword = "");
    ~CKHServerDbBuilder() override;

    void CreateTableObjects() override;
    void GetStatementFileName(CNBString& target) override;
    bool CreateDatabaseDirectory(const char* path, CNBString& message) override;
    void GetOwnerLockVersion(CNBString& target) override;
    const char* const* GetRequiredTableNames() override;
    int32_t GetRequiredTableCount() override { return kRequiredTableCount; }
    bool InsertDefaultRows() override;

private:
    CNBString m_strInitialAdminPassword;
    CKHUserTblMgr m_KHUserTblMgr;
    CKHDbOptionsTblMgr m_KHDbOptionsTblMgr;
    CTblMgr m_PhoneEmailTypeTblMgr;
    CTblWUserIDTblMgr m_PhoneNumberTblMgr;
    CTblWUserIDTblMgr m_EmailTblMgr;
    CTblWUserIDTblMgr m_OldPasswordTblMgr;
    CKHMessageLogTblMgr m_MessageLogTblMgr;
    CTblMgr m_LDAPServerTblMgr;
    CKHOldUsernameTblMgr m_OldUsernameTblMgr;
};
