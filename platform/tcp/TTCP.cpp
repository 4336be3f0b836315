#include "platform/tcp/TTCP.h"

#include <QMetaObject>
#include <QTcpSocket>

TTCP::TTCP(QObject* owner) : QObject(owner) {}

TTCP::~TTCP() {
    dropSocket();
}

void TTCP::dropSocket() {
    ++generation;
    if (socket == nullptr) {
        return;
    }
    QTcpSocket* old = socket;
    socket = nullptr;
    old->disconnect(this);
    old->abort();
    // The socket may be inside one of its own signals further up the stack.
    old->deleteLater();
}

void TTCP::Connect(const QString& host, int port) {
    dropSocket();
    failed = false;
    peerClosed = false;
    socket = new QTcpSocket(this);
    const uint32_t current = generation;

    // Every event goes through the event loop, so none fires inside Connect or SendData, and
    // each checks on arrival that its connection is still the current one.
    auto post = [this, current](auto fn) {
        QMetaObject::invokeMethod(
            this,
            [this, current, fn] {
                if (current == generation && socket != nullptr) {
                    fn();
                }
            },
            Qt::QueuedConnection);
    };
    connect(socket, &QTcpSocket::connected, this,
            [post, this] { post([this] { socketConnected(); }); });
    connect(socket, &QTcpSocket::readyRead, this,
            [post, this] { post([this] { socketReadyRead(); }); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [post, this](QAbstractSocket::SocketError error) {
                if (error == QAbstractSocket::RemoteHostClosedError) {
                    peerClosed = true;
                    return;
                }
                failed = true;
                const QString text = socket->errorString();
                post([this, error, text] { socketError(static_cast<int>(error), text); });
            });
    socket->connectToHost(host, static_cast<quint16>(port));
}

void TTCP::SendData(const QString& text) {
    if (socket != nullptr) {
        socket->write(text.toLatin1());
    }
}

void TTCP::GetData(QString& data, int type, int maxLen) {
    data.clear();
    if (socket == nullptr || type != vbString) {
        return;
    }
    const QByteArray bytes = maxLen < 0 ? socket->readAll() : socket->read(maxLen);
    data = QString::fromLatin1(bytes);
}

void TTCP::Close() {
    dropSocket();
    failed = false;
    peerClosed = false;
}

int TTCP::State() const {
    if (failed) {
        return sckError;
    }
    if (socket == nullptr) {
        return sckClosed;
    }
    if (peerClosed) {
        return sckClosing;
    }
    switch (socket->state()) {
        case QAbstractSocket::HostLookupState:
            return sckResolvingHost;
        case QAbstractSocket::ConnectingState:
            return sckConnecting;
        case QAbstractSocket::ConnectedState:
            return sckConnected;
        case QAbstractSocket::BoundState:
            return sckOpen;
        case QAbstractSocket::ListeningState:
            return sckListening;
        case QAbstractSocket::ClosingState:
            return sckClosing;
        case QAbstractSocket::UnconnectedState:
            break;
    }
    return sckClosed;
}

void TTCP::socketConnected() {
    if (OnConnect) {
        OnConnect(this);
    }
}

void TTCP::socketReadyRead() {
    const qint64 waiting = socket->bytesAvailable();
    // An earlier event of the same burst may have taken these bytes already.
    if (waiting <= 0) {
        return;
    }
    if (OnDataArrival) {
        OnDataArrival(this, static_cast<int>(qMin<qint64>(waiting, INT32_MAX)));
    }
}

void TTCP::socketError(int error, const QString& text) {
    if (!OnError) {
        return;
    }
    QString description = text;
    bool cancelDisplay = false;
    OnError(this, static_cast<int16_t>(error), description, 0, QStringLiteral("TTCP"), QString(), 0,
            cancelDisplay);
}

#include "moc_TTCP.cpp"
