// The list window's answer (7) over 100,000 issues with 10 columns, for a
// logged-on administrator of a default project whose cache holds them:
// - BM_IssueList100kOverThread: from the request sent to the last byte of
//   the answer read, over loopback through a connection thread (the server's
//   dispatcher and framing, woken by a poll loop as the server's is);
//   baseline BM_Baseline_Loopback100k: a raw server that reads the same
//   request bytes and writes the answer's frame bytes, read the same way.
//   Target: within 3x of the baseline.
// - BM_IssueList100k: the session's answer alone, in process, until its bytes
//   are ready to send; baseline BM_Baseline_Memcpy100k, a memcpy of them.
// Has its own main: the raw server forks before the connection thread starts.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/issue_project_bench_support.h"
#include "common/req_buffer.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"
#include "messages/lists/record_list_messages.h"
#include "messages/message_registry.h"
#include "platform/process/heap_policy.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/nb_thread.h"
#include "server/sessions/user_session.h"
#include "serverbase/app/hv_thread.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/wire_test_server.h"

namespace {

constexpr int32_t kBigListIssues = 100000;
constexpr int32_t kWait = 60;
constexpr int32_t kSessionId = (1 << 16) | 0x77;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "issue_list_answer_bench: %s\n", what.c_str());
    std::abort();
}

const CNBMessageFactory& ServerFactory() {
    static const CNBMessageFactory factory = [] {
        CNBMessageFactory made;
        RegisterServerMessages(made);
        return made;
    }();
    return factory;
}

std::unique_ptr<CNBRequestGetRecordList> ListRequest() {
    auto request = std::make_unique<CNBRequestGetRecordList>();
    request->m_nListKind = kItemKindDefect;
    request->SetSessionId(kSessionId);
    return request;
}

// What the poll loop does for the connection threads: a socket a waiting
// thread hands over reports once, and its thread is woken for it.
class CBenchPollLoop {
public:
    explicit CBenchPollLoop(CHVThreadMgr& manager) : m_manager(manager) {
        m_nPollSet = epoll_create1(EPOLL_CLOEXEC);
        if (m_nPollSet < 0) {
            Fail("no poll set");
        }
        manager.SetWatchHook([this](int32_t handle) {
            epoll_event entry{};
            entry.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
            entry.data.fd = handle;
            if (epoll_ctl(m_nPollSet, EPOLL_CTL_MOD, handle, &entry) != 0) {
                epoll_ctl(m_nPollSet, EPOLL_CTL_ADD, handle, &entry);
            }
        });
        m_loop = std::thread([this] { Run(); });
    }
    ~CBenchPollLoop() {
        m_bEnded.store(true);
        m_loop.join();
        m_manager.SetWatchHook(nullptr);
        close(m_nPollSet);
    }

private:
    void Run() {
        epoll_event events[8];
        while (!m_bEnded.load()) {
            const int ready = epoll_wait(m_nPollSet, events, 8, 50);
            for (int i = 0; i < ready; ++i) {
                m_manager.HandleSocketEvent(events[i].data.fd,
                                            (events[i].events & (EPOLLHUP | EPOLLERR)) != 0);
            }
        }
    }

    CHVThreadMgr& m_manager;
    int m_nPollSet = -1;
    std::atomic<bool> m_bEnded{false};
    std::thread m_loop;
};

// A default project with 100,000 issues in its cache, and logged-on
// administrator sessions listing 10 columns: one the benchmark asks in
// process, one a connection thread serves over loopback.
class CBigList {
public:
    CBigList() {
        m_strRoot = (std::filesystem::temp_directory_path() / "list_bench_XXXXXX").string();
        if (mkdtemp(m_strRoot.data()) == nullptr) {
            Fail("mkdtemp");
        }
        const std::string dir = m_strRoot + "/P/";
        m_pAdmin = &NBLoadBenchProject(m_db.m_cache, dir, "Administrator",
                                       "{3A0E6C51-7B2D-4F8A-9E11-2C4D6B8F0A13}");
        NBAddBenchIssues(m_db.m_cache, kBigListIssues, *m_pAdmin);
        SetProcessServerDB(&m_db);
        LogOn(m_session);
    }
    ~CBigList() {
        StopThread();
        SetProcessServerDB(nullptr);
        m_db.m_cache.Uninitialize();
        std::filesystem::remove_all(m_strRoot);
    }

    // The answer's bytes as the thread would send them.
    std::unique_ptr<CNBReqBuffer> Answer(int32_t* rows = nullptr, int32_t* columns = nullptr) {
        std::unique_ptr<CNBRequestResponse> answer = m_session.HandleRequest(*ListRequest());
        m_session.UnlockDbCache();
        auto* list = dynamic_cast<CNBRequestGetRecordListResp*>(answer.get());
        if (list == nullptr || answer->GetStatus() != 0) {
            Fail("the big list was refused");
        }
        if (rows != nullptr) {
            *rows = list->m_nRowsSent;
            *columns = list->m_nColumnCount;
        }
        std::unique_ptr<CNBReqBuffer> buffer;
        answer->GetReqBuffer(&buffer);
        return buffer;
    }

    // A Windows client's connection served by a connection thread with a
    // session of its own; the returned socket is the client's end.
    std::unique_ptr<CNBSocket> ConnectThread() {
        if (!m_listener.Create(0, SOCK_STREAM, 0, "127.0.0.1") || !m_listener.Listen()) {
            Fail("no listener");
        }
        m_pLoop = std::make_unique<CBenchPollLoop>(m_threads);
        auto client = std::make_unique<CNBSocket>(&ServerFactory());
        auto accepted = std::make_unique<CNBSocket>(&ServerFactory());
        if (!client->Open("127.0.0.1", m_listener.GetLocalPort()) ||
            !m_listener.Accept(*accepted)) {
            Fail("no connection");
        }
        auto session = std::make_unique<CNBUserSession>();
        LogOn(*session);
        session->SetThreadMgr(&m_threads);
        auto* thread = new CNBThread(m_threads);
        thread->SetFlagBits(kThreadFlagWindowsClient, true);
        session->SetThread(thread);
        thread->SetSession(session.release());
        if (!thread->Start(std::move(accepted))) {
            Fail("no connection thread");
        }
        return client;
    }
    void StopThread() {
        m_threads.KillAllThreads();
        m_pLoop.reset();
        m_listener.Close();
    }

private:
    void LogOn(CNBUserSession& session) {
        session.SetSessionID(kSessionId);
        session.SetServerDB(&m_db);
        session.SetLoggedOnUser(1, m_pAdmin->GetRecordID(), "Administrator", "Administrator");
        session.SetUpSecurity();
        session.UnlockDbCache();
        CColumnAttributeList* columns =
            session.GetDisplaySettings().GetColumnAttributeList(kItemKindDefect);
        columns->EmptyListAndDeleteContents();
        for (int32_t field : {1, 2, 3, 4, 5, 6, 9, 12, 27, 28}) {
            columns->AddColumn(field, 80);
        }
    }

    std::string m_strRoot;
    NBBenchServerDB m_db;
    CUser* m_pAdmin = nullptr;
    CNBUserSession m_session;
    CHVThreadMgr m_threads;
    CNBSocket m_listener;
    std::unique_ptr<CBenchPollLoop> m_pLoop;
};

struct SBigRun {
    std::unique_ptr<CNBTestRawServer> raw;
    std::unique_ptr<CBigList> list;
    std::unique_ptr<CNBSocket> client;
    int64_t requestBytes = 0;
    int64_t answerBytes = 0;  // the frame: header, body, trailer
    int32_t rows = 0;
    int32_t columns = 0;
};
SBigRun* g_pBig = nullptr;

void BigCounters(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * g_pBig->answerBytes);
    state.counters["rows"] = g_pBig->rows;
    state.counters["answer_bytes"] = static_cast<double>(g_pBig->answerBytes);
}

void BM_IssueList100kOverThread(benchmark::State& state) {
    CNBSocket& client = *g_pBig->client;
    std::vector<uint8_t> in(static_cast<size_t>(g_pBig->answerBytes));
    for (auto _ : state) {
        std::unique_ptr<CNBRequestGetRecordList> request = ListRequest();
        if (!client.SendRequest(request.get()) ||
            client.Receive(in.data(), g_pBig->answerBytes, MSG_WAITALL, kWait) !=
                g_pBig->answerBytes) {
            state.SkipWithError("the answer did not come");
            break;
        }
    }
    BigCounters(state);
}
BENCHMARK(BM_IssueList100kOverThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Baseline_Loopback100k(benchmark::State& state) {
    CNBSocket client;
    if (!client.Open("127.0.0.1", g_pBig->raw->GetPort())) {
        state.SkipWithError("no raw server");
        return;
    }
    std::vector<uint8_t> out(static_cast<size_t>(g_pBig->requestBytes));
    std::vector<uint8_t> in(static_cast<size_t>(g_pBig->answerBytes));
    for (auto _ : state) {
        client.Send(out.data(), g_pBig->requestBytes, 0);
        client.Receive(in.data(), g_pBig->answerBytes, MSG_WAITALL, kWait);
    }
    BigCounters(state);
}
BENCHMARK(BM_Baseline_Loopback100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IssueList100k(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_pBig->list->Answer());
    }
    BigCounters(state);
}
BENCHMARK(BM_IssueList100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Baseline_Memcpy100k(benchmark::State& state) {
    std::unique_ptr<CNBReqBuffer> answer = g_pBig->list->Answer();
    std::vector<uint8_t> copy(static_cast<size_t>(answer->GetLength()));
    for (auto _ : state) {
        std::memcpy(copy.data(), answer->GetData(), copy.size());
        benchmark::ClobberMemory();
    }
    BigCounters(state);
}
BENCHMARK(BM_Baseline_Memcpy100k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // As the server program's start-up sets it; HEAP_DEFAULTS=1 keeps the C
    // library's defaults.
    if (const char* defaults = std::getenv("HEAP_DEFAULTS");
        defaults == nullptr || *defaults != '1') {
        if (!NBKeepServerHeapWarm()) {
            Fail("the heap policy was refused");
        }
    }
    SBigRun big;
    big.requestBytes = NBFrameBytes(*ListRequest());
    big.list = std::make_unique<CBigList>();
    big.answerBytes = kFrameHeaderBytes + big.list->Answer(&big.rows, &big.columns)->GetLength() +
                      kFrameTrailerBytes;
    if (big.rows != kBigListIssues || big.columns != 10) {
        Fail("the big list has " + std::to_string(big.rows) + " rows and " +
             std::to_string(big.columns) + " columns");
    }
    // Forked before the connection thread and the poll loop start.
    big.raw = std::make_unique<CNBTestRawServer>();
    if (!big.raw->Start(big.requestBytes, static_cast<int32_t>(big.answerBytes))) {
        Fail("no raw server");
    }
    big.client = big.list->ConnectThread();
    g_pBig = &big;
    CNBRunsKept runs;
    benchmark::RunSpecifiedBenchmarks(&runs);
    benchmark::Shutdown();
    g_pBig = nullptr;
    runs.Ratio("issue_list_answer_bench", "list_100k_of_loopback",
               runs.RealSeconds("BM_IssueList100kOverThread/real_time"),
               runs.RealSeconds("BM_Baseline_Loopback100k/real_time"), "<=", 3);
    big.client.reset();
    big.list.reset();
    return 0;
}
