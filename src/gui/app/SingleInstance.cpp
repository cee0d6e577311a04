/*
 * Keeps one running copy per name: acquire takes a lock file in the runtime folder, or the temp
 * folder, and once it holds it listens on a local socket of the same name, where each connection
 * emits raiseRequested. A copy that fails acquire can call askFirstToRaise, which only connects
 * and disconnects.
 */
#include "gui/app/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace kav {

namespace {

QString lockPath(const QString& name) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        dir = QDir::tempPath();
    }
    return dir + "/" + name + ".lock";
}

constexpr int kConnectMs = 1000;

} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name), lock_(lockPath(name)) {
    lock_.setStaleLockTime(0); // a crashed copy's lock is taken over once its process is gone
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
    // A timeout of 0 returns at once; false means another live process holds the lock.
    if (!lock_.tryLock(0)) {
        return false;
    }
    server_ = std::make_unique<QLocalServer>();
    QLocalServer::removeServer(name_); // a socket left behind by a crash
    server_->listen(name_);
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        // Drains every pending connection, emitting raiseRequested once for each; each socket
        // deletes itself once the peer disconnects.
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            emit raiseRequested();
        }
    });
    return true;
}

bool SingleInstance::askFirstToRaise() const {
    QLocalSocket socket;
    socket.connectToServer(name_);
    // Gives up after kConnectMs, one second, when no copy is listening.
    if (!socket.waitForConnected(kConnectMs)) {
        return false;
    }
    socket.disconnectFromServer();
    return true;
}

} // namespace kav
