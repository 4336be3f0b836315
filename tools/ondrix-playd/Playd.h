#pragma once
// The playback process of one drive: it follows the drive's state file and renders its digital
// play through the sound card, and ends by itself once nothing has played for a while.
//
// Everything runs on the main thread but the reading of the disc (see Renderer).

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/Renderer.h"
#include "platform/cdrom/VirtualDrive.h"

class QAudioSink;
class QIODevice;

namespace playd {

class Playd : public QObject {
    Q_OBJECT
public:
    // lockFd: the drive's playback lock, held; closing it lets another process take over.
    Playd(QString stateFile, int lockFd);
    ~Playd() override;

private slots:
    void followState();
    void feed();

private:
    struct Heard {
        audio::PlayOrder order;
        int64_t streamSample = 0;  // where in the stream the play's first sample went out
        int64_t firstSample = 0;   // which sample of the disc that was
        int64_t writtenMs = 0;     // the last heard-at written back
        QElapsedTimer sinceCheck;
        bool checkedOnce = false;
    };

    bool startSink();
    void stopSink();
    // The drive's volume for its digital play, on the stream.
    void applyVolume();
    void writeHeardAt(bool force);
    int64_t heardSample() const;
    void keepStopPlace(const audio::Renderer::Cut& cut, int64_t heardAtMs);
    // No sound output, or a drive that cannot be read digitally: the play goes on without
    // this process (the drive's own audio output, or silently in time) and the user is told.
    void giveUp(cdrom::SoundNotice why);
    void idleCheck();
    void quitOrStay();

    const QString file;
    int lockFd;
    audio::Renderer renderer;
    std::optional<cdrom::VirtualState> state;  // as last read
    audio::PlayOrder order;                    // what the state asks for
    QFileSystemWatcher watcher;
    QTimer poll;
    QTimer feedTimer;
    QTimer idleTimer;
    std::unique_ptr<QAudioSink> sink;
    QIODevice* out = nullptr;
    int64_t written = 0;     // stereo samples written into the stream
    int64_t lastSound = -1;  // the last sample written that was not silence
    std::optional<Heard> heard;
    std::vector<int16_t> buffer;
};

}  // namespace playd
