#pragma once
// Which kind of database an RDBMS already holds, told by the tables present:
// the issue projects, the issue server database or the account server
// database. The three cannot share one RDBMS location.
//
//     CQtDbAnalyzer analyzer(&connection);
//     if (analyzer.Analyze(CQtDbAnalyzer::kServerDatabase, &message) != 0) { ... }

#include <cstdint>

class CDbConnection;
class CNBString;

// The presence of the tables that tell the kinds apart.
struct CQtDbAnalyzerHelper {
    bool m_bOwnerLock = false;
    bool m_bServerID = false;
    bool m_bRDBMSOptions = false;
    bool m_bServerDatabase = false;
    bool m_bAccountServer = false;
    bool m_bProjects = false;
    int32_t m_nKindAsked = 0;

    // The one kind the tables show when it is not the kind asked; else 0.
    int32_t GetOtherKind() const;
};

class CQtDbAnalyzer {
public:
    enum : int32_t { kProjects = 1, kServerDatabase = 2, kAccountServerDatabase = 3 };

    explicit CQtDbAnalyzer(CDbConnection* connection) : m_pConnection(connection) {}

    // False for a connection that is not an open RDBMS one, or a failed look.
    bool TableExists(const char* tableName);
    // The kind the database holds instead of the expected one, or 0; with a
    // message and a kind, the sentence saying so is appended.
    int32_t Analyze(int32_t expectedKind, CNBString* message);

private:
    CDbConnection* m_pConnection;
};
