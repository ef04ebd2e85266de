#pragma once
// The SQLite side of the benchmarks that compare with it: a connection in
// WAL mode with synchronous=NORMAL, and any failure stops the run.

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace nb_sqlite_bench {

inline void Check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// The SQLite column type of a native column type.
inline const char* SqlType(char type) {
    switch (type) {
        case 'C':
        case 'M':
            return "TEXT";
        case 'T':
        case 'F':
            return "REAL";
        default:
            return "INTEGER";
    }
}

struct CSqliteConnection {
    sqlite3* db = nullptr;

    CSqliteConnection() = default;
    CSqliteConnection(const CSqliteConnection&) = delete;
    CSqliteConnection& operator=(const CSqliteConnection&) = delete;
    ~CSqliteConnection() { Close(); }

    void Exec(const char* sql) { Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db); }
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        Check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db);
        return stmt;
    }
    void OpenWal(const std::string& path) {
        Check(sqlite3_open(path.c_str(), &db), db);
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
    }
    // WAL with every commit synced: the durability the native saves give.
    void OpenDurableWal(const std::string& path) {
        OpenWal(path);
        Exec("PRAGMA synchronous=FULL");
    }
    void Close() {
        if (db != nullptr) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
};

}  // namespace nb_sqlite_bench
