/*
 * Decides by an flock which process is the user's one running client, and carries a wake-up
 * request to it over a local socket. IsOtherInstanceRunning has to come first: it sets the folder
 * both paths are built from and takes the lock without which Listen refuses. The kernel drops the
 * lock when its process ends, so a crash leaves at most a stale socket file.
 */
#include "client/shell/app/instance_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>

#include "platform/registry/key_store.h"

CNBInstanceGuard::CNBInstanceGuard() = default;

CNBInstanceGuard::~CNBInstanceGuard() {
    Release();
}

std::string CNBInstanceGuard::Path(const char* name) const {
    return m_strFolder + "/" + name;
}

bool CNBInstanceGuard::IsOtherInstanceRunning() {
    // An flock belongs to the open file, so a second open here would be refused by this process's
    // own lock and report itself as the other instance.
    if (m_nLockFd >= 0) {
        return false;
    }
    m_strFolder = NBRunFolder();
    if (m_strFolder.empty()) {
        return false;
    }
    const int fd = ::open(Path(kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return true;
    }
    m_nLockFd = fd;
    return false;
}

bool CNBInstanceGuard::ActivateOtherInstance() {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(Path(kSocketName)));
    if (!socket.waitForConnected(kAnswerWaitMs)) {
        return false;
    }
    socket.write(kActivate);
    socket.flush();
    QByteArray answer;
    // A bounded wait on the socket alone: nothing else runs in this process
    // yet.
    while (answer.size() < static_cast<qsizetype>(sizeof(kAnswer) - 1) &&
           socket.waitForReadyRead(kAnswerWaitMs)) {
        answer += socket.readAll();
    }
    return answer.startsWith(kAnswer);
}

bool CNBInstanceGuard::Listen(std::function<void()> activate) {
    if (m_nLockFd < 0) {
        return false;
    }
    m_activate = std::move(activate);
    const QString path = QString::fromStdString(Path(kSocketName));
    // A socket file left by a crashed holder refuses the new listener.
    QLocalServer::removeServer(path);
    m_pServer = std::make_unique<QLocalServer>();
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(path)) {
        m_pServer.reset();
        return false;
    }
    QObject::connect(m_pServer.get(), &QLocalServer::newConnection, m_pServer.get(), [this] {
        while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // The bytes may come in pieces, so they gather in a property of the socket: "acti"
                // is a prefix and waits for more, while "actix" ends the connection.
                QByteArray request = socket->property("nbRequest").toByteArray();
                request += socket->read(kMaxRequestBytes - request.size());
                socket->setProperty("nbRequest", request);
                if (request == kActivate) {
                    // The answer leaves before the callback runs, so a slow callback does not use
                    // up the caller's wait.
                    socket->write(kAnswer);
                    socket->flush();
                    if (m_activate) {
                        m_activate();
                    }
                    socket->disconnectFromServer();
                } else if (request.size() >= kMaxRequestBytes ||
                           !QByteArray(kActivate).startsWith(request)) {
                    socket->abort();
                }
            });
        }
    });
    return true;
}

void CNBInstanceGuard::Release() {
    if (m_pServer != nullptr) {
        m_pServer->close();
        m_pServer.reset();
        // The socket file goes while the lock is still held; afterwards it could already be the
        // next holder's.
        QLocalServer::removeServer(QString::fromStdString(Path(kSocketName)));
    }
    if (m_nLockFd >= 0) {
        ::close(m_nLockFd);
        m_nLockFd = -1;
    }
}
