// A project in PostgreSQL: built with the defaults, loaded into a cache,
// and its rows destroyed through a cache that never loaded it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/log_test_support.h"
#include "model/defects/defect_list.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/db_builder_test_support.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace {

// Builds a fresh project in a PostgreSQL target for each test, then loads it into a cache or
// destroys its rows through one. The connection goes into the global pool first, because the
// builder and the caches are given the same connection definition or its record id. Row counts are
// read straight from the target, not through the cache under test. The folder, the connection id
// and the project's UUID together name the project to a cache.
class NimbraDbCacheRdbmsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_target.Ok()) << m_target.Error();
        ASSERT_TRUE(GetDBConnectionPool().AddRDBMSConnection(*m_target.Definition()));
        // Set as soon as the connection is in the pool. GoogleTest runs TearDown even after a
        // fatal failure in SetUp, and the flag keeps it from removing a connection that was never
        // added.
        m_bPooled = true;
        m_info = nb_builder_test::MakeProjectInfo("Relational");
        CNBProjCreateParam destination(kConnectionTypeODBC, m_strDir.c_str(), m_target.Definition(),
                                       m_info.get());
        CNBDbBuilder builder;
        ASSERT_EQ(builder.CreateDatabaseWithDefaults(&destination, "padmin"), kBuildOK);
    }
    void TearDown() override {
        if (m_bPooled) {
            GetDBConnectionPool().RemoveRDBMSConnection(m_target.Definition()->GetRecordID());
        }
    }
    bool Load(CNimbraDbCache& cache) {
        int32_t lockStatus = 0;
        return cache.Initialize(1, m_strDir.c_str(), false, &lockStatus, 2, ConnectionId(),
                                m_info->m_strUUID.GetText());
    }
    int32_t ConnectionId() const { return m_target.Definition()->GetRecordID(); }
    // The count comes back as text, so the tests compare it with "1" or "0".
    std::string Rows(const char* table) const {
        return m_target.Value(std::string("SELECT COUNT(*) FROM ") + table);
    }

    NBTempFolder m_folder;
    // Built from m_folder, which must therefore stay declared above it: members are initialised in
    // the order of their declaration.
    std::string m_strDir = m_folder.Root() + "/Relational/";
    nb_builder_test::NBPgBuildTarget m_target;
    std::unique_ptr<CNBProjectInfo> m_info;
    bool m_bPooled = false;
};

TEST_F(NimbraDbCacheRdbmsTest, ARelationalProjectLoadsWithItsDefaults) {
    CNimbraDbCache cache;
    ASSERT_TRUE(Load(cache));
    EXPECT_EQ(cache.GetConnectionType(), kConnectionTypeODBC);
    EXPECT_EQ(cache.GetRdbmsConnectionId(), ConnectionId());
    EXPECT_STREQ(cache.GetProjectUUID().GetText(), m_info->m_strUUID.GetText());
    {
        // The lock lives only in this block, so it is gone before Uninitialize is called.
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.ReadLock());
        EXPECT_EQ(cache.GetUserList().GetCount(), 1u);
        EXPECT_GT(cache.GetFieldDefinitions().GetCount(), 0u);
        EXPECT_GT(cache.GetEmailTemplates().GetCount(), 0u);
        // Checks the write-back done during the load, which leaves the option and the database
        // with the same next issue number.
        EXPECT_EQ(cache.GetDbOptions().GetNumber(kOptNextDefectNumber),
                  cache.GetNimbraDatabase().GetNextDefectNumber());
        EXPECT_EQ(cache.GetNextArchiveNumber(), 1u);
    }
    cache.Uninitialize();
    EXPECT_FALSE(cache.GetDatabase()->IsInitialized());
}

// A cache that never loaded the project opens the database in the
// project's folder to destroy its rows; without a folder the database
// refuses to start and nothing goes.
TEST_F(NimbraDbCacheRdbmsTest, AnUnloadedCacheDestroysTheProjectsRows) {
    // Shows that there is a row to lose, so that the "0" further down can only come from the
    // destroy.
    ASSERT_EQ(Rows("USERS"), "1");
    const char* uuid = m_info->m_strUUID.GetText();
    {
        CNimbraDbCache folderless;
        nb_log_test::LogCapture log;
        EXPECT_FALSE(folderless.DestroyRDBMSRecordsForProject(uuid, ConnectionId()));
        // The refused call must leave the row in place, as the second half of the test needs it.
        EXPECT_EQ(Rows("USERS"), "1");
    }
    CNimbraDbCache cache;
    // The folder is the one thing this cache is given beforehand; it is not loaded.
    cache.SetDatabaseDirectory(m_strDir.c_str());
    EXPECT_TRUE(cache.DestroyRDBMSRecordsForProject(uuid, ConnectionId()));
    EXPECT_EQ(Rows("USERS"), "0");
    EXPECT_EQ(Rows("NBPROJECTS"), "0");
    EXPECT_FALSE(cache.GetDatabase()->IsInitialized());
    // With the project's rows gone, the same folder, connection and UUID no longer load.
    EXPECT_FALSE(Load(cache));
}

}  // namespace
