#pragma once
// The program as a citizen of the Linux desktop: a media player on the session bus (media
// keys, the desktop's media widget, playerctl), a tray icon where the desktop has a tray, and
// a notification at each new track. None of it changes what the window does; without a
// session bus or a tray the program runs as before, silently.
//
// Threads: UI thread only.

#include <QDBusConnection>
#include <QObject>

class TMain;

namespace desktop {

class Mpris;
class Notifier;
class Remote;
class Tray;

class Integration : public QObject {
    Q_OBJECT

public:
    // Joins the window to the desktop over the given bus; a bus that is not connected gives
    // a remote and nothing else. The tray is made only where the desktop shows one.
    Integration(TMain* window, const QDBusConnection& bus, bool withTray);
    ~Integration() override;

    Remote* remote() const { return remoteControl; }
    Mpris* mpris() const { return mediaPlayer; }
    Notifier* notifier() const { return notifications; }
    Tray* tray() const { return trayIcon; }

private:
    Remote* remoteControl = nullptr;
    Mpris* mediaPlayer = nullptr;
    Notifier* notifications = nullptr;
    Tray* trayIcon = nullptr;
};

// The program's hook: the session bus, and the tray where the desktop has one. The
// integration belongs to the window.
Integration* Attach(TMain* window);

}  // namespace desktop
