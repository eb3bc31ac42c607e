#include "screen/services.h"

#include "screen/program.h"

namespace screen {

Services::Services(Backend& backend) : backend_(backend) {}

std::string Services::poll_key() {
    backend_.present(display_);
    return backend_.get_key(-no_deadline).text;
}

KeyPress Services::wait_key_press(const Offer& offer) {
    bool ticked = false;
    while (true) {
        // A tick that is due runs before the next key is taken: it came first.
        if (const double now = backend_.monotonic(); tick_handler_ && now >= next_tick_) {
            // One tick for each second the program waited. Seconds in which it did not run
            // (stopped with Ctrl+Z, or busy) are not made up in a burst: the next tick is
            // a second from now.
            next_tick_ += 1.0;
            if (next_tick_ <= now && !backend_.makes_up_missed_ticks()) next_tick_ = now + 1.0;
            auto handler = tick_handler_;  // the handler may disarm itself
            ticked = true;
            if (handler() == TickAction::Leave) return {};
            continue;
        }
        backend_.present(display_);
        backend_.waiting(display_, offer, ticked);
        KeyPress key = backend_.get_key(tick_handler_ ? next_tick_ : no_deadline);
        if (!key.text.empty()) return key;
    }
}

void Services::pause_ticks(double n) {
    backend_.present(display_);
    if (n > 0) backend_.sleep_until(backend_.monotonic() + n / ticks_per_second);
}

void Services::arm_second_tick(std::function<TickAction()> handler) {
    tick_handler_ = std::move(handler);
    next_tick_ = backend_.monotonic() + 1.0;
}

void Services::disarm_second_tick() { tick_handler_ = nullptr; }

void Services::run_program(const std::string& name) { screen::run_program(name); }

int run_on(Backend& backend, const Program& program) {
    Services services(backend);
    try {
        return program(services);
    } catch (const ProgramEnd& end) {
        return end.status;
    }
}

}  // namespace screen
