#include "tests/support/scripted_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"
#include "messages/message_registry.h"

namespace {

constexpr int32_t kRequestTimeout = 30;
constexpr int kIdlePollMs = 60000;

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

bool AwaitRequest(int handle) {
    pollfd entry{handle, POLLIN, 0};
    return ::poll(&entry, 1, kIdlePollMs) > 0;
}

}  // namespace

std::unique_ptr<CNBRequest> NBDefaultReply(const CNBRequest& request) {
    if (request.GetType() == kMsgTypeConnect) {
        return std::make_unique<CNBRequestConnectResp>(request);
    }
    return std::make_unique<CNBRequestResponse>(request);
}

bool CNBScriptedPeer::Start(Script script) {
    if (!m_folder.Ok()) {
        return false;
    }
    m_strLog = m_folder.Root() + "/received";
    const std::string log = m_strLog;
    auto factory = std::make_shared<CNBMessageFactory>();
    RegisterServerMessages(*factory);
    return m_server.Start([script, factory, log](CNBSocket& connection) {
        connection.SetMessageFactory(factory.get());
        while (AwaitRequest(connection.GetHandle())) {
            std::unique_ptr<CNBRequest> request;
            if (!connection.ReceiveRequest(request, kRequestTimeout, true) || request == nullptr) {
                // A damaged frame leaves the stream usable; a closed one does not.
                const int32_t kind = connection.GetErrorKind();
                if (!connection.IsOpen() || kind == kSocketErrorClosed ||
                    kind == kSocketErrorWinsock || kind == kSocketErrorTimeout) {
                    return;
                }
                continue;
            }
            AppendLine(log, std::to_string(request->GetType()));
            // A client that disconnects waits for nothing.
            if (request->GetType() == kMsgTypeDisconnect) {
                return;
            }
            Reply reply =
                script(*request, [&log](const std::string& line) { AppendLine(log, "> " + line); });
            if (reply.m_bSilent) {
                continue;
            }
            if (reply.m_messages.empty() && !reply.m_bClose) {
                reply.m_messages.push_back(NBDefaultReply(*request));
            }
            for (const std::unique_ptr<CNBRequest>& message : reply.m_messages) {
                message->SetSequence(request->GetSequence());
                if (!connection.SendRequest(message.get())) {
                    return;
                }
            }
            if (reply.m_bClose) {
                return;
            }
        }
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
        if (end != line.c_str() && *end == '\0') {
            types.push_back(static_cast<int32_t>(type));
        }
    }
    return types;
}
