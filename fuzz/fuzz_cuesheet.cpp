// CUE sheets against a folder of real audio files: a sheet that reads must give a disc a drive
// can hold, whose extents cover it frame by frame up to the lead-out and lie within the files
// the sheet names.

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <cstdint>

#include "DiscCheck.h"
#include "FuzzSupport.h"
#include "platform/cdrom/CueSheet.h"

using namespace cdrom;

namespace {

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

QByteArray Wave(quint32 frames, quint16 channels = 2) {
    const quint32 bytes = frames * BytesPerFrame;
    const QByteArray format = "fmt " + Le32(16) + Le16(1) + Le16(channels) + Le32(44100) +
                              Le32(44100 * channels * 2) + Le16(channels * 2) + Le16(16);
    const QByteArray body = "WAVE" + format + "data" + Le32(bytes);
    return "RIFF" + Le32(body.size() + bytes) + body + QByteArray(bytes, '\0');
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
        FUZZ_EXPECT(
            e.byteOffset >= 0 && e.byteOffset + int64_t{e.frames - 1} * BytesPerFrame < file.size(),
            QStringLiteral("an extent reads past the end of %1").arg(file.fileName()));
    }
    FUZZ_EXPECT(next == disc->toc.leadout,
                QStringLiteral("the extents end at %1, the lead-out is %2")
                    .arg(next)
                    .arg(disc->toc.leadout));
    return 0;
}
