// nimbra-client-setup: prepares the client's preferences for a first start.
//
//     nimbra-client-setup seed-server Local 127.0.0.1 5150
//
// seed-server adds the server entry only to an empty server list, and then
// leaves "LastServer" empty so the logon dialog picks the first entry.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "client/shell/base/general_prefs.h"
#include "client/shell/base/server_list.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: nimbra-client-setup seed-server NAME ADDRESS PORT\n");
    return 2;
}

int SeedServer(const char* name, const char* address, const char* portText) {
    char* end = nullptr;
    const long port = std::strtol(portText, &end, 10);
    if (*portText == '\0' || *end != '\0' || port <= 0 || port > 65535) {
        std::fprintf(stderr, "nimbra-client-setup: \"%s\" is not a port number.\n", portText);
        return 2;
    }
    CServerList servers;
    if (servers.GetCount() > 0) {
        std::printf("The client's server list is not empty (%d entries); left as it is.\n",
                    servers.GetCount());
        return 0;
    }
    auto entry = std::make_unique<CServerEntry>();
    entry->m_strServerName = name;
    entry->m_strAddress = address;
    entry->m_nPort = static_cast<int32_t>(port);
    if (!servers.Add(std::move(entry))) {
        std::fprintf(stderr, "nimbra-client-setup: the server entry could not be saved.\n");
        return 1;
    }
    CGeneralPrefs prefs;
    prefs.Load();
    prefs.m_strLastServer = "";
    CNBKeyStore& store = prefs.GetStore();
    store.SetText(prefs.GetKeyPath(), "LastServer", "");
    std::printf("Added the server \"%s\" (%s port %ld) to the client's server list.\n", name,
                address, port);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "seed-server") == 0) {
        return SeedServer(argv[2], argv[3], argv[4]);
    }
    return Usage();
}
