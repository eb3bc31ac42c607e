#include "frontend/frontend.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "frontend/bases_folder.h"

#include "backends/sdl/sdl_backend.h"
#include "backends/term/terminal.h"

#ifndef ZORVO_VERSION
#error "ZORVO_VERSION must be defined by the build"
#endif

namespace frontend {
namespace {

using screen::Program;
namespace sdl = screen::sdl;
namespace term = screen::term;

struct Options {
    sdl::WindowOptions window;
    bool terminal = false;  // run in the terminal even where a window could open
    std::optional<std::filesystem::path> bases;  // --bases DIR
};

void print_help(const ProgramInfo& info) {
    std::printf(
        "Usage: %.*s [OPTION]...\n"
        "%.*s: %.*s.\n"
        "\n"
        "Options:\n"
        "  --fullscreen            start in desktop fullscreen\n"
        "  --aspect=4:3|square     the picture's shape: 4:3, each pixel 1.37 times taller\n"
        "                          than wide (the default), or square pixels\n"
        "  --scale=sharp|nearest   sharp: crisp whole-pixel scaling, smoothed only for the\n"
        "                          last fraction (the default); nearest: plain nearest pixel\n"
        "  --terminal              run in this terminal (at least 80x43) instead of a window;\n"
        "                          the default where there is no graphical display\n"
        "  --bases=DIR             use the question bases base1.qzb to base3.qzb in DIR\n"
        "                          (by default the current folder, or the per-user folder\n"
        "                          ~/.local/share/zorvo when the current folder holds none\n"
        "                          and the sample bases are installed)\n"
        "  -h, --help              show this help and exit\n"
        "  --version               show the version and exit\n"
        "\n"
        "In the window, Alt+Enter switches fullscreen on and off, and Print Screen (or\n"
        "Ctrl+F5) saves the screen as %.*s-0001.png, %.*s-0002.png ... in the current\n"
        "directory; with Shift as well, the picture as the window shows it. Closing the\n"
        "window ends the program.\n",
        static_cast<int>(info.name.size()), info.name.data(), static_cast<int>(info.name.size()), info.name.data(),
        static_cast<int>(info.summary.size()), info.summary.data(), static_cast<int>(info.name.size()),
        info.name.data(), static_cast<int>(info.name.size()), info.name.data());
}

// Reports a wrong command line the way command-line tools do; the caller exits with 2.
int usage_error(const ProgramInfo& info, const std::string& message) {
    std::fprintf(stderr, "%.*s: %s\nTry '%.*s --help' for more information.\n", static_cast<int>(info.name.size()),
                 info.name.data(), message.c_str(), static_cast<int>(info.name.size()), info.name.data());
    return 2;
}

// Parses the command line into `options`; an exit status when the program is not to run
// (after --help, --version or a wrong option).
std::optional<int> parse(const ProgramInfo& info, int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // "--aspect=X" and "--aspect X" are the same, as with other programs.
        auto value_of = [&](const std::string& option, std::string& value) {
            if (arg.rfind(option + "=", 0) == 0) {
                value = arg.substr(option.size() + 1);
                return true;
            }
            if (arg == option && i + 1 < argc) {
                value = argv[++i];
                return true;
            }
            return false;
        };
        std::string value;
        if (arg == "--help" || arg == "-h") {
            print_help(info);
            return 0;
        } else if (arg == "--version") {
            std::printf("%.*s %s\n", static_cast<int>(info.name.size()), info.name.data(), ZORVO_VERSION);
            return 0;
        } else if (arg == "--terminal") {
            options.terminal = true;
        } else if (arg == "--fullscreen") {
            options.window.fullscreen = true;
        } else if (value_of("--aspect", value)) {
            if (value == "4:3") options.window.aspect = sdl::Aspect::FourThree;
            else if (value == "square") options.window.aspect = sdl::Aspect::Square;
            else return usage_error(info, "invalid --aspect '" + value + "' (choose 4:3 or square)");
        } else if (value_of("--scale", value)) {
            if (value == "sharp") options.window.scaling = sdl::Scaling::Sharp;
            else if (value == "nearest") options.window.scaling = sdl::Scaling::Nearest;
            else return usage_error(info, "invalid --scale '" + value + "' (choose sharp or nearest)");
        } else if (value_of("--bases", value)) {
            if (value.empty()) return usage_error(info, "option '--bases' requires a folder");
            options.bases = value;
        } else if (arg == "--aspect" || arg == "--scale" || arg == "--bases") {
            return usage_error(info, "option '" + arg + "' requires a value");
        } else if (arg.rfind("-", 0) == 0) {
            return usage_error(info, "unrecognized option '" + arg + "'");
        } else {
            return usage_error(info, "unexpected argument '" + arg + "'");
        }
    }
    return std::nullopt;
}

// Where no window can be opened: the terminal, if the program runs in one; otherwise the
// program says why it cannot run.
int run_without_window(const ProgramInfo& info, const std::string& reason, const Program& program) {
    if (term::usable()) return term::run_in_terminal(info.name, info.title, program);
    std::fprintf(stderr, "%.*s: cannot show the screen: %s\n", static_cast<int>(info.name.size()), info.name.data(),
                 reason.c_str());
    return 1;
}

// Makes the folder of the question bases the current folder, and says so on standard
// error when it is not the folder the program was started in. False after a message.
bool enter_bases_folder(const ProgramInfo& info, const Options& options) {
    std::string error;
    const auto folder = choose_bases_folder(options.bases, installed_samples_folder(), user_bases_folder(), error);
    const auto say = [&](const std::string& text) {
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(info.name.size()), info.name.data(), text.c_str());
    };
    if (!folder) {
        say(error);
        return false;
    }
    if (folder->path.empty()) return true;
    if (chdir(folder->path.c_str()) != 0) {
        say("cannot use " + folder->path.string() + ": " + std::strerror(errno));
        return false;
    }
    if (!options.bases) {
        say("using the question bases in " + folder->path.string() +
            (folder->copied_samples ? " (the sample bases were copied there)" : ""));
    }
    return true;
}

}  // namespace

int run_interactive(const ProgramInfo& info, int argc, char** argv, const Program& program) {
    Options options;
    options.window.name = std::string(info.name);
    options.window.title = std::string(info.title);
    if (auto status = parse(info, argc, argv, options)) return *status;
    if (!enter_bases_folder(info, options)) return 1;

    if (options.terminal) return term::run_in_terminal(info.name, info.title, program);
    std::string error;
    auto window = sdl::SdlBackend::open(options.window, error);
    if (!window) return run_without_window(info, error, program);
    return screen::run_on(*window, program);
}

}  // namespace frontend
