#pragma once
// A ripped image in a decoded form (FLAC, AIFF, 24-bit WAVE) beside its 16-bit WAVE twin, in
// one file or one file a track: the decoded disc must be the twin's.

#include <QString>
#include <QtTest>
#include <optional>

#include "platform/cdrom/Disc.h"
#include "support/AudioImages.h"

// The rows: every decoded kind in both layouts, in the columns kind, ext and perTrack.
inline void AddDecodedKinds() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<bool>("perTrack");

    for (const bool perTrack : {false, true}) {
        const char* layout = perTrack ? "one file a track" : "one file";
        QTest::addRow("FLAC, %s", layout) << int(AudioKind::Flac) << "flac" << perTrack;
        QTest::addRow("AIFF, %s", layout) << int(AudioKind::Aiff) << "aiff" << perTrack;
        // Its low bits are not the disc's: the 16 above them come back unchanged.
        QTest::addRow("24-bit WAVE, %s", layout) << int(AudioKind::Wave24) << "wav" << perTrack;
    }
}

struct DecodedTwins {
    RippedImages images;
    std::optional<cdrom::Disc> twin;
    std::optional<cdrom::Disc> disc;

    // Writes the image of the row and its twin and reads both; false with the reason in *why.
    bool read(QString* why) {
        QFETCH(int, kind);
        QFETCH(QString, ext);
        QFETCH(bool, perTrack);
        if (!images.write(AudioKind::Wave16, QStringLiteral("twin.wav")) ||
            !images.write(AudioKind(kind), ext)) {
            *why = QStringLiteral("cannot write the images");
            return false;
        }
        auto sheet = [&](const QString& e) {
            return perTrack ? images.perTrackSheet(e) : images.wholeSheet(e);
        };
        twin = images.read(sheet(QStringLiteral("twin.wav")), why, QStringLiteral("twin.cue"));
        disc = twin ? images.read(sheet(ext), why) : std::nullopt;
        return disc.has_value();
    }
};
