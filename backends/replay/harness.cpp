#include "backends/replay/harness.h"

#include <sstream>

#include "backends/replay/replay_backend.h"

namespace screen::replay {

RunResult run_script(const Program& program, std::string_view script, double clock_start) {
    return run_script(program, script, clock_start, nullptr);
}

RunResult run_script(const Program& program, std::string_view script, double clock_start,
                     const std::function<void(Services&)>& inspect) {
    RunResult result;
    std::ostringstream out;
    std::istringstream in{std::string(script)};
    try {
        ReplayBackend backend(parse_script(in), out, clock_start);
        Services services(backend);
        try {
            result.status = program(services);
            backend.finish(services.display());
        } catch (const ProgramEnd& end) {
            result.status = end.status;
            backend.finish(services.display());
        } catch (const ScriptExhausted&) {
            result.still_waiting = true;
            result.status = 0;
        }
        if (inspect) inspect(services);
    } catch (const ScriptError& e) {
        result.status = 64;
        result.error = "line " + std::to_string(e.line) + ": " + e.message;
    } catch (const OutputError& e) {
        result.status = 74;
        result.error = "line " + std::to_string(e.line) + ": " + e.message;
    }
    result.output = out.str();
    return result;
}

}  // namespace screen::replay
