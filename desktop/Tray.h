#pragma once
// The tray icon, where the desktop has a tray: the application title as its tooltip, a menu
// of the transport commands and Quit (each the window's own handler, offered while its
// control is enabled), and a click that brings the window up.
//
// Threads: UI thread only.

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace desktop {

class Remote;
struct RemoteState;

class Tray : public QObject {
    Q_OBJECT

public:
    explicit Tray(Remote* remote, QObject* parent = nullptr);
    ~Tray() override;

    QSystemTrayIcon* icon() const { return trayIcon; }
    QMenu* menu() const { return trayMenu; }

    // Menu items, also by object name.
    QAction* PlayPause = nullptr;
    QAction* Stop = nullptr;
    QAction* Next = nullptr;
    QAction* Previous = nullptr;
    QAction* Quit = nullptr;

private:
    void follow(const RemoteState& state);

    Remote* remote;
    QMenu* trayMenu;
    QSystemTrayIcon* trayIcon;
};

}  // namespace desktop
