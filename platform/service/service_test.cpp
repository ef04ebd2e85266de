// The service stand-ins against the real file system and a real datagram
// socket.

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/service/event_log.h"
#include "platform/service/service_notify.h"
#include "platform/service/unit_file.h"
#include "tests/support/temp_folder.h"

// Kinds 0, 7 and 9 must give LOG_INFO just as kind 5 does, which covers values on both sides of 1
// to 5.
TEST(NBSyslogPriorityTest, KindsMapToPriorities) {
    const struct {
        int32_t kind;
        int priority;
    } cases[] = {{1, LOG_CRIT}, {2, LOG_ERR},  {3, LOG_WARNING}, {4, LOG_NOTICE},
                 {5, LOG_INFO}, {7, LOG_INFO}, {0, LOG_INFO},    {9, LOG_INFO}};
    for (const auto& c : cases) {
        EXPECT_EQ(NBSyslogPriorityOfKind(c.kind), c.priority) << c.kind;
    }
}

TEST(NBServiceUnitTest, InstallKeepsAnExistingUnitAndRemoveDeletesIt) {
    NBTempFolder folder;
    // Redirects NBServiceUnitFolder into the temporary folder, so the test touches neither
    // /etc/systemd/system nor the home of the user who runs it.
    NBScopedEnv unitDir("NIMBRA_UNIT_DIR", folder.Path("units"));
    SNBServiceUnit unit{"NimbraSrv", "Nimbra Pro Server", "/opt/nimbra/nimbra-server",
                        "/var/lib/nimbra", 90};
    std::string error;
    ASSERT_TRUE(NBInstallServiceUnit(unit, error)) << error;
    const std::string path = folder.Path("units/NimbraSrv.service");
    const std::string text = ReadWholeFile(path);
    EXPECT_NE(text.find("Type=notify\n"), std::string::npos);
    EXPECT_NE(text.find("ExecStart=/opt/nimbra/nimbra-server\n"), std::string::npos);
    EXPECT_NE(text.find("Environment=\"NIMBRA_HOME=/var/lib/nimbra\"\n"), std::string::npos);
    EXPECT_NE(text.find("TimeoutStopSec=90\n"), std::string::npos);

    // The name, and so the path, stays the same: the second install finds the file and returns
    // true without writing, which the unchanged text proves. A changed program reaches the disk
    // only after the old unit is removed.
    unit.m_strProgram = "/elsewhere";
    ASSERT_TRUE(NBInstallServiceUnit(unit, error));
    EXPECT_EQ(ReadWholeFile(path), text);

    ASSERT_TRUE(NBRemoveServiceUnit("NimbraSrv", error)) << error;
    EXPECT_FALSE(PathExists(path));
    EXPECT_FALSE(NBRemoveServiceUnit("NimbraSrv", error));
    EXPECT_NE(error.find("Unable to remove the unit file"), std::string::npos);
}

TEST(NBServiceNotifyTest, StatesArriveAsDatagrams) {
    NBTempFolder folder;
    const std::string path = folder.Path("notify");
    const int receiver = socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_GE(receiver, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // The receiver has to be bound before the send, as the path must name a live socket. The
    // kernel queues the datagram, so one thread can send first and receive afterwards.
    ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    {
        NBScopedEnv notify("NOTIFY_SOCKET", path);
        EXPECT_TRUE(NBIsUnderServiceManager());
        EXPECT_TRUE(NBNotifyServiceManager("READY=1"));
        char buffer[64] = {};
        // "READY=1" is 7 bytes and comes without a terminator; the zero-filled buffer and the byte
        // held back end the string for the comparison below.
        EXPECT_EQ(recv(receiver, buffer, sizeof buffer - 1, 0), 7);
        EXPECT_STREQ(buffer, "READY=1");
    }
    {
        NBScopedEnv none("NOTIFY_SOCKET", std::nullopt);
        EXPECT_FALSE(NBIsUnderServiceManager());
        EXPECT_FALSE(NBNotifyServiceManager("READY=1"));
    }
    close(receiver);
}
