#pragma once
// The one description of a stored table: its name, its columns in file
// order and its tags, as plain data that both back ends read. The native
// tables build their engine layouts and column bindings from it, and an RDBMS
// twin reads the same column names, so a table is described nowhere else.
//
// A table names its columns through an enum whose values are the positions
// in its column list, and refers to them only through that enum:
//
//     struct CServerIDDesc {
//         static constexpr char kTableName[] = "SERVERID";
//         enum Column { idRecord, ServUUID, RefID, ServStart, kColumnCount };
//         static constexpr CTableColumnDesc kColumns[] = {
//             {"idRecord", 'N', 10, 0}, {"ServUUID", 'C', 38, 0},
//             {"RefID", 'N', 10, 0},    {"ServStart", 'T', 8, 0}};
//         static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
//     };
//     constexpr CTableDesc kServerID = MakeTableDesc<CServerIDDesc>();
//
// Column types are the native letters: C text (width <= 255), N number with
// decimals, F floating number, L logical (1), T date-time (8), M memo (10).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "common/nb_string.h"

struct CTableColumnDesc {
    const char* name;
    char type;
    uint16_t width;
    uint16_t decimals;
};

struct CTableTagDesc {
    const char* name;
    const char* key;  // the one column the tag orders by
    bool unique = false;
    bool descending = false;
};

inline constexpr char kRecordIdColumn[] = "idRecord";
inline constexpr char kRecordIdTag[] = "tRecordId";
inline constexpr char kProjectIdColumn[] = "ProjectID";

// A column the relational schema spells otherwise, listed by a description
// as kRdbmsNames:
//
//     static constexpr CTableColumnRename kRdbmsNames[] = {{Order, "RuleOrder"}};
struct CTableColumnRename {
    int32_t column;
    const char* name;
};

// The two forms of an id list in a text column, as both back ends store it.
enum class CIdListForm {
    kBlank,  // unsigned ids one blank apart
    kComma,  // "%d" ids joined by ","
};

// A member list's walk of a member kept behind accessors: a read starts
// from a blank value, a write from the record's.
template <class Ar, class T>
T WalkStart(const T& recordValue) {
    if constexpr (Ar::kReading) {
        return T();
    } else {
        return recordValue;
    }
}

// A text read for a record, made ready for the record to take its block: cut
// at a NUL, as the record's setters (which copy up to one) would keep it.
inline CNBString& TakenText(CNBString& text) {
    const size_t length = std::strlen(text.GetText());
    if (length < static_cast<size_t>(text.GetLength())) {
        text.Truncate(static_cast<int32_t>(length));
    }
    return text;
}

struct CTableDesc {
    const char* tableName;
    const CTableColumnDesc* columns;
    int32_t columnCount;
    const CTableTagDesc* tags;
    int32_t tagCount;

    // -1 when the table has no column of that name (names match without case).
    constexpr int32_t FindColumn(const char* name) const {
        for (int32_t i = 0; i < columnCount; ++i) {
            if (SameName(columns[i].name, name)) {
                return i;
            }
        }
        return -1;
    }
    constexpr int32_t FindTag(const char* name) const {
        for (int32_t i = 0; i < tagCount; ++i) {
            if (SameName(tags[i].name, name)) {
                return i;
            }
        }
        return -1;
    }
    // A project table carries the "ProjectID" column.
    constexpr bool IsProjectTable() const { return FindColumn(kProjectIdColumn) >= 0; }
    // A unique tag other than the record id's: an update can then clash.
    constexpr bool HasOtherUniqueTag() const {
        for (int32_t i = 0; i < tagCount; ++i) {
            if (tags[i].unique && !SameName(tags[i].name, kRecordIdTag)) {
                return true;
            }
        }
        return false;
    }

    static constexpr bool SameName(const char* a, const char* b) {
        for (;; ++a, ++b) {
            const char x = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
            const char y = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
            if (x != y) {
                return false;
            }
            if (x == '\0') {
                return true;
            }
        }
    }
};

// The description of a table whose struct holds kTableName, kColumns, kTags
// and the Column enum ending in kColumnCount.
template <class D>
constexpr CTableDesc MakeTableDesc() {
    static_assert(std::size(D::kColumns) == static_cast<size_t>(D::kColumnCount),
                  "the column enum and the column list differ");
    return CTableDesc{D::kTableName, D::kColumns, static_cast<int32_t>(std::size(D::kColumns)),
                      D::kTags, static_cast<int32_t>(std::size(D::kTags))};
}
