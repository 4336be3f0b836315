#pragma once
// Listening to what a test plays: a PulseAudio server of the test's own with a null sink, a
// recording of that sink's monitor, and what was heard in it (sound and silence, which tone,
// and which sample of a disc whose samples count). Needs pulseaudio and parec; a machine
// without them skips the tests that listen.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/cdrom/Disc.h"

namespace listening {

class PulseServer {
public:
    // Starts the server and points this process (and what it starts) at it.
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    bool up() const { return running; }
    QString why() const { return problem; }
    // The stream properties of every client now playing, as `pactl list sink-inputs` gives them.
    QString sinkInputs() const;

private:
    QTemporaryDir dir;
    QProcess server;
    bool running = false;
    QString problem;
};

// The monitor of the null sink, recorded from construction on: left channel, 44.1 kHz.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool started() const { return ok; }
    // Records for ms more (the event loop runs meanwhile).
    void listen(int ms);
    // Samples recorded so far.
    const std::vector<int16_t>& left();
    // The sample recorded at this wall-clock time (ms since the epoch), as near as parec lets
    // one tell.
    int64_t sampleAt(int64_t wallMs) const;

private:
    void take();

    QProcess parec;
    bool ok = false;
    QByteArray pending;
    std::vector<int16_t> samples;
    int64_t firstSampleMs = 0;  // wall clock of samples[0]
};

// Runs of sound in a recording, as [first, end) sample indexes; gaps shorter than 20 ms do not
// end a run.
struct Run {
    int64_t first = 0;
    int64_t end = 0;
    double seconds() const { return double(end - first) / 44100.0; }
};
std::vector<Run> SoundRuns(const std::vector<int16_t>& x, int64_t from = 0, int64_t to = -1);

// The level (0 to 1 of full scale) of a frequency in x[from, from + n).
double ToneLevel(const std::vector<int16_t>& x, int64_t from, int n, double hz);
// Of the candidates, the frequency heard loudest in x[from, from + n).
double LoudestTone(const std::vector<int16_t>& x, int64_t from, int n,
                   const std::vector<double>& candidates);
// The largest sample, of full scale, in x[from, to).
double Peak(const std::vector<int16_t>& x, int64_t from, int64_t to);

// A disc whose every sample tells where it lies: the left channel counts 1000, 1001, ... up to
// 31999 and starts over (the right is its negative), from the first sample of the image on.
inline constexpr int CountFrom = 1000;
inline constexpr int CountSpan = 31000;

inline int16_t CountAt(int64_t sample) {
    return static_cast<int16_t>(CountFrom + sample % CountSpan);
}

// The counting samples from the image's sample first on, as CD audio.
QByteArray CountingSamples(int64_t first, int64_t samples);
// The counting disc of tracks framesEach long, as count.wav and count.cue in the folder.
cdrom::Disc CountingDisc(const QString& folder, int tracks, int framesEach);
// Where in the recording, from a sample on, the count first fails to go on by one sample:
// a sample lost, heard twice, or faded. -1 when it never does before the end.
int64_t FirstBreak(const std::vector<int16_t>& x, int64_t from, int64_t end);

// Runs as seconds into the recording, for a failure's message.
QString Describe(const std::vector<Run>& runs);

}  // namespace listening
