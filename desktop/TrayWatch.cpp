#include "desktop/TrayWatch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace desktop {
namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
// A watcher that does not answer soon is taken as no tray; its next signal asks again.
constexpr int AskTimeoutMs = 2000;

}  // namespace

TrayWatch::TrayWatch(const QDBusConnection& bus, QObject* parent)
    : QObject(parent),
      bus(bus),
      serviceWatch(new QDBusServiceWatcher(WatcherService, bus,
                                           QDBusServiceWatcher::WatchForRegistration, this)) {
    connect(serviceWatch, &QDBusServiceWatcher::serviceRegistered, this, &TrayWatch::ask);
    // From whichever process owns the watcher service, now or later.
    this->bus.connect(QString(), WatcherPath, WatcherService,
                      QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(ask()));
    ask();
}

void TrayWatch::ask() {
    QDBusMessage question = QDBusMessage::createMethodCall(
        WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    question << WatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // No panel is started for the question's sake.
    question.setAutoStartService(false);
    auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(question, AskTimeoutMs), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* a) {
        const QDBusPendingReply<QDBusVariant> reply = *a;
        a->deleteLater();
        if (reply.isValid() && reply.value().variant().toBool()) {
            emit hostAppeared();
        }
    });
}

}  // namespace desktop

#include "moc_TrayWatch.cpp"
