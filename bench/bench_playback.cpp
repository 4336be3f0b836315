// Digital play against a PulseAudio server of its own with a null sink:
//   BM_PlaydCpu       the playback process's CPU time per minute of audio (goal: under 1 % of
//                     one core, that is 600 ms a minute)
//   BM_FirstSound     the time from a play command to the first sound in the sink, with the
//                     playback process to be started (cold) and already running (warm)
//                     (goal: under 150 ms)
//   BM_NextPlay       the time from a play command to its sound while another play sounds (a
//                     skip to the next track): what the sound card holds goes out first
// ONDRIX_BENCH_SECONDS sets how long the CPU run plays (20 s by default).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "BuildSettings.h"
#include "Listening.h"
#include "platform/audio/DigitalPlay.h"
#include "platform/audio/ToneImage.h"
#include "platform/cdrom/CueSheet.h"
#include "platform/cdrom/VirtualDrive.h"
#include "platform/drives/DriveLetters.h"

namespace {

constexpr int Rate = 44100;

int64_t WallMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// CPU time of a process so far, all its threads, in ms (the scheduler's own count, in ns).
double CpuMs(qint64 pid) {
    double ns = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task) + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly)) {
            ns += QString::fromLatin1(stat.readAll()).section(QLatin1Char(' '), 0, 0).toDouble();
        }
    }
    return ns / 1e6;
}

struct Rig {
    QTemporaryDir dir;
    cdrom::Disc disc;

    Rig() {
        qputenv("ONDRIX_VDRIVES", (dir.path() + QStringLiteral("/drives")).toLocal8Bit());
        qputenv("ONDRIX_REAL_DRIVES", "0");
        qputenv("ONDRIX_PLAYD",
                (QString::fromUtf8(build_settings::BinaryDir) + QStringLiteral("/ondrix-playd"))
                    .toLocal8Bit());
        QDir().mkpath(dir.path() + QStringLiteral("/drives"));
        // A minute and a half of a chord, then ten seconds of a tone.
        const QString cue = audio::WriteToneImage(
            dir.path(), QStringLiteral("bench"),
            {{90 * 75, {440, 550, 660}, 0.2, true}, {10 * 75, {1000}, 0.2, false}});
        disc = *cdrom::ReadCueSheet(cue);
    }
};

listening::PulseServer& Pulse() {
    static listening::PulseServer server;
    return server;
}

void BM_PlaydCpu(benchmark::State& state) {
    if (!Pulse().up()) {
        state.SkipWithError(Pulse().why().toLocal8Bit().constData());
        return;
    }
    const int seconds = qEnvironmentVariableIntValue("ONDRIX_BENCH_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("ONDRIX_BENCH_SECONDS")
                            : 20;
    for (auto _ : state) {
        Rig rig;
        cdrom::VirtualDrive::create('E', rig.disc);
        const QString file = cdrom::VirtualDrive::stateFile('E');
        // Started here, to know its process id; the drive layer finds it running.
        qint64 pid = 0;
        QProcess::startDetached(qEnvironmentVariable("ONDRIX_PLAYD"), {file}, {}, &pid);
        QTest::qWait(300);
        const double before = CpuMs(pid);
        std::unique_ptr<cdrom::Drive> drive = drives::OpenDrive('E');
        const int64_t start = WallMs();
        drive->play(150, 150 + seconds * 75);
        QTest::qWait(seconds * 1000);
        const double used = CpuMs(pid) - before;
        const double wall = double(WallMs() - start);
        drive->stop();
        cdrom::VirtualDrive::remove('E');
        state.SetIterationTime(wall / 1000.0);
        state.counters["cpu_ms_per_audio_minute"] = used * 60.0 / seconds;
        state.counters["core_percent"] = used / wall * 100.0;
        QTest::qWait(500);  // the process ends with its drive
    }
}

// Waits for the first sound in the recording from a sample on; its distance from the
// command in ms, or -1.
double FirstSoundMs(listening::Recorder& rec, int64_t commandMs, int waitMs) {
    const int64_t from = rec.sampleAt(commandMs);
    for (int waited = 0; waited < waitMs; waited += 5) {
        QTest::qWait(5);
        const std::vector<listening::Run> runs = listening::SoundRuns(rec.left(), from);
        if (!runs.empty()) {
            return double(runs.front().first - from) * 1000.0 / Rate;
        }
    }
    return -1;
}

void BM_FirstSound(benchmark::State& state) {
    if (!Pulse().up()) {
        state.SkipWithError(Pulse().why().toLocal8Bit().constData());
        return;
    }
    const bool warm = state.range(0) != 0;
    Rig rig;
    std::vector<double> all;
    for (auto _ : state) {
        cdrom::VirtualDrive::create('E', rig.disc);
        std::unique_ptr<cdrom::Drive> drive = drives::OpenDrive('E');
        if (warm) {
            // The process runs, its stream gone idle after a short play.
            drive->play(150, 165);
            QTest::qWait(800);
        }
        listening::Recorder rec;
        QTest::qWait(100);
        const int64_t command = WallMs();
        drive->play(150, 150 + 75);
        const double ms = FirstSoundMs(rec, command, 3000);
        if (ms < 0) {
            state.SkipWithError("no sound");
            return;
        }
        all.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        QTest::qWait(1200);
        drive.reset();
        cdrom::VirtualDrive::remove('E');
        QTest::qWait(300);
    }
    state.counters["max_ms"] = *std::max_element(all.begin(), all.end());
}

void BM_NextPlay(benchmark::State& state) {
    if (!Pulse().up()) {
        state.SkipWithError(Pulse().why().toLocal8Bit().constData());
        return;
    }
    Rig rig;
    cdrom::VirtualDrive::create('E', rig.disc);
    std::unique_ptr<cdrom::Drive> drive = drives::OpenDrive('E');
    const int32_t second = rig.disc.toc.tracks[1].start;
    std::vector<double> all;
    for (auto _ : state) {
        listening::Recorder rec;
        drive->play(150, 150 + 10 * 75);
        QTest::qWait(1000);
        const int64_t command = WallMs();
        drive->play(second, second + 5 * 75);
        QTest::qWait(600);
        // The first 5 ms in which the tone of the new play is louder than the chord's note.
        const auto& x = rec.left();
        double ms = -1;
        for (int64_t at = rec.sampleAt(command); at + 220 < int64_t(x.size()); at += 220) {
            if (listening::LoudestTone(x, at, 220, {440, 1000}) == 1000) {
                ms = double(at - rec.sampleAt(command)) * 1000.0 / Rate;
                break;
            }
        }
        if (ms < 0) {
            state.SkipWithError("the next play was not heard");
            return;
        }
        all.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        drive->stop();
        QTest::qWait(300);
    }
    state.counters["max_ms"] = *std::max_element(all.begin(), all.end());
    cdrom::VirtualDrive::remove('E');
}

}  // namespace

BENCHMARK(BM_PlaydCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSound)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextPlay)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
