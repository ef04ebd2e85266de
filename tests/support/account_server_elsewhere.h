#pragma once
// A second real account server, listening on 127.0.0.2 with a home and
// ports of its own, as one elsewhere on the network would: the issue
// server's discovery drops answers from 127.0.0.1, this computer's own.
// Start waits until its discovery answers.
//
//     CAccountServerElsewhere elsewhere;
//     elsewhere.Start();
//     NBSetProgramSettings(servers.Home().Path("registry"), NBProgram::kIssueServer,
//                          {{"DiscoveryAddress", CAccountServerElsewhere::kAddress},
//                           {"DiscoveryPort", std::to_string(elsewhere.GetDiscoveryPort())}});

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "accountserver/protocol/keyholm_server_probe.h"
#include "accountserver/protocol/responding_servers.h"
#include "common/registry/program_keys.h"
#include "platform/registry/key_store.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

// Writes text settings of the program into a registry folder.
inline bool NBSetProgramSettings(const std::string& registry, NBProgram program,
                                 const std::vector<std::pair<const char*, std::string>>& values) {
    CNBKeyStore store(NBRegHive::kMachine, registry);
    for (const auto& [name, value] : values) {
        if (!store.SetValue(GetProgramKeyPath(program), name, CNBRegValue::Text(value))) {
            return false;
        }
    }
    return true;
}

class CAccountServerElsewhere {
public:
    static constexpr char kAddress[] = "127.0.0.2";

    bool Start() {
        m_nPort = NBFreeLoopbackPort();
        m_nDiscoveryPort = NBFreeLoopbackPort(SOCK_DGRAM);
        if (!m_home.Ok() || m_nPort <= 0 || m_nDiscoveryPort <= 0 ||
            !NBSetProgramSettings(m_home.Path("registry"), NBProgram::kAccountServer,
                                  {{"ServerPort", std::to_string(m_nPort)},
                                   {"DiscoveryPort", std::to_string(m_nDiscoveryPort)},
                                   {"ServerListenAddress", kAddress}}) ||
            !m_process.Start(m_home.Root(), {}, {}, m_home.Path("account-server.out"))) {
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + kStartBound;
        CKeyholmServerProbe probe;
        probe.SetTarget(kAddress, m_nDiscoveryPort);
        probe.SetReplyWaitMs(200);
        while (std::chrono::steady_clock::now() < deadline) {
            CKHRespondingServerList found;
            probe.FindServers(found, 1);
            if (found.GetCount() == 1) {
                return true;
            }
        }
        return false;
    }
    std::string Output() const {
        return ReadWholeFile(m_home.Path("account-server.out")) +
               ReadWholeFile(m_home.Path("log/KHStartup.log"));
    }
    int32_t GetPort() const { return m_nPort; }
    int32_t GetDiscoveryPort() const { return m_nDiscoveryPort; }

private:
    static constexpr auto kStartBound = std::chrono::seconds(90);

    NBTempFolder m_home;
    NBServerProcess m_process{KEYHOLM_SERVER_PROGRAM};
    int32_t m_nPort = 0;
    int32_t m_nDiscoveryPort = 0;
};
