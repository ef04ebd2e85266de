/*
 * Runs a POP3 dialogue over one stream in strict turns: a command goes out, its status line is
 * parsed, and a multi-line answer is then drained into a reader. Status parsing and message
 * reading share m_held and m_nHeldStart, because one socket read can carry both a status line and
 * the start of a message; both use up that buffer before they read the socket again. Connect or
 * Attach comes first, then ReadGreeting, then commands, with ReceiveMessage right after a positive
 * reply to a multi-line command. A failed StartTls closes the connection, while a failed read
 * leaves that to the caller.
 */
#include "server/app/mail/pop_mail.h"

#include <algorithm>
#include <chrono>

#include "server/app/mail/pop_message_reader.h"

namespace {

// Status-line parser states.
constexpr int kPopLineStart = 0;
constexpr int kPopLineText = 1;
constexpr int kPopLineAfterCR = 2;

// Reads are this large; a status line needs less, a message more.
constexpr int64_t kPopStatusReadBytes = 512;
constexpr int64_t kPopMessageReadBytes = 16384;

}  // namespace

// Negative waits become 0, which hands the stream's read a zero timeout. The message wait is built
// from the clamped m_nReplyWait, so that member must stay declared before it: a reply wait of 30
// gives max(600, 300) = 600 seconds, one of 90 gives 900.
CPOPMail::CPOPMail(int16_t greetingWaitSeconds, int16_t replyWaitSeconds)
    : m_nGreetingWait(std::max<int16_t>(greetingWaitSeconds, 0)),
      m_nReplyWait(std::max<int16_t>(replyWaitSeconds, 0)),
      m_nMessageWait(std::max(kMinMessageWaitSeconds, kMessageWaitFactor * m_nReplyWait)) {}

CPOPMail::~CPOPMail() {
    Close();
}

bool CPOPMail::Connect(const char* hostOption, int32_t defaultPort, CNBString& errorText) {
    errorText.Empty();
    int32_t port = defaultPort;
    const std::string option = hostOption != nullptr ? hostOption : "";
    if (!NBSplitMailHost(option, defaultPort, m_strHost, port)) {
        m_strHost = option;
        port = defaultPort;
        errorText.Format(static_cast<int32_t>(option.size()) + 160,
                         "Unable to establish the socket connection to port %d on host %s.  "
                         "Please verify the host IP address is correct.",
                         static_cast<int>(port), option.c_str());
        return false;
    }
    // Leftovers of an earlier connection would otherwise be parsed as this server's greeting.
    m_held.clear();
    m_nHeldStart = 0;
    const CNBMailStream::Connect result = m_stream.Open(m_strHost, port);
    if (result == CNBMailStream::Connect::Ok) {
        return true;
    }
    if (result == CNBMailStream::Connect::CreateFailed) {
        errorText = "Error creating the socket connection.";
    } else {
        errorText.Format(static_cast<int32_t>(m_strHost.size()) + 160,
                         "Unable to establish the socket connection to port %d on host %s.  "
                         "Please verify the host IP address is correct.",
                         static_cast<int>(port), m_strHost.c_str());
    }
    if (!m_stream.GetErrorText().empty()) {
        errorText += "  Socket Error:";
        errorText += m_stream.GetErrorText().c_str();
    }
    return false;
}

void CPOPMail::Attach(int32_t handle) {
    m_held.clear();
    m_nHeldStart = 0;
    m_strHost = "127.0.0.1";
    m_stream.Attach(handle);
}

void CPOPMail::Close() {
    m_stream.Close();
    m_held.clear();
    m_nHeldStart = 0;
}

int32_t CPOPMail::ReadGreeting() {
    const int32_t status = ReadStatusLine(m_nGreetingWait);
    if (status == kStatusNoReply) {
        // A silent server is taken as a willing one.
        m_nCode = 1;
    }
    return status;
}

int32_t CPOPMail::SendCommand(const char* text) {
    std::string line(text != nullptr ? text : "");
    line += "\r\n";
    // On a failed send the code and text of the previous reply stay in place, so callers must look
    // at the status before GetResponseCode.
    if (!m_stream.Write(line)) {
        return kStatusSendFailed;
    }
    return ReadStatusLine(m_nReplyWait);
}

// The parser state lives in members, so a line may arrive cut anywhere: "+O", "K 2 9", "9\r", "\n"
// gives code 1 and the text "OK 2 99". Parsing stops just past the LF and leaves later bytes for
// the next reader.
bool CPOPMail::ParseHeldBytes() {
    while (m_nHeldStart < m_held.size()) {
        const char c = m_held[m_nHeldStart++];
        if (m_nParseState == kPopLineStart) {
            m_nCode = c == '+' ? 1 : -1;
            m_nParseState = kPopLineText;
            if (c == '\n') {
                return true;
            }
            continue;
        }
        if (c == '\n') {
            return true;
        }
        if (c == '\r') {
            m_nParseState = kPopLineAfterCR;
            continue;
        }
        // A CR not followed by LF is dropped and the text goes on.
        m_nParseState = kPopLineText;
        if (m_textSoFar.empty() && c == ' ') {
            continue;
        }
        // Text past the limit is dropped, but parsing runs on to the LF so that the rest is not
        // taken for the next reply.
        if (static_cast<int32_t>(m_textSoFar.size()) < kMaxResponseText) {
            m_textSoFar.push_back(c);
        }
    }
    return false;
}

int32_t CPOPMail::ReadStatusLine(int32_t waitSeconds) {
    m_nParseState = kPopLineStart;
    m_nCode = 0;
    m_textSoFar.clear();
    m_strText.Empty();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    for (;;) {
        if (ParseHeldBytes()) {
            m_strText.AssignBytes(m_textSoFar.data(), static_cast<int32_t>(m_textSoFar.size()));
            return kStatusOk;
        }
        m_held.clear();
        m_nHeldStart = 0;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // With a wait of 0 the time is already up here, so the test is skipped to let bytes that
        // are already waiting be read.
        if (left.count() <= 0 && waitSeconds > 0) {
            return kStatusNoReply;
        }
        char bytes[kPopStatusReadBytes];
        const int64_t got = m_stream.Read(bytes, sizeof bytes,
                                          static_cast<int32_t>(std::max<int64_t>(left.count(), 0)));
        if (got <= 0) {
            return kStatusNoReply;
        }
        m_held.assign(bytes, static_cast<size_t>(got));
    }
}

int32_t CPOPMail::ReceiveMessage(CNBPopMessageReader& reader, uint64_t maxBytes) {
    std::string buffer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_nMessageWait);
    for (;;) {
        if (m_nHeldStart < m_held.size()) {
            m_nHeldStart += reader.Feed(m_held.data() + m_nHeldStart, m_held.size() - m_nHeldStart);
        }
        // Tested before the bound, so an answer whose end line arrives in the piece that crosses
        // maxBytes still succeeds.
        if (reader.IsDone()) {
            return kStatusOk;
        }
        if (maxBytes != 0 && reader.GetReceivedBytes() > maxBytes) {
            return kStatusTooLong;
        }
        // A server that dribbles bytes must not hold the thread for ever.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return kStatusReadError;
        }
        buffer.resize(kPopMessageReadBytes);
        // Each read waits for the shorter of the reply wait and the time left: with 30 s and 5 s
        // it waits 5000 ms.
        const int64_t got = m_stream.Read(
            buffer.data(), kPopMessageReadBytes,
            static_cast<int32_t>(std::min<int64_t>(left.count(), int64_t{m_nReplyWait} * 1000)));
        if (got <= 0) {
            return kStatusReadError;
        }
        buffer.resize(static_cast<size_t>(got));
        m_held.swap(buffer);
        m_nHeldStart = 0;
    }
}

bool CPOPMail::StartTls(const NBMailTlsSettings& settings, CNBString& errorText) {
    errorText.Empty();
    // "+OK begin\r\n+OK injected\r\n" in one read leaves 14 bytes held here.
    if (m_nHeldStart < m_held.size()) {
        // Bytes sent before the hand-shake would pass as if they came encrypted.
        errorText = "The POP3 server sent more than its reply to the STLS command.";
        Close();
        return false;
    }
    if (!m_stream.StartTls(m_strHost, settings)) {
        errorText = m_stream.GetErrorText().c_str();
        Close();
        return false;
    }
    return true;
}
