#include "accountserver/protocol/keyholm_server_probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

CKeyholmServerProbe::~CKeyholmServerProbe() {
    Close();
}

bool CKeyholmServerProbe::Open(int32_t port, const char* address) {
    Close();
    m_hSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_hSocket < 0) {
        return false;
    }
    const int reuse = 1;
    setsockopt(m_hSocket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (address != nullptr && *address != '\0' &&
        inet_pton(AF_INET, address, &local.sin_addr) != 1) {
        Close();
        return false;
    }
    if (bind(m_hSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        Close();
        return false;
    }
    return true;
}

void CKeyholmServerProbe::Close() {
    if (m_hSocket >= 0) {
        close(m_hSocket);
        m_hSocket = -1;
    }
}

bool CKeyholmServerProbe::AnswerProbe(const char* answer, int32_t waitMs) {
    if (m_hSocket < 0 || answer == nullptr) {
        return false;
    }
    pollfd watched{m_hSocket, POLLIN, 0};
    if (poll(&watched, 1, waitMs) <= 0 || (watched.revents & POLLIN) == 0) {
        return false;
    }
    char probe[kMaxProbeBytes];
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    // Whatever the datagram holds is a probe.
    if (recvfrom(m_hSocket, probe, sizeof probe, 0, reinterpret_cast<sockaddr*>(&sender),
                 &senderLength) < 0) {
        return false;
    }
    const size_t length = std::strlen(answer);
    return sendto(m_hSocket, answer, length, 0, reinterpret_cast<sockaddr*>(&sender),
                  senderLength) == static_cast<ssize_t>(length);
}
