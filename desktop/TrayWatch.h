#pragma once
// Whether the desktop's panel hosts tray icons, followed as panels come and go. Current panels
// host them as status notifier items: a panel registers as a host with the watcher service on
// the session bus. The watch asks at once, and again whenever that service appears or a host
// registers with it, so a panel that starts after the player is noticed when it is ready. The
// questions never wait: the answers come through the event loop.
//
// Threads: UI thread only; the bus delivers its signals and answers there.

#include <QDBusConnection>
#include <QObject>

class QDBusServiceWatcher;

namespace desktop {

class TrayWatch : public QObject {
    Q_OBJECT

public:
    explicit TrayWatch(const QDBusConnection& bus, QObject* parent = nullptr);

signals:
    // A host is registered now (said again at each answer that finds one).
    void hostAppeared();

private slots:
    void ask();

private:
    QDBusConnection bus;
    QDBusServiceWatcher* serviceWatch;
};

}  // namespace desktop
