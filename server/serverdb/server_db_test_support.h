#pragma once
// Server databases for tests: a fake server around them (NBFakeServerDbHost,
// installed for a test's scope), a concrete server database with the
// project-list slots answered plainly (NBTestServerDB), and real server
// databases to open: a native one built in a temporary program folder
// (NBNativeServerDb) and one on the fixture's PostgreSQL with the server
// schema and its identity rows (NBPgServerDb).
//
//     nb_server_db_test::NBNativeServerDb location;      // host installed
//     ASSERT_TRUE(location.Ok());
//     nb_server_db_test::NBTestServerDB db;
//     ASSERT_TRUE(db.Initialize(location.ConnectionType()));
//
// Others add their helpers at the end of this file.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/items/change_notification.h"
#include "model/serverdb/log_message.h"
#include "model/serverdb/server_db_location.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/halvorn_server_db.h"
#include "serverbase/database/live_row_walk.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/rdbms/qt_table_test_support.h"
#include "serverbase/serverdb/server_db_builder.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace nb_server_db_test {

inline constexpr char kTestServerUUID[] = "{0C0FFEE0-0000-4000-8000-00000000AB01}";

// The server around the database, as a test sets it up. Installed while it
// lives; the default host comes back afterwards.
class NBFakeServerDbHost : public CServerDbHost {
public:
    NBFakeServerDbHost() { SetServerDbHost(this); }
    ~NBFakeServerDbHost() override { SetServerDbHost(nullptr); }

    bool IsShuttingDown() override { return m_bShuttingDown.load(); }
    bool GetFlushFilesAfterWrite() override { return m_bFlush; }
    void GetAppDirectory(CNBString& target) override { target.Assign(m_strAppDir.c_str()); }
    void GetServerUUIDText(CNBString& target) override { target.Assign(m_strServerUUID.c_str()); }
    int32_t GetServerRefID() override { return m_nRefId.load(); }
    bool UpdateServerRefID(int32_t serverId) override {
        if (!m_bRefIdWritable) {
            return false;
        }
        m_nRefId.store(serverId);
        return true;
    }
    uint16_t ReadMaxCodeBaseProjects() override { return m_nMaxCodeBaseProjects; }
    bool GetAutoProjectUpgrade() override { return m_bAutoUpgrade; }
    bool LoadServerDbLocation(CServerDbLocation& location) override {
        location.Clear();
        location.m_nType = m_nLocationType;
        return !location.IsRDBMS() || ReadDBOptionsFromRegistry(location.m_nType, location);
    }
    bool ReadDBOptionsFromRegistry(int16_t connectionType, CServerDbLocation& settings) override {
        if (m_strDataSource.empty()) {
            return false;
        }
        settings.m_nType = connectionType;
        settings.m_strDataSource.Assign(m_strDataSource.c_str());
        settings.m_strUserName.Assign(m_strUserName.c_str());
        settings.m_strPassword.Assign(m_strPassword.c_str());
        return true;
    }
    void WakeProjectLoader() override { ++m_nLoaderWakes; }
    void WakeMailThread() override { ++m_nMailWakes; }
    int32_t GetCountOfSessionsUsingDB(int32_t /*projectId*/) override { return m_nSessions; }
    void HandleChangeNotification(const CChangeNotification& notification,
                                  int32_t projectId) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_notifications.push_back(notification);
        m_notificationProjects.push_back(projectId);
    }

    std::vector<CChangeNotification> Notifications() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_notifications;
    }

    std::atomic<bool> m_bShuttingDown{false};
    bool m_bFlush = true;
    std::string m_strAppDir;
    std::string m_strServerUUID = kTestServerUUID;
    std::atomic<int32_t> m_nRefId{0};
    bool m_bRefIdWritable = true;
    uint16_t m_nMaxCodeBaseProjects = 250;
    bool m_bAutoUpgrade = false;
    int16_t m_nLocationType = kConnectionTypeNative;
    std::string m_strDataSource;
    std::string m_strUserName;
    std::string m_strPassword;
    std::atomic<int32_t> m_nLoaderWakes{0};
    std::atomic<int32_t> m_nMailWakes{0};
    int32_t m_nSessions = 0;

private:
    std::mutex m_mutex;
    std::vector<CChangeNotification> m_notifications;
    std::vector<int32_t> m_notificationProjects;
};

// The server database with the project-list slots answered plainly, and its
// protected parts in reach of a test.
class NBTestServerDB : public CHalvornServerDB {
public:
    bool LoadNextProjectIntoCache() override { return false; }
    void AutomaticProjectUpgrades() override {}
    uint8_t CreateNewProject(const char*, bool, int32_t, const char*) override { return 255; }
    uint8_t CreateRDBMSProject(CNBDbProject*, const char*, bool, int32_t, const char*,
                               CHVBuildProgressSink*) override {
        return 255;
    }
    uint8_t CanDatabaseDirectoryBeAdded(const char*) override { return 255; }
    bool IsVersion20g() override { return m_strStoredVersion.Compare("2.0g") == 0; }
    std::unique_ptr<CHVDbList> CreateDbList() override { return nullptr; }

    // The texts of the live MSGLOG rows, read through the table.
    std::vector<std::string> LogTexts() {
        std::vector<std::string> texts;
        CNBMutexMgr lock(&m_serverDbLock);
        lock.GetLock(-1);
        ForEachLiveRow(m_MessageLogTblMgr, [&] {
            CNBLogMessage entry;
            if (m_MessageLogTblMgr.ReadCurrentRecord(&entry)) {
                texts.emplace_back(entry.m_strMessage.GetText());
            }
            return true;
        });
        return texts;
    }
    CNBMutex& StatusLock() { return m_statusLock; }

    using CHalvornServerDB::m_cachedOptions;
    using CHalvornServerDB::m_MessageLogTblMgr;
    using CHalvornServerDB::m_OwnershipLockTblMgr;
    using CHalvornServerDB::m_ServerOptionsTblMgr;
    using CHalvornServerDB::RunWrite;
    using CHalvornServerDB::SWriteFrame;
};

// A program folder for the server, with the host pointing at it.
class NBServerDbLocation {
public:
    NBServerDbLocation() {
        m_host.m_strAppDir = m_folder.Root() + "/";
        m_strServerDir = m_folder.Root() + "/NBServDb/";
    }
    virtual ~NBServerDbLocation() = default;
    NBServerDbLocation(const NBServerDbLocation&) = delete;
    NBServerDbLocation& operator=(const NBServerDbLocation&) = delete;

    virtual bool Ok() const = 0;
    virtual int16_t ConnectionType() const = 0;
    NBFakeServerDbHost& Host() { return m_host; }
    const std::string& ServerDir() const { return m_strServerDir; }
    std::string Path(const std::string& name) const { return m_folder.Path(name); }

private:
    NBTempFolder m_folder;

protected:
    NBFakeServerDbHost m_host;
    std::string m_strServerDir;
};

// A native server database built where the server looks for it. Without
// build, the folder stays empty for the server to build itself.
class NBNativeServerDb : public NBServerDbLocation {
public:
    explicit NBNativeServerDb(bool build = true) {
        if (build) {
            CNBServerDbBuilder builder(true);
            m_bOk = builder.BuildCodeBaseServerDbInDirectory(m_strServerDir.c_str());
        } else {
            m_bOk = true;
        }
    }
    bool Ok() const override { return m_bOk; }
    int16_t ConnectionType() const override { return kConnectionTypeNative; }

private:
    bool m_bOk = false;
};

// A PostgreSQL server database: a fresh database with the server schema,
// the OWNERLCK version row and an unclaimed SERVERID row; the host gives its
// data source as the server database's settings.
class NBPgServerDb : public NBServerDbLocation {
public:
    // withSchema false: an empty database with only RDBMSOPTNS, which every
    // connection reads.
    explicit NBPgServerDb(const char* version = CHalvornServerDB::kServerDatabaseVersion,
                          bool withSchema = true) {
        m_host.m_nLocationType = kConnectionTypeODBC;
        m_host.m_strDataSource = m_db.Pg().DataSource();
        m_host.m_strUserName = m_db.Pg().User();
        m_host.m_strPassword = m_db.Pg().Password();
        if (!m_db.Ok()) {
            m_strError = m_db.Error();
            return;
        }
        if (!withSchema) {
            m_bOk = m_db.Pg().Exec(
                        "CREATE TABLE RDBMSOPTNS (IDRECORD BIGINT PRIMARY KEY, OptDesc "
                        "VARCHAR(63), OptValue VARCHAR(255))") &&
                    m_db.Pg().Exec(
                        "INSERT INTO RDBMSOPTNS (IDRECORD, OptDesc, OptValue) VALUES (1, "
                        "'Vendor', 'PostgreSQL'), (2, 'Forward Only', 'N')");
            return;
        }
        if (!m_db.RunStatementFile(NB_RDBMS_SQL_DIR "/PostgreSQL/NBServerDB.sql")) {
            m_strError = m_db.Error();
            return;
        }
        if (!m_db.Pg().Exec("INSERT INTO OWNERLCK (IDRECORD, DbVersion) VALUES (1, '" +
                            std::string(version) + "')") ||
            !m_db.Pg().Exec("INSERT INTO SERVERID (IDRECORD, ServUUID, RefID) VALUES (1, '', 0)")) {
            m_strError = "the identity rows could not be written";
            return;
        }
        m_bOk = true;
    }
    bool Ok() const override { return m_bOk; }
    int16_t ConnectionType() const override { return kConnectionTypeODBC; }
    const std::string& Error() const { return m_strError; }
    const NBPgTestDatabase& Pg() const { return m_db.Pg(); }

private:
    NBQtTableDatabase m_db;
    std::string m_strError;
    bool m_bOk = false;
};

// The location of a native server database in the directory.
inline void SetNativeLocation(CServerDbLocation& location, const std::string& directory) {
    location.Clear();
    location.m_nType = CServerDbLocation::kNative;
    location.m_strDirectory.Assign(directory.c_str());
}

// The location of the PostgreSQL server database, reached through ODBC.
inline void SetPgLocation(CServerDbLocation& location, const NBPgServerDb& pg) {
    location.Clear();
    location.m_nType = CServerDbLocation::kODBC;
    location.m_strDataSource.Assign(pg.Pg().DataSource().c_str());
    location.m_strUserName.Assign(pg.Pg().User().c_str());
    location.m_strPassword.Assign(pg.Pg().Password().c_str());
}

}  // namespace nb_server_db_test
