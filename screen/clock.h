#pragma once
// The wall clock that the real back ends tell the programs (the replay tool keeps a
// virtual one).

namespace screen {

// Seconds since local midnight now, with fractions: 0 up to 86400.
double local_seconds_since_midnight();

}  // namespace screen
