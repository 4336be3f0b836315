#include "platform/audio/ToneImage.h"

#include <QDir>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <complex>
#include <numbers>

#include "platform/audio/Pcm.h"

namespace audio {
namespace {

constexpr int AttackSamples = SampleRate / 100;  // 10 ms: a struck note starts softly

QByteArray Le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Le16(quint16 v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray WaveHeader(quint32 dataBytes) {
    const QByteArray format = Le16(1) + Le16(Channels) + Le32(SampleRate) +
                              Le32(SampleRate * BytesPerSample) + Le16(BytesPerSample) + Le16(16);
    return "RIFF" + Le32(4 + 8 + 16 + 8 + dataBytes) + "WAVE" + "fmt " + Le32(16) + format +
           "data" + Le32(dataBytes);
}

QString Msf(int64_t frames) {
    return QStringLiteral("%1:%2:%3")
        .arg(frames / cdrom::FramesPerMinute, 2, 10, QLatin1Char('0'))
        .arg(frames / cdrom::FramesPerSecond % 60, 2, 10, QLatin1Char('0'))
        .arg(frames % cdrom::FramesPerSecond, 2, 10, QLatin1Char('0'));
}

// The samples of one track, both channels alike.
void WriteTrack(QSaveFile& file, const ToneTrack& track) {
    constexpr int Block = 4096;
    std::vector<std::complex<double>> phase(track.hz.size(), 1.0);
    std::vector<std::complex<double>> step;
    for (double hz : track.hz) {
        step.push_back(std::polar(1.0, 2.0 * std::numbers::pi * hz / SampleRate));
    }
    // A struck note loses half its loudness every 0.3 s.
    const double decay = std::pow(0.5, 1.0 / (0.3 * SampleRate));
    double envelope = 1.0;
    QByteArray block(Block * BytesPerSample, '\0');
    const int64_t total = int64_t(track.frames) * SamplesPerFrame;
    for (int64_t done = 0; done < total;) {
        const int n = static_cast<int>(std::min<int64_t>(Block, total - done));
        for (int i = 0; i < n; ++i) {
            const int64_t s = done + i;
            double gain = track.level;
            if (track.struck) {
                const int64_t inSecond = s % SampleRate;
                envelope = inSecond == 0 ? 1.0 : envelope * decay;
                // Soft at the stroke, and gone by the next one.
                gain *= envelope * std::min(1.0, double(inSecond) / AttackSamples) *
                        (1.0 - double(inSecond) / SampleRate);
            }
            double value = 0.0;
            for (size_t k = 0; k < phase.size(); ++k) {
                value += phase[k].imag();
                phase[k] *= step[k];
            }
            if (s % 1024 == 0) {
                // Rounding must not let the oscillators grow or fade.
                for (auto& p : phase) {
                    p /= std::abs(p);
                }
            }
            const auto v = static_cast<int16_t>(std::lround(value * gain * 32767.0));
            qToLittleEndian(v, block.data() + i * BytesPerSample);
            qToLittleEndian(v, block.data() + i * BytesPerSample + 2);
        }
        file.write(block.constData(), qint64(n) * BytesPerSample);
        done += n;
    }
}

}  // namespace

QString WriteToneImage(const QString& folder, const QString& name,
                       const std::vector<ToneTrack>& tracks, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) {
            *error = why;
        }
        return QString();
    };
    if (tracks.empty()) {
        return fail(QStringLiteral("a disc needs at least one track"));
    }
    int64_t frames = 0;
    for (const ToneTrack& t : tracks) {
        if (t.frames < 1) {
            return fail(QStringLiteral("every track needs at least one frame"));
        }
        frames += t.frames;
    }
    if (frames > cdrom::MaxFrame - cdrom::LeadInFrames) {
        return fail(QStringLiteral("the tracks hold more than a disc"));
    }
    if (!QDir().mkpath(folder)) {
        return fail(QStringLiteral("cannot create the folder %1").arg(folder));
    }
    const QString wavName = name + QStringLiteral(".wav");
    const QDir dir(folder);
    QSaveFile wav(dir.filePath(wavName));
    if (!wav.open(QIODevice::WriteOnly)) {
        return fail(QStringLiteral("cannot write %1: %2").arg(wav.fileName(), wav.errorString()));
    }
    wav.write(WaveHeader(static_cast<quint32>(frames * cdrom::BytesPerFrame)));
    for (const ToneTrack& t : tracks) {
        WriteTrack(wav, t);
    }
    if (!wav.commit()) {
        return fail(QStringLiteral("cannot write %1: %2").arg(wav.fileName(), wav.errorString()));
    }
    QByteArray sheet = "FILE \"" + wavName.toUtf8() + "\" WAVE\r\n";
    int64_t at = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        sheet += QStringLiteral("  TRACK %1 AUDIO\r\n    INDEX 01 %2\r\n")
                     .arg(i + 1, 2, 10, QLatin1Char('0'))
                     .arg(Msf(at))
                     .toUtf8();
        at += tracks[i].frames;
    }
    const QString cuePath = dir.filePath(name + QStringLiteral(".cue"));
    QSaveFile cue(cuePath);
    if (!cue.open(QIODevice::WriteOnly)) {
        return fail(QStringLiteral("cannot write %1: %2").arg(cuePath, cue.errorString()));
    }
    cue.write(sheet);
    if (!cue.commit()) {
        return fail(QStringLiteral("cannot write %1: %2").arg(cuePath, cue.errorString()));
    }
    return cuePath;
}

}  // namespace audio
