// Audio files behind a CUE sheet (FLAC, WAVE, AIFF), decoded: a file that opens holds a disc's
// audio of a known length, and a read anywhere in it, in any order, gives at most what was
// asked and nothing past the file's end.

#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "platform/cdrom/AudioFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::ScratchFolder() + QStringLiteral("/audio");
    fuzz::WriteFile(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const std::unique_ptr<cdrom::AudioFile> file = cdrom::AudioFile::open(path.toStdString());
    if (!file) {
        return 0;
    }
    const int64_t samples = file->samples();
    FUZZ_EXPECT(samples > 0, QStringLiteral("%1 samples").arg(samples));
    constexpr int64_t Count = 2000;
    std::vector<uint8_t> out(Count * 4);
    for (const int64_t at : {int64_t(0), samples / 2, samples - 1, samples + 5, int64_t(3)}) {
        const int64_t got = file->read(at, Count, out.data());
        const int64_t most = at >= samples ? 0 : std::min(Count, samples - at);
        FUZZ_EXPECT(got == -1 || (got >= 0 && got <= most),
                    QStringLiteral("%1 samples read at %2 of %3").arg(got).arg(at).arg(samples));
    }
    return 0;
}
