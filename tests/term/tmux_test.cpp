// The terminal back end in a real terminal emulator: the probe program runs in tmux,
// driven by send-keys, and the captured pane is compared with what the same program shows
// on the replay back end for the same keys.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "probe.h"
#include "screen/cp866.h"
#include "screen/keys.h"
#include "screen/palette.h"
#include "screen/replay/replay_backend.h"
#include "screen/services.h"
#include "screen/term/cell_art.h"
#include "screen/term/painter.h"
#include "screen/term/term_backend.h"
#include "support.h"
#include "vt.h"

namespace {

using screen::columns;
using screen::rows;
using screen::term::ColourMode;
using screen::term::Grid;
using termtest::Vt;
namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out;
};

// Runs a program without a shell and returns its exit status and standard output.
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

// A program in a detached tmux session on a private server, in a temporary directory that
// also receives the program's exit status and the terminal settings before and after.
class InTmux {
public:
    // `shape`: the shell commands that run the program; PROBE in them stands for the probe
    // with `env` and its pid file.
    InTmux(int width, int height, const std::string& env, const std::string& shape = "PROBE") {
        static int counter = 0;
        socket_ = "zorvo-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        testing_support::write_file(dir_.path() / "tmux.conf",
                                    "set -g default-shell /bin/sh\n"
                                    "set -g remain-on-exit on\n"
                                    "set -g status off\n");
        const std::string d = dir_.path().string();
        std::string probe = "env " + env + " PROBE_PID_FILE=" + quoted(d + "/pid") + " " + quoted(ZORVO_TERM_PROBE);
        std::string run_probe = shape;
        if (const auto at = run_probe.find("PROBE"); at != std::string::npos) run_probe.replace(at, 5, probe);
        const std::string command = "cd " + quoted(d) + " && stty -g > stty.before && echo before-probe && " +
                                    run_probe +
                                    "; status=$?; stty -g > stty.after; echo $status > status.new && mv status.new status;"
                                    " exec sleep 600";  // a dead pane would lose its screen
        started_ = tmux({"-f", d + "/tmux.conf", "new-session", "-d", "-x", std::to_string(width), "-y",
                         std::to_string(height), "-s", "probe", command})
                       .status == 0;
    }
    ~InTmux() { tmux({"kill-server"}); }
    InTmux(const InTmux&) = delete;
    InTmux& operator=(const InTmux&) = delete;

    bool started() const { return started_; }
    Result tmux(std::vector<std::string> args) const {
        args.insert(args.begin(), {"tmux", "-u", "-L", socket_});
        return run(args);
    }
    std::string capture(bool escapes) const {
        if (escapes) return tmux({"capture-pane", "-p", "-e", "-N", "-t", "probe"}).out;
        return tmux({"capture-pane", "-p", "-t", "probe"}).out;
    }
    void keys(const std::vector<std::string>& keys) const {
        std::vector<std::string> args = {"send-keys", "-t", "probe"};
        args.insert(args.end(), keys.begin(), keys.end());
        tmux(args);
    }
    void resize(int width, int height) const {
        tmux({"resize-window", "-t", "probe", "-x", std::to_string(width), "-y", std::to_string(height)});
    }
    // Polls the pane until `ok` holds for the capture, for up to `seconds`.
    bool wait_for(const std::function<bool(const std::string&)>& ok, bool escapes = false, double seconds = 10) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (ok(capture(escapes))) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool wait_for_text(const std::string& text, double seconds = 10) const {
        return wait_for([&](const std::string& pane) { return pane.find(text) != std::string::npos; }, false, seconds);
    }
    // The probe's exit status and whether the terminal settings came back, once it ended.
    std::optional<int> exit_status(double seconds = 10) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (fs::exists(dir_.path() / "status")) return std::stoi(testing_support::read_file(dir_.path() / "status"));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }
    bool settings_restored() const {
        const auto before = testing_support::read_file(dir_.path() / "stty.before");
        return !before.empty() && before == testing_support::read_file(dir_.path() / "stty.after");
    }
    pid_t probe_pid() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            const std::string s = testing_support::read_file(dir_.path() / "pid");
            if (!s.empty() && s.back() == '\n') return static_cast<pid_t>(std::stoi(s));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    testing_support::TempDir dir_;
    std::string socket_;
    bool started_ = false;
};

// What the probe shows after `keys` on the replay back end, as the terminal draws it.
Grid replay_grid(const std::vector<std::string>& keys,
                 screen::term::PixelStyle style = screen::term::PixelStyle::Braille) {
    std::vector<screen::replay::ScriptLine> script;
    for (const auto& key : keys)
        script.push_back({screen::replay::ScriptLine::Kind::Keys, static_cast<int>(script.size() + 1), {key}, 0, {}});
    std::ostringstream out;
    screen::replay::ReplayBackend backend(script, out);
    screen::Services services(backend);
    try {
        termtest::probe_program(services);
    } catch (const screen::replay::ScriptExhausted&) {
    }
    return screen::term::compose(services.display(), style);
}

std::vector<std::string> grid_lines(const Grid& grid) {
    std::vector<std::string> out;
    for (int r = 0; r < rows; ++r) {
        std::string line;
        for (int c = 0; c < columns; ++c) screen::append_utf8(line, grid[static_cast<std::size_t>(r * columns + c)].ch);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The first difference between a pane and a grid, or empty when the pane shows the grid.
std::string difference(const std::string& pane, const Grid& grid) {
    const auto got = lines_of(pane);
    const auto want = grid_lines(grid);
    for (std::size_t r = 0; r < want.size(); ++r) {
        const std::string line = r < got.size() ? got[r] : "";
        if (line != want[r]) return "row " + std::to_string(r + 1) + ":\n  pane:   " + line + "\n  replay: " + want[r];
    }
    return {};
}

std::uint32_t shown_rgb(ColourMode mode, int colour) {
    if (mode == ColourMode::Colour256) return termtest::rgb_256(screen::term::nearest_256(colour));
    return screen::palette[static_cast<std::size_t>(colour)];
}

// The first cell whose colour in a capture with escapes differs from the grid's.
std::string colour_difference(const std::string& pane, const Grid& grid, ColourMode mode) {
    Vt vt(columns, rows);
    vt.feed(pane, true);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const auto& want = grid[static_cast<std::size_t>(r * columns + c)];
            if (want.ch == U' ') continue;
            if (vt.ch(r, c) != want.ch || vt.fg(r, c) != shown_rgb(mode, want.colour)) {
                std::ostringstream s;
                s << "cell " << r + 1 << "," << c + 1 << ": colour " << std::hex << vt.fg(r, c) << ", wants "
                  << shown_rgb(mode, want.colour) << " (colour " << std::dec << int(want.colour) << ")";
                return s.str();
            }
        }
    return {};
}

#define SKIP_WITHOUT_TMUX() \
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed"

struct ColourCase {
    const char* name;
    const char* env;
    ColourMode mode;
    screen::term::PixelStyle style = screen::term::PixelStyle::Braille;
};

class TmuxColours : public ::testing::TestWithParam<ColourCase> {};

std::string case_name(const ::testing::TestParamInfo<ColourCase>& c) { return c.param.name; }

TEST_P(TmuxColours, ThePaneShowsThePictureInItsColours) {
    SKIP_WITHOUT_TMUX();
    InTmux tmux(columns, rows, GetParam().env);
    ASSERT_TRUE(tmux.started());
    const Grid want = replay_grid({}, GetParam().style);
    EXPECT_TRUE(tmux.wait_for([&](const std::string& pane) { return difference(pane, want).empty(); }))
        << difference(tmux.capture(false), want);
    EXPECT_TRUE(tmux.wait_for([&](const std::string& pane) { return colour_difference(pane, want, GetParam().mode).empty(); },
                              true, 2))
        << colour_difference(tmux.capture(true), want, GetParam().mode);
    tmux.keys({"q"});
    EXPECT_EQ(tmux.exit_status(), 0);
    EXPECT_TRUE(tmux.settings_restored());
}

INSTANTIATE_TEST_SUITE_P(Modes, TmuxColours,
                         ::testing::Values(ColourCase{"Colour256", "TERM=screen-256color COLORTERM=", ColourMode::Colour256},
                                           ColourCase{"Direct", "TERM=tmux-256color COLORTERM=truecolor", ColourMode::Direct},
                                           ColourCase{"Ansi", "TERM=screen COLORTERM=", ColourMode::Ansi},
                                           ColourCase{"LinuxConsole", "TERM=linux COLORTERM=", ColourMode::AnsiBold,
                                                      screen::term::PixelStyle::Blocks}),
                         case_name);

TEST(Tmux, EveryKeyArrivesAsTheReplayDeliversIt) {
    SKIP_WITHOUT_TMUX();
    using namespace screen::keys;
    struct Key {
        std::vector<std::string> send;  // send-keys arguments
        std::vector<std::string> keys;  // the key texts the program receives
    };
    const std::vector<Key> script = {
        {{"a"}, {"a"}}, {{"Z"}, {"Z"}}, {{"5"}, {"5"}}, {{"Enter"}, {enter}}, {{"BSpace"}, {backspace}},
        {{"Tab"}, {tab}}, {{"Escape"}, {esc}}, {{"Up"}, {up}}, {{"Down"}, {down}}, {{"Left"}, {left}},
        {{"Right"}, {right}}, {{"Home"}, {home}}, {{"End"}, {end}}, {{"PPage"}, {page_up}},
        {{"NPage"}, {page_down}}, {{"IC"}, {insert}}, {{"DC"}, {del}}, {{"F1"}, {function_key(1)}},
        {{"F2"}, {function_key(2)}}, {{"F3"}, {function_key(3)}}, {{"F4"}, {function_key(4)}},
        {{"F5"}, {function_key(5)}}, {{"F6"}, {function_key(6)}}, {{"F7"}, {function_key(7)}},
        {{"F8"}, {function_key(8)}}, {{"F9"}, {function_key(9)}}, {{"F10"}, {function_key(10)}},
        {{"F11"}, {function_key(11)}}, {{"F12"}, {function_key(12)}}, {{"-l", "ф"}, {"\xE4"}},
        {{"-l", "Ёж"}, {"\xF0", "\xA6"}},
        // A character the code page lacks is dropped: only the b after it arrives.
        {{"-l", "€b"}, {"b"}},
        {{"Escape", "Escape"}, {esc, esc}},
    };
    InTmux tmux(columns, rows, "TERM=screen-256color COLORTERM=");
    ASSERT_TRUE(tmux.started());
    std::vector<std::string> sent;
    Grid want = replay_grid(sent);
    ASSERT_TRUE(tmux.wait_for([&](const std::string& pane) { return difference(pane, want).empty(); }))
        << difference(tmux.capture(false), want);
    for (const auto& key : script) {
        tmux.keys(key.send);
        sent.insert(sent.end(), key.keys.begin(), key.keys.end());
        want = replay_grid(sent);
        ASSERT_TRUE(tmux.wait_for([&](const std::string& pane) { return difference(pane, want).empty(); }))
            << "after send-keys " << key.send.back() << "\n"
            << difference(tmux.capture(false), want);
    }
    tmux.keys({"C-c"});
    EXPECT_EQ(tmux.exit_status(), 130);
}

TEST(Tmux, TooSmallTerminalWaitsAndDropsTheKeysTypedBlind) {
    SKIP_WITHOUT_TMUX();
    InTmux tmux(columns, rows, "TERM=screen-256color COLORTERM=");
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Клавиш: 0"));
    tmux.resize(70, 30);
    ASSERT_TRUE(tmux.wait_for_text("the terminal must be at least 80x43; it is 70x30")) << tmux.capture(false);
    tmux.keys({"a"});
    tmux.keys({"b"});
    tmux.resize(90, 47);
    // The picture comes back in the middle of the larger terminal, without the keys typed
    // while it could not be seen.
    const Grid want = replay_grid({});
    ASSERT_TRUE(tmux.wait_for([&](const std::string& pane) {
        auto lines = lines_of(pane);
        if (lines.size() < 2 + rows) return false;
        std::string shifted;
        for (int r = 2; r < 2 + rows; ++r) shifted += (lines[static_cast<std::size_t>(r)].size() >= 5 ? lines[static_cast<std::size_t>(r)].substr(5) : "") + "\n";
        return difference(shifted, want).empty();
    })) << tmux.capture(false);
    tmux.keys({"c"});
    EXPECT_TRUE(tmux.wait_for_text("1: 63")) << tmux.capture(false);
    EXPECT_EQ(tmux.capture(false).find("2: "), std::string::npos);
    tmux.keys({"q"});
    EXPECT_EQ(tmux.exit_status(), 0);
}

struct EndCase {
    const char* what;
    std::function<void(const InTmux&)> end;
    int status;
};

TEST(Tmux, TheTerminalIsRestoredHoweverTheProgramEnds) {
    SKIP_WITHOUT_TMUX();
    const std::vector<EndCase> cases = {
        {"its own status", [](const InTmux& t) { t.keys({"e"}); }, 7},
        {"Ctrl+C", [](const InTmux& t) { t.keys({"C-c"}); }, 130},
        {"exit()", [](const InTmux& t) { t.keys({"X"}); }, 5},
        {"an exception", [](const InTmux& t) { t.keys({"T"}); }, 128 + SIGABRT},
        {"abort()", [](const InTmux& t) { t.keys({"x"}); }, 128 + SIGABRT},
        {"SIGTERM", [](const InTmux& t) { kill(t.probe_pid(), SIGTERM); }, 128 + SIGTERM},
        {"SIGHUP", [](const InTmux& t) { kill(t.probe_pid(), SIGHUP); }, 128 + SIGHUP},
        {"SIGSEGV", [](const InTmux& t) { kill(t.probe_pid(), SIGSEGV); }, 128 + SIGSEGV},
    };
    for (const auto& c : cases) {
        InTmux tmux(columns, rows, "TERM=xterm-256color COLORTERM=");
        ASSERT_TRUE(tmux.started());
        ASSERT_TRUE(tmux.wait_for_text("Клавиш: 0")) << c.what;
        c.end(tmux);
        EXPECT_EQ(tmux.exit_status(), c.status) << c.what;
        EXPECT_TRUE(tmux.settings_restored()) << c.what;
        // The normal screen is back, with what it held before.
        EXPECT_TRUE(tmux.wait_for_text("before-probe", 2)) << c.what << "\n" << tmux.capture(false);
        EXPECT_EQ(tmux.capture(false).find("Клавиш"), std::string::npos) << c.what;
    }
}

TEST(Tmux, PausesAndTheSecondTickRunInRealTime) {
    SKIP_WITHOUT_TMUX();
    InTmux tmux(columns, rows, "TERM=screen-256color COLORTERM=");
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Клавиш: 0"));
    tmux.keys({"p"});
    EXPECT_TRUE(tmux.wait_for_text("Пауза окончена")) << tmux.capture(false);
    const auto start = std::chrono::steady_clock::now();
    tmux.keys({"t"});
    ASSERT_TRUE(tmux.wait_for_text("Счёт окончен")) << tmux.capture(false);
    // Three ticks of a second each: at least about three seconds went by.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
    EXPECT_NE(tmux.capture(false).find("Тиков: 3"), std::string::npos);
    tmux.keys({"q"});
    EXPECT_EQ(tmux.exit_status(), 0);
}

TEST(Tmux, CtrlZSuspendsAndTheProgramComesBackWhole) {
    SKIP_WITHOUT_TMUX();
    // A shell with job control, as at a prompt: the stopped probe is continued with fg.
    InTmux tmux(columns, rows, "TERM=screen-256color COLORTERM=", "set -m; PROBE; echo stopped-$?; read line; fg");
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Клавиш: 0"));
    tmux.keys({"a"});
    ASSERT_TRUE(tmux.wait_for_text("1: 61"));
    tmux.keys({"C-z"});
    // Stopped, on the normal screen, with the terminal as the shell needs it.
    ASSERT_TRUE(tmux.wait_for_text("stopped-148")) << tmux.capture(false);
    EXPECT_NE(tmux.capture(false).find("before-probe"), std::string::npos);
    tmux.keys({"Enter"});
    const Grid want = replay_grid({"a"});
    ASSERT_TRUE(tmux.wait_for([&](const std::string& pane) { return difference(pane, want).empty(); }))
        << difference(tmux.capture(false), want);
    tmux.keys({"q"});
    EXPECT_EQ(tmux.exit_status(), 0);
}

}  // namespace
