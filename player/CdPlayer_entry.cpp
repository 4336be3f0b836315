// The player's side of the local database: finding the disc in the index and reading its entry
// into the disc information record.

#include <QFile>

#include "database/EntryFormat.h"
#include "database/misc_u.h"
#include "player/CdPlayer.h"

bool TCdPlayer::FindLocalEntry(bool show) {
    QString category;
    if (!LookUpIndex(DatabaseFolder + QStringLiteral("Where.txt"), DiscId, category)) {
        return false;
    }
    Category = category;
    ReadEntry();
    if (show) {
        ShowDiscInfo();
    }
    return true;
}

void TCdPlayer::ReadEntry() {
    DiscTitle.clear();
    TrackTitles.clear();
    Extras.clear();
    NamesFromDisc = false;

    const QString path = EntryPath(DatabaseFolder, Category, DiscId);
    QFile file(path);
    EntryText entry;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        try {
            entry = ParseEntry(bytes);
        } catch (const EntryFormatError& error) {
            throw EntryFormatError(std::string(error.what()) + " in " + path.toStdString());
        }
    }
    // A missing, empty or cut entry names nothing.
    Revision = entry.Revision;
    DiscTitle = entry.DiscTitle;
    TrackTitles = entry.TrackTitles;
    Extras = entry.Extras;
    // Keys beyond the disc's tracks (an inexact match, a hand-edited file) name no track: the
    // track list and the notes hold the disc's tracks only, and the format's empty last note.
    if (TrackTitles.size() > TrackCount) {
        TrackTitles.resize(TrackCount);
    }
    if (Extras.size() > TrackCount + 2) {
        Extras.resize(TrackCount + 1);
        Extras.append(QString());
    }
    EntryIsUtf8 = entry.isUtf8;
    SplitDiscTitle(DiscTitle, Artist, Title);
}
