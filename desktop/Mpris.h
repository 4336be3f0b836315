#pragma once
// The player on the session bus as a media player of the desktop (MPRIS 2): the bus name
// org.mpris.MediaPlayer2.ondrix, the object /org/mpris/MediaPlayer2 with one adaptor for the
// application (Raise, Quit) and one for playback. Every command goes through the Remote, so a
// media key does what the window's button does; property changes are announced as they
// happen, the position is read when asked for.
//
// Threads: UI thread only; the bus delivers calls there.

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "BuildSettings.h"

namespace desktop {

class Remote;
struct RemoteState;

inline constexpr char MprisObjectPath[] = "/org/mpris/MediaPlayer2";
inline constexpr char MprisServiceName[] = "org.mpris.MediaPlayer2.ondrix";
inline constexpr char MprisRootInterface[] = "org.mpris.MediaPlayer2";
inline constexpr char MprisPlayerInterface[] = "org.mpris.MediaPlayer2.Player";

class MprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    MprisRoot(QObject* host, Remote* remote);

    bool canQuit() const;
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Ondrix"); }
    QString desktopEntry() const { return QLatin1String(build_settings::AppId); }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    void Raise();
    void Quit();

private:
    Remote* remote;
};

class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    MprisPlayer(QObject* host, Remote* remote);

    QString playbackStatus() const;
    QString loopStatus() const;
    void setLoopStatus(const QString& status);
    // A CD plays at its own pace.
    double rate() const { return 1.0; }
    void setRate(double) {}
    // The drive's volume for its play through the sound card. Where the drive plays through
    // its own audio output, a fixed full volume: a write has no effect (as for a player that
    // cannot be controlled) and the fixed value is announced again, so a client that took the
    // write for done goes back to it.
    double volume() const;
    void setVolume(double volume);
    bool shuffle() const;
    void setShuffle(bool on);
    QVariantMap metadata() const;
    qlonglong position() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    bool canControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    // No scheme is supported: nothing to open.
    void OpenUri(const QString& Uri);

signals:
    void Seeked(qlonglong Position);

private:
    Remote* remote;
};

// The object on the bus and its name.
class Mpris : public QObject {
    Q_OBJECT

public:
    // Registers the object and a bus name: org.mpris.MediaPlayer2.ondrix, or, while another
    // instance holds it, the same with ".instance<pid>".
    Mpris(Remote* remote, const QDBusConnection& bus, QObject* parent = nullptr);
    ~Mpris() override;

    bool isRegistered() const { return !service.isEmpty(); }
    QString serviceName() const { return service; }

    // Desktop clients take CanPlay and CanPause as belonging to the current track, whether it
    // plays or not: both hold while the window offers one of its two buttons. Play and Pause
    // themselves still run only while their own button is enabled.
    static bool CanPlayOrPause(const RemoteState& state);
    static QString PlaybackStatusText(const RemoteState& state);
    static QString LoopStatusText(const RemoteState& state);
    static QVariantMap MetadataOf(const RemoteState& state);
    static QString TrackId(const RemoteState& state);

private:
    void announce(const RemoteState& before, const RemoteState& now);
    void sendChanged(const char* interface, const QVariantMap& changed);

    Remote* remote;
    QDBusConnection bus;
    MprisRoot* root;
    MprisPlayer* player;
    QString service;
};

}  // namespace desktop
