#pragma once
// What the benchmarks that run a server in process share: the server's
// message factory and a private folder of their own.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/wire/message_factory.h"
#include "messages/message_registry.h"

// Every message the server reads, registered once.
inline const CNBMessageFactory& NBServerBenchFactory() {
    static const CNBMessageFactory factory = [] {
        CNBMessageFactory f;
        RegisterServerMessages(f);
        return f;
    }();
    return factory;
}

// A new folder under the system's temporary one, named from the stem; the
// program stops when it cannot be made.
inline std::string NBMakeBenchRoot(const char* stem) {
    std::string root =
        (std::filesystem::temp_directory_path() / (std::string(stem) + "_XXXXXX")).string();
    if (mkdtemp(root.data()) == nullptr) {
        std::fprintf(stderr, "%s: mkdtemp failed\n", stem);
        std::abort();
    }
    return root;
}
