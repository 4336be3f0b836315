/*
 * Keeps the demo disc's sound as an image in a folder and hands it out as a disc. An image that
 * passes the check is returned at once; otherwise one is synthesised from the demo track list,
 * written, and read back through the same check. That check compares tables of contents and not
 * sound, so a change to the chords alone reaches existing folders only under a new image name.
 */
#include "platform/audio/DemoAudio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/audio/ToneImage.h"
#include "platform/cdrom/CueSheet.h"
#include "platform/cdrom/DemoDisc.h"

namespace audio {
namespace {

// The number goes up whenever the sound of the image changes.
const QString ImageName = QStringLiteral("ondrix-demo-1");

bool SameToc(const cdrom::Toc& a, const cdrom::Toc& b) {
    // Equal counts are settled first, so the loop can index both track lists by one count.
    if (a.leadout != b.leadout || a.trackCount() != b.trackCount()) {
        return false;
    }
    for (int t = 0; t < a.trackCount(); ++t) {
        if (a.tracks[t].start != b.tracks[t].start || a.tracks[t].audio != b.tracks[t].audio) {
            return false;
        }
    }
    return true;
}

// The image in the folder, if it is there whole and is the demo disc.
std::optional<cdrom::Disc> ReadImage(const QString& cue) {
    if (!QFileInfo::exists(cue)) {
        return std::nullopt;
    }
    std::optional<cdrom::Disc> disc = cdrom::ReadCueSheet(cue);
    // A sheet that parses but has another layout counts as absent, so the caller writes the image
    // anew.
    if (!disc || !SameToc(disc->toc, cdrom::DemoDisc().toc)) {
        return std::nullopt;
    }
    return disc;
}

}  // namespace

std::optional<cdrom::Disc> DemoDiscWithAudio(const QString& folder, QString* error) {
    const QString cue = QDir(folder).filePath(ImageName + QStringLiteral(".cue"));
    if (std::optional<cdrom::Disc> disc = ReadImage(cue)) {
        return disc;
    }
    std::vector<ToneTrack> tracks;
    for (const cdrom::DemoTrack& t : cdrom::DemoTracks()) {
        // A major chord on the track's note.
        const double root = t.toneHz;
        // The ratios are 4:5:6, so a root of 440 Hz is joined by 550 and 660 Hz.
        tracks.push_back({t.seconds * cdrom::FramesPerSecond,
                          {root, root * 5.0 / 4.0, root * 3.0 / 2.0},
                          0.2,
                          true});
    }
    QString why;
    // An empty result means the write failed, with the reason left in why.
    if (WriteToneImage(folder, ImageName, tracks, &why).isEmpty()) {
        if (error) {
            *error = QStringLiteral("the demo disc's sound cannot be written: %1").arg(why);
        }
        return std::nullopt;
    }
    // Track lengths that do not add up to the demo disc's table of contents fail here, instead of
    // yielding a wrong disc.
    std::optional<cdrom::Disc> disc = ReadImage(cue);
    if (!disc && error) {
        *error = QStringLiteral("the demo disc's image in %1 cannot be read").arg(folder);
    }
    return disc;
}

}  // namespace audio
