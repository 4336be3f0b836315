// ondrix-playd STATE-FILE: the playback process of a drive. Started by the drive layer when a
// digital play begins, detached from whoever started it; it renders the play of the state
// file through the sound card and ends by itself when nothing has played for a while. Only
// one runs per drive: a second one finds the lock taken and ends at once.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <csignal>

#include "Playd.h"
#include "platform/audio/DigitalPlay.h"

namespace {

// The stream is the player's for the desktop's mixer; libpulse reads these as it connects.
void NameTheStream() {
    qputenv("PULSE_PROP_OVERRIDE",
            "application.name='Ondrix' application.icon_name='media-optical-audio'");
    QByteArray props = qgetenv("PULSE_PROP");
    props += props.isEmpty() ? "media.role='music'" : " media.role='music'";
    qputenv("PULSE_PROP", props);
}

}  // namespace

int main(int argc, char** argv) {
    // A play outlives the program that started it, and the terminal it ran in.
    ::setsid();
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    NameTheStream();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ondrix"));
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        qWarning("usage: ondrix-playd STATE-FILE");
        return 2;
    }
    const QString stateFile = args.front();
    const int lock = ::open(QFile::encodeName(audio::PlaydLockFile(stateFile)).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        return 0;  // another process plays this drive
    }
    playd::Playd playd(stateFile, lock);
    return app.exec();
}
