#pragma once
// Helpers for the builders' tests: a sink that records the progress texts, a
// generic builder whose product steps are test hooks, and an empty
// PostgreSQL database with the project schema to build a project in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/wire/message.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/pool_test_support.h"
#include "serverbase/rdbms/qt_table_test_support.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace nb_builder_test {

// Every progress text as it came, and whether each came as a status
// response with flags 5 and status 0.
class NBRecordingSink : public CHVBuildProgressSink {
public:
    bool SendProgressResponse(CNBRequestStatusResponse& response) override {
        m_texts.emplace_back(response.GetMessageText().GetText());
        m_bWellFormed = m_bWellFormed && response.GetFlags() == 5 && response.GetStatus() == 0;
        return true;
    }
    const std::vector<std::string>& Texts() const { return m_texts; }
    bool WellFormed() const { return m_bWellFormed; }

private:
    std::vector<std::string> m_texts;
    bool m_bWellFormed = true;
};

// The generic builder with the product's three steps as hooks that succeed
// unless told otherwise.
class NBTestHVDbBuilder : public CHVDbBuilder {
public:
    using CHVDbBuilder::FinishBuild;
    using CHVDbBuilder::m_destConnectionMgr;
    using CHVDbBuilder::m_EmailTemplateTblMgr;
    using CHVDbBuilder::m_FieldDefectTypeTblMgr;
    using CHVDbBuilder::m_FieldDispositionTblMgr;
    using CHVDbBuilder::m_FieldNameTblMgr;
    using CHVDbBuilder::m_FieldPriorityTblMgr;
    using CHVDbBuilder::m_FieldReproducedTblMgr;
    using CHVDbBuilder::m_FilterTblMgr;
    using CHVDbBuilder::m_NBProjectsTblMgr;
    using CHVDbBuilder::m_OwnershipLockTblMgr;

    uint8_t InsertDefaultFieldDefinitions() override { return kBuildOK; }
    uint8_t InsertDefaultSystemSpellCheckUserLexicon() override { return kBuildOK; }
    bool InsertDefaultUsersIntoNewDatabase(const char* adminLoginName) override {
        m_strAdmin = adminLoginName != nullptr ? adminLoginName : "";
        return m_usersStep ? m_usersStep() : true;
    }

    // Runs in place of the users' step, after the tables exist.
    std::function<bool()> m_usersStep;
    std::string m_strAdmin;
};

// The names of the managers of a list, in its order.
inline std::vector<std::string> TableNames(const std::vector<CTblMgr*>& list) {
    std::vector<std::string> names;
    for (CTblMgr* manager : list) {
        CNBString name;
        names.emplace_back(manager->GetTableName(name));
    }
    return names;
}

// The files of a folder (not its folders), by name.
inline std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        if (entry.is_regular_file() || entry.is_symlink()) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh PostgreSQL database with the project schema and its owner lock's
// row, and a connection definition that reaches it (not in the pool).
class NBPgBuildTarget {
public:
    explicit NBPgBuildTarget(const std::string& ownerLockVersion = "7.0") {
        if (!m_db.Ok() ||
            !m_db.Pg().Exec("INSERT INTO OWNERLCK (IDRECORD, DbVersion) VALUES (1, '" +
                            ownerLockVersion + "')")) {
            m_strError = m_db.Ok() ? m_db.Error() : "no database";
            return;
        }
        m_pDefinition = PoolDefinition(m_db.Pg(), NextDefinitionId(), 1, 4);
        m_bOk = true;
    }
    bool Ok() const { return m_bOk; }
    const std::string& Error() const { return m_strError; }
    const NBPgTestDatabase& Pg() const { return m_db.Pg(); }
    CNBDbRDBMSConnection* Definition() const { return m_pDefinition.get(); }
    // A query's rows, without the closing line end.
    std::string Value(const std::string& sql) const {
        std::string rows = m_db.Pg().Query(sql);
        while (!rows.empty() && rows.back() == '\n') {
            rows.pop_back();
        }
        return rows;
    }

private:
    static int32_t NextDefinitionId() {
        static int32_t next = 700;
        return ++next;
    }

    NBQtTableDatabase m_db{kNBPgProjectSchema};
    std::unique_ptr<CNBDbRDBMSConnection> m_pDefinition;
    std::string m_strError;
    bool m_bOk = false;
};

// A project info with a fresh UUID-like text.
inline std::unique_ptr<CNBProjectInfo> MakeProjectInfo(const char* name) {
    static int counter = 0;
    auto info = std::make_unique<CNBProjectInfo>();
    info->m_strName = name;
    char uuid[64];
    std::snprintf(uuid, sizeof uuid, "{5A1C0E2B-0000-4000-8000-%012d}", ++counter);
    info->m_strUUID = uuid;
    info->m_strVersion = "7.0";
    return info;
}

}  // namespace nb_builder_test
