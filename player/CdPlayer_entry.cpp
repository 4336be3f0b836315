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
    EntryIsUtf8 = entry.isUtf8;
    SplitDiscTitle(DiscTitle, Artist, Title);
}
