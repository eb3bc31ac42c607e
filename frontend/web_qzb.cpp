// The base tool for the pages: checks and imports of the files a player loads, through the
// same commands as qzb. A module of its own, without a program or waits, loaded only when
// a file is loaded.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "qzb/check.h"
#include "qzb/cli.h"
#include "qzb/files.h"
#include "text/messages.h"

namespace {

std::string qzb_output;

// Emscripten starts with a umask of 0777, which would make the bases qzb writes unreadable.
const mode_t startup_umask = ::umask(022);

// The messages in Russian, as the page around them, from the catalogue embedded at /locale.
const bool russian = [] {
    text::use_russian("/locale");
    return true;
}();

}  // namespace

extern "C" {

// Runs one qzb command; `command_line` holds its arguments, one a line. Returns the exit
// status; what the command printed is then in zorvo_qzb_output().
EMSCRIPTEN_KEEPALIVE int zorvo_qzb(const char* command_line) {
    (void)startup_umask;
    (void)russian;
    std::vector<std::string> args;
    std::istringstream lines(command_line);
    for (std::string arg; std::getline(lines, arg);) args.push_back(arg);
    std::istringstream in;
    std::ostringstream out;
    const int status = qzb::run(args, in, out, out);
    qzb_output = out.str();
    return status;
}

EMSCRIPTEN_KEEPALIVE const char* zorvo_qzb_output() { return qzb_output.c_str(); }

// How many errors `qzb check` finds in the base at `path` for `round` (1 to 3): a base with
// any is refused. -1 when the file cannot be read.
EMSCRIPTEN_KEEPALIVE int zorvo_qzb_errors(const char* path, int round) {
    std::string error;
    const auto bytes = qzb::read_file(path, error);
    if (!bytes) return -1;
    int errors = 0;
    for (const qzb::Finding& finding : qzb::check_base(*bytes, path, round))
        if (finding.severity == qzb::Severity::Error) ++errors;
    return errors;
}
}
