// The text of every error code of the audio-CD device.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/mci/Mci.h"

namespace mci {
namespace {

struct ErrorText {
    MCIERROR code;
    const char* text;
};

constexpr ErrorText Texts[] = {
    {MCIERR_NONE, "The command completed."},
    {MCIERR_INVALID_DEVICE_ID, "The device id names no open device."},
    {MCIERR_UNRECOGNIZED_KEYWORD, "The command was given a flag it does not take."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The audio-CD device does not know this command."},
    {MCIERR_HARDWARE, "The drive reported a hardware error."},
    {MCIERR_INVALID_DEVICE_NAME, "Only the device type cdaudio can be opened."},
    {MCIERR_MISSING_PARAMETER, "The command lacks a flag or a value it needs."},
    {MCIERR_UNSUPPORTED_FUNCTION, "The audio-CD device cannot do this."},
    {MCIERR_NO_SUCH_DRIVE, "No CD drive has this drive letter."},
    {MCIERR_DEVICE_NOT_READY,
     "The drive is not ready: there is no disc in it, or its tray is open."},
    {MCIERR_OUTOFRANGE, "The track or position lies outside the disc."},
    {MCIERR_FLAGS_NOT_COMPATIBLE, "The flags given cannot be used together."},
    {MCIERR_BAD_TIME_FORMAT, "The time format must be MSF or TMSF."},
    {MCIERR_INVALID_ELEMENT, "The element must be the root of a drive, such as E:\\."},
    {MCIERR_NULL_PARAMETER_BLOCK, "The command needs a parameter record and was given none."},
    {MCIERR_DRIVE_GONE, "The drive is no longer there."},
    {MCIERR_NOT_AUDIO_TRACK, "The track holds data, not audio."},
};

}  // namespace

bool mciGetErrorString(MCIERROR error, char* buffer, uint32_t length) {
    if (!buffer || length == 0) {
        return false;
    }
    const auto* found = std::find_if(std::begin(Texts), std::end(Texts),
                                     [&](const ErrorText& e) { return e.code == error; });
    char unknown[64];
    const char* text = unknown;
    if (found != std::end(Texts)) {
        text = found->text;
    } else {
        std::snprintf(unknown, sizeof unknown, "Unknown error %u of the audio-CD device.", error);
    }
    const size_t n = std::min<size_t>(std::strlen(text), length - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return found != std::end(Texts);
}

}  // namespace mci
