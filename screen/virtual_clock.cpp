#include "screen/virtual_clock.h"

#include <algorithm>
#include <cmath>

namespace screen {

double VirtualClock::clock_seconds() const { return std::fmod(start_ + now_, 86400.0); }

void VirtualClock::allow(double seconds) { allowed_until_ = std::max(allowed_until_, now_) + seconds; }

bool VirtualClock::pass_toward(double deadline) {
    if (deadline <= now_) return true;
    now_ = std::min(deadline, allowed_until_);
    return now_ >= deadline;
}

}  // namespace screen
