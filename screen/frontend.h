#pragma once
// Running a program for a person: in a window, or in a terminal where there is no
// graphical display. Parses the options both programs share (--help, --version, display
// options) and returns the process's exit status.
#include <string_view>

#include "screen/services.h"

namespace screen {

struct ProgramInfo {
    std::string_view name;     // "zorvo"
    std::string_view title;    // the window title
    std::string_view summary;  // one line for --help
};

int run_interactive(const ProgramInfo& info, int argc, char** argv, const Program& program);

}  // namespace screen
