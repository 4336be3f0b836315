#pragma once
// A real drive through libcdio. The audio play state belongs to the drive: every operation
// opens the device afresh and closes it again, so a play goes on after the handle, and the
// program, are gone.

#include <memory>
#include <string>
#include <vector>

#include "platform/cdrom/Drive.h"

namespace cdrom {

class CdioIo;

// Device paths of the real drives, in the order libcdio lists them (empty drives included).
std::vector<std::string> ListRealDrives();

// A handle on a real drive, or null when the device cannot be opened.
std::unique_ptr<Drive> OpenCdioDrive(const std::string& devicePath);

// The same on other calls into libcdio: an image driver, or a stand-in in tests.
std::unique_ptr<Drive> OpenCdioDrive(const std::string& devicePath, std::shared_ptr<CdioIo> io);

}  // namespace cdrom
