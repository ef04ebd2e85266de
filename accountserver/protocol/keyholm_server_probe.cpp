#include "accountserver/protocol/keyholm_server_probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "accountserver/protocol/responding_servers.h"
#include "common/nb_string.h"
#include "common/wire/port_text.h"

CKeyholmServerProbe::~CKeyholmServerProbe() {
    CloseSocket();
}

bool CKeyholmServerProbe::Open(int32_t port, const char* address) {
    CloseSocket();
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
        CloseSocket();
        return false;
    }
    if (bind(m_hSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        CloseSocket();
        return false;
    }
    return true;
}

void CKeyholmServerProbe::CloseSocket() {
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

// ------------------------------------------------------------ finding

void CKeyholmServerProbe::SetTarget(const char* address, int32_t port) {
    m_strTargetAddress = address != nullptr ? address : "";
    m_nTargetPort = port;
}

void CKeyholmServerProbe::FindServers(CKHRespondingServerList& list, int32_t count) {
    if (CreateSocket(true)) {
        for (int32_t i = 0; i < count; ++i) {
            if (SendProbe()) {
                CollectReplies(list);
            }
        }
    }
    CloseSocket();
}

bool CKeyholmServerProbe::CreateSocket(bool broadcast) {
    CloseSocket();
    m_hSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_hSocket < 0) {
        return false;
    }
    const int on = 1;
    if (broadcast && setsockopt(m_hSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        CloseSocket();
        return false;
    }
    return true;
}

bool CKeyholmServerProbe::SendProbe() {
    return SendDatagram(kProbeText, m_strTargetAddress.c_str());
}

bool CKeyholmServerProbe::SendDatagram(const char* text, const char* address) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(m_nTargetPort));
    if (m_hSocket < 0 || text == nullptr || address == nullptr || m_nTargetPort <= 0 ||
        m_nTargetPort > 65535 || inet_pton(AF_INET, address, &to.sin_addr) != 1) {
        return false;
    }
    const size_t length = std::strlen(text);
    return sendto(m_hSocket, text, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(length);
}

bool CKeyholmServerProbe::ReceiveDatagram(char* buffer, int32_t size, CNBString& sender) {
    if (m_hSocket < 0 || buffer == nullptr || size < 1) {
        return false;
    }
    sockaddr_in from{};
    ssize_t received = -1;
    do {
        socklen_t fromLength = sizeof from;
        // One byte short, so that the terminator always fits; a longer
        // datagram is cut.
        received = recvfrom(m_hSocket, buffer, static_cast<size_t>(size - 1), 0,
                            reinterpret_cast<sockaddr*>(&from), &fromLength);
    } while (received < 0 && errno == EINTR);
    if (received < 0 || from.sin_family != AF_INET) {
        return false;
    }
    buffer[received] = '\0';
    char dotted[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &from.sin_addr, dotted, sizeof dotted) == nullptr) {
        return false;
    }
    sender = dotted;
    return true;
}

void CKeyholmServerProbe::CollectReplies(CKHRespondingServerList& list) {
    timeval wait{};
    wait.tv_sec = m_nReplyWaitMs / 1000;
    wait.tv_usec = (m_nReplyWaitMs % 1000) * 1000;
    if (m_hSocket < 0 || setsockopt(m_hSocket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0) {
        return;
    }
    // A peer that never stops sending would otherwise hold the caller for
    // ever: the collection ends at kMaxReplyWaits reply waits in all.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(int64_t{m_nReplyWaitMs} * kMaxReplyWaits);
    try {
        char datagram[kMaxProbeBytes];
        CNBString sender;
        while (std::chrono::steady_clock::now() < deadline &&
               ReceiveDatagram(datagram, sizeof datagram, sender)) {
            if (IsUsableAddress(sender.GetText()) && !list.IsIPAddressInList(sender.GetText())) {
                list.Append(std::make_unique<CKHRespondingServer>(
                    sender.GetText(),
                    static_cast<int16_t>(static_cast<uint16_t>(NBReadPortText(datagram)))));
            }
        }
    } catch (...) {
        // What was collected stands.
    }
}

bool CKeyholmServerProbe::IsUsableAddress(const char* address) {
    return address != nullptr && std::strcmp(address, "127.0.0.1") != 0 &&
           std::strcmp(address, "0.0.0.0") != 0;
}
