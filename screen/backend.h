#pragma once
// The seam between the screen services and a concrete presenter (window, terminal,
// replay). A back end presents frames, delivers keys and tells the time; everything else
// is shared code above it.
#include <limits>
#include <string>

#include "screen/keys.h"
#include "screen/offer.h"

namespace screen {

class Display;
using keys::KeyPress;

inline constexpr double no_deadline = std::numeric_limits<double>::infinity();

// Thrown by a back end when the program must end at once (the window was closed, the
// replay script ran out). Caught by the program's runner, which exits with `status`.
struct ProgramEnd {
    int status = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Shows the display if it changed since it was last shown (Display::generation).
    virtual void present(const Display& display) = 0;
    // Looks for a key press: blocks until one is there or the monotonic clock reaches
    // `deadline`, and returns it (its key text, and its physical position where the back
    // end knows it), or an empty text at the deadline. A deadline already past only polls.
    // Never busy-waits.
    virtual KeyPress get_key(double deadline) = 0;
    // Lets time pass until `deadline`; keys pressed meanwhile wait for the next get_key.
    virtual void sleep_until(double deadline) = 0;
    // Seconds on a clock that only moves forward (virtual in replay).
    virtual double monotonic() = 0;
    // Seconds since local midnight, with fractions (virtual in replay).
    virtual double clock_seconds() = 0;

    // The program is about to wait for a key on `display` (just presented), with `offer`
    // for a touch; `after_tick` is true when the one-second tick changed the screen since
    // the wait began rather than a key. For a back end that shows more than the picture.
    virtual void waiting(const Display& /*display*/, const Offer& /*offer*/, bool /*after_tick*/) {}
    // True where real time passes while the program cannot run (a browser throttles or
    // freezes a hidden page), so the one-second tick makes up every second it missed.
    virtual bool makes_up_missed_ticks() const { return false; }
};

}  // namespace screen
