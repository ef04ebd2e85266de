// The maintenance passes driven one at a time with a clock of the test's
// own, against a context that records what the server was asked to do.

#include "server/app/maint_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "accountserver/protocol/account_messages.h"
#include "common/log_test_support.h"
#include "model/items/audit_event.h"
#include "model/items/defect_hyperlink.h"
#include "model/mail/mail_message.h"
#include "model/reports/style_sheet.h"
#include "model/spelling/lexicon_list.h"
#include "model/users/user.h"
#include "server/app/nb_server_app.h"
#include "server/cache/cache_server_road.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "serverbase/app/upgrade_convert_worker.h"
#include "serverbase/locks/db_cache_lock.h"
#include "tests/support/temp_folder.h"

namespace nb_maint_threads_test {

// Stands in for the server: each recorded method pushes a short name onto m_calls, and the
// questions get fixed or field-held answers. No thread is involved while a test calls the passes
// itself, so the record needs no lock. Time moves only when a test calls Advance or sets m_now,
// which makes every timer in a pass predictable.
class CTestMaintContext : public CNBMaintContext {
public:
    // A fixed start lets a test work out a due time exactly, such as noon plus two days and five
    // seconds.
    CTestMaintContext() { m_now.SetDateTime(2024, 5, 1, 12, 0, 0); }
    CHVDateTime Now() override { return m_now; }
    bool IsShuttingDown() override { return false; }
    bool IsKeyholmConnected() override { return m_bConnected; }
    void PerformKeyholmConnect() override { m_calls.push_back("connect"); }
    bool CheckKeyholmForUpdates() override {
        m_calls.push_back("check");
        return true;
    }
    void ProcessServerUserUpdates() override { m_calls.push_back("server users"); }
    // These values steer the first server test: a refresh of 1 minute must come out as a check
    // period of 60 seconds, a web time-out of 15 makes the pass sweep web sessions, and a SOAP
    // time-out of 0 must leave the SOAP sweep out.
    bool ReadServerDbOptions(CServerDbOptions& options) override {
        options.m_nUserCacheRefresh = 1;
        options.m_nWebTimeout = 15;
        options.m_nSoapTimeout = 0;
        options.m_bSmtpEnabled = true;
        return true;
    }
    void KillInactiveThreads() override { m_calls.push_back("inactive"); }
    void TimeoutWebSessionsInactiveSince(const CHVDateTime&) override { m_calls.push_back("web"); }
    void TimeoutSoapSessionsInactiveSince(const CHVDateTime&) override {
        m_calls.push_back("soap");
    }
    // Null is the context's answer for a server database that is not open, so a pass that wants to
    // send mail is recorded here and has no queue to send from.
    CHalvornServerDB* GetMailQueue() override {
        m_calls.push_back("mail");
        return nullptr;
    }
    void ValidatePooledConnections(int32_t) override { m_calls.push_back("pool"); }
    int32_t ReadServerDbStatusFlags(int32_t) override { return m_nStatusFlags; }
    void EndFailedServerDbConversion() override { m_calls.push_back("conversion failed"); }
    // A real worker rather than a recording one: the conversion test reads the failure status and
    // the cancel request back from it.
    CHVUpgradeConvertWorkerThread* GetConversionWorker() override { return &m_worker; }
    int32_t ReadValidatePoolMinutes() override { return 5; }
    CNimbraDbCache* GetDbCache(int32_t) override { return m_bCache ? &m_cache : nullptr; }
    // The processing object works on a copy, so a test that changes m_options afterwards sees no
    // effect until a pass runs with m_optionsReason set.
    bool ReadProjectOptions(int32_t, CNBDbOptions& options) override {
        return m_options.Clone(options);
    }
    CNBKeyholmUpdate* GetKeyholmUpdate() override { return nullptr; }

    void Advance(int32_t seconds) { m_now.AddSeconds(seconds, 1); }
    // Matches whole names and counts from the construction of the context, since the tests never
    // clear m_calls. An expected 2 therefore means two calls over all passes so far, not two in
    // the last pass.
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(m_calls.begin(), m_calls.end(), call));
    }

    CHVDateTime m_now;
    bool m_bConnected = true;
    int32_t m_nStatusFlags = 0;
    // False makes GetDbCache answer null, as for a project that is not loaded.
    bool m_bCache = true;
    std::vector<std::string> m_calls;
    CHVUpgradeConvertWorkerThread m_worker;
    CNimbraDbCache m_cache;
    // Separate from the options inside m_cache: the processing object reads these through
    // ReadProjectOptions, while m_cache keeps its own. A test in which both sides matter has to
    // set both.
    CNBDbOptions m_options;
};

// Counts lines, not occurrences: a line that holds the text twice still counts once.
int MaintLogCount(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

// The project steps the test watches.
class CRecordingProjectProcessing : public CNBMaintThreadProcessing {
public:
    using CNBMaintThreadProcessing::CNBMaintThreadProcessing;
    // The name is recorded before the base step runs, so the step shows up in m_steps even when
    // the base finds nothing to do.
    void PerformLockCleanup() override {
        m_steps.push_back("locks");
        CNBMaintThreadProcessing::PerformLockCleanup();
    }
    void PerformKeyholmUpdate() override {
        m_steps.push_back("global users");
        CNBMaintThreadProcessing::PerformKeyholmUpdate();
    }
    // Does not call the base step, so a test can trigger the reason without archiving a log.
    void PerformAuditLogArchive() override { m_steps.push_back("audit"); }
    void PerformLexiconImport() override {
        m_steps.push_back("lexicons");
        CNBMaintThreadProcessing::PerformLexiconImport();
    }
    // Holds the order of the steps as well as their names; the test compares whole vectors and
    // clears them between passes.
    std::vector<std::string> m_steps;
};

}  // namespace nb_maint_threads_test

using namespace nb_maint_threads_test;

// Walks one processing object through five passes at 0, 10, 71, 71 and 371 seconds. The owner is
// never spawned, so a reason set by WakeWithReason simply waits in its flag until the next
// RunPass.
TEST(ServerMaintenanceTest, APassConnectsChecksAndSweepsOnItsTimers) {
    CTestMaintContext context;
    CMaintThreadServerInterface owner(context);
    CMaintThreadServerProcessing processing(owner);
    processing.Begin();
    EXPECT_EQ(processing.GetKeyholmCheckSeconds(), 60);

    // Without a connection the pass announces the server and must not ask for updates. The
    // recorded connect leaves m_bConnected alone, so the test sets it to true itself before the
    // next pass.
    context.m_bConnected = false;
    processing.RunPass();
    EXPECT_EQ(context.Count("connect"), 1);
    EXPECT_EQ(context.Count("web"), 1);
    EXPECT_EQ(context.Count("soap"), 0);
    EXPECT_EQ(context.Count("inactive"), 1);
    EXPECT_EQ(context.Count("check"), 0);

    context.m_bConnected = true;
    // Ten seconds is below both the 30-second session check and the 60-second update check, so no
    // count may change.
    context.Advance(10);
    processing.RunPass();
    EXPECT_EQ(context.Count("connect"), 1);
    EXPECT_EQ(context.Count("inactive"), 1);
    EXPECT_EQ(context.Count("check"), 0);

    // Now 71 seconds after the start: both periods have run out, and the update check is followed
    // by the server's user update.
    context.Advance(61);
    processing.RunPass();
    EXPECT_EQ(context.Count("inactive"), 2);
    EXPECT_EQ(context.Count("check"), 1);
    EXPECT_EQ(context.Count("server users"), 1);

    // The clock stands still here, so only the reason can bring on the second check.
    owner.WakeWithReason(&owner.m_keyholmCheckReason);
    owner.WakeWithReason(&owner.m_mailReason);
    processing.RunPass();
    EXPECT_EQ(context.Count("check"), 2);
    EXPECT_EQ(context.Count("mail"), 2);
    // The pass must reset the reason, or each later pass would check again regardless of the
    // timer.
    EXPECT_FALSE(owner.m_keyholmCheckReason);

    // Brings the clock to 371 seconds, past the 5 minutes that ReadValidatePoolMinutes answers.
    context.Advance(5 * 60);
    processing.RunPass();
    EXPECT_EQ(context.Count("pool"), 1);
}

// Calls the conversion check directly, which keeps the other timers of a pass out of the picture.
// Both sides of the ten-minute limit are tried, at 9 and at 11 minutes.
TEST(ServerMaintenanceTest, AConversionSilentForTenMinutesIsDeclaredFailed) {
    CTestMaintContext context;
    context.m_nStatusFlags = 32;
    CMaintThreadServerInterface owner(context);
    CMaintThreadServerProcessing processing(owner);
    context.m_worker.TouchStatusTime();
    // The worker's own clock is the machine's; the pass looks from the test's.
    CHVDateTime touched;
    ASSERT_TRUE(context.m_worker.GetLastStatusUpdateTime(touched, 1000));
    context.m_now = touched;
    context.Advance(9 * 60);
    processing.PerformServerDbConversionCheck();
    EXPECT_EQ(context.Count("conversion failed"), 0);

    // Adds up to 11 minutes of silence, one more than kStalledConversionMinutes.
    context.Advance(2 * 60);
    processing.PerformServerDbConversionCheck();
    EXPECT_EQ(context.Count("conversion failed"), 1);
    int32_t code = 0;
    CNBString text;
    ASSERT_TRUE(context.m_worker.GetStatus(code, text, false));
    EXPECT_EQ(code, 14);
    EXPECT_NE(std::string(text.GetText())
                  .find("The server db conversion process was unable to "
                        "finish successfully."),
              std::string::npos);
    // Besides reporting the failure, the check must ask the worker to stop, since a silent worker
    // may still be running.
    bool lockFailed = false;
    EXPECT_TRUE(context.m_worker.IsCancelRequested(lockFailed));
}

// Import is enabled with an interval but no host. The next import must then be the maximum date,
// which no clock reaches, and the warning must come once for each read of the options: one from
// Begin, a second from the reload.
TEST(ProjectMaintenanceTest, MailImportWithoutPop3HostWarnsAndNeverRuns) {
    CTestMaintContext context;
    context.m_options.SetFlag(kOptMailImportEnabled, true);
    context.m_options.SetNumber(kOptMailImportInterval, 1);
    CNBMaintThreadInterface owner(context, 3);
    CNBMaintThreadProcessing processing(owner);
    nb_log_test::LogCapture log;
    processing.Begin();
    EXPECT_TRUE(processing.GetNextMailImport().IsMaxDate());
    EXPECT_EQ(MaintLogCount(log.Lines(), "no POP3 Host is configured"), 1);
    owner.WakeWithReason(&owner.m_optionsReason);
    processing.RunPass();
    EXPECT_EQ(MaintLogCount(log.Lines(), "no POP3 Host is configured"), 2);
    EXPECT_EQ(processing.GetWaitMilliseconds(), 15000);
}

// Unit 5 is not known to the processing and must switch the cleanup off with one log line; unit 4
// counts days. The second half shows that a corrected option revives the cleanup without a new
// thread.
TEST(ProjectMaintenanceTest, AnUnknownHyperlinkUnitDisablesTheCleanupOncePerReload) {
    CTestMaintContext context;
    context.m_options.SetFlag(kOptHyperlinkExpires, true);
    context.m_options.SetNumber(kOptHyperlinkValidFor, 2);
    context.m_options.SetNumber(kOptHyperlinkPeriod, 5);
    CNBMaintThreadInterface owner(context, 3);
    CNBMaintThreadProcessing processing(owner);
    nb_log_test::LogCapture log;
    processing.Begin();
    EXPECT_TRUE(processing.GetNextHyperlinkCheck().IsMaxDate());
    EXPECT_EQ(MaintLogCount(log.Lines(), "Expired hyperlink cleanup has been disabled"), 1);

    context.m_options.SetNumber(kOptHyperlinkPeriod, 4);
    owner.WakeWithReason(&owner.m_optionsReason);
    processing.RunPass();
    // With no hyperlink in the cache, the next check is a full lifetime away: noon on 1 May 2024
    // plus 2 days plus 5 seconds gives 3 May, 12:00:05.
    CHVDateTime expected = context.m_now;
    expected.AddDays(2);
    expected.AddSeconds(5, 1);
    EXPECT_EQ(processing.GetNextHyperlinkCheck().Compare(expected, true), 0);
    EXPECT_EQ(MaintLogCount(log.Lines(), "Expired hyperlink cleanup has been disabled"), 1);
}

// Checks which steps run and in which order, on one clock that goes 0, 15, 315 and 2115 seconds.
// Global users are merged in Begin already; the lock cleanup waits for the first pass.
TEST(ProjectMaintenanceTest, TimersAndReasonsRunTheirSteps) {
    CTestMaintContext context;
    CNBMaintThreadInterface owner(context, 3);
    CRecordingProjectProcessing processing(owner);
    processing.Begin();
    EXPECT_EQ(processing.m_steps, std::vector<std::string>{"global users"});
    processing.m_steps.clear();

    processing.RunPass();
    EXPECT_EQ(processing.m_steps, std::vector<std::string>{"locks"});
    processing.m_steps.clear();

    // The 15-second global-user period has just run out, which also shows that a step is due at
    // its exact time. The audit step comes from its reason and runs ahead of the timed one.
    context.Advance(15);
    owner.WakeWithReason(&owner.m_auditLogReason);
    processing.RunPass();
    EXPECT_EQ(processing.m_steps, (std::vector<std::string>{"audit", "global users"}));
    processing.m_steps.clear();

    // At 315 seconds the 300-second lexicon period is over, but the lock cleanup of second 0 is
    // not yet 1800 seconds old.
    context.Advance(300);
    processing.RunPass();
    EXPECT_EQ(processing.m_steps, (std::vector<std::string>{"global users", "lexicons"}));
    processing.m_steps.clear();

    // At 2115 seconds all three periods are over, so this pass shows their full order.
    context.Advance(1800);
    processing.RunPass();
    EXPECT_EQ(processing.m_steps, (std::vector<std::string>{"locks", "global users", "lexicons"}));
}

// The cache is looked up before a thread is made, so a missing one must leave the list empty and
// one log line behind. A failed search answers index 0, which is free for that because positions
// count from 1.
TEST(ProjectMaintenanceTest, NoCacheStartsNoThread) {
    CTestMaintContext context;
    context.m_bCache = false;
    CMaintThreadList list(context);
    nb_log_test::LogCapture log;
    EXPECT_FALSE(list.StartProjectMaintThread(4));
    int32_t index = -1;
    EXPECT_EQ(list.FindMaintThread(4, index), nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(MaintLogCount(log.Lines(), "failed to get cache pointer."), 1);
}

// Runs a real thread, unlike the tests above. The list is declared after the context and so
// destroyed before it, which keeps the context alive for as long as a project thread may use it.
TEST(ProjectMaintenanceTest, AShutDownThreadLeavesTheList) {
    CTestMaintContext context;
    CMaintThreadList list(context);
    list.SetStartDelayMs(0);
    ASSERT_TRUE(list.StartProjectMaintThread(4));
    int32_t index = 0;
    EXPECT_NE(list.FindMaintThread(4, index), nullptr);
    EXPECT_EQ(index, 1);
    list.ShutdownSingleMaintThread(4);
    EXPECT_EQ(list.FindMaintThread(4, index), nullptr);
}

namespace nb_maint_threads_test {

// Takes the machine's clock, not the context's, which stays in 2024.
CHVDateTime HoursAgo(int32_t hours) {
    CHVDateTime when(CHVBaseDateTime::kKindNow);
    when.AddHours(-hours);
    return when;
}

// Creates the parent folders first, because opening a stream does not. Binary mode keeps line ends
// as given, and the temporary stream closes the file at the end of the statement, so a step called
// next reads it complete.
void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A project thread's steps against a loaded project, the global users
// coming from the issue server's own account-server update state.
class LoadedProjectMaintenanceTest : public ::testing::Test {
protected:
    // The program folder is set before the load, so the cache knows it from the start.
    void SetUp() override {
        ASSERT_TRUE(project.Ok());
        context.m_cache.SetProgramDirectory(program.Root().c_str());
        ASSERT_TRUE(project.Load(context.m_cache));
    }
    // Runs before the members are destroyed, so the cache lets go of the project while its folders
    // still exist.
    void TearDown() override { context.m_cache.Uninitialize(); }

    CUser* User(int32_t id) {
        return static_cast<CUser*>(context.m_cache.GetUserList().FindItemByRecordID(id));
    }
    // The links differ only in their creation time, which alone decides whether they have expired.
    void AddLink(const CHVDateTime& created) {
        auto link = std::make_unique<CDefectHyperlink>();
        link->SetRecordID(-1);
        link->SetUserId(project.Users()[1]);
        link->SetDefectId(project.Issues()[0]);
        link->SetCreated(created);
        CNBString key;
        EXPECT_EQ(context.m_cache.AddDefectHyperlink(std::move(link), key, true), 0);
    }

    nb_cache_test::NBSeededProject project;
    NBTempFolder program;
    CTestMaintContext context;
};

// Runs the steps one after another against a loaded project and looks for the result in its cache.
// The server object is needed because its constructor registers the road through which the cache
// gets global users.
TEST_F(LoadedProjectMaintenanceTest, TheStepsReachTheProjectsCache) {
    CNBServerApp server;
    ASSERT_NE(GetCacheServerRoad(), nullptr);
    // Hyperlinks live ten hours: one has expired, one has not.
    for (CNBDbOptions* options : {&context.m_options, &context.m_cache.GetProjectOptions()}) {
        options->SetFlag(kOptHyperlinkExpires, true);
        options->SetNumber(kOptHyperlinkValidFor, 10);
        options->SetNumber(kOptHyperlinkPeriod, CDefectHyperlink::kUnitHours);
    }
    // With a life of ten hours, the first link ended 20 hours ago and the second has 5 hours left.
    const CHVDateTime expired = HoursAgo(30);
    const CHVDateTime live = HoursAgo(5);
    AddLink(expired);
    AddLink(live);
    // The account server renamed ann; the project last merged three hours ago.
    const int32_t ann = project.Users()[1];
    User(ann)->SetGlobal(true);
    auto none = std::make_unique<CHVUserList>();
    ASSERT_TRUE(context.m_cache.UpdateGlobalUserList(none.get()));
    // The release comes only after the success, when the cache has the list; a failed update ends
    // the test earlier and leaves the list to the unique_ptr.
    none.release();
    // Older than the answer's stamp of one hour ago, so the merge in Begin finds something to
    // fetch.
    context.m_cache.SetGlobalUserUpdateStamp(HoursAgo(3));
    CKHRequestUpdateProductServerResp answer;
    auto users = std::make_unique<CHVUserList>();
    auto global = new CHVUser;
    global->SetRecordID(501);
    global->SetLoginName("ann");
    global->SetFirstName("Annie");
    users->AddItem(global);
    answer.m_users.Own(std::move(users));
    answer.m_updateTimeStamp = HoursAgo(1);
    // Feeds the answer straight into the update state, so no account server has to run.
    ASSERT_TRUE(server.GetKeyholmUpdate().ApplyUpdateAnswer(answer));

    CNBMaintThreadInterface owner(context, 3);
    CNBMaintThreadProcessing processing(owner);
    processing.Begin();
    EXPECT_EQ(std::string(User(ann)->GetFirstName().GetText()), "Annie");
    EXPECT_EQ(context.m_cache.GetGlobalUserUpdateStamp().Compare(answer.m_updateTimeStamp, true),
              0);
    // The next check is the earliest hyperlink's end, five seconds on.
    CHVDateTime next = expired;
    // Created 30 hours ago plus 10 hours plus 5 seconds: a moment already past. The removal is
    // nevertheless called directly below, because the context's clock is years behind these times.
    next.AddHours(10);
    next.AddSeconds(5, 1);
    EXPECT_EQ(processing.GetNextHyperlinkCheck().Compare(next, true), 0);

    processing.PerformExpiredHyperlinkRemoval();
    CDefectHyperlinkList links;
    ASSERT_TRUE(context.m_cache.GetDefectHyperlinkListCopy(links));
    EXPECT_EQ(links.GetCount(), 1u);
    // With the expired link gone, the remaining one sets the next check.
    next = live;
    next.AddHours(10);
    next.AddSeconds(5, 1);
    EXPECT_EQ(processing.GetNextHyperlinkCheck().Compare(next, true), 0);

    WriteFile(program.Path("lexicons/words.tlx"), "Nimbra\r\n");
    processing.PerformLexiconImport();
    EXPECT_TRUE(context.m_cache.GetLexicons().IsLexiconLoaded(
        program.Path("lexicons/words.tlx").c_str(), nbspell::kFormatText));

    // Writing the file alone must change nothing; only the import step brings the sheet into the
    // cache's list.
    WriteFile(project.Path("StyleSheets/List/Own.xslt"), "<xsl/>");
    EXPECT_EQ(context.m_cache.GetListStyleSheets().FindByName("Own.xslt"), nullptr);
    processing.PerformStyleSheetImport();
    EXPECT_NE(context.m_cache.GetListStyleSheets().FindByName("Own.xslt"), nullptr);

    // The audit-log reason archives the log: the next entry starts a new one.
    auto saveAuditEntry = [&](int32_t& rows) {
        CAuditEvent entry;
        entry.SetEntityId(project.Issues()[0]);
        entry.SetModType("Modified");
        // The lock ends with the lambda, so the pass that archives the log does not meet a lock
        // held by the test.
        CHVDbCacheLock lock(&context.m_cache);
        ASSERT_TRUE(lock.WriteLock() && lock.ObtainDatabaseLock());
        ASSERT_TRUE(context.m_cache.GetNimbraDatabase().SaveAuditLogEvent(&entry, rows));
    };
    int32_t rows = -1;
    saveAuditEntry(rows);
    saveAuditEntry(rows);
    // Two entries in the same log count up to 2. After the archive the count starts over at 1,
    // which shows that a new log was begun.
    EXPECT_EQ(rows, 2);
    owner.WakeWithReason(&owner.m_auditLogReason);
    processing.RunPass();
    saveAuditEntry(rows);
    EXPECT_EQ(rows, 1);
}

// The server's road hands out copies of its update state with the stamp they
// were taken at; the projects merge only what changed since their own stamp.
TEST(ServerCacheRoadTest, TheUpdateStateAnswersByStamp) {
    // Covers the road before and after the first account-server answer. Building the server object
    // is enough to register the road; no database is opened.
    CNBServerApp server;
    CNBCacheServerRoad* road = GetCacheServerRoad();
    ASSERT_NE(road, nullptr);
    CHVDateTime stamp;
    // An empty state has nothing to offer, even to a caller that never merged.
    EXPECT_FALSE(road->IsUpdateNeeded(CHVDateTime()));
    EXPECT_EQ(road->CloneUserList(stamp), nullptr);

    CKHRequestUpdateProductServerResp answer;
    auto users = std::make_unique<CHVUserList>();
    for (const char* login : {"zed", "amy"}) {
        auto user = new CHVUser;
        user->SetLoginName(login);
        users->AddItem(user);
    }
    answer.m_users.Own(std::move(users));
    answer.m_updateTimeStamp = HoursAgo(1);
    ASSERT_TRUE(server.GetKeyholmUpdate().ApplyUpdateAnswer(answer));

    EXPECT_TRUE(road->IsUpdateNeeded(CHVDateTime()));
    EXPECT_TRUE(road->IsUpdateNeeded(HoursAgo(2)));
    // Equal stamps mean up to date; only a newer state calls for a merge.
    EXPECT_FALSE(road->IsUpdateNeeded(answer.m_updateTimeStamp));
    const std::unique_ptr<CHVUserList> all = road->CloneUserList(stamp);
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->GetCount(), 2u);
    // Positions count from 1, and amy comes first although zed was added before her.
    EXPECT_EQ(std::string(all->GetUserAt(1)->GetLoginName().GetText()), "amy");
    EXPECT_EQ(stamp.Compare(answer.m_updateTimeStamp, true), 0);
    CHVDateTime changedStamp;
    const std::unique_ptr<CHVUserList> changed =
        road->CloneChangedUserList(HoursAgo(2), changedStamp);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->GetCount(), 2u);
    EXPECT_EQ(changedStamp.Compare(answer.m_updateTimeStamp, true), 0);
    // No change since the stamp gives an empty list, unlike the null that an empty state gives for
    // a full copy.
    EXPECT_EQ(road->CloneChangedUserList(answer.m_updateTimeStamp, changedStamp)->GetCount(), 0u);

    CNBString name;
    EXPECT_FALSE(road->GetProjectEntryName(7, name));
    // No server database is open: nothing can be queued, and mail is off.
    EXPECT_FALSE(road->IsEmailNotificationEnabled());
    EXPECT_FALSE(road->QueueMailMessage(std::make_unique<CNBMailMessage>()));
}

}  // namespace nb_maint_threads_test
