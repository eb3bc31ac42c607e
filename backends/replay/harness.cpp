#include "backends/replay/harness.h"

#include <istream>
#include <sstream>

namespace screen::replay {

std::string describe(const ScriptFault& fault) { return "line " + std::to_string(fault.line) + ": " + fault.message; }

RunResult run_script(const Program& program, std::istream& script, std::ostream& out, const RunOptions& options) {
    RunResult result;
    auto lines = parse_script(script);
    if (!lines) {
        result.status = malformed_script_status;
        result.fault = std::move(lines.error());
        return result;
    }
    ReplayBackend replay(std::move(*lines), out, options.clock_start);
    Services services(options.over ? options.over(replay) : replay);
    try {
        try {
            result.status = run(services, program);
            replay.finish(services.display());
        } catch (const ScriptExhausted&) {
            result.still_waiting = true;
            result.status = 0;
        }
    } catch (const ScriptFault& fault) {
        result.status = output_failed_status;
        result.fault = fault;
        return result;
    }
    if (options.inspect) options.inspect(services);
    return result;
}

RunResult run_script(const Program& program, std::string_view script, const RunOptions& options) {
    std::istringstream in{std::string(script)};
    std::ostringstream out;
    RunResult result = run_script(program, in, out, options);
    result.output = out.str();
    return result;
}

RunResult run_script(const Program& program, std::string_view script, double clock_start) {
    return run_script(program, script, RunOptions{clock_start, nullptr, nullptr});
}

RunResult run_script(const Program& program, std::string_view script, double clock_start,
                     const std::function<void(Services&)>& inspect) {
    return run_script(program, script, RunOptions{clock_start, inspect, nullptr});
}

}  // namespace screen::replay
