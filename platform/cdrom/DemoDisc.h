#pragma once
// The demo disc: twelve short audio tracks of different lengths, so a person can hear a whole
// disc (and every end of track) in about ten minutes. Each track has a tone of its own, so
// that a rendering of the disc can tell one track from the next.

#include <vector>

#include "platform/cdrom/Disc.h"

namespace cdrom {

struct DemoTrack {
    int seconds;  // length
    int toneHz;   // the pitch a rendering plays
};

// The tracks in disc order.
const std::vector<DemoTrack>& DemoTracks();

// The demo disc as a table of contents: track 1 at frame 150, each track following the last
// without a gap, the lead-out right after the last track's audio.
Disc DemoDisc();

}  // namespace cdrom
