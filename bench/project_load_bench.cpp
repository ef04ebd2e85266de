// What loading a project asks of its database, from the native tables
// against SQLite, in one run.
//
// The project: the filter benchmark's 100,000 issues (five events, two
// reported-by records and 20 custom values each) and its 50 users, saved
// once through CNimbraDatabase::SaveDefectRecord and SaveUserRecord into a
// native project made by CNBDbBuilder::CreateDatabaseWithDefaults. The same
// rows go into SQLite: the records the native load reads are written through
// the tables' own member lists into SQLite tables of the same columns
// (idRecord the row id, an index on each parent column, WAL), so both sides
// hold one set of rows. Both are kept in a folder under the build tree,
// keyed by kFixtureVersion, and rebuilt only when it changes.
//
// Measured, on each side: the workflow read, the issues with it
// (ReadAllDefectsIntoDefectList natively; on SQLite every issue with its
// events, their values and attachments, its values, reports and their
// attachments, source files and history, each through a prepared statement
// on the parent's index, in the native read's order), then the users (with
// their settings, spell-check row and own test configuration), the security
// groups and the test configurations; every record is built by the same
// member list and finished by the same model calls. The project's open is
// left out of the time. Warm: the files as the page cache holds them; cold:
// after a sync, POSIX_FADV_DONTNEED on every file of both sides.
//
// Each load runs in a process of its own (this program started again with
// --load-child), so its peak RSS (ru_maxrss from wait4) is that load's
// alone. The two sides' loads must give the same digest of what they read,
// or the run fails. A summary of the ratios follows the table.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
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
#include "server/database/db_builder.h"
#include "server/database/nimbra_database.h"
#include "server/tables/connection_types.h"
#include "server/tables/issue_columns.h"
#include "server/tables/issue_item_columns.h"
#include "server/tables/secret_columns.h"
#include "server/tables/user_columns.h"
#include "server/tables/workflow_columns.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Raised whenever the saved rows or the SQLite schema change.
constexpr int kFixtureVersion = 1;
constexpr char kProjectUUID[] = "{5A1C0E2B-0000-4000-8000-00000000B0AD}";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "project_load_bench: %s\n", what.c_str());
    std::abort();
}

std::string FixtureDir() {
    return std::string(NB_BENCH_CACHE_DIR) + "/project_load_v" + std::to_string(kFixtureVersion);
}
std::string NativeDir(const std::string& root) {
    return root + "/native/";
}
std::string SqlitePath(const std::string& root) {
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

char IdListSeparator(CIdListForm form) {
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

    int32_t& Context1(int32_t&) { return m_nContext1; }
    int32_t& Context2(int32_t&) { return m_nContext2; }
    bool Ok() const { return m_bOk; }

    void Byte(int32_t c, bool& v) { sqlite3_bind_int(m_pInsert, c + 1, v ? 1 : 0); }
    void Short(int32_t c, int16_t& v) { sqlite3_bind_int(m_pInsert, c + 1, v); }
    void Long(int32_t c, int32_t& v) { sqlite3_bind_int(m_pInsert, c + 1, v); }
    void Double(int32_t c, double& v) { sqlite3_bind_double(m_pInsert, c + 1, v); }
    void Text(int32_t c, CNBString& v) {
        CNBString cut(v.GetText());
        if (D::kColumns[c].type != 'M') {
            cut.Truncate(D::kColumns[c].width);
        }
        sqlite3_bind_text(m_pInsert, c + 1, cut.GetText(), -1, SQLITE_TRANSIENT);
    }
    void DateTime(int32_t c, CHVBaseDateTime& v) {
        if (v.IsSet()) {
            sqlite3_bind_double(m_pInsert, c + 1, v.GetValue());
        } else {
            sqlite3_bind_null(m_pInsert, c + 1);
        }
    }
    void Date(int32_t c, CHVBaseDateTime& v) { DateTime(c, v); }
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
    void Text(int32_t c, CNBString& v) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_pSelect, c));
        v.AssignBytes(text != nullptr ? text : "", sqlite3_column_bytes(m_pSelect, c));
    }
    void DateTime(int32_t c, CHVBaseDateTime& v) {
        if (sqlite3_column_type(m_pSelect, c) == SQLITE_NULL) {
            v.Clear();
            return;
        }
        CDateTimeValue stored{true, sqlite3_column_double(m_pSelect, c)};
        v.Members(stored);
    }
    void Date(int32_t c, CHVBaseDateTime& v) {
        DateTime(c, v);
        v.StripTime();
    }
    void Scrambled(int32_t c, CNBString& v, int32_t, int32_t strength) {
        CNBString stored;
        Text(c, stored);
        OpenSealedColumn(stored.GetText(), strength, D::kTableName, D::kColumns[c].name, v);
    }
    template <class Form>
    void IdList(int32_t c, LArray& ids, Form form, int32_t) {
        CNBString text;
        Text(c, text);
        ids.RemoveAllItems();
        CTblGeneric::TextToIDList(text.GetText(), &ids, IdListSeparator(form));
    }
    void MemoBytes(int32_t c, CNBString& v) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_pSelect, c));
        v.AssignBytes(bytes != nullptr ? bytes : "", sqlite3_column_bytes(m_pSelect, c));
    }

private:
    sqlite3_stmt* m_pSelect;
};

template <class D>
constexpr int32_t ColumnOf(const char* name) {
    return MakeTableDesc<D>().FindColumn(name);
}

template <class D>
const char* ParentColumnOf() {
    if constexpr (requires { D::kParentTag; }) {
        return D::kTags[D::kParentTag].key;
    } else {
        return nullptr;
    }
}

// Column names such as Order are SQL words.
std::string Quoted(const char* name) {
    return std::string("\"") + name + "\"";
}

bool Step(sqlite3_stmt* statement, sqlite3* db) {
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
    static constexpr int32_t kIdColumn = ColumnOf<D>(kRecordIdColumn);
    static constexpr int32_t kProjectColumn = ColumnOf<D>(kProjectIdColumn);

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
    ~CSqliteTable() {
        for (sqlite3_stmt* statement : {m_pInsert, m_pAll, m_pById, m_pByParent}) {
            sqlite3_finalize(statement);
        }
    }
    CSqliteTable(const CSqliteTable&) = delete;
    CSqliteTable& operator=(const CSqliteTable&) = delete;

    void Insert(R& record, int32_t context1) {
        sqlite3_clear_bindings(m_pInsert);
        sqlite3_bind_int(m_pInsert, kIdColumn + 1, record.GetRecordID());
        if (kProjectColumn >= 0) {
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

// The owners hand their attachment lists out read-only; the reader fills
// the list of an owner it holds itself.
CFileAttachmentList* Filled(const CFileAttachmentList& list) {
    return const_cast<CFileAttachmentList*>(&list);
}

void HashBytes(uint64_t& hash, const void* bytes, size_t length) {
    const auto* at = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        hash = (hash ^ at[i]) * 1099511628211ULL;
    }
}
void HashText(uint64_t& hash, const CNBString& text) {
    HashBytes(hash, text.GetText(), static_cast<size_t>(text.GetLength()));
}
void HashInt(uint64_t& hash, int64_t value) {
    HashBytes(hash, &value, sizeof value);
}

// What both sides must agree on: the issues' ids, numbers, states, texts,
// events, values and reports, and the other lists' counts and ids.
uint64_t Digest(CLoadedProject& project) {
    uint64_t hash = 1469598103934665603ULL;
    HashInt(hash, project.workflow.GetStateList()->GetCount());
    HashInt(hash, project.workflow.GetEventList()->GetCount());
    HashInt(hash, project.workflow.GetTransitionList()->GetCount());
    HashInt(hash, project.defects.GetCount());
    for (ArrayIndexT i = 1; i <= project.defects.GetCount(); ++i) {
        CDefect* issue = project.defects.GetDefectAt(i);
        HashInt(hash, issue->GetRecordID());
        HashInt(hash, issue->GetDefectNum());
        HashInt(hash, issue->GetCurrentState());
        HashInt(hash, static_cast<int64_t>(issue->GetDateCreated().GetValue()));
        HashText(hash, issue->GetSummary());
        HashInt(hash, issue->GetEventCount());
        for (int32_t e = 1; e <= issue->GetEventCount(); ++e) {
            CDefectEvent* event = issue->GetEvent(e);
            HashInt(hash, event->GetRecordID());
            HashInt(hash, event->GetDate().GetDayNumber());
            HashText(hash, event->GetNotes());
            HashInt(hash, event->GetCustomValueList().GetCount());
        }
        CCustomValueList* values = issue->GetCustomValueList();
        HashInt(hash, values->GetCount());
        for (ArrayIndexT v = 1; v <= values->GetCount(); ++v) {
            HashInt(hash, values->GetValueAt(v)->GetFieldId());
            HashText(hash, values->GetValueAt(v)->GetValue());
        }
        HashInt(hash, issue->GetReportedByCount());
        for (int32_t r = 1; r <= issue->GetReportedByCount(); ++r) {
            HashText(hash, issue->GetReportedByRecord(r)->GetDescription());
        }
    }
    for (ArrayIndexT i = 1; i <= project.users.GetCount(); ++i) {
        HashInt(hash, project.users.GetUserAt(i)->GetRecordID());
        HashText(hash, project.users.GetUserAt(i)->GetLoginName());
    }
    HashInt(hash, project.groups.GetCount());
    HashInt(hash, project.systems.GetCount());
    return hash;
}

// ---- The native side

void OpenNative(CNimbraDatabase& db, const std::string& dir) {
    int32_t lockStatus = 0;
    if (!db.Initialize(kConnectionTypeNative, -1, dir.c_str(), &lockStatus, false, kProjectUUID,
                       0) ||
        !db.OpenDatabaseTables()) {
        Fail("the native project did not open");
    }
}

void CloseNative(CNimbraDatabase& db) {
    db.CloseAllTables();
    db.Uninitialize(false);
}

void LoadNative(CNimbraDatabase& db, CLoadedProject& project) {
    if (!db.ReadWorkflowDefinition(&project.workflow) ||
        !db.ReadAllDefectsIntoDefectList(&project.defects, &project.workflow) ||
        !db.ReadAllUsersIntoUserList(&project.users) ||
        !db.ReadAllUserGroupsIntoUserGroupList(&project.groups) ||
        !db.ReadAllSystemsIntoSystemList(&project.systems)) {
        Fail("the native load failed");
    }
}

// ---- The SQLite side, in the native load's order

template <class Table>
void ReadWorkflowList(Table& table, CItemWithDBRecordIdList& list, int32_t recordType) {
    using Record = typename Table::Record;
    table.ForEachRowOfParent(recordType, [&](sqlite3_stmt* statement) {
        std::unique_ptr<CItemWithDBRecordId> item(list.CreateItem());
        Table::Read(statement, *static_cast<Record*>(item.get()));
        if (!list.AddItem(item.get())) {
            Fail("a workflow record was refused");
        }
        item.release();
    });
}

// Sorted by record id, as the native list reads leave them.
template <class List>
void SortByRecordId(List& list) {
    list.SetPrimarySortField(kSortByRecordId);
    list.SetSecondarySortField(kSortByRecordId);
    list.SetPrimarySortDirection(kSortAscending);
    list.Sort();
}

void LoadSqlite(CSqliteProject& sql, CLoadedProject& project) {
    CWorkflow& workflow = project.workflow;
    ReadWorkflowList(sql.states, *workflow.GetStateList(),
                     workflow.GetStateList()->GetRecordType());
    ReadWorkflowList(sql.eventDefinitions, *workflow.GetEventList(),
                     workflow.GetEventList()->GetRecordType());
    ReadWorkflowList(sql.transitions, *workflow.GetTransitionList(),
                     workflow.GetTransitionList()->GetRecordType());

    auto readAttachments = [&](const CFileAttachmentList& list, int32_t ownerId,
                               int32_t ownerKind) {
        sql.attachments.ForEachRowOfParent(ownerId, [&](sqlite3_stmt* statement) {
            if (sqlite3_column_int(statement, CFileAttachmentDesc::EntityType) != ownerKind) {
                return;
            }
            auto attachment = std::make_unique<CFileAttachment>();
            CSqlAttachments::Read(statement, *attachment);
            Filled(list)->Append(std::move(attachment));
        });
    };
    CDefectList& defects = project.defects;
    const int64_t count = sql.defects.Count();
    defects.Reserve(static_cast<uint32_t>(count > 0xFFFFF ? count : count + count / 10));
    defects.SetPrimarySortField(kSortByRecordId);
    defects.SetPrimarySortDirection(1);
    defects.SetSecondarySortField(kSortByRecordId);
    defects.SetSecondarySortDirection(1);
    sql.defects.ForEachRow([&](sqlite3_stmt* statement) {
        auto issue = std::make_unique<CDefect>();
        CSqlDefects::Read(statement, *issue);
        const int32_t issueId = issue->GetRecordID();
        sql.events.ReadRowsOfParent(issueId, [&](std::unique_ptr<CDefectEvent> event) {
            event->SetDefectID(issueId);
            issue->AddEvent(std::move(event), false, nullptr);
        });
        for (int32_t i = 1; i <= issue->GetEventCount(); ++i) {
            CDefectEvent* event = issue->GetEvent(i);
            sql.eventValues.ReadRowsOfParent(
                event->GetRecordID(), [&](std::unique_ptr<CCustomValue> value) {
                    event->GetCustomValueList().AddValue(std::move(value));
                });
            readAttachments(event->GetFileAttachments(), event->GetRecordID(),
                            kAttachmentOwnerEvent);
        }
        sql.values.ReadRowsOfParent(issueId, [&](std::unique_ptr<CCustomValue> value) {
            issue->GetCustomValueList()->AddValue(std::move(value));
        });
        sql.reports.ReadRowsOfParent(issueId, [&](std::unique_ptr<CReportedByRecord> record) {
            issue->AddReportedByRecord(std::move(record), false);
        });
        for (int32_t i = 1; i <= issue->GetReportedByCount(); ++i) {
            CReportedByRecord* record = issue->GetReportedByRecord(i);
            readAttachments(record->GetFileAttachments(), record->GetRecordID(),
                            kAttachmentOwnerReportedBy);
        }
        sql.sccFiles.ReadRowsOfParent(issueId, [&](std::unique_ptr<SCCFileRecord> record) {
            issue->AddSCCFile(std::move(record));
        });
        sql.history.ReadRowsOfParent(issueId, [&](std::unique_ptr<CDefectHistoryEvent> entry) {
            issue->AddHistoryEvent(std::move(entry));
        });
        issue->UpdateStateFromEvents(&workflow);
        issue->CopyFirstReportedByFields();
        defects.AddItem(issue.release());
    });
    defects.Sort();

    sql.users.ForEachRow([&](sqlite3_stmt* statement) {
        std::unique_ptr<CUser> user(static_cast<CUser*>(project.users.CreateItem()));
        CSqlUsers::Read(statement, *user);
        project.users.AddItem(user.release());
    });
    SortByRecordId(project.users);
    for (ArrayIndexT i = 1; i <= project.users.GetCount(); ++i) {
        CUser* user = project.users.GetUserAt(i);
        if (!sql.userSettings.ReadById(user->GetRecordID(), user->GetDisplaySettings())) {
            continue;
        }
        sql.spellChk.ReadById(user->GetRecordID(), user->GetLexiconInfo());
        if (CSystem* system = user->GetSystem()) {
            sql.systems.ReadById(system->GetRecordID(), *system);
        }
    }
    sql.groups.ForEachRow([&](sqlite3_stmt* statement) {
        std::unique_ptr<CUserGroup> group(static_cast<CUserGroup*>(project.groups.CreateItem()));
        CSqlGroups::Read(statement, *group);
        project.groups.AddItem(group.release());
    });
    SortByRecordId(project.groups);
    sql.systems.ForEachRow([&](sqlite3_stmt* statement) {
        if (sqlite3_column_int(statement, CSystemConfigurationDesc::ConfType) == kConfigTypeUser) {
            return;
        }
        std::unique_ptr<CSystem> system(static_cast<CSystem*>(project.systems.CreateItem()));
        CSqlSystems::Read(statement, *system);
        project.systems.AddItem(system.release());
    });
    SortByRecordId(project.systems);
}

// ---- The fixture, built once

// The filter benchmark's users and issues as new records, saved through the
// project database.
void SaveGeneratedProject(CNimbraDatabase& db) {
    nb_filter_bench::CFilterBenchProject generated;
    auto* users = dynamic_cast<CUserList*>(generated.lookup.GetListByCode(kItemKindUser));
    for (ArrayIndexT i = 1; users != nullptr && i <= users->GetCount(); ++i) {
        CUser* user = users->GetUserAt(i);
        user->SetRecordID(-1);
        if (db.SaveUserRecord(user, false) == -1) {
            Fail("a user could not be saved");
        }
    }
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
        issue.reset();
    }
}

// The native load's records, row for row, into the SQLite tables.
void CopyIntoSqlite(CLoadedProject& project, CSqliteProject& sql) {
    CWorkflow& workflow = project.workflow;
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
        user->GetDisplaySettings().SetRecordID(user->GetRecordID());
        sql.userSettings.Insert(user->GetDisplaySettings(), 0);
        if (user->GetLexiconInfo().GetRecordID() != -1) {
            sql.spellChk.Insert(user->GetLexiconInfo(), 0);
        }
        if (CSystem* system = user->GetSystem(); system != nullptr && !system->IsNew()) {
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

void BuildFixture(const std::string& root) {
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
        connection.Exec("BEGIN");
        CopyIntoSqlite(project, sql);
        connection.Exec("COMMIT");
    }
    CSqliteProject::ForEachTable([&]<class Table>() { Table::CreateIndex(connection); });
    connection.Exec("ANALYZE");
    connection.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    connection.Close();
    fs::remove_all(root);
    fs::rename(building, root);
}

const std::string& Fixture() {
    static const std::string root = [] {
        const std::string dir = FixtureDir();
        if (!fs::exists(dir)) {
            std::fprintf(stderr, "project_load_bench: building the project in %s\n", dir.c_str());
            BuildFixture(dir);
        }
        return dir;
    }();
    return root;
}

// ---- One load in a process of its own

struct CLoadRun {
    double seconds = 0;
    double openSeconds = 0;
    uint64_t digest = 0;
    int64_t issues = 0;
    double peakRssMb = 0;
};

// In the child: opens, loads, prints "seconds open digest issues".
int RunChild(const std::string& side, const std::string& root) {
    CLoadedProject project;
    double seconds = 0;
    double openSeconds = 0;
    const auto opening = std::chrono::steady_clock::now();
    if (side == "native") {
        CNimbraDatabase db;
        OpenNative(db, NativeDir(root));
        const auto start = std::chrono::steady_clock::now();
        openSeconds = std::chrono::duration<double>(start - opening).count();
        LoadNative(db, project);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        CloseNative(db);
    } else {
        nb_sqlite_bench::CSqliteConnection connection;
        connection.OpenWal(SqlitePath(root));
        CSqliteProject sql{connection};
        const auto start = std::chrono::steady_clock::now();
        openSeconds = std::chrono::duration<double>(start - opening).count();
        LoadSqlite(sql, project);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("%.6f %.6f %llu %lld\n", seconds, openSeconds,
                static_cast<unsigned long long>(Digest(project)),
                static_cast<long long>(project.defects.GetCount()));
    std::fflush(stdout);
    // The lists' teardown is no part of the load.
    std::_Exit(0);
}

// Every file of both sides out of the page cache.
void DropFromPageCache(const std::string& root) {
    sync();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const int fd = ::open(entry.path().c_str(), O_RDONLY);
        if (fd < 0) {
            Fail("cannot open " + entry.path().string());
        }
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

CLoadRun RunLoadProcess(const std::string& side) {
    int out[2];
    if (pipe(out) != 0) {
        Fail("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string flag = "--load-child";
    std::string sideArg = side;
    std::string rootArg = Fixture();
    char* argv[] = {self.data(), flag.data(), sideArg.data(), rootArg.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ) != 0) {
        Fail("posix_spawn");
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        Fail("the " + side + " load failed");
    }
    CLoadRun run;
    unsigned long long digest = 0;
    long long issues = 0;
    if (std::sscanf(text.c_str(), "%lf %lf %llu %lld", &run.seconds, &run.openSeconds, &digest,
                    &issues) != 4) {
        Fail("the " + side + " load printed no result");
    }
    run.digest = digest;
    run.issues = issues;
    run.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
    return run;
}

// Mean seconds and the largest peak RSS of each side and state, and each
// side's digest, for the summary.
struct CSummary {
    std::map<std::string, double> seconds;
    std::map<std::string, double> rssMb;
    std::map<std::string, uint64_t> digests;
};
CSummary& Summary() {
    static CSummary summary;
    return summary;
}

void BM_ProjectLoad(benchmark::State& state, const char* side, bool cold) {
    const std::string& root = Fixture();
    CLoadRun last;
    double total = 0;
    double rss = 0;
    double open = 0;
    for (auto _ : state) {
        if (cold) {
            DropFromPageCache(root);
        }
        last = RunLoadProcess(side);
        state.SetIterationTime(last.seconds);
        total += last.seconds;
        open += last.openSeconds;
        rss = std::max(rss, last.peakRssMb);
    }
    const double runs = static_cast<double>(state.iterations());
    const std::string key = std::string(side) + (cold ? "/cold" : "/warm");
    Summary().seconds[key] = total / runs;
    Summary().rssMb[key] = rss;
    Summary().digests[side] = last.digest;
    state.counters["issues"] = static_cast<double>(last.issues);
    state.counters["peak_rss_MB"] = rss;
    state.counters["open_ms"] = open / runs * 1000.0;
    state.counters["issues/s"] = static_cast<double>(last.issues) / (total / runs);
}

void PrintSummary() {
    CSummary& s = Summary();
    if (s.digests.size() == 2 && s.digests["native"] != s.digests["sqlite"]) {
        Fail("the two sides read different records");
    }
    for (const char* kind : {"warm", "cold"}) {
        const std::string native = std::string("native/") + kind;
        const std::string sqlite = std::string("sqlite/") + kind;
        if (s.seconds.count(native) == 0 || s.seconds.count(sqlite) == 0) {
            continue;
        }
        std::printf(
            "%s: native %.3f s, SQLite %.3f s, native/SQLite %.2f; peak RSS native %.0f MB, "
            "SQLite %.0f MB, native/SQLite %.2f\n",
            kind, s.seconds[native], s.seconds[sqlite], s.seconds[native] / s.seconds[sqlite],
            s.rssMb[native], s.rssMb[sqlite], s.rssMb[native] / s.rssMb[sqlite]);
    }
    if (s.digests.size() == 2) {
        std::printf("both sides read the same records (digest %016llx)\n",
                    static_cast<unsigned long long>(s.digests["native"]));
    }
}

BENCHMARK_CAPTURE(BM_ProjectLoad, native_warm, "native", false)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProjectLoad, sqlite_warm, "sqlite", false)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProjectLoad, native_cold, "native", true)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProjectLoad, sqlite_cold, "sqlite", true)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--load-child") == 0) {
        return RunChild(argv[2], argv[3]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Built before the first benchmark, so no load waits for it.
    Fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
