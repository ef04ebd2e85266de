// The options sheet of the administration session over loopback, on both
// servers as make run starts them: what 144 and 87 show, that no stored
// password leaves the server, the save round trip with a registry that
// cannot be written, and the trial connection to the real account server.
// Each case leaves the options and the registry as it found them.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "messages/admin/server_options_messages.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_options.h"
#include "tests/server/admin_client.h"

namespace nb_admin_options_end_to_end_test {

using namespace nb_admin_client;
using AdminSessionEndToEndTest = AdminSessionSuite;

// The answer changes owner here and comes back under its expected type. An answer of another type
// gives null, so callers check the pointer with ASSERT_NE before they read a field.
template <class T>
std::unique_ptr<T> AnswerAs(std::unique_ptr<CNBRequest> answer) {
    return std::unique_ptr<T>(dynamic_cast<T*>(answer.release()));
}

// Loading does more than read: it opens the edit that UpdateSheet changes and that a save or
// cancel request ends. A case that calls this has to finish with one of the two.
std::unique_ptr<CNBRequestAdminLoadEditServerDbOptionsResp> LoadSheet(CAdminClient& admin) {
    CNBRequestAdminLoadEditServerDbOptions load;
    return AnswerAs<CNBRequestAdminLoadEditServerDbOptionsResp>(admin.Ask(load));
}

// Sends one page of the sheet as pairs of option code and text. The values go into the open edit
// and reach the registry only with the save request that follows. Only the status comes back, so a
// caller that needs the answer's text has to send the request itself.
uint8_t UpdateSheet(CAdminClient& admin, int32_t page,
                    const std::vector<std::pair<int32_t, std::string>>& values) {
    CNBRequestAdminUpdateEditServerDbOptions update;
    update.m_nPage = page;
    for (const auto& [code, text] : values) {
        update.AddValue(code, text.c_str());
    }
    return CAdminClient::Status(admin.Ask(update));
}

// A file that cannot be opened gives an empty string and no error, so a caller must check the
// content before relying on it.
std::string ReadFile(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

TEST_F(AdminSessionEndToEndTest, OptionsSheetShowsTheRebootValuesAndThePlatform) {
    CAdminClient admin(Port());
    // The empty user name logs on the local administrator, which the sheet confirms further down
    // with m_bLocalAdministrator.
    ASSERT_EQ(CAdminClient::Status(admin.LogOn("", LocalPassword())), 0);
    auto sheet = LoadSheet(admin);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->GetStatus(), 0) << sheet->GetMessageText().GetText();
    // The run helper sets the Reboot values to the ports it chose.
    EXPECT_EQ(static_cast<uint16_t>(sheet->m_nServerPort), Port());
    // The cast above brings a port into the range 0 to 65535. Port 40000 held as a signed 16-bit
    // value reads -25536 and would not equal Port() without it.
    EXPECT_EQ(sheet->m_strAccountServerAddress, "127.0.0.1");
    EXPECT_NE(sheet->m_nAccountServerPort, 0);
    EXPECT_EQ(sheet->m_nServerPlatform, 4);
    EXPECT_EQ(sheet->m_nEventLogKind, 2);
    EXPECT_TRUE(sheet->m_bLocalAdministrator);
    // The server's options do not select MAPI.
    EXPECT_EQ(sheet->m_nMapiStatus, kMapiNotUsed);
    EXPECT_EQ(sheet->m_logLevels.GetCount(), 6);
    // The cancel ends the edit, so the save right after it finds nothing to save and is answered
    // 7.
    EXPECT_EQ(CAdminClient::Status(admin.AskType(kMsgTypeAdminCancelEditServerDbOptions)), 0);
    EXPECT_EQ(CAdminClient::Status(admin.AskType(kMsgTypeAdminSaveEditServerDbOptions)), 7);

    // This request needs no open edit: it is asked after the cancel and must still show the same
    // platform, log kind and port as the sheet did.
    auto options = AnswerAs<CNBRequestServerDbOptionsResp>(admin.AskType(kMsgTypeServerDbOptions));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetStatus(), 0);
    EXPECT_EQ(options->m_nServerPlatform, 4);
    EXPECT_EQ(options->m_nEventLogKind, 2);
    EXPECT_EQ(static_cast<uint16_t>(options->m_nServerPort), Port());
    EXPECT_EQ(options->m_nextLocation.m_nType, options->m_currentLocation.m_nType);
    EXPECT_EQ(admin.LogOff(), 0);
}

TEST_F(AdminSessionEndToEndTest, NoStoredPasswordLeavesInTheOptionsAnswers) {
    // Each secret has its own prefix, so a hit in the output or the log names the password that
    // got out. With a local password of "abc" the search is for "smtp-abc", which a plain "abc"
    // elsewhere does not match.
    const std::string smtp = "smtp-" + LocalPassword();
    const std::string mapi = "mapi-" + LocalPassword();
    const std::string rdbms = "rdbms-" + LocalPassword();
    CAdminClient admin(Port());
    ASSERT_EQ(CAdminClient::Status(admin.LogOn("", LocalPassword())), 0);
    auto before = AnswerAs<CNBRequestServerDbOptionsResp>(admin.AskType(kMsgTypeServerDbOptions));
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(before->m_options);
    // What this case sets it can take back: none of it is set yet.
    ASSERT_TRUE(before->m_options->m_strSmtpPassword.IsEmpty());
    ASSERT_TRUE(before->m_options->m_strMapiPassword.IsEmpty());
    ASSERT_EQ(before->m_connections.GetCount(), 0u);
    // withConnection false: the connections 87 shows go back deleted.
    std::unique_ptr<CNBRequestServerDbOptionsResp> old;
    // The save carries a whole set of options, not a difference. It therefore starts from a copy
    // of what the server first answered, replaces the two mail passwords, and repeats the ports,
    // the address and the next location so that they stay as they were.
    const auto saveAll = [&](const char* smtpPassword, const char* mapiPassword,
                             bool withConnection) {
        CNBRequestSaveServerDbOptions save;
        CServerDbOptions& sent = save.m_options.Make();
        before->m_options->CopyTo(sent);
        sent.m_strSmtpPassword = smtpPassword;
        sent.m_strMapiPassword = mapiPassword;
        save.m_nServerPort = before->m_nServerPort;
        save.m_nAccountServerPort = before->m_nAccountServerPort;
        save.m_strAccountServerAddress = before->m_strAccountServerAddress;
        before->m_nextLocation.CopyTo(save.m_nextLocation);
        if (withConnection) {
            auto* connection = new CNBDbRDBMSConnection;
            connection->m_strDataSource = "e2e-projects";
            connection->m_strUserName = "nb";
            connection->m_strPassword = rdbms.c_str();
            save.m_connections.AddItem(connection);
        } else if (old != nullptr) {
            // These lists count from 1, so the last valid index is GetCount() itself.
            for (ArrayIndexT i = 1; i <= old->m_connections.GetCount(); ++i) {
                auto* gone = new CNBDbRDBMSConnection;
                // Copying the answered record marks the server's own connection as deleted. One
                // built afresh would be a new connection beside it.
                gone->CopyFrom(*old->m_connections.GetConnectionAt(i));
                gone->SetDeleted(true);
                save.m_connections.AddItem(gone);
            }
        }
        std::unique_ptr<CNBRequest> answer = admin.Ask(save);
        return CAdminClient::Status(answer);
    };
    ASSERT_EQ(saveAll(smtp.c_str(), mapi.c_str(), true), 0) << s_pServers->ServerOutput();

    // Used for both answers that carry options. An ASSERT in a lambda leaves only the lambda, so
    // the case goes on after a wrong connection count; the count is checked before the first
    // connection is read.
    const auto expectHidden = [&](const CServerDbOptions& options,
                                  const CNBDbRDBMSConnectionList& connections,
                                  const CServerDbLocation& location) {
        // A password that is not set may be empty, and a set one must show the placeholder.
        // Nothing else passes.
        for (const CNBString* secret :
             {&options.m_strSmtpPassword, &options.m_strMapiPassword,
              &options.m_strAccountServerPassword, &options.m_strLocalAdminPassword}) {
            EXPECT_TRUE(secret->IsEmpty() || secret->Equals(PasswordPlaceholder))
                << secret->GetText();
        }
        // These two are known to be set: the SMTP password was just saved and the local one was
        // used to log on. Empty is therefore not accepted here. The literal also pins the
        // placeholder's own text.
        EXPECT_EQ(options.m_strSmtpPassword, "********");
        EXPECT_EQ(options.m_strLocalAdminPassword, "********");
        ASSERT_EQ(connections.GetCount(), 1u);
        EXPECT_EQ(connections.GetConnectionAt(1)->m_strPassword, "********");
        EXPECT_TRUE(location.m_strPassword.IsEmpty() ||
                    location.m_strPassword.Equals(PasswordPlaceholder));
    };
    old = AnswerAs<CNBRequestServerDbOptionsResp>(admin.AskType(kMsgTypeServerDbOptions));
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(old->m_options);
    expectHidden(*old->m_options.Get(), old->m_connections, old->m_nextLocation);
    EXPECT_TRUE(old->m_currentLocation.m_strPassword.IsEmpty());
    auto sheet = LoadSheet(admin);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->m_options);
    expectHidden(*sheet->m_options.Get(), sheet->m_connections, sheet->m_nextLocation);
    // The sheet was loaded only to be looked at, so its edit is given up unchanged.
    EXPECT_EQ(CAdminClient::Status(admin.AskType(kMsgTypeAdminCancelEditServerDbOptions)), 0);

    // Back as it was: no mail passwords, no connection.
    ASSERT_EQ(saveAll(before->m_options->m_strSmtpPassword.GetText(),
                      before->m_options->m_strMapiPassword.GetText(), false),
              0);
    auto after = AnswerAs<CNBRequestServerDbOptionsResp>(admin.AskType(kMsgTypeServerDbOptions));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->m_connections.GetCount(), before->m_connections.GetCount());
    EXPECT_EQ(admin.LogOff(), 0);
    // Searched after the log off, so that the whole session, including the restoring save, is
    // covered.
    for (const std::string& secret : {smtp, mapi, rdbms}) {
        EXPECT_EQ(s_pServers->ServerOutput().find(secret), std::string::npos) << secret;
        EXPECT_EQ(s_pServers->Log().find(secret), std::string::npos) << secret;
    }
}

TEST_F(AdminSessionEndToEndTest, SaveAfterAFailedRegistryWriteNeedsNoReload) {
    CAdminClient admin(Port());
    ASSERT_EQ(CAdminClient::Status(admin.LogOn("", LocalPassword())), 0);
    auto sheet = LoadSheet(admin);
    ASSERT_NE(sheet, nullptr);
    // The cast comes before the conversion to text, since a port held as a negative number would
    // otherwise be sent with a minus sign.
    const std::string keyholmPort =
        std::to_string(static_cast<uint16_t>(sheet->m_nAccountServerPort));
    // The same values again, so that the servers keep theirs.
    ASSERT_EQ(UpdateSheet(admin, 1,
                          {{kServerOptionCodePort, std::to_string(Port())},
                           {kServerOptionCodeAccountServerPort, keyholmPort},
                           {kServerOptionCodeAccountServerAddress, "127.0.0.1"}}),
              0);
    // A damaged registry file is neither read nor written over.
    const std::string hive = s_pServers->Home().Path("registry/machine.reg");
    const std::string kept = ReadFile(hive);
    // This also guards the restore below. Had the read failed, kept would be empty, and writing it
    // back would wipe the registry file for the cases that follow.
    ASSERT_NE(kept.find("RebootServerPort"), std::string::npos);
    // The temporary stream closes at the end of the statement, so the damaged content is in the
    // file before the save is asked for.
    std::ofstream(hive, std::ios::trunc) << "not a hive\n";
    std::unique_ptr<CNBRequest> answer = admin.AskType(kMsgTypeAdminSaveEditServerDbOptions);
    // Put back before anything is checked, so that no failed expectation can leave the damaged
    // file behind.
    std::ofstream(hive, std::ios::trunc) << kept;
    EXPECT_EQ(CAdminClient::Status(answer), 26) << CAdminClient::Text(answer);
    EXPECT_FALSE(CAdminClient::Text(answer).empty());

    // No load and no update come before this save. It can only succeed if the refused one left the
    // edit and its values in place.
    answer = admin.AskType(kMsgTypeAdminSaveEditServerDbOptions);
    EXPECT_EQ(CAdminClient::Status(answer), 0) << CAdminClient::Text(answer);
    // The edit has ended.
    EXPECT_EQ(CAdminClient::Status(admin.AskType(kMsgTypeAdminSaveEditServerDbOptions)), 7);
    const std::string written = ReadFile(hive);
    // The port is looked for as decimal text, in the form in which it was sent.
    EXPECT_NE(written.find("RebootKeyholmPort"), std::string::npos);
    EXPECT_NE(written.find(keyholmPort), std::string::npos);
    EXPECT_EQ(admin.LogOff(), 0);
}

TEST_F(AdminSessionEndToEndTest, TrialConnectionWithAWrongPasswordIsRefusedAndLogged) {
    CAdminClient admin(Port());
    ASSERT_EQ(CAdminClient::Status(admin.LogOn("", LocalPassword())), 0);
    auto sheet = LoadSheet(admin);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->m_options);
    // Both boxes are remembered before the first change, because the logging page is saved twice
    // and the second save has to put them back.
    const bool warned = sheet->m_options->m_bWarnIfNotService;
    const bool written = sheet->m_options->m_bWriteAllToStartupLog;
    // Every log line goes to the start-up log too while the case runs.
    const auto logPage = [&](bool all) {
        std::vector<std::pair<int32_t, std::string>> boxes;
        if (all) {
            boxes.emplace_back(NBWireOrderCode("SLOG"), "1");
        }
        if (warned) {
            boxes.emplace_back(NBWireOrderCode("SWRN"), "1");
        }
        return UpdateSheet(admin, kServerOptionsPageLogging, boxes);
    };
    ASSERT_EQ(logPage(true), 0);
    ASSERT_EQ(CAdminClient::Status(admin.AskType(kMsgTypeAdminSaveEditServerDbOptions)), 0);

    // The save ended the first edit. This load opens the one that the restore at the end needs,
    // and gives the account server's port for the trial.
    sheet = LoadSheet(admin);
    ASSERT_NE(sheet, nullptr);
    CNBRequestAdminTestConnection test;
    test.m_strAddress = "127.0.0.1";
    test.m_nPort = sheet->m_nAccountServerPort;
    test.m_strConnectionPassword = "not-the-connection-password";
    std::unique_ptr<CNBRequest> answer = admin.Ask(test);
    // The account server answers 4, which would read as a wrong
    // administrator password in the program.
    EXPECT_EQ(CAdminClient::Status(answer), 16);
    // The status alone does not tell this refusal from others, since 16 also answers a project
    // that exists already. The text does.
    EXPECT_EQ(CAdminClient::Text(answer), "The specified connection password is incorrect.");
    // 219 belongs to the sheet: the edit stays open for the restore.
    ASSERT_EQ(logPage(written), 0);
    ASSERT_EQ(CAdminClient::Status(admin.AskType(kMsgTypeAdminSaveEditServerDbOptions)), 0);
    EXPECT_EQ(admin.LogOff(), 0);
    const std::string log = s_pServers->Log();
    // The search text runs over line ends and indents, so it also pins that the details follow the
    // message directly and in this order.
    EXPECT_NE(log.find("Nimbra Pro server could not establish a test connection with the "
                       "keyholm.\n    DbDir=Server Database\n    UserName=su"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("not-the-connection-password"), std::string::npos);
    EXPECT_EQ(s_pServers->ServerOutput().find("not-the-connection-password"), std::string::npos);
}

}  // namespace nb_admin_options_end_to_end_test
