#pragma once
// The command line of every program: one table of options a program, read with
// getopt_long, so that "--x=V" and "--x V" mean the same everywhere, long options may be
// shortened while they stay unambiguous, options and operands mix and "--" ends the
// options; --help is printed from the same table. A wrong command line gets one message
// shape and one exit status in every program.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace text {

inline constexpr int usage_status = 2;

struct Option {
    const char* name;           // "bases" for --bases
    char letter = 0;            // 'h' for -h, or 0
    const char* value = nullptr;  // the value's name in --help ("DIR"), nullptr for a flag
    const char* help = "";      // --help's text (marked with N_), lines separated by '\n'
};

struct GivenOption {
    const Option* option;
    std::string value;  // empty for a flag
};

struct CommandLine {
    std::vector<GivenOption> options;  // in the order given
    std::vector<std::string> operands;
};

// Reads `args` (without the program's name) against `table`. A wrong option gives its
// message (translated, without the program's name) instead.
struct Parsed {
    std::optional<CommandLine> line;
    std::string error;
};
Parsed parse_command_line(std::span<const Option> table, const std::vector<std::string>& args);

// The --help lines of `table`: "  -h, --help        show this help and exit".
std::string options_help(std::span<const Option> table);

// "PROGRAM: MESSAGE" and the hint at --help, as standard error shows a usage error.
std::string usage_error(std::string_view program, const std::string& message);

// What --version prints: "PROGRAM VERSION".
std::string version_line(std::string_view program);

}  // namespace text
