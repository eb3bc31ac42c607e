/*
 * Splits the system time into local clock fields and sums them as seconds.
 */
#include "screen/clock.h"

#include <ctime>

namespace screen {

double local_seconds_since_midnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    const time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    // At 01:01:01.5 this gives 3600 + 60 + 1 + 0.5 = 3661.5.
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace screen
