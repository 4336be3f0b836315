#pragma once
// The demo disc with sound: its twelve tracks as a disc image of chords, one chord per track
// (on the track's own note), struck once a second, so that the first play is heard.

#include <QString>
#include <optional>

#include "platform/cdrom/Disc.h"

namespace audio {

// The demo disc read from its image in the folder, the image written first when it is not
// there yet (or is of an older make). Its table of contents is the demo disc's. Nothing, with
// the reason in *error, when the image cannot be written.
std::optional<cdrom::Disc> DemoDiscWithAudio(const QString& folder, QString* error = nullptr);

}  // namespace audio
