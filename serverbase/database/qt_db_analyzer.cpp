#include "serverbase/database/qt_db_analyzer.h"

#include "common/nb_string.h"
#include "serverbase/rdbms/qt_db_connection.h"

int32_t CQtDbAnalyzerHelper::GetOtherKind() const {
    if (!m_bOwnerLock || !m_bRDBMSOptions) {
        return 0;
    }
    int32_t found = 0;
    int32_t count = 0;
    auto note = [&](bool present, int32_t kind) {
        if (present) {
            found = kind;
            ++count;
        }
    };
    note(m_bServerDatabase && m_bServerID, CQtDbAnalyzer::kServerDatabase);
    note(m_bAccountServer && m_bServerID, CQtDbAnalyzer::kAccountServerDatabase);
    note(m_bProjects, CQtDbAnalyzer::kProjects);
    return count == 1 && found != m_nKindAsked ? found : 0;
}

bool CQtDbAnalyzer::TableExists(const char* tableName) {
    auto* connection = dynamic_cast<CQtDbConnection*>(m_pConnection);
    if (connection == nullptr) {
        return false;
    }
    const char* names[] = {tableName};
    int32_t present = 0;
    return connection->FindMissingTables(names, 1, present, nullptr) && present == 1;
}

int32_t CQtDbAnalyzer::Analyze(int32_t expectedKind, CNBString* message) {
    CQtDbAnalyzerHelper helper;
    helper.m_nKindAsked = expectedKind;
    helper.m_bOwnerLock = TableExists("OWNERLCK");
    helper.m_bServerID = TableExists("SERVERID");
    helper.m_bRDBMSOptions = TableExists("RDBMSOPTNS");
    helper.m_bAccountServer = TableExists("KHUSER");
    helper.m_bProjects = TableExists("DEFECTS");
    helper.m_bServerDatabase = TableExists("NBDBS");
    const int32_t kind = helper.GetOtherKind();
    if (message != nullptr && kind != 0) {
        static const char* const kKindNames[] = {"", "Nimbra Pro projects", "Nimbra Pro server",
                                                 "Keyholm"};
        message->Append("The specfied RDBMS already contains the ");
        message->Append(kKindNames[kind]);
        message->Append(
            " database. The Nimbra Pro server database, the Keyholm database, and the Nimbra Pro "
            "projects cannot be stored in the same RDBMS location.");
    }
    return kind;
}
