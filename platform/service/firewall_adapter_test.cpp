// The firewall adapter leaves the host as it is and says so in the log.

#include "platform/service/firewall_adapter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/log_test_support.h"

namespace nb_firewall_adapter_test {

// A free loopback UDP port, held by nobody once this returns.
int FreeUdpPort() {
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(probe);
    return port;
}

TEST(MSFirewallAdapterTest, OpeningAPortLogsOneInformationLineAndHoldsNothing) {
    const int port = FreeUdpPort();
    ASSERT_GT(port, 0);
    nb_log_test::LogCapture log;
    EXPECT_TRUE(CMSFirewallAdapter().OpenUdpPort(port));
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), size_t{1});
    EXPECT_EQ(lines[0], "5 UDP port " + std::to_string(port) +
                            " was not opened for account-server discovery: this computer's "
                            "firewall is left to its administrator.");
    // The port is still free for the one who probes on it.
    const int socketAfter = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    EXPECT_EQ(bind(socketAfter, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(socketAfter);
}

}  // namespace nb_firewall_adapter_test
