/*
 * Builds a benchmark project once on disk, keeps it in two stores with equal rows, and gives the
 * programs what they need to time loads of either. CSqliteTable pairs a table description with a
 * record class, and one Columns function drives both CSqliteRowWriter for inserts and
 * CSqliteRowReader for reads, so the two directions share one column list. Fixture() triggers
 * BuildFixture, which saves generated records natively, loads them back through LoadNative and
 * passes the result to CopyIntoSqlite. Tables must be created before a CSqliteProject is
 * constructed, because its members prepare their statements at once. LoadBenchMain and RunSelf are
 * the two ends of running a single load in its own process.
 */
#pragma once
// The project the load benchmarks read: the filter benchmark's 100,000
// issues (five events, two reported-by records and 20 custom values each)
// and its 50 users, saved once through CNimbraDatabase::SaveDefectRecord and
// SaveUserRecord into a native project made by
// CNBDbBuilder::CreateDatabaseWithDefaults. The same rows go into SQLite:
// the records the native load reads are written through the tables' own
// member lists into SQLite tables of the same columns (idRecord the row id,
// an index on each parent column, WAL), so both sides hold one set of rows.
// Both are kept in a folder under the build tree (NB_BENCH_CACHE_DIR),
// keyed by kFixtureVersion, and rebuilt only when it changes; every program
// that includes this shares the one folder.
//
// Also: a way out of the page cache for a folder's files, and this program
// started again with other arguments, so a load's memory is its own.

#include <benchmark/benchmark.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/filter_bench_project.h"
#include "bench/sqlite_bench_support.h"
#include "model/defects/defect_list.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/issue_columns.h"
#include "serverbase/tables/issue_item_columns.h"
#include "serverbase/tables/secret_columns.h"
#include "serverbase/tables/user_columns.h"
#include "serverbase/tables/workflow_columns.h"

// RunSelf passes this to posix_spawn so the child runs with the same environment. POSIX leaves the
// declaration to the program.
extern char** environ;

namespace nb_project_load {

namespace fs = std::filesystem;

// Raised whenever the saved rows or the SQLite schema change.
inline constexpr int kFixtureVersion = 1;
// OpenNative passes this to Initialize, so every open made here gives the same project id.
inline constexpr char kProjectUUID[] = "{5A1C0E2B-0000-4000-8000-00000000B0AD}";

// Ends the process with abort, so no destructors run and a half-made ".building" folder stays on
// disk until the next build removes it. In a child started by RunSelf the abort is a signal and
// not an exit, so WIFEXITED is false there and the parent stops too.
[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
    std::abort();
}

// With version 1 this gives NB_BENCH_CACHE_DIR/project_load_v1. Raising the version therefore
// points to a folder that does not exist yet, and that is what causes a rebuild; the folder of the
// former version is left alone.
inline std::string FixtureDir() {
    return std::string(NB_BENCH_CACHE_DIR) + "/project_load_v" + std::to_string(kFixtureVersion);
}
// The trailing slash is part of the result, and NativeProjectOf returns its folders in the same
// form.
inline std::string NativeDir(const std::string& root) {
    return root + "/native/";
}
inline std::string SqlitePath(const std::string& root) {
    return root + "/sqlite/project.db";
}

// ---- Records to SQLite rows and back, through the tables' member lists

// A date-time member set from its stored double.
struct CDateTimeValue {
    bool set;
    double value;
    void Byte(bool& target) const { target = set; }
    void Double(double& target) const { target = value; }
};

// kComma gives a comma and any other form a blank. Writer and reader both take the separator from
// here, so a list is split by the character it was joined with.
inline char IdListSeparator(CIdListForm form) {
    return form == CIdListForm::kComma ? ',' : ' ';
}

// Binds a record's members to an insert of all the description's columns,
// each at its position.
template <class D>
class CSqliteRowWriter {
public:
    static constexpr bool kReading = false;
    CSqliteRowWriter(sqlite3_stmt* insert, int32_t context1, int32_t context2)
        : m_pInsert(insert), m_nContext1(context1), m_nContext2(context2) {}

    // Returns the writer's own value and ignores the record's member. The parent id given to
    // Insert is thus what gets stored, whatever the record holds; the reader's version returns the
    // member itself, so that a read fills it.
    int32_t& Context1(int32_t&) { return m_nContext1; }
    int32_t& Context2(int32_t&) { return m_nContext2; }
    bool Ok() const { return m_bOk; }

    // Columns count from 0 but SQLite parameters from 1, so column 0 binds parameter 1; every bind
    // in this class adds that one. The reader uses c unchanged, as result columns count from 0.
    void Byte(int32_t c, bool& v) { sqlite3_bind_int(m_pInsert, c + 1, v ? 1 : 0); }
    void Short(int32_t c, int16_t& v) { sqlite3_bind_int(m_pInsert, c + 1, v); }
    void Long(int32_t c, int32_t& v) { sqlite3_bind_int(m_pInsert, c + 1, v); }
    void Double(int32_t c, double& v) { sqlite3_bind_double(m_pInsert, c + 1, v); }
    // Every column type but 'M' is cut to its declared width: 40 ASCII letters for a column of
    // width 32 are stored as 32. The cut is made on a copy, so the record keeps its full text.
    // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because the local string is
    // gone before the statement is stepped.
    void Text(int32_t c, CNBString& v) {
        CNBString cut(v.GetText());
        if (D::kColumns[c].type != 'M') {
            cut.Truncate(D::kColumns[c].width);
        }
        sqlite3_bind_text(m_pInsert, c + 1, cut.GetText(), -1, SQLITE_TRANSIENT);
    }
    // An unset date-time becomes NULL and not a number, so the reader can tell "not set" from a
    // stored value of 0.
    void DateTime(int32_t c, CHVBaseDateTime& v) {
        if (v.IsSet()) {
            sqlite3_bind_double(m_pInsert, c + 1, v.GetValue());
        } else {
            sqlite3_bind_null(m_pInsert, c + 1);
        }
    }
    void Date(int32_t c, CHVBaseDateTime& v) { DateTime(c, v); }
    // The text is sealed to fit the column's width before it is bound. If sealing fails, the
    // column stays unbound and m_bOk turns false for good; Insert looks at Ok() after the last
    // column and aborts before the row is stepped.
    void Scrambled(int32_t c, CNBString& v, int32_t minimumLength, int32_t strength) {
        CNBString stored;
        if (!SealSecretColumn(v.GetText(), minimumLength, strength, D::kColumns[c].width, stored)) {
            m_bOk = false;
            return;
        }
        sqlite3_bind_text(m_pInsert, c + 1, stored.GetText(), -1, SQLITE_TRANSIENT);
    }
    template <class Form>
    void IdList(int32_t c, LArray& ids, Form form, int32_t maxLength) {
        CNBString text;
        CTblGeneric::IDListToText(&ids, text, maxLength, IdListSeparator(form));
        sqlite3_bind_text(m_pInsert, c + 1, text.GetText(), -1, SQLITE_TRANSIENT);
    }
    // Bound with its explicit length and as a blob, so zero bytes inside the value are kept. Text
    // binds with -1 and would stop at the first one.
    void MemoBytes(int32_t c, CNBString& v) {
        sqlite3_bind_blob(m_pInsert, c + 1, v.GetText(), v.GetLength(), SQLITE_TRANSIENT);
    }

private:
    sqlite3_stmt* m_pInsert;
    int32_t m_nContext1;
    int32_t m_nContext2;
    bool m_bOk = true;
};

// Reads the current row of a SELECT * into a record's members.
template <class D>
class CSqliteRowReader {
public:
    static constexpr bool kReading = true;
    explicit CSqliteRowReader(sqlite3_stmt* select) : m_pSelect(select) {}

    int32_t& Context1(int32_t& member) { return member; }
    int32_t& Context2(int32_t& member) { return member; }
    bool Ok() const { return true; }

    void Byte(int32_t c, bool& v) { v = sqlite3_column_int(m_pSelect, c) != 0; }
    void Short(int32_t c, int16_t& v) {
        v = static_cast<int16_t>(sqlite3_column_int(m_pSelect, c));
    }
    void Long(int32_t c, int32_t& v) { v = sqlite3_column_int(m_pSelect, c); }
    void Double(int32_t c, double& v) { v = sqlite3_column_double(m_pSelect, c); }
    // The text is fetched before its byte count, because sqlite3_column_text may convert the value
    // and the count must be that of the converted form. A NULL column has a null pointer and a
    // count of 0, and gives an empty string.
    void Text(int32_t c, CNBString& v) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_pSelect, c));
        v.AssignBytes(text != nullptr ? text : "", sqlite3_column_bytes(m_pSelect, c));
    }
    // NULL is tested first because sqlite3_column_double returns 0.0 for it, which would otherwise
    // look like a date-time that is set.
    void DateTime(int32_t c, CHVBaseDateTime& v) {
        if (sqlite3_column_type(m_pSelect, c) == SQLITE_NULL) {
            v.Clear();
            return;
        }
        CDateTimeValue stored{true, sqlite3_column_double(m_pSelect, c)};
        v.Members(stored);
    }
    // The writer stores the full value for a date column, so the time of day is taken off here,
    // after the read. An unset date passes through DateTime as cleared first.
    void Date(int32_t c, CHVBaseDateTime& v) {
        DateTime(c, v);
        v.StripTime();
    }
    // Reads the sealed text and opens it with the strength it was sealed with. The minimum length
    // matters only when sealing, so it is ignored here; table and column name go along with the
    // call.
    void Scrambled(int32_t c, CNBString& v, int32_t, int32_t strength) {
        CNBString stored;
        Text(c, stored);
        OpenSealedColumn(stored.GetText(), strength, D::kTableName, D::kColumns[c].name, v);
    }
    // The list is emptied before parsing, so ids already in a reused record do not mix with those
    // of the row.
    template <class Form>
    void IdList(int32_t c, LArray& ids, Form form, int32_t) {
        CNBString text;
        Text(c, text);
        ids.RemoveAllItems();
        CTblGeneric::TextToIDList(text.GetText(), &ids, IdListSeparator(form));
    }
    // SQLite returns a null pointer for a zero-length blob as well as for NULL; both become an
    // empty string.
    void MemoBytes(int32_t c, CNBString& v) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_pSelect, c));
        v.AssignBytes(bytes != nullptr ? bytes : "", sqlite3_column_bytes(m_pSelect, c));
    }

private:
    sqlite3_stmt* m_pSelect;
};

// Evaluated at compile time for kIdColumn and kProjectColumn. Insert treats a negative result as a
// column the table does not have.
template <class D>
constexpr int32_t ColumnOf(const char* name) {
    return MakeTableDesc<D>().FindColumn(name);
}

// Names the column that holds the parent's id, taken from the tag the description marks with
// kParentTag. A description without that member gives null, and both CreateIndex and the
// CSqliteTable constructor then leave out their parent part.
template <class D>
const char* ParentColumnOf() {
    if constexpr (requires { D::kParentTag; }) {
        return D::kTags[D::kParentTag].key;
    } else {
        return nullptr;
    }
}

// Column names such as Order are SQL words.
inline std::string Quoted(const char* name) {
    return std::string("\"") + name + "\"";
}

// True means a row is ready. Any other result goes through Check first, so false is returned only
// for a result that Check lets pass, such as the end of the rows.
inline bool Step(sqlite3_stmt* statement, sqlite3* db) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        return true;
    }
    nb_sqlite_bench::Check(rc, db);
    return false;
}

// One native table's SQLite twin: the description's columns, idRecord the
// row id, an index on the parent column; records of class R through
// Columns::Columns.
template <class D, class R, class Columns>
class CSqliteTable {
public:
    using Record = R;
    using Desc = D;
    static constexpr int32_t kIdColumn = ColumnOf<D>(kRecordIdColumn);
    static constexpr int32_t kProjectColumn = ColumnOf<D>(kProjectIdColumn);

    // Declares the columns in the description's order, which the "INSERT ... VALUES(?, ...)"
    // without column names and the reader's access by position both depend on. INTEGER PRIMARY KEY
    // makes the id column an alias of SQLite's row id, so a second row with the same id is
    // refused, and ordering by it needs no separate index.
    static void Create(nb_sqlite_bench::CSqliteConnection& db) {
        std::string create = std::string("CREATE TABLE ") + D::kTableName + "(";
        for (int32_t c = 0; c < static_cast<int32_t>(std::size(D::kColumns)); ++c) {
            const CTableColumnDesc& column = D::kColumns[c];
            create +=
                (c == 0 ? "" : ", ") + Quoted(column.name) + " " +
                (c == kIdColumn ? "INTEGER PRIMARY KEY" : nb_sqlite_bench::SqlType(column.type));
        }
        db.Exec((create + ")").c_str());
    }
    static void CreateIndex(nb_sqlite_bench::CSqliteConnection& db) {
        if (const char* parent = ParentColumnOf<D>()) {
            const std::string index = std::string("CREATE INDEX ") + D::kTableName + "_parent ON " +
                                      D::kTableName + "(" + Quoted(parent) + ")";
            db.Exec(index.c_str());
        }
    }

    // One placeholder per column: a table of three columns gets "VALUES(?, ?, ?)". The select by
    // parent is prepared only where the description names a parent column; elsewhere m_pByParent
    // stays null.
    explicit CSqliteTable(nb_sqlite_bench::CSqliteConnection& db) : m_pDb(db.db) {
        const std::string table = D::kTableName;
        std::string insert = "INSERT INTO " + table + " VALUES(";
        for (size_t c = 0; c < std::size(D::kColumns); ++c) {
            insert += c == 0 ? "?" : ", ?";
        }
        m_pInsert = db.Prepare((insert + ")").c_str());
        m_pAll = db.Prepare(("SELECT * FROM " + table + " ORDER BY idRecord").c_str());
        m_pById = db.Prepare(("SELECT * FROM " + table + " WHERE idRecord = ?").c_str());
        if (const char* parent = ParentColumnOf<D>()) {
            m_pByParent = db.Prepare(
                ("SELECT * FROM " + table + " WHERE " + Quoted(parent) + " = ? ORDER BY idRecord")
                    .c_str());
        }
    }
    // Finalizing a null statement does nothing, so a table without a parent column needs no test
    // here.
    ~CSqliteTable() {
        for (sqlite3_stmt* statement : {m_pInsert, m_pAll, m_pById, m_pByParent}) {
            sqlite3_finalize(statement);
        }
    }
    CSqliteTable(const CSqliteTable&) = delete;
    CSqliteTable& operator=(const CSqliteTable&) = delete;

    // Writes one row under the record's own id; context1 is the first context value its Columns
    // function sees, the parent id for child rows. Any failure stops the program.
    void Insert(R& record, int32_t context1) {
        // sqlite3_reset keeps bound values, so without this a column the member list leaves
        // unbound would take over the value of the row before. Cleared, it is stored as NULL.
        sqlite3_clear_bindings(m_pInsert);
        sqlite3_bind_int(m_pInsert, kIdColumn + 1, record.GetRecordID());
        if (kProjectColumn >= 0) {
            // Each row goes into project 1. This and the id are bound ahead of Columns::Columns,
            // so a member list that binds the same column has the last word.
            sqlite3_bind_int(m_pInsert, kProjectColumn + 1, 1);
        }
        CSqliteRowWriter<D> writer(m_pInsert, context1, 0);
        Columns::Columns(writer, record);
        if (!writer.Ok()) {
            Fail(std::string("a row of ") + D::kTableName + " could not be written");
        }
        nb_sqlite_bench::Check(sqlite3_step(m_pInsert), m_pDb);
        sqlite3_reset(m_pInsert);
    }

    // The current row of the statement into the record.
    static void Read(sqlite3_stmt* statement, R& record) {
        record.SetRecordID(sqlite3_column_int(statement, kIdColumn));
        CSqliteRowReader<D> reader(statement);
        Columns::Columns(reader, record);
    }

    // Walks the rows of a statement, handing each to row(statement).
    template <class Row>
    void Walk(sqlite3_stmt* statement, Row&& row) {
        while (Step(statement, m_pDb)) {
            row(statement);
        }
        sqlite3_reset(statement);
    }
    template <class Row>
    void ForEachRow(Row&& row) {
        Walk(m_pAll, row);
    }
    template <class Row>
    void ForEachRowOfParent(int32_t parentId, Row&& row) {
        sqlite3_bind_int(m_pByParent, 1, parentId);
        Walk(m_pByParent, row);
    }
    // A parent's records, each made, read and handed on.
    template <class Hand>
    void ReadRowsOfParent(int32_t parentId, Hand&& hand) {
        ForEachRowOfParent(parentId, [&](sqlite3_stmt* statement) {
            auto record = std::make_unique<R>();
            Read(statement, *record);
            hand(std::move(record));
        });
    }
    // The row of that id into the record; false when there is none.
    bool ReadById(int32_t id, R& record) {
        sqlite3_bind_int(m_pById, 1, id);
        const bool found = Step(m_pById, m_pDb);
        if (found) {
            Read(m_pById, record);
        }
        sqlite3_reset(m_pById);
        return found;
    }
    int64_t Count() {
        sqlite3_stmt* count = nullptr;
        nb_sqlite_bench::Check(
            sqlite3_prepare_v2(m_pDb,
                               (std::string("SELECT count(*) FROM ") + D::kTableName).c_str(), -1,
                               &count, nullptr),
            m_pDb);
        Step(count, m_pDb);
        const int64_t rows = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
        return rows;
    }

private:
    sqlite3* m_pDb;
    sqlite3_stmt* m_pInsert = nullptr;
    sqlite3_stmt* m_pAll = nullptr;
    sqlite3_stmt* m_pById = nullptr;
    sqlite3_stmt* m_pByParent = nullptr;
};

using CSqlDefects = CSqliteTable<CDefectsDesc, CDefect, CDefectColumns>;
using CSqlEvents = CSqliteTable<CDefectEventsDesc, CDefectEvent, CDefectEventColumns>;
using CSqlHistory = CSqliteTable<CDefectLogDesc, CDefectHistoryEvent, CDefectLogColumns>;
using CSqlValues = CSqliteTable<CCustomFieldValuesDesc, CCustomValue,
                                CustomFieldValueBaseColumns<CCustomFieldValuesDesc>>;
using CSqlEventValues = CSqliteTable<CCustomDefectEventFieldsDesc, CCustomValue,
                                     CustomFieldValueBaseColumns<CCustomDefectEventFieldsDesc>>;
using CSqlReports = CSqliteTable<CReportedByDesc, CReportedByRecord, CReportedByColumns>;
using CSqlAttachments =
    CSqliteTable<CFileAttachmentDesc, CFileAttachment, CFileAttachmentColumns<false>>;
using CSqlSccFiles = CSqliteTable<CSCCFileDesc, SCCFileRecord, CSCCFileColumns>;
using CSqlStates = CSqliteTable<CStateDefinitionsDesc, CStateDefinition, CStateDefinitionsColumns>;
using CSqlEventDefinitions =
    CSqliteTable<CEventDefinitionsDesc, CEventDefinition, CEventDefinitionsColumns>;
using CSqlTransitions = CSqliteTable<CTransitionsDesc, CTransition, CTransitionsColumns>;
using CSqlUsers = CSqliteTable<CUserDesc, CUser, CUserColumns>;
using CSqlUserSettings =
    CSqliteTable<CUserSettingsDesc, CUserDisplaySettings, CUserSettingsColumns>;
using CSqlSpellChk = CSqliteTable<CSpellChkDesc, CUserLexiconInfo, CSpellChkColumns>;
using CSqlSystems = CSqliteTable<CSystemConfigurationDesc, CSystem, CSystemConfigurationColumns>;
using CSqlGroups = CSqliteTable<CUserGroupDesc, CUserGroup, CUserGroupColumns>;

// Every SQLite table of the load, over one connection.
struct CSqliteProject {
    nb_sqlite_bench::CSqliteConnection& db;
    CSqlDefects defects{db};
    CSqlEvents events{db};
    CSqlHistory history{db};
    CSqlValues values{db};
    CSqlEventValues eventValues{db};
    CSqlReports reports{db};
    CSqlAttachments attachments{db};
    CSqlSccFiles sccFiles{db};
    CSqlStates states{db};
    CSqlEventDefinitions eventDefinitions{db};
    CSqlTransitions transitions{db};
    CSqlUsers users{db};
    CSqlUserSettings userSettings{db};
    CSqlSpellChk spellChk{db};
    CSqlSystems systems{db};
    CSqlGroups groups{db};

    template <class Each>
    static void ForEachTable(Each&& each) {
        each.template operator()<CSqlDefects>();
        each.template operator()<CSqlEvents>();
        each.template operator()<CSqlHistory>();
        each.template operator()<CSqlValues>();
        each.template operator()<CSqlEventValues>();
        each.template operator()<CSqlReports>();
        each.template operator()<CSqlAttachments>();
        each.template operator()<CSqlSccFiles>();
        each.template operator()<CSqlStates>();
        each.template operator()<CSqlEventDefinitions>();
        each.template operator()<CSqlTransitions>();
        each.template operator()<CSqlUsers>();
        each.template operator()<CSqlUserSettings>();
        each.template operator()<CSqlSpellChk>();
        each.template operator()<CSqlSystems>();
        each.template operator()<CSqlGroups>();
    }
};

// ---- What a load gives

struct CLoadedProject {
    CDefectWorkflow workflow;
    CDefectList defects;
    CUserList users;
    CUserGroupList groups;
    CSystemList systems;
};

// ---- The native side

inline void OpenNative(CNimbraDatabase& db, const std::string& dir) {
    int32_t lockStatus = 0;
    if (!db.Initialize(kConnectionTypeNative, -1, dir.c_str(), &lockStatus, false, kProjectUUID,
                       0) ||
        !db.OpenDatabaseTables()) {
        Fail("the native project did not open");
    }
}

inline void CloseNative(CNimbraDatabase& db) {
    db.CloseAllTables();
    db.Uninitialize(false);
}

// The workflow is read first because the issues are read against it. The conditions short-circuit,
// so the first read that fails ends the load. The database must already be open through
// OpenNative.
inline void LoadNative(CNimbraDatabase& db, CLoadedProject& project) {
    if (!db.ReadWorkflowDefinition(&project.workflow) ||
        !db.ReadAllDefectsIntoDefectList(&project.defects, &project.workflow) ||
        !db.ReadAllUsersIntoUserList(&project.users) ||
        !db.ReadAllUserGroupsIntoUserGroupList(&project.groups) ||
        !db.ReadAllSystemsIntoSystemList(&project.systems)) {
        Fail("the native load failed");
    }
}

// ---- The fixture, built once

// The filter benchmark's users and its first issues (all of them by default)
// as new records, saved through the project database.
inline void SaveGeneratedProject(CNimbraDatabase& db, int32_t issues = nb_filter_bench::kIssues) {
    nb_filter_bench::CFilterBenchProject generated;
    // Only a smaller number cuts the list; asking for kIssues or more saves every generated issue.
    if (issues < nb_filter_bench::kIssues) {
        generated.issues.resize(static_cast<size_t>(issues));
    }
    auto* users = dynamic_cast<CUserList*>(generated.lookup.GetListByCode(kItemKindUser));
    for (ArrayIndexT i = 1; users != nullptr && i <= users->GetCount(); ++i) {
        CUser* user = users->GetUserAt(i);
        user->SetRecordID(-1);
        if (db.SaveUserRecord(user, false) == -1) {
            Fail("a user could not be saved");
        }
    }
    // The issue, its events and its reported-by records all lose their generated ids, so the
    // database assigns the ids that LoadNative later reads back.
    for (std::unique_ptr<CDefect>& issue : generated.issues) {
        issue->SetRecordID(-1);
        for (int32_t e = 1; e <= issue->GetEventCount(); ++e) {
            issue->GetEvent(e)->SetRecordID(-1);
        }
        for (int32_t r = 1; r <= issue->GetReportedByCount(); ++r) {
            issue->GetReportedByRecord(r)->SetRecordID(-1);
        }
        if (db.SaveDefectRecord(issue.get(), true, nullptr, 25) == -1) {
            Fail("an issue could not be saved");
        }
        // Frees each issue as soon as it is saved, so the generated set shrinks while the saving
        // goes on.
        issue.reset();
    }
}

// The native load's records, row for row, into the SQLite tables.
inline void CopyIntoSqlite(CLoadedProject& project, CSqliteProject& sql) {
    CWorkflow& workflow = project.workflow;
    // The last argument is a null pointer used only for its type, which names the record class the
    // list's items are cast to. The list must hold items of exactly that kind, as the static_cast
    // does not check. Lists count from 1.
    auto copyList = [](auto& table, CItemWithDBRecordIdList& list, auto* typed) {
        using Record = std::remove_pointer_t<decltype(typed)>;
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            auto* record = static_cast<Record*>(list.PtrAt<CItemWithDBRecordId>(i));
            table.Insert(*record, 0);
        }
    };
    copyList(sql.states, *workflow.GetStateList(), static_cast<CStateDefinition*>(nullptr));
    copyList(sql.eventDefinitions, *workflow.GetEventList(),
             static_cast<CEventDefinition*>(nullptr));
    copyList(sql.transitions, *workflow.GetTransitionList(), static_cast<CTransition*>(nullptr));
    for (ArrayIndexT i = 1; i <= project.defects.GetCount(); ++i) {
        CDefect* issue = project.defects.GetDefectAt(i);
        const int32_t issueId = issue->GetRecordID();
        sql.defects.Insert(*issue, 0);
        for (int32_t e = 1; e <= issue->GetEventCount(); ++e) {
            CDefectEvent* event = issue->GetEvent(e);
            // An event's parent is its issue, while an event's custom values hang on the event.
            // For issue 12 with an event of id 60, the event row gets 12 and its value rows get
            // 60.
            sql.events.Insert(*event, issueId);
            CCustomValueList& values = event->GetCustomValueList();
            for (ArrayIndexT v = 1; v <= values.GetCount(); ++v) {
                sql.eventValues.Insert(*values.GetValueAt(v), event->GetRecordID());
            }
        }
        CCustomValueList* values = issue->GetCustomValueList();
        for (ArrayIndexT v = 1; v <= values->GetCount(); ++v) {
            sql.values.Insert(*values->GetValueAt(v), issueId);
        }
        for (int32_t r = 1; r <= issue->GetReportedByCount(); ++r) {
            sql.reports.Insert(*issue->GetReportedByRecord(r), issueId);
        }
    }
    for (ArrayIndexT i = 1; i <= project.users.GetCount(); ++i) {
        CUser* user = project.users.GetUserAt(i);
        sql.users.Insert(*user, 0);
        // The settings take the user's id as their own, so the row in userSettings has the same id
        // as the row in users and can be found by it.
        user->GetDisplaySettings().SetRecordID(user->GetRecordID());
        sql.userSettings.Insert(user->GetDisplaySettings(), 0);
        // An id of -1 marks lexicon data without a stored record, so such a user gets no row.
        if (user->GetLexiconInfo().GetRecordID() != -1) {
            sql.spellChk.Insert(user->GetLexiconInfo(), 0);
        }
        if (CSystem* system = user->GetSystem(); system != nullptr && !system->IsNew()) {
            // Users' systems and the project's own systems share one table. The context value
            // tells them apart: kConfigTypeUser here, kConfigTypeTest in the last loop. A system
            // that is still new has no saved id and is passed over.
            sql.systems.Insert(*system, kConfigTypeUser);
        }
    }
    for (ArrayIndexT i = 1; i <= project.groups.GetCount(); ++i) {
        sql.groups.Insert(*project.groups.GetGroupAt(i), 0);
    }
    for (ArrayIndexT i = 1; i <= project.systems.GetCount(); ++i) {
        sql.systems.Insert(*project.systems.PtrAt<CSystem>(i), kConfigTypeTest);
    }
}

// Everything is made in a sibling ".building" folder and renamed at the very end, so the final
// folder exists only once it is complete. Fixture() relies on this, as it tests for nothing but
// the folder's existence.
inline void BuildFixture(const std::string& root) {
    const std::string building = root + ".building";
    fs::remove_all(building);
    fs::create_directories(building + "/sqlite");
    {
        CNBProjCreateParam destination(kConnectionTypeNative, NativeDir(building).c_str(), nullptr,
                                       nullptr);
        CNBDbBuilder builder;
        if (builder.CreateDatabaseWithDefaults(&destination, "admin") != kBuildOK) {
            Fail("the native project could not be built");
        }
    }
    {
        CNimbraDatabase db;
        OpenNative(db, NativeDir(building));
        SaveGeneratedProject(db);
        CloseNative(db);
    }
    // The project is opened afresh and read back, so the SQLite rows come from what the native
    // load returns and not from the generated objects.
    CNimbraDatabase db;
    OpenNative(db, NativeDir(building));
    CLoadedProject project;
    LoadNative(db, project);
    CloseNative(db);
    nb_sqlite_bench::CSqliteConnection connection;
    connection.OpenWal(SqlitePath(building));
    CSqliteProject::ForEachTable([&]<class Table>() { Table::Create(connection); });
    {
        CSqliteProject sql{connection};
        // One transaction around all inserts; otherwise SQLite would commit each row on its own,
        // which is far slower. The enclosing block also finalizes the prepared statements before
        // the connection is closed.
        connection.Exec("BEGIN");
        CopyIntoSqlite(project, sql);
        connection.Exec("COMMIT");
    }
    // Indexes come after the rows, so each is built in one pass instead of being updated by every
    // insert. ANALYZE follows them so that its statistics cover the indexes as well.
    CSqliteProject::ForEachTable([&]<class Table>() { Table::CreateIndex(connection); });
    connection.Exec("ANALYZE");
    // Moves the contents of the write-ahead log into project.db and cuts the log to zero length,
    // so the finished database does not depend on a log file.
    connection.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    connection.Close();
    // A rename onto a folder that is not empty fails, so an existing one has to go first.
    fs::remove_all(root);
    fs::rename(building, root);
}

// The static's initialiser runs once per process, so later calls just return the path. Only the
// first call can be slow, when the folder is missing.
inline const std::string& Fixture() {
    static const std::string root = [] {
        const std::string dir = FixtureDir();
        if (!fs::exists(dir)) {
            std::fprintf(stderr, "%s: building the project in %s\n", program_invocation_short_name,
                         dir.c_str());
            BuildFixture(dir);
        }
        return dir;
    }();
    return root;
}

// The native project of the generated users and the first issues, built once
// beside the fixture; the whole fixture's for every issue.
inline std::string NativeProjectOf(int32_t issues) {
    if (issues >= nb_filter_bench::kIssues) {
        return NativeDir(Fixture());
    }
    const std::string dir = FixtureDir() + "_issues" + std::to_string(issues);
    if (!fs::exists(dir)) {
        std::fprintf(stderr, "%s: building %d issues in %s\n", program_invocation_short_name,
                     issues, dir.c_str());
        const std::string building = dir + ".building/";
        fs::remove_all(building);
        fs::create_directories(building);
        CNBProjCreateParam param(kConnectionTypeNative, building.c_str(), nullptr, nullptr);
        if (CNBDbBuilder().CreateDatabaseWithDefaults(&param, "admin") != kBuildOK) {
            Fail("the smaller project was not built");
        }
        CNimbraDatabase db;
        OpenNative(db, building);
        SaveGeneratedProject(db, issues);
        CloseNative(db);
        fs::rename(dir + ".building", dir);
    }
    return dir + "/";
}

// Each regular file under dir, opened for reading, handed to each(fd, path).
template <class Each>
void ForEachFile(const std::string& dir, Each&& each) {
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const int fd = ::open(entry.path().c_str(), O_RDONLY);
        if (fd < 0) {
            Fail("cannot open " + entry.path().string());
        }
        each(fd, entry.path());
        ::close(fd);
    }
}

// Every file under root out of the page cache.
inline void DropFromPageCache(const std::string& root) {
    // POSIX_FADV_DONTNEED leaves pages that are not yet written to disk in the cache, so they are
    // written out first. Offset 0 with length 0 below covers the whole file.
    sync();
    ForEachFile(root,
                [](int fd, const fs::path&) { posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED); });
}

// This program started again with args; its standard output, and its
// resource use in usage. Any failure of the child stops the run.
inline std::string RunSelf(std::vector<std::string> args, struct rusage& usage) {
    int out[2];
    if (pipe(out) != 0) {
        Fail("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the pipe's write end becomes standard output and the read end is closed.
    // Standard error is not redirected, so the child's messages still show up directly.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The resolved path of the running binary, so the start depends neither on argv[0] nor on the
    // current folder.
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<char*> argv{self.data()};
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        Fail("posix_spawn");
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    // The loop ends when every write end of the pipe is closed, which is why the parent closes its
    // own just before. Reading comes ahead of waiting, because a child with more output than the
    // pipe holds would block and never exit.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    usage = {};
    // wait4 gives the resource use of this one child, where getrusage with RUSAGE_CHILDREN would
    // combine all children waited for. An end by signal counts as a failure just like a nonzero
    // exit code.
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        Fail("the run of " + args.front() + " failed");
    }
    return text;
}

// A load benchmark's main: this program started with --load-child side
// root runs child(side, root) alone; otherwise the fixture is built before
// the first benchmark, so no load waits for it, and summary follows the
// table.
inline int LoadBenchMain(int argc, char** argv,
                         int (*child)(const std::string&, const std::string&), void (*summary)()) {
    // Tested before the benchmark library sees the arguments, which would report --load-child as
    // unrecognized. A child also skips Fixture() and the benchmarks, so its resource use is that
    // of its own load.
    if (argc == 4 && std::string(argv[1]) == "--load-child") {
        return child(argv[2], argv[3]);
    }
    benchmark::Initialize(&argc, argv);
    // Mistyped options end the run here, before a possibly long build of the fixture.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    return 0;
}

}  // namespace nb_project_load
