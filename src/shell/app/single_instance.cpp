#include "shell/app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace bv::shell {
namespace {

constexpr const char* LOCK_FILE_NAME = ".ballvane-window.lock";
constexpr QByteArrayView RAISE_MESSAGE = "raise\n";

}  // namespace

SingleInstance::SingleInstance(const std::filesystem::path& workspace_root, QObject* parent)
    : QObject(parent),
      server_name_(server_name(workspace_root)),
      lock_(QString::fromStdString((workspace_root / LOCK_FILE_NAME).string())) {
    // A lock left by a crashed window is taken over: QLockFile checks that its owner
    // still runs.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
}

QString SingleInstance::server_name(const std::filesystem::path& workspace_root) {
    const QString canonical = QDir(QString::fromStdString(workspace_root.string())).canonicalPath();
    const QByteArray digest =
        QCryptographicHash::hash(
            (canonical.isEmpty() ? QString::fromStdString(workspace_root.string()) : canonical).toUtf8(),
            QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    return "ballvane-window-" + QString::fromLatin1(digest);
}

bool SingleInstance::acquire() {
    if (!lock_.tryLock(0))
        return false;
    server_ = std::make_unique<QLocalServer>();
    // The lock says no window runs here, so a socket left by a crash is stale.
    QLocalServer::removeServer(server_name_);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::on_connection);
    // Without the socket the window still runs; later starts then cannot raise it.
    server_->listen(server_name_);
    return true;
}

bool SingleInstance::held_elsewhere() const {
    return lock_.error() == QLockFile::LockFailedError;
}

bool SingleInstance::hand_over(int timeout_ms) const {
    QLocalSocket socket;
    socket.connectToServer(server_name_);
    if (!socket.waitForConnected(timeout_ms))
        return false;
    socket.write(RAISE_MESSAGE.data(), RAISE_MESSAGE.size());
    if (!socket.waitForBytesWritten(timeout_ms))
        return false;
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::on_connection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains("raise"))
                emit raise_requested();
        });
    }
}

}  // namespace bv::shell
