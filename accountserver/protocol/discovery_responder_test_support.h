#pragma once
// A scripted discovery responder for tests: a UDP socket on 127.0.0.2 that
// takes each probe and answers it with its script, each answer sent from
// the address the script names (any 127.0.0.x), as several account servers
// on a network would. Stopped and joined when it goes.
//
//     CScriptedResponder responder({{"127.0.0.3", "6100"}, {"127.0.0.2", "5100"}});
//     finder.SetTarget("127.0.0.2", responder.GetPort());

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace nb_discovery_test {

inline sockaddr_in LoopbackAddress(const char* dotted, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, dotted, &address.sin_addr);
    return address;
}

constexpr char kResponderAddress[] = "127.0.0.2";

// Answers each probe with its script: (the sender's address, the bytes).
class CScriptedResponder {
public:
    using Script = std::vector<std::pair<std::string, std::string>>;

    // repeat: after the first probe the answers go out again every 20 ms
    // until the responder is stopped, as a peer that floods the finder.
    explicit CScriptedResponder(Script script, bool repeat = false)
        : m_script(std::move(script)), m_bRepeat(repeat) {
        m_hSocket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local = LoopbackAddress(kResponderAddress, 0);
        socklen_t length = sizeof local;
        if (bind(m_hSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
            getsockname(m_hSocket, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
            m_nPort = ntohs(local.sin_port);
        }
        m_thread = std::thread([this] { Run(); });
    }
    ~CScriptedResponder() {
        m_bStop.store(true);
        m_thread.join();
        close(m_hSocket);
    }
    int GetPort() const { return m_nPort; }
    std::vector<std::string> Probes() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_probes;
    }

private:
    void Run() {
        while (!m_bStop.load()) {
            pollfd watched{m_hSocket, POLLIN, 0};
            if (poll(&watched, 1, m_bRepeat && m_bProbed ? 20 : 50) <= 0) {
                if (m_bRepeat && m_bProbed) {
                    Answer(m_lastFinder, sizeof m_lastFinder);
                }
                continue;
            }
            char probe[2048];
            sockaddr_in finder{};
            socklen_t length = sizeof finder;
            const ssize_t received = recvfrom(m_hSocket, probe, sizeof probe, 0,
                                              reinterpret_cast<sockaddr*>(&finder), &length);
            if (received < 0) {
                continue;
            }
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                m_probes.emplace_back(probe, static_cast<size_t>(received));
            }
            m_lastFinder = finder;
            m_bProbed = true;
            Answer(finder, length);
        }
    }
    void Answer(const sockaddr_in& finder, socklen_t length) {
        for (const auto& [from, bytes] : m_script) {
            const int sender = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in source = LoopbackAddress(from.c_str(), 0);
            if (bind(sender, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0) {
                sendto(sender, bytes.data(), bytes.size(), 0,
                       reinterpret_cast<const sockaddr*>(&finder), length);
            }
            close(sender);
        }
    }

    Script m_script;
    bool m_bRepeat = false;
    bool m_bProbed = false;  // the responder thread's own
    sockaddr_in m_lastFinder{};
    int m_hSocket = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_probes;
    std::thread m_thread;
};

}  // namespace nb_discovery_test
