#include "backends/term/term_backend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <ctime>

#include "screen/clock.h"
#include "screen/display.h"

namespace screen::term {
namespace {

// Hung up: the terminal is gone, as after SIGHUP.
constexpr int hangup_status = 129;
// Ctrl+C: as a shell reports a program ended by SIGINT.
constexpr int interrupt_status = 130;

timespec to_timespec(double seconds) {
    timespec ts{};
    seconds = std::max(seconds, 0.0);
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
    if (ts.tv_nsec >= 1000000000L) ts.tv_nsec = 999999999L;
    return ts;
}

}  // namespace

std::string too_small_message(int width, int height) {
    return "Окно терминала должно быть не меньше " + std::to_string(columns) + "x" + std::to_string(rows) + ", сейчас " +
           std::to_string(width) + "x" + std::to_string(height);
}

TermBackend::TermBackend(int in_fd, int out_fd, ColourMode colours, PixelStyle pixels, text::Charset charset,
                         TerminalEvents& events, std::function<void()> suspend, Output output)
    : in_fd_(in_fd), out_fd_(out_fd), events_(events), suspend_(std::move(suspend)), pixels_(pixels),
      charset_(std::move(charset)), painter_(colours), output_(output) {
    query_size();
}

double TermBackend::steady_now() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double TermBackend::monotonic() { return steady_now() - paused_; }

double TermBackend::clock_seconds() { return local_seconds_since_midnight(); }

void TermBackend::waiting(const Display& display, const Offer&, bool after_tick) {
    if (output_ != Output::Lines) return;
    // Each line as the terminal's own: CR LF, for the output is not processed.
    std::string out;
    for (const std::string& line : reader_.settle(display, after_tick)) out += line + "\r\n";
    if (!out.empty()) write_out(out);
}

void TermBackend::present(const Display& display) {
    if (display_ != &display) stale_ = true;
    display_ = &display;
    handle_events();
    repaint();
}

KeyPress TermBackend::get_key(double deadline) {
    wait(deadline, true);
    if (keys_.empty()) return {};
    KeyPress key{std::move(keys_.front()), std::nullopt};  // a terminal sends characters, not keys
    keys_.pop_front();
    return key;
}

void TermBackend::sleep_until(double deadline) { wait(deadline, false); }

void TermBackend::wait(double deadline, bool until_key) {
    while (true) {
        handle_events();
        if (too_small_) {
            pause_while_too_small();
            continue;
        }
        repaint();
        if (until_key && !keys_.empty()) return;
        const double now = steady_now();
        const double end = deadline + paused_;
        double wake = end;
        if (decoder_.waiting()) {
            const double give_up = held_since_ + escape_wait;
            if (now >= give_up) {
                decoder_.expire();
                take_keys();
                continue;
            }
            wake = std::min(wake, give_up);
        }
        if (now >= end) {
            if (!until_key) return;
            // Only a look: take the bytes already there, without waiting for more.
            pump(now);
            if (keys_.empty()) return;
            continue;
        }
        pump(wake);
    }
}

void TermBackend::pump(double wake) {
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {events_.wake_fd, POLLIN, 0}};
    const nfds_t count = events_.wake_fd >= 0 ? 2 : 1;
    int ready = 0;
    if (std::isinf(wake)) {
        ready = ppoll(fds, count, nullptr, nullptr);
    } else {
        const timespec timeout = to_timespec(wake - steady_now());
        ready = ppoll(fds, count, &timeout, nullptr);
    }
    if (ready <= 0) return;  // the time is up, or a signal came (its flag says which)
    if (count == 2 && (fds[1].revents & POLLIN)) {
        char drain[64];
        while (read(events_.wake_fd, drain, sizeof drain) > 0) {
        }
    }
    if (fds[0].revents & POLLIN) {
        char buffer[4096];
        const ssize_t n = read(in_fd_, buffer, sizeof buffer);
        if (n > 0) {
            decoder_.feed(charset_.decode(std::string_view(buffer, static_cast<std::size_t>(n))));
            held_since_ = steady_now();
            take_keys();
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            throw ProgramEnd{hangup_status};
        }
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        throw ProgramEnd{hangup_status};
    }
}

void TermBackend::take_keys() {
    while (decoder_.has_key()) {
        std::string key = decoder_.take_key();
        if (key == ctrl_c) throw ProgramEnd{interrupt_status};
        if (key == ctrl_z) {
            if (suspend_) suspend_();
            continue;
        }
        if (!dropping_) keys_.push_back(std::move(key));
    }
}

void TermBackend::query_size() {
    winsize size{};
    if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        width_ = size.ws_col;
        height_ = size.ws_row;
    } else {
        // A terminal that does not tell its size is taken to fit.
        width_ = columns;
        height_ = rows;
    }
    // Lines of text fit any terminal.
    too_small_ = output_ == Output::Screen && (width_ < columns || height_ < rows);
}

void TermBackend::handle_events() {
    const bool continued = events_.continued != 0;
    const bool resized = events_.resized != 0;
    if (!continued && !resized) return;
    events_.continued = 0;
    events_.resized = 0;
    const int old_width = width_;
    const int old_height = height_;
    query_size();
    if (output_ == Output::Screen && (continued || width_ != old_width || height_ != old_height)) {
        // Drawn anew from a cleared terminal, in its new place.
        painter_.invalidate();
        stale_ = true;
        message_shown_ = false;
    }
    if (too_small_) show_too_small();
}

void TermBackend::show_too_small() {
    if (message_shown_) return;
    std::string out = colour_sequence(ColourMode::Ansi, 7);
    out += "\x1b[2J\x1b[H\x1b[?7h";  // the message may wrap in a narrow terminal
    out += too_small_message(width_, height_);
    out += "\x1b[?7l";
    write_out(out);
    message_shown_ = true;
}

void TermBackend::pause_while_too_small() {
    const double start = steady_now();
    show_too_small();
    dropping_ = true;
    try {
        while (too_small_) {
            pump(no_deadline);
            if (decoder_.waiting()) decoder_.expire();
            take_keys();
            handle_events();
        }
    } catch (...) {
        dropping_ = false;
        throw;
    }
    dropping_ = false;
    paused_ += steady_now() - start;
}

void TermBackend::repaint() {
    if (!display_ || too_small_ || output_ == Output::Lines) return;
    if (!stale_ && display_->generation() == shown_generation_) return;
    const std::string out = painter_.paint(compose(*display_, pixels_), (height_ - rows) / 2, (width_ - columns) / 2);
    shown_generation_ = display_->generation();
    stale_ = false;
    write_out(out);
}

void TermBackend::write_out(const std::string& utf8) {
    const std::string bytes = charset_.encode(utf8);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(out_fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd out{out_fd_, POLLOUT, 0};
            poll(&out, 1, 1000);
        } else {
            return;  // the terminal is gone; the hang-up ends the program
        }
    }
}

}  // namespace screen::term
