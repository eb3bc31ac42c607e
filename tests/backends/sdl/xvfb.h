#pragma once
// Running programs under a private X server (Xvfb) for the window tests: starting and
// stopping processes, sending keys with xdotool, capturing windows with xwd.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sdltest {

struct Image {
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> rgb;  // row-major, 3 bytes a pixel
    std::uint32_t at(int x, int y) const {
        const auto* p = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3];
        return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
    }
};

// A binary PPM (P6, maxval 255) as ImageMagick writes it; nothing if it is not one.
std::optional<Image> parse_ppm(const std::string& data);

// True if `name` is an executable on PATH.
bool have_program(const std::string& name);

// Runs `command` with /bin/sh and returns its standard output; `status` gets the exit status.
std::string shell(const std::string& command, int* status = nullptr);

// Changes to a child's environment: NAME=VALUE, and an empty value removes NAME.
using Environment = std::vector<std::pair<std::string, std::string>>;

// A child process with a changed environment in directory `cwd` (empty: the current
// one), its output going to files.
class Child {
public:
    Child(const std::vector<std::string>& argv, const Environment& env, const std::string& cwd,
          const std::string& stdout_path, const std::string& stderr_path);
    ~Child();  // kills the child if it still runs
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The exit status once the child has ended within `seconds`; -signal when killed.
    std::optional<int> wait_exit(double seconds);
    bool running();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a program to its end (at most `seconds`) and collects what it wrote.
struct Finished {
    int status = -1;  // -1 when it had to be killed
    std::string out;
    std::string err;
};
Finished run_to_end(const std::vector<std::string>& argv, const Environment& env, double seconds = 20,
                    const std::string& cwd = "");

// A private X server with one screen of the given size, stopped when destroyed.
class Xvfb {
public:
    // Nothing, with the reason in `why`, when Xvfb cannot be started.
    static std::unique_ptr<Xvfb> start(int w, int h, std::string& why);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& display() const { return display_; }
    // Runs a command with DISPLAY set to this server.
    std::string run(const std::string& command, int* status = nullptr) const;
    // The visible window of process `pid`, waiting up to `seconds` for it; 0 if none.
    unsigned long find_window(pid_t pid, double seconds) const;
    // The window's contents; nothing if the capture failed.
    std::optional<Image> capture(unsigned long window) const;
    // Asks the window to close, as a window manager's close button does.
    bool close_window(unsigned long window) const;
    // Starts a minimal window manager on this server (maps and configures windows as
    // asked, and handles the fullscreen state as desktop window managers do). False
    // where the tests were built without Xlib.
    bool start_window_manager();

private:
    Xvfb() = default;
    pid_t pid_ = -1;
    std::string display_;
    struct WindowManager;
    std::unique_ptr<WindowManager> wm_;
};

// Reads any image file ImageMagick knows (a PNG) as RGB.
std::optional<Image> read_image(const std::string& path);

std::string read_file(const std::string& path);
void sleep_seconds(double s);

}  // namespace sdltest
