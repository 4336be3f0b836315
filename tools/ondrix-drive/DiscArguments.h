#pragma once
// A disc as given on the command line: --toc START,... --leadout FRAME [--data TRACK,...],
// --cue FILE or --demo, and the test delay --toc-delay-ms N.

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/cdrom/Disc.h"

namespace tool {

struct DiscArguments {
    std::optional<cdrom::Disc> disc;  // none given: nothing
    std::optional<int> tocDelayMs;
};

enum class DiscParse {
    Ok,
    BadUsage,  // a word it does not know, a value missing or malformed, two discs
    BadDisc,   // a table of contents that is no disc, a CUE sheet that cannot be read
};

// Anything but Ok comes with the complaint in *error.
DiscParse ParseDiscArguments(const QStringList& args, DiscArguments& out, QString* error);

}  // namespace tool
