// CUE sheets against a folder of real audio files: a sheet that reads must give a disc a drive
// can hold, whose extents cover it frame by frame up to the lead-out and lie within the files
// the sheet names.

#include <sndfile.h>

#include <QDir>
#include <QFileInfo>
#include <cstdint>
#include <vector>

#include "DiscCheck.h"
#include "FuzzSupport.h"
#include "platform/audio/ToneImage.h"
#include "platform/cdrom/AudioFile.h"
#include "platform/cdrom/CueSheet.h"

using namespace cdrom;

namespace {

QByteArray Wave(quint32 frames, quint16 channels = 2) {
    const quint32 bytes = frames * BytesPerFrame;
    return audio::WaveHeader(audio::WaveFormatChunk(channels), {}, bytes, bytes) +
           QByteArray(bytes, '\0');
}

// A FLAC file of so many frames; its audio is longer than the file.
void WriteFlac(const QString& path, int frames) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    std::vector<short> samples(size_t(frames) * 588 * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = short(i % 3000);
    }
    if (!file || sf_writef_short(file, samples.data(), frames * 588) != frames * 588 ||
        sf_close(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

QString Folder() {
    return fuzz::ScratchFolder() + QStringLiteral("/cue");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString dir = Folder();
    QDir().mkpath(dir + QStringLiteral("/sub"));
    fuzz::WriteFile(dir + QStringLiteral("/a.bin"), QByteArray(200 * BytesPerFrame, '\0'));
    fuzz::WriteFile(dir + QStringLiteral("/b.bin"), QByteArray(50 * BytesPerFrame + 7, '\0'));
    fuzz::WriteFile(dir + QStringLiteral("/c.wav"), Wave(120));
    fuzz::WriteFile(dir + QStringLiteral("/mono.wav"), Wave(10, 1));
    fuzz::WriteFile(dir + QStringLiteral("/junk.wav"), "no wave at all");
    WriteFlac(dir + QStringLiteral("/d.flac"), 90);
    fuzz::WriteFile(dir + QStringLiteral("/sub/Track One.BIN"), QByteArray(30 * BytesPerFrame, 1));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString sheet = Folder() + QStringLiteral("/disc.cue");
    fuzz::WriteFile(sheet, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const std::optional<Disc> disc = ReadCueSheet(sheet);
    if (!disc) {
        return 0;
    }
    FUZZ_EXPECT(CheckDisc(*disc).isEmpty(), CheckDisc(*disc));
    FUZZ_EXPECT(fuzz::TocFault(disc->toc).isEmpty(), fuzz::TocFault(disc->toc));
    // From the first frame of the disc's audio (track 1's pregap included) to the lead-out.
    FUZZ_EXPECT(
        !disc->extents.empty() && disc->extents.front().start <= disc->toc.tracks.front().start,
        "track 1 starts before its audio");
    int64_t next = disc->extents.front().start;
    for (const AudioExtent& e : disc->extents) {
        FUZZ_EXPECT(e.start == next && e.frames > 0,
                    QStringLiteral("an extent at %1 where %2 was due").arg(e.start).arg(next));
        next += e.frames;
        if (e.format == AudioFormat::Silence) {
            continue;
        }
        // The file read is one the sheet's folder holds, whole name and all.
        const QFileInfo file(QString::fromStdString(e.file));
        FUZZ_EXPECT(file.isFile() && file.absoluteFilePath().startsWith(Folder()),
                    QStringLiteral("an extent reads \"%1\"").arg(QString::fromStdString(e.file)));
        // A decoded file's offsets count in its audio, not in its bytes.
        const int64_t bytes = e.format == AudioFormat::Decoded
                                  ? AudioFile::open(e.file)->samples() * (BytesPerFrame / 588)
                                  : file.size();
        FUZZ_EXPECT(
            e.byteOffset >= 0 && e.byteOffset + int64_t{e.frames - 1} * BytesPerFrame < bytes,
            QStringLiteral("an extent reads past the end of %1").arg(file.fileName()));
    }
    FUZZ_EXPECT(next == disc->toc.leadout,
                QStringLiteral("the extents end at %1, the lead-out is %2")
                    .arg(next)
                    .arg(disc->toc.leadout));
    return 0;
}
