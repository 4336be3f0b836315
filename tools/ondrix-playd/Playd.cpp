#include "Playd.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>

#include "platform/audio/DigitalPlay.h"
#include "platform/audio/Pcm.h"
#include "platform/cdrom/CdioDrive.h"
#include "platform/cdrom/Clock.h"

namespace playd {
namespace {

using audio::PlayOrder;
using audio::SampleRate;
using cdrom::AudioState;
using cdrom::Error;
using cdrom::VirtualDrive;
using cdrom::VirtualState;

// What the sound card holds queued: enough to ride out a busy moment, little enough to make
// a pause or a jump felt at once.
constexpr int BufferMs = 120;
constexpr int FeedMs = 40;
// A change of the state file is seen at once; this only catches what the watch misses.
constexpr int PollMs = 500;
// Nothing to play for this long, and the process ends; the next play starts another.
constexpr int IdleExitMs = 10'000;
// When the heard-at time is checked against the sound card's clock, and how far it may
// drift before it is written again.
constexpr int FirstCheckMs = 300;
constexpr int CheckMs = 2'000;
constexpr int DriftMs = 15;

bool WantsSound(const VirtualState& s) {
    return s.mediaPresent() && s.mode == AudioState::Playing &&
           s.playback != cdrom::Playback::Analog && audio::HasAudioData(*s.disc);
}

bool IsPlay(const VirtualState& s, const PlayOrder& o) {
    return s.mode == AudioState::Playing && s.position == o.from && s.rangeEnd == o.to &&
           s.playStartMs == o.startMs;
}

// The drive a real drive's digital play reads, empty for a disc image of files.
std::string DriveOf(const cdrom::Disc& disc) {
    for (const cdrom::AudioExtent& e : disc.extents) {
        if (e.format == cdrom::AudioFormat::Cdda) {
            return e.file;
        }
    }
    return {};
}

}  // namespace

Playd::Playd(QString stateFile, int lockFd) : file(std::move(stateFile)), lockFd(lockFd) {
    // The file is replaced whole on every change: the folder sees each one.
    watcher.addPath(QFileInfo(file).absolutePath());
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &Playd::followState);
    poll.setInterval(PollMs);
    connect(&poll, &QTimer::timeout, this, &Playd::followState);
    poll.start();
    feedTimer.setInterval(FeedMs);
    feedTimer.setTimerType(Qt::PreciseTimer);
    connect(&feedTimer, &QTimer::timeout, this, &Playd::feed);
    idleTimer.setSingleShot(true);
    idleTimer.setInterval(IdleExitMs);
    connect(&idleTimer, &QTimer::timeout, this, &Playd::quitOrStay);
    QTimer::singleShot(0, this, &Playd::followState);
}

Playd::~Playd() {
    stopSink();
    if (lockFd >= 0) {
        ::close(lockFd);
    }
}

void Playd::followState() {
    if (!QFileInfo::exists(file)) {
        // The drive is gone, and its play with it.
        stopSink();
        QCoreApplication::quit();
        return;
    }
    state = VirtualDrive::readFile(file);
    PlayOrder next;
    int64_t startSample = 0;
    if (state && WantsSound(*state)) {
        const VirtualState& s = *state;
        next = {true, s.position, s.rangeEnd, s.playStartMs};
        // Where the sound is due now: a new play from its start; one under way (taken over,
        // or switched to digital) from where its time has got to.
        startSample = audio::SampleOfFrame(s.position);
        if (s.heardAtMs != cdrom::HeardPending) {
            const int64_t from = s.heardAtMs > 0 ? s.heardAtMs : s.playStartMs;
            startSample += cdrom::PlayedMs(cdrom::NowMs(), from) * SampleRate / 1000;
        }
    }
    if (state && state->disc) {
        renderer.setDisc(*state->disc);
    }
    const std::optional<Heard> before = heard;
    const int64_t heardNow = heardSample();
    if (!next.samePlay(order)) {
        heard.reset();
    }
    renderer.follow(next, startSample, heardNow);
    order = next;
    if (const std::optional<audio::Renderer::Cut> cut = renderer.takeCut();
        cut && before && before->order.samePlay(cut->order)) {
        keepStopPlace(*cut, before->writtenMs);
    }
    if (!renderer.busy()) {
        idleCheck();
        return;
    }
    idleTimer.stop();
    if (!sink && !startSink()) {
        giveUp(cdrom::SoundNotice::NoOutput);
        return;
    }
    applyVolume();
    if (!feedTimer.isActive()) {
        feedTimer.start();
    }
    feed();  // the first sound does not wait for the timer
}

bool Playd::startSink() {
    QAudioFormat format;
    format.setSampleRate(SampleRate);
    format.setChannelCount(audio::Channels);
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format)) {
        qWarning("ondrix-playd: no sound output");
        return false;
    }
    sink = std::make_unique<QAudioSink>(device, format);
    sink->setBufferSize(BufferMs * SampleRate / 1000 * audio::BytesPerSample);
    out = sink->start();
    if (!out || sink->error() != QAudio::NoError) {
        qWarning("ondrix-playd: the sound output cannot be opened");
        sink.reset();
        out = nullptr;
        return false;
    }
    connect(sink.get(), &QAudioSink::stateChanged, this, [this] {
        const QAudio::Error e = sink ? sink->error() : QAudio::NoError;
        if (e == QAudio::FatalError || e == QAudio::OpenError || e == QAudio::IOError) {
            qWarning("ondrix-playd: the sound output failed");
            // Not from inside the sink's own signal.
            QTimer::singleShot(0, this, [this] { giveUp(cdrom::SoundNotice::NoOutput); });
        }
    });
    written = 0;
    lastSound = -1;
    return true;
}

void Playd::applyVolume() {
    // The player's volume, on the sound output: Qt scales the samples by it (the desktop's
    // mixer still shows the stream at full level); at full level they go out untouched.
    const double volume = double(state ? state->volumePermille : cdrom::FullVolumePermille) /
                          cdrom::FullVolumePermille;
    if (sink && sink->volume() != volume) {
        sink->setVolume(volume);
    }
}

void Playd::stopSink() {
    feedTimer.stop();
    heard.reset();
    if (sink) {
        sink->disconnect(this);
        sink->stop();
        sink.reset();
    }
    out = nullptr;
}

void Playd::feed() {
    if (!sink || !out) {
        return;
    }
    const int samples = static_cast<int>(sink->bytesFree() / audio::BytesPerSample);
    if (samples > 0) {
        buffer.resize(size_t(samples) * audio::Channels);
        const audio::Renderer::Report r = renderer.render(buffer.data(), samples);
        for (int k = samples - 1; k >= 0; --k) {
            if (buffer[size_t(k) * 2] != 0 || buffer[size_t(k) * 2 + 1] != 0) {
                lastSound = written + k;
                break;
            }
        }
        out->write(reinterpret_cast<const char*>(buffer.data()),
                   qint64(samples) * audio::BytesPerSample);
        if (r.startedAt) {
            heard = Heard{order, written + *r.startedAt, r.firstSample, 0, {}, false};
            heard->sinceCheck.start();
            written += samples;
            writeHeardAt(true);
        } else {
            written += samples;
        }
    }
    if (order.playing && renderer.unreadable()) {
        giveUp(cdrom::SoundNotice::NoDigital);
        return;
    }
    if (heard && heard->sinceCheck.elapsed() >= (heard->checkedOnce ? CheckMs : FirstCheckMs)) {
        heard->checkedOnce = true;
        writeHeardAt(false);
    }
    if (!renderer.busy()) {
        idleCheck();
    }
}

// When the play's first sample is heard, worked out from where it lies in the stream and how
// much of the stream the sound card has played; written back to the drive, so the position
// follows what is heard, and again whenever the sound card's clock has drifted.
void Playd::writeHeardAt(bool force) {
    if (!heard || !sink) {
        return;
    }
    heard->sinceCheck.restart();
    const double playedMs = double(sink->processedUSecs()) / 1000.0;
    const double firstHeard =
        double(cdrom::NowMs()) + audio::SamplesToMs(heard->streamSample) - playedMs;
    const double heardAt = firstHeard - audio::SamplesToMs(heard->firstSample -
                                                           audio::SampleOfFrame(heard->order.from));
    const int64_t value = std::max<int64_t>(1, std::llround(heardAt));
    if (!force && std::abs(value - heard->writtenMs) < DriftMs) {
        return;
    }
    const PlayOrder o = heard->order;
    const Error e = VirtualDrive::changeFile(
        file,
        [&](VirtualState& s) {
            if (!IsPlay(s, o)) {
                return Error::Unsupported;  // another play by now
            }
            s.heardAtMs = value;
            s.notice = cdrom::SoundNotice::None;  // sound comes through
            return Error::None;
        },
        false);
    if (e == Error::None) {
        qInfo(
            "ondrix-playd: heard at %lld (played %.1f ms of the stream, the play's first "
            "sample at %.1f ms)",
            static_cast<long long>(value), playedMs, audio::SamplesToMs(heard->streamSample));
        heard->writtenMs = value;
    }
}

// The sample of the disc the sound card plays now, -1 before the play's first sample is out.
int64_t Playd::heardSample() const {
    if (!heard || !sink) {
        return -1;
    }
    const int64_t played = sink->processedUSecs() * SampleRate / 1'000'000;
    return heard->firstSample + std::max<int64_t>(0, played - heard->streamSample);
}

// A pause or stop holds the place where the sound really stopped, a little after where it
// was heard when the command came (the sound card held some more): a resume goes on from
// there, and nothing is heard twice.
void Playd::keepStopPlace(const audio::Renderer::Cut& cut, int64_t heardAtMs) {
    const PlayOrder o = cut.order;
    const auto frame = static_cast<int32_t>(
        std::clamp<int64_t>(cut.soundEnd / audio::SamplesPerFrame, o.from, o.to));
    VirtualDrive::changeFile(
        file,
        [&](VirtualState& s) {
            // The same play, paused or stopped where it was heard (a seek forgets the heard-at
            // time, a new play has a start of its own).
            if (s.mode == AudioState::Playing || s.playStartMs != o.startMs || s.rangeEnd != o.to ||
                heardAtMs <= 0 || s.heardAtMs != heardAtMs || s.position == frame) {
                return Error::Unsupported;
            }
            s.position = frame;
            return Error::None;
        },
        false);
}

void Playd::giveUp(cdrom::SoundNotice why) {
    stopSink();
    const PlayOrder o = order;
    const std::string device = state && state->disc ? DriveOf(*state->disc) : std::string();
    int32_t at = 0;
    VirtualDrive::changeFile(
        file,
        [&](VirtualState& s) {
            if (s.notice == cdrom::SoundNotice::None) {
                s.notice = why;
            }
            at = s.positionAt(cdrom::NowMs());
            if (!device.empty()) {
                // The drive's own audio output takes over; the position is the drive's again.
                s.disc.reset();
                s.mode = AudioState::Stopped;
                s.heardAtMs = 0;
            } else if (IsPlay(s, o)) {
                // Silently, in time, from now on.
                s.heardAtMs = cdrom::NowMs();
            }
            return Error::None;
        },
        false);
    if (!device.empty() && o.playing && at < o.to) {
        if (std::unique_ptr<cdrom::Drive> drive = cdrom::OpenCdioDrive(device)) {
            drive->play(at, o.to);
        }
    }
    renderer.follow({}, 0);
    order = {};
    QCoreApplication::quit();
}

void Playd::idleCheck() {
    if (renderer.busy()) {
        return;
    }
    // Let the sound card play out what it holds before the stream goes.
    if (sink) {
        const int64_t played = sink->processedUSecs() * SampleRate / 1'000'000;
        if (lastSound >= 0 && played < lastSound + SampleRate / 100) {
            return;
        }
        stopSink();
    }
    if (!idleTimer.isActive()) {
        idleTimer.start();
    }
}

void Playd::quitOrStay() {
    if (renderer.busy() || sink) {
        return;
    }
    // Let go first, then look once more: a play written meanwhile either is seen here, or
    // found the lock free and started a process of its own.
    ::close(lockFd);
    lockFd = -1;
    // As of now: a play whose range has been played out wants nothing more.
    std::optional<VirtualState> s = VirtualDrive::readFile(file);
    if (s) {
        s = s->settled(cdrom::NowMs());
    }
    if (s && WantsSound(*s)) {
        const int fd = ::open(QFile::encodeName(audio::PlaydLockFile(file)).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lockFd = fd;
            followState();
            return;
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    QCoreApplication::quit();
}

}  // namespace playd

#include "moc_Playd.cpp"
