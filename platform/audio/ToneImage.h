#pragma once
// Disc images of generated sound: one WAVE file of CD audio holding every track one after the
// other, and the CUE sheet that places the tracks on the disc. The demo disc is one, with a
// chord per track, and so are the discs the tests play, with a pure tone per track.

#include <QByteArray>
#include <QString>
#include <vector>

namespace audio {

struct ToneTrack {
    int frames = 0;          // length
    std::vector<double> hz;  // the notes that sound together; none for silence
    double level = 0.25;     // peak level of each note, of full scale
    bool struck = false;     // each note struck once a second and dying away, not held
};

// A RIFF chunk: its four-letter id, the body's size and the body, padded to an even length.
QByteArray RiffChunk(const QByteArray& id, const QByteArray& body);

// The format chunk of integer PCM audio.
QByteArray WaveFormatChunk(quint16 channels, quint32 rate = 44100, quint16 bits = 16);

// The header of a WAVE file up to its audio: the format chunk, the other chunks, and the head
// of the data chunk declaring declaredBytes; the RIFF size counts the heldBytes that follow.
QByteArray WaveHeader(const QByteArray& format, const QByteArray& chunks, quint32 declaredBytes,
                      quint32 heldBytes);

// The header of a WAVE file of CD audio (44,100 Hz, 16 bits, two channels) whose data chunk
// holds dataBytes.
QByteArray WaveHeader(quint32 dataBytes);

// Writes name.wav and name.cue into the folder (replacing them whole). Track 1 starts at the
// beginning of the file; the lead-out follows the last track's last frame. Returns the CUE
// sheet's path, or nothing with the reason in *error.
QString WriteToneImage(const QString& folder, const QString& name,
                       const std::vector<ToneTrack>& tracks, QString* error = nullptr);

}  // namespace audio
