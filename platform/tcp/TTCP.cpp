#include "platform/tcp/TTCP.h"

#include <QMetaObject>

#include "platform/net/Network.h"

namespace {

// Qt's number for an error of no known kind, as a socket gives it.
constexpr int UnknownSocketError = -1;

}  // namespace

TTCP::TTCP(QObject* owner) : QObject(owner) {}

TTCP::~TTCP() {
    dropSocket();
}

void TTCP::dropSocket() {
    ++generation;
    if (socket == nullptr) {
        return;
    }
    net::Connection* old = socket;
    socket = nullptr;
    old->dispose();
}

void TTCP::Connect(const QString& host, int port) {
    dropSocket();
    failed = false;
    peerClosed = false;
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
    QString unloadable;
    net::Access* network = net::LoadAccess(&unloadable);
    if (network == nullptr) {
        // No connection can be made: the one failure is told as any other.
        failed = true;
        QMetaObject::invokeMethod(
            this,
            [this, current, unloadable] {
                if (current == generation) {
                    socketError(UnknownSocketError, unloadable);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    socket = network->newConnection();
    socket->onConnected = [post, this] { post([this] { socketConnected(); }); };
    socket->onReadyRead = [post, this] { post([this] { socketReadyRead(); }); };
    socket->onError = [post, this](int error, bool closedByPeer) {
        if (closedByPeer) {
            peerClosed = true;
            return;
        }
        failed = true;
        const QString text = socket->errorString();
        post([this, error, text] { socketError(error, text); });
    };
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
    const QByteArray bytes = socket->read(maxLen);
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
        case net::Connection::State::HostLookup:
            return sckResolvingHost;
        case net::Connection::State::Connecting:
            return sckConnecting;
        case net::Connection::State::Connected:
            return sckConnected;
        case net::Connection::State::Bound:
            return sckOpen;
        case net::Connection::State::Listening:
            return sckListening;
        case net::Connection::State::Closing:
            return sckClosing;
        case net::Connection::State::Unconnected:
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
