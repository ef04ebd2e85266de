#pragma once
// CKeyholmServerProbe: both sides of account-server discovery over UDP.
//
// The account server answers: any datagram to its discovery port is a
// probe, and the answer is its TCP port as text, exactly its bytes, no
// terminator.
//
//     CKeyholmServerProbe probe;
//     if (probe.Open(5999, "127.0.0.1"))
//         while (!stop) probe.AnswerProbe("5100", 1000);   // one bounded wait
//
// The socket stays open between rounds, so a stop waits one round at most.
//
// A product server finds: it sends "gREQ" to the target (by default the
// broadcast address, port 5999) and lists every usable sender once with the
// port its answer names, until no answer came for the reply wait.
//
//     CKeyholmServerProbe finder;
//     finder.SetTarget("255.255.255.255", 5999);
//     finder.FindServers(list, 1);              // about 5 s after the last answer
#include <cstdint>
#include <string>

class CKHRespondingServerList;
class CNBString;

class CKeyholmServerProbe {
public:
    static constexpr int32_t kDefaultDiscoveryPort = 5999;
    static constexpr const char kDefaultDiscoveryAddress[] = "255.255.255.255";
    static constexpr int32_t kMaxProbeBytes = 1024;
    static constexpr const char kProbeText[] = "gREQ";
    static constexpr int32_t kReplyWaitMs = 5000;

    CKeyholmServerProbe() = default;
    ~CKeyholmServerProbe();
    CKeyholmServerProbe(const CKeyholmServerProbe&) = delete;
    CKeyholmServerProbe& operator=(const CKeyholmServerProbe&) = delete;

    // ---- answering (the account server)

    // A UDP socket bound to the port (null address: every local address).
    bool Open(int32_t port, const char* address);
    bool IsOpen() const { return m_hSocket >= 0; }
    // Waits up to waitMs for one datagram and sends the answer to its
    // sender; true when one was answered.
    bool AnswerProbe(const char* answer, int32_t waitMs);

    // ---- finding (the product server)

    // Where probes go: a dotted IPv4 address and a UDP port.
    void SetTarget(const char* address, int32_t port);
    // How long a receive waits for the next answer; tests shorten it.
    void SetReplyWaitMs(int32_t waitMs) { m_nReplyWaitMs = waitMs; }
    // The most a collection takes, in reply waits.
    static constexpr int32_t kMaxReplyWaits = 6;
    // Probes count times, collecting after each probe sent; the socket is
    // closed at the end. The list keeps what it held; each server is added
    // once.
    void FindServers(CKHRespondingServerList& list, int32_t count);
    // An IPv4 datagram socket, SO_BROADCAST on with the flag; false on failure.
    bool CreateSocket(bool broadcast);
    bool SendProbe();
    // Reads answers until a receive fails (the reply wait ends it).
    void CollectReplies(CKHRespondingServerList& list);
    // One datagram of the text to the address at the target's port.
    bool SendDatagram(const char* text, const char* address);
    // One datagram, NUL-terminated inside the buffer (so at most size - 1
    // bytes are kept), and its sender in dotted form.
    bool ReceiveDatagram(char* buffer, int32_t size, CNBString& sender);
    // False for the loopback and the unspecified address, which are no
    // server's address on the network.
    static bool IsUsableAddress(const char* address);

    void CloseSocket();

private:
    int m_hSocket = -1;
    std::string m_strTargetAddress = kDefaultDiscoveryAddress;
    int32_t m_nTargetPort = kDefaultDiscoveryPort;
    int32_t m_nReplyWaitMs = kReplyWaitMs;
};
