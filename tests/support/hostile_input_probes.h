#pragma once
// What a test of hostile input sends and watches from outside the code under
// test: the entities of a "billion laughs" file, a listener on 127.0.0.1 that
// tells whether anything connected to it (an entity that named its address),
// and a process's peak resident size.
//
//     NBLoopbackProbe probe;
//     const std::string url = "http://127.0.0.1:" + std::to_string(probe.Port()) + "/x";
//     ...                                    // the upload names url
//     EXPECT_FALSE(probe.WasContacted());
//     const long before = NBPeakResidentKiB(pid);

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <string>

class NBLoopbackProbe {
public:
    NBLoopbackProbe() {
        m_nSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_nSocket, 4);
        socklen_t length = sizeof address;
        getsockname(m_nSocket, reinterpret_cast<sockaddr*>(&address), &length);
        m_nPort = ntohs(address.sin_port);
    }
    ~NBLoopbackProbe() { close(m_nSocket); }
    NBLoopbackProbe(const NBLoopbackProbe&) = delete;
    NBLoopbackProbe& operator=(const NBLoopbackProbe&) = delete;
    int Port() const { return m_nPort; }
    // Whether a connection waits, after up to 200 ms.
    bool WasContacted() const {
        pollfd entry{m_nSocket, POLLIN, 0};
        return poll(&entry, 1, 200) > 0;
    }

private:
    int m_nSocket = -1;
    int m_nPort = 0;
};

// The peak resident size of a process, in KiB; -1 when it cannot be read.
inline long NBPeakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// Internal-subset declarations whose entity l10 expands to 10^10 "ha": ten
// levels of ten references each.
inline std::string NBBillionLaughsEntities() {
    std::string laughs = "<!ENTITY l0 \"ha\">";
    for (int i = 1; i <= 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) {
            laughs += "&l" + std::to_string(i - 1) + ";";
        }
        laughs += "\">";
    }
    return laughs;
}
