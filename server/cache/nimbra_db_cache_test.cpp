// The issue-project cache set up from real projects: what a load reads and
// derives, a second load after an unload, the refusals, the repair of a
// damaged native project and of one whose server was killed.

#include "server/cache/nimbra_db_cache.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/fields/field_item_name.h"
#include "model/filters/defect_filter.h"
#include "model/items/file_attachment.h"
#include "model/links/link.h"
#include "model/links/link_manager.h"
#include "model/lookup/nb_lookup.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "model/rules/auto_assign_rule.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "platform/codebase/file_system.h"
#include "server/cache/file_attachment_converter_thread.h"
#include "server/cache/nimbra_cache_stats_test_support.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "serverbase/locks/db_cache_lock.h"

namespace {

namespace fs = std::filesystem;
using nb_cache_test::NBSeededProject;

constexpr char kStillNotOpened[] =
    "2 Fixing the database returned successfully, but the database still could not be opened.";

// How many of each list a load put into the cache, for comparing loads.
std::vector<size_t> ListCounts(CNimbraDbCache& cache) {
    std::vector<size_t> counts = {cache.GetDefectList().GetCount(),
                                  cache.GetUserList().GetCount(),
                                  cache.GetUserGroupList().GetCount(),
                                  cache.GetFilterList().GetCount(),
                                  cache.GetReportList().GetCount(),
                                  cache.GetEmailTemplates().GetCount(),
                                  cache.GetFieldDefinitions().GetCount(),
                                  cache.GetFieldDisplayNames().GetCount(),
                                  static_cast<size_t>(cache.GetProjectLinkManager().GetLinkCount()),
                                  cache.GetLinkDefinitions().GetCount()};
    for (int32_t table = 0; table < CNimbraDbCache::kDropdownCount; ++table) {
        counts.push_back(
            cache.GetDropdownTable(static_cast<CNimbraDbCache::DropdownTable>(table)).GetCount());
    }
    return counts;
}

class NimbraDbCacheLoadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_project.Ok()); }

    NBSeededProject m_project;
    CNimbraDbCache m_cache;
};

TEST_F(NimbraDbCacheLoadTest, ASeededProjectLoadsWithItsNumbersLinksAndStatistics) {
    ASSERT_TRUE(m_project.Load(m_cache));
    CHVDbCacheLock lock(&m_cache);
    ASSERT_TRUE(lock.ReadLock());

    EXPECT_EQ(m_cache.GetDefectList().GetCount(), size_t{nb_cache_test::kSeededIssueCount});
    EXPECT_EQ(m_cache.GetUserList().GetCount(), 3u);
    EXPECT_GT(m_cache.GetUserGroupList().GetCount(), 0u);
    EXPECT_GT(m_cache.GetFieldDefinitions().GetCount(), 0u);
    EXPECT_GT(m_cache.GetEmailTemplates().GetCount(), 0u);
    EXPECT_GT(m_cache.GetDropdownTable(CNimbraDbCache::kDropdownPriority).GetCount(), 0u);
    // The disposition values carry the status kind.
    EXPECT_EQ(m_cache.GetDropdownTable(CNimbraDbCache::kDropdownStatus).GetItemKind(),
              NBKindCode("stat"));

    // The option's stale next number gives way to the issue table's.
    const int32_t next = m_cache.GetNimbraDatabase().GetNextDefectNumber();
    EXPECT_EQ(next, nb_cache_test::kSeededIssueCount + 1);
    EXPECT_EQ(m_cache.GetDbOptions().GetNumber(kOptNextDefectNumber), next);
    EXPECT_EQ(m_cache.GetNextArchiveNumber(),
              static_cast<uint32_t>(nb_cache_test::kSeededArchiveNumber + 1));
    EXPECT_EQ(m_cache.GetCachedSequenceNumber(), nb_cache_test::kSeededSequenceNumber);

    // Both linked issues carry their link summary; the index entry names
    // the parent by its number and summary.
    const CLinkManager* links = m_cache.GetLinkManager();
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->GetLinkCount(), 1);
    CDefectList& issues = m_cache.GetDefectList();
    const auto* parent = dynamic_cast<CDefect*>(issues.FindItemByRecordID(m_project.Issues()[0]));
    const auto* child = dynamic_cast<CDefect*>(issues.FindItemByRecordID(m_project.Issues()[1]));
    const auto* unlinked = dynamic_cast<CDefect*>(issues.FindItemByRecordID(m_project.Issues()[2]));
    ASSERT_TRUE(parent && child && unlinked);
    EXPECT_TRUE(parent->HasLinks());
    EXPECT_TRUE(child->HasLinks());
    EXPECT_FALSE(unlinked->HasLinks());
    const CLinkedItemInfo* entry = links->FindItemInfo(kItemKindDefect, parent->GetRecordID());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetNumber(), parent->GetDefectNum());
    EXPECT_STREQ(entry->GetTitle().GetText(), parent->GetSummary().GetText());

    // The statistics equal a recount, and the seed reached them.
    const nb_stats_test::CUserCounts counts = nb_stats_test::CountStats(m_cache);
    EXPECT_EQ(counts, nb_stats_test::Recount(m_cache));
    const auto ann = std::find_if(counts.begin(), counts.end(), [&](const auto& row) {
        return std::get<0>(row) == m_project.Users()[1];
    });
    ASSERT_NE(ann, counts.end());
    EXPECT_GT(std::get<2>(*ann), 0);

    // The lookup reads the cache's own lists.
    CNBLookup& lookup = m_cache.GetLookup();
    EXPECT_EQ(lookup.GetListInSlot(CNBLookup::kListUsers), &m_cache.GetUserList());
    EXPECT_EQ(lookup.GetListInSlot(CNBLookup::kListDisposition),
              &m_cache.GetDropdownTable(CNimbraDbCache::kDropdownStatus));
    EXPECT_FALSE(lookup.OwnsListInSlot(CNBLookup::kListUsers));
    EXPECT_EQ(lookup.FindUser(m_project.Users()[2]),
              m_cache.GetUserList().FindItemByRecordID(m_project.Users()[2]));
    lock.ReleaseLock();
    m_cache.Uninitialize();
}

// An unload and a fresh load give the same cache, not one with every list
// read twice.
TEST_F(NimbraDbCacheLoadTest, ASecondLoadAfterAnUnloadHoldsTheSameLists) {
    ASSERT_TRUE(m_project.Load(m_cache));
    std::vector<size_t> first;
    {
        CHVDbCacheLock lock(&m_cache);
        ASSERT_TRUE(lock.ReadLock());
        first = ListCounts(m_cache);
    }
    m_cache.Uninitialize();
    EXPECT_FALSE(m_cache.IsInitialized());
    ASSERT_TRUE(m_project.Load(m_cache));
    {
        CHVDbCacheLock lock(&m_cache);
        ASSERT_TRUE(lock.ReadLock());
        EXPECT_EQ(ListCounts(m_cache), first);
        EXPECT_EQ(m_cache.GetLookup().GetListInSlot(CNBLookup::kListUsers), &m_cache.GetUserList());
    }
    m_cache.Uninitialize();
}

// A rule naming a missing filter is logged once while the cache is loaded,
// and once more after a reload.
TEST_F(NimbraDbCacheLoadTest, ARuleFaultLoggedBeforeAReloadIsLoggedAgainAfterIt) {
    constexpr int32_t kMissingFilter = 9999;
    nb_log_test::LogCapture log;
    for (int32_t load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        ASSERT_TRUE(m_project.Load(m_cache));
        {
            CHVDbCacheLock lock(&m_cache);
            ASSERT_TRUE(lock.WriteLock());
            const CStateDefinition* open = m_cache.GetWorkflow().FindStateByName("Open");
            ASSERT_TRUE(open);
            auto rule = std::make_unique<CAutoAssignRule>();
            rule->SetRecordID(501);
            rule->SetTypeOption(open->GetRecordID());
            rule->SetOrder(1);
            rule->SetName("lost filter");
            rule->SetFilterId(kMissingFilter);
            rule->SetEventId(nb_cache_test::EventIdByName(m_cache.GetWorkflow(), "Assign"));
            CAdvDynamicArray listed(4);
            const int32_t userId = m_project.Users()[1];
            listed.InsertItems(1, kArrayLastIndex, &userId, sizeof(userId));
            rule->GetOrAddAction(kAssignActionType, kRuleTargetListedUsers, 0, &listed);
            m_cache.GetAutoAssignRulesManager().AddRule(std::move(rule));
            const CDefect* issue = m_cache.GetDefectList().GetDefectAt(1);
            ASSERT_TRUE(issue);
            for (int32_t pass = 0; pass < 2; ++pass) {
                bool matched = false;
                CAdvDynamicArray users(4);
                int32_t eventId = -1;
                CNBString ruleName;
                m_cache.ApplyAutoAssignRules(*issue, open->GetRecordID(), m_project.Users()[0],
                                             matched, users, eventId, ruleName);
            }
        }
        m_cache.Uninitialize();
        const std::string line =
            "3 The AutoAssign rule \"lost filter\" was skipped because the filter with the ID "
            "9999 does not exist.";
        const std::vector<std::string> lines = log.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), load);
    }
}

// The converter's step uses the cache's lists; a cache destroyed while the
// step runs waits for it before the lists go, within the stop bound and past
// it (the thread is then abandoned, and takes no second attachment).
TEST_F(NimbraDbCacheLoadTest, ACacheDestroyedWhileItsConverterRunsWaitsForTheStep) {
    constexpr int32_t kWaitMs = 10000;
    for (const int32_t bound : {kWaitMs, 50}) {
        SCOPED_TRACE(bound);
        auto cache = std::make_unique<CNimbraDbCache>();
        ASSERT_TRUE(m_project.Load(*cache));
        std::mutex mutex;
        std::condition_variable changed;
        int32_t steps = 0;
        bool released = false;
        int32_t issuesSeen = -1;
        CFileAttachmentConverterThread& converter = cache->GetAttachmentConverter();
        converter.SetStopWaitTimeout(bound);
        converter.SetConvertStep([&, raw = cache.get()](CFileAttachment&) {
            std::unique_lock<std::mutex> lock(mutex);
            ++steps;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return released; });
            issuesSeen = static_cast<int32_t>(raw->GetDefectList().GetCount());
            return true;
        });
        for (int32_t id : {1, 2}) {
            CFileAttachment attachment;
            attachment.SetRecordID(id);
            attachment.SetArchiveFile("00000001.dat");
            converter.QueueAttachment(attachment);
        }
        ASSERT_TRUE(converter.SpawnThread());
        {
            std::unique_lock<std::mutex> lock(mutex);
            ASSERT_TRUE(
                changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return steps; }));
        }
        nb_log_test::LogCapture log;
        std::future<void> destroyed = std::async(std::launch::async, [&] { cache.reset(); });
        // Give the destructor time to pass the short bound (or, were the
        // lists freed first, to free them) before the step goes on.
        EXPECT_EQ(destroyed.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
            changed.notify_all();
        }
        ASSERT_EQ(destroyed.wait_for(std::chrono::milliseconds(kWaitMs)),
                  std::future_status::ready);
        EXPECT_EQ(issuesSeen, nb_cache_test::kSeededIssueCount);
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(steps, 1);
    }
}

TEST_F(NimbraDbCacheLoadTest, InitializeRefusesASecondLoadAndAMissingFolder) {
    {
        CNimbraDbCache unloaded;
        nb_log_test::LogCapture log;
        int32_t lockStatus = 0;
        EXPECT_FALSE(unloaded.Initialize(1, nullptr, false, &lockStatus, 1, -1, "{uuid}"));
        EXPECT_EQ(log.Lines(), std::vector<std::string>{
                                   "2 Unable to initialize the database cache object because the "
                                   "directory parameter was NULL."});
        EXPECT_FALSE(unloaded.IsInitialized());
    }
    ASSERT_TRUE(m_project.Load(m_cache));
    const int32_t issues = m_cache.GetDefectCount();
    {
        nb_log_test::LogCapture log;
        EXPECT_FALSE(m_project.Load(m_cache));
        EXPECT_EQ(log.Lines(), std::vector<std::string>{
                                   "2 Unable to initialize the database cache object because it "
                                   "was already initialized."});
    }
    EXPECT_TRUE(m_cache.IsInitialized());
    EXPECT_EQ(m_cache.GetDefectCount(), issues);
    m_cache.Uninitialize();
}

// Only issues are served by record type.
TEST_F(NimbraDbCacheLoadTest, OnlyTheIssueListIsServedByRecordType) {
    ASSERT_TRUE(m_project.Load(m_cache));
    EXPECT_EQ(m_cache.GetCachedListForRecordType(kItemKindDefect), &m_cache.GetDefectList());
    for (const int32_t type : {NBKindCode("user"), NBKindCode("task"), NBKindCode("ugrp"), 0}) {
        EXPECT_EQ(m_cache.GetCachedListForRecordType(type), nullptr) << type;
    }
    m_cache.Uninitialize();
}

// A damaged data file sends the load through the recovery from the log and
// a compacting second open. Here the log cannot mend the header, so the
// compaction fails before any table is opened: the repair flag stays clear
// and the "still could not be opened" text is not written. Once the file is
// whole again the seeded project loads.
TEST_F(NimbraDbCacheLoadTest, ADamagedProjectIsRecoveredAndCompactedBeforeItsSecondOpen) {
    const std::string data = m_project.Path("DEFLOG.NBT");
    const std::string whole = m_project.Path("DEFLOG.whole");
    fs::copy_file(data, whole);
    {
        std::fstream file(data, std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(file.is_open());
        file.write("\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F", 12);
    }
    {
        nb_log_test::LogCapture log;
        EXPECT_FALSE(m_project.Load(m_cache));
        const auto lines = log.Lines();
        const auto at = [&](const char* start) {
            return std::find_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.starts_with(start); }) -
                   lines.begin();
        };
        EXPECT_LT(at("5 Unable to open the DEFLOG table"),
                  at("3 Database file was successfully recovered."));
        EXPECT_LT(at("3 Database file was successfully recovered."),
                  at("3 Unable to pack the DEFLOG table"));
        EXPECT_LT(at("3 Unable to pack the DEFLOG table"), static_cast<long>(lines.size()));
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(kStillNotOpened)), 0);
        EXPECT_FALSE(m_cache.IsInitialized());
        EXPECT_FALSE(m_cache.GetDatabase()->IsInitialized());
    }
    fs::copy_file(whole, data, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(m_project.Load(m_cache));
    EXPECT_EQ(m_cache.GetDefectCount(), nb_cache_test::kSeededIssueCount);
    m_cache.Uninitialize();
}

// The real folder, except that one data file reads with a damaged header at
// its first open and at every open after something was renamed over it: the
// recovery and the compaction see it whole, the reopen after them does not.
class CDamagedAfterPackFileSystem : public nbcb::CNBFileSystem {
public:
    explicit CDamagedAfterPackFileSystem(std::string path) : m_strPath(std::move(path)) {}

    int32_t Open(const std::string& path, nbcb::NBOpenMode mode,
                 std::unique_ptr<nbcb::CNBFile>& file) override {
        const int32_t rc = Real().Open(path, mode, file);
        if (rc == nbcb::kOk && path == m_strPath && m_bDamaged) {
            m_bDamaged = false;
            ++m_nDamagedOpens;
            file = std::make_unique<CDamagedHeaderFile>(std::move(file));
        }
        return rc;
    }
    int32_t Rename(const std::string& from, const std::string& to) override {
        const int32_t rc = Real().Rename(from, to);
        m_bDamaged = m_bDamaged || (rc == nbcb::kOk && to == m_strPath);
        return rc;
    }
    int32_t Remove(const std::string& path) override { return Real().Remove(path); }
    bool Exists(const std::string& path) override { return Real().Exists(path); }
    int32_t SyncDirectory(const std::string& directory) override {
        return Real().SyncDirectory(directory);
    }
    int32_t ListDirectory(const std::string& directory, std::vector<std::string>& names) override {
        return Real().ListDirectory(directory, names);
    }
    int DamagedOpens() const { return m_nDamagedOpens; }

private:
    class CDamagedHeaderFile : public nbcb::CNBFile {
    public:
        explicit CDamagedHeaderFile(std::unique_ptr<nbcb::CNBFile> file)
            : m_file(std::move(file)) {}
        int64_t ReadAt(uint64_t offset, void* data, size_t size) override {
            const int64_t got = m_file->ReadAt(offset, data, size);
            for (int64_t i = 0; i < got && offset + static_cast<uint64_t>(i) < 12; ++i) {
                static_cast<char*>(data)[i] = '\x7F';
            }
            return got;
        }
        int32_t WriteAt(uint64_t offset, const void* data, size_t size) override {
            return m_file->WriteAt(offset, data, size);
        }
        int64_t Size() override { return m_file->Size(); }
        int32_t Truncate(uint64_t size) override { return m_file->Truncate(size); }
        int32_t Sync() override { return m_file->Sync(); }
        int32_t TryLock(nbcb::NBLockKind kind) override { return m_file->TryLock(kind); }
        int32_t Unlock() override { return m_file->Unlock(); }
        const std::string& Path() const override { return m_file->Path(); }

    private:
        std::unique_ptr<nbcb::CNBFile> m_file;
    };

    static nbcb::CNBFileSystem& Real() { return nbcb::DefaultFileSystem(); }

    std::string m_strPath;
    bool m_bDamaged = true;
    int m_nDamagedOpens = 0;
};

// Recovery and compaction both succeed, yet the table still reads damaged:
// the load says so once and leaves the project closed.
TEST_F(NimbraDbCacheLoadTest, AProjectStillDamagedAfterARepairIsReportedOnceAndLeftClosed) {
    CDamagedAfterPackFileSystem files(m_project.Path("DEFLOG.NBT"));
    m_cache.GetDatabase()->SetNativeFileSystem(&files);
    {
        nb_log_test::LogCapture log;
        EXPECT_FALSE(m_project.Load(m_cache));
        const auto lines = log.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(kStillNotOpened)), 1);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.starts_with(
                                        "3 Database file was successfully "
                                        "recovered.");
                                }),
                  1);
        EXPECT_EQ(std::count_if(
                      lines.begin(), lines.end(),
                      [](const std::string& line) { return line.starts_with("3 Unable to pack"); }),
                  0);
    }
    EXPECT_EQ(files.DamagedOpens(), 2);
    EXPECT_FALSE(m_cache.IsInitialized());
    EXPECT_FALSE(m_cache.GetDatabase()->IsInitialized());
    // Whole again, the same cache object loads the project.
    ASSERT_TRUE(m_project.Load(m_cache));
    EXPECT_EQ(m_cache.GetDefectCount(), nb_cache_test::kSeededIssueCount);
    m_cache.Uninitialize();
    m_cache.GetDatabase()->SetNativeFileSystem(nullptr);
}

// A second process that opens the project, saves a user and says so, then
// holds the project until it is killed or let go (it closes it then).
class CProjectHolder {
public:
    CProjectHolder(const NBSeededProject& project, const char* login) {
        int said[2];
        int go[2];
        if (pipe(said) != 0 || pipe(go) != 0) {
            return;
        }
        m_nPid = fork();
        if (m_nPid == 0) {
            close(said[0]);
            close(go[1]);
            nb_nimbra_test::NBTestNimbraDatabase db;
            int32_t lockStatus = 0;
            CUser user;
            user.SetLoginName(login);
            const char saved =
                db.Initialize(kConnectionTypeNative, -1, project.Dir().c_str(), &lockStatus, true,
                              nb_nimbra_test::kTestProjectUUID, 0) &&
                        db.OpenDatabaseTables() && db.SaveUserRecord(&user, true) > 0
                    ? 1
                    : 0;
            (void)!write(said[1], &saved, 1);
            char letGo = 0;
            (void)!read(go[0], &letGo, 1);
            nb_nimbra_test::NBTestProject::Close(db);
            _exit(0);
        }
        close(said[1]);
        close(go[0]);
        m_nSaid = said[0];
        m_nGo = go[1];
    }
    ~CProjectHolder() {
        Kill();
        close(m_nSaid);
    }
    // True once the child's save was answered.
    bool Saved() {
        char saved = 0;
        return m_nPid > 0 && read(m_nSaid, &saved, 1) == 1 && saved == 1;
    }
    void Kill() { End(SIGKILL); }
    void LetGo() { End(0); }

private:
    void End(int signal) {
        if (m_nPid <= 0) {
            return;
        }
        if (signal != 0) {
            kill(m_nPid, signal);
        }
        close(m_nGo);
        waitpid(m_nPid, nullptr, 0);
        m_nPid = -1;
    }

    pid_t m_nPid = -1;
    int m_nSaid = -1;
    int m_nGo = -1;
};

bool HoldsUser(CNimbraDbCache& cache, const char* login) {
    CUserList& users = cache.GetUserList();
    for (uint32_t i = 1; i <= users.GetCount(); ++i) {
        if (users.GetUserAt(i)->GetLoginName().Compare(login) == 0) {
            return true;
        }
    }
    return false;
}

// A server killed while it held the project leaves its owner lock to no one
// and its log unfinished: the next load replays the log before OWNERLCK,
// the first table, opens, and the answered save is there.
TEST_F(NimbraDbCacheLoadTest, AProjectHeldByAKilledServerIsRecoveredAndLoads) {
    {
        CProjectHolder holder(m_project, "carl");
        ASSERT_TRUE(holder.Saved());
        holder.Kill();
    }
    nb_log_test::LogCapture log;
    ASSERT_TRUE(m_project.Load(m_cache));
    const auto lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.starts_with(
                                    "3 Database file was successfully "
                                    "recovered.");
                            }),
              1)
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(HoldsUser(m_cache, "carl"));
    EXPECT_EQ(m_cache.GetDefectCount(), nb_cache_test::kSeededIssueCount);
    m_cache.Uninitialize();

    // Recovered once: the next load opens without a repair.
    nb_log_test::LogCapture again;
    ASSERT_TRUE(m_project.Load(m_cache));
    for (const std::string& line : again.Lines()) {
        EXPECT_FALSE(line.find("recovered") != std::string::npos) << line;
    }
    m_cache.Uninitialize();
}

// A live holder keeps the project: the load is refused, nothing is
// replayed under it, and once it lets go the project loads with its save.
TEST_F(NimbraDbCacheLoadTest, AProjectHeldByALiveServerIsRefused) {
    CProjectHolder holder(m_project, "dora");
    ASSERT_TRUE(holder.Saved());
    {
        nb_log_test::LogCapture log;
        EXPECT_FALSE(m_project.Load(m_cache));
        EXPECT_FALSE(m_cache.IsInitialized());
        const auto lines = log.Lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("another application has the database open") != std::string::npos;
        })) << ::testing::PrintToString(lines);
        for (const std::string& line : lines) {
            EXPECT_FALSE(line.find("recovered") != std::string::npos) << line;
        }
    }
    holder.LetGo();
    ASSERT_TRUE(m_project.Load(m_cache));
    EXPECT_TRUE(HoldsUser(m_cache, "dora"));
    m_cache.Uninitialize();
}

}  // namespace
