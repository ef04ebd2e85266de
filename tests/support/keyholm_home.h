#pragma once
// The account server run as its own program on a home of its own for
// end-to-end tests and benches: its settings for loopback and the wait for
// its start. Header-only.
//
//     NBScopedEnv env(kNBRegistryMachineEnv, home.Path("registry"));
//     WriteLoopbackKeyholmSettings(home, port);
//     server.Start(home.Root());
//     WaitForKeyholmStart(home);

#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/registry/program_keys.h"
#include "platform/registry/key_store.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

// The settings of a run on loopback at port and the extra ones, in the
// machine key store under home (the caller points kNBRegistryMachineEnv
// there).
inline bool WriteLoopbackKeyholmSettings(
    const NBTempFolder& home, int32_t port,
    std::vector<std::pair<std::string, std::string>> extra = {}) {
    CNBKeyStore store(NBRegHive::kMachine, home.Path("registry"));
    std::vector<std::pair<std::string, std::string>> values = {
        {"ServerPort", std::to_string(port)},
        {"DiscoveryPort", std::to_string(NBFreeLoopbackPort(SOCK_DGRAM))},
        {"ServerListenAddress", "127.0.0.1"},
        {"FailedLogonDelayMs", "0"},
    };
    values.insert(values.end(), extra.begin(), extra.end());
    for (const auto& [name, value] : values) {
        if (!store.SetValue(GetProgramKeyPath(NBProgram::kAccountServer), name,
                            CNBRegValue::Text(value))) {
            return false;
        }
    }
    return true;
}

// A setting of the program as stored under home; empty when there is none.
inline std::string StoredKeyholmSetting(const NBTempFolder& home, const char* name) {
    CNBKeyStore store(NBRegHive::kMachine, home.Path("registry"));
    CNBRegValue value;
    if (!store.GetValue(GetProgramKeyPath(NBProgram::kAccountServer), name, value)) {
        return "";
    }
    return value.IsDword() ? std::to_string(value.GetDword()) : value.m_strData;
}

// Waits up to 90 s for the program's accepting line in its start-up log.
inline bool WaitForKeyholmStart(const NBTempFolder& home) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (ReadWholeFile(home.Path("log/KHStartup.log"))
               .find("Keyholm initialized. Accepting connection requests.") == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}
