#include "frontend/frontend.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frontend/bases_folder.h"

#include "backends/sdl/sdl_backend.h"
#include "backends/term/terminal.h"
#include "text/command_line.h"
#include "text/messages.h"


namespace frontend {
namespace {

using screen::Program;
using text::N_;
using text::tr;
namespace sdl = screen::sdl;
namespace term = screen::term;

struct Options {
    sdl::WindowOptions window;
    bool terminal = false;  // run in the terminal even where a window could open
    bool lines = false;     // in the terminal, as lines of text for screen readers
    std::optional<std::filesystem::path> bases;  // --bases DIR
};

// The options of both programs; --help lists them in this order.
const text::Option options_table[] = {
    {"fullscreen", 0, nullptr, N_("start in desktop fullscreen")},
    {"aspect", 0, "4:3|square",
     N_("the picture's shape: 4:3, each pixel 1.37 times taller\nthan wide (the default), or square pixels")},
    {"scale", 0, "sharp|nearest",
     N_("sharp: crisp whole-pixel scaling, smoothed only for the\nlast fraction (the default); nearest: plain "
        "nearest pixel")},
    {"terminal", 0, nullptr,
     N_("run in this terminal (at least 80x43) instead of a window;\nthe default where there is no graphical "
        "display")},
    {"lines", 0, nullptr,
     N_("run in this terminal as lines of text, for screen readers\nand braille displays: at each wait, the rows of "
        "the\nscreen that changed")},
    {"bases", 0, "DIR",
     N_("use the question bases base1.qzb to base3.qzb in DIR\n(by default the current folder, or the per-user "
        "folder\n~/.local/share/zorvo when the current folder holds none\nand the sample bases are installed)")},
    {"help", 'h', nullptr, N_("show this help and exit")},
    {"version", 0, nullptr, N_("show the version and exit")},
};

void print_help(const ProgramInfo& info) {
    const std::string name(info.name);
    std::fputs(text::format(tr("Usage: %s [OPTION]...\n"), name.c_str()).c_str(), stdout);
    std::fputs(text::format("%s: %s.\n\n", name.c_str(), tr(std::string(info.summary).c_str())).c_str(), stdout);
    std::fputs(tr("Options:\n"), stdout);
    std::fputs(text::options_help(options_table).c_str(), stdout);
    std::fputs(text::format(tr("\nIn the window, Alt+Enter switches fullscreen on and off, and Print Screen (or\n"
                               "Ctrl+F5) saves the screen as %s-0001.png, %s-0002.png ... in the current\n"
                               "directory; with Shift as well, the picture as the window shows it. Closing the\n"
                               "window ends the program.\n"),
                            name.c_str(), name.c_str())
                   .c_str(),
               stdout);
}

// Reports a wrong command line the way command-line tools do, with the status they use.
int usage_error(const ProgramInfo& info, const std::string& message) {
    std::fputs(text::usage_error(info.name, message).c_str(), stderr);
    return text::usage_status;
}

// Parses the command line into `options`; an exit status when the program is not to run
// (after --help, --version or a wrong option).
std::optional<int> parse(const ProgramInfo& info, int argc, char** argv, Options& options) {
    const auto parsed = text::parse_command_line(options_table, std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.line) return usage_error(info, parsed.error);
    if (!parsed.line->operands.empty())
        return usage_error(info, text::format(tr("unexpected argument '%s'"), parsed.line->operands[0].c_str()));
    for (const auto& [option, value] : parsed.line->options) {
        const std::string_view name = option->name;
        if (name == "help") {
            print_help(info);
            return 0;
        } else if (name == "version") {
            std::fputs(text::version_line(info.name).c_str(), stdout);
            return 0;
        } else if (name == "terminal") {
            options.terminal = true;
        } else if (name == "lines") {
            options.lines = true;
        } else if (name == "fullscreen") {
            options.window.fullscreen = true;
        } else if (name == "aspect") {
            if (value == "4:3") options.window.aspect = sdl::Aspect::FourThree;
            else if (value == "square") options.window.aspect = sdl::Aspect::Square;
            else return usage_error(info, text::format(tr("invalid --aspect '%s' (choose 4:3 or square)"), value.c_str()));
        } else if (name == "scale") {
            if (value == "sharp") options.window.scaling = sdl::Scaling::Sharp;
            else if (value == "nearest") options.window.scaling = sdl::Scaling::Nearest;
            else return usage_error(info, text::format(tr("invalid --scale '%s' (choose sharp or nearest)"), value.c_str()));
        } else if (name == "bases") {
            if (value.empty()) return usage_error(info, tr("option '--bases' needs a folder"));
            options.bases = value;
        }
    }
    return std::nullopt;
}

// Where no window can be opened: the terminal, if the program runs in one; otherwise the
// program says why it cannot run.
int run_without_window(const ProgramInfo& info, const std::string& reason, const Program& program) {
    if (term::usable()) return term::run_in_terminal(info.name, info.title, program);
    const std::string name(info.name);
    std::fputs(text::format(tr("%s: cannot show the screen: %s\n"), name.c_str(), reason.c_str()).c_str(), stderr);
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
        say(text::format(tr("cannot use %s: %s"), folder->path.c_str(), std::strerror(errno)));
        return false;
    }
    if (!options.bases) {
        say(text::format(folder->copied_samples ? tr("using the question bases in %s (the sample bases were copied there)")
                                                : tr("using the question bases in %s"),
                         folder->path.c_str()));
    }
    return true;
}

}  // namespace

int run_interactive(const ProgramInfo& info, int argc, char** argv, const Program& program) {
    text::use_user_language(text::installed_catalogues());
    Options options;
    options.window.name = std::string(info.name);
    options.window.title = std::string(info.title);
    if (auto status = parse(info, argc, argv, options)) return *status;
    if (!enter_bases_folder(info, options)) return 1;

    if (options.lines) return term::run_in_terminal(info.name, info.title, program, term::Output::Lines);
    if (options.terminal) return term::run_in_terminal(info.name, info.title, program);
    std::string error;
    auto window = sdl::SdlBackend::open(options.window, error);
    if (!window) return run_without_window(info, error, program);
    return screen::run_on(*window, program);
}

}  // namespace frontend
