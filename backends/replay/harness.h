#pragma once
// Running a program on the replay back end with a script: the one runner of zorvo-replay,
// the golden-screen tests and the benchmarks.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "backends/replay/replay_backend.h"
#include "screen/services.h"

namespace screen::replay {

// The exit statuses of a run that a script fault ended (those of sysexits.h).
inline constexpr int malformed_script_status = 64;
inline constexpr int output_failed_status = 74;

struct RunResult {
    int status = 0;
    bool still_waiting = false;  // the script ran out while the program waited for a key
    std::string output;          // what the script's screen and colours lines printed (string runs)
    std::optional<ScriptFault> fault;  // a malformed line (nothing ran) or an output that failed
};

// "line N: what is wrong", for a test's or a tool's report.
std::string describe(const ScriptFault& fault);

struct RunOptions {
    double clock_start = 43200.0;  // the virtual clock's start, seconds since midnight
    // Handed the services once the program has ended or the script ran out (not after a fault).
    std::function<void(Services&)> inspect;
    // A back end laid over the replay back end, to run the program on instead (a test's
    // that acts between keys, a benchmark's that measures what is presented): made by the
    // caller over `replay`, and kept by it for as long as the run lasts.
    std::function<Backend&(Backend& replay)> over;
};

// Runs `program` in the current directory with keys from `script`: its output lines write
// to `out` as they run, and those left when the program ends run on the last screen.
// A malformed script runs nothing and gives malformed_script_status, an output that cannot
// be written output_failed_status; a ProgramEnd of the back end gives its status.
RunResult run_script(const Program& program, std::istream& script, std::ostream& out, const RunOptions& options);

// The same with the script in a string and the output in RunResult::output.
RunResult run_script(const Program& program, std::string_view script, const RunOptions& options);
RunResult run_script(const Program& program, std::string_view script, double clock_start = 43200.0);
RunResult run_script(const Program& program, std::string_view script, double clock_start,
                     const std::function<void(Services&)>& inspect);

}  // namespace screen::replay
