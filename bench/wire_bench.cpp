// The wire over loopback against forked servers, each beside the same bytes
// moved over plain TCP, which is the machine's limit for the work:
// - BM_Handshake: handshake round trips through CNBSocket against the test
//   dispatcher, from 1 and 64 threads with a connection each; baseline
//   BM_Baseline_RawPingPong: the same frame sizes (the 43-byte request, the
//   response frame back) against a raw echo server.
// - BM_FileUpload: a 200 MB file through the upload message, plain and
//   enciphered, read from disk on one end and written to disk on the other;
//   baseline BM_Baseline_RawSend: 200 MB from memory to a raw sink in the
//   wire's 32 KB chunks.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/req_buffer.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wire_test_server.h"

namespace {

// Measures round trips and bulk upload through CNBSocket, and the same amounts of data through
// bare sockets. One CNBBenchServers object, built on the first call to Servers, owns the four test
// servers, the message factory and the upload file. The Setup functions make that first call
// before any benchmark thread runs. A failed start is not reported there: it stays in m_bOk or in
// an empty upload path, which the benchmarks check before they connect. Each benchmark connects
// outside its timed loop.
constexpr int16_t kClientKind = 1;
constexpr int32_t kWait = 10;
constexpr int32_t kUploadWait = 120;
// 209,715,200 bytes, which is exactly 200 blocks of kUploadBlockBytes. It is also the count the
// sink is started with, so a raw round must send exactly this much.
constexpr int64_t kUploadBytes = int64_t{200} << 20;
constexpr size_t kUploadBlockBytes = 1 << 20;

// The servers live for the whole program; Setup starts them on the main
// thread, which outlives them, so their parent-death signal stays quiet.
class CNBBenchServers {
public:
    CNBBenchServers() {
        // The factory is filled first, since each CNBSocket made by OpenWire is given a pointer to
        // it.
        RegisterTestWireMessages(m_factory);
        CNBRequestHandshake request;
        CNBRequestResponse response(request);
        // The frame sizes are measured from real messages rather than written down, so the raw
        // baseline follows when a message changes size.
        m_nRequestFrameBytes = static_cast<int32_t>(NBFrameBytes(request));
        m_nResponseFrameBytes = static_cast<int32_t>(NBFrameBytes(response));
        NBTestServerOptions options;
        options.m_strTempFolder = m_files.Root();
        // The two wire servers share every option but the cipher, so the cipher is the one setting
        // that differs between the two upload runs.
        NBTestServerOptions enciphered = options;
        enciphered.m_bEncrypt = true;
        // The chain stops at the first failure, and later servers are then not started. Their
        // ports must not be used unless m_bOk is true.
        m_bOk = m_files.Ok() && m_plain.Start(options) && m_enciphered.Start(enciphered) &&
                m_pingPong.Start(m_nRequestFrameBytes, m_nResponseFrameBytes) &&
                m_sink.Start(kUploadBytes, 1);
    }

    // Written once: 200 MB of random blocks.
    bool EnsureUploadFile() {
        // A path that is not empty marks the file as complete. It is set only after every write
        // and the close have succeeded, so a failed attempt leaves it empty and the next call
        // tries again.
        if (!m_strUploadPath.empty()) {
            return true;
        }
        const std::string path = m_files.Path("upload.bin");
        const std::vector<uint8_t> block = RandomBytes(kUploadBlockBytes);
        FILE* file = std::fopen(path.c_str(), "wb");
        bool written = file != nullptr;
        // Writes the same random block 200 times, which avoids holding the whole file in memory.
        for (int64_t at = 0; written && at < kUploadBytes; at += kUploadBlockBytes) {
            written = std::fwrite(block.data(), 1, block.size(), file) == block.size();
        }
        // fclose flushes what is still buffered, so a full disk may show only here. The file is
        // closed even when a write has failed.
        if (file != nullptr && std::fclose(file) != 0) {
            written = false;
        }
        if (written) {
            m_strUploadPath = path;
        }
        return written;
    }

    // Declared first and so destroyed last, after the servers that use its folder for their
    // temporary files.
    NBTempFolder m_files;
    CNBMessageFactory m_factory;
    CNBTestWireServer m_plain;
    CNBTestWireServer m_enciphered;
    CNBTestRawServer m_pingPong;
    CNBTestRawServer m_sink;
    int32_t m_nRequestFrameBytes = 0;
    int32_t m_nResponseFrameBytes = 0;
    std::string m_strUploadPath;
    bool m_bOk = false;
};

CNBBenchServers& Servers() {
    // Built once, by whichever thread calls first, and kept until the program exits. That is why
    // the Setup functions call it on the main thread.
    static CNBBenchServers servers;
    return servers;
}

void StartServers(const benchmark::State&) {
    Servers();
}

void StartServersAndFile(const benchmark::State&) {
    // The result is dropped here; BM_FileUpload sees a failure as an empty path and skips.
    Servers().EnsureUploadFile();
}

// A connection that has been through connect; null with the reason in error.
std::unique_ptr<CNBSocket> OpenWire(int32_t port, bool encrypt, std::string& error) {
    auto socket = std::make_unique<CNBSocket>(&Servers().m_factory);
    CNBRequestConnect connect;
    connect.SetClientKind(kClientKind);
    connect.SetSequence(NextRequestSequence());
    std::unique_ptr<CNBRequest> response;
    // Stops at the first step that fails, so the error text read below belongs to that step.
    if (!socket->Open("127.0.0.1", port) || !socket->SendRequest(&connect) ||
        !socket->ReceiveRequest(response, kWait, true)) {
        error = socket->GetErrorText().GetText();
        return nullptr;
    }
    auto* answer = dynamic_cast<CNBRequestConnectResp*>(response.get());
    // The cast gives null for any other kind of answer. The cipher must also be in the state asked
    // for, so a plain run cannot be reported as an enciphered one or the reverse.
    if (answer == nullptr || answer->GetStatus() != 0 || socket->IsCipherOn() != encrypt) {
        error = "The connect was not answered as expected.";
        return nullptr;
    }
    return socket;
}

// A plain blocking TCP connection whose waits end after kWait seconds.
int OpenRaw(int32_t port) {
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        return -1;
    }
    // Without TCP_NODELAY the kernel may hold a small frame back until earlier data is
    // acknowledged, which would distort the round-trip times.
    int on = 1;
    ::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Bounds each blocking send and receive, so a silent server ends the run with an error instead
    // of hanging it.
    timeval wait{kWait, 0};
    ::setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<uint16_t>(port));
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(handle, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
        ::close(handle);
        return -1;
    }
    return handle;
}

// Moves all n bytes or fails (a closed peer, a failure, a stall of kWait).
bool RawMove(int handle, uint8_t* bytes, size_t n, bool sending) {
    // One call may move only part of the bytes: if send takes 20,000 of 32,768, the loop goes on
    // with the remaining 12,768. With n at zero it returns true without touching the socket.
    while (n > 0) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error; without it SIGPIPE could
        // end the whole program.
        const ssize_t moved =
            sending ? ::send(handle, bytes, n, MSG_NOSIGNAL) : ::recv(handle, bytes, n, 0);
        if (moved <= 0) {
            // errno means something only after a negative result. A zero from recv is a closed
            // peer, and a timeout arrives as an error other than EINTR, so both end in false.
            if (moved < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += moved;
        n -= static_cast<size_t>(moved);
    }
    return true;
}

// A raw connection to the server, or -1 with the benchmark skipped.
int OpenRawFor(benchmark::State& state, const CNBTestRawServer& server) {
    // The port is read only when all servers started. On -1 the benchmark is already marked as
    // skipped, and the caller just returns.
    const int handle = Servers().m_bOk ? OpenRaw(server.GetPort()) : -1;
    if (handle < 0) {
        state.SkipWithError("Unable to connect to the raw server.");
    }
    return handle;
}

void BM_Handshake(benchmark::State& state) {
    if (!Servers().m_bOk) {
        state.SkipWithError("The test servers did not start.");
        return;
    }
    std::string error;
    // Runs once in each thread, so 64 threads hold 64 connections and none shares a socket.
    std::unique_ptr<CNBSocket> socket = OpenWire(Servers().m_plain.GetPort(), false, error);
    if (!socket) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<CNBRequest> response;
    for (auto _ : state) {
        CNBRequestHandshake request;
        request.SetSequence(NextRequestSequence());
        request.Validate();
        if (!socket->SendRequest(&request) || !socket->ReceiveRequest(response, kWait, true)) {
            state.SkipWithError(socket->GetErrorText().GetText());
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
// Wall-clock time is used because a thread spends most of a round trip waiting, which CPU time
// would not show.
BENCHMARK(BM_Handshake)->Setup(StartServers)->Threads(1)->Threads(64)->UseRealTime();

void BM_Baseline_RawPingPong(benchmark::State& state) {
    const int handle = OpenRawFor(state, Servers().m_pingPong);
    if (handle < 0) {
        return;
    }
    // Both buffers have the sizes m_pingPong was started with, and must keep them for the two ends
    // to agree on where a frame stops.
    std::vector<uint8_t> request(static_cast<size_t>(Servers().m_nRequestFrameBytes), 'g');
    std::vector<uint8_t> response(static_cast<size_t>(Servers().m_nResponseFrameBytes));
    for (auto _ : state) {
        if (!RawMove(handle, request.data(), request.size(), true) ||
            !RawMove(handle, response.data(), response.size(), false)) {
            state.SkipWithError("The echo server stopped answering.");
            break;
        }
    }
    ::close(handle);
    state.SetItemsProcessed(state.iterations());
    // Counters are summed over the threads, and kAvgThreads divides the sum again. With 64 threads
    // a 43-byte request is thus shown as 43, not 2,752.
    state.counters["request_bytes"] =
        benchmark::Counter(static_cast<double>(request.size()), benchmark::Counter::kAvgThreads);
    state.counters["response_bytes"] =
        benchmark::Counter(static_cast<double>(response.size()), benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_Baseline_RawPingPong)->Setup(StartServers)->Threads(1)->Threads(64)->UseRealTime();

void BM_FileUpload(benchmark::State& state) {
    const bool encrypt = state.range(0) != 0;
    if (!Servers().m_bOk || Servers().m_strUploadPath.empty()) {
        state.SkipWithError("The test servers or the upload file are missing.");
        return;
    }
    std::string error;
    // A reference to the shared server; the matching encrypt flag goes to OpenWire, which refuses
    // a connection whose cipher state differs.
    CNBTestWireServer& server = encrypt ? Servers().m_enciphered : Servers().m_plain;
    std::unique_ptr<CNBSocket> socket = OpenWire(server.GetPort(), encrypt, error);
    if (!socket) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<CNBRequest> response;
    for (auto _ : state) {
        CNBRequestFileTransfer request(kTestMsgTypeFileUpload);
        request.GetTransfer().SetPath(Servers().m_strUploadPath.c_str());
        request.SetSequence(NextRequestSequence());
        const bool sent = request.Validate() && socket->SendRequest(&request) &&
                          socket->ReceiveRequest(response, kUploadWait, true);
        // response outlives a round, so after a failed send it may still hold the previous answer.
        // That is why sent is tested before answer.
        auto* answer = dynamic_cast<CNBRequestResponse*>(response.get());
        if (!sent || answer == nullptr || answer->GetStatus() != 0) {
            state.SkipWithError(sent ? "The upload was refused."
                                     : socket->GetErrorText().GetText());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kUploadBytes);
}
// Argument 0 runs the plain server and 1 the enciphered one. Three rounds each are fixed by hand,
// 629,145,600 bytes in all, instead of letting the library choose a count.
BENCHMARK(BM_FileUpload)
    ->Setup(StartServersAndFile)
    ->ArgName("enciphered")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Baseline_RawSend(benchmark::State& state) {
    const int handle = OpenRawFor(state, Servers().m_sink);
    if (handle < 0) {
        return;
    }
    std::vector<uint8_t> chunk = RandomBytes(static_cast<size_t>(kFileChunkBytes));
    uint8_t ack = 0;
    for (auto _ : state) {
        bool moved = true;
        // Sends one chunk again and again, 6,400 times at 32 KB. kUploadBytes must stay a multiple
        // of the chunk size, or a round would send more than the sink counts.
        for (int64_t at = 0; moved && at < kUploadBytes; at += kFileChunkBytes) {
            moved = RawMove(handle, chunk.data(), chunk.size(), true);
        }
        // The single byte comes back once the sink has its full count. Without this wait the round
        // would end while data still sat in the kernel's buffers, and the speed would look too
        // high.
        if (!moved || !RawMove(handle, &ack, 1, false)) {
            state.SkipWithError("The sink stopped taking bytes.");
            break;
        }
    }
    ::close(handle);
    state.SetBytesProcessed(state.iterations() * kUploadBytes);
}
BENCHMARK(BM_Baseline_RawSend)
    ->Setup(StartServers)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
