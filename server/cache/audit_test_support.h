#pragma once
// A real project for the audit and deletion tests, native or on PostgreSQL:
// built with the defaults, seeded through the project database with two users and issues
// made from the model's full issue, then loaded into a CNimbraDbCache. The
// audit log is read back from the tables once the cache has let them go.
//
//     NBAuditProject project;
//     project.Seed([](NBAuditProject::Seeder& s) { s.options.SetFlag(kOptAuditTrailEnabled, true);
//     }); ASSERT_TRUE(project.Load());
//     ...
//     auto entries = project.ReadAuditLog();   // unloads the cache first

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/defects/defect_test_support.h"
#include "model/events/defect_event.h"
#include "model/items/audit_event.h"
#include "model/items/defect_history_event.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/db_builder_test_support.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/locks/db_cache_lock.h"
#include "tests/support/temp_folder.h"

namespace nb_audit_test {

inline std::string Text(const CNBString& text) {
    return std::string(text.GetText(), text.GetLength());
}

class NBAuditProject {
public:
    // What a test may change before the load.
    struct Seeder {
        nb_nimbra_test::NBTestNimbraDatabase& db;
        CNBDbOptions& options;
        // Saves the issue as a new one that keeps its number, as an import
        // does; its record id afterwards.
        int32_t AddIssue(CDefect& issue) {
            issue.SetRecordID(-1);
            issue.SetCreationMethod(kDefectAddedByXmlImport);
            return db.SaveDefectRecord(&issue, false, nullptr, 0);
        }
    };

    explicit NBAuditProject(nb_nimbra_test::NBBackEnd backEnd = nb_nimbra_test::NBBackEnd::kNative)
        : m_strDir(m_folder.Root() + "/Audit/") {
        CNBProjCreateParam destination(kConnectionTypeNative, m_strDir.c_str(), nullptr, nullptr);
        if (backEnd == nb_nimbra_test::NBBackEnd::kPostgres) {
            m_pTarget = std::make_unique<nb_builder_test::NBPgBuildTarget>();
            if (!m_pTarget->Ok() ||
                !GetDBConnectionPool().AddRDBMSConnection(*m_pTarget->Definition())) {
                return;
            }
            m_bPooled = true;
            m_pInfo = nb_builder_test::MakeProjectInfo("Audit");
            destination = CNBProjCreateParam(kConnectionTypeODBC, m_strDir.c_str(),
                                             m_pTarget->Definition(), m_pInfo.get());
        }
        {
            CNBDbBuilder builder;
            m_bOk = builder.CreateDatabaseWithDefaults(&destination, "padmin") == kBuildOK;
        }
        if (m_bOk) {
            Seed([this](Seeder& s) { SeedUsers(s); });
        }
    }
    ~NBAuditProject() {
        Unload();
        m_pCache.reset();
        if (m_bPooled) {
            GetDBConnectionPool().RemoveRDBMSConnection(m_pTarget->Definition()->GetRecordID());
        }
    }

    bool Ok() const { return m_bOk; }
    CNimbraDbCache& Cache() { return *m_pCache; }
    int32_t AdaId() const { return m_nAdaId; }
    int32_t BobId() const { return m_nBobId; }

    // Runs the steps on the project's database, with its options saved after.
    void Seed(const std::function<void(Seeder&)>& steps) {
        nb_nimbra_test::NBTestNimbraDatabase db;
        ASSERT_TRUE(Open(db));
        CNBDbOptions options;
        ASSERT_TRUE(db.ReadNBDbOptions(&options));
        Seeder seeder{db, options};
        steps(seeder);
        EXPECT_TRUE(db.SaveNBDbOptions(&options));
        nb_nimbra_test::NBTestProject::Close(db);
    }

    // Seeds an issue made from the model's full issue, with the summary and
    // history days given; its record id.
    int32_t AddIssue(const char* summary, int32_t number,
                     std::vector<CHVDateTime> historyDays = {}) {
        int32_t id = -1;
        Seed([&](Seeder& s) {
            std::unique_ptr<CDefect> issue = MakeIssue(summary, number, historyDays);
            id = s.AddIssue(*issue);
        });
        return id;
    }

    // Into a fresh cache each time, as the project list loads a project.
    bool Load() {
        Unload();
        m_pCache = std::make_unique<CNimbraDbCache>();
        int32_t lockStatus = 0;
        return m_pCache->Initialize(1, m_strDir.c_str(), false, &lockStatus, IsNative() ? 1 : 2,
                                    ConnectionId(), Uuid());
    }
    void Unload() {
        if (m_pCache) {
            m_pCache->Uninitialize();
        }
    }

    // A copy of the cached issue, taken under a read lock; null when none.
    std::unique_ptr<CDefect> CachedCopy(int32_t id) {
        CHVDbCacheLock lock(m_pCache.get());
        if (!lock.ReadLock()) {
            return nullptr;
        }
        auto* issue = static_cast<CDefect*>(m_pCache->GetDefectList().FindItemByRecordID(id));
        return issue ? issue->CreateCopy() : nullptr;
    }

    // The stored entries in id order; the cache is unloaded first. From
    // PostgreSQL the fields the tests read, through SQL (line ends dropped,
    // the changes trimmed: the back end stores an empty text as a blank).
    std::vector<std::unique_ptr<CAuditEvent>> ReadAuditLog() {
        Unload();
        std::vector<std::unique_ptr<CAuditEvent>> entries;
        if (!IsNative()) {
            ReadAuditLogRows(entries);
            return entries;
        }
        ReadRows([&](nb_nimbra_test::NBTestNimbraDatabase& db) { return &db.m_AuditLogTblMgr; },
                 [&](CTblMgr& table) {
                     auto entry = std::make_unique<CAuditEvent>();
                     if (table.ReadCurrentRecord(entry.get())) {
                         entries.push_back(std::move(entry));
                     }
                 });
        return entries;
    }

    static std::unique_ptr<CDefect> MakeIssue(const char* summary, int32_t number,
                                              const std::vector<CHVDateTime>& historyDays) {
        std::unique_ptr<CDefect> issue = nb_defect_test::MakeFullDefect();
        issue->SetSummary(summary);
        issue->SetDefectNum(number);
        issue->SetElectronicSignature(nullptr);
        issue->GetHistoryList().RemoveAll();
        // Every child is new to the project.
        for (int32_t i = 1; i <= issue->GetEventCount(); ++i) {
            issue->GetEvent(i)->SetRecordID(-1);
        }
        for (int32_t i = 1; i <= issue->GetReportedByCount(); ++i) {
            CReportedByRecord* record = issue->GetReportedByRecord(i);
            record->SetRecordID(-1);
            for (int32_t j = 1; j <= record->GetFileAttachmentCount(); ++j) {
                record->GetFileAttachment(j)->SetRecordID(-1);
            }
        }
        for (ArrayIndexT i = 1; i <= issue->GetSCCFileList().GetCount(); ++i) {
            issue->GetSCCFileList().GetAt(i)->SetRecordID(-1);
        }
        for (const CHVDateTime& day : historyDays) {
            auto history = std::make_unique<CDefectHistoryEvent>();
            history->SetUserId(1);
            history->SetDate(day);
            history->SetText("Changed");
            issue->AddHistoryEvent(std::move(history));
        }
        return issue;
    }

private:
    bool IsNative() const { return !m_pTarget; }
    int32_t ConnectionId() const {
        return IsNative() ? -1 : m_pTarget->Definition()->GetRecordID();
    }
    const char* Uuid() const {
        return IsNative() ? nb_nimbra_test::kTestProjectUUID : m_pInfo->m_strUUID.GetText();
    }
    bool Open(CNimbraDatabase& db) const {
        int32_t lockStatus = 0;
        return db.Initialize(IsNative() ? kConnectionTypeNative : kConnectionTypeODBC,
                             ConnectionId(), m_strDir.c_str(), &lockStatus, true, Uuid(), 0) &&
               db.OpenDatabaseTables();
    }

    void ReadAuditLogRows(std::vector<std::unique_ptr<CAuditEvent>>& entries) const {
        const std::string rows = m_pTarget->Value(
            "SELECT entityid, coalesce(modtype, ''), coalesce(autoreason, ''), "
            "coalesce(manreason, ''), regexp_replace(trim(coalesce(changes, '')), E'[\\r\\n]', '', "
            "'g') FROM AUDITLOG ORDER BY IDRECORD");
        std::istringstream lines(rows);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream columns(line);
            for (std::string field; std::getline(columns, field, '|');) {
                fields.push_back(field);
            }
            fields.resize(5);
            auto entry = std::make_unique<CAuditEvent>();
            entry->SetEntityId(std::atoi(fields[0].c_str()));
            entry->SetModType(fields[1].c_str());
            entry->SetAutoReason(fields[2].c_str());
            entry->SetManualReason(fields[3].c_str());
            entry->SetChanges(fields[4].c_str());
            entries.push_back(std::move(entry));
        }
    }

    void SeedUsers(Seeder& s) {
        m_nAdaId = SaveUser(s, "ada", "Ada", "Lovelace");
        m_nBobId = SaveUser(s, "bob", "Bob", "Stone");
    }
    static int32_t SaveUser(Seeder& s, const char* login, const char* first, const char* last) {
        CUser user;
        user.SetLoginName(login);
        user.SetFirstName(first);
        user.SetLastName(last);
        return s.db.SaveUserRecord(&user, false);
    }

    template <class Table, class Visit>
    void ReadRows(Table table, Visit visit) {
        nb_nimbra_test::NBTestNimbraDatabase db;
        ASSERT_TRUE(Open(db));
        CTblMgr& rows = *table(db);
        for (bool more = rows.Top() && !rows.Eof(); more; more = rows.Skip(1) && !rows.Eof()) {
            if (!rows.IsDeleted()) {
                visit(rows);
            }
        }
        nb_nimbra_test::NBTestProject::Close(db);
    }

    NBTempFolder m_folder;
    std::string m_strDir;
    std::unique_ptr<nb_builder_test::NBPgBuildTarget> m_pTarget;
    std::unique_ptr<CNBProjectInfo> m_pInfo;
    bool m_bPooled = false;
    bool m_bOk = false;
    int32_t m_nAdaId = -1;
    int32_t m_nBobId = -1;
    std::unique_ptr<CNimbraDbCache> m_pCache;
};

}  // namespace nb_audit_test
