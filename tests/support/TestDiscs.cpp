#include "support/TestDiscs.h"

#include "platform/cdrom/Drive.h"

cdrom::Disc DiscOfLengths(const std::vector<int32_t>& frames) {
    cdrom::Disc disc;
    int32_t start = cdrom::LeadInFrames;
    for (int32_t length : frames) {
        disc.toc.tracks.push_back({start, true});
        start += length;
    }
    // The last track ends one frame before the lead-out.
    disc.toc.leadout = start + 1;
    return disc;
}
