// WAVE headers: the samples found must lie within the file.

#include <QBuffer>
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/cdrom/CueSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    const std::optional<cdrom::WaveData> wave = cdrom::FindWaveData(file);
    if (wave) {
        FUZZ_EXPECT(
            wave->offset >= 12 && wave->size >= 0 && wave->offset + wave->size <= bytes.size(),
            QStringLiteral("samples at %1, %2 bytes, in a file of %3")
                .arg(wave->offset)
                .arg(wave->size)
                .arg(bytes.size()));
    }
    return 0;
}
