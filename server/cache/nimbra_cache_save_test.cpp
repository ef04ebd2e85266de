// Issue saves through a loaded native project's cache: numbering, the
// preparation of child records and history, what the cache and the database
// hold afterwards, the notifications, and failures of the database write.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/items/change_notification.h"
#include "model/items/defect_history_event.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/links/link.h"
#include "model/links/link_manager.h"
#include "model/options/db_options.h"
#include "model/rules/auto_assign_rule.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"
#include "platform/codebase/crash_file_system_test_support.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/locks/session_road_test_support.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace nb_cache_save_test {
namespace {

// Only kSession is known to the session road from the start. kOtherSession appears merely as the
// owner of a record lock.
constexpr int32_t kSession = 7;
constexpr int32_t kOtherSession = 8;
constexpr int32_t kProjectId = 1;
// Has to match the text in the save code word for word; the constant there is local to its file.
constexpr char kPrepareFailed[] =
    "Preparing to add a defect failed. The defect was not added because ";

// The bytes stand for the whole issue, so two issues can be compared in one go. What the wire
// leaves out, such as the link summary, is not compared.
std::string WireOf(const CDefect& issue) {
    CNBReqBuffer buffer;
    issue.WriteMembersToReqBuffer(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// A default project with two more users, loaded into a cache.
class CacheSaveTest : public ::testing::Test {
protected:
    // The users are stored before the cache is loaded, so that the load finds them together with
    // their record ids.
    void SetUp() override {
        m_strDir = m_folder.Root() + "/P/";
        CNBProjCreateParam destination(kConnectionTypeNative, m_strDir.c_str(), nullptr, nullptr);
        {
            // The builder is gone at the end of this block, before SeedUsers opens the same
            // project.
            CNBDbBuilder builder;
            ASSERT_EQ(builder.CreateDatabaseWithDefaults(&destination, "padmin"), kBuildOK);
        }
        SeedUsers();
        m_road.AddSession(kSession, kProjectId);
        ASSERT_TRUE(Load(Cache()));
        CHVDbCacheLock lock(&Cache());
        ASSERT_TRUE(lock.ReadLock());
        for (ArrayIndexT i = 1; i <= Cache().GetUserList().GetCount(); ++i) {
            const CUser* user = Cache().GetUserList().GetUserAt(i);
            if (user->GetLoginName() == "ann") {
                m_nAnn = user->GetRecordID();
            } else if (user->GetLoginName() == "bob") {
                m_nBob = user->GetRecordID();
            } else {
                // Whoever is neither Ann nor Bob counts as the administrator. This holds while the
                // default project brings a single user; a further seeded user would overwrite the
                // id here.
                m_nAdmin = user->GetRecordID();
            }
        }
        const CEventDefinition* assign = Cache().GetWorkflow().GetEventList()->FindByName("Assign");
        ASSERT_NE(assign, nullptr);
        // Only the id is kept: it is still good after a Reload, which a pointer into the workflow
        // would not be.
        m_nAssignEvent = assign->GetRecordID();
    }
    void TearDown() override { Cache().Uninitialize(); }

    CNimbraDbCache& Cache() { return *m_pCache; }
    // A new cache object, loaded the way the first was.
    void Reload(nbcb::CNBFileSystem* fileSystem = nullptr) {
        // The old cache closes the project before the new one opens it. Pointers into the old
        // cache are dead from here on.
        m_pCache->Uninitialize();
        m_pCache = std::make_unique<CNimbraDbCache>();
        // Has to be set before Load, which opens the project's files.
        m_pCache->GetDatabase()->SetNativeFileSystem(fileSystem);
        ASSERT_TRUE(Load(*m_pCache));
    }

    bool Load(CNimbraDbCache& cache) {
        int32_t lockStatus = 0;
        return cache.Initialize(kProjectId, m_strDir.c_str(), false, &lockStatus,
                                kConnectionTypeNative, -1, nb_nimbra_test::kTestProjectUUID);
    }

    void SeedUsers() {
        // Uses a database object of its own, since no cache is loaded yet.
        CNimbraDatabase db;
        int32_t lockStatus = 0;
        ASSERT_TRUE(db.Initialize(kConnectionTypeNative, -1, m_strDir.c_str(), &lockStatus, true,
                                  nb_nimbra_test::kTestProjectUUID, 0) &&
                    db.OpenDatabaseTables());
        CUserGroupList groups;
        ASSERT_TRUE(db.ReadAllUserGroupsIntoUserGroupList(&groups));
        for (const char* login : {"ann", "bob"}) {
            CUser user;
            user.SetLoginName(login);
            user.SetFirstName(login);
            user.SetLastName("Tester");
            user.SetGroupId(groups.GetGroupAt(1)->GetRecordID());
            user.SetEnabled(true);
            user.SetActive(true);
            ASSERT_GT(db.SaveUserRecord(&user, false), 0);
        }
        // Closed here so that the cache can open the same files next.
        nb_nimbra_test::NBTestProject::Close(db);
    }

    // Gives an issue with one report, found by Ann. The kind decides about numbering, history and
    // auto assignment in the save. The report's values are the ones
    // TheFirstReportedByRecordIsCopiedIntoTheIssue compares, so change both together. Ann's id
    // must be known, which SetUp sees to.
    std::unique_ptr<CDefect> NewIssue(int16_t kind, const char* summary) const {
        auto issue = std::make_unique<CDefect>();
        issue->SetSummary(summary);
        issue->SetCreationMethod(kind);
        auto report = std::make_unique<CReportedByRecord>();
        report->SetFoundByID(m_nAnn);
        report->SetDateFound(CHVDate(2026, 5, 4));
        report->SetVersionFound("2.1");
        report->SetDescription("It crashes.");
        report->SetStepsToReproduce("Open, save.");
        report->SetOtherHwSw("Debian");
        issue->AddReportedByRecord(std::move(report), true);
        return issue;
    }

    // All the users given share one event. It belongs to no issue until the caller adds it.
    std::unique_ptr<CDefectEvent> AssignEvent(std::initializer_list<int32_t> users) {
        auto event = std::make_unique<CDefectEvent>();
        event->SetEventDefinition(*Cache().GetWorkflow().FindEventDefinition(m_nAssignEvent));
        event->SetUserID(m_nAdmin);
        event->SetDate(CHVDate(2026, 5, 5));
        for (int32_t user : users) {
            event->AddAssignedUser(user);
        }
        return event;
    }

    int32_t Save(const CDefect& issue, int32_t user, int32_t* id = nullptr,
                 int32_t session = kSession) {
        return Cache().SaveDefectRecord(issue, user, session, id);
    }

    // Saved as new; the id, or -1.
    int32_t Add(const CDefect& issue) {
        int32_t id = -1;
        // A refused save fails the test but does not stop it; the id then stays -1, and looking it
        // up should find no issue.
        EXPECT_EQ(Save(issue, m_nAdmin, &id), 0);
        return id;
    }

    // The cached issue's copy, with the session's lock on it.
    std::unique_ptr<CDefect> CheckOut(int32_t id, int32_t session = kSession) {
        // The lock is taken in the administrator's name, while the save asks only for the session.
        // A test can therefore check out here and save as Bob.
        EXPECT_TRUE(
            Cache().GetRecordLockForUserSession(id, kItemKindDefect, m_nAdmin, session, nullptr));
        return Cached(id);
    }

    std::unique_ptr<CDefect> Cached(int32_t id) {
        CHVDbCacheLock lock(&Cache());
        EXPECT_TRUE(lock.ReadLock());
        const auto* issue =
            static_cast<const CDefect*>(Cache().GetDefectList().FindItemByRecordID(id));
        // A copy is returned because the lock ends with this method, and the cached object may be
        // replaced by the next save. An unknown id gives null.
        return issue != nullptr ? issue->CreateCopy() : nullptr;
    }

    size_t IssueCount() {
        CHVDbCacheLock lock(&Cache());
        EXPECT_TRUE(lock.ReadLock());
        return Cache().GetDefectList().GetCount();
    }

    // The issue as a fresh load of the project reads it.
    std::unique_ptr<CDefect> Stored(int32_t id) {
        // This replaces the cache, so whatever is to be compared with the stored issue has to be
        // read beforehand.
        Reload();
        return Cached(id);
    }

    // The folder is declared ahead of the cache, so it is destroyed after it, and the project's
    // files outlive the object that uses them.
    NBTempFolder m_folder;
    std::string m_strDir;
    NBFakeSessionRoad m_road;
    std::unique_ptr<CNimbraDbCache> m_pCache = std::make_unique<CNimbraDbCache>();
    int32_t m_nAdmin = -1;
    int32_t m_nAnn = -1;
    int32_t m_nBob = -1;
    int32_t m_nAssignEvent = -1;
};

TEST_F(CacheSaveTest, ANewIssueIsNumberedAsTheOptionOfItsEntryKindSays) {
    struct Case {
        int16_t kind;
        NBDbOptionMember option;  // kOptProjectName: no option decides
        bool on;
        int32_t given;
        bool numbered;  // else: 0, or the given number kept
    };
    // Each row turns one option on or off and names the number the client gives. The order of the
    // rows matters, because kept numbers raise the counter for the rows that follow.
    const Case cases[] = {
        {kDefectAddedByWindow, kOptNumberAddedByUsers, true, 0, true},
        {kDefectAddedByWindow, kOptNumberAddedByUsers, false, 0, false},
        {kDefectAddedByDuplication, kOptNumberAddedByUsers, false, 0, false},
        {kDefectAddedByIntegration, kOptNumberAddedByUsers, true, 0, true},
        {kDefectAddedByWebPage, kOptNumberPostrill, false, 0, false},
        {kDefectAddedByWebPage, kOptNumberPostrill, true, 0, true},
        {kDefectAddedByFileImport, kOptNumberFenlarkImport, false, 0, false},
        {kDefectAddedByFileImport, kOptNumberFenlarkImport, true, 0, true},
        {kDefectAddedByMailImport, kOptNumberEmailImport, false, 0, false},
        {kDefectAddedByMailImport, kOptNumberEmailImport, true, 0, true},
        {kDefectAddedByTextImport, kOptNumberTextImport, false, 900, false},
        {kDefectAddedByTextImport, kOptNumberTextImport, true, 0, true},
        {kDefectAddedByXmlImport, kOptNumberTextImport, true, 901, false},
        {kDefectAddedByXmlImport, kOptNumberTextImport, false, 0, false},
        {kDefectAddedBySoap, kOptNumberSoap, false, 902, false},
        {kDefectAddedBySoap, kOptNumberSoap, true, 903, false},
        {kDefectAddedBySoap, kOptNumberSoap, true, 0, true},
        {kDefectAddedByTracker, kOptProjectName, false, 0, true},
        {kDefectAddedUnknown, kOptProjectName, false, 0, true},
    };
    // Every id with its expected number, to be checked once more after a reload at the end.
    std::vector<std::pair<int32_t, int32_t>> stored;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << c.kind << " on " << c.on << " given " << c.given);
        int32_t expectedNext = 0;
        {
            // The write lock ends with this block, before Add takes locks of its own.
            CHVDbCacheLock lock(&Cache());
            ASSERT_TRUE(lock.WriteLock());
            CNBDbOptions& options = Cache().GetProjectOptions();
            for (NBDbOptionMember numbering :
                 {kOptNumberAddedByUsers, kOptNumberPostrill, kOptNumberFenlarkImport,
                  kOptNumberEmailImport, kOptNumberTextImport, kOptNumberSoap}) {
                // Set anew in every round, or an option turned off by an earlier row would still
                // be off and could decide a later one.
                options.SetFlag(numbering, true);
            }
            // For the two kinds without an option, kOptProjectName is only a marker and no flag is
            // written.
            if (c.option != kOptProjectName) {
                options.SetFlag(c.option, c.on);
            }
            // Read before the save, which moves it.
            expectedNext = options.GetNumber(kOptNextDefectNumber);
        }
        std::unique_ptr<CDefect> issue = NewIssue(c.kind, "numbered?");
        issue->SetDefectNum(c.given);
        const int32_t id = Add(*issue);
        std::unique_ptr<CDefect> cached = Cached(id);
        ASSERT_NE(cached, nullptr);
        // Three outcomes are possible. A numbered issue gets the counter. Otherwise an option that
        // is on keeps the given number, and one that is off leaves 0. The SOAP row with 903 keeps
        // it, while the one with 902 ends at 0.
        const int32_t expected = c.numbered ? expectedNext : (c.on ? c.given : 0);
        EXPECT_EQ(cached->GetDefectNum(), expected);
        stored.emplace_back(id, expected);
        // The option follows the issue table's counter, which a kept number
        // raises too.
        CHVDbCacheLock lock(&Cache());
        ASSERT_TRUE(lock.ReadLock());
        // After the XML row that keeps 901 the next number is 902. The two rows that end at 0
        // leave it there, 903 moves it to 904, and the last SOAP row is then numbered 904. This
        // works because each kept number lies above the counter of its time.
        EXPECT_EQ(Cache().GetDbOptions().GetNumber(kOptNextDefectNumber),
                  expected != 0 ? expected + 1 : expectedNext);
    }
    Reload();
    for (const auto& [id, number] : stored) {
        // The numbers must have reached the database and not just the cached issues.
        EXPECT_EQ(Cached(id)->GetDefectNum(), number) << id;
    }
}

TEST_F(CacheSaveTest, AnEditKeepsNumberAndCreatorAndDropsTheClientsHistory) {
    const int32_t id = Add(*NewIssue(kDefectAddedByWindow, "kept"));
    // Number, creator and creation date are remembered from the cache, as the edit below tries to
    // change all three.
    std::unique_ptr<CDefect> before = Cached(id);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->GetCreatedByID(), m_nAdmin);
    EXPECT_TRUE(before->GetDateCreated().IsSet());

    std::unique_ptr<CDefect> edit = CheckOut(id);
    edit->SetDefectNum(4711);
    edit->SetCreatedByID(m_nBob);
    edit->SetDateCreated(CHVDateTime(CHVBaseDateTime::kKindMinDate));
    edit->SetSummary("kept, edited");
    // A history entry the server did not write; the save has to drop it.
    auto forged = std::make_unique<CDefectHistoryEvent>();
    forged->SetText("forged by the client");
    edit->AddHistoryEvent(std::move(forged));
    // Saved as Bob on the session's lock, so that the modifier and the creator can be told apart.
    ASSERT_EQ(Save(*edit, m_nBob), 0);

    // A braced list is evaluated from left to right: Cached reads the cache that made the save,
    // and only then does Stored reload the project.
    for (const std::unique_ptr<CDefect>& after : {Cached(id), Stored(id)}) {
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->GetDefectNum(), before->GetDefectNum());
        EXPECT_EQ(after->GetCreatedByID(), m_nAdmin);
        EXPECT_EQ(after->GetDateCreated().GetValue(), before->GetDateCreated().GetValue());
        EXPECT_EQ(after->GetModifiedByID(), m_nBob);
        EXPECT_EQ(after->GetSummary(), "kept, edited");
        // The server may have written entries of its own for the edit, so the texts are checked
        // and not their count.
        for (int32_t h = 1; h <= after->GetHistoryEventCount(); ++h) {
            EXPECT_NE(after->GetHistoryEvent(h)->GetText(), "forged by the client");
        }
    }
    // The session's lock went with the save.
    EXPECT_FALSE(Cache().IsRecordLockedBy(id, kItemKindDefect, kSession));
}

TEST_F(CacheSaveTest, ChildrenTheClientRemovedAreDeletedThroughDeletedClones) {
    std::unique_ptr<CDefect> issue = NewIssue(kDefectAddedByWindow, "children");
    auto second = std::make_unique<CReportedByRecord>();
    second->SetFoundByID(m_nBob);
    second->SetDescription("Second report");
    issue->AddReportedByRecord(std::move(second), true);
    issue->AddEvent(AssignEvent({m_nAnn}), true, &Cache().GetWorkflow());
    issue->AddEvent(AssignEvent({m_nBob}), true, &Cache().GetWorkflow());
    auto file = std::make_unique<SCCFileRecord>();
    file->SetFileName("src/main.cpp");
    issue->AddSCCFile(std::move(file));
    const int32_t id = Add(*issue);

    std::unique_ptr<CDefect> edit = CheckOut(id);
    // Both events and both reports must have arrived, or the removals below would prove nothing.
    ASSERT_EQ(edit->GetEventCount(), 2);
    ASSERT_EQ(edit->GetReportedByCount(), 2);
    // The record id is what tells the surviving event from the removed one afterwards.
    const int32_t keptEvent = edit->GetEvent(1)->GetRecordID();
    // The children are taken out outright and not marked deleted, the way a client leaves them
    // out. The save has to find the gaps by comparing with the cached issue.
    edit->RemoveEvent(2);
    edit->RemoveReportedByRecord(2);
    edit->RemoveSCCFile(1);
    ASSERT_EQ(Save(*edit, m_nAdmin), 0);

    for (const std::unique_ptr<CDefect>& after : {Cached(id), Stored(id)}) {
        ASSERT_NE(after, nullptr);
        int32_t liveEvents = 0;
        for (int32_t e = 1; e <= after->GetEventCount(); ++e) {
            // A list may still hold the clone marked deleted, so only the other events are
            // counted.
            if (!after->GetEvent(e)->IsDeleted()) {
                ++liveEvents;
                EXPECT_EQ(after->GetEvent(e)->GetRecordID(), keptEvent);
            }
        }
        EXPECT_EQ(liveEvents, 1);
    }
    // The cached issue is what the database holds.
    const std::string cached = WireOf(*Cached(id));
    // The cached bytes are taken before this line, since Stored puts a new cache in place of the
    // old.
    std::unique_ptr<CDefect> stored = Stored(id);
    EXPECT_EQ(WireOf(*stored), cached);
    EXPECT_EQ(stored->GetReportedByCount(), 1);
    EXPECT_EQ(stored->GetSCCFileCount(), 0);
    // The report that stays is Ann's; the removed second one was found by Bob.
    EXPECT_EQ(stored->GetReportedByRecord(1)->GetFoundByID(), m_nAnn);
}

TEST_F(CacheSaveTest, TheFirstReportedByRecordIsCopiedIntoTheIssue) {
    // NewIssue sets these values on the report alone and not on the issue, so the issue can only
    // have them from there.
    const int32_t id = Add(*NewIssue(kDefectAddedByWindow, "found"));
    std::unique_ptr<CDefect> saved = Cached(id);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetFoundByID(), m_nAnn);
    EXPECT_EQ(saved->GetVersionFound(), "2.1");
    EXPECT_EQ(saved->GetDescription(), "It crashes.");
    EXPECT_EQ(saved->GetStepsToReproduce(), "Open, save.");
    EXPECT_EQ(saved->GetOtherHardwareSoftware(), "Debian");
    EXPECT_TRUE(saved->GetDateFoundCopy().IsSameDay(CHVDate(2026, 5, 4)));
}

TEST_F(CacheSaveTest, RefusalsWriteNothing) {
    // The refusals below share this issue. Each step removes the cause of the one before it, so
    // that every save fails for a single reason.
    const int32_t id = Add(*NewIssue(kDefectAddedByWindow, "locked"));
    const std::string before = WireOf(*Cached(id));

    // Another session holds the lock.
    std::unique_ptr<CDefect> edit = CheckOut(id, kOtherSession);
    edit->SetSummary("not saved");
    // The session check comes before any work on the copy and answers 4. The next save shows that
    // an edit without any lock is refused in the same way.
    EXPECT_EQ(Save(*edit, m_nAdmin), 4);
    // Nobody holds it.
    ASSERT_TRUE(Cache().ReleaseRecordLock(id, kItemKindDefect, kOtherSession));
    EXPECT_EQ(Save(*edit, m_nAdmin), 4);
    // Marked deleted.
    ASSERT_TRUE(
        Cache().GetRecordLockForUserSession(id, kItemKindDefect, m_nAdmin, kSession, nullptr));
    // The session now holds the lock, so the deleted mark alone is left to refuse the save.
    edit->SetDeleted(true);
    EXPECT_EQ(Save(*edit, m_nAdmin), 1);
    // Not in the cache.
    edit->SetDeleted(false);
    edit->SetRecordID(id + 1000);
    // The lock is taken for the unknown id as well. Without it the save would end with 4 and not
    // reach the search for the cached issue.
    ASSERT_TRUE(Cache().GetRecordLockForUserSession(id + 1000, kItemKindDefect, m_nAdmin, kSession,
                                                    nullptr));
    EXPECT_EQ(Save(*edit, m_nAdmin), 1);

    // The cache is compared first and the database last, because Stored reloads.
    EXPECT_EQ(WireOf(*Cached(id)), before);
    EXPECT_EQ(IssueCount(), 1u);
    EXPECT_EQ(Stored(id)->GetSummary(), "locked");
}

// Without an initial state the events cannot be replayed.
TEST_F(CacheSaveTest, AnIssueWhoseEventsCannotBeReplayedIsRefused) {
    // The workflow's own initial state stands in for an unknown one.
    std::unique_ptr<CDefect> issue = NewIssue(kDefectAddedByWindow, "no start");
    issue->SetInitialStateID(99999);
    // This first save succeeds although state 99999 does not exist, as the workflow still has its
    // own initial state to fall back on.
    Add(*issue);
    int32_t initial = 0;
    {
        CHVDbCacheLock lock(&Cache());
        ASSERT_TRUE(lock.WriteLock());
        initial = Cache().GetWorkflow().GetDefaultStateID();
        // With the initial state taken away, the very same issue has nothing to replay its events
        // from.
        ASSERT_TRUE(Cache().GetWorkflow().SetDefaultState(0));
    }
    EXPECT_EQ(Save(*issue, m_nAdmin), 1);
    // The one issue is that of the first save; the refused one added nothing.
    EXPECT_EQ(IssueCount(), 1u);
    CHVDbCacheLock lock(&Cache());
    ASSERT_TRUE(lock.WriteLock());
    EXPECT_TRUE(Cache().GetWorkflow().SetDefaultState(initial));
}

// The working copy comes through the wire, which carries no empty list
// entry; the preparation meets one only in the copy itself.
TEST_F(CacheSaveTest, AMissingChildRecordIsNamedAndTheCopyIsRefused) {
    struct Case {
        const char* reason;
        void (*spoil)(CDefect&);
    };
    // Each row puts a null entry into exactly one list. The lists before it in the order of
    // preparation stay intact, so the walk gets as far as the spoilt one and names it.
    const Case cases[] = {
        {"a defect event record was invalid.", [](CDefect& d) { d.GetEventList().AppendItem(0); }},
        {"a defect reported by record was invalid.",
         [](CDefect& d) { d.GetReportedByList().AppendItem(0); }},
        {"an attachment record was invalid.",
         [](CDefect& d) {
             const CFileAttachmentList& files = d.GetReportedByRecord(1)->GetFileAttachments();
             // The getter gives the attachment list as const, so the cast is needed to spoil it.
             const_cast<CFileAttachmentList&>(files).AppendItem(0);
         }},
        {"a custom field record was invalid.",
         [](CDefect& d) { d.GetCustomValueList()->AppendItem(0); }},
        {"an SCC file record was invalid.", [](CDefect& d) { d.GetSCCFileList().AppendItem(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        std::unique_ptr<CDefect> issue = NewIssue(kDefectAddedByWindow, "spoilt");
        c.spoil(*issue);
        nb_log_test::LogCapture log;
        {
            CHVDbCacheLock lock(&Cache());
            // PrepareDefectForAdd is called directly here, so the test takes the lock that
            // SaveDefectRecord would hold around it.
            ASSERT_TRUE(lock.IntentionToWriteLock());
            EXPECT_EQ(Cache().PrepareDefectForAdd(*issue, m_nAdmin), 1);
        }
        const std::vector<std::string> lines = log.Lines();
        // The whole line is compared, so both the prefix and the reason have to match.
        EXPECT_NE(
            std::find(lines.begin(), lines.end(), std::string("2 ") + kPrepareFailed + c.reason),
            lines.end());
    }
    EXPECT_EQ(IssueCount(), 0u);
}

TEST_F(CacheSaveTest, OnlyNewAssigneesHearTheyWereAssigned) {
    std::unique_ptr<CDefect> issue = NewIssue(kDefectAddedByWindow, "assigned");
    // Ann is assigned with the first save; that makes her the one who must hear nothing at the
    // edit.
    issue->AddEvent(AssignEvent({m_nAnn}), true, &Cache().GetWorkflow());
    const int32_t id = Add(*issue);
    using Notice = NBFakeSessionRoad::Notice;
    std::vector<Notice> pending = m_road.PendingFor(kSession);
    // The last value of a notice is the kind of change: 1 for an added issue, 2 for a changed one,
    // 7 for a newly assigned user.
    EXPECT_NE(std::find(pending.begin(), pending.end(), Notice{id, kItemKindDefect, 1}),
              pending.end());
    EXPECT_NE(std::find(pending.begin(), pending.end(), Notice{m_nAnn, kItemKindUser, 7}),
              pending.end());
    // A session that joins now hears only the edit.
    constexpr int32_t kLateSession = 9;
    m_road.AddSession(kLateSession, kProjectId);

    std::unique_ptr<CDefect> edit = CheckOut(id);
    // The second event names both users. Ann was assigned in the previous version, so only Bob is
    // new.
    edit->AddEvent(AssignEvent({m_nAnn, m_nBob}), true, &Cache().GetWorkflow());
    ASSERT_EQ(Save(*edit, m_nAdmin), 0);
    pending = m_road.PendingFor(kLateSession);
    EXPECT_NE(std::find(pending.begin(), pending.end(), Notice{id, kItemKindDefect, 2}),
              pending.end());
    EXPECT_NE(std::find(pending.begin(), pending.end(), Notice{m_nBob, kItemKindUser, 7}),
              pending.end());
    // The late session did not see the notice of the first save, so one for Ann in its list could
    // only come from this edit.
    EXPECT_EQ(std::find(pending.begin(), pending.end(), Notice{m_nAnn, kItemKindUser, 7}),
              pending.end());
}

TEST_F(CacheSaveTest, ASaveKeepsStatisticsHistoryAndTheAuditTrail) {
    // Changes the options of the loaded cache under the write lock, which is gone again when the
    // lambda returns.
    auto setOptions = [this](bool history, bool audit) {
        CHVDbCacheLock lock(&Cache());
        ASSERT_TRUE(lock.WriteLock());
        CNBDbOptions& options = Cache().GetProjectOptions();
        options.SetFlag(kOptLogHistory, history);
        options.SetFlag(kOptAuditTrailEnabled, audit);
        // Long before the issue, which so needs no initial entry.
        options.SetAuditTrailStartTime(CHVDateTime(CHVBaseDateTime::kKindMinDate));
    };
    auto reported = [this](int32_t userId) {
        CHVDbCacheLock lock(&Cache());
        EXPECT_TRUE(lock.ReadLock());
        return static_cast<const CUser*>(Cache().GetUserList().FindItemByRecordID(userId))
            ->GetStats()
            .m_nReported;
    };
    setOptions(true, true);
    std::unique_ptr<CDefect> issue = NewIssue(kDefectAddedByWindow, "kept up");
    issue->AddEvent(AssignEvent({m_nAnn}), true, &Cache().GetWorkflow());
    const int32_t id = Add(*issue);
    // NewIssue names Ann as the finder, which is what raises her count.
    EXPECT_EQ(reported(m_nAnn), 1);
    // Kept as the base for the edit: more entries than this mean that the edit wrote history of
    // its own.
    const int32_t added = Cached(id)->GetHistoryEventCount();
    EXPECT_GT(added, 0);

    std::unique_ptr<CDefect> edit = CheckOut(id);
    edit->SetSummary("kept up, edited");
    ASSERT_EQ(Save(*edit, m_nAdmin), 0);
    EXPECT_GT(Cached(id)->GetHistoryEventCount(), added);

    // Neither history nor audit for this one, and no history for a web
    // submission's add.
    setOptions(false, false);
    edit = CheckOut(id);
    edit->SetSummary("kept up, edited twice");
    ASSERT_EQ(Save(*edit, m_nAdmin), 0);
    setOptions(true, false);
    const int32_t web = Add(*NewIssue(kDefectAddedByWebPage, "from the web"));
    // The history option is on again, yet the add of a web submission writes none, since only the
    // window kind does.
    EXPECT_EQ(Cached(web)->GetHistoryEventCount(), 0);
    // Two issues were added and two edits made; the edits do not count Ann's report a second time.
    EXPECT_EQ(reported(m_nAnn), 2);

    // The cache has to let go of the project before the test opens its tables directly.
    Cache().Uninitialize();
    nb_nimbra_test::NBTestNimbraDatabase db;
    int32_t lockStatus = 0;
    ASSERT_TRUE(db.Initialize(kConnectionTypeNative, -1, m_strDir.c_str(), &lockStatus, true,
                              nb_nimbra_test::kTestProjectUUID, 0) &&
                db.OpenDatabaseTables());
    // One entry is for the add and one for the first edit. The second edit and the web submission
    // were saved with the audit trail off.
    EXPECT_EQ(db.m_AuditLogTblMgr.GetUndeletedRecordCount(), 2);
    nb_nimbra_test::NBTestProject::Close(db);
    // Leaves a loaded cache behind for TearDown.
    Reload();
}

// A rule of the initial state assigns Bob to every issue.
TEST_F(CacheSaveTest, ImportsAndDuplicatesAreNotAutoAssigned) {
    {
        // The rule goes straight into the loaded cache, and this test does not reload. The lock
        // ends with the block, before the saves.
        CHVDbCacheLock lock(&Cache());
        ASSERT_TRUE(lock.WriteLock());
        // The rule's event must leave the state as it is.
        CEventDefinition* assign = Cache().GetWorkflow().FindEventDefinition(m_nAssignEvent);
        CResultingStatesList& states = assign->GetResultingStates();
        states.RemoveItems(states.GetCount(), 1);
        const int32_t eventId = m_nAssignEvent;
        auto rule = std::make_unique<CAutoAssignRule>();
        rule->SetRecordID(900);
        // The rule hangs on the initial state, the one a new issue without events is in.
        rule->SetTypeOption(Cache().GetWorkflow().GetDefaultStateID());
        rule->SetOrder(1);
        rule->SetName("Everything to Bob");
        rule->SetFilterId(0);
        rule->SetEventId(eventId);
        CAdvDynamicArray bob(4);
        bob.InsertItems(1, kArrayLastIndex, &m_nBob, sizeof(m_nBob));
        rule->GetOrAddAction(kAssignActionType, kRuleTargetListedUsers, 0, &bob);
        Cache().GetAutoAssignRulesManager().AddRule(std::move(rule));
    }
    struct Case {
        int16_t kind;
        bool assigned;
    };
    for (const Case& c :
         {Case{kDefectAddedByWindow, true}, Case{kDefectAddedByWebPage, true},
          Case{kDefectAddedByTextImport, false}, Case{kDefectAddedByDuplication, false},
          Case{kDefectAddedByXmlImport, false}}) {
        SCOPED_TRACE(c.kind);
        const int32_t id = Add(*NewIssue(c.kind, "assign me?"));
        std::unique_ptr<CDefect> saved = Cached(id);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->IsAssignedToUser(m_nBob), c.assigned);
    }
}

// A working copy comes through the wire, which carries no link summary.
TEST_F(CacheSaveTest, ASavedLinkedIssueKeepsItsLinkSummary) {
    const int32_t parent = Add(*NewIssue(kDefectAddedByWindow, "parent"));
    const int32_t child = Add(*NewIssue(kDefectAddedByWindow, "child"));
    {
        CHVDbCacheLock lock(&Cache());
        ASSERT_TRUE(lock.WriteLock());
        auto link = std::make_unique<CLink>();
        link->SetRecordID(1);
        link->SetDefinitionID(2001);
        link->SetParentChild(true);
        link->SetParent(std::make_unique<CLinkedItem>(kItemKindDefect, parent));
        link->AddChild(std::make_unique<CLinkedItem>(kItemKindDefect, child));
        ASSERT_TRUE(Cache().GetProjectLinkManager().AddLink(std::move(link)));
        // Runs after the link is added and works its summary into the issues and the manager's
        // entries, which the checks below read.
        ASSERT_TRUE(Cache().GenerateLinkManagerItemInformation());
    }
    auto summaryOf = [this](int32_t id) {
        CHVDbCacheLock lock(&Cache());
        EXPECT_TRUE(lock.ReadLock());
        // The cached object itself is read and not a copy, as a copy would come without the
        // summary.
        const auto* issue =
            static_cast<const CDefect*>(Cache().GetDefectList().FindItemByRecordID(id));
        return std::vector<bool>{issue->HasLinks(), issue->HasBrokenLinks(), issue->IsLinkParent(),
                                 issue->IsLinkChild()};
    };
    const std::vector<bool> before = summaryOf(child);
    // Makes sure there is a link to lose. With no link the comparison after the save would hold
    // for an empty summary too.
    ASSERT_TRUE(before[0]);

    std::unique_ptr<CDefect> edit = CheckOut(child);
    edit->SetSummary("child, edited");
    ASSERT_EQ(Save(*edit, m_nAdmin), 0);
    EXPECT_EQ(summaryOf(child), before);
    CHVDbCacheLock lock(&Cache());
    ASSERT_TRUE(lock.ReadLock());
    const CLinkedItemInfo* entry =
        Cache().GetProjectLinkManager().FindItemInfo(kItemKindDefect, child);
    ASSERT_NE(entry, nullptr);
    // The manager's entry has to follow the edit and show the new title.
    EXPECT_EQ(entry->GetTitle(), "child, edited");
}

TEST_F(CacheSaveTest, AFailedWriteLeavesCacheAndLockAsTheyWere) {
    // The project's files go through a file system that fails one write.
    nbcb::crash::CNBRecordingFileSystem fs(m_folder.Root() + "/P");
    // Loads the project anew with its files going through fs, so that the failures set below hit
    // the database write.
    Reload(&fs);
    const int32_t id = Add(*NewIssue(kDefectAddedByWindow, "durable"));
    const std::string before = WireOf(*Cached(id));

    // Each round fails at a different point of the same save, the first, second or third after it
    // begins, so that the outcome does not depend on where the write broke off.
    for (uint64_t step : {1u, 2u, 3u}) {
        SCOPED_TRACE(step);
        std::unique_ptr<CDefect> edit = CheckOut(id);
        edit->SetSummary("lost");
        // The point is counted from the start of the recording: with 40 points passed and step 2,
        // the 42nd fails.
        fs.FailAt(fs.Points() + step);
        nb_log_test::LogCapture log;
        EXPECT_EQ(Save(*edit, m_nAdmin), Cache().GetDatabaseStatus());
        // Switched off before anything else uses the files.
        fs.FailAt(0);
        EXPECT_EQ(WireOf(*Cached(id)), before);
        // The session still owns its lock, so a client could save again at once. It is given back
        // here because the next round checks the issue out anew.
        EXPECT_TRUE(Cache().IsRecordLockedBy(id, kItemKindDefect, kSession));
        ASSERT_TRUE(Cache().ReleaseRecordLock(id, kItemKindDefect, kSession));
    }
    const size_t count = IssueCount();
    fs.FailAt(fs.Points() + 1);
    // A new issue has no cached version to fall back on; its failed save must leave the list no
    // longer than before.
    EXPECT_NE(Save(*NewIssue(kDefectAddedByWindow, "never"), m_nAdmin), 0);
    fs.FailAt(0);
    EXPECT_EQ(IssueCount(), count);
    // Stored reloads without fs, so the cache no longer uses it when it is destroyed at the end of
    // the test. The summary read back is that of the one save that succeeded.
    EXPECT_EQ(Stored(id)->GetSummary(), "durable");
}

}  // namespace
}  // namespace nb_cache_save_test
