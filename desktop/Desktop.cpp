#include "desktop/Desktop.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>

#include "BuildSettings.h"
#include "desktop/Mpris.h"
#include "desktop/Notifier.h"
#include "desktop/Remote.h"
#include "desktop/Tray.h"
#include "main/Main_u.h"

namespace desktop {

Integration::Integration(TMain* window, const QDBusConnection& bus, bool withTray)
    : QObject(window) {
    setObjectName(QStringLiteral("DesktopIntegration"));
    remoteControl = new Remote(window);
    if (bus.isConnected()) {
        mediaPlayer = new Mpris(remoteControl, bus, this);
        notifications = new Notifier(remoteControl, bus, this);
    }
    if (withTray) {
        trayIcon = new Tray(remoteControl, this);
        trayIcon->icon()->show();
    }
}

Integration::~Integration() = default;

Integration* Attach(TMain* window) {
    // The desktop matches the window to its entry (icon, name, media controls) by this name.
    QGuiApplication::setDesktopFileName(QLatin1String(build_settings::AppId));
    // Asked once: without a session bus Qt gives an unconnected bus and says nothing.
    return new Integration(window, QDBusConnection::sessionBus(),
                           QSystemTrayIcon::isSystemTrayAvailable());
}

}  // namespace desktop

#include "moc_Desktop.cpp"
