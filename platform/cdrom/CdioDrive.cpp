// Real drives are being built; until then none is listed.
#include "platform/cdrom/CdioDrive.h"

namespace cdrom {

std::vector<std::string> ListRealDrives() { return {}; }

std::unique_ptr<Drive> OpenCdioDrive(const std::string&) { return nullptr; }

}  // namespace cdrom
