#pragma once
// The administration program's side of the administration session over
// loopback, and a suite that runs both servers as make run starts them.
//
//     CAdminClient admin(Port());
//     ASSERT_EQ(CAdminClient::Status(admin.LogOn("", LocalPassword())), 0);
//     auto answer = admin.AskType(kMsgTypeServerOSType);

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "common/wire/connect_messages.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"
#include "messages/admin/admin_user_messages.h"
#include "messages/admin/server_log_messages.h"
#include "messages/admin/server_options_messages.h"
#include "messages/message_registry.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/users/hv_user.h"
#include "server/serverdb/db_list.h"
#include "tests/support/pg_test_database.h"
#include "tests/support/run_helper_servers.h"
#include "tests/support/run_helper_suite.h"

namespace nb_admin_client {

constexpr int16_t kAdminProgramKind = 4;
constexpr int16_t kWebAdminGatewayKind = 11;

inline const CNBMessageFactory& AdminFactory() {
    static const CNBMessageFactory factory = [] {
        CNBMessageFactory made;
        RegisterServerMessages(made);
        return made;
    }();
    return factory;
}

// A request of any type without members.
class CBareRequest : public CNBRequest {
public:
    explicit CBareRequest(int16_t type) : CNBRequest(type) {}
    bool Init() override { return true; }
    bool IsValid() override { return true; }
    int32_t WriteMembers(CNBReqBuffer&) override { return 0; }
    int32_t ReadMembers(CNBReqBuffer&) override { return 0; }
};

// The administration program's side of one connection, or the web
// administration gateway's (kWebAdminGatewayKind), whose logons carry the
// address of the browser's user.
class CAdminClient {
public:
    explicit CAdminClient(int32_t port, int16_t kind = kAdminProgramKind)
        : m_socket(&AdminFactory()) {
        m_bOpen = m_socket.Open("127.0.0.1", port);
        CNBRequestConnect connect;
        connect.SetClientKind(kind);
        connect.SetSessionId(-1);
        std::unique_ptr<CNBRequest> answer = Ask(connect);
        m_bOpen = m_bOpen && Status(answer) == 0;
    }
    bool IsOpen() const { return m_bOpen; }

    std::unique_ptr<CNBRequest> Ask(CNBRequest& request) {
        request.SetSessionId(m_nSessionId);
        request.Validate();
        std::unique_ptr<CNBRequest> answer;
        if (!m_socket.SendRequest(&request) || !m_socket.ReceiveRequest(answer, 30, false)) {
            return nullptr;
        }
        return answer;
    }
    std::unique_ptr<CNBRequest> LogOn(const std::string& user, const std::string& password,
                                      bool location = false, const char* carried = "") {
        CNBRequestAdminLogon logon;
        logon.m_strClientAddress = carried;
        logon.m_strUserName = user.c_str();
        logon.m_strPassword = password.c_str();
        logon.m_bLocationSession = location;
        m_nSessionId = -1;
        std::unique_ptr<CNBRequest> answer = Ask(logon);
        if (Status(answer) == 0 || Status(answer) == 148) {
            m_nSessionId = answer->GetSessionId();
        }
        return answer;
    }
    uint8_t LogOff() {
        CNBRequestAdminLogoff logoff;
        const uint8_t status = Status(Ask(logoff));
        m_nSessionId = -1;
        return status;
    }
    // A request of a type without members.
    std::unique_ptr<CNBRequest> AskType(int16_t type) {
        CBareRequest bare(type);
        return Ask(bare);
    }

    static uint8_t Status(const std::unique_ptr<CNBRequest>& answer) {
        auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
        return response != nullptr ? response->GetStatus() : 255;
    }
    static std::string Text(const std::unique_ptr<CNBRequest>& answer) {
        auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
        return response != nullptr ? response->GetMessageText().GetText() : "";
    }

private:
    CNBSocket m_socket;
    int32_t m_nSessionId = -1;
    bool m_bOpen = false;
};

// The administrators as the local administrator's list request shows
// them, made to be exactly the given global login (or none).
inline void SetAdministrators(NBRunHelperServers& servers, const char* login) {
    CAdminClient admin(servers.GetIssueServerPort());
    ASSERT_EQ(CAdminClient::Status(admin.LogOn("", servers.GetLocalAdminPassword())), 0);
    CNBRequestUserList list;
    list.m_bKeepForEditing = true;
    std::unique_ptr<CNBRequest> answer = admin.Ask(list);
    ASSERT_EQ(CAdminClient::Status(answer), 0)
        << CAdminClient::Text(answer) << servers.ServerOutput();
    auto* lists = dynamic_cast<CNBRequestUserListResp*>(answer.get());
    ASSERT_NE(lists, nullptr);
    CNBRequestAddRemoveAdminUsers move;
    move.m_bRemove = true;
    std::string ids;
    for (ArrayIndexT i = 1;
         lists->GetAdministrators() != nullptr && i <= lists->GetAdministrators()->GetCount();
         ++i) {
        ids += std::to_string(lists->GetAdministrators()->GetUserAt(i)->GetRecordID()) + ",";
    }
    move.m_strIds = ids.c_str();
    ASSERT_EQ(CAdminClient::Status(admin.Ask(move)), 0);
    if (login != nullptr) {
        // After the removal above the user is among the others either way.
        ArrayIndexT index = 0;
        const CHVUser* user = nullptr;
        for (const CHVUserList* shown : {lists->GetOthers(), lists->GetAdministrators()}) {
            if (user == nullptr && shown != nullptr) {
                user = shown->FindUserByLoginNameAndIndex(login, index);
            }
        }
        ASSERT_NE(user, nullptr) << login << " is no global user";
        CNBRequestAddRemoveAdminUsers add;
        add.m_strIds = std::to_string(user->GetRecordID()).c_str();
        ASSERT_EQ(CAdminClient::Status(admin.Ask(add)), 0);
    }
    CNBRequestSaveCancelAdminUsers save;
    ASSERT_EQ(CAdminClient::Status(admin.Ask(save)), 0);
    EXPECT_EQ(admin.LogOff(), 0);
}

// One pair of servers for the suite's cases.
class AdminSessionSuite : public NBRunHelperSuite {
protected:
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        ASSERT_FALSE(s_pServers->GetLocalAdminPassword().empty()) << s_pServers->Output();
    }
    static int32_t Port() { return s_pServers->GetIssueServerPort(); }
    static const std::string& LocalPassword() { return s_pServers->GetLocalAdminPassword(); }

    static void SetAdministrators(const char* login) {
        nb_admin_client::SetAdministrators(*s_pServers, login);
    }
};

// A suite of Base whose servers start after a fresh PostgreSQL database, so
// that they inherit its data source.
template <class Base>
class NBWithPgDatabase : public Base {
protected:
    static void SetUpTestSuite() {
        s_pDatabase = new NBPgTestDatabase();
        Base::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        Base::TearDownTestSuite();
        delete s_pDatabase;
        s_pDatabase = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_pDatabase->Ok()) << s_pDatabase->Error();
        Base::SetUp();
    }

    static inline NBPgTestDatabase* s_pDatabase = nullptr;
};

// A suite whose cases each log on as the built-in Administrator (m_pAdmin),
// made the only administrator before the suite's first case.
class AdministratorSuite : public AdminSessionSuite {
protected:
    static void SetUpTestSuite() {
        AdminSessionSuite::SetUpTestSuite();
        s_bAdministratorSet = false;
    }
    void SetUp() override {
        AdminSessionSuite::SetUp();
        if (!s_bAdministratorSet) {
            SetAdministrators("Administrator");
            s_bAdministratorSet = true;
        }
        m_pAdmin = std::make_unique<CAdminClient>(Port());
        std::unique_ptr<CNBRequest> answer =
            m_pAdmin->LogOn("Administrator", s_pServers->GetAdminPassword());
        ASSERT_EQ(CAdminClient::Status(answer), 0) << CAdminClient::Text(answer);
    }
    void TearDown() override {
        if (m_pAdmin) {
            m_pAdmin->LogOff();
        }
        AdminSessionSuite::TearDown();
    }
    // A native project's folder under the servers' home.
    static std::string ProjectFolder(const std::string& name) {
        return s_pServers->Home().Path("NBServDb/NBDbs/" + name);
    }

    std::unique_ptr<CAdminClient> m_pAdmin;

private:
    static inline bool s_bAdministratorSet = false;
};

// The answer as its class, or null when it is another.
template <class T>
std::unique_ptr<T> AnswerAs(std::unique_ptr<CNBRequest> answer) {
    auto* typed = dynamic_cast<T*>(answer.get());
    if (typed == nullptr) {
        return nullptr;
    }
    answer.release();
    return std::unique_ptr<T>(typed);
}

// 90 with the options as 87 shows them and the one connection.
inline uint8_t SaveConnection(CAdminClient& admin, const CNBDbRDBMSConnection& connection) {
    auto shown = AnswerAs<CNBRequestServerDbOptionsResp>(admin.AskType(kMsgTypeServerDbOptions));
    if (shown == nullptr || !shown->m_options) {
        return 255;
    }
    CNBRequestSaveServerDbOptions save;
    shown->m_options->CopyTo(save.m_options.Make());
    save.m_nServerPort = shown->m_nServerPort;
    save.m_nAccountServerPort = shown->m_nAccountServerPort;
    save.m_strAccountServerAddress = shown->m_strAccountServerAddress;
    shown->m_nextLocation.CopyTo(save.m_nextLocation);
    auto* sent = new CNBDbRDBMSConnection;
    sent->CopyFrom(connection);
    save.m_connections.AddItem(sent);
    return CAdminClient::Status(admin.Ask(save));
}

// The stored definition on the data source as 87 shows it.
inline std::unique_ptr<CNBDbRDBMSConnection> StoredConnection(CAdminClient& admin,
                                                              const std::string& dataSource) {
    auto shown = AnswerAs<CNBRequestServerDbOptionsResp>(admin.AskType(kMsgTypeServerDbOptions));
    for (ArrayIndexT i = 1; shown != nullptr && i <= shown->m_connections.GetCount(); ++i) {
        const CNBDbRDBMSConnection* connection = shown->m_connections.GetConnectionAt(i);
        if (connection->m_strDataSource.Compare(dataSource.c_str()) == 0) {
            return connection->Clone();
        }
    }
    return nullptr;
}

inline const CNBDbProject* FindProject(const CNBRequestDataBaseListResp& list, const char* name) {
    for (ArrayIndexT i = 1; list.m_projects && i <= list.m_projects->GetCount(); ++i) {
        const CNBDbProject* project = list.m_projects->GetProjectAt(i);
        if (project->m_strDescription.Compare(name) == 0) {
            return project;
        }
    }
    return nullptr;
}

// The project's definition once it is no longer waiting or loading.
inline std::unique_ptr<CNBDbProject> SettledProject(CAdminClient& admin, const char* name) {
    for (int attempt = 0; attempt < 300; ++attempt) {
        auto list = AnswerAs<CNBRequestDataBaseListResp>(admin.AskType(kMsgTypeDataBaseList));
        const CNBDbProject* project = list ? FindProject(*list, name) : nullptr;
        if (project == nullptr) {
            return nullptr;
        }
        if (project->m_nLoadStatus != kLoadStatusWaiting &&
            project->m_nLoadStatus != kLoadStatusLoading) {
            return project->Clone();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

}  // namespace nb_admin_client
