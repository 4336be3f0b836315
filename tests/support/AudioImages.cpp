/*
 * Makes CD audio by formula and writes it through libsndfile as one file a track and one for the
 * whole disc, with CUE sheets whose times fit those lengths. Both layouts hold the same 16-bit
 * samples. The images go into the folder first, under the extension the sheet is made with; then
 * read() stores the sheet beside them and parses it.
 */
#include "support/AudioImages.h"

#include <sndfile.h>

#include <QFile>
#include <QtEndian>
#include <cstdlib>
#include <vector>

#include "platform/cdrom/CueSheet.h"

QByteArray PatternAudio(int64_t first, int64_t samples) {
    QByteArray bytes(samples * 4, '\0');
    for (int64_t i = 0; i < samples; ++i) {
        const int64_t s = first + i;
        // Falls from 21000 at sample 0 to 1000 at sample 20000 and is back at 21000 by 40000. The
        // right channel is its negative less 0 to 6, at lowest -21006, so both fit 16 bits.
        const auto left = static_cast<int16_t>(1000 + std::abs(s % 40000 - 20000));
        qToLittleEndian(left, bytes.data() + i * 4);
        qToLittleEndian(static_cast<int16_t>(-left - (s % 7)), bytes.data() + i * 4 + 2);
    }
    return bytes;
}

bool WriteAudioFile(const QString& path, AudioKind kind, const QByteArray& cd, int rate,
                    int channels, uint8_t lowBits) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    switch (kind) {
        case AudioKind::Flac:
            info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
            break;
        case AudioKind::Aiff:
            info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
            break;
        case AudioKind::Wave16:
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            break;
        case AudioKind::Wave24:
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
            break;
        case AudioKind::Mp3:
            info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
            break;
    }
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (!file) {
        return false;
    }
    const qsizetype values = cd.size() / 2;
    std::vector<int32_t> wide(static_cast<size_t>(values));
    for (qsizetype i = 0; i < values; ++i) {
        // With v = -2 (0xFFFE) and lowBits 0xA5 the value is 0xFFFEA500 for Wave24 and 0xFFFE0000
        // for the others. The unsigned casts keep the sign from spreading before the shift.
        const int16_t v = qFromLittleEndian<int16_t>(cd.constData() + i * 2);
        // Left-aligned in 32 bits; a 24-bit file keeps the top 24 of them.
        wide[size_t(i)] = int32_t(uint32_t(uint16_t(v)) << 16) |
                          (kind == AudioKind::Wave24 ? int32_t(lowBits) << 8 : 0);
    }
    const sf_count_t frames = values / channels;
    const bool ok = sf_writef_int(file, wide.data(), frames) == frames;
    // The close comes first in the condition, so the file is closed after a short write too.
    return sf_close(file) == 0 && ok;
}

QString RippedImages::path(const QString& name) const {
    return dir.path() + QLatin1Char('/') + name;
}

bool RippedImages::write(AudioKind kind, const QString& ext) const {
    // Runs on across the tracks (0, 176400, 308700), so the three files joined are the same audio
    // as disc.ext.
    int64_t first = 0;
    QByteArray whole;
    for (int t = 0; t < 3; ++t) {
        const QByteArray cd = PatternAudio(first, Lengths[t]);
        if (!WriteAudioFile(path(QStringLiteral("%1.%2").arg(t + 1).arg(ext)), kind, cd)) {
            return false;
        }
        whole += cd;
        first += Lengths[t];
    }
    return WriteAudioFile(path(QStringLiteral("disc.") + ext), kind, whole);
}

QByteArray RippedImages::wholeSheet(const QString& ext) const {
    // At 75 frames a second 00:04:00 is frame 300, the length of track 1, and 00:07:00 is 525,
    // that of tracks 1 and 2 together.
    return QStringLiteral(
               "FILE \"disc.%1\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
               "  TRACK 02 AUDIO\n    INDEX 00 00:03:00\n    INDEX 01 00:04:00\n"
               "  TRACK 03 AUDIO\n    INDEX 01 00:07:00\n")
        .arg(ext)
        .toUtf8();
}

QByteArray RippedImages::perTrackSheet(const QString& ext) const {
    // Times count from the start of each file: 00:03:50 is frame 275 of 300, a gap of 25 frames,
    // and 00:02:00 is frame 150 of 225, a gap of 75.
    return QStringLiteral(
               "FILE \"1.%1\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
               "  TRACK 02 AUDIO\n    INDEX 00 00:03:50\n"
               "FILE \"2.%1\" WAVE\n    INDEX 01 00:00:00\n"
               "  TRACK 03 AUDIO\n    INDEX 00 00:02:00\n"
               "FILE \"3.%1\" WAVE\n    INDEX 01 00:00:00\n")
        .arg(ext)
        .toUtf8();
}

std::optional<cdrom::Disc> RippedImages::read(const QByteArray& sheet, QString* error,
                                              const QString& name) const {
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(sheet) != sheet.size()) {
        if (error) {
            *error = QStringLiteral("cannot write %1").arg(file.fileName());
        }
        return std::nullopt;
    }
    // Closing flushes the buffered bytes, which the reader needs as it opens the file by name.
    file.close();
    return cdrom::ReadCueSheet(file.fileName(), error);
}
