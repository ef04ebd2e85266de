/*
 * Sets up the servers and projects that the conversion tests run on, and turns a native project
 * into text that two copies can be compared by. AllProjectTables pairs each table's name with its
 * column description; ReadProjectRows opens them one after another as NBRawTable over a single
 * connection and lets ColumnText write out each value. ExpectSameRows then compares two such
 * results, after KeyFilterLinesByPlace where filter lines have new ids. A project must be closed
 * before its rows are read, and its definition needs MakeAbsolute before each use that follows a
 * save or a conversion.
 */
#pragma once
// The conversion tests' server and projects (NBConversionTest), and every
// table of a native project read row by row through the engine, not
// through the record operations under test: each live row as one text of
// its columns, keyed by table and record id. Sealed columns are compared
// opened (a seal is new each time it is written); byte memos by length and
// content hash.
//
//     nb_conv_lib_test::NBProjectRows before = nb_conv_lib_test::ReadProjectRows(dir);
//     ... round trip ...
//     nb_conv_lib_test::ExpectSameRows(before, nb_conv_lib_test::ReadProjectRows(copyDir));

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/time/date_time.h"
#include "model/items/wire_copy.h"
#include "model/serverdb/db_project.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/serverdb/server_db_test_support.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/codebase/cb_db_tbl_generic.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/halvorn_database.h"
#include "serverbase/database/pool_test_support.h"
#include "serverbase/rdbms/qt_table_test_support.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "serverbase/tables/db_options_tables.h"
#include "serverbase/tables/field_tables.h"
#include "serverbase/tables/filter_tables.h"
#include "serverbase/tables/issue_item_tables.h"
#include "serverbase/tables/issue_tables.h"
#include "serverbase/tables/report_tables.h"
#include "serverbase/tables/rule_tables.h"
#include "serverbase/tables/user_tables.h"
#include "serverbase/tables/workflow_tables.h"

namespace nb_conv_lib_test {

// Shared by DefineNativeSource, the seeder and the tests that open a source folder themselves, so
// that all of them name the same project.
inline constexpr char kSourceProjectUUID[] = "{5A1C0E2B-0000-4000-8000-0000000C0DE5}";

// Holds plain pointers and owns nothing: both must point to data that lives as long as the
// program, as those from ProjectTable do.
struct NBProjectTable {
    const char* name;
    const CTableDesc* desc;
};

// The name can be given apart from the description because several tables may share one layout;
// without it the description's own table name is used.
template <class D>
NBProjectTable ProjectTable(const char* name = D::kTableName) {
    // Static, so there is one description for each D and its address stays good after the return.
    // Tables that share a D share this object.
    static constexpr CTableDesc kDesc = MakeTableDesc<D>();
    return {name, &kDesc};
}

// Every table a project has.
inline std::vector<NBProjectTable> AllProjectTables() {
    // Only tables listed here are read and compared. A table added to the project schema must be
    // added here too, or its loss in a conversion goes unnoticed.
    std::vector<NBProjectTable> tables = {
        ProjectTable<CCustomFieldItemDesc>(),
        ProjectTable<CCustomFieldValuesDesc>(),
        ProjectTable<CDetailReportDesc>(),
        ProjectTable<CDistributionReportDesc>(),
        ProjectTable<CEmailTemplateDesc>(),
        ProjectTable<CFieldNameDesc>(),
        ProjectTable<CFieldRelationshipDesc>(),
        ProjectTable<CFileAttachmentDesc>(),
        ProjectTable<CFilterDesc>(),
        ProjectTable<CFilterDisplayLineDesc>(),
        ProjectTable<CListReportDesc>(),
        ProjectTable<CListWinAttributeDesc>(),
        ProjectTable<CListWinColAttributeDesc>(),
        ProjectTable<CReportIdsDesc>(),
        ProjectTable<CTrendReportDesc>(),
        ProjectTable<CReportChartDesc>(),
        ProjectTable<CReportFormatDesc>(),
        ProjectTable<CDefectsDesc>(),
        ProjectTable<CDefectLogDesc>(),
        ProjectTable<CReportedByDesc>(),
        ProjectTable<CSCCFileDesc>(),
        ProjectTable<CSCCIProjectsDesc>(),
        ProjectTable<CSystemConfigurationDesc>(),
        ProjectTable<CTaskDesc>(),
        ProjectTable<CNimbraDbOptionsDesc>(),
        ProjectTable<CUserDesc>(),
        ProjectTable<CUserGroupDesc>(),
        ProjectTable<CUserSettingsDesc>(),
        ProjectTable<CNotifyRulesDesc>(),
        ProjectTable<CAutoAssignRulesDesc>(),
        ProjectTable<CRuleActionsDesc>(),
        ProjectTable<CFieldDefinitionsDesc>(),
        ProjectTable<CStateDefinitionsDesc>(),
        ProjectTable<CEventDefinitionsDesc>(),
        ProjectTable<CTransitionsDesc>(),
        ProjectTable<CDefectEventsDesc>(),
        ProjectTable<CCustomDefectEventFieldsDesc>(),
        ProjectTable<CAuditLogDesc>(),
        ProjectTable<CHyperlinkDesc>(),
        ProjectTable<CSpellChkDesc>(),
        ProjectTable<CLinkDefinitionDesc>(),
        ProjectTable<CLinkWorkflowDesc>(),
        ProjectTable<CLinksDesc>(),
        ProjectTable<CLinkItemDesc>(),
        ProjectTable<CLinkHistoryDesc>(),
    };
    // These tables have the same columns under different names, so each is listed with the shared
    // description and its own name.
    for (const char* name : kFieldItemTableNames) {
        tables.push_back(ProjectTable<CFieldItemDesc>(name));
    }
    return tables;
}

// Strength of a sealed column, 0 for a plain one.
inline int32_t SealStrength(const std::string& table, const std::string& column, int32_t id) {
    // A sealed column that is not named in this function would be compared in its sealed form, and
    // would differ even where the value is the same.
    if (table == "USERS" && column == "LoginName") {
        return CUserDesc::kLoginNameStrength;
    }
    if (table == "USERSET" && column == "SCCIPwd") {
        return CUserSettingsDesc::kPasswordStrength;
    }
    if (table == "NBDBOPTN" && column == "OptValue") {
        // One column holds plain and sealed options alike, so here the strength depends on the
        // row: its id is the option number.
        return GetDbOptionStrength(id);
    }
    return 0;
}

// Opens any project table from its description alone, so the reading loop needs no class for each
// table and goes through none of the record operations.
class NBRawTable : public CCbDbTblGeneric {
public:
    explicit NBRawTable(const NBProjectTable& table)
        : CCbDbTblGeneric(*table.desc), m_layout(*table.desc), m_strName(table.name) {}
    bool Initialize(CCurrentDBConnectionMgr* manager) override {
        // The base gets pointers into this object's own name and layout. They are members, not
        // locals, so that the pointers hold as long as the table does.
        return CCbDbTblGeneric::Initialize(manager, m_strName.c_str(), m_layout.fields.data(),
                                           m_layout.tags.data());
    }

private:
    CCbTableLayout m_layout;
    std::string m_strName;
};

// column name -> value; table name -> record id -> row.
using NBRow = std::map<std::string, std::string>;
using NBProjectRows = std::map<std::string, std::map<int64_t, NBRow>>;

// The relational back end reads texts trimmed at both ends: a text goes
// through a round trip without its surrounding white space.
inline std::string Trimmed(std::string text) {
    // For "  a b \n" the first kept place is 2 and the last is 4, so three characters stay: "a b".
    // A text of white space only has no first place and gives an empty string; without that case
    // substr would throw.
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos
               ? std::string()
               : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Gives one column of the current row as text, in a form that is the same before and after a round
// trip. A strength other than 0 matters for character columns only.
inline std::string ColumnText(NBRawTable& raw, const CTableColumnDesc& column, int32_t index,
                              int32_t strength) {
    CNBString text;
    switch (column.type) {
        case 'M': {
            raw.ColumnMemo(index).GetBytes(text);
            // Built with its length, so that bytes after a zero byte are kept.
            const std::string bytes(text.GetText(), static_cast<size_t>(text.GetLength()));
            // A memo without a zero byte is taken as text and trimmed like the other texts; one
            // with a zero byte is taken as binary and kept whole, since there white space may be
            // data.
            const std::string kept = bytes.find('\0') == std::string::npos ? Trimmed(bytes) : bytes;
            // A memo "note " becomes "4:" and the hash of "note". std::hash need only agree within
            // one run of the program, which is enough because both sides are read in the same
            // test.
            return std::to_string(kept.size()) + ":" +
                   std::to_string(std::hash<std::string>{}(kept));
        }
        case 'C': {
            if (strength != 0) {
                // The opened value is compared, with a prefix that marks it in a failure's output.
                return std::string("sealed:") +
                       raw.Column(index).GetUnscrambledString(text, strength);
            }
            CNBField4& field = raw.Column(index);
            return Trimmed(std::string(field.Ptr(), field.Len()));
        }
        case 'L':
            return raw.Column(index).GetLogical() ? "T" : "F";
        case 'T': {
            CHVDateTime when;
            raw.Column(index).GetDateTime(when);
            CNBString shown;
            when.FormatDateTime(shown, true, true);
            return shown.GetText();
        }
        default:
            return std::to_string(raw.Column(index).GetLong());
    }
}

// A native connection on a closed project's folder, for tables of its own.
class NBNativeTables {
public:
    explicit NBNativeTables(const std::string& folder) {
        // An ASSERT cannot stand in a constructor, because it returns from the function. A folder
        // that does not open is therefore reported by name and construction goes on.
        EXPECT_TRUE(m_connection.Initialize(folder.c_str(), false)) << folder;
        m_manager.SetDBConnection(&m_connection, kConnectionTypeNative);
    }
    // Takes the connection out of the manager before either member is destroyed, so that the
    // manager is never left with a pointer to a connection that is gone.
    ~NBNativeTables() { m_manager.SetDBConnection(nullptr, kConnectionTypeNative); }
    // Not copyable: a copy's manager would still point to the connection inside the first object.
    NBNativeTables(const NBNativeTables&) = delete;
    NBNativeTables& operator=(const NBNativeTables&) = delete;
    CCurrentDBConnectionMgr& Manager() { return m_manager; }

private:
    CCbDbConnection m_connection;
    CCurrentDBConnectionMgr m_manager;
};

// Every live row of every table of the closed native project in the folder.
inline NBProjectRows ReadProjectRows(const std::string& folder) {
    NBProjectRows rows;
    NBNativeTables native(folder);
    CCurrentDBConnectionMgr& manager = native.Manager();
    for (const NBProjectTable& table : AllProjectTables()) {
        NBRawTable raw(table);
        if (!raw.Initialize(&manager) || !raw.OpenTable(false)) {
            // Reports the table and goes on with the others, so one run shows every table that
            // fails to open. The failed one gets no entry in the result.
            ADD_FAILURE() << table.name << " does not open in " << folder;
            continue;
        }
        // Makes the entry even when the table has no rows. ExpectSameRows can thus tell an empty
        // table from one that was not read.
        std::map<int64_t, NBRow>& tableRows = rows[table.name];
        const CTableDesc& desc = *table.desc;
        const int32_t idColumn = desc.FindColumn(kRecordIdColumn);
        for (bool ok = raw.Top(); ok && !raw.Eof(); ok = raw.Skip(1)) {
            // A deleted record stays in the table, marked, and can still be met while stepping
            // through it. It is no part of the project's content.
            if (raw.IsDeleted()) {
                continue;
            }
            const int64_t id = raw.Column(idColumn).GetLong();
            NBRow& row = tableRows[id];
            for (int32_t i = 0; i < desc.columnCount; ++i) {
                const CTableColumnDesc& column = desc.columns[i];
                // The project id is left out of every row, so that two copies kept under different
                // ids can still be equal.
                if (std::string(column.name) == kProjectIdColumn) {
                    continue;
                }
                const int32_t strength =
                    SealStrength(table.name, column.name, static_cast<int32_t>(id));
                row[column.name] = ColumnText(raw, column, i, strength);
            }
        }
        raw.CloseTable();
    }
    return rows;
}

// A filter's lines are written with the filter, which a conversion writes
// last to first: they take new ids, and are compared by filter and place.
inline NBProjectRows KeyFilterLinesByPlace(NBProjectRows rows) {
    std::map<int64_t, NBRow> byPlace;
    for (auto& [id, row] : rows["FILTDISP"]) {
        // The id is also a column of the row, so changing the key alone would not do: the new ids
        // would still show as differences.
        row.erase(kRecordIdColumn);
        // Filter 3 with order 12 gets the key 300012. Keys stay distinct as long as an order is
        // below 100000.
        byPlace[std::atoll(row["FilterID"].c_str()) * 100000 + std::atoll(row["Order"].c_str())] =
            row;
    }
    // Replaces the table in this function's own copy of the rows; the caller's rows keep their
    // ids.
    rows["FILTDISP"] = byPlace;
    return rows;
}

// Row for row, ids included. The ignored columns ("TABLE.Column") are left
// out on both sides; the rows of allowedAdded ("TABLE.id") may be there in
// the copy only.
inline void ExpectSameRows(const NBProjectRows& expected, const NBProjectRows& actual,
                           const std::set<std::string>& ignoredColumns = {},
                           const std::set<std::string>& allowedAdded = {}) {
    // Writes a row as "Column=value|" for each column that counts. The map keeps the columns
    // sorted, so equal rows give equal lines, and the same line serves for the comparison and for
    // the message.
    auto shown = [&](const std::string& table, const NBRow& row) {
        std::string line;
        for (const auto& [column, value] : row) {
            if (ignoredColumns.count(table + "." + column) == 0) {
                line += column + "=" + value + "|";
            }
        }
        return line;
    };
    for (const auto& [table, rows] : expected) {
        const auto found = actual.find(table);
        // Ends the whole comparison when a table is absent from the copy, because the code below
        // reads through the iterator.
        ASSERT_NE(found, actual.end()) << table;
        // The ids of both sides together, so that rows lost from the copy and rows added to it are
        // both met.
        std::set<int64_t> ids;
        for (const auto& entry : rows) {
            ids.insert(entry.first);
        }
        for (const auto& entry : found->second) {
            ids.insert(entry.first);
        }
        // A table's differences in one failure, the first few shown.
        int32_t differing = 0;
        std::string shownRows;
        for (const int64_t id : ids) {
            const auto a = rows.find(id);
            const auto b = found->second.find(id);
            std::string difference;
            // Excuses a row only where the expected side has none. If both sides hold the row, it
            // is compared like the others.
            if (a == rows.end() && allowedAdded.count(table + "." + std::to_string(id)) != 0) {
                continue;
            }
            if (a == rows.end() || b == found->second.end()) {
                difference = a == rows.end() ? "added" : "lost";
            } else if (shown(table, a->second) != shown(table, b->second)) {
                difference =
                    "\n  was " + shown(table, a->second) + "\n  now " + shown(table, b->second);
            }
            // The counter rises for each difference, but only the first three are written out:
            // with ten differing rows the message shows three, and the count says 10.
            if (!difference.empty() && ++differing <= 3) {
                shownRows += "\n row " + std::to_string(id) + " " + difference;
            }
        }
        EXPECT_EQ(differing, 0) << table << " (" << rows.size() << " rows):" << shownRows;
    }
}

// A native server database with its project list, projects under its
// NBDbs folder, and a PostgreSQL database with the project schema, pooled,
// for relational destinations.
class NBConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_location.Ok());
        ASSERT_TRUE(m_serverDb.Initialize(m_location.ConnectionType()));
        ASSERT_TRUE(m_serverDb.InitializeHVDatabaseList());
        ASSERT_TRUE(m_pg.Ok()) << m_pg.Error();
        // The version comes from the engine's own constant, so the row follows when that constant
        // changes.
        ASSERT_TRUE(
            m_pg.Pg().Exec(std::string("INSERT INTO OWNERLCK (IDRECORD, DbVersion) VALUES (1, '") +
                           CHalvornDatabase::kDatabaseVersion + "')"));
        // Static, because the connection pool is shared by all tests of the process while the
        // fixture is new each time. The first test gets 1201, the next 1202, and so no id is used
        // twice.
        static int32_t nextId = 1200;
        m_nConnectionId = ++nextId;
        ASSERT_TRUE(GetDBConnectionPool().AddRDBMSConnection(
            *PoolDefinition(m_pg.Pg(), m_nConnectionId, 1, 4)));
        // Set only once the pool has the connection. googletest runs TearDown even after an ASSERT
        // in SetUp has failed, and then there may be nothing to remove.
        m_bPooled = true;
    }
    void TearDown() override {
        if (m_bPooled) {
            GetDBConnectionPool().RemoveRDBMSConnection(m_nConnectionId);
        }
        m_serverDb.CloseAllDatabases();
    }

    // Ends in a slash, so callers append the project's name directly.
    std::string ProjectsDir() const { return m_location.ServerDir() + "NBDbs/"; }

    // A native project built with the defaults under NBDbs/name and its
    // definition in the server database.
    std::unique_ptr<CNBDbProject> DefineNativeSource(const std::string& name) {
        auto owned = std::make_unique<CNBDbProject>();
        CNBDbProject& project = *owned;
        project.m_strDescription = name.c_str();
        project.m_strProjectName = name.c_str();
        project.m_strProjectUUID = kSourceProjectUUID;
        // The definition is saved with the short folder name, while the builder below gets the
        // full path. A test must therefore call MakeAbsolute before it hands the source to a
        // conversion.
        project.SetDbPath(name.c_str());
        const std::string dir = ProjectsDir() + name + "/";
        std::filesystem::create_directories(dir);
        CNBProjCreateParam param(kConnectionTypeNative, dir.c_str(), nullptr, nullptr);
        EXPECT_EQ(CNBDbBuilder().CreateDatabaseWithDefaults(&param, "padmin"), kBuildOK);
        CNBString full;
        // A result of -1 means that nothing was saved. Tests later look the project up by its
        // record id.
        EXPECT_NE(m_serverDb.SaveDbProjectRecord(&project, full), -1);
        bool placed = false;
        int32_t value = 0;
        m_serverDb.UpdateDbProjectInList(&project, placed, value);
        return owned;
    }
    std::unique_ptr<CNBDbProject> RelationalDestination(const std::string& name) {
        // Exists in memory only: nothing is saved or built here, as the conversion does both. The
        // folder is absolute from the start, so MakeAbsolute must not be called before the first
        // conversion.
        auto owned = std::make_unique<CNBDbProject>();
        CNBDbProject& project = *owned;
        project.m_strDescription = name.c_str();
        project.m_strProjectName = name.c_str();
        project.m_nProjectType = CNBDbProject::kRDBMSProject;
        project.m_nConnectionId = m_nConnectionId;
        // Gives the project its own copy of the connection's definition, under the same id that
        // SetUp put in the pool.
        NBCopyIntoThroughWire(*PoolDefinition(m_pg.Pg(), m_nConnectionId, 1, 4),
                              project.m_connection);
        project.m_strDirectory = (ProjectsDir() + name + "/").c_str();
        return owned;
    }
    std::unique_ptr<CNBDbProject> NativeDestination(const std::string& name) {
        // Sets neither a project type nor a connection, so the definition keeps its native
        // default. Its folder is already absolute.
        auto owned = std::make_unique<CNBDbProject>();
        owned->m_strDescription = name.c_str();
        owned->m_strProjectName = name.c_str();
        owned->m_strDirectory = (ProjectsDir() + name + "/").c_str();
        return owned;
    }
    // The stored directory made absolute, as the worker hands it in.
    void MakeAbsolute(CNBDbProject& project) {
        // "Src" becomes the projects folder followed by "Src/". It does not look whether the path
        // is absolute already, so a second call with no conversion between would put the projects
        // folder in front twice.
        project.m_strDirectory = (ProjectsDir() + project.m_strDirectory.GetText() + "/").c_str();
    }

    // Declared before the server database, so it is built first and destroyed last, and the folder
    // outlasts the database that works in it.
    nb_server_db_test::NBNativeServerDb m_location;
    CNimbraServerDB m_serverDb;
    NBQtTableDatabase m_pg{kNBPgProjectSchema};
    int32_t m_nConnectionId = 0;
    bool m_bPooled = false;
};

}  // namespace nb_conv_lib_test
