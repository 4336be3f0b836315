#pragma once
// Work that can wait until the window is on screen: done once, right after the window has drawn
// its first frame, or after a short while if it is shown without one (started minimised).

#include <functional>

class QWidget;

namespace startup {

// For a window just shown.
void AfterFirstFrame(QWidget* window, std::function<void()> work);

}  // namespace startup
