#pragma once
// Discs made up for tests.

#include <cstdint>
#include <vector>

#include "platform/cdrom/Disc.h"

// Audio tracks of the given lengths in frames, track 1 at 00:02:00; the last track's
// reported length is exactly its given length (it ends one frame before the lead-out).
cdrom::Disc DiscOfLengths(const std::vector<int32_t>& frames);
