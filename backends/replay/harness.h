#pragma once
// Running a program on the replay back end inside a process, as zorvo-replay does.
#include <string>
#include <string_view>

#include "screen/services.h"

namespace screen::replay {

struct RunResult {
    int status = 0;
    bool still_waiting = false;  // the script ran out while the program waited for a key
    std::string output;          // what the script's screen and colours lines printed
    std::string error;           // a malformed script line, with its number
};

// Runs `program` in the current directory with keys from `script` and the virtual clock
// starting at `clock_start` seconds since midnight. Malformed scripts give status 64.
RunResult run_script(const Program& program, std::string_view script, double clock_start = 43200.0);

// As above, also handing the services to `inspect` when the program has ended.
RunResult run_script(const Program& program, std::string_view script, double clock_start,
                     const std::function<void(Services&)>& inspect);

}  // namespace screen::replay
