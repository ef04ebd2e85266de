#pragma once
// Tests of the issue table families: a stored row checked column by column
// against the description's widths, so that two columns of one type written
// into each other's places show.
//
//     ExpectStoredRow<CSCCFileDesc>(db, table, {{CSCCFileDesc::FileName, Pad("a.cpp", 255)},
//                                               ...});   // every column once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "server/codebase/cb_table_test_support.h"

namespace nb_issue_test {

inline uint32_t GetBe(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

// The bytes of the memo a data row's 10-digit reference names: at block
// b × 64 a big-endian type and length, then the bytes. Blanks: no memo.
inline std::string MemoAt(const std::string& fptPath, const std::string& reference) {
    if (reference.find_first_not_of(' ') == std::string::npos) {
        return "";
    }
    const std::string bytes = ReadWholeFile(fptPath);
    const size_t at = std::stoul(reference) * 64;
    return bytes.substr(at + 8, GetBe(bytes, at + 4));
}

// The T bytes of nb_cbtable_test::Stamp(day, ...) in December 2026: Julian
// day and milliseconds, each little-endian.
inline std::string StampBytes(int day, int hour = 0, int minute = 0, int second = 0) {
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

// What one column should hold: its stored bytes, or for a memo the memo's.
struct StoredColumn {
    int32_t column;
    std::string bytes;
};

// The table's only row once flushed, live, against every column of D, each
// listed once.
template <class D>
void ExpectStoredRow(nb_cbtable_test::NativeDatabase& db, CCbDbTblGeneric& table,
                     const std::vector<StoredColumn>& expected) {
    const std::vector<std::string> rows = nb_cbtable_test::FlushedRecords(db, table);
    ASSERT_EQ(rows.size(), 1u);
    const std::string& row = rows[0];
    ASSERT_EQ(expected.size(), size_t{D::kColumnCount});
    std::vector<size_t> at;
    size_t offset = 1;  // after the deletion flag
    for (const CTableColumnDesc& c : D::kColumns) {
        at.push_back(offset);
        offset += c.width;
    }
    ASSERT_EQ(row.size(), offset);
    EXPECT_EQ(row[0], ' ');
    const std::string fpt = db.Path(std::string(D::kTableName) + ".FPT");
    std::vector<bool> seen(D::kColumnCount, false);
    for (const StoredColumn& e : expected) {
        const CTableColumnDesc& c = D::kColumns[e.column];
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(seen[e.column]) << "listed twice";
        seen[e.column] = true;
        std::string stored = row.substr(at[e.column], c.width);
        if (c.type == 'M') {
            stored = MemoAt(fpt, stored);
        }
        EXPECT_EQ(stored, e.bytes);
    }
}

// Writes the record as the table's only row under the context, given its own
// id where asked, and checks the stored row.
template <class Table, class D = typename Table::D>
void ExpectWrittenRow(nb_cbtable_test::NativeDatabase& db, int32_t projectId,
                      typename Table::Record& record, int32_t context,
                      const std::vector<StoredColumn>& expected, bool givenId = false) {
    SCOPED_TRACE(D::kTableName);
    Table table;
    nb_cbtable_test::CreateIn(db, table, projectId);
    table.SetInsertWithGivenID(givenId);
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&record, id, context))
        << table.GetLastErrorText().GetText();
    ExpectStoredRow<D>(db, table, expected);
}

}  // namespace nb_issue_test
