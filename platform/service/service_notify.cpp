/*
 * Sends one state string as a single datagram to the Unix socket that NOTIFY_SOCKET names. The
 * variable is read again and a socket opened and closed on every send, so nothing is kept between
 * calls.
 */
#include "platform/service/service_notify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

bool NBIsUnderServiceManager() {
    const char* path = std::getenv("NOTIFY_SOCKET");
    return path != nullptr && *path != '\0';
}

bool NBNotifyServiceManager(const std::string& state) {
    const char* path = std::getenv("NOTIFY_SOCKET");
    if (path == nullptr || *path == '\0') {
        return false;
    }
    const size_t length = std::strlen(path);
    sockaddr_un address{};
    if (length >= sizeof address.sun_path || (path[0] != '/' && path[0] != '@')) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path, length);
    if (path[0] == '@') {
        address.sun_path[0] = '\0';
    }
    const int handle = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        return false;
    }
    // The length counts the name's bytes without a terminator, because an abstract name is
    // delimited by this length alone: "@abc" gives four bytes, the first turned to zero.
    const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
    const ssize_t sent = sendto(handle, state.data(), state.size(), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), size);
    close(handle);
    return sent == static_cast<ssize_t>(state.size());
}
