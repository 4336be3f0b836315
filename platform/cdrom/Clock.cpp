#include "platform/cdrom/Clock.h"

#include <chrono>
#include <utility>

namespace cdrom {
namespace {
std::function<int64_t()>& clockFunction() {
    static std::function<int64_t()> clock;
    return clock;
}
}  // namespace

int64_t NowMs() {
    if (const auto& clock = clockFunction()) {
        return clock();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SetClock(std::function<int64_t()> clock) { clockFunction() = std::move(clock); }

bool IsSystemClock() { return !clockFunction(); }

}  // namespace cdrom
