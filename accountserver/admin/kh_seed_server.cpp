#include "accountserver/admin/kh_seed_server.h"

#include <cstdlib>
#include <memory>

#include "accountserver/admin/kh_server_entry.h"

int KHSeedServer(const char* name, const char* address, const char* portText,
                 std::string& message) {
    char* end = nullptr;
    const long port = std::strtol(portText, &end, 10);
    if (*portText == '\0' || *end != '\0' || port <= 0 || port > 65535) {
        message = "\"" + std::string(portText) + "\" is not a port number.";
        return 2;
    }
    if (*name == '\0' || *address == '\0') {
        message = "The server needs a name and an address.";
        return 2;
    }
    CKHServerEntryList servers;
    if (servers.GetCount() > 0) {
        message = "The Keyholm server list is not empty (" + std::to_string(servers.GetCount()) +
                  " entries); left as it is.";
        return 0;
    }
    // The list takes the entry whether or not the store write went.
    if (!servers.Add(new CKHServerEntry(name, address, static_cast<int32_t>(port), 0, 0))) {
        message = "The server entry could not be saved.";
        return 1;
    }
    message = "Added the server \"" + std::string(name) + "\" (" + address + " port " +
              std::to_string(port) + ") to the Keyholm server list.";
    return 0;
}
