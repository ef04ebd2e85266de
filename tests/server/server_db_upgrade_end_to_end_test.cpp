// The issue server started on a home whose server database is an old 6.0
// one: it upgrades the database in place at start-up, says so in its log,
// keeps what the old database held and serves a logon.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/codebase/nbcb.h"
#include "tests/fixtures/legacy/old_server_db_fixture.h"
#include "tests/server/message_log_reader.h"
#include "tests/server/record_road_client.h"
#include "tests/support/run_helper_servers.h"

namespace nb_server_db_upgrade_end_to_end_test {

namespace fs = std::filesystem;
using nb_legacy_fixture::OldServerDb;

// The project rows of the current NBDBS: id, name, path.
std::vector<std::vector<std::string>> ReadProjectRows(const std::string& folder) {
    nbcb::Code4 c4;
    nbcb::code4initLow(&c4, nbcb::kInterfaceVersion);
    c4.m_bReadOnly = true;
    c4.m_nAccessMode = nbcb::kAccessDenyNone;
    std::vector<std::vector<std::string>> rows;
    if (nbcb::DATA4* data = nbcb::d4open(&c4, (folder + "/NBDBS.NBT").c_str())) {
        nbcb::Field4 id(data, "idRecord");
        nbcb::Field4 name(data, "DbDesc");
        nbcb::Field4 path(data, "DbPath");
        auto text = [](nbcb::Field4& field) {
            std::string value(field.Ptr(), field.Len());
            const size_t first = value.find_first_not_of(' ');
            return first == std::string::npos
                       ? std::string()
                       : value.substr(first, value.find_last_not_of(' ') + 1 - first);
        };
        for (int32_t rc = nbcb::d4top(data); rc == nbcb::kOk; rc = nbcb::d4skip(data, 1)) {
            if (!nbcb::d4deleted(data)) {
                rows.push_back({text(id), text(name), text(path)});
            }
        }
        nbcb::d4close(data);
    }
    nbcb::code4initUndo(&c4);
    return rows;
}

TEST(ServerDbUpgradeEndToEnd, AnOldServerDatabaseIsUpgradedAtStartUpAndServes) {
    NBRunHelperServers servers;
    servers.Start();
    ASSERT_TRUE(servers.IsRunning()) << servers.Output() << servers.Log();
    servers.Stop();

    // The same home with its server tables in the 6.0 form: the project
    // list as it was, a log row and a queued message; the server users' own
    // files stay, as the upgrade copies them.
    const std::string serverDb = servers.Home().Path("NBServDb") + "/";
    OldServerDb old;
    for (const std::vector<std::string>& row : ReadProjectRows(serverDb)) {
        old.projects.push_back({{row[0], row[1], row[2], row[0], "T", "T", "T", "F", "F"}});
    }
    ASSERT_FALSE(old.projects.empty());
    old.log.push_back({{"1", "20240102 10:00:00", "5", "a line from the old server", "0", "", ""}});
    old.mail.push_back({{"1", "20240105 09:00:00", "a@example.com", "Ann", "Old queued mail",
                         "text", "F", "", "0", "F"}});
    old.recipients.push_back({{"1", "1", "Rae", "rae@example.com", "1", "1", "F"}});
    old.missingTables = {"SERVUSER"};
    for (const char* name : {"MAILMSG", "MAILRECP", "MSGLOG", "NBDBS", "OWNERLCK", "RDBMSCNCTS",
                             "SERVERID", "SERVOPTN"}) {
        for (const char* extension : {".NBT", ".NBI", ".FPT"}) {
            fs::remove(serverDb + name + extension);
        }
    }
    fs::remove_all(serverDb + "Log");
    nb_legacy_fixture::WriteOldServerDb(serverDb, old);

    servers.Restart();
    ASSERT_TRUE(servers.IsRunning()) << servers.Output() << servers.Log();
    EXPECT_NE(servers.Log().find("The server database was successfully upgraded and initialized."),
              std::string::npos)
        << servers.Log();
    nb_record_road_client::CClient client;
    ASSERT_TRUE(client.ConnectAndLogOn(servers.GetIssueServerPort(), "Administrator",
                                       servers.GetAdminPassword()))
        << client.Failure();
    EXPECT_TRUE(client.LogOff()) << client.Failure();
    servers.Stop();
    EXPECT_TRUE(fs::exists(serverDb + "old/MSGLOG.NBT"));
    EXPECT_EQ(NBCountRowsWith(NBReadMessageLog(serverDb), "a line from the old server"), 1u);
}

}  // namespace nb_server_db_upgrade_end_to_end_test
