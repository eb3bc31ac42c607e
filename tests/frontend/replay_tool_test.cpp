// The replay tool's command line, scripts and outputs, run as a user runs it: every bad
// value or input ends with a message and its status, never a hang or a false success.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "bases/bases.h"
#include "support.h"
#include "writers.h"

namespace {

using testing_support::TempDir;
using testing_support::write_base;
using testing_support::write_file;

struct Outcome {
    int status = -1;
    std::string err;
};

// Runs zorvo-replay with `args` (a shell fragment) in the current directory.
Outcome replay(const std::string& args) {
    const std::string command = std::string("timeout 60 ") + ZORVO_REPLAY + " " + args + " 2>stderr.txt";
    const int raw = std::system(command.c_str());
    Outcome run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    run.err = testing_support::read_file("stderr.txt");
    return run;
}

void write_bases() {
    for (int round = 1; round <= 3; ++round) {
        write_base(bases::base_path(round), testing_support::numbered_records(6));
    }
}

struct Case {
    const char* name;
    const char* script;  // written to script.txt; empty: none written
    const char* args;
    int status;
    const char* message;  // a part of standard error
};

class ReplayTool : public testing::TestWithParam<Case> {};

TEST_P(ReplayTool, EndsWithItsStatusAndMessage) {
    const Case& c = GetParam();
    TempDir dir;
    write_bases();
    if (*c.script) write_file("script.txt", c.script);
    mkdir("folder", 0755);
    mkfifo("fifo", 0644);
    const Outcome run = replay(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Replay, ReplayTool,
    testing::Values(
        Case{"clock_nan", "screen\n", "--clock nan script.txt", 2, "--clock takes seconds"},
        Case{"clock_minus_nan", "screen\n", "--clock -nan script.txt", 2, "--clock takes seconds"},
        Case{"clock_NaN", "screen\n", "--clock NaN script.txt", 2, "--clock takes seconds"},
        Case{"clock_infinite", "screen\n", "--clock inf script.txt", 2, "--clock takes seconds"},
        Case{"clock_a_day", "screen\n", "--clock 86400 script.txt", 2,
             "--clock takes seconds since midnight (from 0 to below 86400)"},
        Case{"wait_huge", "wait 1e308\n", "script.txt", 64, "script.txt:1: wait takes"},
        Case{"wait_beyond_a_day", "key Enter\nwait 86400.5\n", "script.txt", 64, "script.txt:2: wait takes"},
        Case{"wait_nan", "wait nan\n", "script.txt", 64, "script.txt:1: wait takes"},
        Case{"wait_infinite", "wait inf\n", "script.txt", 64, "script.txt:1: wait takes"},
        Case{"a_day_of_rules_animation", "key Enter\nwait 86400\nwait 86400\n", "script.txt", 0, "still waiting"},
        Case{"script_directory", "", "folder", 66, "not a regular file"},
        Case{"script_fifo", "", "fifo", 66, "not a regular file"},
        Case{"script_device", "", "/dev/zero", 66, "not a regular file"},
        Case{"script_missing", "", "missing.txt", 66, "cannot read missing.txt"},
        Case{"endless_standard_input", "", "- </dev/zero", 64, "longer than 16 MiB"},
        Case{"screen_to_full_disk", "screen\n", "script.txt >/dev/full", 74, "cannot write the output"},
        Case{"screen_after_end_to_full_disk", "key Esc\nscreen\n", "--editor script.txt >/dev/full", 74,
             "cannot write the output"},
        Case{"png_into_missing_folder", "png nowhere/x.png\n", "script.txt", 74,
             "cannot write nowhere/x.png: No such file or directory"},
        // An output that is not a regular file is refused, never opened to block or write into.
        Case{"png_to_fifo", "png fifo\n", "script.txt", 74, "script.txt:1: cannot write fifo: not a regular file"},
        Case{"png_to_folder", "png folder\n", "script.txt", 74, "cannot write folder: not a regular file"},
        Case{"png_to_device", "png /dev/null\n", "script.txt", 74, "cannot write /dev/null: not a regular file"},
        Case{"clock_joined_to_its_value", "screen\n", "--clock=5 script.txt", 0, "still waiting"},
        Case{"clock_missing_value", "", "--clock", 2, "zorvo-replay: option '--clock' needs a value\n"
                                                       "Try 'zorvo-replay --help' for more information."},
        Case{"unknown_option", "screen\n", "--fast script.txt", 2, "zorvo-replay: unrecognized option '--fast'"},
        Case{"no_script", "", "--editor", 2, "a script is needed"},
        Case{"two_scripts", "screen\n", "script.txt script.txt", 2, "unexpected argument 'script.txt'"},
        Case{"options_after_the_script", "screen\n", "script.txt --clock 5", 0, "still waiting"},
        Case{"version", "", "--version", 0, ""}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(ReplayTool, PngOverARegularFileReplacesIt) {
    TempDir dir;
    write_bases();
    write_file("shot.png", std::string(100000, 'x'));
    write_file("script.txt", "png shot.png\n");
    const Outcome run = replay("script.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string png = testing_support::read_file("shot.png");
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_LT(png.size(), 100000u) << "the old bytes were not cut off";
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

// A script near the longest takes memory of about its own size: its keys are kept packed. Under
// a limit too small for it the tool ends with a message and its status, not an abort.
TEST(ReplayTool, LargeScriptsFitAndTooLittleMemoryEndsWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps memory of its own beyond any limit";
#else
    TempDir dir;
    write_bases();
    std::string keys;
    for (int i = 0; i < 2'500'000; ++i) keys += "key a\n";
    write_file("keys.txt", keys);
    write_file("type.txt", "type " + std::string(14'000'000, 'a') + "\n");
    write_file("small.txt", "key Enter\n");
    std::string err;
    using testing_support::run_program;
    for (const char* script : {"keys.txt", "type.txt"}) {
        EXPECT_EQ(run_program("zorvo-replay", {script}, nullptr, &err, 96u << 20), 0) << script << ": " << err;
        EXPECT_NE(err.find("replay: still waiting"), std::string::npos) << err;
    }
    EXPECT_EQ(run_program("zorvo-replay", {"small.txt"}, nullptr, &err, 24u << 20), 0) << err;
    EXPECT_EQ(run_program("zorvo-replay", {"keys.txt"}, nullptr, &err, 24u << 20), 71) << err;
    EXPECT_EQ(err, "zorvo-replay: out of memory\n");
#endif
}

}  // namespace
