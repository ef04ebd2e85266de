// Audit-trail entries of a loaded native project, read back from its audit
// log: names, number text, descriptions, the record XML against hand-written
// fragments, the initial entry, time stamps and the maintenance wake-up.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "model/defects/defect.h"
#include "model/items/audit_event.h"
#include "model/items/electronic_signature.h"
#include "model/options/db_options.h"
#include "server/cache/audit_test_support.h"
#include "serverbase/locks/db_cache_lock.h"

namespace nb_cache_audit_test {
namespace {

using nb_audit_test::NBAuditProject;
using nb_audit_test::Text;

CHVDateTime At(int32_t year, int32_t month, int32_t day, int32_t seconds = 0) {
    CHVDateTime when;
    when.SetDateAndSeconds(year, month, day, seconds);
    return when;
}

// Puts the source and the type into the completion flag and ReservedB, the two fields from which
// BuildDefectAuditEvent reads them.
std::unique_ptr<CElectronicSignature> Signature(int32_t source, int32_t type,
                                                const CHVDateTime& signedAt) {
    auto signature = std::make_unique<CElectronicSignature>();
    signature->SetDateSigned(signedAt);
    signature->SetSignatureText("00112233445566778899aabbccddeeff");
    signature->SetRecordKind(kItemKindDefect);
    signature->SetSigner("ada");
    signature->SetMeaning("Reviewed");
    signature->SetCompletionFlag(source);
    signature->SetReservedB(type);
    return signature;
}

// Gives each test its own project with one seeded issue, number 7. The project is not loaded here,
// so that a test can still seed other options before it calls Load.
class CacheAuditTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(project.Ok());
        // The trail was switched on before the seeded issue's last change.
        project.Seed([](NBAuditProject::Seeder& s) {
            s.options.SetFlag(kOptAuditTrailEnabled, true);
            // A start after that change would add an initial entry to every edit, and the test
            // that expects a single entry would find two.
            s.options.SetDate(kOptAuditTrailStart, At(2026, 3, 1));
        });
        issueId = project.AddIssue("Crash on save", 7);
        ASSERT_NE(issueId, -1);
    }

    // Stores the entry of a change from the cached issue to the edited one.
    int32_t Store(const CDefect& edited, int32_t userId, bool isNew = false) {
        // Serves as the previous version, with which the edited issue is compared.
        std::unique_ptr<CDefect> cached = project.CachedCopy(issueId);
        EXPECT_TRUE(cached);
        CHVDbCacheLock lock(&project.Cache());
        // The write lock and the database mutex are what StoreDefectAuditEvent expects its callers
        // to hold. The lock object lives until the return value has been computed.
        EXPECT_TRUE(lock.WriteLock() && lock.ObtainDatabaseLock());
        return project.Cache().StoreDefectAuditEvent(edited, cached.get(), userId, isNew, nullptr);
    }

    // The entry built, not stored, for the edit.
    CAuditEvent Build(const CDefect& edited) {
        std::unique_ptr<CDefect> cached = project.CachedCopy(issueId);
        CAuditEvent event;
        CHVDbCacheLock lock(&project.Cache());
        // Needed although the event is not stored: building it may save an initial entry.
        EXPECT_TRUE(lock.WriteLock() && lock.ObtainDatabaseLock());
        // Passes isNew as false, so with the seeded options only the changed fields are written.
        project.Cache().BuildDefectAuditEvent(event, edited, cached.get(), project.AdaId(), false,
                                              nullptr);
        return event;
    }

    NBAuditProject project;
    int32_t issueId = -1;
};

TEST_F(CacheAuditTest, AnEditRecordsItsSignatureAndOnlyTheChangedFields) {
    ASSERT_TRUE(project.Load());
    std::unique_ptr<CDefect> edited = project.CachedCopy(issueId);
    ASSERT_TRUE(edited);
    // The angle brackets check that the text is escaped in the XML.
    edited->SetSummary("Crash on <load>");
    // Source 2 and type 1 come back below as "Web Client" and "Edit Defect Dialog".
    edited->SetElectronicSignature(Signature(2, 1, At(2026, 4, 2, 600)));
    ASSERT_EQ(Store(*edited, project.AdaId()), 0);

    auto entries = project.ReadAuditLog();
    // A single entry also shows that no initial one was added, as the trail began before the
    // issue's last change.
    ASSERT_EQ(entries.size(), 1u);
    const CAuditEvent& entry = *entries[0];
    EXPECT_EQ(Text(entry.GetLoginName()), "ada");
    EXPECT_EQ(Text(entry.GetFullName()), "Lovelace, Ada");
    EXPECT_EQ(entry.GetEntityType(), kItemKindDefect);
    EXPECT_EQ(entry.GetEntityId(), issueId);
    EXPECT_EQ(Text(entry.GetEntityIdentification()), "Defect Number: 7");
    EXPECT_EQ(Text(entry.GetModSource()), "Web Client");
    EXPECT_EQ(Text(entry.GetModType()), "Edit Defect Dialog");
    EXPECT_EQ(Text(entry.GetAutoReason()), "Defect was saved from the defect edit screen.");
    EXPECT_EQ(Text(entry.GetManualReason()), "Reviewed");
    EXPECT_EQ(Text(entry.GetHash()), "00112233445566778899aabbccddeeff");
    // The stamp is the signature's date, down to the 600 seconds, not the time of the test run.
    EXPECT_TRUE(entry.GetDateTime().Compare(At(2026, 4, 2, 600), true) == 0);
    // Compared in full, so an unchanged field that slipped into the snapshot, or a changed line
    // break, fails the test.
    EXPECT_EQ(Text(entry.GetChanges()),
              "<NimbraData>\r\n"
              "\r\n<defect>"
              "\r\n\t<summary>Crash on &lt;load&gt;</summary>"
              // Source files and the notify list go with every snapshot.
              "\r\n\t<scc-file revision-fixed=\"1.4\" date-time-fixed=\"2026030700:00:00\">"
              "src/save.cpp</scc-file>"
              "\r\n\t<scc-file revision-fixed=\"1.2\" date-time-fixed=\"2026030700:00:00\">"
              "src/save.h</scc-file>"
              "\r\n\t<notify-user><last-name></last-name><first-name>Project Admin</first-name>"
              "</notify-user>"
              "</defect>"
              "</NimbraData>");
}

TEST_F(CacheAuditTest, TheWholeIssueIsWrittenWhenAskedForOrNew) {
    // Two separate reasons for a whole snapshot, each tried with the other switched off.
    const struct {
        const char* name;
        bool logAll;
        bool isNew;
    } cases[] = {{"CHNG", true, false}, {"new issue", false, true}};
    project.Seed([](NBAuditProject::Seeder& s) { s.options.SetFlag(kOptLogAllDefectData, true); });
    ASSERT_TRUE(project.Load());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set on the loaded cache, since the option is read each time an entry is built; no reload
        // is needed between the cases.
        project.Cache().GetProjectOptions().SetFlag(kOptLogAllDefectData, c.logAll);
        std::unique_ptr<CDefect> edited = project.CachedCopy(issueId);
        edited->SetSummary("Crash on load");
        // Passed for the new issue as well, so it is the isNew flag, and not a missing previous
        // version, that prevents the comparison.
        std::unique_ptr<CDefect> cached = project.CachedCopy(issueId);
        CAuditEvent event;
        {
            CHVDbCacheLock lock(&project.Cache());
            ASSERT_TRUE(lock.WriteLock() && lock.ObtainDatabaseLock());
            project.Cache().BuildDefectAuditEvent(event, *edited, cached.get(), project.AdaId(),
                                                  c.isNew, nullptr);
        }
        const std::string xml = Text(event.GetChanges());
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // of the prefix.
        EXPECT_EQ(xml.rfind("<NimbraData>\r\n\r\n<defect>", 0), 0u) << xml;
        // Only the summary was edited. The reference, the workaround and the event can appear only
        // if the whole issue was written.
        for (const char* element : {"<summary>Crash on load</summary>", "<reference>REF-9",
                                    "<workaround>Save twice", "<defect-event>", "</NimbraData>"}) {
            EXPECT_NE(xml.find(element), std::string::npos) << element;
        }
    }
}

TEST_F(CacheAuditTest, AnUnknownUserIsNamedUnknownUser) {
    ASSERT_TRUE(project.Load());
    std::unique_ptr<CDefect> edited = project.CachedCopy(issueId);
    CAuditEvent event;
    std::unique_ptr<CDefect> cached = project.CachedCopy(issueId);
    {
        CHVDbCacheLock lock(&project.Cache());
        ASSERT_TRUE(lock.WriteLock() && lock.ObtainDatabaseLock());
        // No user of the project has the id 4711, so the lookup finds nobody.
        project.Cache().BuildDefectAuditEvent(event, *edited, cached.get(), 4711, false, nullptr);
    }
    EXPECT_EQ(Text(event.GetLoginName()), "");
    EXPECT_EQ(Text(event.GetFullName()), "Unknown User");
}

TEST_F(CacheAuditTest, EachModificationTypeHasItsDescriptionAndDeletionsNoXml) {
    ASSERT_TRUE(project.Load());
    // Types 1 to 16 cover the whole description table, and 17 and 0 lie just outside its two ends.
    // Type 17 still has a type name of its own, but both get the general sentence.
    const struct {
        int32_t type;
        const char* modType;
        const char* description;
    } cases[] = {
        {1, "Edit Defect Dialog", "Defect was saved from the defect edit screen."},
        {2, "List Window Defect Events", "Defect had event added from list window."},
        {3, "List Window Renumbering", "Defect was renumbered."},
        {4, "List Window Bulk Field Changes", "Defect was changed via Bulk Change function."},
        {5, "List Window Merging Defects", "Defect was merged with another Defect."},
        {6, "List Window Duplicating Defects", "Defect was duplicated from another Defect."},
        {7, "List Window Deleting Defects", "Defect was deleted from the list window."},
        {8, "Deleting Historical Information", "Defect had its historical information deleted."},
        {9, "System deletion of merged defect",
         "Defect was deleted after being merged with another Defect."},
        {10, "XML Import", "Defect was added from XML Import function."},
        {11, "Text Import", "Defect was added from Text Import function."},
        {12, "Manually imported fenlark files", "Defect was added manually from a Fenlark file."},
        {13, "Automatic imported E-mail", "Defect was added automatically from an e-mail import."},
        {14, "Automatic imported fenlark files",
         "Defect was added automatically from a Fenlark file."},
        {15, "Postrill entry", "Defect was added from Postrill entry."},
        {16, "Defect Number Assignment", "Defect was assigned a number."},
        {17, "Automatic from Tarnwell", "Defect record was saved"},
        {0, "No Modification Type defined", "Defect record was saved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<CDefect> edited = project.CachedCopy(issueId);
        edited->SetSummary("Changed");
        // The source is the same in each case, so only the type can account for a different
        // result.
        edited->SetElectronicSignature(Signature(11, c.type, At(2026, 4, 3)));
        CAuditEvent event = Build(*edited);
        EXPECT_EQ(Text(event.GetModSource()), "Nimbra Pro Server");
        EXPECT_EQ(Text(event.GetModType()), c.modType);
        EXPECT_EQ(Text(event.GetAutoReason()), c.description);
        // Just these two types remove the issue, and their entries carry no XML. The summary is
        // edited in each case, so the others have a change to write.
        const bool deletion = c.type == 7 || c.type == 9;
        EXPECT_EQ(event.GetChanges().IsEmpty(), deletion);
    }
}

TEST_F(CacheAuditTest, TheTimeStampFollowsTheSignatureOrElseTheSignatureOption) {
    ASSERT_TRUE(project.Load());
    // Two different times, so that the stamp shows which of them was used.
    const CHVDateTime modified = At(2026, 4, 5, 30);
    const CHVDateTime signedAt = At(2026, 4, 6, 90);
    // All four combinations. The signature's time wins whether or not signatures are required, and
    // the option matters only for an unsigned change: the modification time if it is off, no time
    // if it is on.
    const struct {
        bool signaturesRequired;
        bool signed_;
        const CHVDateTime* expected;  // null: unset
    } cases[] = {
        {false, false, &modified},
        {true, false, nullptr},
        {false, true, &signedAt},
        {true, true, &signedAt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.signaturesRequired) + std::to_string(c.signed_));
        // Written to the options of the loaded cache, where the next Build picks it up.
        project.Cache().GetProjectOptions().SetFlag(kOptSignaturesRequired, c.signaturesRequired);
        std::unique_ptr<CDefect> edited = project.CachedCopy(issueId);
        edited->SetDateModified(modified);
        if (c.signed_) {
            edited->SetElectronicSignature(Signature(1, 1, signedAt));
        }
        CAuditEvent event = Build(*edited);
        if (c.expected) {
            EXPECT_EQ(event.GetDateTime().Compare(*c.expected, true), 0);
        } else {
            EXPECT_FALSE(event.GetDateTime().IsSet());
        }
    }
}

TEST_F(CacheAuditTest, AnIssueLastChangedBeforeTheTrailGetsAnInitialEntryFirst) {
    // The trail starts after the seeded issue's last change.
    project.Seed(
        [](NBAuditProject::Seeder& s) { s.options.SetDate(kOptAuditTrailStart, At(2030, 1, 1)); });
    // The options seeded in SetUp had an earlier start. The new one must be seeded before this
    // load to take effect.
    ASSERT_TRUE(project.Load());
    std::unique_ptr<CDefect> edited = project.CachedCopy(issueId);
    edited->SetSummary("Crash on load");
    const CHVDateTime modified = At(2026, 4, 1, 45);
    // The edit is unsigned, so both entries should carry this time: the initial one is given it
    // directly, the other falls back to it.
    edited->SetDateModified(modified);
    ASSERT_EQ(Store(*edited, project.BobId()), 0);

    auto entries = project.ReadAuditLog();
    ASSERT_EQ(entries.size(), 2u);
    // The initial entry is saved while the change's own entry is still being built, which puts it
    // first in the log.
    const CAuditEvent& initial = *entries[0];
    const CAuditEvent& change = *entries[1];
    // Bob made the edit, so the initial entry is in his name as well, although it describes the
    // version before his change.
    EXPECT_EQ(Text(initial.GetFullName()), "Stone, Bob");
    EXPECT_EQ(Text(initial.GetModSource()), "Nimbra Pro Server");
    EXPECT_EQ(Text(initial.GetModType()), "Automatic from Nimbra Pro");
    EXPECT_EQ(Text(initial.GetAutoReason()),
              "This record added automatically for initial Defect entry.");
    EXPECT_EQ(Text(initial.GetEntityIdentification()), "Defect Number: 7");
    EXPECT_EQ(initial.GetDateTime().Compare(modified, true), 0);
    EXPECT_EQ(change.GetDateTime().Compare(modified, true), 0);
    // The previous version whole, then the new one whole.
    EXPECT_NE(Text(initial.GetChanges()).find("<summary>Crash on save</summary>"),
              std::string::npos);
    // The reference did not change, so finding it in both entries shows that neither was cut down
    // to the changed fields.
    EXPECT_NE(Text(initial.GetChanges()).find("<reference>REF-9"), std::string::npos);
    EXPECT_NE(Text(change.GetChanges()).find("<summary>Crash on load</summary>"),
              std::string::npos);
    EXPECT_NE(Text(change.GetChanges()).find("<reference>REF-9"), std::string::npos);
}

// Makes the label alone longer than the limit, so that the cut falls inside it.
TEST_F(CacheAuditTest, TheNumberTextIsCutAt255Characters) {
    ASSERT_TRUE(project.Load());
    std::unique_ptr<CDefect> edited = project.CachedCopy(issueId);
    // The label of the issue in the singular (26001) can make it long.
    const std::string label(300, 'L');
    {
        // Held only while the label is changed; the scope ends before Build takes a lock of its
        // own.
        CHVDbCacheLock lock(&project.Cache());
        ASSERT_TRUE(lock.WriteLock());
        CFieldDisplayNameList& names = project.Cache().GetFieldDisplayNames();
        bool found = false;
        // Positions in this list run from 1 up to and including the count.
        for (ArrayIndexT i = 1; i <= names.GetCount(); ++i) {
            // Skips an empty position before its id is read.
            if (CFieldDisplayName* name = names.GetLabelAt(i);
                name && name->GetRecordID() == 26001) {
                name->SetText(label.c_str());
                found = true;
            }
        }
        // Without this check a missing label would leave the default in place, and the comparison
        // at the end would fail without saying why.
        ASSERT_TRUE(found);
    }
    CAuditEvent event = Build(*edited);
    // What remains is 255 times the letter: the text " Number: 7" behind the label is lost
    // entirely.
    EXPECT_EQ(Text(event.GetEntityIdentification()), label.substr(0, 255));
}

// Fills the log to just below 1000 rows, then saves entries one by one through the cache and
// counts the wake-ups after each.
TEST_F(CacheAuditTest, ALogGrownPastItsLimitWakesTheMaintenanceThread) {
    ASSERT_TRUE(project.Load());
    std::atomic<int> woken{0};
    std::atomic<uint64_t> wokenId{0};
    // The hook should be handed this id, which the last line of the test checks.
    project.Cache().SetMaintThreadId(77);
    project.Cache().SetMaintThreadWakeHook([&](uint64_t id) {
        ++woken;
        wokenId = id;
    });
    // Held to the end of the test, because SaveAuditLogEvent is called directly here and leaves
    // the locking to its caller.
    CHVDbCacheLock lock(&project.Cache());
    ASSERT_TRUE(lock.WriteLock() && lock.ObtainDatabaseLock());
    // The new entry's id counts the rows: fill to 998.
    int32_t id = -1;
    // The fillers go straight to the database, past the limit check in the cache, so they cannot
    // wake the thread. Each save puts the new row's id in id, which ends the loop at 998.
    do {
        CAuditEvent filler;
        ASSERT_TRUE(project.Cache().GetNimbraDatabase().SaveAuditLogEvent(&filler, id));
    } while (id < 998);
    ASSERT_EQ(id, 998);
    // Option 104: 1 is 1000 rows; 0 and 4 are no limit.
    const struct {
        // The cases depend on their order: each one adds a row, so the first saves id 999 and the
        // last 1003. The listed id is only a label for the trace and has to match by position.
        int32_t limitChoice;
        int32_t entryId;
        int expectedWakes;
    } cases[] = {{1, 999, 0}, {1, 1000, 0}, {1, 1001, 1}, {0, 1002, 0}, {4, 1003, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entryId);
        // The counter starts afresh for each case, while wokenId keeps the id from the one
        // expected wake-up until the final check.
        woken = 0;
        project.Cache().GetProjectOptions().SetNumber(kOptMaxAuditRows, c.limitChoice);
        CAuditEvent event;
        EXPECT_EQ(project.Cache().SaveAuditLogEvent(&event), 0);
        // Read straight after the save, so the hook has to have run within the call.
        EXPECT_EQ(woken.load(), c.expectedWakes);
    }
    EXPECT_EQ(wokenId.load(), 77u);
}

}  // namespace
}  // namespace nb_cache_audit_test
