#pragma once
// The clock of a run whose time is told rather than measured (the replay tool, the page's
// `?clock=`): it stands still while the program works, a pause ends at once, and a look for
// a key lets time pass only as far as the run allows (a script's `wait` line, a wait the
// page queued). Both back ends that run on it take their keys and waits in order from one
// source; when the allowed time is used up, a look for a key takes that source's next line
// or event before anything else.
namespace screen {

class VirtualClock {
public:
    // `start`: seconds since midnight at the start of the run.
    explicit VirtualClock(double start) : start_(start) {}

    // Seconds since the start; only moves forward.
    double now() const { return now_; }
    // Seconds since midnight, with fractions, wrapping at 86400.
    double clock_seconds() const;

    // A pause: its time passes at once, allowed or not.
    void sleep_until(double deadline) {
        if (deadline > now_) now_ = deadline;
    }
    // Lets `seconds` more pass during looks for a key, after what is still allowed.
    void allow(double seconds);
    // True when no allowed time is left: the look for a key takes the next line or event.
    bool used_up() const { return now_ >= allowed_until_; }
    // A look for a key with nothing queued: lets allowed time pass toward `deadline`. True
    // when the deadline has come (the look ends without a key), false when the allowed time
    // ran out first.
    bool pass_toward(double deadline);

private:
    double start_;
    double now_ = 0.0;
    double allowed_until_ = 0.0;
};

}  // namespace screen
