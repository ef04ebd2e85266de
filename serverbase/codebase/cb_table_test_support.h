#pragma once
// Tests of native tables: a real native database in a temporary folder, the
// check of a table's member list against its description, and the golden
// layout comparison against the hand-typed transcription.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/time/date_time.h"
#include "platform/codebase/btree_index.h"
#include "platform/codebase/file_system.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/codebase/cb_db_tbl_generic.h"
#include "serverbase/codebase/cb_row_archive.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "tests/support/hand_built_table.h"
#include "tests/support/temp_folder.h"

namespace nb_cbtable_test {

// One native database: a folder, its connection and its connection manager.
class NativeDatabase {
public:
    explicit NativeDatabase(bool readOnly = false) { Open(readOnly); }
    NativeDatabase(const std::string& folder, bool readOnly) : m_strFolder(folder) {
        Open(readOnly);
    }

    const std::string& Folder() const {
        return m_strFolder.empty() ? m_folder.Root() : m_strFolder;
    }
    std::string Path(const std::string& name) const { return Folder() + "/" + name; }
    CCurrentDBConnectionMgr& Manager() { return m_manager; }
    CCbDbConnection& Connection() { return m_connection; }
    bool Ok() const { return m_bOk; }

private:
    void Open(bool readOnly) {
        m_bOk = m_connection.Initialize(Folder().c_str(), readOnly);
        m_manager.SetDBConnection(&m_connection, kConnectionTypeNative);
    }

    NBTempFolder m_folder;
    std::string m_strFolder;
    CCbDbConnection m_connection;
    CCurrentDBConnectionMgr m_manager;
    bool m_bOk = false;
};

// Creates the table's files in the database, for the project where one is
// given.
template <class Table>
void CreateIn(NativeDatabase& db, Table& table, std::optional<int32_t> projectId = std::nullopt) {
    ASSERT_TRUE(db.Ok());
    if (projectId) {
        table.SetProjectID(*projectId);
    }
    ASSERT_TRUE(table.Initialize(&db.Manager()));
    ASSERT_TRUE(table.CreateTable()) << table.GetLastErrorText().GetText();
}

// Column texts as stored: left-aligned with blanks after, right-aligned with
// blanks before.
inline std::string Pad(const std::string& text, size_t width) {
    return text + std::string(width - text.size(), ' ');
}
inline std::string Right(const std::string& text, size_t width) {
    return std::string(width - text.size(), ' ') + text;
}
inline std::string Right(int64_t value, size_t width) {
    return Right(std::to_string(value), width);
}

// The stored records of a data file, each with its deletion flag.
inline std::vector<std::string> StoredRecords(const std::string& path) {
    const std::string bytes = ReadWholeFile(path);
    const size_t count = nb_table_test::GetLe(bytes, 4, 4);
    const size_t header = nb_table_test::GetLe(bytes, 8, 2);
    const size_t length = nb_table_test::GetLe(bytes, 10, 2);
    std::vector<std::string> records;
    for (size_t i = 0; i < count; ++i) {
        records.push_back(bytes.substr(header + i * length, length));
    }
    return records;
}

// The stored records of a table once flushed.
inline std::vector<std::string> FlushedRecords(NativeDatabase& db, CCbDbTblGeneric& table) {
    EXPECT_TRUE(table.Flush());
    return StoredRecords(db.Path(std::string(table.GetTableName().GetText()) + ".NBT"));
}
// The same, each after its deletion flag.
inline std::vector<std::string> FlushedRows(NativeDatabase& db, CCbDbTblGeneric& table) {
    std::vector<std::string> rows = FlushedRecords(db, table);
    for (std::string& row : rows) {
        row.erase(0, 1);
    }
    return rows;
}

// 2026-12-15 13:45:30 by default.
inline CHVDateTime Stamp(int16_t day = 15, int16_t hour = 13, int16_t minute = 45,
                         int16_t second = 30) {
    CHVDateTime when;
    when.SetDateTime(2026, 12, day, hour, minute, second);
    return when;
}

// The T bytes of Stamp() with the same arguments: Julian day and
// milliseconds, each little-endian.
inline std::string StampBytes(int day = 15, int hour = 13, int minute = 45, int second = 30) {
    const uint32_t parts[] = {static_cast<uint32_t>(2461375 + day),
                              static_cast<uint32_t>(((hour * 60 + minute) * 60 + second) * 1000)};
    std::string bytes;
    for (uint32_t part : parts) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<char>((part >> (8 * i)) & 0xFF));
        }
    }
    return bytes;
}
inline const std::string kStampBytes = StampBytes();

inline uint32_t GetBe(const std::string& bytes, size_t at, size_t size = 4) {
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

// The bytes of the memo a data row's 10-digit reference names: at block b
// (the block size is the header's) a big-endian type and length, then the
// bytes. Blanks: no memo.
inline std::string MemoAt(const std::string& fptPath, const std::string& reference) {
    if (reference.find_first_not_of(' ') == std::string::npos) {
        return "";
    }
    const std::string bytes = ReadWholeFile(fptPath);
    const size_t at = std::stoul(reference) * GetBe(bytes, 6, 2);
    return bytes.substr(at + 8, GetBe(bytes, at + 4));
}

// The kinds a column of each type may be walked as.
inline bool KindFitsType(const std::string& kind, char type) {
    static const std::set<std::pair<std::string, char>> fits = {
        {"byte", 'L'},   {"int16", 'N'},  {"int32", 'N'},     {"double", 'F'}, {"double", 'N'},
        {"text", 'C'},   {"text", 'M'},   {"datetime", 'T'},  {"date", 'T'},   {"scrambled", 'C'},
        {"idlist", 'C'}, {"idlist", 'M'}, {"memobytes", 'M'},
    };
    return fits.count({kind, type}) != 0;
}

// A table's member list against its description: every column walked
// exists, is walked as a kind its type holds, and only once.
template <class Table>
void ExpectColumnsMatchDescription(const char* label) {
    SCOPED_TRACE(label);
    typename Table::Record record;
    CCbRowSignature signature;
    Table::Columns(signature, record);
    const CTableDesc& desc = Table::kDesc;
    std::set<int32_t> seen;
    for (const CCbRowSignature::Entry& entry : signature.Entries()) {
        ASSERT_TRUE(entry.column >= 0 && entry.column < desc.columnCount)
            << "column " << entry.column << " walked as " << entry.kind;
        const CTableColumnDesc& column = desc.columns[entry.column];
        EXPECT_TRUE(KindFitsType(entry.kind, column.type))
            << column.name << " (" << column.type << ") walked as " << entry.kind;
        EXPECT_TRUE(seen.insert(entry.column).second) << column.name << " walked twice";
        EXPECT_FALSE(CTableDesc::SameName(column.name, kRecordIdColumn) ||
                     CTableDesc::SameName(column.name, kProjectIdColumn))
            << column.name << " is the base's to write";
    }
}

// One table of the hand-typed transcription.
struct GoldenTag {
    std::string name;
    std::string key;
    bool unique;
};
struct GoldenTable {
    std::vector<nb_table_test::HandField> columns;
    std::vector<GoldenTag> tags;
};

// The transcription's lines: "table NAME", "column name type width decimals",
// "tag name key unique|duplicates"; "#" starts a comment. One file per table
// family, every "*.txt" of the layouts folder.
inline bool ReadGoldenTable(const std::string& tableName, GoldenTable& golden) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(NB_TABLE_LAYOUTS_DIR)) {
        if (entry.path().extension() == ".txt") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::string text;
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file);
        text += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        text += "\n";
    }
    std::istringstream in(text);
    std::string line;
    bool inTable = false;
    bool found = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#') {
            continue;
        }
        if (word == "table") {
            std::string name;
            words >> name;
            inTable = name == tableName;
            found = found || inTable;
        } else if (inTable && word == "column") {
            nb_table_test::HandField field;
            std::string type;
            words >> field.name >> type >> field.width >> field.decimals;
            field.type = type[0];
            golden.columns.push_back(field);
        } else if (inTable && word == "tag") {
            GoldenTag tag;
            std::string unique;
            words >> tag.name >> tag.key >> unique;
            tag.unique = unique == "unique";
            golden.tags.push_back(tag);
        }
    }
    return found;
}

inline std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Creates the table through its class and compares the file's field
// descriptors, read byte by byte, and its tags, read through the index
// reader, with the transcription.
template <class Table>
void ExpectGoldenLayout() {
    Table table;
    const std::string name = table.GetTableName().GetText();
    SCOPED_TRACE(name);
    GoldenTable golden;
    ASSERT_TRUE(ReadGoldenTable(name, golden)) << "no transcription";
    NativeDatabase db;
    ASSERT_TRUE(db.Ok());
    ASSERT_TRUE(table.Initialize(&db.Manager()));
    ASSERT_TRUE(table.CreateTable()) << table.GetLastErrorText().GetText();
    table.CloseTable();

    const std::string bytes = ReadWholeFile(db.Path(name + ".NBT"));
    const std::vector<nb_table_test::HandField> fields = nb_table_test::ReadFieldDescriptors(bytes);
    ASSERT_EQ(fields.size(), golden.columns.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].name, Upper(golden.columns[i].name)) << "column " << i;
        EXPECT_EQ(fields[i].type, golden.columns[i].type) << golden.columns[i].name;
        EXPECT_EQ(fields[i].width, golden.columns[i].width) << golden.columns[i].name;
        EXPECT_EQ(fields[i].decimals, golden.columns[i].decimals) << golden.columns[i].name;
    }

    std::unique_ptr<nbcb::CNBIndexFile> index;
    ASSERT_EQ(nbcb::CNBIndexFile::Open(nbcb::DefaultFileSystem(), db.Path(name + ".NBI"), true,
                                       nb_table_test::DataFileId(bytes), index),
              nbcb::kOk);
    ASSERT_EQ(index->TagCount(), static_cast<int>(golden.tags.size()));
    for (int i = 0; i < index->TagCount(); ++i) {
        const nbcb::CNBIndexTagInfo& info = index->TagInfo(i);
        EXPECT_EQ(Upper(info.m_strName), Upper(golden.tags[i].name)) << "tag " << i;
        EXPECT_EQ(Upper(info.m_strField), Upper(golden.tags[i].key)) << golden.tags[i].name;
        EXPECT_EQ(info.m_bUnique, golden.tags[i].unique) << golden.tags[i].name;
    }
    index->Close();
}

// One row of an options table as test code reads it from the data file.
struct RawOption {
    std::string description;
    std::string value;
};

inline std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? ""
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The rows of an options table's data file by number: after the deletion
// byte, ProjectID N 10 when the table has it, idRecord N 10, OptDesc C 32,
// OptValue C 255.
inline std::map<int, RawOption> ReadRawOptions(const std::string& path, bool projectColumn) {
    const std::string bytes = ReadWholeFile(path);
    const size_t count = nb_table_test::GetLe(bytes, 4, 4);
    const size_t header = nb_table_test::GetLe(bytes, 8, 2);
    const size_t length = nb_table_test::GetLe(bytes, 10, 2);
    const size_t id = projectColumn ? 11 : 1;
    EXPECT_EQ(length, id + 10 + 32 + 255);
    std::map<int, RawOption> rows;
    for (size_t i = 0; i < count; ++i) {
        const std::string record = bytes.substr(header + i * length, length);
        const int number = std::stoi(record.substr(id, 10));
        EXPECT_EQ(rows.count(number), 0u) << "option " << number << " twice";
        rows[number] = {Trimmed(record.substr(id + 10, 32)), Trimmed(record.substr(id + 42, 255))};
    }
    return rows;
}

// Every column after the base's two is walked, so none is left unwritten.
template <class Table>
void ExpectEveryColumnWalked(const char* label) {
    SCOPED_TRACE(label);
    typename Table::Record record;
    CCbRowSignature signature;
    Table::Columns(signature, record);
    EXPECT_EQ(static_cast<int32_t>(signature.Entries().size()), Table::kDesc.columnCount - 2);
}

// The stored rows of a table's data file, each split into its columns by the
// transcribed layout (not by the code's description); "*" keys the deletion
// flag.
using StoredRow = std::map<std::string, std::string>;
inline std::vector<StoredRow> StoredRows(const NativeDatabase& db, const std::string& tableName) {
    GoldenTable golden;
    EXPECT_TRUE(ReadGoldenTable(tableName, golden));
    std::vector<StoredRow> rows;
    for (const std::string& record : StoredRecords(db.Path(tableName + ".NBT"))) {
        StoredRow row{{"*", record.substr(0, 1)}};
        size_t at = 1;
        for (const nb_table_test::HandField& column : golden.columns) {
            row[column.name] = record.substr(at, column.width);
            at += column.width;
        }
        EXPECT_EQ(at, record.size()) << tableName;
        rows.push_back(row);
    }
    return rows;
}

// One row a file-form test writes: the columns it expects by name, memo
// columns by their text; nullopt for a column checked elsewhere (a sealed
// text).
template <class Record>
struct StoredCase {
    std::function<void(Record&)> fill;
    std::map<std::string, std::optional<std::string>> expected;
    int32_t context = 0;
};

// Logical columns as a case expects them stored.
inline std::map<std::string, std::optional<std::string>> StoredFlags(
    std::initializer_list<std::pair<const char*, bool>> values) {
    std::map<std::string, std::optional<std::string>> row;
    for (const auto& [name, on] : values) {
        row[name] = on ? "Y" : "N";
    }
    return row;
}

// How the table of a file-form test is made: for a project, and writing
// under the records' own ids.
struct StoredTable {
    std::optional<int32_t> projectId;
    bool givenIds = false;
};

// Every two logical columns differ in some row that lists both, so that two
// flags swapped fail.
inline void ExpectDistinctFlagPatterns(
    const GoldenTable& golden,
    const std::vector<std::map<std::string, std::optional<std::string>>>& rows) {
    std::vector<std::string> flags;
    for (const nb_table_test::HandField& field : golden.columns) {
        if (field.type == 'L') {
            flags.push_back(field.name);
        }
    }
    for (size_t a = 0; a < flags.size(); ++a) {
        for (size_t b = a + 1; b < flags.size(); ++b) {
            const bool differ = std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
                const auto x = row.find(flags[a]);
                const auto y = row.find(flags[b]);
                return x != row.end() && y != row.end() && x->second && y->second &&
                       *x->second != *y->second;
            });
            EXPECT_TRUE(differ) << flags[a] << " and " << flags[b] << " share their pattern";
        }
    }
}

// Writes one row per case into a new table and compares the listed columns,
// split by the transcribed layout, with the stored bytes; memo columns with
// the memo file's bytes. Together the cases must list every column but the
// base's two, so that a column left out or two columns swapped fail.
template <class Table>
void ExpectStoredColumns(const std::vector<StoredCase<typename Table::Record>>& cases,
                         const StoredTable& how = {}) {
    NativeDatabase db;
    Table table;
    CreateIn(db, table, how.projectId);
    table.SetInsertWithGivenID(how.givenIds);
    const std::string name = table.GetTableName().GetText();
    SCOPED_TRACE(name);
    std::vector<int32_t> ids;
    for (const auto& c : cases) {
        typename Table::Record record;
        c.fill(record);
        int32_t id = 0;
        ASSERT_TRUE(table.WriteRecordToDatabase(&record, id, c.context))
            << table.GetLastErrorText().GetText();
        ids.push_back(id);
    }
    ASSERT_TRUE(table.Flush());
    const std::vector<StoredRow> rows = StoredRows(db, name);
    ASSERT_EQ(rows.size(), cases.size());
    GoldenTable golden;
    ASSERT_TRUE(ReadGoldenTable(name, golden));
    const std::string fpt = db.Path(name + ".FPT");
    std::set<std::string> listed;
    std::vector<std::map<std::string, std::optional<std::string>>> expectedRows;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        EXPECT_EQ(rows[i].at("*"), " ") << "deleted";
        bool found = false;
        ASSERT_TRUE(table.SeekByRecordID(ids[i], found));
        ASSERT_TRUE(found);
        for (const auto& [column, expected] : cases[i].expected) {
            ASSERT_EQ(rows[i].count(column), 1u) << column << " is no column";
            listed.insert(column);
            if (!expected) {
                continue;
            }
            const auto it = std::find_if(golden.columns.begin(), golden.columns.end(),
                                         [&name = column](const nb_table_test::HandField& field) {
                                             return field.name == name;
                                         });
            std::string stored = rows[i].at(column);
            if (it->type == 'M') {
                stored = MemoAt(fpt, stored);
            }
            EXPECT_EQ(stored, *expected) << column;
        }
        expectedRows.push_back(cases[i].expected);
    }
    for (const nb_table_test::HandField& field : golden.columns) {
        if (field.name != kProjectIdColumn && field.name != kRecordIdColumn) {
            EXPECT_EQ(listed.count(field.name), 1u) << field.name << " is not checked";
        }
    }
    ExpectDistinctFlagPatterns(golden, expectedRows);
}

}  // namespace nb_cbtable_test
