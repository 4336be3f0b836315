// ondrix-drive's disc arguments, one a line: a disc they give must be one a drive can hold,
// every track at least one frame long within 99:59:74, and keep its table of contents
// through the drive's state file.

#include <QStringList>
#include <cstdint>

#include "DiscArguments.h"
#include "DiscCheck.h"
#include "FuzzSupport.h"
#include "platform/cdrom/VirtualDrive.h"

using namespace cdrom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList args = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size))
                                 .split(QLatin1Char('\n'));
    // Those read or make image files: the CUE sheets have a target of their own.
    if (args.contains(QStringLiteral("--demo")) || args.contains(QStringLiteral("--cue"))) {
        return 0;
    }
    tool::DiscArguments out;
    QString error;
    if (tool::ParseDiscArguments(args, out, &error) != tool::DiscParse::Ok || !out.disc) {
        return 0;
    }
    const Toc& toc = out.disc->toc;
    FUZZ_EXPECT(fuzz::TocFault(toc).isEmpty(), fuzz::TocFault(toc));
    VirtualState state;
    state.disc = out.disc;
    const std::optional<VirtualState> back = ParseVirtualState(FormatVirtualState(state), &error);
    FUZZ_EXPECT(back && back->disc,
                QStringLiteral("the state of the disc does not read: ") + error);
    FUZZ_EXPECT(
        back->disc->toc.leadout == toc.leadout && back->disc->toc.trackCount() == toc.trackCount(),
        "the disc changed in the state file");
    return 0;
}
