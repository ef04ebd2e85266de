// Sending the mail queue: 10,000 queued messages (1 KB bodies, one to three
// recipients) on a native server database, drained to a loopback SMTP sink
// in this program that answers each line at once.
//
// Measured, each with its baseline in the same run:
// - (a) BM_SmtpSendMailMessage: CSMTPMail::SendMailMessage for the 10,000
//   messages on one connection. Baseline BM_Baseline_PlainSocketSend: a
//   blocking socket loop writing the same commands and the same composed
//   bytes (made before the run) and reading the same replies. Goal: within
//   1.2x of the baseline.
// - (b) BM_PerformSendMail: the maintenance thread's whole pass (queue walk,
//   compose, send, rows deleted) over the 10,000 queued messages. Baseline
//   BM_Baseline_SendAndQueueCalls: (a) plus the same server-database calls
//   (the walk, the recipient rows and the message row deleted) made in a
//   bare loop. Goal: within 1.1x of the baseline. The queue is filled again
//   before each iteration, untimed.
// - BM_AiosmtpdDrain (for information): the pass against aiosmtpd.
// Every timed run checks that the sink took all 10,000 messages.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/server_db_bench_host.h"
#include "common/wire/socket.h"
#include "model/mail/mail_message.h"
#include "server/app/mail/mail_composer.h"
#include "server/app/mail/smtp_mail.h"
#include "server/app/maint_threads.h"
#include "server/serverdb/nimbra_server_db.h"
#include "serverbase/serverdb/server_db_builder.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/smtp_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// Each benchmark pushes the same generated messages through one route, and the receiver's own
// counter decides whether the run counts. BenchMessages builds the set once, and Sink starts a
// single receiver thread on first use that the loopback benchmarks share. Its counter is not reset
// between runs, so callers note it before their loop and compare the difference afterwards. The
// two whole-pass benchmarks run through RunPass, which gets the receiver's count through a
// callback. Failures abort the process, except that an aiosmtpd server that does not start only
// skips its benchmark.
constexpr int32_t kMails = 10000;
// A fixed time given both to the SMTP transport and to the plain baseline's composer, so the two
// compose against the same clock.
constexpr time_t kBenchNow = 1772719629;
constexpr char kMailBenchUUID[] = "{0C0FFEE0-0000-4000-8000-00000000BE02}";

// Aborts instead of returning, so no time is reported for a run whose setup or delivery failed.
[[noreturn]] void MailBenchFail(const std::string& what) {
    std::fprintf(stderr, "mail_send_bench: %s\n", what.c_str());
    std::abort();
}

// Answers every command line at once: 354 to DATA, then 250 after the "."
// line, 221 to QUIT, 250 to the rest. Counts the messages it took.
class CBenchSmtpSink {
public:
    // The port in the address stays 0, so the kernel picks a free one and getsockname reads it
    // back. The thread starts last, when the socket is already listening and the port is known.
    CBenchSmtpSink() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 ||
            ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            MailBenchFail("the sink does not listen");
        }
        m_nPort = ntohs(address.sin_port);
        m_thread = std::thread([this] { AcceptLoop(); });
    }
    // The order matters: the flag is set first, then the shutdown wakes a blocked accept so that
    // AcceptLoop returns and the join can finish. A connection still being served delays the join
    // until its client quits or closes.
    ~CBenchSmtpSink() {
        m_bStop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    int Port() const { return m_nPort; }
    std::string HostOption() const { return "127.0.0.1:" + std::to_string(m_nPort); }
    int64_t Taken() const { return m_nTaken.load(); }

private:
    // Serves one connection at a time; a second client waits in the listen backlog until the first
    // has quit or closed.
    void AcceptLoop() {
        while (!m_bStop) {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0) {
                return;
            }
            Serve(connection);
            ::close(connection);
        }
    }
    // A short send counts as failure. MSG_NOSIGNAL turns a write to a closed peer into an error
    // return instead of a SIGPIPE that would end the process.
    static bool Reply(int connection, const char* text) {
        const size_t n = strlen(text);
        return ::send(connection, text, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
    }
    // Cuts the byte stream into CRLF lines, however recv happens to split it. The data flag says
    // whether a line is message text, which gets no answer, or a command, which gets one.
    void Serve(int connection) {
        if (!Reply(connection, "220 sink\r\n")) {
            return;
        }
        std::string buffer;
        bool data = false;
        char bytes[65536];
        for (;;) {
            size_t start = 0;
            // Handles all complete lines in the buffer before receiving more, so several lines
            // arriving in one recv are answered in order.
            for (size_t end = buffer.find("\r\n"); end != std::string::npos;
                 end = buffer.find("\r\n", start)) {
                const char* line = buffer.data() + start;
                const size_t length = end - start;
                start = end + 2;
                if (data) {
                    // Only a line that is exactly one dot ends the message; a body line sent as
                    // ".." has length 2 and stays text.
                    if (length == 1 && line[0] == '.') {
                        data = false;
                        // Counted before the reply goes out, so a client that has read its 250 can
                        // rely on the message being in Taken.
                        ++m_nTaken;
                        Reply(connection, "250 taken\r\n");
                    }
                } else if (length == 4 && strncmp(line, "DATA", 4) == 0) {
                    data = true;
                    Reply(connection, "354 go\r\n");
                } else if (length == 4 && strncmp(line, "QUIT", 4) == 0) {
                    Reply(connection, "221 bye\r\n");
                    return;
                } else if (length >= 4 && strncmp(line, "EHLO", 4) == 0) {
                    // A two-line reply: the dash after the first code announces another line, the
                    // blank after the second ends it.
                    Reply(connection, "250-sink\r\n250 SIZE 100000000\r\n");
                } else {
                    Reply(connection, "250 ok\r\n");
                }
            }
            // Drops the handled lines. What stays is at most one unfinished line, which the next
            // recv completes.
            buffer.erase(0, start);
            const ssize_t n = ::recv(connection, bytes, sizeof bytes, 0);
            if (n <= 0) {
                return;
            }
            buffer.append(bytes, static_cast<size_t>(n));
        }
    }

    int m_listener = -1;
    int m_nPort = 0;
    // Both atomics cross threads: the destructor sets the flag the sink thread reads, and the sink
    // thread raises the count the benchmarks read.
    std::atomic<bool> m_bStop{false};
    std::atomic<int64_t> m_nTaken{0};
    std::thread m_thread;
};

// The first call starts the listener and its thread; the object then lives until the program
// exits.
CBenchSmtpSink& Sink() {
    static CBenchSmtpSink sink;
    return sink;
}

// Everything but the sent time follows from i. The recipient count is i % 3 + 1, so messages 0, 1,
// 2 and 3 get one, two, three and one; the whole set has 19,999 recipients.
std::unique_ptr<CNBMailMessage> BenchMessage(int32_t i) {
    auto message = std::make_unique<CNBMailMessage>();
    message->SetSenderName("Nimbra Server");
    message->SetSenderAddr("nimbra@example.com");
    message->SetSubject(("Issue " + std::to_string(i) + " changed").c_str());
    std::string body;
    // The sentence is 71 bytes with its carriage return, so 15 repeats give 1,065 bytes, which the
    // resize cuts to exactly 1,024.
    while (body.size() < 1024) {
        body += "The issue was changed by a user of the project; its new state is Open.\r";
    }
    body.resize(1024);
    message->SetBody(body.c_str());
    message->SetSent(CHVDateTime(CHVBaseDateTime::kKindNow));
    for (int32_t r = 0; r <= i % 3; ++r) {
        const std::string address =
            "user" + std::to_string(i) + "." + std::to_string(r) + "@example.com";
        message->AddRecipient("User Name", address.c_str(), kMailAddressInternet, 1);
    }
    return message;
}

// Built on the first call and shared afterwards. Callers reach it before their timed loop or while
// timing is paused, so the building is not measured.
const std::vector<std::unique_ptr<CNBMailMessage>>& BenchMessages() {
    static const auto messages = [] {
        std::vector<std::unique_ptr<CNBMailMessage>> made;
        for (int32_t i = 0; i < kMails; ++i) {
            made.push_back(BenchMessage(i));
        }
        return made;
    }();
    return messages;
}

// The difference must match exactly, so a message delivered twice fails as well as a lost one.
// With 20,000 taken before and 3 iterations, the counter has to stand at 50,000.
void CheckTaken(int64_t before, benchmark::State& state) {
    if (Sink().Taken() - before != static_cast<int64_t>(kMails) * state.iterations()) {
        MailBenchFail("the sink did not take every message");
    }
}

void BM_SmtpSendMailMessage(benchmark::State& state) {
    const auto& messages = BenchMessages();
    const int64_t before = Sink().Taken();
    for (auto _ : state) {
        // A new transport for each iteration, so opening and closing the connection are part of
        // the measured time.
        CSMTPMail smtp;
        smtp.SetClock([] { return kBenchNow; });
        // The sink's port is chosen at run time and travels inside the host text, which therefore
        // has to win over the 25 passed beside it.
        if (!smtp.Open(Sink().HostOption().c_str(), 25, "", "")) {
            MailBenchFail("the transport did not open");
        }
        for (const auto& message : messages) {
            if (!smtp.SendMailMessage(*message)) {
                MailBenchFail(smtp.GetLastErrorText().GetText());
            }
        }
        smtp.Close();
    }
    CheckTaken(before, state);
}
BENCHMARK(BM_SmtpSendMailMessage)->Unit(benchmark::kMillisecond);

// Reads one whole reply: lines until one whose fourth character is a blank.
bool PlainReadReply(int handle, std::string& buffer) {
    char bytes[4096];
    for (;;) {
        size_t start = 0;
        for (size_t end = buffer.find("\r\n"); end != std::string::npos;
             end = buffer.find("\r\n", start)) {
            // A reply goes on only while the fourth character is a dash: "250-sink" continues,
            // "250 SIZE 100000000" ends it. The length test comes first so that a line under four
            // characters is taken as last without looking past it.
            const bool last = end - start < 4 || buffer[start + 3] != '-';
            start = end + 2;
            if (last) {
                // Removes the reply only once it is whole. Bytes after it stay in the caller's
                // buffer for the next call, so one buffer must be kept for the life of a
                // connection.
                buffer.erase(0, start);
                return true;
            }
        }
        const ssize_t n = ::recv(handle, bytes, sizeof bytes, 0);
        if (n <= 0) {
            return false;
        }
        buffer.append(bytes, static_cast<size_t>(n));
    }
}

// Relies on a blocking socket taking all the bytes in one call; a partial send is reported as
// failure and not continued.
bool PlainSend(int handle, const std::string& bytes) {
    return ::send(handle, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
}

void BM_Baseline_PlainSocketSend(benchmark::State& state) {
    struct Prepared {
        std::vector<std::string> commands;  // MAIL, RCPT..., DATA
        std::string data;                   // header, body and the "." line
    };
    std::vector<Prepared> prepared;
    // Composes everything ahead of the timed loop, which leaves only socket traffic to measure.
    for (const auto& message : BenchMessages()) {
        Prepared p;
        p.commands.push_back("MAIL FROM:<" + std::string(message->GetSenderAddr().GetText()) +
                             ">\r\n");
        const CNBMailRecipientList& recipients = message->GetRecipients();
        // The recipient list counts from 1, so the loop runs up to and including GetCount.
        for (ArrayIndexT r = 1; r <= recipients.GetCount(); ++r) {
            p.commands.push_back("RCPT TO:<" +
                                 std::string(recipients.GetRecipientAt(r)->GetAddress().GetText()) +
                                 ">\r\n");
        }
        p.commands.push_back("DATA\r\n");
        SNBMailComposeOptions options;
        options.m_now = kBenchNow;
        CNBMailComposer composer(*message, options);
        // Collects the composer's output in p.data by reference, so both writes must be done
        // before p is moved into the vector.
        const NBMailWriter write = [&](const char* bytes, int32_t n) {
            p.data.append(bytes, static_cast<size_t>(n));
            return true;
        };
        composer.WriteHeader(write);
        composer.WriteBody(write);
        // The leading CRLF closes whatever line the body ended on, so the dot stands alone on its
        // line as the sink requires.
        p.data += "\r\n.\r\n";
        prepared.push_back(std::move(p));
    }
    const int64_t before = Sink().Taken();
    for (auto _ : state) {
        const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(Sink().Port()));
        std::string buffer;
        // The greeting has to be read before EHLO is sent, or each later read would return the
        // reply to the step before. A failed socket call also ends up here, since connect rejects
        // its handle.
        if (::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            !PlainReadReply(handle, buffer) || !PlainSend(handle, "EHLO bench\r\n") ||
            !PlainReadReply(handle, buffer)) {
            MailBenchFail("the plain connection did not open");
        }
        for (const Prepared& p : prepared) {
            // Sends one command and waits for one reply, with no pipelining. Only the arrival of a
            // reply is tested, not its code; a refused message shows up in CheckTaken.
            for (const std::string& command : p.commands) {
                if (!PlainSend(handle, command) || !PlainReadReply(handle, buffer)) {
                    MailBenchFail("a plain command failed");
                }
            }
            if (!PlainSend(handle, p.data) || !PlainReadReply(handle, buffer)) {
                MailBenchFail("plain data failed");
            }
        }
        // The answer to QUIT is not read, because each message was already counted before its 250.
        PlainSend(handle, "QUIT\r\n");
        ::close(handle);
    }
    CheckTaken(before, state);
}
BENCHMARK(BM_Baseline_PlainSocketSend)->Unit(benchmark::kMillisecond);

// A native server database in a temporary program folder.
class CMailBenchQueue {
public:
    CMailBenchQueue() : m_host(m_folder.Root() + "/", kMailBenchUUID) {
        CNBServerDbBuilder builder(false);
        // The database is opened only if building it succeeded, since || stops at the first
        // failure.
        if (!builder.BuildCodeBaseServerDbInDirectory((m_folder.Root() + "/NBServDb/").c_str()) ||
            !m_db.Initialize(kConnectionTypeNative)) {
            MailBenchFail("the server database did not open");
        }
    }
    ~CMailBenchQueue() { m_db.CloseAllDatabases(); }
    void Fill() {
        for (const auto& message : BenchMessages()) {
            // Saves a copy, so whatever saving changes in the object stays out of the shared set
            // that later fills and the other benchmarks use.
            auto copy = message->Clone();
            if (m_db.SaveMailMessageRecord(copy.get()) == -1) {
                MailBenchFail("a message was not queued");
            }
        }
    }
    CHalvornServerDB& Db() { return m_db; }

private:
    // Declared first because the host is constructed from its path, and so destroyed last, after
    // the database and the host that use the folder.
    NBTempFolder m_folder;
    CBenchServerDbHost m_host;
    CNimbraServerDB m_db;
};

// Answers the maintenance code with fixed values that leave mail sending as the work to do: not
// shutting down, SMTP enabled, and the queue and host given here. It holds the queue by reference,
// so the queue must outlive it.
class CMailBenchContext : public CNBMaintContext {
public:
    explicit CMailBenchContext(CHalvornServerDB& queue, std::string host)
        : m_queue(queue), m_strHost(std::move(host)) {}
    bool IsShuttingDown() override { return false; }
    bool IsKeyholmConnected() override { return true; }
    void PerformKeyholmConnect() override {}
    bool CheckKeyholmForUpdates() override { return true; }
    void ProcessServerUserUpdates() override {}
    bool ReadServerDbOptions(CServerDbOptions& options) override {
        // Sets just the two SMTP options; the others keep the values the caller's object came
        // with.
        options.m_bSmtpEnabled = true;
        options.m_strSmtpHost.Assign(m_strHost.c_str());
        return true;
    }
    void KillInactiveThreads() override {}
    void TimeoutWebSessionsInactiveSince(const CHVDateTime&) override {}
    void TimeoutSoapSessionsInactiveSince(const CHVDateTime&) override {}
    CHalvornServerDB* GetMailQueue() override { return &m_queue; }
    void ValidatePooledConnections(int32_t) override {}
    int32_t ReadServerDbStatusFlags(int32_t) override { return 0; }
    void EndFailedServerDbConversion() override {}
    CHVUpgradeConvertWorkerThread* GetConversionWorker() override { return nullptr; }
    int32_t ReadValidatePoolMinutes() override { return 5; }
    CNimbraDbCache* GetDbCache(int32_t) override { return nullptr; }
    bool ReadProjectOptions(int32_t, CNBDbOptions&) override { return false; }
    CNBKeyholmUpdate* GetKeyholmUpdate() override { return nullptr; }

private:
    CHalvornServerDB& m_queue;
    std::string m_strHost;
};

// taken(n): the messages the server took, once it has n or the wait ran out.
void RunPass(benchmark::State& state, const std::string& host,
             const std::function<int64_t(int64_t)>& taken) {
    // Each object is built on the one before it, so this order also makes them go away in reverse,
    // users before what they use.
    CMailBenchQueue queue;
    CMailBenchContext context(queue.Db(), host);
    CMaintThreadServerInterface owner(context);
    CMaintThreadServerProcessing processing(owner);
    // Done once ahead of the loop, so reading the options is not part of the measured pass.
    processing.PerformReadOptionsFromDatabase();
    // Asking for 0 messages means there is nothing to wait for; it just reads the starting count.
    const int64_t before = taken(0);
    for (auto _ : state) {
        // A pass empties the queue, so every iteration needs a refill, kept off the clock.
        state.PauseTiming();
        queue.Fill();
        state.ResumeTiming();
        processing.PerformSendMail();
    }
    CNBMailMessage left;
    // Starting from record 0 finds any message still queued. This test comes first, so a queue
    // that was not drained fails without waiting for the receiver's count.
    if (queue.Db().GetNextMailMessageToSend(&left, 0, false) ||
        taken(before + static_cast<int64_t>(kMails) * state.iterations()) - before !=
            static_cast<int64_t>(kMails) * state.iterations()) {
        MailBenchFail("the pass did not drain the queue");
    }
}

void BM_PerformSendMail(benchmark::State& state) {
    // The wanted count is ignored: the sink counts a message before confirming it, so there is
    // nothing to wait for once the pass is over.
    RunPass(state, Sink().HostOption(), [](int64_t) { return Sink().Taken(); });
}
BENCHMARK(BM_PerformSendMail)->Unit(benchmark::kMillisecond);

void BM_Baseline_SendAndQueueCalls(benchmark::State& state) {
    CMailBenchQueue queue;
    CHalvornServerDB& db = queue.Db();
    const int64_t before = Sink().Taken();
    for (auto _ : state) {
        state.PauseTiming();
        queue.Fill();
        state.ResumeTiming();
        CSMTPMail smtp;
        if (!smtp.Open(Sink().HostOption().c_str(), 25, "", "")) {
            MailBenchFail("the transport did not open");
        }
        CNBMailMessage message;
        // Walks by record ID, from 0 and then from the ID of the message just handled. That row is
        // already deleted when the next one is asked for, so the step depends on the ID still held
        // in message.
        for (bool found = db.GetNextMailMessageToSend(&message, 0, true); found;
             found = db.GetNextMailMessageToSend(&message, message.GetRecordID(), true)) {
            if (!smtp.SendMailMessage(message)) {
                MailBenchFail(smtp.GetLastErrorText().GetText());
            }
            // Recipients go first, because the message row is deleted only when none are left.
            db.DeleteMailMessageRecipients(&message);
            db.DeleteMailMessageIfNoRecipients(message.GetRecordID());
        }
        smtp.Close();
    }
    CheckTaken(before, state);
}
BENCHMARK(BM_Baseline_SendAndQueueCalls)->Unit(benchmark::kMillisecond);

void BM_AiosmtpdDrain(benchmark::State& state) {
    NBSmtpFixture server;
    if (!server.Start(NBSmtpFixture::Mode::NoAuth)) {
        // Skips instead of aborting, so the other benchmarks still run where this server cannot
        // start.
        state.SkipWithError(("aiosmtpd did not start: " + server.Error()).c_str());
        return;
    }
    RunPass(state, server.HostOption(), [&](int64_t count) {
        // Waits for the wanted count up to a limit, then returns the number of mails really there,
        // so a shortfall reaches RunPass's comparison.
        server.WaitForMails(static_cast<size_t>(count), 120000);
        return static_cast<int64_t>(server.ReadMails().size());
    });
}
// Fixed at one iteration, so RunPass expects exactly 10,000 mails from this server.
BENCHMARK(BM_AiosmtpdDrain)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
