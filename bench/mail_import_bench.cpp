// The import by mail's decoding, beside its baseline:
// - BM_MimeDecodeMails: 1,000 MIME mails of about 20 KB in memory (a
//   multipart/mixed holding a multipart/alternative with a quoted-printable
//   text body and an HTML body, and one base64 attachment of 10 KB), each
//   loaded into CNBMimeDecoder, its plain text read and every attachment
//   decoded into a reused buffer.
//   Baseline BM_Baseline_EvpDecodeBlock: OpenSSL's EVP_DecodeBlock over the
//   same mails' base64 parts as they stand in the mails, one call a line
//   (it takes no line breaks), the parts found beforehand. Goal: within 2x.
//   BM_Info_EvpDecodeBlockJoined, for information: one call a part over its
//   text with the line breaks taken out beforehand, the least work there is.
// - BM_Pop3Exchange: the import's POP3 exchange over the same 1,000 mails in
//   a real dovecot (NBPop3Fixture): logon, then for each mail LIST, RETR with
//   ReceiveMessage and DELE through CPOPMail; the session ends without QUIT,
//   so the mailbox stays for the next iteration.
//   Baseline BM_Baseline_Pop3Socket: a plain blocking socket sending the same
//   commands and reading the same bytes (each status line to its LF, each
//   RETR answer to its end line). Goal: within 1.2x.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/crypto/base64.h"
#include "platform/mime/mail_decoder.h"
#include "platform/mime/mime_encode.h"
#include "server/app/mail/pop_mail.h"
#include "server/app/mail/pop_message_reader.h"
#include "tests/support/pop3_fixture.h"

namespace {

constexpr int kImportBenchMails = 1000;
constexpr size_t kImportBenchAttachmentBytes = 10 * 1024;

struct NBImportBenchMail {
    std::string m_mail;
    std::string m_base64;       // the attachment's base64 without line breaks
    size_t m_nBase64Start = 0;  // where the part's base64 lines stand in the mail
    size_t m_nBase64Length = 0;
};

std::string ImportBenchWords(std::mt19937& random, size_t bytes) {
    static const char* const kWords[] = {"issue",   "crash",    "the",    "server",
                                         "caf\xe9", "window",   "report", "after",
                                         "saving",  "na\xefve", "list"};
    std::string text;
    while (text.size() < bytes) {
        text += kWords[random() % std::size(kWords)];
        text += (random() % 12 == 0) ? "\r" : " ";
    }
    return text;
}

NBImportBenchMail MakeImportBenchMail(std::mt19937& random, int index) {
    std::string binary(kImportBenchAttachmentBytes, '\0');
    for (char& c : binary) {
        c = static_cast<char>(random());
    }
    std::string base64(4 * ((binary.size() + 2) / 3) + 1, '\0');
    int32_t length = 0;
    Base64Encode(binary.data(), static_cast<int32_t>(binary.size()), base64.data(),
                 static_cast<int32_t>(base64.size()), &length);
    base64.resize(static_cast<size_t>(length));
    std::string lines;
    for (size_t at = 0; at < base64.size(); at += 76) {
        lines += base64.substr(at, 76) + "\r\n";
    }
    const std::string text = ImportBenchWords(random, 2500);
    const std::string html =
        "<html><body><p>" + ImportBenchWords(random, 2500) + "</p></body></html>";
    NBImportBenchMail mail;
    mail.m_base64 = base64;
    mail.m_mail = "From: \"Reporter " + std::to_string(index) +
                  "\" <reporter@example.com>\r\n"
                  "Subject: Issue " +
                  std::to_string(index) +
                  "\r\nMIME-Version: 1.0\r\n"
                  "Content-Type: multipart/mixed; boundary=\"mixed\"\r\n\r\n"
                  "--mixed\r\nContent-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n"
                  "--alt\r\nContent-Type: text/plain; charset=windows-1252\r\n"
                  "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
                  NBQuotedPrintableEncode(text) +
                  "\r\n--alt\r\nContent-Type: text/html; charset=windows-1252\r\n"
                  "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
                  NBQuotedPrintableEncode(html) +
                  "\r\n--alt--\r\n--mixed\r\nContent-Type: application/octet-stream; "
                  "name=\"trace.bin\"\r\n"
                  "Content-Disposition: attachment; filename=\"trace.bin\"\r\n"
                  "Content-Transfer-Encoding: base64\r\n\r\n";
    mail.m_nBase64Start = mail.m_mail.size();
    mail.m_nBase64Length = lines.size();
    mail.m_mail += lines + "--mixed--\r\n";
    return mail;
}

const std::vector<NBImportBenchMail>& ImportBenchMails() {
    static const std::vector<NBImportBenchMail> mails = [] {
        std::mt19937 random(71);
        std::vector<NBImportBenchMail> made;
        for (int i = 0; i < kImportBenchMails; ++i) {
            made.push_back(MakeImportBenchMail(random, i));
        }
        return made;
    }();
    return mails;
}

void SetImportBenchCounters(benchmark::State& state) {
    size_t bytes = 0;
    for (const NBImportBenchMail& mail : ImportBenchMails()) {
        bytes += mail.m_mail.size();
    }
    state.counters["mail_bytes"] = static_cast<double>(bytes) / kImportBenchMails;
    state.SetItemsProcessed(state.iterations() * kImportBenchMails);
}

void BM_MimeDecodeMails(benchmark::State& state) {
    const std::vector<NBImportBenchMail>& mails = ImportBenchMails();
    std::string bytes;
    size_t decoded = 0;
    for (auto _ : state) {
        for (const NBImportBenchMail& mail : mails) {
            CNBMimeDecoder decoder;
            if (decoder.Load(mail.m_mail) != kMimeSuccess) {
                state.SkipWithError("a mail was refused");
                return;
            }
            decoded += decoder.GetPlainText().size();
            for (int32_t i = 0; i < decoder.GetAttachmentCount(); ++i) {
                bytes.clear();
                CNBMimeStringSink sink(bytes);
                decoder.DecodeAttachment(i, sink);
                decoded += bytes.size();
            }
        }
        benchmark::DoNotOptimize(decoded);
    }
    SetImportBenchCounters(state);
}

void BM_Baseline_EvpDecodeBlock(benchmark::State& state) {
    const std::vector<NBImportBenchMail>& mails = ImportBenchMails();
    std::vector<unsigned char> out(kImportBenchAttachmentBytes + 16);
    size_t decoded = 0;
    for (auto _ : state) {
        for (const NBImportBenchMail& mail : mails) {
            const char* p = mail.m_mail.data() + mail.m_nBase64Start;
            const char* const end = p + mail.m_nBase64Length;
            unsigned char* o = out.data();
            while (p < end) {
                const auto* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
                const char* lineEnd = nl ? nl : end;
                const int n = EVP_DecodeBlock(o, reinterpret_cast<const unsigned char*>(p),
                                              static_cast<int>(lineEnd - p));
                o += n > 0 ? n : 0;
                p = nl ? nl + 1 : end;
            }
            decoded += static_cast<size_t>(o - out.data());
        }
        benchmark::DoNotOptimize(decoded);
        benchmark::ClobberMemory();
    }
    SetImportBenchCounters(state);
}

void BM_Info_EvpDecodeBlockJoined(benchmark::State& state) {
    const std::vector<NBImportBenchMail>& mails = ImportBenchMails();
    std::vector<unsigned char> out(kImportBenchAttachmentBytes + 16);
    size_t decoded = 0;
    for (auto _ : state) {
        for (const NBImportBenchMail& mail : mails) {
            const int n = EVP_DecodeBlock(
                out.data(), reinterpret_cast<const unsigned char*>(mail.m_base64.data()),
                static_cast<int>(mail.m_base64.size()));
            decoded += static_cast<size_t>(n);
        }
        benchmark::DoNotOptimize(decoded);
        benchmark::ClobberMemory();
    }
    SetImportBenchCounters(state);
}

BENCHMARK(BM_MimeDecodeMails)->MinWarmUpTime(0.3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_EvpDecodeBlock)->MinWarmUpTime(0.3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Info_EvpDecodeBlockJoined)->MinWarmUpTime(0.3)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- POP3

// dovecot with the bench's mails, started once for the program and ended
// with it (a static, so its destructor stops dovecot at exit).
NBPop3Fixture* ImportBenchMailbox() {
    static NBPop3Fixture fixture;
    static const bool started = [] {
        if (!fixture.Start(NBPop3Fixture::Mode::Clear)) {
            std::fprintf(stderr, "%s\n", fixture.Error().c_str());
            return false;
        }
        for (const NBImportBenchMail& mail : ImportBenchMails()) {
            fixture.DropMail(mail.m_mail);
        }
        // One session first, so that neither side pays for dovecot's index.
        CPOPMail pop(10, 10);
        CNBString error;
        const std::string user = std::string("USER ") + NBPop3Fixture::kUser;
        const std::string pass = std::string("PASS ") + NBPop3Fixture::kPassword;
        if (pop.Connect(fixture.HostOption().c_str(), CPOPMail::kDefaultPort, error)) {
            pop.ReadGreeting();
            pop.SendCommand(user.c_str());
            pop.SendCommand(pass.c_str());
            pop.SendCommand("STAT");
            pop.SendCommand("QUIT");
        }
        return true;
    }();
    return started ? &fixture : nullptr;
}

void BM_Pop3Exchange(benchmark::State& state) {
    NBPop3Fixture* pop3 = ImportBenchMailbox();
    if (pop3 == nullptr) {
        state.SkipWithError("dovecot did not start");
        return;
    }
    const std::string user = std::string("USER ") + NBPop3Fixture::kUser;
    const std::string pass = std::string("PASS ") + NBPop3Fixture::kPassword;
    size_t received = 0;
    for (auto _ : state) {
        CPOPMail pop(10, 10);
        CNBString error;
        if (!pop.Connect(pop3->HostOption().c_str(), CPOPMail::kDefaultPort, error) ||
            pop.ReadGreeting() != 0 || pop.SendCommand(user.c_str()) != 0 ||
            pop.SendCommand(pass.c_str()) != 0 || pop.GetResponseCode() != 1) {
            state.SkipWithError("no logon");
            return;
        }
        char command[32];
        for (int n = 1; n <= kImportBenchMails; ++n) {
            std::snprintf(command, sizeof command, "LIST %d", n);
            pop.SendCommand(command);
            std::snprintf(command, sizeof command, "RETR %d", n);
            pop.SendCommand(command);
            CNBPopMessageReader reader(20000, int64_t{256} << 20);
            if (pop.ReceiveMessage(reader) != 0) {
                state.SkipWithError("RETR failed");
                return;
            }
            received += reader.GetMessage().size();
            std::snprintf(command, sizeof command, "DELE %d", n);
            pop.SendCommand(command);
        }
        pop.Close();
    }
    benchmark::DoNotOptimize(received);
    SetImportBenchCounters(state);
}

// Reads until the text ends what is held; the held bytes after it stay.
bool Pop3SocketReadUntil(int fd, std::string& held, std::string_view end, std::string& out) {
    char buffer[16384];
    for (;;) {
        const size_t at = held.find(end);
        if (at != std::string::npos) {
            out.assign(held, 0, at + end.size());
            held.erase(0, at + end.size());
            return true;
        }
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        held.append(buffer, static_cast<size_t>(got));
    }
}

bool Pop3SocketCommand(int fd, std::string& held, const std::string& command, std::string& line) {
    const std::string wire = command + "\r\n";
    return ::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(wire.size()) &&
           Pop3SocketReadUntil(fd, held, "\n", line);
}

void BM_Baseline_Pop3Socket(benchmark::State& state) {
    NBPop3Fixture* pop3 = ImportBenchMailbox();
    if (pop3 == nullptr) {
        state.SkipWithError("dovecot did not start");
        return;
    }
    size_t received = 0;
    for (auto _ : state) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(pop3->Port()));
        std::string held;
        std::string line;
        std::string message;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            !Pop3SocketReadUntil(fd, held, "\n", line) ||
            !Pop3SocketCommand(fd, held, std::string("USER ") + NBPop3Fixture::kUser, line) ||
            !Pop3SocketCommand(fd, held, std::string("PASS ") + NBPop3Fixture::kPassword, line)) {
            ::close(fd);
            state.SkipWithError("no logon");
            return;
        }
        for (int n = 1; n <= kImportBenchMails; ++n) {
            const std::string number = std::to_string(n);
            Pop3SocketCommand(fd, held, "LIST " + number, line);
            if (!Pop3SocketCommand(fd, held, "RETR " + number, line) ||
                !Pop3SocketReadUntil(fd, held, "\r\n.\r\n", message)) {
                ::close(fd);
                state.SkipWithError("RETR failed");
                return;
            }
            received += message.size();
            Pop3SocketCommand(fd, held, "DELE " + number, line);
        }
        ::close(fd);
    }
    benchmark::DoNotOptimize(received);
    SetImportBenchCounters(state);
}

// dovecot shares the machine: the median of several runs each.
BENCHMARK(BM_Pop3Exchange)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_Pop3Socket)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
