#pragma once
// The terminal back end: presents the display as characters in a terminal that is set up
// for it (raw keys, the alternate screen; see terminal.h), reads the keys typed there and
// tells the time. Waiting blocks in ppoll on the terminal and on a wake-up pipe that the
// signal handlers write to, so an idle program takes no processor time.
#include <csignal>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "backends/term/key_decoder.h"
#include "backends/term/painter.h"
#include "screen/backend.h"
#include "screen/reading.h"
#include "text/charset.h"

namespace screen::term {

// What the signal handlers tell the back end. Each event also writes a byte to the pipe
// whose read end is `wake_fd`, which wakes a wait.
struct TerminalEvents {
    volatile std::sig_atomic_t resized = 0;    // SIGWINCH
    volatile std::sig_atomic_t continued = 0;  // SIGCONT: the terminal was set up again
    int wake_fd = -1;
};

// How long the bytes of one key's escape sequence may come apart: an ESC with nothing
// after it for this long is the Esc key.
inline constexpr double escape_wait = 0.025;

// The smallest terminal the screen fits in, and what a smaller one shows (in Russian, as
// the screens are).
std::string too_small_message(int width, int height);

// How the screen goes to the terminal: painted in its cells, or, for screen readers and
// braille displays, as lines of text: at each wait the rows that changed (screen/reading).
enum class Output { Screen, Lines };

class TermBackend : public Backend {
public:
    // `suspend` stops the program as Ctrl+Z asks (and returns when it continues). What is
    // written and read goes through `charset`.
    TermBackend(int in_fd, int out_fd, ColourMode colours, PixelStyle pixels, text::Charset charset, TerminalEvents& events,
                std::function<void()> suspend, Output output = Output::Screen);

    void present(const Display& display) override;
    void waiting(const Display& display, const Offer& offer, bool after_tick) override;
    KeyPress get_key(double deadline) override;
    void sleep_until(double deadline) override;
    double monotonic() override;
    double clock_seconds() override;

private:
    // Waits until `deadline` (program time), or with `until_key` until a key is queued;
    // a deadline already past only takes the bytes that are there.
    void wait(double deadline, bool until_key);
    // One ppoll on the terminal and the wake-up pipe until the steady-clock time `wake`;
    // reads and decodes what came.
    void pump(double wake);
    void take_keys();
    // Acts on the signals that came: a new size, a continue after a stop.
    void handle_events();
    void query_size();
    // While the terminal is too small: shows why and lets no program time pass; keys typed
    // meanwhile are dropped (they were typed blind), Ctrl+C still ends the program.
    void pause_while_too_small();
    void show_too_small();
    void repaint();
    // Writes UTF-8 text to the terminal in its character set.
    void write_out(const std::string& utf8);
    double steady_now() const;

    int in_fd_;
    int out_fd_;
    TerminalEvents& events_;
    std::function<void()> suspend_;
    PixelStyle pixels_;
    text::Charset charset_;
    Painter painter_;
    KeyDecoder decoder_;
    std::deque<std::string> keys_;
    double held_since_ = 0;  // steady time of the last byte, while the decoder waits for more

    Output output_;
    reading::Reader reader_;  // what the line mode has written of the screen

    const Display* display_ = nullptr;
    std::uint64_t shown_generation_ = 0;
    bool stale_ = true;  // the terminal does not show display_ as it is
    int width_ = columns;
    int height_ = rows;
    bool too_small_ = false;
    bool message_shown_ = false;  // the too-small message is up for the present size
    bool dropping_ = false;
    double paused_ = 0;  // steady seconds during which the program's time stood still
};

}  // namespace screen::term
