// keyholm-admin-setup: prepares the account server administration program
// for a first start.
//
//     keyholm-admin-setup seed-server Local 127.0.0.1 5100
//
// seed-server adds the account server to the program's server list only
// when the list is empty, so an administrator's own entries stay.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "accountserver/admin/kh_server_entry.h"

namespace kh_admin_setup {

int Usage() {
    std::fprintf(stderr, "usage: keyholm-admin-setup seed-server NAME ADDRESS PORT\n");
    return 2;
}

int SeedServer(const char* name, const char* address, const char* portText) {
    char* end = nullptr;
    const long port = std::strtol(portText, &end, 10);
    if (*portText == '\0' || *end != '\0' || port <= 0 || port > 65535) {
        std::fprintf(stderr, "keyholm-admin-setup: \"%s\" is not a port number.\n", portText);
        return 2;
    }
    if (*name == '\0' || *address == '\0') {
        std::fprintf(stderr, "keyholm-admin-setup: the server needs a name and an address.\n");
        return 2;
    }
    CKHServerEntryList servers;
    if (servers.GetCount() > 0) {
        std::printf("The Keyholm server list is not empty (%u entries); left as it is.\n",
                    servers.GetCount());
        return 0;
    }
    auto entry = std::make_unique<CKHServerEntry>(name, address, static_cast<int32_t>(port), 0, 0);
    // The list takes the entry whether or not the store write went.
    if (!servers.Add(entry.release())) {
        std::fprintf(stderr, "keyholm-admin-setup: the server entry could not be saved.\n");
        return 1;
    }
    std::printf("Added the server \"%s\" (%s port %ld) to the Keyholm server list.\n", name,
                address, port);
    return 0;
}

}  // namespace kh_admin_setup

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "seed-server") == 0) {
        return kh_admin_setup::SeedServer(argv[2], argv[3], argv[4]);
    }
    return kh_admin_setup::Usage();
}
