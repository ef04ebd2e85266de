// An archive file of 100 MB up (53) and down again (54) over loopback,
// plain and enciphered, answered by a real user session on a loaded native
// project: the server is a forked copy of this process whose connections
// store received files in a temporary folder beside the project, as the
// issue server's do. Baseline in the same run: the same bytes copied over a
// plain loopback socket into a file, each way.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/issue_project_bench_support.h"
#include "bench/raw_file_server.h"
#include "bench/server_bench_support.h"
#include "common/files/nb_file.h"
#include "common/wire/connect_messages.h"
#include "common/wire/crypt.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"
#include "messages/files/archive_file_messages.h"
#include "messages/message_registry.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/user_session.h"
#include "tests/support/wire_test_server.h"

namespace {

// Passed to each ReceiveRequest call, on the client side and in the forked server alike, and to
// the Receive that ends a raw upload.
constexpr int32_t kWait = 120;
// 104,857,600 bytes, which fits in int32_t. The throughput sums widen it to int64_t before
// multiplying, because 21 passes of this size would already exceed the 32-bit range.
constexpr int32_t kFileBytes = 100 << 20;

// For set-up failures that leave nothing to measure. Failures inside a benchmark go through
// SkipWithError instead, so that the other benchmarks still run.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "attachment_transfer_bench: %s\n", what);
    std::abort();
}

// The 100 MB the client sends, written once.
const std::string& SourceFile() {
    // The first call makes the folder and writes the file; later calls return the same path. main
    // makes that first call, so the write falls into no timing.
    static const std::string path = [] {
        const std::string file = NBMakeBenchRoot("attach_bench") + "/upload.bin";
        const std::vector<uint8_t> bytes = RandomBytes(kFileBytes);
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before anyone gets its path.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), kFileBytes);
        return file;
    }();
    return path;
}

// The loaded project and its forked server; enciphered answers the connect
// with a session key.
class CArchiveServer {
public:
    // The project is loaded before Start, so the forked server begins with a filled cache in its
    // own copy of the memory.
    explicit CArchiveServer(bool enciphered) : m_strRoot(NBMakeBenchRoot("attach_bench")) {
        CUser& admin = NBLoadBenchProject(m_db.m_cache, m_strRoot + "/P/", "padmin",
                                          "{6F1C2B7A-0D54-4E0B-9C55-5A3E2B1D0C03}");
        const int32_t adminId = admin.GetRecordID();
        const std::string temp = m_strRoot + "/tmp";
        std::filesystem::create_directories(temp);
        // A plain pointer for the lambda to copy. After the fork the same address refers to the
        // server process's own copy of m_db.
        NBBenchServerDB* db = &m_db;
        if (!m_server.Start(
                [=](CNBSocket& connection) { Serve(connection, db, adminId, temp, enciphered); })) {
            Fail("the server did not start");
        }
    }
    // The server stops first, so that nothing still serves from the project when its cache is
    // closed and its folder deleted.
    ~CArchiveServer() {
        m_server.Stop();
        m_db.m_cache.Uninitialize();
        std::filesystem::remove_all(m_strRoot);
    }
    int32_t GetPort() const { return m_server.GetPort(); }
    // Lets the client side reach a stored file directly on disk, as both processes share the file
    // system. BM_ArchiveUp53 uses it to delete each upload.
    std::string ArchivePath(const std::string& name) const {
        return m_strRoot + "/P/Attach/" + name;
    }

private:
    // Serves one connection until a receive or send fails, the message is null or a disconnect
    // arrives. The session is local, so its state lasts as long as the connection. Connect
    // messages are answered here and everything else goes to the session.
    static void Serve(CNBSocket& connection, NBBenchServerDB* db, int32_t adminId,
                      const std::string& temp, bool enciphered) {
        SetProcessServerDB(db);
        connection.SetMessageFactory(&NBServerBenchFactory());
        connection.SetTempFolder(temp.c_str());
        // 268,435,456 bytes, above the 104,857,600 of one upload, so a 53 stays within the limit.
        connection.SetMaxRequestFileBytes(int64_t{256} << 20);
        CNBUserSession session;
        session.SetSessionID((1 << 16) | 9);
        session.SetServerDB(db);
        // The user is set directly instead of through a logon exchange, so a client can send 53 or
        // 54 as soon as its connect has been answered.
        session.SetLoggedOnUser(1, adminId, "padmin", "Admin");
        session.SetUpSecurity();
        session.UnlockDbCache();
        for (;;) {
            std::unique_ptr<CNBRequest> message;
            if (!connection.ReceiveRequest(message, kWait, true) || message == nullptr ||
                message->GetType() == kMsgTypeDisconnect) {
                return;
            }
            std::unique_ptr<CNBRequestResponse> answer;
            if (message->GetType() == kMsgTypeConnect) {
                auto& connect = static_cast<CNBRequestConnect&>(*message);
                auto response = std::make_unique<CNBRequestConnectResp>(connect);
                response->CopyHeaderFrom(connect);
                // The exchange value is worked out from the one the client sent, and the random
                // session key goes into the answer's enclosed block. If no key can be made, the
                // connection ends unanswered and Connected returns null. A plain server skips all
                // this.
                if (enciphered) {
                    response->SetKeyExchangeValue(
                        connection.ExchangeCipherValue(connect.GetKeyExchangeValue()));
                    if (!MakeRandomKey(response->GetEnclosedBlock(), kCipherSessionKeyBits)) {
                        return;
                    }
                }
                response->Validate();
                answer = std::move(response);
            } else {
                // As the connection thread sends it: a file answer takes its length now.
                answer = session.HandleRequest(*message);
                answer->Validate();
            }
            if (!connection.SendRequest(answer.get())) {
                return;
            }
        }
    }

    std::string m_strRoot;
    NBBenchServerDB m_db;
    CNBForkedServer m_server;
};

// The first call starts both servers whatever its argument, since control passes both static
// declarations. Later calls just choose one.
CArchiveServer& Server(bool enciphered) {
    // Forked on the main thread before the benchmarks run (see main).
    static CArchiveServer plain(false);
    static CArchiveServer cipher(true);
    return enciphered ? cipher : plain;
}

// Opens a socket and completes the connect exchange, or returns null if any step fails. The cipher
// state is checked last, after the answer has arrived, so that a run meant to be enciphered cannot
// silently measure plain traffic, or the reverse.
std::unique_ptr<CNBSocket> Connected(bool enciphered, const std::string& temp) {
    auto socket = std::make_unique<CNBSocket>(&NBServerBenchFactory());
    socket->SetTempFolder(temp.c_str());
    CNBRequestConnect connect;
    connect.SetSequence(1);
    connect.Validate();
    std::unique_ptr<CNBRequest> answer;
    if (!socket->Open("127.0.0.1", Server(enciphered).GetPort()) ||
        !socket->SendRequest(&connect) || !socket->ReceiveRequest(answer, kWait, true) ||
        socket->IsCipherOn() != enciphered) {
        return nullptr;
    }
    return socket;
}

// 53 of the source file; the archive name, empty after a failure.
std::string Upload(CNBSocket& socket, int32_t sequence) {
    CNBRequestArchiveFile upload;
    upload.SetSequence(sequence);
    upload.GetTransfer().SetPath(SourceFile().c_str());
    upload.Validate();
    std::unique_ptr<CNBRequest> answer;
    if (!socket.SendRequest(&upload) || !socket.ReceiveRequest(answer, kWait, true)) {
        return {};
    }
    // An answer of another type makes the cast null. That case and a nonzero status both come back
    // as the empty name.
    auto* archived = dynamic_cast<CNBRequestArchiveFileResp*>(answer.get());
    return archived != nullptr && archived->GetStatus() == 0 ? archived->GetArchiveName().GetText()
                                                             : std::string();
}

// Argument 0 measures the plain server and 1 the enciphered one. Connecting is left out of the
// timing; a pass covers sending the request with its file and receiving the answer.
void BM_ArchiveUp53(benchmark::State& state) {
    const bool enciphered = state.range(0) != 0;
    const std::string temp = NBMakeBenchRoot("attach_bench");
    std::unique_ptr<CNBSocket> client = Connected(enciphered, temp);
    if (client == nullptr) {
        state.SkipWithError("no connection");
        return;
    }
    int32_t sequence = 10;
    for (auto _ : state) {
        const std::string name = Upload(*client, ++sequence);
        if (name.empty()) {
            state.SkipWithError("53 failed");
            break;
        }
        // As the baseline's copy, the file does not stay to be written back.
        state.PauseTiming();
        std::filesystem::remove(Server(enciphered).ArchivePath(name));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kFileBytes});
    std::filesystem::remove_all(temp);
}
// Real time is used because part of the work happens in the server process, whose CPU time is not
// counted in this one.
BENCHMARK(BM_ArchiveUp53)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One upload before the loop supplies the archive, and every pass fetches that same file again.
void BM_ArchiveDown54(benchmark::State& state) {
    const bool enciphered = state.range(0) != 0;
    const std::string temp = NBMakeBenchRoot("attach_bench");
    std::unique_ptr<CNBSocket> client = Connected(enciphered, temp);
    // A failed connection also gives an empty name, so the one check below covers both failures.
    const std::string name = client != nullptr ? Upload(*client, 2) : std::string();
    if (name.empty()) {
        state.SkipWithError("no archive to fetch");
        return;
    }
    // The connect used sequence 1 and the upload 2; the four fetches take 11 to 14.
    int32_t sequence = 10;
    for (auto _ : state) {
        CNBRequestRetrieveArchivedFile retrieve;
        retrieve.SetSequence(++sequence);
        retrieve.GetArchiveName() = name.c_str();
        retrieve.Validate();
        std::unique_ptr<CNBRequest> answer;
        if (!client->SendRequest(&retrieve) || !client->ReceiveRequest(answer, kWait, true)) {
            state.SkipWithError(client->GetErrorText().GetText());
            break;
        }
        auto* sent = dynamic_cast<CNBRequestRetrieveArchivedFileResp*>(answer.get());
        // Stays null when the answer has another type, so the test below can reject a wrong
        // answer, an error status, a missing file and a wrong length together.
        CNBFile* file = sent != nullptr ? sent->GetTransfer().GetFile() : nullptr;
        if (sent == nullptr || sent->GetStatus() != 0 || file == nullptr ||
            sent->GetTransfer().GetByteCount() != kFileBytes) {
            state.SkipWithError("54 failed");
            break;
        }
        // Deleted inside the timed part, as the raw download's unlink is, so that received copies
        // of 100 MB do not pile up.
        file->Delete();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kFileBytes});
    std::filesystem::remove_all(temp);
}
BENCHMARK(BM_ArchiveDown54)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// ---- the baseline: the bytes over a plain socket into a file

CNBRawFileServer& RawServer() {
    // Uploads land beside the source, which main removes with its folder.
    static CNBRawFileServer server(std::filesystem::path(SourceFile()).parent_path().string(),
                                   SourceFile(), kFileBytes);
    if (!server.IsStarted()) {
        Fail("the raw server did not start");
    }
    return server;
}

// Each pass sends the byte 'u', then the file, then waits for one byte back. Without that wait a
// pass could end while data was still in the socket buffers. The reply overwrites the variable,
// which is why it is set afresh in each pass.
void BM_Baseline_RawCopyUp(benchmark::State& state) {
    CNBSocket client;
    if (!client.Open("127.0.0.1", RawServer().GetPort())) {
        state.SkipWithError("no raw server");
        return;
    }
    for (auto _ : state) {
        char what = 'u';
        if (client.Send(&what, 1, 0) != 1 || !NBRawSendFile(client, SourceFile()) ||
            client.Receive(&what, 1, MSG_WAITALL, kWait) != 1) {
            state.SkipWithError("the raw copy failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kFileBytes});
}
BENCHMARK(BM_Baseline_RawCopyUp)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Baseline_RawCopyDown(benchmark::State& state) {
    CNBSocket client;
    const std::string temp = NBMakeBenchRoot("attach_bench");
    if (!client.Open("127.0.0.1", RawServer().GetPort())) {
        state.SkipWithError("no raw server");
        return;
    }
    for (auto _ : state) {
        const std::string path = temp + "/received";
        // The result is kept so that the file can be unlinked before the check, whether or not the
        // download succeeded.
        const bool ok = NBRawDownload(client, path, kFileBytes);
        ::unlink(path.c_str());
        if (!ok) {
            state.SkipWithError("the raw copy failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kFileBytes});
    std::filesystem::remove_all(temp);
}
BENCHMARK(BM_Baseline_RawCopyDown)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The servers are forked from the main thread, which outlives them.
    SourceFile();
    Server(false);
    Server(true);
    RawServer();
    // Starts only after the source is written, the projects are loaded and the servers are
    // running, so none of that is timed.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes the source's folder only. The archive servers remove their own roots in their
    // destructors, which run after main returns.
    std::filesystem::remove_all(std::filesystem::path(SourceFile()).parent_path());
    return 0;
}
