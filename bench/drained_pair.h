/*
 * Send writes to one end of a local stream socket while a thread reads and discards at the other,
 * until the destructor closes the writing end.
 */
#pragma once
// A socket pair whose far end a thread drains: what a benchmark's answer
// costs to send, without a peer that reads it slowly.

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

class CDrainedPair {
public:
    CDrainedPair() {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds) != 0) {
            Fail("socketpair");
        }
        m_drain = std::thread([fd = m_fds[1]] {
            std::vector<char> chunk(1 << 16);
            while (::read(fd, chunk.data(), chunk.size()) > 0) {
            }
        });
    }
    // Closing the writing end first makes the thread's read return 0; a join before that would
    // wait forever. The reading end stays open until the thread has finished with it.
    ~CDrainedPair() {
        ::close(m_fds[0]);
        m_drain.join();
        ::close(m_fds[1]);
    }
    CDrainedPair(const CDrainedPair&) = delete;
    CDrainedPair& operator=(const CDrainedPair&) = delete;

    // One write may take 60 of 100 bytes, so the loop sends the other 40. Returning means the
    // socket accepted everything, not that the thread has read it.
    void Send(const uint8_t* data, size_t length) {
        while (length > 0) {
            const ssize_t sent = ::write(m_fds[0], data, length);
            if (sent <= 0) {
                Fail("send");
            }
            data += sent;
            length -= static_cast<size_t>(sent);
        }
    }

private:
    [[noreturn]] static void Fail(const char* what) {
        std::fprintf(stderr, "drained pair: %s failed\n", what);
        std::abort();
    }

    int m_fds[2] = {-1, -1};
    std::thread m_drain;
};
