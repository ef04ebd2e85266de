/*
 * Plays the server's side of a conversation for tests: each request is logged to a file, handed to
 * the test's script, and answered with what the script returns or with a default reply. The Start
 * overloads all end in the one taking a shared factory, which installs the handler. Received and
 * ReceivedTypes read the same log file back, so the file is the only link between the connection
 * threads and the test.
 */
#include "tests/support/scripted_peer.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"
#include "messages/message_registry.h"

namespace {

// A file that cannot be opened loses the line silently; the conversation itself goes on.
void AppendLine(const std::string& path, const std::string& line) {
    // One write per line with O_APPEND: connections log from their own threads.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd < 0) {
        return;
    }
    const std::string text = line + "\n";
    ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;
    ::close(fd);
}

}  // namespace

// A connect request has a response type of its own; other requests get the general one.
std::unique_ptr<CNBRequest> NBDefaultReply(const CNBRequest& request) {
    if (request.GetType() == kMsgTypeConnect) {
        return std::make_unique<CNBRequestConnectResp>(request);
    }
    return std::make_unique<CNBRequestResponse>(request);
}

bool CNBScriptedPeer::Start(Script script) {
    auto factory = std::make_shared<CNBMessageFactory>();
    RegisterServerMessages(*factory);
    return Start(std::move(script), factory);
}

// The caller's factory must outlive the serving of connections, since the handler keeps using it
// after this returns.
bool CNBScriptedPeer::Start(Script script, const CNBMessageFactory& factory) {
    // Not owned: the empty deleter leaves it to the caller.
    return Start(std::move(script), std::shared_ptr<const CNBMessageFactory>(
                                        &factory, [](const CNBMessageFactory*) {}));
}

bool CNBScriptedPeer::Start(Script script, std::shared_ptr<const CNBMessageFactory> factory) {
    if (!m_folder.Ok()) {
        return false;
    }
    m_strLog = m_folder.Root() + "/received";
    const std::string log = m_strLog;
    // Script, factory and log path are captured by value, so the handler does not depend on this
    // call's locals. Connections may run the script at the same time, so state it shares needs its
    // own locking.
    return m_server.Start([script, factory, log](CNBSocket& connection) {
        NBServeRequests(connection, *factory, [&](CNBRequest& request) {
            // Logged before the script runs, so a request's type stands ahead of the notes the
            // script adds for it, and a disconnect is recorded too.
            AppendLine(log, std::to_string(request.GetType()));
            // A client that disconnects waits for nothing.
            if (request.GetType() == kMsgTypeDisconnect) {
                return false;
            }
            Reply reply =
                script(request, [&log](const std::string& line) { AppendLine(log, "> " + line); });
            // Silence wins over the rest of the reply: messages and m_bClose are ignored.
            if (reply.m_bSilent) {
                return true;
            }
            // An empty reply that asks to close gets no default, so the client sees the connection
            // end without an answer.
            if (reply.m_messages.empty() && !reply.m_bClose) {
                reply.m_messages.push_back(NBDefaultReply(request));
            }
            for (const std::unique_ptr<CNBRequest>& message : reply.m_messages) {
                // Replies take the request's sequence number here, so scripts need not set it.
                message->SetSequence(request.GetSequence());
                if (!connection.SendRequest(message.get())) {
                    return false;
                }
            }
            return !reply.m_bClose;
        });
    });
}

std::vector<std::string> CNBScriptedPeer::Received() const {
    std::vector<std::string> lines;
    std::ifstream in(m_strLog);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<int32_t> CNBScriptedPeer::ReceivedTypes() const {
    std::vector<int32_t> types;
    for (const std::string& line : Received()) {
        char* end = nullptr;
        const long type = std::strtol(line.c_str(), &end, 10);
        // Only lines that are a number throughout count: "17" gives 17, while a note such as ">
        // 17" is skipped because no digits are read at its start.
        if (end != line.c_str() && *end == '\0') {
            types.push_back(static_cast<int32_t>(type));
        }
    }
    return types;
}
