// Deleting issues and issue history on a loaded project of either back end: the lock
// refusal, the log line, the audit entry, the notifications, and history
// deletion by day, each checked again after the project is loaded afresh.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "common/time/time_zone_test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/items/audit_event.h"
#include "model/items/defect_history_event.h"
#include "model/items/electronic_signature.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "server/cache/audit_test_support.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/locks/session_road_test_support.h"

namespace nb_cache_delete_test {
namespace {

using nb_audit_test::NBAuditProject;
using nb_audit_test::Text;
using Notice = NBFakeSessionRoad::Notice;

// Runs the cache's deletion methods on a project and compares what they leave in the cache, the
// tables, the audit log and the notices queued for a session. A test adds its issues, loads the
// project, calls the deletion and looks at cached copies through the fixture's helpers. Where the
// stored result matters, it then loads the project again, so that the second comparison reads what
// the database kept. The fixture's project and fake session road are the shared state, and the
// order of seeding, loading and deleting matters because the cache is filled by the load.
constexpr int32_t kSessionId = 31;

// The seconds count from midnight of the given day, so 43200 is noon and 86340 is 23:59:00.
CHVDateTime At(int32_t year, int32_t month, int32_t day, int32_t seconds = 0) {
    CHVDateTime when;
    when.SetDateAndSeconds(year, month, day, seconds);
    return when;
}

// The type tells which operation was signed, a deletion or a history deletion. The meaning
// "Cleanup" comes back as the manual reason of the audit entry, so changing it here breaks that
// comparison.
CElectronicSignature Signature(int32_t type) {
    CElectronicSignature signature;
    signature.SetDateSigned(At(2026, 5, 1, 60));
    signature.SetSignatureText("ffeeddccbbaa99887766554433221100");
    signature.SetMeaning("Cleanup");
    signature.SetCompletionFlag(1);
    signature.SetReservedB(type);
    return signature;
}

// All parts of the notice must match: record ID, item kind and change code. The tests here expect
// code 3 after a deletion, 2 after a history deletion, 11 for the children of a broken link and 5
// for users whose statistics changed. Other notices in the queue do not disturb the search.
bool HasNotice(const std::vector<Notice>& notices, const Notice& notice) {
    return std::find(notices.begin(), notices.end(), notice) != notices.end();
}

// The test framework builds a new fixture for each test and back end, so project and road start
// afresh and no test depends on another's deletions.
class CacheDeleteTest : public ::testing::TestWithParam<nb_nimbra_test::NBBackEnd> {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on a usable
    // project. The audit trail is switched on for all of them; a test that wants it off must seed
    // the flag again before it loads.
    void SetUp() override {
        ASSERT_TRUE(project.Ok());
        project.Seed([](NBAuditProject::Seeder& s) {
            s.options.SetFlag(kOptAuditTrailEnabled, true);
            s.options.SetDate(kOptAuditTrailStart, At(2026, 3, 1));
        });
        road.AddSession(kSessionId, 1);
    }

    // The days of the issue's cached history, as yyyymmdd numbers.
    std::vector<int32_t> HistoryDays(int32_t id) {
        // The result is empty both for an issue without history and for an ID that has no cached
        // issue. Events are numbered from 1. A day such as 2 March 2026 becomes 2026 * 10000 + 3 *
        // 100 + 2 = 20260302, and sorting frees the comparisons from the order in which events are
        // stored.
        std::vector<int32_t> days;
        std::unique_ptr<CDefect> issue = project.CachedCopy(id);
        for (int32_t i = 1; issue && i <= issue->GetHistoryEventCount(); ++i) {
            const CHVDateTime& when = issue->GetHistoryEvent(i)->GetDate();
            days.push_back(when.GetYear() * 10000 + when.GetMonth() * 100 + when.GetDay());
        }
        std::sort(days.begin(), days.end());
        return days;
    }

    // Loaded afresh from the tables.
    void Reload() { ASSERT_TRUE(project.Load()); }

    // The back end comes from the test parameter, which is already set when the fixture's members
    // are built.
    NBAuditProject project{GetParam()};
    NBFakeSessionRoad road;
};

TEST_P(CacheDeleteTest, AnIssueASessionHoldsLockedIsNotDeleted) {
    const int32_t id = project.AddIssue("Locked", 7);
    ASSERT_TRUE(project.Load());
    // The lock belongs to Bob in session 32, while the deletion below is asked for by Ada, so the
    // two do not share a holder.
    ASSERT_TRUE(project.Cache().GetRecordLockForUserSession(id, kItemKindDefect, project.BobId(),
                                                            kSessionId + 1, nullptr));
    const CElectronicSignature signature = Signature(kSignedOperationDelete);
    EXPECT_EQ(project.Cache().DeleteDefectRecord(id, project.AdaId(), &signature), 2);
    // A locked issue answers 2, whereas an ID without an issue answers 1, whether it is the "no
    // record" value -1 or merely unused like 4711.
    EXPECT_EQ(project.Cache().DeleteDefectRecord(-1, project.AdaId(), &signature), 1);
    EXPECT_EQ(project.Cache().DeleteDefectRecord(4711, project.AdaId(), &signature), 1);
    // The fresh load shows that the refused deletion left the stored issue alone too, not just the
    // cached one.
    Reload();
    EXPECT_TRUE(project.CachedCopy(id));
}

TEST_P(CacheDeleteTest, ADeletionIsLoggedAuditedAndAnnounced) {
    // The second case covers an issue without a number, for which the log says "not set." in place
    // of a number. The third turns the audit trail off and must still be logged and announced.
    const struct {
        int32_t number;
        const char* ending;
        bool auditTrail;
    } cases[] = {{7, "7.", true}, {0, "not set.", true}, {12, "12.", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        const int32_t id = project.AddIssue("Doomed", c.number);
        // The flag is written on each pass because all cases share one project and the last one
        // needs a different value.
        project.Seed([&](NBAuditProject::Seeder& s) {
            s.options.SetFlag(kOptAuditTrailEnabled, c.auditTrail);
        });
        ASSERT_TRUE(project.Load());
        // Entries pile up across the passes, so the check below counts from this number and not
        // from zero. Here, as elsewhere in these tests, reading the audit log is followed by a
        // load before the cache is used again.
        const size_t entriesBefore = project.ReadAuditLog().size();
        ASSERT_TRUE(project.Load());
        // Takes out the notices queued so far, so that the one found later comes from the
        // deletion.
        road.PendingFor(kSessionId);

        // The capture starts just before the deletion, after the loads, to keep their log lines
        // out of the comparison.
        nb_log_test::LogCapture log;
        const CElectronicSignature signature = Signature(kSignedOperationDelete);
        ASSERT_EQ(project.Cache().DeleteDefectRecord(id, project.AdaId(), &signature), 0);

        const std::string line =
            "5 A defect was deleted from the project.  The defect's internal "
            "record ID was " +
            std::to_string(id) + " and the defect number was " + c.ending;
        const auto lines = log.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
            << line << "\n"
            << ::testing::PrintToString(lines);
        EXPECT_TRUE(HasNotice(road.PendingFor(kSessionId), {id, kItemKindDefect, 3}));
        EXPECT_FALSE(project.CachedCopy(id));

        auto entries = project.ReadAuditLog();
        ASSERT_EQ(entries.size(), entriesBefore + (c.auditTrail ? 1 : 0));
        if (c.auditTrail) {
            // The new entry is expected at the end of the log. The size check above must stay
            // fatal, since back() on an empty vector is undefined.
            const CAuditEvent& entry = *entries.back();
            EXPECT_EQ(entry.GetEntityId(), id);
            EXPECT_EQ(Text(entry.GetModType()), "List Window Deleting Defects");
            EXPECT_EQ(Text(entry.GetAutoReason()), "Defect was deleted from the list window.");
            EXPECT_EQ(Text(entry.GetManualReason()), "Cleanup");
            EXPECT_TRUE(entry.GetChanges().IsEmpty());
        }
        ASSERT_TRUE(project.Load());
        EXPECT_FALSE(project.CachedCopy(id));
        // Leaves the project unloaded before the next pass adds another issue to it.
        project.Unload();
    }
}

TEST_P(CacheDeleteTest, ADeletionTakesTheIssueOutOfItsUsersStatistics) {
    // Each found by Ada and by Bob.
    project.Seed([&](NBAuditProject::Seeder& s) {
        for (const char* summary : {"Kept", "Doomed"}) {
            auto issue = NBAuditProject::MakeIssue(summary, 0, {});
            // Both reporters count the issue, so a single deletion has to change the statistics of
            // two users.
            issue->GetReportedByRecord(1)->SetFoundByID(project.AdaId());
            issue->GetReportedByRecord(2)->SetFoundByID(project.BobId());
            s.AddIssue(*issue);
        }
    });
    ASSERT_TRUE(project.Load());
    auto stats = [&](int32_t userId) {
        // The statistics are returned by value, so the caller keeps its numbers after the lock is
        // released at the end of the lambda.
        CHVDbCacheLock lock(&project.Cache());
        EXPECT_TRUE(lock.ReadLock());
        auto* user = static_cast<CUser*>(project.Cache().GetUserList().FindItemByRecordID(userId));
        return user ? user->GetStats() : CUserStats();
    };
    const CUserStats adaBefore = stats(project.AdaId());
    ASSERT_EQ(adaBefore.m_nTotal, 2);
    ASSERT_EQ(adaBefore.m_nReported, 2);
    int32_t doomed = -1;
    {
        // The issue was seeded without keeping its ID, so it is looked up by summary. The inner
        // block ends the read lock before the deletion is called.
        CHVDbCacheLock lock(&project.Cache());
        ASSERT_TRUE(lock.ReadLock());
        auto& issues = project.Cache().GetDefectList();
        for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
            if (Text(issues.GetDefectAt(i)->GetSummary()) == "Doomed") {
                doomed = issues.GetDefectAt(i)->GetRecordID();
            }
        }
    }
    road.PendingFor(kSessionId);
    ASSERT_EQ(project.Cache().DeleteDefectRecord(doomed, project.AdaId(), nullptr), 0);
    for (int32_t userId : {project.AdaId(), project.BobId()}) {
        SCOPED_TRACE(userId);
        // Of the two issues each user had, "Kept" remains: 2 - 1 = 1 in both counters.
        EXPECT_EQ(stats(userId).m_nTotal, 1);
        EXPECT_EQ(stats(userId).m_nReported, 1);
    }
    const auto notices = road.PendingFor(kSessionId);
    // Both reporters are announced as changed users, besides the notice for the issue itself.
    EXPECT_TRUE(HasNotice(notices, {project.AdaId(), NBKindCode("user"), 5}));
    EXPECT_TRUE(HasNotice(notices, {project.BobId(), NBKindCode("user"), 5}));
    EXPECT_TRUE(HasNotice(notices, {doomed, kItemKindDefect, 3}));
}

TEST_P(CacheDeleteTest, DeletingALinksParentBreaksTheLinkForItsChildren) {
    const int32_t parent = project.AddIssue("Parent", 7);
    const int32_t first = project.AddIssue("First child", 8);
    const int32_t second = project.AddIssue("Second child", 9);
    int32_t linkId = -1;
    project.Seed([&](NBAuditProject::Seeder& s) {
        CLinkDefinitionList definitions;
        ASSERT_TRUE(s.db.ReadAllLinkDefinitionsIntoList(&definitions));
        ASSERT_GT(definitions.GetCount(), 0u);
        CLink link;
        // The record ID -1 marks a link that has not been stored; saving returns the ID it was
        // given, and -1 there means the save failed.
        link.SetRecordID(-1);
        link.SetDefinitionID(definitions.GetItemAt(1)->GetRecordID());
        link.SetParentChild(true);
        link.SetParent(std::make_unique<CLinkedItem>(kItemKindDefect, parent));
        link.AddChild(std::make_unique<CLinkedItem>(kItemKindDefect, first));
        link.AddChild(std::make_unique<CLinkedItem>(kItemKindDefect, second));
        linkId = s.db.SaveLinkRecord(&link);
        ASSERT_NE(linkId, -1);
    });
    ASSERT_TRUE(project.Load());
    road.PendingFor(kSessionId);
    ASSERT_EQ(project.Cache().DeleteDefectRecord(parent, project.AdaId(), nullptr), 0);

    const auto notices = road.PendingFor(kSessionId);
    // The children still exist but lost their parent, so they are announced as changed in their
    // links.
    for (int32_t child : {first, second}) {
        EXPECT_TRUE(HasNotice(notices, {child, kItemKindDefect, 11})) << child;
    }
    // The cache and, after a fresh load, the database hold the same link:
    // broken, without its parent, with the history line.
    auto expectBrokenLink = [&] {
        CHVDbCacheLock lock(&project.Cache());
        ASSERT_TRUE(lock.ReadLock());
        const CLink* link = project.Cache().GetProjectLinkManager().FindLink(linkId);
        ASSERT_TRUE(link);
        EXPECT_TRUE(link->IsBroken());
        EXPECT_FALSE(link->GetParent());
        EXPECT_EQ(link->GetChildren().GetCount(), 2u);
        // Counting the matching lines, instead of stopping at the first, also catches a line
        // written twice. The comparison covers just the start of the text, and #7 is the parent's
        // issue number, not its record ID.
        int32_t noted = 0;
        for (ArrayIndexT i = 1; i <= link->GetHistory().GetCount(); ++i) {
            const auto* entry =
                static_cast<const CLinkHistoryItem*>(link->GetHistory().GetItemAt(i));
            // The link model adds the place the item had.
            noted +=
                Text(entry->GetInfo()).rfind("Link Broken - Defect Removed - Defect #7", 0) == 0;
        }
        EXPECT_EQ(noted, 1);
    };
    expectBrokenLink();
    Reload();
    expectBrokenLink();
}

TEST_P(CacheDeleteTest, HistoryDeletionByDateKeepsTheLaterDays) {
    // Pins the zone so that day borders do not depend on the machine. Read as New York winter
    // time, five hours behind UTC, 23:59 on 2 March and 00:00:30 on 3 March both fall on 3 March
    // in UTC, so cutting by UTC days could not tell them apart.
    CNBScopedTimeZone zone("America/New_York");
    // Late on the day before, early and late on the cut-off day, just after it.
    const int32_t id = project.AddIssue(
        "Long history", 7,
        {At(2026, 3, 1, 86000), At(2026, 3, 2, 60), At(2026, 3, 2, 86340), At(2026, 3, 3, 30)});
    ASSERT_TRUE(project.Load());
    ASSERT_EQ(HistoryDays(id), (std::vector<int32_t>{20260301, 20260302, 20260302, 20260303}));
    road.PendingFor(kSessionId);

    const CElectronicSignature signature = Signature(kSignedOperationHistoryDeletion);
    // Noon of the cut-off day. The event at 23:59 is later than this and must go all the same,
    // because the day counts as a whole and the time of day is ignored.
    const CHVDateTime cutoff = At(2026, 3, 2, 43200);
    ASSERT_EQ(
        project.Cache().DeleteDefectHistoryForDefect(project.AdaId(), id, &signature, &cutoff), 0);
    EXPECT_EQ(HistoryDays(id), (std::vector<int32_t>{20260303}));
    EXPECT_TRUE(HasNotice(road.PendingFor(kSessionId), {id, kItemKindDefect, 2}));

    auto entries = project.ReadAuditLog();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(Text(entries[0]->GetAutoReason()), "Defect had its historical information deleted.");
    ASSERT_TRUE(project.Load());
    EXPECT_EQ(HistoryDays(id), (std::vector<int32_t>{20260303}));

    // Without a day all of it goes.
    ASSERT_EQ(
        project.Cache().DeleteDefectHistoryForDefect(project.AdaId(), id, &signature, nullptr), 0);
    EXPECT_TRUE(HistoryDays(id).empty());
    Reload();
    EXPECT_TRUE(HistoryDays(id).empty());
    // An ID without an issue answers 1, as it does for the deletion of an issue.
    EXPECT_EQ(
        project.Cache().DeleteDefectHistoryForDefect(project.AdaId(), -1, &signature, nullptr), 1);
}

TEST_P(CacheDeleteTest, HistoryOfClosedIssuesOrOfAllIssues) {
    const std::vector<CHVDateTime> history = {At(2026, 3, 1), At(2026, 3, 5)};
    const int32_t open = project.AddIssue("Open", 1, history);
    const int32_t closed = project.AddIssue("Closed", 2, history);
    ASSERT_TRUE(project.Load());
    {
        // Closed as the workflow would have closed it.
        CHVDbCacheLock lock(&project.Cache());
        // The flag is set on the cached issues under the write lock and is not saved here, so no
        // load may come between this and the deletion that depends on it.
        ASSERT_TRUE(lock.WriteLock());
        auto& issues = project.Cache().GetDefectList();
        static_cast<CDefect*>(issues.FindItemByRecordID(open))->SetClosed(false);
        static_cast<CDefect*>(issues.FindItemByRecordID(closed))->SetClosed(true);
    }
    const CElectronicSignature signature = Signature(kSignedOperationHistoryDeletion);
    const CHVDateTime cutoff = At(2026, 3, 2);

    if (GetParam() == nb_nimbra_test::NBBackEnd::kNative) {
        // A database that deletes nothing (closed native tables) is answered
        // as a failure.
        nb_log_test::LogCapture log;
        // This part runs for the native back end alone, since it closes that back end's tables
        // beneath a loaded cache.
        project.Cache().GetNimbraDatabase().CloseAllTables();
        // This method answers true for failure and false for success, unlike the numeric codes of
        // the other deletions.
        EXPECT_TRUE(
            project.Cache().DeleteHistoryOfClosedDefects(project.AdaId(), &signature, &cutoff));
        ASSERT_TRUE(project.Cache().GetNimbraDatabase().OpenDatabaseTables());
        // A failed deletion must leave the cached history whole and announce nothing, or the cache
        // would differ from the tables.
        EXPECT_EQ(HistoryDays(closed), (std::vector<int32_t>{20260301, 20260305}));
        EXPECT_FALSE(HasNotice(road.PendingFor(kSessionId), {closed, kItemKindDefect, 2}));
    }
    EXPECT_FALSE(
        project.Cache().DeleteHistoryOfClosedDefects(project.AdaId(), &signature, &cutoff));
    // With the cut-off at 2 March, the closed issue loses the event of 1 March and keeps that of 5
    // March, while the open issue keeps both.
    EXPECT_EQ(HistoryDays(open), (std::vector<int32_t>{20260301, 20260305}));
    EXPECT_EQ(HistoryDays(closed), (std::vector<int32_t>{20260305}));
    const auto notices = road.PendingFor(kSessionId);
    EXPECT_TRUE(HasNotice(notices, {closed, kItemKindDefect, 2}));
    EXPECT_FALSE(HasNotice(notices, {open, kItemKindDefect, 2}));

    // Without a cut-off day, and whatever the closed flag says, the remaining events of both
    // issues go.
    EXPECT_EQ(project.Cache().DeleteAllDefectHistory(project.AdaId(), &signature, nullptr), 0);
    EXPECT_TRUE(HistoryDays(open).empty());
    EXPECT_TRUE(HistoryDays(closed).empty());
    Reload();
    EXPECT_TRUE(HistoryDays(open).empty());
    EXPECT_TRUE(HistoryDays(closed).empty());
}

// Creates the instances for both back ends; a parameterised test without an instantiation has
// nothing to run.
NB_BOTH_BACK_ENDS(CacheDeleteTest);

}  // namespace
}  // namespace nb_cache_delete_test
