// ondrix-drive id X: loads the disc of a drive through the player, as the window does, and
// prints what a CDDB query is built from: the disc identifier, the track count, the frame
// offset of every track and the disc length in seconds, on one line.

#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "database/misc_u.h"
#include "platform/drives/DriveLetters.h"
#include "platform/mci/Mci.h"
#include "player/CdPlayer.h"

namespace {

void Fail(const QString& text) {
    std::fprintf(stderr, "ondrix-drive: %s\n", text.toLocal8Bit().constData());
}

}  // namespace

// args: the words after "id". Exit code 0 on success, 1 for a drive without an audio disc or
// a device error, 2 for bad usage.
int IdCommand(const QStringList& args) {
    if (args.size() != 1) {
        Fail(QStringLiteral("usage: ondrix-drive id X:"));
        return 2;
    }
    const QString drive = args.first().toUpper();
    const QString root = drive + QLatin1Char('\\');
    if (drive.size() != 2 || drive[1] != QLatin1Char(':') ||
        drives::GetDriveType(root) != drives::DRIVE_CDROM) {
        Fail(QStringLiteral("%1 is not a CD-ROM drive").arg(args.first()));
        return 1;
    }

    // No window: every bound control stays unset. The player's calls are made on this
    // thread, its own, so none is handed over.
    TCdPlayer player;
    player.OnError = [](QObject*, uint32_t, const QString& text) {
        Fail(text);
        std::exit(1);
    };
    player.DatabaseFolder = DefaultDatabaseFolder();
    player.Drive = root;
    player.OpenDevice();
    if (!player.IsAudioDiscPresent()) {
        Fail(QStringLiteral("%1 holds no audio disc").arg(drive));
        player.CloseDevice();
        return 1;
    }
    const bool held = player.LoadDisc();
    player.SetTimeFormat(mci::MCI_FORMAT_TMSF);
    player.CloseDevice();
    if (!held) {
        Fail(QStringLiteral("the disc in %1 has more tracks than an audio disc holds").arg(drive));
        return 1;
    }

    QStringList words{player.DiscId, QString::number(player.TrackCount)};
    for (int t = 1; t <= player.TrackCount; ++t) {
        words.append(QString::number(player.TrackStarts[t].Frames));
    }
    words.append(QString::number(player.DiscLength));
    std::printf("%s\n", words.join(QLatin1Char(' ')).toLocal8Bit().constData());
    return 0;
}
