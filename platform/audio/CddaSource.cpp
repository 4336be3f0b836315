// A drive read digitally through libcdio's CD-DA reading. The reading strategy above it does
// the retrying, so libcdio is told not to retry on its own: a failed read comes back at once.

// libcdio's own headers need cdio.h first.
#include <cdio/cdio.h>

#include <cdio/paranoia/cdda.h>
#include <unistd.h>

#include <atomic>

#include "platform/audio/FrameSource.h"
#include "platform/cdrom/Drive.h"
#include "platform/libraries/SharedLibrary.h"

namespace audio {
namespace {

// libcdio's CD-DA reading, loaded when a drive is first read digitally rather than at every
// start of every program.
struct Cdda {
    decltype(&cdio_cddap_identify_cdio) identify;
    decltype(&cdio_cddap_verbose_set) verboseSet;
    decltype(&cdio_cddap_open) open;
    decltype(&cdio_cddap_close) close;
    decltype(&cdio_cddap_read) read;
    decltype(&cdio_cddap_speed_set) speedSet;
};

const Cdda* LoadCdda() {
    static const auto loaded = libraries::LoadCalls<Cdda>(
        "libcdio_cdda.so.2", "libcdio's CD-DA reading", [](void* library, Cdda& calls) {
            using libraries::Resolve;
            return Resolve(library, "cdio_cddap_identify_cdio", calls.identify) &&
                   Resolve(library, "cdio_cddap_verbose_set", calls.verboseSet) &&
                   Resolve(library, "cdio_cddap_open", calls.open) &&
                   Resolve(library, "cdio_cddap_close", calls.close) &&
                   Resolve(library, "cdio_cddap_read", calls.read) &&
                   Resolve(library, "cdio_cddap_speed_set", calls.speedSet);
        });
    return loaded.get(nullptr);
}

// Fast enough to make up for a few retries, slow enough to keep the drive quiet.
constexpr int ReadSpeed = 2;
// Reads of a second at most; most drives take 26 sectors or more in one go.
constexpr int LargestRead = 26;

class CddaSource final : public FrameSource {
public:
    explicit CddaSource(std::string device) : device(std::move(device)) {}
    ~CddaSource() override {
        if (drive) {
            cdda->close(drive);  // closes the libcdio handle with it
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
        const long got = cdda->read(drive, out, frame - cdrom::LeadInFrames, count);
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
        cdda = LoadCdda();
        if (!cdda) {
            return false;  // read as a drive that cannot be read digitally
        }
        // The driver is found from the path: a device, or a disc image.
        cdio = cdio_open(device.c_str(), DRIVER_UNKNOWN);
        if (!cdio) {
            return false;
        }
        drive = cdda->identify(cdio, CDDA_MESSAGE_FORGETIT, nullptr);
        if (!drive) {
            return false;
        }
        cdda->verboseSet(drive, CDDA_MESSAGE_FORGETIT, CDDA_MESSAGE_FORGETIT);
        if (cdda->open(drive) != 0) {
            cdda->close(drive);
            drive = nullptr;
            cdio = nullptr;
            return false;
        }
        drive->error_retry = 0;
        // Disc images have no speed; a drive that refuses keeps its own.
        cdda->speedSet(drive, ReadSpeed);
        return true;
    }

    const std::string device;
    const Cdda* cdda = nullptr;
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
