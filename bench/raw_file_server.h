#pragma once
// The plain-socket floor of a file transfer: a forked child that, for 'u',
// reads so many bytes into a file (then gone) and answers one byte, and for
// 'd' sends a source file's bytes; and the client's side of both, so that a
// benchmark sets its protocol's transfer against the same bytes over
// loopback with nothing on top.
//
//     CNBRawFileServer server(root, source, bytes);      // fork before threads
//     CNBSocket client;
//     client.Open("127.0.0.1", server.GetPort());
//     NBRawDownload(client, root + "/copy", bytes);

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/wire/socket.h"
#include "tests/support/wire_test_server.h"

inline constexpr int32_t kNBRawWait = 120;
inline constexpr int32_t kNBRawChunk = 32768;

inline bool NBRawCopyToFile(CNBSocket& from, int fd, int64_t count) {
    std::vector<uint8_t> chunk(kNBRawChunk);
    for (int64_t done = 0; done < count;) {
        const auto want = static_cast<int32_t>(std::min<int64_t>(count - done, kNBRawChunk));
        if (from.Receive(chunk.data(), want, MSG_WAITALL, kNBRawWait) != want ||
            ::write(fd, chunk.data(), static_cast<size_t>(want)) != want) {
            return false;
        }
        done += want;
    }
    return true;
}

inline bool NBRawSendFile(CNBSocket& to, const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<uint8_t> chunk(kNBRawChunk);
    bool ok = fd >= 0;
    for (ssize_t n = 0; ok && (n = ::read(fd, chunk.data(), chunk.size())) > 0;) {
        ok = to.Send(chunk.data(), n, 0) == n;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return ok;
}

// 'd' on the connection, the source's bytes into the path (created 0600).
inline bool NBRawDownload(CNBSocket& client, const std::string& path, int64_t bytes) {
    char what = 'd';
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool ok = fd >= 0 && client.Send(&what, 1, 0) == 1 && NBRawCopyToFile(client, fd, bytes);
    if (fd >= 0) {
        ::close(fd);
    }
    return ok;
}

class CNBRawFileServer {
public:
    // root: where an upload lands; source: what a download sends; bytes:
    // the size of an upload.
    CNBRawFileServer(const std::string& root, const std::string& source, int64_t bytes)
        : m_bStarted(m_server.Start([=](CNBSocket& connection) {
              char what = 0;
              while (connection.Receive(&what, 1, MSG_WAITALL, kNBRawWait) == 1) {
                  if (what == 'u') {
                      const std::string path = root + "/received";
                      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                      const bool ok = NBRawCopyToFile(connection, fd, bytes);
                      ::close(fd);
                      ::unlink(path.c_str());
                      if (!ok || connection.Send(&what, 1, 0) != 1) {
                          return;
                      }
                  } else if (!NBRawSendFile(connection, source)) {
                      return;
                  }
              }
          })) {}
    ~CNBRawFileServer() { m_server.Stop(); }
    CNBRawFileServer(const CNBRawFileServer&) = delete;
    CNBRawFileServer& operator=(const CNBRawFileServer&) = delete;

    bool IsStarted() const { return m_bStarted; }
    int32_t GetPort() const { return m_server.GetPort(); }

private:
    CNBForkedServer m_server;
    bool m_bStarted;
};
