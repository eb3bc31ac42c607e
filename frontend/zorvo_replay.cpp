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

#include "backends/replay/replay_backend.h"
#include "editor/editor.h"
#include "game/game.h"
#include "screen/services.h"

namespace {

constexpr int usage_status = 64;
constexpr int no_input_status = 66;
constexpr int output_status = 74;
constexpr int out_of_memory_status = 71;

#ifndef ZORVO_VERSION
#error "ZORVO_VERSION must be defined by the build"
#endif

// Flushes the screens printed so far; false, after a message, when they could not be written.
bool flush_output() {
    std::cout.flush();
    if (std::cout) return true;
    std::fprintf(stderr, "zorvo-replay: cannot write the output\n");
    return false;
}

// A script is a regular file (or standard input): a directory cannot be read, a fifo may
// never be written to, and a device such as /dev/zero never ends.
bool open_script(const std::string& path, std::ifstream& file) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "zorvo-replay: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "zorvo-replay: cannot read %s: not a regular file\n", path.c_str());
        return false;
    }
    file.open(path);
    if (!file) {
        std::fprintf(stderr, "zorvo-replay: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: zorvo-replay [--editor] [--clock SECONDS] SCRIPT\n");
    return usage_status;
}

int run(int argc, char** argv) {
    bool editor = false;
    double clock_start = 43200.0;
    std::string script_path;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--editor") {
            editor = true;
        } else if (arg == "--clock" && i + 1 < argc) {
            char* end = nullptr;
            clock_start = std::strtod(argv[++i], &end);
            if (end == argv[i] || *end != '\0' || !std::isfinite(clock_start) || clock_start < 0 ||
                clock_start >= 86400) {
                std::fprintf(stderr, "zorvo-replay: --clock takes seconds since midnight (from 0 to below 86400)\n");
                return usage_status;
            }
        } else if (arg == "--help" || arg == "-h") {
            std::printf("usage: zorvo-replay [--editor] [--clock SECONDS] SCRIPT\n"
                        "Runs zorvo (or basedit with --editor) headless, with keys from SCRIPT (- for\n"
                        "standard input) and a virtual clock starting at SECONDS since midnight.\n");
            return 0;
        } else if (arg == "--version") {
            std::printf("zorvo-replay %s\n", ZORVO_VERSION);
            return 0;
        } else if (script_path.empty() && (arg == "-" || !arg.starts_with("--"))) {
            script_path = std::string(arg);
        } else {
            return usage();
        }
    }
    if (script_path.empty()) return usage();

    std::ifstream file;
    std::istream* in = &std::cin;
    if (script_path != "-") {
        if (!open_script(script_path, file)) return no_input_status;
        in = &file;
    }

    using namespace screen::replay;
    std::vector<ScriptLine> script;
    try {
        script = parse_script(*in);
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "zorvo-replay: %s:%d: %s\n", script_path.c_str(), e.line, e.message.c_str());
        return usage_status;
    }
    ReplayBackend backend(std::move(script), std::cout, clock_start);
    screen::Services services(backend);
    int status = 0;
    try {
        try {
            status = editor ? editor::run(services) : game::run(services);
        } catch (const screen::ProgramEnd& end) {
            status = end.status;
        }
        backend.finish(services.display());
    } catch (const ScriptExhausted&) {
        if (!flush_output()) return output_status;
        std::fprintf(stderr, "replay: still waiting\n");
        return 0;
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "zorvo-replay: %s:%d: %s\n", script_path.c_str(), e.line, e.message.c_str());
        return usage_status;
    } catch (const OutputError& e) {
        std::fprintf(stderr, "zorvo-replay: %s:%d: %s\n", script_path.c_str(), e.line, e.message.c_str());
        return output_status;
    }
    if (!flush_output()) return output_status;
    std::fprintf(stderr, "replay: ended with status %d\n", status);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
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
