// keyholm-admin-setup: prepares the account server administration program
// for a first start.
//
//     keyholm-admin-setup seed-server Local 127.0.0.1 5100
//
// seed-server adds the account server to the program's server list only
// when the list is empty, so an administrator's own entries stay.

#include <cstdio>
#include <cstring>
#include <string>

#include "accountserver/admin/kh_seed_server.h"

int main(int argc, char** argv) {
    if (argc != 5 || std::strcmp(argv[1], "seed-server") != 0) {
        std::fprintf(stderr, "usage: keyholm-admin-setup seed-server NAME ADDRESS PORT\n");
        return 2;
    }
    std::string message;
    const int status = KHSeedServer(argv[2], argv[3], argv[4], message);
    if (status == 0) {
        std::printf("%s\n", message.c_str());
    } else {
        std::fprintf(stderr, "keyholm-admin-setup: %s\n", message.c_str());
    }
    return status;
}
