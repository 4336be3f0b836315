#pragma once
// Disc images in the forms rippers keep them (FLAC, AIFF, 24-bit WAVE), written by the tests
// themselves from CD audio they choose.

#include <QByteArray>
#include <QString>
#include <cstdint>

enum class AudioKind { Flac, Aiff, Wave16, Wave24, Mp3 };

// CD audio of so many stereo samples, every sample its own value (a slow triangle): the
// samples from the disc-wide sample first on.
QByteArray PatternAudio(int64_t first, int64_t samples);

// Writes CD audio (16-bit little-endian samples, interleaved) as a file of the given kind,
// rate and channel count. A 24-bit WAVE gets lowBits below every sample: the part a disc
// never hears.
bool WriteAudioFile(const QString& path, AudioKind kind, const QByteArray& cd, int rate = 44100,
                    int channels = 2, uint8_t lowBits = 0xA5);

#include <QTemporaryDir>
#include <optional>

#include "platform/cdrom/Disc.h"

// Three tracks as a ripper keeps them, in a folder of their own: 300, 225 and 150 frames and
// 100 samples (a last frame cut short) of PatternAudio, each track in a file of its own or all
// in one, and sheets for both layouts (the type word WAVE whatever the files hold).
class RippedImages {
public:
    static constexpr int64_t Lengths[3] = {300 * 588, 225 * 588, 150 * 588 + 100};

    QString path(const QString& name) const;
    // Writes 1.ext, 2.ext, 3.ext and disc.ext; false on failure.
    bool write(AudioKind kind, const QString& ext) const;
    // One file for the disc: track 2's gap from 00:03:00, its start at 00:04:00, track 3's at
    // 00:07:00.
    QByteArray wholeSheet(const QString& ext) const;
    // One file a track, each gap at the end of the track before it.
    QByteArray perTrackSheet(const QString& ext) const;
    // Writes the sheet as name and reads it.
    std::optional<cdrom::Disc> read(const QByteArray& sheet, QString* error,
                                    const QString& name = QStringLiteral("disc.cue")) const;

private:
    QTemporaryDir dir;
};
