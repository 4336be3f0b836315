// The network module: the program's connections and HTTP requests through Qt Network, built as
// ondrix-network.so and loaded on first use (see Network.h).

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include "platform/net/Network.h"

namespace {

// A callback is called through a copy: it may dispose of its object, and so of itself.
template <typename Callback, typename... Args>
void Call(const Callback& callback, Args... args) {
    if (const Callback copy = callback) {
        copy(args...);
    }
}

class SocketConnection : public net::Connection {
public:
    SocketConnection() {
        QObject::connect(socket, &QTcpSocket::connected, socket, [this] { Call(onConnected); });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { Call(onReadyRead); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                         [this](QAbstractSocket::SocketError error) {
                             Call(onError, static_cast<int>(error),
                                  error == QAbstractSocket::RemoteHostClosedError);
                         });
    }

    void connectToHost(const QString& host, quint16 port) override {
        socket->connectToHost(host, port);
    }
    qint64 write(const QByteArray& bytes) override { return socket->write(bytes); }
    QByteArray read(qint64 maxLen) override {
        return maxLen < 0 ? socket->readAll() : socket->read(maxLen);
    }
    qint64 bytesAvailable() const override { return socket->bytesAvailable(); }
    State state() const override {
        switch (socket->state()) {
            case QAbstractSocket::HostLookupState:
                return State::HostLookup;
            case QAbstractSocket::ConnectingState:
                return State::Connecting;
            case QAbstractSocket::ConnectedState:
                return State::Connected;
            case QAbstractSocket::BoundState:
                return State::Bound;
            case QAbstractSocket::ListeningState:
                return State::Listening;
            case QAbstractSocket::ClosingState:
                return State::Closing;
            case QAbstractSocket::UnconnectedState:
                break;
        }
        return State::Unconnected;
    }
    QString errorString() const override { return socket->errorString(); }

    void dispose() override {
        onConnected = nullptr;
        onReadyRead = nullptr;
        onError = nullptr;
        socket->disconnect();
        socket->abort();
        // The socket may be inside one of its own signals further up the stack; this object
        // goes with it.
        QTcpSocket* last = socket;
        QObject::connect(last, &QObject::destroyed, [this] { delete this; });
        last->deleteLater();
    }

private:
    QTcpSocket* socket = new QTcpSocket;
};

class HttpReply : public net::Reply {
public:
    explicit HttpReply(QNetworkReply* reply) : reply(reply) {
        QObject::connect(reply, &QNetworkReply::finished, reply, [this] { Call(onFinished); });
    }

    int status() const override {
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    QString reason() const override {
        return reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    }
    QByteArray body() override { return reply->readAll(); }
    QString errorString() const override { return reply->errorString(); }

    void dispose() override {
        onFinished = nullptr;
        reply->disconnect();
        reply->abort();
        QNetworkReply* last = reply;
        QObject::connect(last, &QObject::destroyed, [this] { delete this; });
        last->deleteLater();
    }

private:
    QNetworkReply* reply;
};

}  // namespace

class QtNetworkAccess : public QObject, public net::Access {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ONDRIX_NETWORK_ACCESS_IID)
    Q_INTERFACES(net::Access)

public:
    net::Connection* newConnection() override { return new SocketConnection; }

    net::Reply* get(const QUrl& url, const net::Headers& headers, int timeoutMs) override {
        QNetworkRequest request(url);
        for (const auto& [name, value] : headers) {
            request.setRawHeader(name, value);
        }
        request.setTransferTimeout(timeoutMs);
        return new HttpReply(network.get(request));
    }

private:
    QNetworkAccessManager network;
};

#include "QtNetworkModule.moc"
