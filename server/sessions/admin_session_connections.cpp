// The administration session's RDBMS connection definitions: the pages of
// the options sheet that test, add, edit, delete and cancel them in the
// session's working copy of the list.

#include <string>
#include <string_view>

#include "common/log_hook.h"
#include "messages/admin/rdbms_messages.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "server/serverdb/halvorn_server_db.h"
#include "server/sessions/admin_session.h"
#include "server/sessions/server_session_answers.h"
#include "serverbase/database/rdbms_validator.h"
#include "serverbase/rdbms/qt_db_connection.h"

namespace nb_admin_session_connections {

constexpr uint8_t kNoSuchConnection = 7;
constexpr uint8_t kConnectionRefused = 16;
constexpr uint8_t kUsedByProject = 201;

constexpr const char kDataSourceRefused[] = "The data source name is not valid.";
constexpr const char kOptionsRefused[] = "The connection options are not valid.";
constexpr const char kSameAsServerDb[] =
    "The server database is already configured to use the specified connection information.  "
    "You cannot create an RDBMS connection to the same RDBMS as the server database.";
constexpr const char kConnectionNotUnique[] =
    "An RDMBS connection already exists with the specified connection information.  RDBMS "
    "connections must be unique.";
constexpr const char kTestException[] =
    "An unknown exception occurred on the server while testing the RDBMS connections.";
constexpr const char kAddEditException[] = "Exception encountered in HandleAddEditRDBMSConnection.";
constexpr const char kUpdateException[] = "Exception encountered in HandleUpdateRDBMSConnection.";
constexpr const char kDeleteException[] = "Exception encountered in HandleDeleteRDBMSConnection.";
constexpr const char kCancelException[] = "Exception encountered in HandleCancelRDBMSConnection.";
constexpr const char kChangeException[] =
    "Exception encountered in CNBAdminSession::HandleAdminUpdateOnRDBMSConnectionChange";

// The ODBC attributes an administrator may set: trace files are not theirs
// to place, and the database layer sets the time-outs itself.
constexpr std::string_view kAllowedOptionKeys[] = {"SQL_ATTR_ACCESS_MODE",
                                                   "SQL_ATTR_CURRENT_CATALOG",
                                                   "SQL_ATTR_PACKET_SIZE", "SQL_ATTR_ODBC_VERSION"};

std::string_view TrimmedOption(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// "KEY=value" pairs split at ";", as the ODBC driver reads them.
bool AreOptionsAllowed(std::string_view options) {
    while (!options.empty()) {
        const size_t end = options.find(';');
        const std::string_view pair = TrimmedOption(options.substr(0, end));
        options = end == std::string_view::npos ? std::string_view() : options.substr(end + 1);
        if (pair.empty()) {
            continue;
        }
        const size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            return false;
        }
        const std::string_view key = TrimmedOption(pair.substr(0, equals));
        bool allowed = false;
        for (const std::string_view known : kAllowedOptionKeys) {
            allowed = allowed || key == known;
        }
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// The placeholder or the mask of the stored password keeps the stored one
// only for the stored definition's own connection; any other text, or the
// same text for another connection, is used as sent.
template <class Stored>
void ResolveSentPassword(CNBDbRDBMSConnection& sent, const Stored* stored, int16_t storedKind) {
    if (stored == nullptr || stored->m_strPassword.IsEmpty() ||
        !CNBAdminSession::NamesSameConnection(sent, sent.GetConnectionKind(), *stored,
                                              storedKind)) {
        return;
    }
    if (sent.m_strPassword.Equals(PasswordPlaceholder) ||
        !stored->m_strPassword.DiffersFromMask(sent.m_strPassword.GetText())) {
        sent.m_strPassword.AssignString(stored->m_strPassword);
    }
}

// 288's and 350's answer: the definition (written masked), its index and
// use, the data sources.
void DescribeConnection(CNBRequestAdminAddEditRDBMSConnectionResp& response,
                        const CNBDbRDBMSConnection& shown, int32_t index, bool usedByActive,
                        bool used) {
    response.m_connection.CopyFrom(shown);
    response.m_nConnectionId = index;
    response.m_bUsedByActiveProject = usedByActive;
    response.m_bUsedByInactiveProjectInUse = used;
    CNBAdminSession::ListODBCDataSources(response.m_dataSources);
}

}  // namespace nb_admin_session_connections

using namespace nb_admin_session_connections;
using nb_server_session::Answer;
using nb_server_session::Finish;
using nb_server_session::StartAnswer;

// ------------------------------------------------------------ shared steps

CNBDbRDBMSConnection* CNBAdminSession::FindLiveEditedConnection(int32_t index) const {
    if (m_pEditedConnections == nullptr || index < 1 ||
        index > static_cast<int32_t>(m_pEditedConnections->GetCount())) {
        return nullptr;
    }
    CNBDbRDBMSConnection* connection = m_pEditedConnections->GetConnectionAt(index);
    return connection != nullptr && !connection->IsDeleted() ? connection : nullptr;
}

bool CNBAdminSession::CheckConnectionTexts(const CNBDbRDBMSConnection& sent,
                                           const CNBDbRDBMSConnection* stored, CNBString& message) {
    // The display name hides exactly the texts the driver would take as a
    // connection string.
    const char* dataSource = sent.m_strDataSource.GetText();
    if (RDBMSDataSourceDisplayName(dataSource) != dataSource &&
        ReadSettingNumber("AllowRDBMSConnectionStrings") != 1) {
        message = kDataSourceRefused;
        return false;
    }
    const bool keptAsStored = stored != nullptr && stored->m_strOptions.Equals(sent.m_strOptions);
    if (sent.m_nType == CNBDbRDBMSConnection::kStoredODBC && !keptAsStored &&
        !AreOptionsAllowed(
            std::string_view(sent.m_strOptions.GetText(), sent.m_strOptions.GetLength()))) {
        message = kOptionsRefused;
        return false;
    }
    return true;
}

bool CNBAdminSession::TakeConnectionUnderEdit(const CNBDbRDBMSConnection& sent, int32_t index,
                                              int32_t locationKind, CNBString& message) {
    const CNBDbRDBMSConnection* stored = FindLiveEditedConnection(index);
    if (!CheckConnectionTexts(sent, stored, message)) {
        return false;
    }
    std::unique_ptr<CNBDbRDBMSConnection> taken = sent.Clone();
    if (taken == nullptr) {
        return false;
    }
    const CServerDbLocation* location = nullptr;
    if (IsWebSession() && locationKind == kTestedServerDbLocation) {
        location = m_pEditedLocation.get();
    } else if (IsWebSession() && locationKind == kTestedConversionDestination) {
        location = m_pConversionDestination.get();
    }
    CServerDbLocation storedLocation;
    if (!IsWebSession() && locationKind == kTestedServerDbLocation) {
        // The desktop program tests the location it was given with the
        // placeholder: the stored one's secret, for the same identity only.
        LoadStoredLocation(storedLocation);
        location = &storedLocation;
    }
    if (location != nullptr) {
        ResolveSentPassword(*taken, location, location->m_nType);
    } else if (stored == nullptr && !IsWebSession()) {
        // A stored definition named by its record id, as 82 listed it.
        TakeStoredPassword(*taken, 0);
    } else {
        ResolveSentPassword(*taken, stored, stored != nullptr ? stored->GetConnectionKind() : 0);
    }
    m_pConnectionUnderEdit = std::move(taken);
    m_nEditedConnectionIndex = index;
    return true;
}

void CNBAdminSession::FindConnectionUse(int32_t recordId, bool& usedByActive, bool& used) {
    usedByActive = false;
    used = false;
    // Not stored yet: no project names it (projects without a connection
    // carry 0 or -1).
    if (recordId <= 0) {
        return;
    }
    CNBDbProjectList projects;
    if (GetServerDB() == nullptr || !GetServerDB()->ReadAllDbProjectsIntoList(&projects)) {
        usedByActive = true;
        used = true;
        return;
    }
    if (projects.CountActiveProjectsUsingRDBMSConnection(recordId) > 0) {
        usedByActive = true;
    } else if (projects.CountProjectsUsingRDBMSConnection(recordId) > 0) {
        used = true;
    }
}

int32_t CNBAdminSession::TestRDBMSConnection(const CNBDbRDBMSConnection& connection,
                                             CNBString& report) {
    CRDBMSValidator validator(connection.m_nType, connection.m_strDataSource.GetText(),
                              connection.m_strUserName.GetText(),
                              connection.m_strPassword.GetText(),
                              connection.m_strHostName.GetText(), connection.m_strPort.GetText());
    const int32_t result = validator.TestConnection();
    report = validator.GetMessage();
    return result;
}

// ------------------------------------------------------------ 287 and 350

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleTestConnection(CNBRequest& request) {
    auto* test = dynamic_cast<CNBRequestTestConnection*>(&request);
    if (test == nullptr) {
        return nullptr;
    }
    auto response = StartAnswer<CNBRequestTestConnectionResp>(request);
    try {
        CNBString message;
        if (!TakeConnectionUnderEdit(test->m_connection, test->m_nConnectionId,
                                     test->m_nLocationKind, message)) {
            return Finish(std::move(response), kConnectionRefused, message.GetText());
        }
        response->m_nResult = TestRDBMSConnection(*m_pConnectionUnderEdit, response->m_strReport);
        response->m_connection.CopyFrom(*m_pConnectionUnderEdit);
    } catch (...) {
        LogServerMessage(kLogError, kTestException);
        response->m_nResult = kConnectionTestException;
        response->m_strReport = kTestException;
        response->m_strReport.Append("\r\n");
    }
    return Finish(std::move(response), 0);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminUpdateOnRDBMSConnectionChange(
    CNBRequest& request) {
    auto* change = dynamic_cast<CNBRequestUpdateOnRDBMSConnectionChange*>(&request);
    if (change == nullptr) {
        return nullptr;
    }
    auto response = StartAnswer<CNBRequestAdminAddEditRDBMSConnectionResp>(request);
    try {
        CNBString message;
        if (!TakeConnectionUnderEdit(change->m_connection, change->m_nConnectionId,
                                     kTestedConnection, message)) {
            return Finish(std::move(response), kConnectionRefused, message.GetText());
        }
        const CNBDbRDBMSConnection* stored = FindLiveEditedConnection(m_nEditedConnectionIndex);
        bool usedByActive = false;
        bool used = false;
        FindConnectionUse(stored != nullptr ? stored->GetRecordID() : -1, usedByActive, used);
        DescribeConnection(*response, *m_pConnectionUnderEdit, m_nEditedConnectionIndex,
                           usedByActive, used);
    } catch (...) {
        LogServerMessage(kLogError, kChangeException);
    }
    return Finish(std::move(response), 0);
}

// ------------------------------------------------------------ 288 to 291

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAddEditRDBMSConnection(
    CNBRequest& request) {
    auto* open = dynamic_cast<CNBRequestAdminAddEditRDBMSConnection*>(&request);
    if (open == nullptr) {
        return nullptr;
    }
    if (m_pEditedConnections == nullptr) {
        return Answer(request, kNoSuchConnection);
    }
    auto response = StartAnswer<CNBRequestAdminAddEditRDBMSConnectionResp>(request);
    try {
        const CNBDbRDBMSConnection* shown = m_pConnectionUnderEdit.get();
        if (shown == nullptr && open->m_nValue == 0) {
            shown = FindLiveEditedConnection(m_nEditedConnectionIndex);
            // A new definition still open is answered again, not a second one.
            if (shown == nullptr || !shown->IsNew()) {
                auto made = std::make_unique<CNBDbRDBMSConnection>();
                if (!m_pEditedConnections->AddItem(made.get())) {
                    return Finish(std::move(response), kConnectionRefused);
                }
                shown = made.release();
                m_nEditedConnectionIndex = static_cast<int32_t>(m_pEditedConnections->GetCount());
            }
        } else if (shown == nullptr) {
            shown = FindLiveEditedConnection(open->m_nValue);
            if (shown == nullptr) {
                return Finish(std::move(response), kNoSuchConnection);
            }
            m_nEditedConnectionIndex = open->m_nValue;
        }
        const CNBDbRDBMSConnection* stored = FindLiveEditedConnection(m_nEditedConnectionIndex);
        bool usedByActive = false;
        bool used = false;
        FindConnectionUse(stored != nullptr ? stored->GetRecordID() : -1, usedByActive, used);
        DescribeConnection(*response, *shown, m_nEditedConnectionIndex, usedByActive, used);
        return Finish(std::move(response), 0);
    } catch (...) {
        LogServerMessage(kLogError, kAddEditException);
        return Answer(request, kConnectionRefused);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleDeleteRDBMSConnection(
    CNBRequest& request) {
    auto* deletion = dynamic_cast<CNBRequestAdminDeleteRDBMSConnection*>(&request);
    if (deletion == nullptr) {
        return nullptr;
    }
    try {
        CItemWithDBRecordId* connection = FindLiveEditedConnection(deletion->m_nValue);
        if (connection == nullptr) {
            return Answer(request, kNoSuchConnection);
        }
        if (connection->IsNew()) {
            m_pEditedConnections->DeleteItem(&connection);
            // The later definitions moved up by one.
            if (m_nEditedConnectionIndex >= deletion->m_nValue) {
                m_nEditedConnectionIndex = 0;
            }
            return Answer(request, 0);
        }
        CNBDbProjectList projects;
        if (GetServerDB() == nullptr || !GetServerDB()->ReadAllDbProjectsIntoList(&projects) ||
            projects.CountProjectsUsingRDBMSConnection(connection->GetRecordID()) > 0) {
            return Answer(request, kUsedByProject);
        }
        connection->SetDeleted(true);
        return Answer(request, 0);
    } catch (...) {
        LogServerMessage(kLogError, kDeleteException);
        return Answer(request, kConnectionRefused);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleUpdateRDBMSConnection(
    CNBRequest& request) {
    auto* update = dynamic_cast<CNBRequestAdminUpdateRDBMSConnection*>(&request);
    if (update == nullptr) {
        return nullptr;
    }
    try {
        CNBDbRDBMSConnection* target = FindLiveEditedConnection(update->m_nConnectionId);
        if (target == nullptr) {
            return Answer(request, kNoSuchConnection);
        }
        CNBDbRDBMSConnection& sent = update->m_connection;
        CNBString message;
        if (!CheckConnectionTexts(sent, target, message)) {
            return Answer(request, kConnectionRefused, message.GetText());
        }
        ResolveSentPassword(sent, target, target->GetConnectionKind());
        CServerDbLocation registered;
        const CServerDbLocation* own = m_pEditedLocation.get();
        if (own == nullptr) {
            LoadStoredLocation(registered);
            own = &registered;
        }
        if (own->m_nType == sent.GetConnectionKind() &&
            own->m_strDataSource.CompareString(sent.m_strDataSource, true) == 0) {
            return Answer(request, kConnectionRefused, kSameAsServerDb);
        }
        for (ArrayIndexT i = 1; i <= m_pEditedConnections->GetCount(); ++i) {
            const CNBDbRDBMSConnection* other = m_pEditedConnections->GetConnectionAt(i);
            if (other != target && !other->IsDeleted() && other->IsSameDataSource(sent)) {
                return Answer(request, kConnectionRefused, kConnectionNotUnique);
            }
        }
        bool usedByActive = false;
        bool used = false;
        FindConnectionUse(target->GetRecordID(), usedByActive, used);
        // A definition a project uses keeps its identity.
        if (!usedByActive && !used) {
            target->m_nType = sent.m_nType;
            target->m_strDataSource = sent.m_strDataSource;
            target->m_strHostName = sent.m_strHostName;
            target->m_strPort = sent.m_strPort;
            target->m_strOptions = sent.m_strOptions;
            target->m_strUserName = sent.m_strUserName;
            target->m_strPassword = sent.m_strPassword;
        }
        target->m_nMinConnections = sent.m_nMinConnections;
        target->m_nMaxConnections = sent.m_nMaxConnections;
        target->SetModified(true);
        m_nEditedConnectionIndex = 0;
        return Answer(request, 0);
    } catch (...) {
        LogServerMessage(kLogError, kUpdateException);
        return Answer(request, kConnectionRefused);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleCancelRDBMSConnection(
    CNBRequest& request) {
    auto* cancel = dynamic_cast<CNBRequestAdminCancelRDBMSConnection*>(&request);
    if (cancel == nullptr) {
        return nullptr;
    }
    try {
        CItemWithDBRecordId* connection = FindLiveEditedConnection(cancel->m_nValue);
        if (connection != nullptr && connection->IsNew() && !connection->IsModified()) {
            m_pEditedConnections->DeleteItem(&connection);
            m_nEditedConnectionIndex = 0;
        }
        return Answer(request, 0);
    } catch (...) {
        LogServerMessage(kLogError, kCancelException);
        return Answer(request, kConnectionRefused);
    }
}
