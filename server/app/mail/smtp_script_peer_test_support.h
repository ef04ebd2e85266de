#pragma once
// A loopback SMTP peer answering from a script, for what a real server will
// not do: EHLO refused, the "AUTH=" form, only GSSAPI and NTLM, replies split
// across reads, a lone CR, silence, a greeting other than 220. It runs in a
// forked child; every line it reads goes to a log file the test reads.
//
//     NBSmtpScriptPeer peer;
//     peer.Start([](const std::string& line, int connection) -> std::string {
//         if (line.rfind("EHLO", 0) == 0) return "502 No\r\n";
//         return "";  // the default answer
//     });
//     ... connect to 127.0.0.1:peer.Port() ...
//     peer.Lines();  // {"EHLO host", "HELO host", ...}
//
// The script's answer is sent as it stands; "\x01" in it pauses 100 ms
// (a reply split across reads). An empty answer gives the default: 250 to
// most commands, 354 to DATA, 221 to QUIT. "<silent>" sends nothing. The
// connection's first "line" is "<connect>" (the greeting, 220 by default).
// After a 354 the peer takes the data up to "." and asks with line ".".
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/wire/socket.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wire_test_server.h"

class NBSmtpScriptPeer {
public:
    using Script = std::function<std::string(const std::string& line, int connection)>;

    bool Start(Script script) {
        m_strLog = m_folder.Root() + "/lines";
        m_strData = m_folder.Root() + "/data";
        m_strConnections = m_folder.Root() + "/connections";
        const std::string log = m_strLog;
        const std::string data = m_strData;
        const std::string connections = m_strConnections;
        return m_server.Start([script, log, data, connections](CNBSocket& socket) {
            int number = 0;
            {
                std::ifstream in(connections);
                std::string line;
                while (std::getline(in, line)) {
                    ++number;
                }
                std::ofstream(connections, std::ios::app) << "c\n";
            }
            Session session{socket.GetHandle(), log, data, {}};
            session.Run(script, number + 1);
        });
    }
    bool Stop() { return m_server.Stop(); }
    int32_t Port() const { return m_server.GetPort(); }
    // The command lines read, without CR LF, in order over all connections.
    std::vector<std::string> Lines() const { return ReadLines(m_strLog); }
    // The data lines (dot-stuffing kept) of every DATA.
    std::vector<std::string> DataLines() const { return ReadLines(m_strData); }
    int Connections() const { return static_cast<int>(ReadLines(m_strConnections).size()); }

private:
    struct Session {
        int m_handle;
        std::string m_strLog;
        std::string m_strData;
        std::string m_buffer;

        bool ReadLine(std::string& line) {
            for (;;) {
                const size_t end = m_buffer.find("\r\n");
                if (end != std::string::npos) {
                    line = m_buffer.substr(0, end);
                    m_buffer.erase(0, end + 2);
                    return true;
                }
                char bytes[4096];
                const ssize_t n = ::recv(m_handle, bytes, sizeof bytes, 0);
                if (n <= 0) {
                    return false;
                }
                m_buffer.append(bytes, static_cast<size_t>(n));
            }
        }
        void Send(const std::string& answer) {
            size_t start = 0;
            for (;;) {
                const size_t pause = answer.find('\x01', start);
                const std::string piece = answer.substr(start, pause - start);
                if (!piece.empty()) {
                    ::send(m_handle, piece.data(), piece.size(), MSG_NOSIGNAL);
                }
                if (pause == std::string::npos) {
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                start = pause + 1;
            }
        }
        static std::string Default(const std::string& line) {
            if (line == "<connect>") {
                return "220 peer ready\r\n";
            }
            if (line == "DATA") {
                return "354 go ahead\r\n";
            }
            if (line == "QUIT") {
                return "221 bye\r\n";
            }
            return "250 ok\r\n";
        }
        std::string Answer(const Script& script, const std::string& line, int connection) {
            std::string answer = script(line, connection);
            if (answer.empty()) {
                answer = Default(line);
            }
            return answer == "<silent>" ? std::string() : answer;
        }
        void Run(const Script& script, int connection) {
            Send(Answer(script, "<connect>", connection));
            std::string line;
            while (ReadLine(line)) {
                std::ofstream(m_strLog, std::ios::app) << line << "\n";
                const std::string answer = Answer(script, line, connection);
                Send(answer);
                if (line == "DATA" && answer.rfind("354", 0) == 0) {
                    while (ReadLine(line) && line != ".") {
                        std::ofstream(m_strData, std::ios::app) << line << "\n";
                    }
                    Send(Answer(script, ".", connection));
                }
            }
        }
    };

    static std::vector<std::string> ReadLines(const std::string& path) {
        std::vector<std::string> lines;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            lines.push_back(line);
        }
        return lines;
    }

    NBTempFolder m_folder;
    std::string m_strLog;
    std::string m_strData;
    std::string m_strConnections;
    CNBForkedServer m_server;
};
