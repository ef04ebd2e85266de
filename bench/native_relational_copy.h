#pragma once
// The conversion benchmarks' shared parts: a source project defined in the
// server database, and the baseline, the rows of a native folder copied by
// hand into the relational schema's tables, one prepared INSERT a table in
// one transaction over QODBC.
#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/project_load_fixture.h"
#include "model/serverdb/db_project.h"
#include "platform/codebase/nbcb.h"
#include "server/serverdb/nimbra_server_db.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/database/halvorn_database.h"
#include "serverbase/rdbms/qt_table_test_support.h"

namespace nb_native_relational_copy {

// One table of the relational schema that the native folder has too: its
// columns with their SQL types.
struct CTable {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::string> types;
};

// A fresh PostgreSQL database with the project schema and its OWNERLCK
// row; error says why when either failed.
inline std::unique_ptr<NBQtTableDatabase> MakeProjectDatabase(std::string& error) {
    auto database = std::make_unique<NBQtTableDatabase>(kNBPgProjectSchema);
    if (!database->Ok() ||
        !database->Pg().Exec(
            std::string("INSERT INTO OWNERLCK (IDRECORD, DbVersion) VALUES (1, '") +
            CHalvornDatabase::kDatabaseVersion + "')")) {
        error = "no PostgreSQL database: " + database->Error();
    }
    return database;
}

// The project folder of that name under the server's projects, defined in
// the server database and placed in its list.
inline std::unique_ptr<CNBDbProject> DefineNativeProject(CNimbraServerDB& serverDb,
                                                         const std::string& name) {
    auto project = std::make_unique<CNBDbProject>();
    project->m_strDescription = name.c_str();
    project->m_strProjectName = name.c_str();
    project->m_strProjectUUID = nb_project_load::kProjectUUID;
    project->SetDbPath(name.c_str());
    CNBString full;
    if (serverDb.SaveDbProjectRecord(project.get(), full) == -1) {
        nb_project_load::Fail("the project " + name + " was not defined");
    }
    bool placed = false;
    int32_t value = 0;
    serverDb.UpdateDbProjectInList(project.get(), placed, value);
    return project;
}

// The schema's tables with a file in the native folder, but the lock and
// identity tables a fresh database already holds rows of.
inline std::vector<CTable> ReadTables(QSqlDatabase& db, const std::string& nativeDir) {
    QSqlQuery query(db);
    if (!query.exec("SELECT table_name, column_name, data_type FROM information_schema.columns "
                    "WHERE table_schema = 'public' ORDER BY table_name, ordinal_position")) {
        nb_project_load::Fail("the schema could not be read");
    }
    std::vector<CTable> tables;
    while (query.next()) {
        const std::string table = query.value(0).toString().toUpper().toStdString();
        if (table == "OWNERLCK" || table == "SERVERID" ||
            !std::filesystem::exists(nativeDir + table + ".NBT")) {
            continue;
        }
        if (tables.empty() || tables.back().name != table) {
            tables.push_back({table, {}, {}});
        }
        tables.back().columns.push_back(query.value(1).toString().toStdString());
        tables.back().types.push_back(query.value(2).toString().toStdString());
    }
    return tables;
}

// A native table of the connection, with its index when rows are written.
inline nbcb::DATA4* OpenNativeTable(CCbDbConnection& connection, const std::string& table,
                                    bool withIndex) {
    nbcb::DATA4* data = nullptr;
    CNBString path;
    connection.BuildDataFilePath(path, table.c_str());
    if (!connection.OpenDataFile(data, path.GetText(), CCbDbConnection::kKeepAccessMode) ||
        data == nullptr) {
        nb_project_load::Fail("the native table " + table + " did not open");
    }
    if (withIndex) {
        connection.BuildIndexFilePath(path, table.c_str());
        nbcb::i4open(data, path.GetText());
    }
    return data;
}

inline bool IsInteger(const std::string& type) {
    return type == "bigint" || type == "integer" || type == "smallint";
}

// The native field's value as the SQL column takes it; null without a field.
inline QVariant NativeValue(nbcb::FIELD4* field, const std::string& type) {
    if (field == nullptr) {
        return QVariant();
    }
    nbcb::Field4memo value(field);
    switch (value.Type()) {
        case 'L': {
            const char flag = value.Ptr()[0];
            return QVariant(qlonglong(flag == 'T' || flag == 'Y' ? 1 : 0));
        }
        case 'N':
        case 'F':
            return IsInteger(type) ? QVariant(qlonglong(value.Long())) : QVariant(value.Double());
        case 'T': {
            const std::string text(value.Ptr(), value.Len());
            if (text.find_first_not_of(' ') == std::string::npos) {
                return QVariant(QMetaType(QMetaType::QDateTime));
            }
            return QVariant(
                QDateTime::fromString(QString::fromLatin1(text.c_str()), "yyyyMMddhh:mm:ss"));
        }
        case 'M': {
            const char* bytes = nbcb::f4memoPtr(field);
            const int length = static_cast<int>(nbcb::f4memoLen(field));
            return type == "bytea" ? QVariant(QByteArray(bytes, length))
                                   : QVariant(QString::fromLatin1(bytes, length));
        }
        default: {
            std::string text(value.Ptr(), value.Len());
            text.erase(text.find_last_not_of(' ') + 1);
            return QVariant(QString::fromLatin1(text.c_str(), static_cast<int>(text.size())));
        }
    }
}

// Every live row of the tables into the relational database, in record
// order; the answer is the rows copied.
inline int64_t CopyNativeToRelational(const std::string& dir, const std::vector<CTable>& tables,
                                      QSqlDatabase& db) {
    CCbDbConnection connection;
    if (!connection.Initialize(dir.c_str(), true)) {
        nb_project_load::Fail("the native folder did not open: " + dir);
    }
    if (!db.transaction()) {
        nb_project_load::Fail("no transaction");
    }
    int64_t rows = 0;
    for (const CTable& table : tables) {
        nbcb::DATA4* data = OpenNativeTable(connection, table.name, false);
        std::vector<nbcb::FIELD4*> fields;
        std::string names;
        std::string marks;
        for (const std::string& column : table.columns) {
            fields.push_back(column == "projectid" ? nullptr : nbcb::d4field(data, column.c_str()));
            names += (names.empty() ? "" : ", ") + column;
            marks += marks.empty() ? "?" : ", ?";
        }
        QSqlQuery insert(db);
        if (!insert.prepare(QString::fromStdString("INSERT INTO " + table.name + " (" + names +
                                                   ") VALUES (" + marks + ")"))) {
            nb_project_load::Fail("the insert into " + table.name + " was not prepared");
        }
        for (int32_t rc = nbcb::d4top(data); rc == 0 && !nbcb::d4eof(data);
             rc = nbcb::d4skip(data, 1)) {
            if (nbcb::d4deleted(data)) {
                continue;
            }
            for (size_t i = 0; i < fields.size(); ++i) {
                insert.bindValue(static_cast<int>(i), table.columns[i] == "projectid"
                                                          ? QVariant(qlonglong(1))
                                                          : NativeValue(fields[i], table.types[i]));
            }
            if (!insert.exec()) {
                nb_project_load::Fail("a row of " + table.name + " was not inserted");
            }
            ++rows;
        }
        nbcb::d4close(data);
    }
    if (!db.commit()) {
        nb_project_load::Fail("the commit failed");
    }
    connection.Uninitialize();
    return rows;
}

}  // namespace nb_native_relational_copy
