// A new project, native and on PostgreSQL, holds exactly the rows of the
// hand-typed listing in testdata/default_project: every column of every row
// of every table, its folders and the progress texts of its build. Native
// rows are read through the engine, PostgreSQL rows through SELECT, so the
// check does not go through the readers under test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/crypto/scramble.h"
#include "common/time/date_time.h"
#include "common/wire/message.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/codebase/cb_db_options_table.h"
#include "serverbase/codebase/cb_db_tbl_generic.h"
#include "serverbase/codebase/cb_rule_tables.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/tables/db_options_tables.h"
#include "serverbase/tables/field_tables.h"
#include "serverbase/tables/filter_tables.h"
#include "serverbase/tables/issue_item_tables.h"
#include "serverbase/tables/issue_tables.h"
#include "serverbase/tables/report_tables.h"
#include "serverbase/tables/rule_tables.h"
#include "serverbase/tables/user_tables.h"
#include "serverbase/tables/workflow_tables.h"

namespace nb_default_project_test {

using nb_nimbra_test::NBBackEnd;

constexpr char kAdminLogin[] = "padmin";
constexpr char kProjectName[] = "Fresh";
// Written in place of a time the build stamps with its clock.
constexpr char kNowMarker[] = "<now>";

// ---- the tables of a project ----

struct NBSealedColumn {
    int32_t column;
    int32_t strength;
};

struct NBTableInfo {
    const char* name;
    const CTableDesc* desc;
    std::vector<std::string> rdbmsNames;  // one per column
    std::vector<NBSealedColumn> sealed;
    std::set<int32_t> binary;  // memo columns holding bytes, not text
};

template <class D>
NBTableInfo Table(const char* name = D::kTableName) {
    static constexpr CTableDesc kDesc = MakeTableDesc<D>();
    NBTableInfo info{name, &kDesc, {}, {}, {}};
    for (int32_t i = 0; i < kDesc.columnCount; ++i) {
        info.rdbmsNames.emplace_back(kDesc.columns[i].name);
    }
    if constexpr (requires { D::kRdbmsNames; }) {
        for (const CTableColumnRename& rename : D::kRdbmsNames) {
            info.rdbmsNames[rename.column] = rename.name;
        }
    }
    return info;
}

std::vector<NBTableInfo> ProjectTables() {
    std::vector<NBTableInfo> tables = {
        Table<CCustomFieldItemDesc>(),
        Table<CCustomFieldValuesDesc>(),
        Table<CDetailReportDesc>(),
        Table<CDistributionReportDesc>(),
        Table<CEmailTemplateDesc>(),
        Table<CFieldNameDesc>(),
        Table<CFieldRelationshipDesc>(),
        Table<CFileAttachmentDesc>(),
        Table<CFilterDesc>(),
        Table<CFilterDisplayLineDesc>(),
        Table<CListReportDesc>(),
        Table<CListWinAttributeDesc>(),
        Table<CListWinColAttributeDesc>(),
        Table<CReportIdsDesc>(),
        Table<CTrendReportDesc>(),
        Table<CReportChartDesc>(),
        Table<CReportFormatDesc>(),
        Table<CDefectsDesc>(),
        Table<CDefectLogDesc>(),
        Table<CReportedByDesc>(),
        Table<CSCCFileDesc>(),
        Table<CSCCIProjectsDesc>(),
        Table<CSystemConfigurationDesc>(),
        Table<CTaskDesc>(),
        Table<CNimbraDbOptionsDesc>(),
        Table<CUserDesc>(),
        Table<CUserGroupDesc>(),
        Table<CUserSettingsDesc>(),
        Table<CNotifyRulesDesc>(),
        Table<CAutoAssignRulesDesc>(),
        Table<CRuleActionsDesc>(),
        Table<CFieldDefinitionsDesc>(),
        Table<CStateDefinitionsDesc>(),
        Table<CEventDefinitionsDesc>(),
        Table<CTransitionsDesc>(),
        Table<CDefectEventsDesc>(),
        Table<CCustomDefectEventFieldsDesc>(),
        Table<CAuditLogDesc>(),
        Table<CHyperlinkDesc>(),
        Table<CSpellChkDesc>(),
        Table<CLinkDefinitionDesc>(),
        Table<CLinkWorkflowDesc>(),
        Table<CLinksDesc>(),
        Table<CLinkItemDesc>(),
        Table<CLinkHistoryDesc>(),
    };
    for (const char* name : kFieldItemTableNames) {
        tables.push_back(Table<CFieldItemDesc>(name));
    }
    for (NBTableInfo& table : tables) {
        const std::string name = table.name;
        if (name == "USERS") {
            table.sealed.push_back({CUserDesc::LoginName, CUserDesc::kLoginNameStrength});
        } else if (name == "USERSET") {
            table.sealed.push_back(
                {CUserSettingsDesc::SCCIPwd, CUserSettingsDesc::kPasswordStrength});
        } else if (name == "SPELLCHK") {
            table.binary.insert(CSpellChkDesc::dmtlex);
        } else if (name == "EVENTS") {
            table.binary.insert(table.desc->FindColumn("EventIcon"));
        }
    }
    return tables;
}

// ---- the listing's text form ----

std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '|':
                out += "\\|";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string RightTrimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Splits a listing line at the '|' that no backslash escapes.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            fields.back() += line.substr(i, 2);
            ++i;
        } else if (line[i] == '|') {
            fields.emplace_back();
        } else {
            fields.back() += line[i];
        }
    }
    return fields;
}

std::string Header(const NBTableInfo& table) {
    std::string header;
    for (int32_t i = 0; i < table.desc->columnCount; ++i) {
        const std::string name = table.desc->columns[i].name;
        if (name != kProjectIdColumn) {
            header += (header.empty() ? "" : "|") + name;
        }
    }
    return header;
}

using NBRows = std::map<int64_t, std::string>;  // by record id

struct NBListing {
    bool found = false;
    std::vector<std::string> problems;
    NBRows rows;
};

std::string ListingDir() {
    return NB_DEFAULT_PROJECT_DIR;
}

std::vector<std::string> ContentLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            lines.push_back(line);
        }
    }
    return lines;
}

// TABLE.txt and every TABLE.<part>.txt, merged by record id.
NBListing ReadListing(const NBTableInfo& table) {
    NBListing listing;
    const std::string name = table.name;
    for (const auto& entry : std::filesystem::directory_iterator(ListingDir())) {
        const std::string file = entry.path().filename().string();
        if (file != name + ".txt" && !(file.starts_with(name + ".") && file.ends_with(".txt"))) {
            continue;
        }
        listing.found = true;
        const std::vector<std::string> lines = ContentLines(entry.path());
        if (lines.empty() || lines[0] != Header(table)) {
            listing.problems.push_back(file + ": the header is not " + Header(table));
            continue;
        }
        for (size_t i = 1; i < lines.size(); ++i) {
            const int64_t id = std::atoll(SplitFields(lines[i])[0].c_str());
            if (!listing.rows.emplace(id, lines[i]).second) {
                listing.problems.push_back(file + ": record id " + std::to_string(id) + " twice");
            }
        }
    }
    return listing;
}

std::string DateTimeText(const CHVBaseDateTime& when) {
    if (!when.IsSet()) {
        return "";
    }
    char text[32];
    const int32_t seconds = when.GetSecondsOfDay();
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", when.GetYear(),
                  when.GetMonth(), when.GetDay(), seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

const NBSealedColumn* FindSealed(const NBTableInfo& table, int32_t column) {
    for (const NBSealedColumn& sealed : table.sealed) {
        if (sealed.column == column) {
            return &sealed;
        }
    }
    return nullptr;
}

std::string Opened(const std::string& stored, int32_t strength) {
    CNBString open;
    if (stored.empty() || !UnscrambleText(stored.c_str(), open, strength)) {
        return stored.empty() ? "" : "<does not open>";
    }
    return open.GetText();
}

// ---- native rows through the engine ----

// A native connection on a folder, a temporary one when none is named.
class NBNativeFolder {
public:
    explicit NBNativeFolder(const std::string& folder = {})
        : m_strFolder(folder.empty() ? m_temp.Root() + "/" : folder) {
        m_bOk = m_connection.Initialize(m_strFolder.c_str(), false);
        m_manager.SetDBConnection(&m_connection, kConnectionTypeNative);
    }
    ~NBNativeFolder() { m_manager.SetDBConnection(nullptr, kConnectionTypeNative); }
    CCurrentDBConnectionMgr& Manager() { return m_manager; }
    bool Ok() const { return m_bOk; }

private:
    NBTempFolder m_temp;
    std::string m_strFolder;
    CCbDbConnection m_connection;
    CCurrentDBConnectionMgr m_manager;
    bool m_bOk = false;
};

class NBRawNativeTable : public CCbDbTblGeneric {
public:
    explicit NBRawNativeTable(const NBTableInfo& table)
        : CCbDbTblGeneric(*table.desc), m_layout(*table.desc), m_strName(table.name) {}
    // Under the table's own name: the pop-up value tables share one layout.
    bool Initialize(CCurrentDBConnectionMgr* manager) override {
        return CCbDbTblGeneric::Initialize(manager, m_strName.c_str(), m_layout.fields.data(),
                                           m_layout.tags.data());
    }

private:
    CCbTableLayout m_layout;
    std::string m_strName;
};

std::optional<NBRows> ReadNativeRows(CCurrentDBConnectionMgr& manager, const NBTableInfo& table) {
    NBRawNativeTable raw(table);
    if (!raw.Initialize(&manager) || !raw.OpenTable(false)) {
        return std::nullopt;
    }
    NBRows rows;
    const CTableDesc& desc = *table.desc;
    for (bool ok = raw.Top(); ok && !raw.Eof(); ok = raw.Skip(1)) {
        if (raw.IsDeleted()) {
            continue;
        }
        std::string line;
        for (int32_t i = 0; i < desc.columnCount; ++i) {
            const CTableColumnDesc& column = desc.columns[i];
            if (std::string(column.name) == kProjectIdColumn) {
                continue;
            }
            std::string value;
            CNBString text;
            if (const NBSealedColumn* sealed = FindSealed(table, i)) {
                value = Escape(raw.Column(i).GetUnscrambledString(text, sealed->strength));
            } else if (column.type == 'M') {
                raw.ColumnMemo(i).GetBytes(text);
                const std::string bytes(text.GetText(), text.GetLength());
                value = table.binary.count(i) != 0 ? "bytes:" + std::to_string(bytes.size())
                                                   : Escape(RightTrimmed(bytes));
            } else if (column.type == 'C') {
                // As stored: a leading blank is part of the text.
                CNBField4& field = raw.Column(i);
                value = Escape(RightTrimmed(std::string(field.Ptr(), field.Len())));
            } else if (column.type == 'L') {
                value = raw.Column(i).GetLogical() ? "1" : "0";
            } else if (column.type == 'T') {
                CHVDateTime when;
                value = DateTimeText(raw.Column(i).GetDateTime(when));
            } else {
                value = std::to_string(raw.Column(i).GetLong());
            }
            line += (line.empty() ? "" : "|") + value;
        }
        rows.emplace(raw.Column(desc.FindColumn(kRecordIdColumn)).GetLong(), line);
    }
    raw.CloseTable();
    return rows;
}

// ---- PostgreSQL rows through SELECT ----

std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    }
    return out;
}

// Each row as one escaped line built by the server; sealed columns come as
// hex and are opened here.
std::optional<NBRows> ReadPgRows(const NBPgTestDatabase& pg, int64_t projectId,
                                 const NBTableInfo& table) {
    const CTableDesc& desc = *table.desc;
    std::vector<std::string> parts;
    for (int32_t i = 0; i < desc.columnCount; ++i) {
        const CTableColumnDesc& column = desc.columns[i];
        if (std::string(column.name) == kProjectIdColumn) {
            continue;
        }
        const std::string c = table.rdbmsNames[i];
        std::string e;
        if (std::string(desc.tableName) == "COLINFO" && std::string(column.name) == "Flags") {
            // The relational COLINFO has no Flags column; nothing there
            // reads or writes it.
            e = "'0'";
        } else if (FindSealed(table, i) != nullptr) {
            e = "'~' || encode(convert_to(COALESCE(" + c + ", ''), 'UTF8'), 'hex')";
        } else if (table.binary.count(i) != 0) {
            e = "'bytes:' || COALESCE(length(" + c + "), 0)";
        } else if (column.type == 'C' || column.type == 'M') {
            e = "replace(replace(replace(replace(rtrim(COALESCE(" + c +
                "::text, '')), '\\', '\\\\'), '|', '\\|'), chr(13), '\\r'), chr(10), '\\n')";
        } else if (column.type == 'T') {
            e = "COALESCE(to_char(" + c + ", 'YYYY-MM-DD HH24:MI:SS'), '')";
        } else if (column.type == 'L') {
            e = "COALESCE(" + c + "::int::text, '0')";
        } else {
            e = "COALESCE((CASE WHEN " + c + " > 2147483647 THEN " + c + " - 4294967296 ELSE " + c +
                " END)::text, '0')";
        }
        parts.push_back(e);
    }
    std::string select = "SELECT IDRECORD";
    for (const std::string& part : parts) {
        select += " || '|' || " + part;
    }
    select += " FROM " + std::string(table.name) +
              " WHERE PROJECTID = " + std::to_string(projectId) + " ORDER BY IDRECORD";
    // The record id leads so that the line can be keyed; it is dropped again.
    const std::string output = pg.Query(select);
    NBRows rows;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            continue;
        }
        std::vector<std::string> fields = SplitFields(line);
        int64_t id = std::atoll(fields[0].c_str());
        if (id > 2147483647) {
            id -= 4294967296LL;
        }
        std::string rebuilt;
        int32_t field = 1;
        for (int32_t i = 0; i < desc.columnCount; ++i) {
            if (std::string(desc.columns[i].name) == kProjectIdColumn) {
                continue;
            }
            std::string value = fields[field++];
            if (const NBSealedColumn* sealed = FindSealed(table, i)) {
                value = Escape(Opened(FromHex(value.substr(1)), sealed->strength));
            }
            rebuilt += (rebuilt.empty() ? "" : "|") + value;
        }
        rows.emplace(id, rebuilt);
    }
    return rows;
}

// ---- the rows the tables' own defaults give ----

// EMAILTMP's and NBDBOPTN's defaults are the tables' own, kept against their
// transcriptions by the tables' tests; the listing holds only the rows the
// build changes.
NBRows TableDefaults(const NBTableInfo& table) {
    NBNativeFolder scratch;
    const std::string name = table.name;
    if (name == "EMAILTMP") {
        CCbDbTblEmailTemplate t;
        t.Initialize(&scratch.Manager());
        t.CreateTable();
        t.InsertDefaultRecords();
        t.CloseTable();
    } else {
        CCbDbTblNimbraDbOptions t;
        t.Initialize(&scratch.Manager());
        t.CreateTable();
        t.InsertDefaultRecords();
        t.CloseTable();
    }
    return ReadNativeRows(scratch.Manager(), table).value_or(NBRows{});
}

// Option rows whose value the clock gives, or that are sealed, in a form
// the listing can hold.
void NormalizeOptions(NBRows& rows) {
    for (auto& [id, line] : rows) {
        std::vector<std::string> fields = SplitFields(line);
        if (fields.size() != 3) {
            continue;
        }
        if (id == 3 || id == 105) {
            CHVDateTime when;
            const CHVDateTime now(CHVBaseDateTime::kKindNow);
            if (when.SetFromStorageText(fields[2].c_str(), true) &&
                std::fabs(now.SecondsSince(when)) < 600) {
                fields[2] = kNowMarker;
            }
        } else if (id == 14 || id == 63) {
            fields[2] = Escape(Opened(fields[2], GetDbOptionStrength(static_cast<int32_t>(id))));
        }
        // The relational description column holds 63 characters, the
        // native one 32: compared on the shorter.
        if (fields[1].size() > 32) {
            fields[1].resize(32);
        }
        line = fields[0] + "|" + fields[1] + "|" + fields[2];
    }
}

// ---- the build ----

class NBRecordingSink : public CHVBuildProgressSink {
public:
    bool SendProgressResponse(CNBRequestStatusResponse& response) override {
        texts.emplace_back(response.GetMessageText().GetText());
        return true;
    }
    std::vector<std::string> texts;
};

// A fresh destination: a native folder, or a PostgreSQL database with the
// project schema and its owner lock's row, and a pooled definition of it.
class NBDestination {
public:
    explicit NBDestination(NBBackEnd backEnd) : m_backEnd(backEnd) {
        m_strDir = m_folder.Root() + "/Fresh/";
        if (backEnd == NBBackEnd::kNative) {
            m_param = CNBProjCreateParam(kConnectionTypeNative, m_strDir.c_str(), nullptr, nullptr);
            m_bOk = true;
            return;
        }
        m_pg = std::make_unique<NBQtTableDatabase>(kNBPgProjectSchema);
        if (!m_pg->Ok() ||
            !m_pg->Pg().Exec(
                std::string("INSERT INTO OWNERLCK (IDRECORD, DbVersion) VALUES (1, '") +
                CHVDbBuilder::kDatabaseVersion + "')")) {
            return;
        }
        static int32_t nextId = 950;
        m_pConnection = PoolDefinition(m_pg->Pg(), ++nextId, 1, 4);
        if (!GetDBConnectionPool().AddRDBMSConnection(*PoolDefinition(m_pg->Pg(), nextId, 1, 4))) {
            return;
        }
        m_bPooled = true;
        m_info.m_strName.Assign(kProjectName);
        m_info.m_strUUID.Assign(nb_nimbra_test::kTestProjectUUID);
        m_info.m_strVersion.Assign(CHVDbBuilder::kDatabaseVersion);
        m_param =
            CNBProjCreateParam(kConnectionTypeODBC, m_strDir.c_str(), m_pConnection.get(), &m_info);
        m_bOk = true;
    }
    ~NBDestination() {
        if (m_bPooled) {
            GetDBConnectionPool().RemoveRDBMSConnection(m_pConnection->GetRecordID());
        }
    }

    bool Ok() const { return m_bOk; }
    bool IsNative() const { return m_backEnd == NBBackEnd::kNative; }
    CNBProjCreateParam* Param() { return &m_param; }
    const std::string& Dir() const { return m_strDir; }
    const NBPgTestDatabase& Pg() const { return m_pg->Pg(); }

    int64_t ProjectId() const {
        const std::string id = Pg().Query(std::string("SELECT PROJECTID FROM NBPROJECTS WHERE "
                                                      "NBProjName = '") +
                                          kProjectName + "'");
        return id.empty() ? -1 : std::atoll(id.c_str());
    }

    // Every table's rows, or none for a table that cannot be read.
    std::optional<NBRows> Rows(const NBTableInfo& table) {
        if (IsNative()) {
            if (!m_native) {
                m_native = std::make_unique<NBNativeFolder>(m_strDir);
            }
            return ReadNativeRows(m_native->Manager(), table);
        }
        return ReadPgRows(Pg(), ProjectId(), table);
    }

private:
    NBBackEnd m_backEnd;
    NBTempFolder m_folder;
    std::string m_strDir;
    CNBProjCreateParam m_param;
    std::unique_ptr<NBQtTableDatabase> m_pg;
    std::unique_ptr<CNBDbRDBMSConnection> m_pConnection;
    CNBProjectInfo m_info;
    std::unique_ptr<NBNativeFolder> m_native;
    bool m_bPooled = false;
    bool m_bOk = false;
};

// The listing files the workflow and the field definitions bring; a table
// waits for them while they are missing.
const std::map<std::string, std::string> kListedElsewhere = {
    {"STATES", "STATES.txt"},           {"EVENTS", "EVENTS.txt"},
    {"TRANSITION", "TRANSITION.txt"},   {"CSTDEVTVAL", "CSTDEVTVAL.txt"},
    {"FLDCUSTM", "FLDCUSTM.txt"},       {"FLDDFNTN", "FLDDFNTN.txt"},
    {"DISPNAME", "DISPNAME.fields.txt"}};

bool IsPending(const std::string& table) {
    const auto found = kListedElsewhere.find(table);
    return found != kListedElsewhere.end() &&
           !std::filesystem::exists(ListingDir() + "/" + found->second);
}

class DefaultProjectTest : public ::testing::TestWithParam<NBBackEnd> {};

TEST_P(DefaultProjectTest, ANewProjectHoldsExactlyTheListing) {
    NBDestination destination(GetParam());
    ASSERT_TRUE(destination.Ok());
    NBRecordingSink sink;
    {
        CNBDbBuilder builder;
        builder.SetProgressSink(&sink);
        ASSERT_EQ(builder.CreateDatabaseWithDefaults(destination.Param(), kAdminLogin), 0);
        builder.SetProgressSink(nullptr);
    }

    std::vector<std::string> progress;
    for (const std::string& line : ContentLines(ListingDir() + "/PROGRESS.txt")) {
        if (line != "Inserting project record" || !destination.IsNative()) {
            progress.push_back(line + "\n");
        }
    }
    EXPECT_EQ(sink.texts, progress);

    std::set<std::string> folders;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(destination.Dir())) {
        if (entry.is_directory()) {
            folders.insert(
                std::filesystem::relative(entry.path(), destination.Dir()).generic_string());
        }
    }
    const std::vector<std::string> listed = ContentLines(ListingDir() + "/FOLDERS.txt");
    EXPECT_EQ(folders, std::set<std::string>(listed.begin(), listed.end()));

    std::vector<std::string> pending;
    for (const NBTableInfo& table : ProjectTables()) {
        SCOPED_TRACE(table.name);
        if (IsPending(table.name)) {
            pending.push_back(table.name);
            continue;
        }
        NBListing listing = ReadListing(table);
        if (!listing.found) {
            ADD_FAILURE() << "no listing of " << table.name;
            continue;
        }
        EXPECT_TRUE(listing.problems.empty()) << ::testing::PrintToString(listing.problems);
        std::optional<NBRows> stored = destination.Rows(table);
        ASSERT_TRUE(stored.has_value()) << "the table cannot be read";
        NBRows expected = listing.rows;
        const std::string name = table.name;
        if (name == "EMAILTMP" || name == "NBDBOPTN") {
            NBRows defaults = TableDefaults(table);
            for (auto& [id, line] : defaults) {
                expected.emplace(id, line);  // the listing's own rows win
            }
        }
        if (name == "NBDBOPTN") {
            NormalizeOptions(*stored);
            NormalizeOptions(expected);
        }
        for (const auto& [id, line] : expected) {
            const auto found = stored->find(id);
            if (found == stored->end()) {
                ADD_FAILURE() << "missing row: " << line;
            } else {
                EXPECT_EQ(found->second, line) << "record " << id;
            }
        }
        for (const auto& [id, line] : *stored) {
            if (expected.count(id) == 0) {
                ADD_FAILURE() << "row not listed: " << line;
            }
        }
    }
    if (!pending.empty()) {
        GTEST_SKIP() << "no listing yet of " << ::testing::PrintToString(pending)
                     << " (typed with the workflow and the field definitions)";
    }
}

NB_BOTH_BACK_ENDS(DefaultProjectTest);

}  // namespace nb_default_project_test

namespace nb_default_project_test {

size_t RowCount(NBDestination& destination, const char* name) {
    for (const NBTableInfo& table : ProjectTables()) {
        if (std::string(table.name) == name) {
            return destination.Rows(table).value_or(NBRows{}).size();
        }
    }
    ADD_FAILURE() << "no table " << name;
    return 0;
}

class DefaultProjectConversionTest : public ::testing::TestWithParam<NBBackEnd> {};

TEST_P(DefaultProjectConversionTest, ASourceVersionGetsOnlyTheContentItLacked) {
    struct Case {
        int32_t version;
        const char* table;
        bool filled;
    };
    const Case kCases[] = {
        {7, "NBDBOPTN", true},  {7, "DISPNAME", false}, {7, "LINKDFNTN", false},
        {7, "EMAILTMP", false}, {7, "FLDDFNTN", false}, {7, "STATES", false},
        {7, "USERS", false},    {6, "DISPNAME", true},  {6, "LINKDFNTN", true},
        {6, "FLDDFNTN", true},  {6, "EMAILTMP", false}, {6, "STATES", false},
        {5, "EMAILTMP", true},  {5, "STATES", true},    {5, "TRANSITION", true},
        {5, "FLDCUSTM", false}, {5, "LINKDFNTN", true}, {5, "USERS", false},
    };
    for (const int32_t version : {7, 6, 5}) {
        SCOPED_TRACE(version);
        NBDestination destination(GetParam());
        ASSERT_TRUE(destination.Ok());
        {
            CNBDbBuilder builder;
            ASSERT_EQ(builder.CreateDatabaseForConversion(destination.Param(), version, nullptr),
                      0);
        }
        for (const Case& c : kCases) {
            if (c.version == version) {
                EXPECT_EQ(RowCount(destination, c.table) > 0, c.filled) << c.table;
            }
        }
    }
}

NB_BOTH_BACK_ENDS(DefaultProjectConversionTest);

// Takes the project settings away after the field definitions, so that the
// time-tracking step finds its table unopenable.
class NBBuilderLosingOptions : public CNBDbBuilder {
public:
    uint8_t InsertDefaultFieldDefinitions() override {
        const uint8_t status = CNBDbBuilder::InsertDefaultFieldDefinitions();
        m_DbOptionsTblMgr.CloseTable();
        m_DbOptionsTblMgr.Uninitialize();
        return status;
    }
};

class DefaultProjectFailureTest : public ::testing::TestWithParam<NBBackEnd> {};

TEST_P(DefaultProjectFailureTest, AStepThatCannotWriteFailsTheBuildAndLeavesNoProject) {
    NBDestination destination(GetParam());
    ASSERT_TRUE(destination.Ok());
    {
        NBBuilderLosingOptions builder;
        EXPECT_EQ(builder.CreateDatabaseWithDefaults(destination.Param(), kAdminLogin), 12);
    }
    if (destination.IsNative()) {
        std::vector<std::string> tableFiles;
        for (const auto& entry : std::filesystem::directory_iterator(destination.Dir())) {
            if (entry.is_regular_file()) {
                tableFiles.push_back(entry.path().filename().string());
            }
        }
        EXPECT_TRUE(tableFiles.empty()) << ::testing::PrintToString(tableFiles);
    } else {
        EXPECT_EQ(destination.ProjectId(), -1);
        EXPECT_EQ(std::atoi(destination.Pg().Query("SELECT COUNT(*) FROM USERS").c_str()), 0);
    }
}

NB_BOTH_BACK_ENDS(DefaultProjectFailureTest);

}  // namespace nb_default_project_test
