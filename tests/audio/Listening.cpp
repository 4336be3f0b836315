#include "Listening.h"

#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/audio/DigitalPlay.h"
#include "platform/audio/ToneImage.h"
#include "platform/cdrom/CueSheet.h"

namespace listening {
namespace {

constexpr int Rate = 44100;

int64_t WallMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

PulseServer::PulseServer() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()) {
        problem = QStringLiteral("pulseaudio and parec are not installed");
        return;
    }
    const QDir d(dir.path());
    d.mkpath(QStringLiteral("run"));
    d.mkpath(QStringLiteral("home"));
    // Clients of this process and of every process it starts find this server, and no other;
    // none of them may start a server of its own.
    const QString clientConf = d.filePath(QStringLiteral("client.conf"));
    QFile conf(clientConf);
    if (conf.open(QIODevice::WriteOnly)) {
        conf.write("autospawn = no\n");
        conf.close();
    }
    qputenv("XDG_RUNTIME_DIR", d.filePath(QStringLiteral("run")).toLocal8Bit());
    qputenv("PULSE_CLIENTCONFIG", clientConf.toLocal8Bit());
    qunsetenv("PULSE_SERVER");
    qunsetenv("PULSE_RUNTIME_PATH");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), d.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), d.filePath(QStringLiteral("home/.config")));
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args = {
        QStringLiteral("-n"),
        QStringLiteral("--daemonize=no"),
        QStringLiteral("--exit-idle-time=-1"),
        QStringLiteral("--disallow-exit"),
        QStringLiteral("--use-pid-file=false"),
        QStringLiteral("--log-level=error"),
        QStringLiteral("--enable-memfd=no"),
        QStringLiteral("-L"),
        QStringLiteral("module-native-protocol-unix"),
        QStringLiteral("-L"),
        QStringLiteral("module-null-sink sink_name=nullsink rate=44100 norewinds=1")};
    // As root (CI runs so) the server wants to be told it is not the system-wide one.
    if (::getuid() == 0) {
        args.prepend(QStringLiteral("--system=false"));
    }
    server.start(program, args);
    if (!server.waitForStarted(5000)) {
        problem = QStringLiteral("pulseaudio does not start: ") + server.errorString();
        return;
    }
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10'000 && server.state() == QProcess::Running) {
        if (audio::SoundOutputPresent()) {
            running = true;
            return;
        }
        QTest::qWait(50);
    }
    problem = QStringLiteral("pulseaudio does not answer");
}

PulseServer::~PulseServer() {
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        if (!server.waitForFinished(3000)) {
            server.kill();
            server.waitForFinished(3000);
        }
    }
}

QString PulseServer::sinkInputs() const {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    pactl.waitForFinished(5000);
    return QString::fromUtf8(pactl.readAllStandardOutput());
}

Recorder::Recorder() {
    parec.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&parec, &QProcess::readyReadStandardOutput, [this] { take(); });
    parec.start(QStringLiteral("parec"),
                {QStringLiteral("-d"), QStringLiteral("nullsink.monitor"), QStringLiteral("--raw"),
                 QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                 QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=10")});
    ok = parec.waitForStarted(5000);
    // Wait for the first samples, so that the clock of the recording is known.
    QElapsedTimer waited;
    waited.start();
    while (ok && samples.empty() && waited.elapsed() < 5000) {
        QTest::qWait(5);
    }
    ok = ok && !samples.empty();
}

Recorder::~Recorder() {
    // For a look at what was heard: ONDRIX_AUDIO_DUMP names a folder for raw recordings.
    if (const QString dump = qEnvironmentVariable("ONDRIX_AUDIO_DUMP"); !dump.isEmpty()) {
        QFile f(QDir(dump).filePath(QStringLiteral("%1.raw").arg(QTest::currentTestFunction())));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size()) * 2);
        }
    }
    if (parec.state() != QProcess::NotRunning) {
        parec.kill();
        parec.waitForFinished(3000);
    }
}

void Recorder::take() {
    pending += parec.readAllStandardOutput();
    const qsizetype whole = pending.size() / 4 * 4;
    const bool first = samples.empty();
    for (qsizetype i = 0; i < whole; i += 4) {
        int16_t left = 0;
        std::memcpy(&left, pending.constData() + i, 2);
        samples.push_back(left);
    }
    pending.remove(0, whole);
    if (first && !samples.empty()) {
        // The samples just read were the last ones recorded.
        firstSampleMs = WallMs() - int64_t(samples.size()) * 1000 / Rate;
    }
}

void Recorder::listen(int ms) {
    QTest::qWait(ms);
    take();
}

const std::vector<int16_t>& Recorder::left() {
    take();
    return samples;
}

int64_t Recorder::sampleAt(int64_t wallMs) const {
    return (wallMs - firstSampleMs) * Rate / 1000;
}

std::vector<Run> SoundRuns(const std::vector<int16_t>& x, int64_t from, int64_t to) {
    constexpr int Window = Rate / 1000;  // 1 ms
    constexpr double Threshold = 0.01;   // of full scale
    constexpr int64_t Bridge = Rate / 50;
    if (to < 0 || to > int64_t(x.size())) {
        to = int64_t(x.size());
    }
    std::vector<Run> runs;
    for (int64_t w = std::max<int64_t>(0, from); w + Window <= to; w += Window) {
        if (Peak(x, w, w + Window) < Threshold) {
            continue;
        }
        if (!runs.empty() && w - runs.back().end <= Bridge) {
            runs.back().end = w + Window;
        } else {
            runs.push_back({w, w + Window});
        }
    }
    return runs;
}

double ToneLevel(const std::vector<int16_t>& x, int64_t from, int n, double hz) {
    // Goertzel's filter for one frequency.
    const double w = 2.0 * std::numbers::pi * hz / Rate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (int64_t i = std::max<int64_t>(0, from); i < from + n && i < int64_t(x.size()); ++i) {
        const double s = double(x[size_t(i)]) / 32768.0 + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2.0 * std::sqrt(std::max(0.0, power)) / n;
}

double LoudestTone(const std::vector<int16_t>& x, int64_t from, int n,
                   const std::vector<double>& candidates) {
    double best = 0.0;
    double loudest = -1.0;
    for (double hz : candidates) {
        const double level = ToneLevel(x, from, n, hz);
        if (level > loudest) {
            loudest = level;
            best = hz;
        }
    }
    return best;
}

double Peak(const std::vector<int16_t>& x, int64_t from, int64_t to) {
    int most = 0;
    for (int64_t i = std::max<int64_t>(0, from); i < to && i < int64_t(x.size()); ++i) {
        most = std::max(most, std::abs(int(x[size_t(i)])));
    }
    return most / 32768.0;
}

QByteArray CountingSamples(int64_t first, int64_t samples) {
    QByteArray data(int(samples * 4), Qt::Uninitialized);
    for (int64_t k = 0; k < samples; ++k) {
        const int16_t lr[2] = {CountAt(first + k), static_cast<int16_t>(-CountAt(first + k))};
        std::memcpy(data.data() + k * 4, lr, 4);
    }
    return data;
}

cdrom::Disc CountingDisc(const QString& folder, int tracks, int framesEach) {
    const QByteArray data = CountingSamples(0, int64_t(tracks) * framesEach * 588);
    QFile wave(QDir(folder).filePath(QStringLiteral("count.wav")));
    if (!wave.open(QIODevice::WriteOnly) ||
        wave.write(audio::WaveHeader(quint32(data.size())) + data) < 0) {
        qFatal("cannot write %s", qPrintable(wave.fileName()));
    }
    wave.close();
    QString sheet = QStringLiteral("FILE \"count.wav\" WAVE\n");
    for (int t = 1; t <= tracks; ++t) {
        const int at = (t - 1) * framesEach;
        sheet += QStringLiteral("  TRACK %1 AUDIO\n    INDEX 01 %2:%3:%4\n")
                     .arg(t, 2, 10, QLatin1Char('0'))
                     .arg(at / 4500, 2, 10, QLatin1Char('0'))
                     .arg(at / 75 % 60, 2, 10, QLatin1Char('0'))
                     .arg(at % 75, 2, 10, QLatin1Char('0'));
    }
    const QString cue = QDir(folder).filePath(QStringLiteral("count.cue"));
    QFile file(cue);
    if (!file.open(QIODevice::WriteOnly) || file.write(sheet.toLatin1()) < 0) {
        qFatal("cannot write %s", qPrintable(cue));
    }
    file.close();
    QString why;
    const std::optional<cdrom::Disc> disc = cdrom::ReadCueSheet(cue, &why);
    if (!disc) {
        qFatal("%s", qPrintable(why));
    }
    return *disc;
}

int64_t FirstBreak(const std::vector<int16_t>& x, int64_t from, int64_t end) {
    for (int64_t i = from + 1; i < end; ++i) {
        const int step = x[size_t(i)] - x[size_t(i - 1)];
        if (step != 1 && step != 1 - CountSpan) {
            return i;
        }
    }
    return -1;
}

QString Describe(const std::vector<Run>& runs) {
    QStringList parts;
    for (const Run& r : runs) {
        parts << QStringLiteral("%1..%2 s").arg(r.first / double(Rate)).arg(r.end / double(Rate));
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace listening
