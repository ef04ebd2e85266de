// nimbra-settings: writes and reads the settings of a server program in the
// machine settings store, so set-up scripts never write the store's text.
//
//     nimbra-settings issue-server set ServerPort 5150 ServerListenAddress 127.0.0.1
//     nimbra-settings issue-server get ServerPort
#include <cstdio>
#include <cstring>
#include <string>

#include "common/registry/program_keys.h"
#include "platform/registry/key_store.h"

namespace {

// Exit code 2 marks a malformed command line; 1 is kept for a failure reported by the store.
int Usage() {
    std::fprintf(
        stderr,
        "usage: nimbra-settings issue-server|account-server set NAME VALUE [NAME VALUE ...]\n"
        "       nimbra-settings issue-server|account-server get NAME\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Both commands need a program, a verb and at least one name, so argv[1] to argv[3] can be
    // read from here on.
    if (argc < 4) {
        return Usage();
    }
    NBProgram program;
    if (std::strcmp(argv[1], "issue-server") == 0) {
        program = NBProgram::kIssueServer;
    } else if (std::strcmp(argv[1], "account-server") == 0) {
        program = NBProgram::kAccountServer;
    } else {
        return Usage();
    }
    const NBProgramKey& key = GetProgramKey(program);
    CNBKeyStore store(key.m_hive);
    if (std::strcmp(argv[2], "get") == 0) {
        CNBRegValue value;
        if (!store.GetValue(key.m_pszPath, argv[3], value)) {
            std::fprintf(stderr, "%s\n", store.GetErrorText().c_str());
            return 1;
        }
        std::printf("%s\n", value.IsDword() ? std::to_string(value.GetDword()).c_str()
                                            : value.m_strData.c_str());
        return 0;
    }
    // Names and values must pair up. Two pairs make argc 7, and 7 - 3 = 4 passes; leaving out the
    // last value gives 3, and the usage text appears before anything is written.
    if (std::strcmp(argv[2], "set") != 0 || (argc - 3) % 2 != 0) {
        return Usage();
    }
    for (int i = 3; i + 1 < argc; i += 2) {
        // Every value is stored as text, numbers too. Pairs are written in order, so those ahead
        // of a failing one have already been set.
        if (!store.SetValue(key.m_pszPath, argv[i], CNBRegValue::Text(argv[i + 1]))) {
            std::fprintf(stderr, "%s\n", store.GetErrorText().c_str());
            return 1;
        }
    }
    return 0;
}
