// Disc images over FLAC: a jump to any place of a twenty-minute FLAC file costs the same
// near its start as near its end (the decoder seeks; it does not decode its way there), and
// decoding on from where the last read stopped runs far faster than the disc plays.
//
//   bench_decoding                               the figures
//   bench_decoding --benchmark_min_time=0.01     a quick smoke run

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/FrameSource.h"
#include "platform/cdrom/CueSheet.h"
#include "support/AudioImages.h"

namespace {

constexpr int Minutes = 20;
constexpr int64_t Frames = int64_t(Minutes) * 60 * 75;

// One FLAC file of the whole disc and its sheet, made once for every benchmark.
struct Image {
    QTemporaryDir dir;
    std::optional<cdrom::Disc> disc;

    Image() {
        const QString flac = dir.filePath(QStringLiteral("disc.flac"));
        const QString cue = dir.filePath(QStringLiteral("disc.cue"));
        QFile sheet(cue);
        if (!WriteAudioFile(flac, AudioKind::Flac, PatternAudio(0, Frames * 588)) ||
            !sheet.open(QIODevice::WriteOnly) ||
            sheet.write("FILE disc.flac WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n") < 0) {
            std::fprintf(stderr, "bench_decoding: cannot write the image\n");
            return;
        }
        sheet.close();
        QString why;
        disc = cdrom::ReadCueSheet(cue, &why);
        if (!disc) {
            std::fprintf(stderr, "bench_decoding: %s\n", qPrintable(why));
        }
    }
};

Image& TheImage() {
    static Image image;
    return image;
}

// A jump to the given minute of the file and one read of a reading thread's size (26 frames),
// between two other places so that every read seeks.
void BM_JumpAndRead(benchmark::State& state) {
    Image& image = TheImage();
    if (!image.disc) {
        state.SkipWithError("no image");
        return;
    }
    audio::DiscSource source(*image.disc);
    std::vector<uint8_t> out(26 * cdrom::BytesPerFrame);
    const int32_t at = 150 + int32_t(state.range(0) * 60 * 75);
    int32_t other = 150 + int32_t(Frames / 2);
    for (auto _ : state) {
        if (source.read(at, 26, out.data()) != 26) {
            state.SkipWithError("read failed");
            return;
        }
        state.PauseTiming();
        other = other == 150 ? 150 + int32_t(Frames / 2) : 150;
        source.read(other, 1, out.data());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JumpAndRead)->Arg(0)->Arg(1)->Arg(10)->Arg(19)->Unit(benchmark::kMicrosecond);

// Reading on, a second of audio a read: the decoding speed against real time (items per
// second are seconds of the disc decoded in one second).
void BM_ReadOn(benchmark::State& state) {
    Image& image = TheImage();
    if (!image.disc) {
        state.SkipWithError("no image");
        return;
    }
    audio::DiscSource source(*image.disc);
    std::vector<uint8_t> out(75 * cdrom::BytesPerFrame);
    int32_t frame = 150;
    for (auto _ : state) {
        if (source.read(frame, 75, out.data()) <= 0) {
            state.SkipWithError("read failed");
            return;
        }
        frame += 75;
        if (frame + 75 > 150 + Frames) {
            frame = 150;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadOn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
