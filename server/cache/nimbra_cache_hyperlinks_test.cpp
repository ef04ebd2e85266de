// Hyperlinks, the save's notification mail, archives and global users on a
// loaded native project (nimbra_db_cache_test_support.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "common/log_test_support.h"
#include "model/items/defect_hyperlink.h"
#include "model/mail/email_template.h"
#include "model/rules/notify_rule.h"
#include "model/users/hv_user.h"
#include "model/users/user_group.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "server/cache/server_road_test_support.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/locks/session_road_test_support.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/issue_item_tables.h"

namespace {

using nb_cache_test::NBFakeServerRoad;
using nb_cache_test::NBSeededProject;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class LoadedCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(project.Ok());
        ASSERT_TRUE(project.Load(cache));
    }
    void TearDown() override { cache.Uninitialize(); }

    int32_t Ann() const { return project.Users()[1]; }
    int32_t Bob() const { return project.Users()[2]; }
    CUser* User(int32_t id) {
        return static_cast<CUser*>(cache.GetUserList().FindItemByRecordID(id));
    }

    // A hyperlink of ann's to the first issue, created at the time given;
    // the key it was stored with.
    std::string AddLink(const CHVDateTime& created, int32_t* idOut = nullptr) {
        auto link = std::make_unique<CDefectHyperlink>();
        link->SetRecordID(-1);
        link->SetUserId(Ann());
        link->SetDefectId(project.Issues()[0]);
        link->SetCreated(created);
        CDefectHyperlink* raw = link.get();
        CNBString key;
        EXPECT_EQ(cache.AddDefectHyperlink(std::move(link), key, true), 0);
        if (idOut != nullptr) {
            *idOut = raw->GetRecordID();
        }
        return key.GetText();
    }

    NBSeededProject project;
    CNimbraDbCache cache;
};

CHVDateTime HoursAgo(int32_t hours) {
    CHVDateTime when(CHVBaseDateTime::kKindNow);
    when.AddHours(-hours);
    return when;
}

TEST_F(LoadedCacheTest, AHyperlinkIsFoundOnlyByItsKeyWhileLiveAndUnexpired) {
    CNBDbOptions& options = cache.GetProjectOptions();
    options.SetNumber(kOptHyperlinkValidFor, 2);
    options.SetNumber(kOptHyperlinkPeriod, CDefectHyperlink::kUnitDays);
    int32_t id = -1;
    const std::string key = AddLink(CHVDateTime(CHVBaseDateTime::kKindNow), &id);
    ASSERT_FALSE(key.empty());
    CDefectHyperlink copy;
    ASSERT_TRUE(cache.FindDefectHyperlinkByKey(id, key.c_str(), copy));
    EXPECT_EQ(copy.GetUserId(), Ann());

    std::string wrongTail = key;
    wrongTail.back() = wrongTail.back() == 'A' ? 'B' : 'A';
    for (const auto& [label, recordId, text] :
         {std::tuple{"wrong tail", id, wrongTail}, std::tuple{"other id", id + 100, key},
          std::tuple{"empty", id, std::string()}}) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(cache.FindDefectHyperlinkByKey(recordId, text.c_str(), copy));
    }

    // A use count is stored, the stored tail kept whatever the copy holds.
    copy.SetTimesUsed(3);
    copy.SetKeyTail("");
    EXPECT_EQ(cache.UpdateDefectHyperlink(copy, true), 0);
    cache.Uninitialize();
    {
        CNimbraDbCache reloaded;
        ASSERT_TRUE(project.Load(reloaded));
        reloaded.GetProjectOptions().SetNumber(kOptHyperlinkValidFor, 2);
        reloaded.GetProjectOptions().SetNumber(kOptHyperlinkPeriod, CDefectHyperlink::kUnitDays);
        CDefectHyperlink stored;
        ASSERT_TRUE(reloaded.FindDefectHyperlinkByKey(id, key.c_str(), stored));
        EXPECT_EQ(stored.GetTimesUsed(), 3);
        reloaded.Uninitialize();
    }
    ASSERT_TRUE(project.Load(cache));
    cache.GetProjectOptions().SetNumber(kOptHyperlinkValidFor, 2);
    cache.GetProjectOptions().SetNumber(kOptHyperlinkPeriod, CDefectHyperlink::kUnitDays);

    // Older than HLDN days: refused before any maintenance pass removes it.
    copy.SetCreated(HoursAgo(49));
    EXPECT_EQ(cache.UpdateDefectHyperlink(copy, true), 0);
    EXPECT_FALSE(cache.FindDefectHyperlinkByKey(id, key.c_str(), copy));
}

TEST_F(LoadedCacheTest, MaintenanceRemovesExpiredHyperlinksAndReportsTheEarliestLive) {
    CNBDbOptions& options = cache.GetProjectOptions();
    options.SetNumber(kOptHyperlinkValidFor, 10);
    options.SetNumber(kOptHyperlinkPeriod, CDefectHyperlink::kUnitHours);
    int32_t expired = -1;
    AddLink(HoursAgo(5));
    AddLink(HoursAgo(30), &expired);
    AddLink(HoursAgo(8));
    AddLink(HoursAgo(1));
    CHVDateTime earliest;
    EXPECT_EQ(cache.GetEarliestHyperlinkTime(earliest), 4);
    EXPECT_EQ(earliest.Compare(HoursAgo(30), false), 0);

    EXPECT_TRUE(cache.RemoveExpiredHyperlinks());
    CDefectHyperlinkList links;
    ASSERT_TRUE(cache.GetDefectHyperlinkListCopy(links));
    EXPECT_EQ(links.GetCount(), 3u);
    EXPECT_FALSE(links.ContainsRecordId(expired));
    EXPECT_EQ(cache.GetEarliestHyperlinkTime(earliest), 3);
    EXPECT_TRUE(earliest.IsEarlier(HoursAgo(7)));

    CAdvDynamicArray ids(4);
    for (ArrayIndexT i = 1; i <= links.GetCount(); ++i) {
        const int32_t linkId = links.GetHyperlinkAt(i)->GetRecordID();
        ids.InsertItems(1, kArrayLastIndex, &linkId, sizeof(linkId));
    }
    EXPECT_FALSE(cache.DeleteDefectHyperlinks(ids, true));
    EXPECT_EQ(cache.GetEarliestHyperlinkTime(earliest), 0);
    cache.Uninitialize();
    CNimbraDbCache reloaded;
    ASSERT_TRUE(project.Load(reloaded));
    EXPECT_EQ(reloaded.GetDefectHyperlinks().GetCount(), 0u);
    reloaded.Uninitialize();
}

// A new issue whose project rule tells ann and bob: each gets a message of
// their own, ann with a hyperlink she may log on with, bob (his group
// denies the hyperlink logon) with none.
TEST_F(LoadedCacheTest, ASaveQueuesItsMailOnceTheLocksAllowWithPersonalHyperlinks) {
    NBFakeServerRoad server;
    CNBDbOptions& options = cache.GetProjectOptions();
    options.SetFlag(kOptMailEnabled, true);
    options.SetFlag(kOptHyperlinkEnabled, true);
    options.SetText(kOptHyperlinkUrl, "https://web.example/cgi");
    options.SetNumber(kOptHyperlinkValidFor, 5);
    options.SetNumber(kOptHyperlinkPeriod, CDefectHyperlink::kUnitDays);
    for (int32_t group : {901, 902}) {
        auto* added = new CUserGroup;
        added->SetRecordID(group);
        added->SetName(group == 901 ? "Open" : "Closed");
        if (group == 902) {
            added->DenyCommand(132);
        }
        cache.GetUserGroupList().AddItem(added);
    }
    for (int32_t id : {Ann(), Bob()}) {
        CUser* user = User(id);
        user->SetGroupId(id == Ann() ? 901 : 902);
        user->SetEmailType(1);
        user->SetEmailAddress(id == Ann() ? "ann@example.com" : "bob@example.com");
        user->SetGlobal(true);
        user->SetEnabled(true);
    }
    auto mailTemplate = std::make_unique<CEmailTemplate>();
    mailTemplate->SetRecordID(77);
    mailTemplate->SetName("New");
    mailTemplate->SetSubject("New:\r\n%summ%");
    mailTemplate->SetBody("Open %NURL%");
    cache.GetEmailTemplates().AddItem(mailTemplate.release());
    auto rule = std::make_unique<CNotifyRule>();
    rule->SetRuleType(kRuleTypeCreated);
    rule->SetEmailTemplateId(77);
    rule->SetOwnChanges(true);
    CAdvDynamicArray listed(4);
    for (int32_t id : {Ann(), Bob()}) {
        listed.InsertItems(1, kArrayLastIndex, &id, sizeof(id));
    }
    rule->GetOrAddAction(0, kRuleTargetListedUsers, 0, &listed);
    cache.GetNotifyRulesManager().AddRule(std::move(rule));

    std::unique_ptr<CDefect> issue = std::make_unique<CDefect>();
    issue->SetRecordID(-1);
    issue->SetSummary("Mail me");
    issue->SetInitialStateID(cache.GetWorkflow().FindStateByName("Open")->GetRecordID());
    int32_t recordId = -1;
    ASSERT_EQ(cache.SaveDefectRecord(*issue, project.Users()[0], 0, &recordId), 0);

    const std::vector<const CNBMailMessage*> queued = server.Queued();
    ASSERT_EQ(queued.size(), 2u);
    std::string annBody;
    std::string bobBody;
    for (const CNBMailMessage* message : queued) {
        ASSERT_EQ(message->GetRecipientCount(), 1);
        EXPECT_EQ(std::string(message->GetSubject().GetText()), "New:  Mail me");
        const std::string to = message->GetRecipients().GetRecipientAt(1)->GetAddress().GetText();
        (to == "ann@example.com" ? annBody : bobBody) = message->GetBody().GetText();
    }
    EXPECT_EQ(bobBody, "Open ");
    const std::string prefix = "Open https://web.example/cgi?command=dhlink&id=";
    ASSERT_EQ(annBody.compare(0, prefix.size(), prefix), 0) << annBody;
    const std::string key = annBody.substr(prefix.size());
    ASSERT_EQ(cache.GetDefectHyperlinks().GetCount(), 1u);
    const CDefectHyperlink* stored = cache.GetDefectHyperlinks().GetHyperlinkAt(1);
    EXPECT_EQ(stored->GetUserId(), Ann());
    EXPECT_EQ(stored->GetDefectId(), recordId);
    CDefectHyperlink copy;
    EXPECT_TRUE(cache.FindDefectHyperlinkByKey(stored->GetRecordID(), key.c_str(), copy));
}

TEST_F(LoadedCacheTest, AnArchiveFileIsNeverReplacedAndADownloadServesTheFile) {
    const std::string attach = project.Path("Attach/");
    std::filesystem::create_directories(attach);
    char taken[16];
    std::snprintf(taken, sizeof taken, "%08u.dat", cache.GetNextArchiveNumber());
    WriteFile(attach + taken, "older");
    const std::string source = project.Path("incoming.bin");
    WriteFile(source, "newer");

    CFileAttachment attachment;
    attachment.SetLocalPath(source.c_str());
    EXPECT_FALSE(cache.SaveAttachmentFileToDatabase(attachment));
    const std::string name = attachment.GetArchiveFile().GetText();
    EXPECT_NE(name, taken);
    EXPECT_EQ(Slurp(attach + taken), "older");
    EXPECT_EQ(Slurp(attach + name), "newer");
    EXPECT_FALSE(std::filesystem::exists(source));
    EXPECT_TRUE(attachment.GetLocalPathString().IsEmpty());
    EXPECT_EQ(std::string(attachment.GetFileName().GetText()), "incoming.bin");

    CNBString path;
    bool temporary = true;
    ASSERT_NE(cache.PrepareFileAttachmentForDownload(path, name.c_str(), temporary), nullptr);
    EXPECT_EQ(std::string(path.GetText()), attach + name);
    EXPECT_FALSE(temporary);
    for (const char* bad : {"../00000001.dat", "00000099.dat", "notes.txt"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(cache.PrepareFileAttachmentForDownload(path, bad, temporary), nullptr);
    }
}

// Uploads no save took, left by an earlier run: at load the archive files
// older than a day that no attachment names go, counted in one line.
TEST_F(LoadedCacheTest, AtLoadOldArchiveFilesThatNoAttachmentNamesAreDeleted) {
    cache.Uninitialize();
    const std::string attach = project.Path("Attach/");
    std::filesystem::create_directories(attach);
    {
        // A row whose owner is not loaded still names its file.
        nb_nimbra_test::NBTestNimbraDatabase db;
        int32_t lockStatus = 0;
        ASSERT_TRUE(db.Initialize(kConnectionTypeNative, -1, project.Dir().c_str(), &lockStatus,
                                  true, nb_nimbra_test::kTestProjectUUID, 0) &&
                    db.OpenDatabaseTables());
        CFileAttachment orphan;
        orphan.SetArchiveFile("00000052.dat");
        int32_t rowId = -1;
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(db.GetDBConnection(holder));
        ASSERT_TRUE(db.m_FileAttachmentTblMgr.WriteRecordToDatabase(&orphan, rowId, 99999,
                                                                    kAttachmentOwnerEvent));
        holder.ReleaseDBConnection();
        nb_nimbra_test::NBTestProject::Close(db);
    }
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    const struct {
        const char* name;
        bool old;
        bool stays;
    } files[] = {
        {"00000050.dat", true, false},  // abandoned
        {"00000053.dat", true, false},  // abandoned
        {"00000051.dat", false, true},  // an upload of today
        {"00000007.dat", true, true},   // the seeded event's attachment
        {"00000052.dat", true, true},   // the orphan row's
        {"notes.txt", true, true},      // no archive name
    };
    for (const auto& f : files) {
        WriteFile(attach + f.name, "bytes");
        if (f.old) {
            std::filesystem::last_write_time(attach + f.name, old);
        }
    }
    nb_log_test::LogCapture log;
    ASSERT_TRUE(project.Load(cache));
    for (const auto& f : files) {
        EXPECT_EQ(std::filesystem::exists(attach + f.name), f.stays) << f.name;
    }
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         std::to_string(kLogInformation) +
                             " Archive files that no attachment named were deleted: 2."),
              1)
        << ::testing::PrintToString(lines);
}

TEST_F(LoadedCacheTest, GlobalUsersRefreshLinkedProjectUsersAndKeepTheirPasswordsOutOfStore) {
    NBFakeServerRoad server;
    NBFakeSessionRoad sessions;
    sessions.AddSession(5, 1);
    nb_log_test::LogCapture log;
    // ann was renamed "anna" on the account server; bob's account is gone.
    for (int32_t id : {Ann(), Bob()}) {
        User(id)->SetGlobal(true);
        User(id)->SetEnabled(true);
    }
    auto globals = std::make_unique<CHVUserList>();
    auto anna = new CHVUser;
    anna->SetRecordID(500);
    anna->SetLoginName("anna");
    anna->AddOldUsername("ann");
    anna->SetFirstName("Anna");
    anna->SetLastName("Global");
    anna->SetPassword("s3cret-pw");
    globals->AddItem(anna);
    ASSERT_TRUE(cache.UpdateGlobalUserList(globals.get()));
    globals.release();
    cache.SetGlobalUserUpdateStamp(HoursAgo(1));

    EXPECT_EQ(std::string(User(Ann())->GetFirstName().GetText()), "Anna");
    EXPECT_TRUE(User(Ann())->IsEnabled());
    EXPECT_FALSE(User(Bob())->IsEnabled());
    const std::vector<NBFakeSessionRoad::Notice> notices = sessions.PendingFor(5);
    EXPECT_NE(std::find(notices.begin(), notices.end(),
                        NBFakeSessionRoad::Notice{Bob(), kItemKindUser, 2}),
              notices.end());
    EXPECT_TRUE(cache.FindGlobalUserByLoginName("anna"));

    cache.Uninitialize();
    CNimbraDbCache reloaded;
    ASSERT_TRUE(project.Load(reloaded));
    const auto* stored = static_cast<CUser*>(reloaded.GetUserList().FindItemByRecordID(Ann()));
    EXPECT_EQ(std::string(stored->GetFirstName().GetText()), "Anna");
    EXPECT_TRUE(stored->GetPassword().IsEmpty());
    reloaded.Uninitialize();
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    }
}

// The maintenance thread's pass: nothing new, then a change list applied
// and the stamp moved; a cache it cannot lock leaves the stamp for the next.
TEST_F(LoadedCacheTest, TheGlobalUserPassAppliesChangesOnlyWhenItHoldsTheLocks) {
    NBFakeServerRoad server;
    auto globals = std::make_unique<CHVUserList>();
    ASSERT_TRUE(cache.UpdateGlobalUserList(globals.get()));
    globals.release();
    EXPECT_FALSE(cache.ProcessGlobalUserChanges(1000));
    ASSERT_EQ(server.SinceAsked().size(), 1u);
    EXPECT_FALSE(server.SinceAsked()[0].IsSet());

    User(Ann())->SetGlobal(true);
    server.m_pChanged = std::make_unique<CHVUserList>();
    auto ann = new CHVUser;
    ann->SetRecordID(501);
    ann->SetLoginName("ann");
    ann->SetFirstName("Annie");
    server.m_pChanged->AddItem(ann);
    server.m_stamp = HoursAgo(2);

    nb_log_test::LogCapture log;
    {
        cache.SetLockTimeouts({.readRegistrationMs = 20,
                               .writeMutexMs = 20,
                               .drainMs = 20,
                               .drainAfterCleanUpMs = 20,
                               .databaseMutexMs = 20});
        std::promise<void> held;
        std::promise<void> release;
        std::thread holder([&] {
            CHVDbCacheLock lock(&cache);
            EXPECT_TRUE(lock.IntentionToWriteLock());
            held.set_value();
            release.get_future().wait();
        });
        held.get_future().wait();
        EXPECT_FALSE(cache.ProcessGlobalUserChanges(1000));
        release.set_value();
        holder.join();
    }
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "2 Unable to GetCacheWriteLock to update global user list"),
              lines.end());
    EXPECT_FALSE(cache.GetGlobalUserUpdateStamp().IsSet());

    EXPECT_TRUE(cache.ProcessGlobalUserChanges(1000));
    EXPECT_EQ(cache.GetGlobalUserUpdateStamp().Compare(server.m_stamp, true), 0);
    EXPECT_EQ(std::string(User(Ann())->GetFirstName().GetText()), "Annie");
    // An empty change list needs no lock.
    CHVUserList none;
    EXPECT_TRUE(cache.UpdateFromGlobalUserChangeList(&none));
}

}  // namespace
