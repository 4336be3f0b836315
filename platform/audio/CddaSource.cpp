// A drive read digitally through libcdio's CD-DA reading. The reading strategy above it does
// the retrying, so libcdio is told not to retry on its own: a failed read comes back at once.

// libcdio's own headers need cdio.h first.
#include <cdio/cdio.h>

#include <cdio/paranoia/cdda.h>
#include <unistd.h>

#include <atomic>

#include "platform/audio/FrameSource.h"
#include "platform/cdrom/Drive.h"

namespace audio {
namespace {

// Fast enough to make up for a few retries, slow enough to keep the drive quiet.
constexpr int ReadSpeed = 2;
// Reads of a second at most; most drives take 26 sectors or more in one go.
constexpr int LargestRead = 26;

class CddaSource final : public FrameSource {
public:
    explicit CddaSource(std::string device) : device(std::move(device)) {}
    ~CddaSource() override {
        if (drive) {
            cdio_cddap_close(drive);  // closes the libcdio handle with it
        } else if (cdio) {
            cdio_destroy(cdio);
        }
    }
    CddaSource(const CddaSource&) = delete;
    CddaSource& operator=(const CddaSource&) = delete;

    int read(int32_t frame, int count, uint8_t* out) override {
        if (!open()) {
            cannotOpen = true;
            return -1;
        }
        if (count <= 0) {
            return -1;
        }
        const long got = cdio_cddap_read(drive, out, frame - cdrom::LeadInFrames, count);
        return got > 0 ? static_cast<int>(got) : -1;
    }

    // Asked from other threads than the reading one.
    bool unreadable() const override { return cannotOpen; }

    int largestRead() const override {
        return drive && drive->nsectors > 0 ? std::min(LargestRead, drive->nsectors) : LargestRead;
    }

private:
    bool open() {
        if (tried) {
            return drive != nullptr;
        }
        tried = true;
        if (::access(device.c_str(), R_OK) != 0) {
            return false;  // gone, or not ours to read: libcdio need not say so on stderr
        }
        // The driver is found from the path: a device, or a disc image.
        cdio = cdio_open(device.c_str(), DRIVER_UNKNOWN);
        if (!cdio) {
            return false;
        }
        drive = cdio_cddap_identify_cdio(cdio, CDDA_MESSAGE_FORGETIT, nullptr);
        if (!drive) {
            return false;
        }
        cdio_cddap_verbose_set(drive, CDDA_MESSAGE_FORGETIT, CDDA_MESSAGE_FORGETIT);
        if (cdio_cddap_open(drive) != 0) {
            cdio_cddap_close(drive);
            drive = nullptr;
            cdio = nullptr;
            return false;
        }
        drive->error_retry = 0;
        // Disc images have no speed; a drive that refuses keeps its own.
        cdio_cddap_speed_set(drive, ReadSpeed);
        return true;
    }

    const std::string device;
    bool tried = false;
    std::atomic<bool> cannotOpen{false};
    CdIo_t* cdio = nullptr;
    cdrom_drive_t* drive = nullptr;
};

}  // namespace

std::unique_ptr<FrameSource> OpenCddaSource(const std::string& device) {
    return std::make_unique<CddaSource>(device);
}

}  // namespace audio
