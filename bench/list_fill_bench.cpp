// The client's fill of a list window from the server's answer over loopback:
// a type-7 answer of 100,000 issues x 10 columns (record_list_fixture.h), the
// same bytes every time, sent by a scripted peer for each request.
// - BM_ListFill: the request through CNBBackendServer with the desktop
//   client's factory, the answer received and read into its message, the
//   record list taken into a CNBRecordListData, all freed again.
//   Baselines in the same run: BM_Baseline_RawLoopback, the same request and
//   answer bytes over loopback through the socket's transport into a buffer
//   of the answer's size; BM_Baseline_RecordListRead, the bare CNBRecordList
//   read of the list's bytes from memory. Goal: the fill within 1.5x of the
//   two baselines' sum.
// - BM_RawLoopbackGrown: the raw read again, the body's buffer grown as its
//   bytes arrive the way the socket grows it (a first block of at most
//   1 MiB, then doubling). Against BM_Baseline_RawLoopback it shows what the
//   growth costs. Goal: under 10 %.
// The heap is kept as the desktop client keeps it (NBKeepClientHeapWarm).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/record_list_fixture.h"
#include "client/shell/record_list_data.h"
#include "common/req_buffer.h"
#include "common/wire/backend.h"
#include "common/wire/socket.h"
#include "messages/lists/record_list_messages.h"
#include "messages/message_registry.h"
#include "platform/process/heap_policy.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/wire_test_server.h"

namespace {

constexpr int32_t kRows = 100000;
constexpr int32_t kWait = 60;
// The socket's first body block.
constexpr int32_t kFirstBlockBytes = 1 << 20;

const bool g_bClientHeap = NBKeepClientHeapWarm();

int32_t IntAt(const uint8_t* bytes) {
    int32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

// The issue list's request.
void SetUpRequest(CNBRequestGetRecordList& request) {
    request.m_nListKind = kItemKindDefect;
}

struct SRun {
    std::vector<uint8_t> answer;
    std::vector<uint8_t> request;
    // The list alone, as the answer carries it.
    std::unique_ptr<CNBReqBuffer> list;
    CNBForkedServer peer;
    bool ok = false;

    SRun() {
        CNBRequestGetRecordListResp response;
        response.m_nItemCount = kRows;
        response.m_nRowsSent = kRows;
        response.m_nColumnCount = 10;
        FillBenchRecordList(*response.GetOwnedRecordList(), kRows);
        answer = NBFrameOf(response);
        list = std::make_unique<CNBReqBuffer>();
        response.GetRecordList()->WriteToReqBuffer(*list);
        CNBRequestGetRecordList sent;
        SetUpRequest(sent);
        sent.SetSequence(1);
        request = NBFrameOf(sent);
        // Reads each request frame whole, answers with the same bytes.
        ok = peer.Start([this](CNBSocket& connection) {
            std::vector<uint8_t> in;
            for (;;) {
                uint8_t header[kFrameHeaderBytes];
                if (connection.Receive(header, kFrameHeaderBytes, 0, kWait) != kFrameHeaderBytes) {
                    return;
                }
                const int64_t rest = int64_t{IntAt(header + 4)} + kFrameTrailerBytes;
                in.resize(static_cast<size_t>(rest));
                if (connection.Receive(in.data(), rest, 0, kWait) != rest ||
                    connection.Send(answer.data(), static_cast<int64_t>(answer.size()), 0) !=
                        static_cast<int64_t>(answer.size())) {
                    return;
                }
            }
        });
    }
};

SRun& Run() {
    static SRun* run = new SRun();
    return *run;
}

void ReportBytes(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Run().answer.size()));
    state.SetLabel(g_bClientHeap ? "client heap" : "heap defaults");
}

void BM_ListFill(benchmark::State& state) {
    SRun& run = Run();
    CNBBackendServer backend(&GetClientMessageFactory());
    if (!run.ok || !backend.Init(true) || !backend.Connect("127.0.0.1", run.peer.GetPort())) {
        state.SkipWithError("no peer");
        return;
    }
    for (auto _ : state) {
        CNBRequestGetRecordList request;
        SetUpRequest(request);
        std::unique_ptr<CNBRequest> response;
        // The list request's own road past the logon gate.
        if (!backend.SendRequest(&request) || !backend.ReceiveResponseDefault(&request, response)) {
            state.SkipWithError(backend.GetErrorText().GetText());
            break;
        }
        auto* answer = dynamic_cast<CNBRequestGetRecordListResp*>(response.get());
        if (answer == nullptr) {
            state.SkipWithError("not a list answer");
            break;
        }
        CNBRecordListData data(*answer);
        if (data.GetRecordList() == nullptr || data.GetRecordList()->GetRowCount() != kRows) {
            state.SkipWithError("rows missing");
            break;
        }
        benchmark::DoNotOptimize(data.GetRecordList());
    }
    ReportBytes(state);
}
BENCHMARK(BM_ListFill)->Unit(benchmark::kMillisecond)->UseRealTime();

// The request out and the answer's frame in, its body through `body`, which
// is handed the body's length and reads it into the buffer.
template <class ReadBody>
void RunRaw(benchmark::State& state, ReadBody body) {
    SRun& run = Run();
    CNBSocket socket;
    if (!run.ok || !socket.Open("127.0.0.1", run.peer.GetPort())) {
        state.SkipWithError("no peer");
        return;
    }
    socket.SetBlocking(false);
    const auto requestBytes = static_cast<int64_t>(run.request.size());
    for (auto _ : state) {
        uint8_t header[kFrameHeaderBytes];
        uint8_t trailer[kFrameTrailerBytes];
        CNBReqBuffer buffer;
        if (socket.Send(run.request.data(), requestBytes, 0) != requestBytes ||
            socket.Receive(header, kFrameHeaderBytes, 0, kWait) != kFrameHeaderBytes ||
            !body(socket, buffer, IntAt(header + 4)) ||
            socket.Receive(trailer, kFrameTrailerBytes, 0, kWait) != kFrameTrailerBytes) {
            state.SkipWithError("raw exchange failed");
            break;
        }
        buffer.CommitReceived(IntAt(header + 4));
        benchmark::DoNotOptimize(buffer.GetData());
    }
    ReportBytes(state);
}

void BM_Baseline_RawLoopback(benchmark::State& state) {
    RunRaw(state, [](CNBSocket& socket, CNBReqBuffer& buffer, int32_t length) {
        uint8_t* at = buffer.PrepareReceive(length);
        return at != nullptr && socket.Receive(at, length, 0, kWait) == length;
    });
}
BENCHMARK(BM_Baseline_RawLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawLoopbackGrown(benchmark::State& state) {
    RunRaw(state, [](CNBSocket& socket, CNBReqBuffer& buffer, int32_t length) {
        int32_t size = std::min(length, kFirstBlockBytes);
        uint8_t* at = buffer.PrepareReceive(size);
        for (int32_t have = 0; at != nullptr;) {
            if (socket.Receive(at + have, size - have, 0, kWait) != size - have) {
                return false;
            }
            have = size;
            if (have == length) {
                return true;
            }
            size = static_cast<int32_t>(std::min<int64_t>(int64_t{size} * 2, length));
            at = buffer.GrowReceive(size);
        }
        return false;
    });
}
BENCHMARK(BM_RawLoopbackGrown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Baseline_RecordListRead(benchmark::State& state) {
    const CNBReqBuffer& bytes = *Run().list;
    CNBReqBuffer received;
    received.LoadReceived(bytes.GetData(), bytes.GetLength());
    for (auto _ : state) {
        received.RewindToBody();
        CNBRecordList list;
        if (!list.ReadFromReqBuffer(received) || list.GetRowCount() != kRows) {
            state.SkipWithError("list read refused");
            break;
        }
        benchmark::DoNotOptimize(&list);
    }
    ReportBytes(state);
}
BENCHMARK(BM_Baseline_RecordListRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
