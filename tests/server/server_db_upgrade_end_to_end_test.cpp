// The issue server started on a home whose server database is an old 6.0
// one: it upgrades the database in place at start-up, says so in its log,
// keeps what the old database held and serves a logon; with automatic
// project upgrades on, an old 6.0 project in its list is upgraded too.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/registry/program_keys.h"
#include "platform/codebase/nbcb.h"
#include "platform/registry/key_store.h"
#include "tests/fixtures/legacy/old_server_db_fixture.h"
#include "tests/fixtures/legacy/ver60_project_fixture.h"
#include "tests/server/message_log_reader.h"
#include "tests/server/record_road_client.h"
#include "tests/support/run_helper_servers.h"

namespace nb_server_db_upgrade_end_to_end_test {

namespace fs = std::filesystem;
using nb_legacy_fixture::OldServerDb;

// The live rows of a native table, the named columns of each, trimmed.
std::vector<std::vector<std::string>> ReadRows(const std::string& file,
                                               const std::vector<const char*>& columns) {
    nbcb::Code4 c4;
    nbcb::code4initLow(&c4, nbcb::kInterfaceVersion);
    c4.m_bReadOnly = true;
    c4.m_nAccessMode = nbcb::kAccessDenyNone;
    std::vector<std::vector<std::string>> rows;
    if (nbcb::DATA4* data = nbcb::d4open(&c4, file.c_str())) {
        std::vector<std::unique_ptr<nbcb::Field4>> fields;
        for (const char* column : columns) {
            fields.push_back(std::make_unique<nbcb::Field4>(data, column));
        }
        auto text = [](nbcb::Field4& field) {
            std::string value(field.Ptr(), field.Len());
            const size_t first = value.find_first_not_of(' ');
            return first == std::string::npos
                       ? std::string()
                       : value.substr(first, value.find_last_not_of(' ') + 1 - first);
        };
        for (int32_t rc = nbcb::d4top(data); rc == nbcb::kOk; rc = nbcb::d4skip(data, 1)) {
            if (!nbcb::d4deleted(data)) {
                std::vector<std::string> row;
                for (auto& field : fields) {
                    row.push_back(text(*field));
                }
                rows.push_back(std::move(row));
            }
        }
        nbcb::d4close(data);
    }
    nbcb::code4initUndo(&c4);
    return rows;
}

// The project rows of the current NBDBS: id, name, path.
std::vector<std::vector<std::string>> ReadProjectRows(const std::string& folder) {
    return ReadRows(folder + "/NBDBS.NBT", {"idRecord", "DbDesc", "DbPath"});
}

// Makes the home's server database an old 6.0 one holding the projects it
// listed (and the extra rows given), a log row and a queued message.
void WriteOldServerDbOver(const std::string& serverDb,
                          const std::vector<std::vector<std::string>>& extraProjects) {
    OldServerDb old;
    for (const std::vector<std::string>& row : ReadProjectRows(serverDb)) {
        old.projects.push_back({{row[0], row[1], row[2], row[0], "T", "T", "T", "F", "F"}});
    }
    for (const std::vector<std::string>& row : extraProjects) {
        old.projects.push_back({row});
    }
    old.log.push_back({{"1", "20240102 10:00:00", "5", "a line from the old server", "0", "", ""}});
    old.mail.push_back({{"1", "20240105 09:00:00", "a@example.com", "Ann", "Old queued mail",
                         "text", "F", "", "0", "F"}});
    old.recipients.push_back({{"1", "1", "Rae", "rae@example.com", "1", "1", "F"}});
    // The server users' own files stay, as the upgrade copies them.
    old.missingTables = {"SERVUSER"};
    for (const char* name : {"MAILMSG", "MAILRECP", "MSGLOG", "NBDBS", "OWNERLCK", "RDBMSCNCTS",
                             "SERVERID", "SERVOPTN"}) {
        for (const char* extension : {".NBT", ".NBI", ".FPT"}) {
            fs::remove(serverDb + name + extension);
        }
    }
    fs::remove_all(serverDb + "Log");
    nb_legacy_fixture::WriteOldServerDb(serverDb, old);
}

TEST(ServerDbUpgradeEndToEnd, AnOldServerDatabaseIsUpgradedAtStartUpAndServes) {
    NBRunHelperServers servers;
    servers.Start();
    ASSERT_TRUE(servers.IsRunning()) << servers.Output() << servers.Log();
    servers.Stop();

    // The same home with its server tables in the 6.0 form.
    const std::string serverDb = servers.Home().Path("NBServDb") + "/";
    ASSERT_FALSE(ReadProjectRows(serverDb).empty());
    WriteOldServerDbOver(serverDb, {});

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

// A 6.0 project: a two-state workflow and one issue.
nb_legacy_fixture::Ver60Project SmallVer60Project() {
    nb_legacy_fixture::Ver60Project p;
    nb_legacy_fixture::AddTwoStateWorkflow(p);
    // idRecord dateCreate idCreateBy dateModify idModifyBy DefectNum Summary Status
    // InitStatus idType idProduct Reference idEnterBy idDisposit idPriority idCompon
    // idSeverity dateEnter AddLocat Workaround idTicket Notify
    p.Rows("DEFECTS").push_back({{"10",
                                  "20240102 10:00:00",
                                  "0",
                                  "20240103 11:00:00",
                                  "0",
                                  "7",
                                  "Crash on save from 6.0",
                                  "1",
                                  "1",
                                  "0",
                                  "0",
                                  "REF-1",
                                  "0",
                                  "0",
                                  "0",
                                  "0",
                                  "0",
                                  "20240102 00:00:00",
                                  "1",
                                  "",
                                  "0",
                                  ""}});
    return p;
}

bool ReadsVersion(const std::string& projectDir, const char* version) {
    const auto rows = ReadRows(projectDir + "OWNERLCK.NBT", {"DbVersion"});
    return !rows.empty() && rows[0][0] == version;
}

TEST(ServerDbUpgradeEndToEnd, AnOldProjectInTheListIsUpgradedAtStartUpWhenAsked) {
    NBRunHelperServers servers;
    servers.Start();
    ASSERT_TRUE(servers.IsRunning()) << servers.Output() << servers.Log();
    servers.Stop();

    // An old 6.0 server database listing an old 6.0 project beside the
    // default one, and automatic project upgrades asked for.
    const std::string serverDb = servers.Home().Path("NBServDb") + "/";
    const std::string projectDir = serverDb + "NBDbs/Old60/";
    fs::create_directories(projectDir);
    nb_legacy_fixture::WriteVer60Project(projectDir, SmallVer60Project());
    WriteOldServerDbOver(serverDb, {{"2", "Old 6.0", "Old60", "2", "T", "T", "T", "F", "F"}});
    CNBKeyStore store(NBRegHive::kMachine, servers.Home().Path("registry"));
    ASSERT_TRUE(store.SetValue(GetProgramKeyPath(NBProgram::kIssueServer), "AutoProjectUpgrade",
                               CNBRegValue::Text("1")));

    servers.Restart();
    ASSERT_TRUE(servers.IsRunning()) << servers.Output() << servers.Log();
    // The run works in the background: the project holds the current
    // version once its upgrade has moved the old files aside.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!(fs::exists(projectDir + "old/OWNERLCK.NBT") && ReadsVersion(projectDir, "7.0")) &&
           std::chrono::steady_clock::now() < bound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    servers.Stop();
    ASSERT_TRUE(ReadsVersion(projectDir, "7.0")) << servers.Log();
    const auto issues = ReadRows(projectDir + "DEFECTS.NBT", {"DefectNum", "Summary"});
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0][0], "7");
    EXPECT_EQ(issues[0][1], "Crash on save from 6.0");
    // A finished run turns the automatic upgrade off.
    CNBKeyStore after(NBRegHive::kMachine, servers.Home().Path("registry"));
    CNBRegValue value;
    ASSERT_TRUE(
        after.GetValue(GetProgramKeyPath(NBProgram::kIssueServer), "AutoProjectUpgrade", value));
    EXPECT_STREQ(value.m_strData.c_str(), "0");
}

}  // namespace nb_server_db_upgrade_end_to_end_test
