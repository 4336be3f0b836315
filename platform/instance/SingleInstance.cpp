#include "platform/instance/SingleInstance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace instance {
namespace {

constexpr qint64 MaxLine = 64 * 1024;

QString SocketFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        return runtime;
    }
    // No runtime folder: the user's own folder in the temporary one, reachable by the user
    // alone.
    const QString own = QDir::tempPath() + QStringLiteral("/ondrix-%1").arg(::getuid());
    QDir().mkpath(own);
    QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return own;
}

QByteArray Line(const QString& text) {
    QString one = text;
    one.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return one.toUtf8() + '\n';
}

}  // namespace

SingleInstance::SingleInstance(const QString& drivesFolder, QObject* parent) : QObject(parent) {
    const QByteArray key = QCryptographicHash::hash(
        QDir::cleanPath(QFileInfo(drivesFolder).absoluteFilePath()).toUtf8(),
        QCryptographicHash::Sha1);
    path = SocketFolder() + QStringLiteral("/ondrix-player-") +
           QString::fromLatin1(key.toHex().left(16));
}

SingleInstance::~SingleInstance() = default;

std::optional<QString> SingleInstance::handOver(const QString& request, int timeoutMs,
                                                QString* error) const {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) {
        return std::nullopt;  // nobody listens (or a socket left by a player that died)
    }
    socket.write(Line(request));
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs) || answer.size() > MaxLine) {
            if (error) {
                *error = QStringLiteral("the running player does not answer");
            }
            return std::nullopt;
        }
        answer += socket.readAll();
    }
    return QString::fromUtf8(answer.left(answer.indexOf('\n')));
}

bool SingleInstance::listen(std::function<QString(const QString&)> handler, QString* error) {
    answer = std::move(handler);
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // handOver found nobody listening, so a socket still there is a dead player's.
    QLocalServer::removeServer(path);
    if (!server->listen(path)) {
        if (error) {
            *error = server->errorString();
        }
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, client, [this, client] {
                if (!client->canReadLine()) {
                    if (client->bytesAvailable() > MaxLine) {
                        client->abort();
                    }
                    return;
                }
                const QString request = QString::fromUtf8(client->readLine()).chopped(1);
                client->write(Line(answer(request)));
                client->disconnectFromServer();
            });
        }
    });
    return true;
}

}  // namespace instance
