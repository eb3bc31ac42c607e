#include "screen/services.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "backends/replay/harness.h"
#include "backends/replay/replay_backend.h"
#include "screen/keys.h"
#include "screen/random.h"
#include "text/cp866.h"

namespace {

using screen::Services;
using screen::replay::run_script;

TEST(Keys, NamesOfTheReplayScript) {
    using namespace screen::keys;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"Enter", "\r"}, {"Esc", "\x1b"}, {"Backspace", "\b"}, {"Tab", "\t"}, {"Space", " "},
        {"Up", up}, {"Down", down}, {"Left", left}, {"Right", right}, {"F1", extended(59)},
        {"F10", extended(68)}, {"F11", extended(133)}, {"F12", extended(134)}, {"a", "a"},
        {"Ж", "\x86"}, {"№", "\xFC"}};
    for (const auto& [name, key] : cases) EXPECT_EQ(from_name(name), key) << name;
    for (const char* bad : {"F13", "F0", "Foo", "ab", "€", ""}) EXPECT_FALSE(from_name(bad)) << bad;
}

TEST(CodePage, RoundTripsEveryPrintableCode) {
    for (int code = 32; code < 256; ++code) {
        std::string one(1, static_cast<char>(code));
        EXPECT_EQ(text::utf8_to_cp866(text::cp866_to_utf8(one, text::Controls::AsGlyphs)), one) << code;
    }
    EXPECT_EQ(text::cp866_to_utf8("\xF2\xFC\xF0\xF1", text::Controls::AsGlyphs), "Є№Ёё");
    EXPECT_FALSE(text::utf8_to_cp866("\xE2\x82\xAC"));  // €
    EXPECT_FALSE(text::utf8_to_cp866("\xD0"));          // cut short
}

// Control codes as the font draws them (the screen) or as themselves (text as data); the two
// differ in nothing else, and data survives a trip through UTF-8 code for code.
TEST(CodePage, ControlCodesAsGlyphsOrAsCodes) {
    using text::Controls;
    const std::string controls("\x00\x04\x09\x0A\x0D\x10\x1A\x7F", 8);
    EXPECT_EQ(text::cp866_to_utf8(controls, Controls::AsGlyphs), " ♦○◙♪►→⌂");
    EXPECT_EQ(text::cp866_to_utf8(controls, Controls::AsCodes), controls);
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        const bool control = code < 32 || code == 127;
        const char32_t as_code = text::cp866_to_unicode(c, Controls::AsCodes);
        EXPECT_EQ(as_code, control ? char32_t(code) : text::cp866_to_unicode(c, Controls::AsGlyphs)) << code;
        EXPECT_EQ(text::unicode_to_cp866(as_code, Controls::AsCodes), c) << code;
        const char32_t glyph = text::cp866_to_unicode(c, Controls::AsGlyphs);
        // A symbol of a control code is no character of the code page as data.
        if (control && code != 0) {
            EXPECT_EQ(text::unicode_to_cp866(glyph, Controls::AsCodes), std::nullopt) << code;
        }
        if (code != 0) {
            EXPECT_EQ(text::unicode_to_cp866(glyph, Controls::AsGlyphs), c) << code;
        }
    }
}

TEST(Random, ReseedRestartsAndCloseSeedsDiffer) {
    screen::Random a(43200.5), b(43200.5), c(43200.50001);
    double first = a.unit();
    EXPECT_EQ(first, b.unit());
    EXPECT_NE(first, c.unit());
    a.reseed(43200.5);
    EXPECT_EQ(a.unit(), first);
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        double u = a.unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        seen.insert(static_cast<int>(u * 4));
    }
    EXPECT_EQ(seen.size(), 4u);
}

// A program that records what it sees, for testing the services and the script language.
struct Probe {
    std::vector<std::string> keys;
    std::vector<double> times;
};

TEST(Replay, KeysArriveInOrderAndWaitsMoveTheClock) {
    Probe probe;
    auto program = [&](Services& s) {
        for (int i = 0; i < 4; ++i) {
            probe.keys.push_back(s.wait_key());
            probe.times.push_back(s.clock_seconds());
        }
        return 7;
    };
    auto r = run_script(program, "# comment\nkey a\nwait 2.5\nkey Up\ntype жx\n", 100.0);
    EXPECT_EQ(r.status, 7);
    EXPECT_FALSE(r.still_waiting);
    EXPECT_EQ(probe.keys, (std::vector<std::string>{"a", screen::keys::up, "\xA6", "x"}));
    EXPECT_DOUBLE_EQ(probe.times[0], 100.0);
    EXPECT_DOUBLE_EQ(probe.times[1], 102.5);
}

TEST(Replay, ScreenLinesRunWhenTheProgramLooksForAKeyAndAfterTheEnd) {
    auto program = [](Services& s) {
        s.print_text("one");
        s.wait_key();
        s.clear_screen();
        s.print_text("two");
        return 3;
    };
    auto r = run_script(program, "screen\nkey x\nscreen\nkey y\ncolours\n");
    EXPECT_EQ(r.status, 3);
    ASSERT_EQ(r.output.size(), 2 * 43 * 81 + 43 * 81u);
    EXPECT_EQ(r.output.substr(0, 3), "one");
    EXPECT_EQ(r.output.substr(43 * 81, 3), "two");  // the last screen, after the end
    EXPECT_EQ(r.output.substr(2 * 43 * 81, 3), "777");
}

TEST(Replay, RunningOutOfScriptWhileWaitingAndMalformedLines) {
    auto waits = [](Services& s) {
        s.wait_key();
        s.wait_key();
        return 5;
    };
    auto r = run_script(waits, "key a\n");
    EXPECT_TRUE(r.still_waiting);
    EXPECT_EQ(r.status, 0);
    for (const char* bad : {"key F13\n", "code 256\n", "wait -1\n", "jump\n", "type €\n", "screen now\n"}) {
        auto m = run_script(waits, std::string("key a\n") + bad);
        EXPECT_EQ(m.status, 64) << bad;
        ASSERT_TRUE(m.fault) << bad;
        EXPECT_EQ(m.fault->kind, screen::replay::ScriptFault::Kind::Malformed) << bad;
        EXPECT_EQ(m.fault->line, 2) << bad;
    }
}

TEST(Replay, PollDuringAScriptWaitGivesNothingUntilTheTimeHasPassed) {
    Probe probe;
    auto program = [&](Services& s) {
        // An animation: pause and poll, as the rules screen does.
        for (int step = 0; step < 200; ++step) {
            s.pause_ticks(5);
            auto key = s.poll_key();
            if (!key.empty()) {
                probe.times.push_back(s.clock_seconds());
                return step;
            }
        }
        return -1;
    };
    auto r = run_script(program, "wait 1\nkey z\n", 0.0);
    // Polls at 5/18.2 s steps. The wait starts at the first poll (the first look for a
    // key), and the first poll a second after that takes the key.
    EXPECT_EQ(r.status, 4);
    EXPECT_NEAR(probe.times.at(0), 25 / 18.2, 1e-9);
}

TEST(Services, SecondTickRunsInsideWaitsAndCanEndThem) {
    std::vector<double> ticks;
    std::string result = "unset";
    auto program = [&](Services& s) {
        int left = 3;
        s.arm_second_tick([&] {
            ticks.push_back(s.clock_seconds());
            if (--left == 0) {
                s.disarm_second_tick();
                return screen::TickAction::Leave;
            }
            return screen::TickAction::Continue;
        });
        result = s.wait_key();
        return 0;
    };
    auto r = run_script(program, "wait 10\nkey a\n", 0.0);
    EXPECT_EQ(result, "");
    EXPECT_EQ(ticks, (std::vector<double>{1, 2, 3}));
    // A key before the first tick ends the wait without any tick.
    ticks.clear();
    run_script(program, "wait 0.5\nkey a\n", 0.0);
    EXPECT_EQ(result, "a");
    EXPECT_TRUE(ticks.empty());
}

TEST(Services, TickDueTogetherWithAKeyComesFirst) {
    std::vector<std::string> order;
    auto program = [&](Services& s) {
        s.arm_second_tick([&] {
            order.push_back("tick");
            return screen::TickAction::Continue;
        });
        order.push_back(s.wait_key());
        s.disarm_second_tick();
        return 0;
    };
    run_script(program, "wait 1\nkey k\n", 0.0);
    EXPECT_EQ(order, (std::vector<std::string>{"tick", "k"}));
}

TEST(Services, SecondsTheProgramDidNotWaitAreNotMadeUpInABurst) {
    std::vector<double> ticks;
    auto program = [&](Services& s) {
        s.arm_second_tick([&] {
            ticks.push_back(s.clock_seconds());
            return screen::TickAction::Continue;
        });
        s.pause_ticks(60 * 18.2);  // a minute in which the program looks for no key
        s.wait_key();
        s.disarm_second_tick();
        return 0;
    };
    run_script(program, "wait 2.5\nkey a\n", 0.0);
    EXPECT_EQ(ticks, (std::vector<double>{60, 61, 62}));
}

}  // namespace

namespace {

// How a run ends, as the one runner reports it for zorvo-replay and the tests alike.
struct EndCase {
    const char* name;
    screen::Program program;
    const char* script;
    int status;
    bool still_waiting;
    int screens;  // screen lines that printed
};

class RunEnds : public testing::TestWithParam<EndCase> {};

TEST_P(RunEnds, WithTheProgramsStatusAndTheOutputLinesLeft) {
    const EndCase& c = GetParam();
    bool inspected = false;
    const auto r = run_script(c.program, c.script, 43200.0, [&](Services&) { inspected = true; });
    EXPECT_FALSE(r.fault);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.still_waiting, c.still_waiting);
    EXPECT_EQ(r.output.size(), static_cast<std::size_t>(c.screens) * screen::rows * (screen::columns + 1));
    EXPECT_TRUE(inspected);
}

INSTANTIATE_TEST_SUITE_P(
    Replay, RunEnds,
    testing::Values(
        EndCase{"returns", [](Services& s) { return s.wait_key() == "a" ? 3 : 9; }, "key a\nscreen\nkey b\nscreen\n", 3,
                false, 2},
        // The back end ends the program (a closed window, Ctrl+C in the terminal).
        EndCase{"ended_by_the_back_end", [](Services&) -> int { throw screen::ProgramEnd{5}; }, "key a\nscreen\n", 5,
                false, 1},
        EndCase{"still_waiting", [](Services& s) { return s.wait_key().empty() ? 1 : 2; }, "screen\n", 0, true, 1}),
    [](const testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

TEST(Replay, AnOutputThatCannotBeWrittenIsAFaultOfItsLine) {
    const auto r = run_script([](Services& s) { return s.wait_key().empty() ? 1 : 0; },
                              "key a\npng /nonexistent-folder/x.png\n");
    ASSERT_TRUE(r.fault);
    EXPECT_EQ(r.fault->kind, screen::replay::ScriptFault::Kind::Output);
    EXPECT_EQ(r.fault->line, 2);
    EXPECT_EQ(r.status, screen::replay::output_failed_status);
}

}  // namespace
