/*
 * Checks the player's category and disc identifier, gathers the disc's data and the editor's texts
 * into one draft, and writes the composed entry file. The index step comes last, so no index line
 * is added for an entry that failed to be written. Failures leave through one lambda that turns
 * the message into an EntryWriteError.
 */
#include "dialogs/EntryWriter.h"

#include "database/FileStore.h"
#include "database/misc_u.h"
#include "player/CdPlayer.h"

void WriteEntry(const TCdPlayer& player, const QString& artist, const QString& title,
                const QStringList& titles) {
    const auto fail = [](const QString& text) { throw EntryWriteError(text.toStdString()); };
    // The category becomes a folder name: one that would reach out of the database is refused.
    if (!IsPlainName(player.Category)) {
        fail(QStringLiteral("\"%1\" is not a category name").arg(player.Category));
    }
    if (!IsPlainName(player.DiscId)) {
        fail(QStringLiteral("\"%1\" is not a disc identifier").arg(player.DiscId));
    }

    EntryDraft draft;
    draft.DiscId = player.DiscId;
    // The cap keeps t within 1 to MaxTracks. TrackStarts is read from index 1 while Offsets fills
    // from 0, so track 1 lands at index 0.
    const int trackCount = qMin<int>(player.TrackCount, MaxTracks);
    draft.Offsets.reserve(trackCount);
    for (int t = 1; t <= trackCount; ++t) {
        draft.Offsets.append(player.TrackStarts[t].Frames);
    }
    draft.DiscLength = player.DiscLength;
    draft.Revision = player.Revision;
    draft.Artist = artist;
    draft.Title = title;
    draft.Titles = titles;
    draft.Extras = player.Extras;
    draft.Latin1 = !player.EntryIsUtf8;

    const QString folder = player.DatabaseFolder + player.Category;
    filestore::MakeFolder(folder);
    const QString path = EntryPath(player.DatabaseFolder, player.Category, player.DiscId);
    QString reason;
    if (!filestore::ReplaceFile(path, ComposeEntry(draft), &reason)) {
        fail(QStringLiteral("Cannot write %1: %2").arg(path, reason));
    }
    // Only a listed disc finds its entry at the next start.
    if (!IndexDisc(player.DatabaseFolder, player.DiscId, player.Category, &reason)) {
        fail(QStringLiteral("Cannot add the disc to the index %1Where.txt: %2")
                 .arg(player.DatabaseFolder, reason));
    }
}
