#pragma once
// The first-start seeding of the administration program's server list
// (keyholm-admin-setup seed-server): the entry goes only into an empty list,
// so an administrator's own entries stay.
//
//     std::string message;
//     const int status = KHSeedServer("Local", "127.0.0.1", "5100", message);

#include <string>

// 0 when the entry was added or the list already had entries, 1 when the
// store refused the entry, 2 for a port outside 1 to 65535 or an empty name
// or address; the message says which.
int KHSeedServer(const char* name, const char* address, const char* portText, std::string& message);
