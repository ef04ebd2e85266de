#pragma once
// A forked loopback peer that answers a client's requests from a script, for
// the answers a real server cannot be made to give: a connection closed or
// never answered, a status no path produces, a request whose server side is
// still to come. Requests are read through the server's factory; answers are
// real frames written by the message classes.
//
//     CNBScriptedPeer peer;
//     peer.Start([](CNBRequest& request, CNBScriptedPeer::Note note) {
//         CNBScriptedPeer::Reply reply;
//         if (request.GetType() == kMsgTypeHandshake) {
//             reply.m_bSilent = true;        // never answered
//         }
//         return reply;                       // empty: the default answer
//     });
//     backend.Connect("127.0.0.1", peer.GetPort());
//     ...
//     EXPECT_EQ(peer.Received(), (std::vector<std::string>{"1", "3"}));
//
// Every request's type goes to a log the test reads (Received), one line per
// request, followed by what the script notes about it ("> " and the note).

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/wire_test_server.h"

class CNBMessageFactory;
class CNBRequest;

class CNBScriptedPeer {
public:
    struct Reply {
        // Sent in order; none and no other choice: the default answer (a
        // connect response for a connect, else a plain response).
        std::vector<std::unique_ptr<CNBRequest>> m_messages;
        // Nothing is sent for this request.
        bool m_bSilent = false;
        // The connection closes after the messages.
        bool m_bClose = false;
    };
    // Appends a line to the request's log entry.
    using Note = std::function<void(const std::string&)>;
    // Runs in the child for each request but a disconnect, which closes the
    // connection; on the connection's thread.
    using Script = std::function<Reply(CNBRequest& request, const Note& note)>;

    bool Start(Script script);
    // Requests read through the given factory (another server's messages);
    // it must outlive the peer.
    bool Start(Script script, const CNBMessageFactory& factory);
    bool Stop() { return m_server.Stop(); }
    int32_t GetPort() const { return m_server.GetPort(); }
    pid_t GetPid() const { return m_server.GetPid(); }
    // The lines logged so far.
    std::vector<std::string> Received() const;
    // Only the request types, in arrival order.
    std::vector<int32_t> ReceivedTypes() const;

private:
    bool Start(Script script, std::shared_ptr<const CNBMessageFactory> factory);

    NBTempFolder m_folder;
    std::string m_strLog;
    CNBForkedServer m_server;
};

// The reply a connection's first message gets from a server: a connect
// response, or a plain one.
std::unique_ptr<CNBRequest> NBDefaultReply(const CNBRequest& request);
