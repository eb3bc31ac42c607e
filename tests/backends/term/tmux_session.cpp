#include "tmux_session.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "screen/palette.h"
#include "text/cp866.h"
#include "vt.h"

namespace termtest {

using screen::columns;
using screen::rows;
using screen::term::ColourMode;
using screen::term::Grid;


Result run(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDERR_FILENO);
        setenv("LC_ALL", "C.UTF-8", 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    Result r;
    char buffer[8192];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) r.out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

bool have_tmux() { return run({"tmux", "-V"}).status == 0; }

std::string quoted(const std::string& s) { return "'" + s + "'"; }

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out.push_back(line);
    }
    return out;
}

InTmux::InTmux(int width, int height, const std::string& env, const std::string& program, const std::string& shape,
               const std::function<void()>& prepare) {
    if (prepare) prepare();
    static int counter = 0;
    socket_ = "zorvo-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    testing_support::write_file(dir_.path() / "tmux.conf",
                                "set -g default-shell /bin/sh\n"
                                "set -g remain-on-exit on\n"
                                "set -g status off\n");
    const std::string d = dir_.path().string();
    // A UTF-8 locale unless the case names its own.
    const std::string run_program = "env LC_ALL=C.UTF-8 " + env + " PROGRAM_PID_FILE=" + quoted(d + "/pid") + " " + program;
    std::string commands = shape;
    if (const auto at = commands.find("PROGRAM"); at != std::string::npos) commands.replace(at, 7, run_program);
    const std::string command = "cd " + quoted(d) + " && stty -g > stty.before && echo before-program && " + commands +
                                "; status=$?; stty -g > stty.after; echo $status > status.new && mv status.new status;"
                                " exec sleep 600";  // a dead pane would lose its screen
    started_ = tmux({"-f", d + "/tmux.conf", "new-session", "-d", "-x", std::to_string(width), "-y",
                     std::to_string(height), "-s", "program", command})
                   .status == 0;
}

InTmux::~InTmux() { tmux({"kill-server"}); }

Result InTmux::tmux(std::vector<std::string> args) const {
    args.insert(args.begin(), {"tmux", "-u", "-L", socket_});
    return run(args);
}

std::string InTmux::capture(bool escapes) const {
    if (escapes) return tmux({"capture-pane", "-p", "-e", "-N", "-t", "program"}).out;
    return tmux({"capture-pane", "-p", "-t", "program"}).out;
}

void InTmux::keys(const std::vector<std::string>& keys) const {
    std::vector<std::string> args = {"send-keys", "-t", "program"};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux(args);
}

void InTmux::resize(int width, int height) const {
    tmux({"resize-window", "-t", "program", "-x", std::to_string(width), "-y", std::to_string(height)});
}

bool InTmux::wait_for(const std::function<bool(const std::string&)>& ok, bool escapes, double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ok(capture(escapes))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool InTmux::wait_for_text(const std::string& text, double seconds) const {
    return wait_for([&](const std::string& pane) { return pane.find(text) != std::string::npos; }, false, seconds);
}

std::optional<int> InTmux::exit_status(double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(dir_.path() / "status"))
            return std::stoi(testing_support::read_file(dir_.path() / "status"));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

bool InTmux::settings_restored() const {
    const auto before = testing_support::read_file(dir_.path() / "stty.before");
    return !before.empty() && before == testing_support::read_file(dir_.path() / "stty.after");
}

std::string InTmux::modes() const {
    std::string out =
        tmux({"display-message", "-p", "-t", "program", "alternate=#{alternate_on} cursor=#{cursor_flag} wrap=#{wrap_flag}"})
            .out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

pid_t InTmux::program_pid() const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        const std::string s = testing_support::read_file(dir_.path() / "pid");
        if (!s.empty() && s.back() == '\n') return static_cast<pid_t>(std::stoi(s));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// The first difference between a pane and a grid, or empty when the pane shows the grid.
std::string difference(const std::string& pane, const Grid& grid, const std::vector<bool>& ignore) {
    Vt vt(columns, rows);
    vt.feed(pane, true);
    for (int r = 0; r < rows; ++r) {
        bool same = true;
        std::string got, want;
        for (int c = 0; c < columns; ++c) {
            const auto i = static_cast<std::size_t>(r * columns + c);
            const bool ignored = !ignore.empty() && ignore[i];
            same = same && (ignored || vt.ch(r, c) == grid[i].ch);
            text::append_utf8(got, ignored ? U'?' : vt.ch(r, c));
            text::append_utf8(want, ignored ? U'?' : grid[i].ch);
        }
        if (!same) return "row " + std::to_string(r + 1) + ":\n  pane:   " + got + "\n  replay: " + want;
    }
    return {};
}

std::uint32_t shown_rgb(ColourMode mode, int colour) {
    if (mode == ColourMode::Colour256) return termtest::rgb_256(screen::term::nearest_256(colour));
    return screen::palette[static_cast<std::size_t>(colour)];
}

std::string colour_difference(const std::string& pane, const Grid& grid, ColourMode mode,
                              const std::vector<bool>& ignore) {
    Vt vt(columns, rows);
    vt.feed(pane, true);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const auto& want = grid[static_cast<std::size_t>(r * columns + c)];
            if (want.ch == U' ' || (!ignore.empty() && ignore[static_cast<std::size_t>(r * columns + c)])) continue;
            if (vt.ch(r, c) != want.ch || vt.fg(r, c) != shown_rgb(mode, want.colour)) {
                std::ostringstream s;
                s << "cell " << r + 1 << "," << c + 1 << ": colour " << std::hex << vt.fg(r, c) << ", wants "
                  << shown_rgb(mode, want.colour) << " (colour " << std::dec << int(want.colour) << ")";
                return s.str();
            }
        }
    return {};
}


}  // namespace termtest
