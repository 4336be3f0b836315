#pragma once
// A table of contents judged apart from the drive's own check, in arithmetic that cannot
// overflow: so that a disc the check lets through by a fault is a finding.

#include <QString>
#include <cstdint>

#include "platform/cdrom/Disc.h"

namespace fuzz {

// Why no disc can have this table of contents; empty when one can.
inline QString TocFault(const cdrom::Toc& toc) {
    if (toc.trackCount() < 1 || toc.trackCount() > cdrom::MaxTrackCount) {
        return QStringLiteral("%1 tracks").arg(toc.trackCount());
    }
    for (int t = 1; t <= toc.trackCount(); ++t) {
        const int64_t start = toc.tracks[t - 1].start;
        const int64_t end =
            t < toc.trackCount() ? int64_t{toc.tracks[t].start} : int64_t{toc.leadout} - 1;
        if (start < 0 || end - start < 1 || end > cdrom::MaxFrame) {
            return QStringLiteral("track %1 runs from frame %2 to %3").arg(t).arg(start).arg(end);
        }
    }
    return {};
}

}  // namespace fuzz
