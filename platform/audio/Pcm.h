#pragma once
// CD audio as the sound card gets it: 44,100 stereo samples a second of 16 bits, little-endian,
// left first; 588 of them make one frame (2352 bytes) of the disc.

#include <cstddef>
#include <cstdint>

#include "platform/cdrom/Disc.h"

namespace audio {

using cdrom::BytesPerSample;
using cdrom::Channels;
using cdrom::SampleRate;
using cdrom::SamplesPerFrame;

// Stereo samples from the start of the disc's frame 0.
inline constexpr int64_t SampleOfFrame(int64_t frame) {
    return frame * SamplesPerFrame;
}

// Milliseconds of sound that so many stereo samples last.
inline constexpr double SamplesToMs(int64_t samples) {
    return static_cast<double>(samples) * 1000.0 / SampleRate;
}

}  // namespace audio
