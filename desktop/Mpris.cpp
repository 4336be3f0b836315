#include "desktop/Mpris.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "database/misc_u.h"
#include "desktop/Remote.h"

namespace desktop {

namespace {

constexpr char NoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
constexpr char PropertiesInterface[] = "org.freedesktop.DBus.Properties";

// An object path element holds letters, digits and underscores only.
QString PathElement(const QString& text) {
    QString element;
    for (const QChar c : text) {
        element += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QLatin1Char('_');
    }
    return element;
}

bool SameTrack(const RemoteState& a, const RemoteState& b) {
    return a.track == b.track && a.discId == b.discId && a.lengthUs == b.lengthUs &&
           a.title == b.title && a.artist == b.artist && a.album == b.album;
}

}  // namespace

// ---- org.mpris.MediaPlayer2 ----

MprisRoot::MprisRoot(QObject* host, Remote* remote) : QDBusAbstractAdaptor(host), remote(remote) {}

bool MprisRoot::canQuit() const {
    return remote->state().canQuit;
}

void MprisRoot::Raise() {
    remote->raise();
}

void MprisRoot::Quit() {
    remote->quit();
}

// ---- org.mpris.MediaPlayer2.Player ----

MprisPlayer::MprisPlayer(QObject* host, Remote* remote)
    : QDBusAbstractAdaptor(host), remote(remote) {}

QString MprisPlayer::playbackStatus() const {
    return Mpris::PlaybackStatusText(remote->state());
}

QString MprisPlayer::loopStatus() const {
    return Mpris::LoopStatusText(remote->state());
}

void MprisPlayer::setLoopStatus(const QString& status) {
    if (status == QLatin1String("None")) {
        remote->setLoop(Loop::None);
    } else if (status == QLatin1String("Track")) {
        remote->setLoop(Loop::Track);
    } else if (status == QLatin1String("Playlist")) {
        remote->setLoop(Loop::Playlist);
    }
}

bool MprisPlayer::shuffle() const {
    return remote->state().shuffle;
}

void MprisPlayer::setShuffle(bool on) {
    remote->setShuffle(on);
}

QVariantMap MprisPlayer::metadata() const {
    return Mpris::MetadataOf(remote->state());
}

qlonglong MprisPlayer::position() const {
    return remote->positionUs();
}

bool MprisPlayer::canGoNext() const {
    return remote->state().canGoNext;
}

bool MprisPlayer::canGoPrevious() const {
    return remote->state().canGoPrevious;
}

bool MprisPlayer::canPlay() const {
    return Mpris::CanPlayOrPause(remote->state());
}

bool MprisPlayer::canPause() const {
    return Mpris::CanPlayOrPause(remote->state());
}

bool MprisPlayer::canSeek() const {
    return remote->state().canSeek;
}

double MprisPlayer::volume() const {
    return remote->volume().value_or(1.0);
}

void MprisPlayer::setVolume(double volume) {
    remote->setVolume(volume);
}

void MprisPlayer::Next() {
    remote->next();
}

void MprisPlayer::Previous() {
    remote->previous();
}

void MprisPlayer::Pause() {
    remote->pause();
}

void MprisPlayer::PlayPause() {
    remote->playPause();
}

void MprisPlayer::Stop() {
    remote->stop();
}

void MprisPlayer::Play() {
    remote->play();
}

void MprisPlayer::Seek(qlonglong Offset) {
    remote->seekBy(Offset);
}

void MprisPlayer::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    // A request meant for another track, or for a place outside this one, is stale.
    const RemoteState& now = remote->state();
    if (TrackId.path() != Mpris::TrackId(now) || now.track == 0 || Position < 0 ||
        Position > now.lengthUs) {
        return;
    }
    remote->seekTo(Position);
}

void MprisPlayer::OpenUri(const QString& /*Uri*/) {}

// ---- the object and its name ----

Mpris::Mpris(Remote* remote, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), remote(remote), bus(bus) {
    setObjectName(QStringLiteral("Mpris"));
    root = new MprisRoot(this, remote);
    player = new MprisPlayer(this, remote);
    connect(remote, &Remote::stateChanged, this, &Mpris::announce);
    connect(remote, &Remote::volumeChanged, this, [this](double volume) {
        if (isRegistered()) {
            sendChanged(MprisPlayerInterface, {{QStringLiteral("Volume"), volume}});
        }
    });
    connect(remote, &Remote::seeked, player,
            [this](int64_t us) { emit player->Seeked(static_cast<qlonglong>(us)); });

    if (!this->bus.isConnected() || !this->bus.registerObject(QLatin1String(MprisObjectPath), this,
                                                              QDBusConnection::ExportAdaptors)) {
        return;
    }
    const QString name = QLatin1String(MprisServiceName);
    const QString instance =
        name + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
    for (const QString& candidate : {name, instance}) {
        if (this->bus.registerService(candidate)) {
            service = candidate;
            return;
        }
    }
    this->bus.unregisterObject(QLatin1String(MprisObjectPath));
}

Mpris::~Mpris() {
    if (isRegistered()) {
        bus.unregisterService(service);
        bus.unregisterObject(QLatin1String(MprisObjectPath));
    }
}

bool Mpris::CanPlayOrPause(const RemoteState& state) {
    return state.canPlay || state.canPause;
}

QString Mpris::PlaybackStatusText(const RemoteState& state) {
    switch (state.playback) {
        case Playback::Playing:
            return QStringLiteral("Playing");
        case Playback::Paused:
            return QStringLiteral("Paused");
        case Playback::Stopped:
            break;
    }
    return QStringLiteral("Stopped");
}

QString Mpris::LoopStatusText(const RemoteState& state) {
    switch (state.loop) {
        case Loop::Track:
            return QStringLiteral("Track");
        case Loop::Playlist:
            return QStringLiteral("Playlist");
        case Loop::None:
            break;
    }
    return QStringLiteral("None");
}

QString Mpris::TrackId(const RemoteState& state) {
    if (state.track <= 0) {
        return QLatin1String(NoTrack);
    }
    QString path = QStringLiteral("/org/ondrix");
    if (!state.discId.isEmpty()) {
        path += QStringLiteral("/disc/") + PathElement(state.discId);
    }
    return path + QStringLiteral("/track/") + TwoDigits(state.track);
}

QVariantMap Mpris::MetadataOf(const RemoteState& state) {
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(TrackId(state))));
    if (state.track <= 0) {
        return map;
    }
    map.insert(QStringLiteral("mpris:length"), QVariant::fromValue(qlonglong{state.lengthUs}));
    map.insert(QStringLiteral("xesam:title"), Remote::TrackLabel(state));
    if (!state.artist.isEmpty()) {
        map.insert(QStringLiteral("xesam:artist"), QStringList{state.artist});
    }
    if (!state.album.isEmpty()) {
        map.insert(QStringLiteral("xesam:album"), state.album);
    }
    map.insert(QStringLiteral("xesam:trackNumber"), state.track);
    return map;
}

void Mpris::announce(const RemoteState& before, const RemoteState& now) {
    if (!isRegistered()) {
        return;
    }
    QVariantMap changed;
    auto flag = [&changed](const char* name, bool was, bool is) {
        if (was != is) {
            changed.insert(QLatin1String(name), is);
        }
    };
    if (before.playback != now.playback) {
        changed.insert(QStringLiteral("PlaybackStatus"), PlaybackStatusText(now));
    }
    if (before.loop != now.loop) {
        changed.insert(QStringLiteral("LoopStatus"), LoopStatusText(now));
    }
    flag("Shuffle", before.shuffle, now.shuffle);
    if (!SameTrack(before, now)) {
        changed.insert(QStringLiteral("Metadata"), MetadataOf(now));
    }
    flag("CanGoNext", before.canGoNext, now.canGoNext);
    flag("CanGoPrevious", before.canGoPrevious, now.canGoPrevious);
    flag("CanPlay", CanPlayOrPause(before), CanPlayOrPause(now));
    flag("CanPause", CanPlayOrPause(before), CanPlayOrPause(now));
    flag("CanSeek", before.canSeek, now.canSeek);
    sendChanged(MprisPlayerInterface, changed);

    QVariantMap rootChanged;
    if (before.canQuit != now.canQuit) {
        rootChanged.insert(QStringLiteral("CanQuit"), now.canQuit);
    }
    sendChanged(MprisRootInterface, rootChanged);
}

void Mpris::sendChanged(const char* interface, const QVariantMap& changed) {
    if (changed.isEmpty()) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(MprisObjectPath),
                                                     QLatin1String(PropertiesInterface),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(interface) << changed << QStringList();
    bus.send(signal);
}

}  // namespace desktop

#include "moc_Mpris.cpp"
