// The terminal back end in a real terminal emulator: the probe program runs in tmux,
// driven by send-keys, and the captured pane is compared with what the same program shows
// on the replay back end for the same keys.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <sstream>

#include "backends/replay/replay_backend.h"
#include "backends/term/cell_art.h"
#include "probe.h"
#include "screen/keys.h"
#include "screen/services.h"
#include "tmux_session.h"

namespace {

using screen::columns;
using screen::rows;
using screen::term::ColourMode;
using screen::term::Grid;
using termtest::colour_difference;
using termtest::difference;
using termtest::have_tmux;
using termtest::InTmux;
using termtest::lines_of;

// The probe in tmux, with the environment `env`.
class Probe : public InTmux {
public:
    explicit Probe(const std::string& env, const std::string& shape = "PROGRAM")
        : InTmux(columns, rows, env, termtest::quoted(ZORVO_TERM_PROBE), shape) {}
};

// What the probe shows after `keys` on the replay back end, as the terminal draws it.
Grid replay_grid(const std::vector<std::string>& keys,
                 screen::term::PixelStyle style = screen::term::PixelStyle::Braille) {
    std::vector<screen::replay::ScriptLine> script;
    for (const auto& key : keys)
        script.push_back(screen::replay::ScriptLine::of_keys(static_cast<int>(script.size() + 1), {key}));
    std::ostringstream out;
    screen::replay::ReplayBackend backend(script, out);
    screen::Services services(backend);
    try {
        termtest::probe_program(services);
    } catch (const screen::replay::ScriptExhausted&) {
    }
    return screen::term::compose(services.display(), style);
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
    Probe tmux(GetParam().env);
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
    Probe tmux("TERM=screen-256color COLORTERM=");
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
    Probe tmux("TERM=screen-256color COLORTERM=");
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Клавиш: 0"));
    tmux.resize(70, 30);
    ASSERT_TRUE(tmux.wait_for_text("Окно терминала должно быть не меньше 80x43, сейчас 70x30")) << tmux.capture(false);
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
    std::vector<EndCase> cases = {
        {"its own status", [](const InTmux& t) { t.keys({"e"}); }, 7},
        {"Ctrl+C", [](const InTmux& t) { t.keys({"C-c"}); }, 130},
        {"exit()", [](const InTmux& t) { t.keys({"X"}); }, 5},
        {"an exception", [](const InTmux& t) { t.keys({"T"}); }, 128 + SIGABRT},
        {"abort()", [](const InTmux& t) { t.keys({"x"}); }, 128 + SIGABRT},
        {"SIGTERM", [](const InTmux& t) { kill(t.program_pid(), SIGTERM); }, 128 + SIGTERM},
        {"SIGHUP", [](const InTmux& t) { kill(t.program_pid(), SIGHUP); }, 128 + SIGHUP},
        {"SIGSEGV", [](const InTmux& t) { kill(t.program_pid(), SIGSEGV); }, 128 + SIGSEGV},
        {"a stack overflow", [](const InTmux& t) { t.keys({"O"}); }, 128 + SIGSEGV},
    };
    // Every other signal whose default action ends the process.
    for (int sig : {SIGQUIT, SIGILL, SIGTRAP, SIGBUS, SIGFPE, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGSTKFLT, SIGXCPU,
                    SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS, SIGRTMIN, SIGRTMAX}) {
        cases.push_back({strsignal(sig), [sig](const InTmux& t) { kill(t.program_pid(), sig); }, 128 + sig});
    }
    for (const auto& c : cases) {
        Probe tmux("TERM=xterm-256color COLORTERM=");
        ASSERT_TRUE(tmux.started());
        ASSERT_TRUE(tmux.wait_for_text("Клавиш: 0")) << c.what;
        c.end(tmux);
        EXPECT_EQ(tmux.exit_status(), c.status) << c.what;
        EXPECT_TRUE(tmux.settings_restored()) << c.what;
        EXPECT_EQ(tmux.modes(), "alternate=0 cursor=1 wrap=1") << c.what;
        // The normal screen is back, with what it held before.
        EXPECT_TRUE(tmux.wait_for_text("before-program", 2)) << c.what << "\n" << tmux.capture(false);
        EXPECT_EQ(tmux.capture(false).find("Клавиш"), std::string::npos) << c.what;
    }
}

TEST(Tmux, ALocaleThatCannotShowRussianStopsWithItsReason) {
    SKIP_WITHOUT_TMUX();
    Probe tmux("LC_ALL=C TERM=xterm-256color");
    ASSERT_TRUE(tmux.started());
    EXPECT_EQ(tmux.exit_status(), 1);
    EXPECT_TRUE(tmux.wait_for_text("cannot use the terminal: the character set ANSI_X3.4-1968", 2))
        << tmux.capture(false);
    EXPECT_TRUE(tmux.settings_restored());
}

TEST(Tmux, PausesAndTheSecondTickRunInRealTime) {
    SKIP_WITHOUT_TMUX();
    Probe tmux("TERM=screen-256color COLORTERM=");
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
    Probe tmux("TERM=screen-256color COLORTERM=", "set -m; PROGRAM; echo stopped-$?; read line; fg");
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Клавиш: 0"));
    tmux.keys({"a"});
    ASSERT_TRUE(tmux.wait_for_text("1: 61"));
    tmux.keys({"C-z"});
    // Stopped, on the normal screen, with the terminal as the shell needs it.
    ASSERT_TRUE(tmux.wait_for_text("stopped-148")) << tmux.capture(false);
    EXPECT_NE(tmux.capture(false).find("before-program"), std::string::npos);
    tmux.keys({"Enter"});
    const Grid want = replay_grid({"a"});
    ASSERT_TRUE(tmux.wait_for([&](const std::string& pane) { return difference(pane, want).empty(); }))
        << difference(tmux.capture(false), want);
    tmux.keys({"q"});
    EXPECT_EQ(tmux.exit_status(), 0);
}

}  // namespace
