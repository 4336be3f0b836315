#include "platform/cdrom/DemoDisc.h"

namespace cdrom {

const std::vector<DemoTrack>& DemoTracks() {
    // Pitches of a C major scale over two octaves, lengths from 20 s to 90 s.
    static const std::vector<DemoTrack> tracks = {
        {23, 262}, {41, 294}, {58, 330}, {34, 349}, {72, 392}, {27, 440},
        {49, 494}, {86, 523}, {31, 587}, {64, 659}, {45, 698}, {90, 784},
    };
    return tracks;
}

Disc DemoDisc() {
    Disc disc;
    int32_t frame = LeadInFrames;
    for (const DemoTrack& track : DemoTracks()) {
        disc.toc.tracks.push_back({frame, true});
        frame += track.seconds * FramesPerSecond;
    }
    disc.toc.leadout = frame;
    return disc;
}

}  // namespace cdrom
