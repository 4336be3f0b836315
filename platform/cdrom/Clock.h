#pragma once
// Wall-clock time as the drives see it. Plays are timed against it, so tests can replace it
// with a manual clock and step a play without waiting.

#include <cstdint>
#include <functional>

namespace cdrom {

// Milliseconds since the epoch.
int64_t NowMs();

// Replaces the clock for this process; an empty function restores the system clock.
void SetClock(std::function<int64_t()> clock);
// False while a replaced clock is in use: plays are then not real time, and nothing renders
// their sound.
bool IsSystemClock();

}  // namespace cdrom
