// The command line both programs share, checked on the probe program, which runs it
// through the same front end.
#include <gtest/gtest.h>

#include "xvfb.h"

namespace {

using sdltest::run_to_end;

struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;  // expected in standard output
    std::string err;  // expected in standard error
};

TEST(CommandLine, OptionsAndErrors) {
    const Case cases[] = {
        {"help", {"--help"}, 0, "Usage: zorvo-probe [OPTION]...", ""},
        {"help lists the display options", {"--help"}, 0, "--aspect=4:3|square", ""},
        {"version", {"--version"}, 0, "zorvo-probe " ZORVO_TEST_VERSION "\n", ""},
        {"unknown option", {"--frobnicate"}, 2, "", "zorvo-probe: unrecognized option '--frobnicate'"},
        {"unknown short option", {"-x"}, 2, "", "unrecognized option '-x'"},
        {"bad aspect", {"--aspect=5:4"}, 2, "", "invalid --aspect '5:4'"},
        {"bad scale", {"--scale", "blurry"}, 2, "", "invalid --scale 'blurry'"},
        {"missing value", {"--scale"}, 2, "", "option '--scale' needs a value"},
        {"value joined or apart", {"--aspect", "square", "--scale=blurry"}, 2, "", "invalid --scale 'blurry'"},
        {"a shortened option", {"--asp=5:4"}, 2, "", "invalid --aspect '5:4'"},
        {"a flag with a value", {"--terminal=yes"}, 2, "", "option '--terminal' takes no value"},
        {"no arguments taken", {"base1.qzb"}, 2, "", "unexpected argument 'base1.qzb'"},
        {"error before help", {"--bad", "--help"}, 2, "", "Try 'zorvo-probe --help'"},
    };
    // No display at all, so a case that wrongly went on to run would fail rather than hang.
    const sdltest::Environment no_display = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
    for (const auto& c : cases) {
        std::vector<std::string> argv = {ZORVO_SDL_PROBE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = run_to_end(argv, no_display);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.name << ": " << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.err, "") << c.name;
        }
    }
}

TEST(CommandLine, WithoutAGraphicalDisplayTheProgramSaysSoAndFails) {
    const auto none = run_to_end({ZORVO_SDL_PROBE}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("zorvo-probe: cannot show the screen: no graphical display"), std::string::npos)
        << none.err;
    // A display that is named but not there.
    const auto gone = run_to_end({ZORVO_SDL_PROBE}, {{"DISPLAY", ":9999"}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    EXPECT_EQ(gone.status, 1);
    EXPECT_NE(gone.err.find("zorvo-probe: cannot show the screen:"), std::string::npos) << gone.err;
    EXPECT_EQ(gone.out, "");
}

}  // namespace
