#pragma once
// Running a program for a person: the command line both programs share (--help,
// --version, display options) and the choice of a back end: the window, or the terminal
// where there is no graphical display. This is the layer above the back ends that `main`
// uses; the screen services never include it.
#include <string_view>

#include "screen/services.h"

namespace frontend {

struct ProgramInfo {
    std::string_view name;     // "zorvo"
    std::string_view title;    // the window title
    std::string_view summary;  // one line for --help
};

int run_interactive(const ProgramInfo& info, int argc, char** argv, const screen::Program& program);

}  // namespace frontend
