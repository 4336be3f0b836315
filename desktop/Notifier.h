#pragma once
// A desktop notification when a new track starts while no window of the program is active:
// the track's title, the artist and the track number, through the freedesktop notification
// service when the session has one (a plain bus call; no reply is waited for). Each new
// notification replaces the last, so a night of music leaves one bubble, not a pile.
//
// Threads: UI thread only.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

namespace desktop {

class Remote;
struct RemoteState;

inline constexpr char NotificationsService[] = "org.freedesktop.Notifications";
inline constexpr char NotificationsPath[] = "/org/freedesktop/Notifications";
inline constexpr char NotificationsInterface[] = "org.freedesktop.Notifications";

class Notifier : public QObject {
    Q_OBJECT

public:
    Notifier(Remote* remote, const QDBusConnection& bus, QObject* parent = nullptr);

    // The texts of the notification for a state: summary and body, the body in markup when
    // the service reads markup.
    static QString Summary(const RemoteState& state);
    static QString Body(const RemoteState& state, bool markup);

private:
    void trackChanged(const RemoteState& before, const RemoteState& now);
    void askCapabilities();
    void sendPending();

    Remote* remote;
    QDBusConnection bus;
    // The track last seen starting (disc and number); cleared when playback stops.
    QString startedTrack;
    // Whether the service reads markup in the body; unknown until it has said so.
    std::optional<bool> markup;
    bool asking = false;
    // The notification waiting for the service's capabilities.
    std::optional<QString> pendingSummary;
    QString pendingBodyPlain;
    QString pendingBodyMarkup;
    uint32_t shownId = 0;
};

}  // namespace desktop
