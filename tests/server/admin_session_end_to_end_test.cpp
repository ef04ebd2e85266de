// The administration session over loopback, on both servers as make run
// starts them: the administration program connects, logs on as the local
// administrator or as a named administrator whose global account the real
// account server checks, and sends the session's requests through the real
// dispatcher.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "messages/admin/admin_user_messages.h"
#include "messages/admin/server_log_messages.h"
#include "messages/admin/server_options_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "messages/message_texts.h"
#include "messages/options/option_messages.h"
#include "model/users/hv_user.h"
#include "tests/server/admin_client.h"

namespace nb_admin_session_end_to_end_test {

using namespace nb_admin_client;
using AdminSessionEndToEndTest = AdminSessionSuite;

TEST_F(AdminSessionEndToEndTest, LocalAdministratorLogsOnWithTheInstalledPasswordOnly) {
    const std::string wrong = "not-" + LocalPassword();
    {
        CAdminClient admin(Port());
        ASSERT_TRUE(admin.IsOpen());
        std::unique_ptr<CNBRequest> answer = admin.LogOn("", wrong);
        EXPECT_EQ(CAdminClient::Status(answer), 4) << s_pServers->ServerOutput();
        // No session was left behind: the connection still has none.
        EXPECT_EQ(CAdminClient::Status(admin.AskType(kMsgTypeHandshake)), 17);
    }
    CAdminClient admin(Port());
    std::unique_ptr<CNBRequest> answer = admin.LogOn("", LocalPassword());
    ASSERT_EQ(CAdminClient::Status(answer), 0) << CAdminClient::Text(answer);
    auto* logon = dynamic_cast<CNBRequestAdminLogonResp*>(answer.get());
    ASSERT_NE(logon, nullptr);
    EXPECT_TRUE(logon->m_bLocalAdministrator);
    // The account server answered at logon: the local password gives no access.
    EXPECT_EQ(CAdminClient::Status(admin.AskType(kMsgTypeAdminIsSuperUser)), 129);
    EXPECT_EQ(CAdminClient::Status(admin.AskType(kMsgTypeAdminCheckSuperUserPassword)), 6);

    // A second administrator is refused while this one is logged on.
    CAdminClient second(Port());
    EXPECT_EQ(CAdminClient::Status(second.LogOn("", LocalPassword())), 8);

    EXPECT_EQ(admin.LogOff(), 0);
    EXPECT_EQ(s_pServers->Log().find(wrong), std::string::npos);
    EXPECT_EQ(s_pServers->ServerOutput().find(wrong), std::string::npos);
}

TEST_F(AdminSessionEndToEndTest, DispatcherAnswersEachOfItsOwnRowsAndRefusesTheRest) {
    CAdminClient admin(Port());
    ASSERT_EQ(CAdminClient::Status(admin.LogOn("", LocalPassword())), 0);
    struct Row {
        int16_t type;
        uint8_t status;
        const char* text;
    };
    const Row rows[] = {
        {kMsgTypeHandshake, 0, ""},
        {kMsgTypeServerOSType, 0, ""},
        {kMsgTypeAdminServerStartupStatus, 0, ""},
        {kMsgTypeAdminUserWithNoPassword, 0, ""},
        // A project session's request; a web page without its working copy.
        {kMsgTypeCancelEditNBDbOptions, 16, kUnhandledRequestText},
        {302, 7, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        std::unique_ptr<CNBRequest> answer = admin.AskType(row.type);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetType(), row.type);
        EXPECT_EQ(CAdminClient::Status(answer), row.status);
        EXPECT_EQ(answer->HasFlag(kMsgFlagError), row.status != 0);
        if (*row.text != '\0') {
            EXPECT_EQ(CAdminClient::Text(answer), row.text);
        }
    }
    // The analysis report is not offered.
    CNBAdminRunAnalyzeReportHTMLRequest analyze;
    std::unique_ptr<CNBRequest> report = admin.Ask(analyze);
    EXPECT_EQ(CAdminClient::Status(report), 15);
    EXPECT_NE(dynamic_cast<CNBAdminRunAnalyzeReportHTMLResponse*>(report.get()), nullptr);
    std::unique_ptr<CNBRequest> platform = admin.AskType(kMsgTypeServerOSType);
    auto* os = dynamic_cast<CNBRequestServerOSTypeResp*>(platform.get());
    ASSERT_NE(os, nullptr);
    EXPECT_EQ(os->m_nValue, 4);
    // A disconnect ends the connection and the session, unanswered.
    CNBRequestDisconnect disconnect;
    EXPECT_EQ(admin.Ask(disconnect), nullptr);
    CAdminClient next(Port());
    EXPECT_EQ(CAdminClient::Status(next.LogOn("", LocalPassword())), 0);
    EXPECT_EQ(next.LogOff(), 0);
}

TEST_F(AdminSessionEndToEndTest, NamedAdministratorsAreTheListedGlobalUsers) {
    const std::string password = s_pServers->GetAdminPassword();
    ASSERT_FALSE(password.empty());
    SetAdministrators(nullptr);
    {
        // Nobody is an administrator yet.
        CAdminClient admin(Port());
        EXPECT_EQ(CAdminClient::Status(admin.LogOn("Administrator", password)), 128);
    }
    SetAdministrators("Administrator");
    {
        CAdminClient admin(Port());
        EXPECT_EQ(CAdminClient::Status(admin.LogOn("nobody", password)), 3);
        // Listed here, refused by the account server.
        EXPECT_EQ(CAdminClient::Status(admin.LogOn("Administrator", "wrong")), 4);
        EXPECT_EQ(CAdminClient::Status(admin.AskType(kMsgTypeHandshake)), 17);
        std::unique_ptr<CNBRequest> answer = admin.LogOn("Administrator", password);
        ASSERT_EQ(CAdminClient::Status(answer), 0) << CAdminClient::Text(answer);
        auto* logon = dynamic_cast<CNBRequestAdminLogonResp*>(answer.get());
        ASSERT_NE(logon, nullptr);
        EXPECT_FALSE(logon->m_bLocalAdministrator);
        EXPECT_EQ(CAdminClient::Status(admin.AskType(kMsgTypeAdminIsSuperUser)), 0);
        EXPECT_EQ(admin.LogOff(), 0);
    }
    // A kept list and a fresh one show the same administrator; the fresh
    // one is the response's own.
    CAdminClient admin(Port());
    ASSERT_EQ(CAdminClient::Status(admin.LogOn("", LocalPassword())), 0);
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        CNBRequestUserList list;
        list.m_bKeepForEditing = keep;
        std::unique_ptr<CNBRequest> answer = admin.Ask(list);
        auto* lists = dynamic_cast<CNBRequestUserListResp*>(answer.get());
        ASSERT_NE(lists, nullptr);
        ASSERT_NE(lists->GetAdministrators(), nullptr);
        ASSERT_EQ(lists->GetAdministrators()->GetCount(), 1u);
        EXPECT_STREQ(lists->GetAdministrators()->GetUserAt(1)->GetLoginName().GetText(),
                     "Administrator");
        ArrayIndexT index = 0;
        EXPECT_EQ(lists->GetOthers()->FindUserByLoginNameAndIndex("Administrator", index), nullptr);
        // The lists go out in client form: no stored password leaves the server.
        EXPECT_STRNE(lists->GetAdministrators()->GetUserAt(1)->GetPassword().GetText(),
                     password.c_str());
    }
    // Empty pieces and 0 are skipped; an unknown id stops the move with 12,
    // the ids before it staying moved.
    CNBRequestUserList kept;
    kept.m_bKeepForEditing = true;
    std::unique_ptr<CNBRequest> answer = admin.Ask(kept);
    auto* lists = dynamic_cast<CNBRequestUserListResp*>(answer.get());
    ASSERT_NE(lists, nullptr);
    const int32_t id = lists->GetAdministrators()->GetUserAt(1)->GetRecordID();
    CNBRequestAddRemoveAdminUsers remove;
    remove.m_bRemove = true;
    remove.m_strIds = (",0," + std::to_string(id) + "x,999999").c_str();
    EXPECT_EQ(CAdminClient::Status(admin.Ask(remove)), 12);
    answer = admin.Ask(kept);
    lists = dynamic_cast<CNBRequestUserListResp*>(answer.get());
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(lists->GetAdministrators()->GetCount(), 0u);
    ArrayIndexT index = 0;
    EXPECT_NE(lists->GetOthers()->FindUserByLoginNameAndIndex("Administrator", index), nullptr);
    // Cancel drops the kept lists: a move then has nothing to work on.
    CNBRequestSaveCancelAdminUsers cancel;
    cancel.m_bCancel = true;
    EXPECT_EQ(CAdminClient::Status(admin.Ask(cancel)), 0);
    CNBRequestAddRemoveAdminUsers move;
    move.m_strIds = "1";
    EXPECT_EQ(CAdminClient::Status(admin.Ask(move)), 7);
    EXPECT_EQ(admin.LogOff(), 0);
}

// Its own servers: it changes the account server's Administrator password,
// which the shared suite's cases log on with.
class AdminPasswordChangeEndToEndTest : public AdminSessionSuite {};

TEST_F(AdminPasswordChangeEndToEndTest, NamedAdministratorChangesItsPasswordAtTheAccountServer) {
    const std::string password = s_pServers->GetAdminPassword();
    SetAdministrators("Administrator");
    const std::string changed = "Changed-" + password;
    {
        CAdminClient admin(Port());
        ASSERT_EQ(CAdminClient::Status(admin.LogOn("Administrator", password)), 0);
        CNBRequestAdminUserChangePassword same;
        same.m_strNewPassword = password.c_str();
        std::unique_ptr<CNBRequest> answer = admin.Ask(same);
        EXPECT_EQ(CAdminClient::Status(answer), 148);
        EXPECT_NE(CAdminClient::Text(answer).find("cannot be reused"), std::string::npos);
        CNBRequestAdminUserChangePassword change;
        change.m_strNewPassword = changed.c_str();
        answer = admin.Ask(change);
        EXPECT_EQ(CAdminClient::Status(answer), 0) << CAdminClient::Text(answer);
        EXPECT_NE(dynamic_cast<CNBRequestAdminUserChangePasswordResp*>(answer.get()), nullptr);
        EXPECT_EQ(admin.LogOff(), 0);
    }
    CAdminClient admin(Port());
    EXPECT_EQ(CAdminClient::Status(admin.LogOn("Administrator", password)), 4);
    EXPECT_EQ(CAdminClient::Status(admin.LogOn("Administrator", changed)), 0);
    EXPECT_EQ(admin.LogOff(), 0);
    EXPECT_EQ(s_pServers->ServerOutput().find(changed), std::string::npos);
}

}  // namespace nb_admin_session_end_to_end_test
