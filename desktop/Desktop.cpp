#include "desktop/Desktop.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>

#include "BuildSettings.h"
#include "desktop/Mpris.h"
#include "desktop/Notifier.h"
#include "desktop/Remote.h"
#include "desktop/Tray.h"
#include "desktop/TrayWatch.h"
#include "main/Main_u.h"

namespace desktop {

Integration::Integration(TMain* window, const QDBusConnection& bus, bool withTray)
    : QObject(window), bus(bus) {
    setObjectName(QStringLiteral("DesktopIntegration"));
    remoteControl = new Remote(window);
    if (bus.isConnected()) {
        mediaPlayer = new Mpris(remoteControl, bus, this);
        notifications = new Notifier(remoteControl, bus, this);
    }
    if (withTray) {
        addTray();
    }
}

Integration::~Integration() = default;

void Integration::addTray() {
    if (trayIcon) {
        return;
    }
    trayIcon = new Tray(remoteControl, this);
    trayIcon->icon()->show();
    if (trayWatch) {
        trayWatch->deleteLater();  // it may be telling us right now
        trayWatch = nullptr;
    }
}

void Integration::followTray() {
    // On X11 Qt docks the icon itself into a tray that appears later.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        addTray();
        return;
    }
    // Elsewhere the icon is made once a panel hosts it: Qt decides once per process whether
    // icons go to the panel over the bus, and a no then would stand for the whole run.
    if (bus.isConnected() && !trayIcon && !trayWatch) {
        trayWatch = new TrayWatch(bus, this);
        connect(trayWatch, &TrayWatch::hostAppeared, this, &Integration::addTray);
    }
}

void NameApplication() {
    // The desktop matches the window to its entry (icon, name, media controls) by this name.
    QGuiApplication::setDesktopFileName(QLatin1String(build_settings::AppId));
}

Integration* Attach(TMain* window) {
    // Without a session bus Qt gives an unconnected bus and says nothing.
    auto* integration = new Integration(window, QDBusConnection::sessionBus(), false);
    integration->followTray();
    return integration;
}

}  // namespace desktop

#include "moc_Desktop.cpp"
