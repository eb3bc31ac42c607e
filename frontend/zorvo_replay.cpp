// zorvo-replay: runs the game (or with --editor the editor) on the headless back end, in
// the current directory, with a virtual clock and keys from a script.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "backends/replay/harness.h"
#include "editor/editor.h"
#include "game/game.h"
#include "screen/services.h"
#include "text/command_line.h"
#include "text/messages.h"

namespace {

using text::N_;
using text::tr;

constexpr int no_input_status = 66;
constexpr int output_status = 74;
constexpr int out_of_memory_status = 71;

// Flushes the screens printed so far; false, after a message, when they could not be written.
bool flush_output() {
    std::cout.flush();
    if (std::cout) return true;
    std::fputs(tr("zorvo-replay: cannot write the output\n"), stderr);
    return false;
}

// A script is a regular file (or standard input): a directory cannot be read, a fifo may
// never be written to, and a device such as /dev/zero never ends.
bool open_script(const std::string& path, std::ifstream& file) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        std::fputs(text::format(tr("zorvo-replay: cannot read %s: %s\n"), path.c_str(), std::strerror(errno)).c_str(),
                   stderr);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        std::fputs(text::format(tr("zorvo-replay: cannot read %s: not a regular file\n"), path.c_str()).c_str(), stderr);
        return false;
    }
    file.open(path);
    if (!file) {
        std::fputs(text::format(tr("zorvo-replay: cannot read %s: %s\n"), path.c_str(), std::strerror(errno)).c_str(),
                   stderr);
        return false;
    }
    return true;
}

// The tool's options; --help lists them in this order.
const text::Option options_table[] = {
    {"editor", 0, nullptr, N_("run the editor basedit instead of the game")},
    {"clock", 0, "SECONDS",
     N_("start the virtual clock at SECONDS since midnight\n(from 0 to below 86400; 43200, noon, by default)")},
    {"help", 'h', nullptr, N_("show this help and exit")},
    {"version", 0, nullptr, N_("show the version and exit")},
};

void print_help() {
    std::fputs(tr("Usage: zorvo-replay [OPTION]... SCRIPT\n"
                  "Runs zorvo (or basedit with --editor) headless, with keys from SCRIPT (- for\n"
                  "standard input) and a virtual clock.\n"
                  "\n"
                  "Options:\n"),
               stdout);
    std::fputs(text::options_help(options_table).c_str(), stdout);
    std::fputs(tr("\nExit status: the program's own; 0 when the script ends while the program waits\n"
                  "for a key; 2 for a wrong command line; 64 for a malformed script line; 66 when\n"
                  "the script cannot be read; 74 when an output cannot be written.\n"),
               stdout);
}

int usage(const std::string& message) {
    std::fputs(text::usage_error("zorvo-replay", message).c_str(), stderr);
    return text::usage_status;
}

int run(int argc, char** argv) {
    bool editor = false;
    double clock_start = 43200.0;
    const auto parsed = text::parse_command_line(options_table, std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.line) return usage(parsed.error);
    for (const auto& [option, value] : parsed.line->options) {
        const std::string_view name = option->name;
        if (name == "help") {
            print_help();
            return 0;
        } else if (name == "version") {
            std::fputs(text::version_line("zorvo-replay").c_str(), stdout);
            return 0;
        } else if (name == "editor") {
            editor = true;
        } else if (name == "clock") {
            char* end = nullptr;
            clock_start = std::strtod(value.c_str(), &end);
            if (end == value.c_str() || *end != '\0' || !std::isfinite(clock_start) || clock_start < 0 ||
                clock_start >= 86400) {
                return usage(tr("--clock takes seconds since midnight (from 0 to below 86400)"));
            }
        }
    }
    const auto& operands = parsed.line->operands;
    if (operands.empty()) return usage(tr("a script is needed"));
    if (operands.size() > 1) return usage(text::format(tr("unexpected argument '%s'"), operands[1].c_str()));
    const std::string script_path = operands[0];

    std::ifstream file;
    std::istream* in = &std::cin;
    if (script_path != "-") {
        if (!open_script(script_path, file)) return no_input_status;
        in = &file;
    }

    const screen::Program program = editor ? screen::Program(editor::run) : screen::Program(game::run);
    const auto result = screen::replay::run_script(program, *in, std::cout, {clock_start, nullptr, nullptr});
    if (result.fault) {
        std::fprintf(stderr, "zorvo-replay: %s:%d: %s\n", script_path.c_str(), result.fault->line,
                     result.fault->message.c_str());
        return result.status;
    }
    if (!flush_output()) return output_status;
    if (result.still_waiting) {
        std::fprintf(stderr, "replay: still waiting\n");
        return 0;
    }
    std::fprintf(stderr, "replay: ended with status %d\n", result.status);
    return result.status;
}

}  // namespace

int main(int argc, char** argv) {
    text::use_user_language(text::installed_catalogues());
    // A script or a run too big for the memory there is ends with a message and a status, not
    // with an abort.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cout.clear();
        std::fprintf(stderr, "zorvo-replay: out of memory\n");
        return out_of_memory_status;
    }
}
