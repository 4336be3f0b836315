// The drive state file: whatever parses must be a state a drive can hold, write back to the
// same text, and keep every position on the disc at any clock.

#include <cstdint>
#include <limits>

#include "DiscCheck.h"
#include "FuzzSupport.h"
#include "platform/cdrom/VirtualDrive.h"

using namespace cdrom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<VirtualState> state = ParseVirtualState(text);
    if (!state) {
        return 0;
    }
    const QString written = FormatVirtualState(*state);
    QString error;
    const std::optional<VirtualState> again = ParseVirtualState(written, &error);
    FUZZ_EXPECT(again, QStringLiteral("a written state does not read: ") + error);
    FUZZ_EXPECT(FormatVirtualState(*again) == written, "a state changes when written again");
    if (state->disc) {
        FUZZ_EXPECT(CheckDisc(*state->disc).isEmpty(), CheckDisc(*state->disc));
        FUZZ_EXPECT(fuzz::TocFault(state->disc->toc).isEmpty(), fuzz::TocFault(state->disc->toc));
    }
    const int32_t low = std::min(state->position, state->rangeEnd);
    const int32_t high = std::max(state->position, state->rangeEnd);
    for (const int64_t now : {std::numeric_limits<int64_t>::min(), int64_t{0},
                              int64_t{1'800'000'000'000}, std::numeric_limits<int64_t>::max()}) {
        const int32_t at = state->positionAt(now);
        FUZZ_EXPECT(at >= low && at <= high, QStringLiteral("the head at %1").arg(at));
        const VirtualState settled = state->settled(now);
        FUZZ_EXPECT(settled.positionAt(now) >= low, "a settled play went back");
    }
    return 0;
}
