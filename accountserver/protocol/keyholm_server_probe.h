#pragma once
// CKeyholmServerProbe: the account server's side of discovery. Finders send
// any datagram to the discovery port; the answer is the account server's
// port as text, exactly its bytes, no terminator.
//
//     CKeyholmServerProbe probe;
//     if (probe.Open(5999, "127.0.0.1"))
//         while (!stop) probe.AnswerProbe("5100", 1000);   // one bounded wait
//
// The socket stays open between rounds, so a stop waits one round at most.
#include <cstdint>

class CKeyholmServerProbe {
public:
    static constexpr int32_t kDefaultDiscoveryPort = 5999;
    static constexpr int32_t kMaxProbeBytes = 1024;

    CKeyholmServerProbe() = default;
    ~CKeyholmServerProbe();
    CKeyholmServerProbe(const CKeyholmServerProbe&) = delete;
    CKeyholmServerProbe& operator=(const CKeyholmServerProbe&) = delete;

    // A UDP socket bound to the port (null address: every local address).
    bool Open(int32_t port, const char* address);
    void Close();
    bool IsOpen() const { return m_hSocket >= 0; }
    // Waits up to waitMs for one datagram and sends the answer to its
    // sender; true when one was answered.
    bool AnswerProbe(const char* answer, int32_t waitMs);

private:
    int m_hSocket = -1;
};
