#pragma once
// A loopback TCP relay in front of a server: every connection accepted on
// 127.0.0.1 is forwarded to the target port, both ways. It counts the
// connections it accepted and, for each one once closed, the bytes the
// connecting side sent: a test tells from them how many connections a
// client opened and which exchange each one was.
//
//     CNBLoopbackRelay relay;
//     relay.Start(serverPort);          // clients connect to relay.GetPort()
//     ...
//     relay.Accepted();                 // connections so far
//     relay.ClosedCountsWhenIdle(0);    // bytes sent on each, all closed

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/wire/socket.h"

class CNBLoopbackRelay {
public:
    CNBLoopbackRelay() = default;
    ~CNBLoopbackRelay() { Stop(); }
    CNBLoopbackRelay(const CNBLoopbackRelay&) = delete;
    CNBLoopbackRelay& operator=(const CNBLoopbackRelay&) = delete;

    bool Start(int32_t targetPort) {
        m_nTargetPort = targetPort;
        if (!m_listener.Create(0, SOCK_STREAM, 0, "127.0.0.1") || !m_listener.Listen()) {
            return false;
        }
        m_accepting = std::thread([this] { Accept(); });
        return true;
    }
    void Stop() {
        m_bStop = true;
        if (m_accepting.joinable()) {
            m_accepting.join();
        }
        for (std::thread& connection : m_connections) {
            connection.join();
        }
        m_connections.clear();
        m_listener.Close();
    }
    int32_t GetPort() { return m_listener.GetLocalPort(); }

    int Accepted() const { return m_nAccepted.load(); }
    // Connections accepted and not yet closed, once none is (bounded): a
    // client's close reaches the relay a little after the client went on.
    int OpenAfterSettling() {
        const auto deadline = std::chrono::steady_clock::now() + kSettleBound;
        while (Open() != 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Open();
    }
    // The bytes the connecting side sent on each closed connection, in the
    // order they closed.
    std::vector<int64_t> ClosedCounts() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_closed;
    }
    // The closed counts once more than `closed` connections have closed and
    // none is open (bounded): an exchange the server finished before it
    // answered its own client is then counted, however late its end arrived.
    std::vector<int64_t> ClosedCountsWhenIdle(size_t closed) {
        const auto deadline = std::chrono::steady_clock::now() + kSettleBound;
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                if (m_nOpen == 0 && m_closed.size() > closed) {
                    return m_closed;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ClosedCounts();
    }

private:
    static constexpr auto kSettleBound = std::chrono::seconds(10);

    int Open() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_nOpen;
    }

    void Accept() {
        while (!m_bStop.load()) {
            pollfd watched{m_listener.GetHandle(), POLLIN, 0};
            if (poll(&watched, 1, 20) <= 0) {
                continue;
            }
            auto inbound = std::make_shared<CNBSocket>();
            if (!m_listener.Accept(*inbound)) {
                continue;
            }
            ++m_nAccepted;
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                ++m_nOpen;
            }
            m_connections.emplace_back([this, inbound] { Relay(*inbound); });
        }
    }

    void Relay(CNBSocket& inbound) {
        CNBSocket outbound;
        // A connection the target refused carried nothing: not counted.
        const bool opened = outbound.Open("127.0.0.1", m_nTargetPort);
        const int64_t sent = opened ? Copy(inbound.GetHandle(), outbound.GetHandle()) : 0;
        std::lock_guard<std::mutex> guard(m_mutex);
        if (opened) {
            m_closed.push_back(sent);
        }
        --m_nOpen;
    }

    // Copies both ways until either side closes; the bytes `in` sent.
    int64_t Copy(int in, int out) {
        // Plain blocking copies; the poll says when there is input.
        for (const int handle : {in, out}) {
            fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK);
        }
        int64_t sent = 0;
        char bytes[4096];
        bool open = true;
        while (open && !m_bStop.load()) {
            pollfd watched[2] = {{in, POLLIN, 0}, {out, POLLIN, 0}};
            if (poll(watched, 2, 20) <= 0) {
                continue;
            }
            for (int side = 0; side < 2 && open; ++side) {
                if ((watched[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                    continue;
                }
                const ssize_t n = ::recv(watched[side].fd, bytes, sizeof bytes, 0);
                open = n > 0 && SendAll(side == 0 ? out : in, bytes, n);
                if (n > 0 && side == 0) {
                    sent += n;
                }
            }
        }
        return sent;
    }

    static bool SendAll(int to, const char* bytes, ssize_t n) {
        for (ssize_t done = 0; done < n;) {
            const ssize_t written =
                ::send(to, bytes + done, static_cast<size_t>(n - done), MSG_NOSIGNAL);
            if (written <= 0) {
                return false;
            }
            done += written;
        }
        return true;
    }

    CNBSocket m_listener;
    int32_t m_nTargetPort = 0;
    std::atomic<bool> m_bStop{false};
    std::thread m_accepting;
    std::vector<std::thread> m_connections;
    std::atomic<int> m_nAccepted{0};
    std::mutex m_mutex;
    int m_nOpen = 0;  // accepted and not yet closed
    std::vector<int64_t> m_closed;
};
