#pragma once
// A real drive through libcdio.

#include <memory>
#include <string>
#include <vector>

#include "platform/cdrom/Drive.h"

namespace cdrom {

// Device paths of the real drives, in the order libcdio lists them (empty drives included).
std::vector<std::string> ListRealDrives();

// A handle on a real drive, or null when the device cannot be opened.
std::unique_ptr<Drive> OpenCdioDrive(const std::string& devicePath);

}  // namespace cdrom
