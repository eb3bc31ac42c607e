// The page's program: zorvo or basedit, as the page's first argument names it, on the web
// back end in the folder the page filled with the bases. Also the base checks and imports
// the page runs on files a player loads, through the same commands as the qzb tool.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "game/game.h"
#include "screen/web/web_backend.h"
#include "screen/web/web_page.h"
#include "screen/cp866.h"
#include "tools/qzb/check.h"
#include "tools/qzb/cli.h"
#include "tools/qzb/files.h"

namespace {

std::string qzb_output;

int run_program(std::string_view name) {
    screen::web::WebBackend backend;
    try {
        if (name == "basedit") return screen::run_on(backend, editor::run);
        return screen::run_on(backend, game::run);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(name.size()), name.data(), e.what());
        return 1;
    }
}

}  // namespace

extern "C" {

// Runs one qzb command; `command_line` holds its arguments, one a line. Returns the exit
// status; what the command printed is then in zorvo_web_qzb_output().
EMSCRIPTEN_KEEPALIVE int zorvo_web_qzb(const char* command_line) {
    std::vector<std::string> args;
    std::istringstream lines(command_line);
    for (std::string arg; std::getline(lines, arg);) args.push_back(arg);
    std::istringstream in;
    std::ostringstream out;
    const int status = qzb::run(args, in, out, out);
    qzb_output = out.str();
    return status;
}

EMSCRIPTEN_KEEPALIVE const char* zorvo_web_qzb_output() { return qzb_output.c_str(); }

// How many errors `qzb check` finds in the base at `path` for `round` (1 to 3): a base with
// any is refused. -1 when the file cannot be read.
EMSCRIPTEN_KEEPALIVE int zorvo_web_base_errors(const char* path, int round) {
    std::string error;
    const auto bytes = qzb::read_file(path, error);
    if (!bytes) return -1;
    int errors = 0;
    for (const qzb::Finding& finding : qzb::check_base(*bytes, path, round))
        if (finding.severity == qzb::Severity::Error) ++errors;
    return errors;
}

// The code page 866 code of a typed character, or -1 where the code page lacks it.
EMSCRIPTEN_KEEPALIVE int zorvo_web_cp866_of(int ch) {
    if (ch < 0) return -1;
    const auto code = screen::unicode_to_cp866(static_cast<char32_t>(ch));
    return code ? *code : -1;
}
}

int main(int argc, char** argv) {
    // Emscripten starts with a umask of 0777, which makes every new file unreadable
    // (the base qzb import writes, the file beside a base that a change renames over it).
    ::umask(022);
    const std::string_view name = argc > 1 ? argv[1] : "zorvo";
    const int status = run_program(name);
    zorvo_web_ended(status);
    return status;
}
