#pragma once
// The screen, keyboard, timer and program services that both programs call. One object
// holds the display model, the generator, the one-second tick and a back end; the
// programs see only this interface.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "screen/backend.h"
#include "screen/display.h"
#include "screen/offer.h"
#include "screen/random.h"

namespace screen {

// What a one-second tick handler asks of the wait it interrupted.
enum class TickAction { Continue, Leave };

inline constexpr double ticks_per_second = 18.2;

class Services {
public:
    explicit Services(Backend& backend);

    void locate(int row, int column) { display_.locate(row, column); }
    void set_colour(int colour) { display_.set_colour(colour); }
    PrintCover print_text(std::string_view text, bool line_break = true) { return display_.print_text(text, line_break); }
    PrintCover print_number(double value, bool line_break = true) { return display_.print_number(value, line_break); }
    void clear_screen() { display_.clear_screen(); }
    void draw_line(double x1, double y1, double x2, double y2, int colour) { display_.draw_line(x1, y1, x2, y2, colour); }
    void set_pixel(double x, double y, int colour) { display_.set_pixel(x, y, colour); }
    int get_pixel(double x, double y) const { return display_.get_pixel(x, y); }
    void draw_circle(double cx, double cy, double r, int colour, std::optional<double> start = std::nullopt,
                     std::optional<double> end = std::nullopt, double aspect = default_aspect) {
        display_.draw_circle(cx, cy, r, colour, start, end, aspect);
    }

    // Never waits: the next key text, or empty.
    std::string poll_key();
    // Waits without using the processor until a key arrives and returns its text. While the
    // one-second tick is armed its handler runs here, between the program's steps; when
    // the handler answers Leave, the wait returns an empty text. `offer` tells the back end
    // what a touch on the screen stands for during this wait.
    std::string wait_key(const Offer& offer = {}) { return wait_key_press(offer).text; }
    // The same, with the key's physical position where the back end knows it: for the
    // command keys (keys::command_key).
    KeyPress wait_key_press(const Offer& offer = {});
    // A silent pause of n ticks (18.2 a second); keys pressed meanwhile are kept.
    void pause_ticks(double n);

    double random_unit() { return random_.unit(); }
    void reseed(double seed) { random_.reseed(seed); }
    double clock_seconds() { return backend_.clock_seconds(); }

    // Arms the one-second tick: `handler` runs once a second from now, inside wait_key,
    // at most once for each wait that finds it due (so a program that did not run for a
    // while gets one tick, not one for every second it missed), unless the back end makes
    // up missed ticks (Backend::makes_up_missed_ticks): then every second counts.
    void arm_second_tick(std::function<TickAction()> handler);
    void disarm_second_tick();
    bool second_tick_armed() const { return static_cast<bool>(tick_handler_); }

    void run_program(const std::string& name);

    Display& display() { return display_; }
    const Display& display() const { return display_; }
    Backend& backend() { return backend_; }

private:
    Backend& backend_;
    Display display_;
    Random random_;
    std::function<TickAction()> tick_handler_;
    double next_tick_ = 0.0;
};

// A program's whole run over the services: returns its exit status.
using Program = std::function<int(Services&)>;

// Runs `program` on `backend` and returns its exit status, including the status of a
// ProgramEnd thrown by the back end. Other exceptions go on to the caller.
int run_on(Backend& backend, const Program& program);

}  // namespace screen
