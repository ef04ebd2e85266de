/*
 * Builds a project on disk and fills it step by step, so that a cache under test has known rows to
 * load. All the work happens in the constructor: it creates the database, opens it, runs the
 * seeding steps in turn and closes it again. The steps pass record ids on through the members,
 * users to issues, issues to the link, events to the attachment, so their order matters. A failure
 * does not throw; it leaves the success flag false, which a test checks before it loads a cache
 * from the folder. The accessors then hand out the stored ids for comparison.
 */
#pragma once
// A real native project for the cache's tests: built with the defaults in a
// temporary folder, then seeded through the project database with two
// users, four issues (assigned, one closed), a parent-child link from the
// first issue to the second, one attachment row of the first issue's first event naming archive 7
// and options whose next issue number (2) lags behind the issue table's (5) and whose next sequence
// number is 57.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/file_attachment.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/issue_item_tables.h"
#include "tests/support/temp_folder.h"

namespace nb_cache_test {

inline constexpr int32_t kSeededArchiveNumber = 7;
inline constexpr int32_t kSeededSequenceNumber = 57;
// SeedIssues closes the issue at index count - 1, so with 4 the one at index 3. SeedLink uses the
// first two issues, so the count must not drop below 2.
inline constexpr int32_t kSeededIssueCount = 4;

// Walks the 1-based event list and returns the record id of the first definition whose name
// compares equal, or 0 when none does. The list pointer is dereferenced unchecked, so the workflow
// must already have its lists.
inline int32_t EventIdByName(const CDefectWorkflow& workflow, const char* name) {
    CEventDefinitionList& events = *workflow.GetEventList();
    for (int32_t i = 1; i <= static_cast<int32_t>(events.GetCount()); ++i) {
        if (events.GetAt(i)->GetName().Compare(name) == 0) {
            return events.GetAt(i)->GetRecordID();
        }
    }
    return 0;
}

class NBSeededProject {
public:
    // The folder has to exist before the path is made from it, which the declaration order of the
    // two members ensures. Seed runs only after a successful build, and a failed build also
    // records a non-fatal test failure.
    NBSeededProject() : m_strDir(m_folder.Root() + "/Seeded/") {
        CNBProjCreateParam destination(kConnectionTypeNative, m_strDir.c_str(), nullptr, nullptr);
        const uint8_t built = CNBDbBuilder().CreateDatabaseWithDefaults(&destination, "padmin");
        EXPECT_EQ(built, kBuildOK);
        m_bOk = built == kBuildOK && Seed();
    }
    bool Ok() const { return m_bOk; }
    const std::string& Dir() const { return m_strDir; }
    std::string Path(const std::string& name) const { return m_strDir + name; }
    // Admin first, then the two seeded users.
    const std::vector<int32_t>& Users() const { return m_users; }
    // The stored issues' record ids, in their order.
    const std::vector<int32_t>& Issues() const { return m_issues; }
    int32_t LinkId() const { return m_nLinkId; }

    // Uses the same project UUID that Seed opened the database with. The lock status is dropped; a
    // caller sees just success or failure.
    bool Load(CNimbraDbCache& cache, bool compact = false) const {
        int32_t lockStatus = 0;
        return cache.Initialize(1, m_strDir.c_str(), compact, &lockStatus, 1, -1,
                                nb_nimbra_test::kTestProjectUUID);
    }

private:
    bool Seed() {
        nb_nimbra_test::NBTestNimbraDatabase db;
        int32_t lockStatus = 0;
        if (!db.Initialize(kConnectionTypeNative, -1, m_strDir.c_str(), &lockStatus, true,
                           nb_nimbra_test::kTestProjectUUID, 0) ||
            !db.OpenDatabaseTables()) {
            return false;
        }
        // The chain stops at the first step that fails, and each later step relies on ids stored
        // by earlier ones. The database is closed whatever the outcome, before a cache gets to
        // open the same folder.
        const bool ok = SeedUsers(db) && SeedIssues(db) && SeedLink(db) && SeedAttachment(db) &&
                        SeedOptions(db);
        nb_nimbra_test::NBTestProject::Close(db);
        return ok;
    }

    bool SeedUsers(CNimbraDatabase& db) {
        CUserList stored;
        // A freshly built project must hold exactly one user. Its id goes in first, so afterwards
        // index 0 is that user, 1 is ann and 2 is bob, which SeedIssues relies on.
        if (!db.ReadAllUsersIntoUserList(&stored) || stored.GetCount() != 1) {
            return false;
        }
        m_users.push_back(stored.GetUserAt(1)->GetRecordID());
        for (const char* login : {"ann", "bob"}) {
            CUser user;
            user.SetLoginName(login);
            user.SetFirstName("Seeded");
            user.SetLastName(login);
            const int32_t id = db.SaveUserRecord(&user, true);
            if (id <= 0) {
                return false;
            }
            m_users.push_back(id);
        }
        return true;
    }

    // Issue n is assigned to ann (and bob for odd n); the last one closed.
    bool SeedIssues(CNimbraDatabase& db) {
        CDefectWorkflow workflow;
        // The lists are created before the definition is read into them; EventIdByName and the
        // state lookups below need both.
        if (!workflow.CreateLists() || !db.ReadWorkflowDefinition(&workflow)) {
            return false;
        }
        const int32_t assign = EventIdByName(workflow, "Assign");
        const int32_t close = EventIdByName(workflow, "Force Close");
        const CStateDefinition* open = workflow.FindStateByName("Open");
        const CStateDefinition* closed = workflow.FindStateByName("Closed");
        // The names belong to the default workflow. If one of them is not found, seeding stops
        // here instead of storing issues with an id of 0.
        if (assign == 0 || close == 0 || !open || !closed) {
            return false;
        }
        for (int32_t n = 0; n < kSeededIssueCount; ++n) {
            auto issue = std::make_unique<CDefect>();
            issue->SetRecordID(-1);
            const std::string summary = "seeded " + std::to_string(n + 1);
            issue->SetSummary(summary.c_str());
            // Priorities alternate 1, 2, 1, 2 over the four issues.
            issue->SetPriorityID(n % 2 == 0 ? 1 : 2);
            issue->SetInitialStateID(open->GetRecordID());
            auto event = std::make_unique<CDefectEvent>();
            event->SetEventDefinitionID(assign);
            event->SetUserID(m_users[0]);
            event->SetDate(CHVDate(2026, 2, 1));
            event->SetResultingState(open->GetRecordID());
            event->AddAssignedUser(m_users[1]);
            // The index counts from 0, so bob joins ann on the second and fourth issue.
            if (n % 2 == 1) {
                event->AddAssignedUser(m_users[2]);
            }
            issue->AddEvent(std::move(event), true, nullptr);
            if (n == kSeededIssueCount - 1) {
                auto closing = std::make_unique<CDefectEvent>();
                closing->SetEventDefinitionID(close);
                closing->SetUserID(m_users[0]);
                closing->SetDate(CHVDate(2026, 2, 2));
                closing->SetResultingState(closed->GetRecordID());
                issue->AddEvent(std::move(closing), true, nullptr);
            }
            // Derives the issue's state by replaying its events, so this has to come after the
            // last event is added and before the save.
            if (!issue->UpdateStateFromEvents(&workflow)) {
                return false;
            }
            const int32_t id = db.SaveDefectRecord(issue.get(), true, nullptr, 25);
            if (id == -1) {
                return false;
            }
            m_issues.push_back(id);
            // The event was moved into the issue, so its id is read back through the issue's list,
            // and after the save, when the record is stored.
            m_events.push_back(issue->GetEventList().GetEventAt(1)->GetRecordID());
        }
        return true;
    }

    bool SeedLink(CNimbraDatabase& db) {
        CLinkDefinitionList definitions;
        auto definition = std::make_unique<CLinkDefinition>();
        definition->SetName(CNBString("Parent/Child"));
        definitions.AddItem(definition.release());
        if (!db.SaveLinkDefinitionList(&definitions)) {
            return false;
        }
        auto link = std::make_unique<CLink>();
        // The definition's id is read after the list has been saved, since the link has to name
        // the stored record.
        link->SetDefinitionID(definitions.GetDefinitionAt(1)->GetRecordID());
        link->SetParentChild(true);
        link->SetParent(std::make_unique<CLinkedItem>(kItemKindDefect, m_issues[0]));
        link->AddChild(std::make_unique<CLinkedItem>(kItemKindDefect, m_issues[1]));
        m_nLinkId = db.SaveLinkRecord(link.get());
        return m_nLinkId != -1;
    }

    // Takes the test database type because it reaches the attachment table manager directly. The
    // connection holder stays alive until the write has returned.
    bool SeedAttachment(nb_nimbra_test::NBTestNimbraDatabase& db) {
        CFileAttachment attachment;
        attachment.SetFileName("notes.txt");
        attachment.SetArchiveFile("00000007.dat");
        int32_t rowId = -1;
        CDBConnectionSmartPtr holder;
        return db.GetDBConnection(holder) &&
               db.m_FileAttachmentTblMgr.WriteRecordToDatabase(&attachment, rowId, m_events[0],
                                                               kAttachmentOwnerEvent);
    }

    bool SeedOptions(CNimbraDatabase& db) {
        CNBDbOptions options;
        // Reads the stored options first, so that saving changes two numbers and keeps the others.
        if (!db.ReadNBDbOptions(&options)) {
            return false;
        }
        options.SetNumber(kOptNextDefectNumber, 2);
        options.SetNumber(kOptNextSequenceNumber, kSeededSequenceNumber);
        return db.SaveNBDbOptions(&options);
    }

    // Must stay ahead of the path member, whose initializer asks it for the root. It is also
    // destroyed after the other members.
    NBTempFolder m_folder;
    std::string m_strDir;
    std::vector<int32_t> m_users;
    std::vector<int32_t> m_issues;
    // The first event of each issue.
    std::vector<int32_t> m_events;
    int32_t m_nLinkId = -1;
    bool m_bOk = false;
};

}  // namespace nb_cache_test
