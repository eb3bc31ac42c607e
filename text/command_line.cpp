#include "text/command_line.h"

#include <getopt.h>

#include <algorithm>

#include "text/messages.h"
#include "zorvo_version.h"

namespace text {
namespace {

// getopt_long's code of an option without a letter: above every character.
constexpr int first_long_code = 256;

int code_of(std::span<const Option> table, std::size_t i) {
    return table[i].letter ? table[i].letter : first_long_code + static_cast<int>(i);
}

const Option* option_of_code(std::span<const Option> table, int code) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (code_of(table, i) == code) return &table[i];
    return nullptr;
}

// The message for an unknown long option: "--s" may be the start of several.
std::string unknown_long(std::span<const Option> table, const std::string& arg) {
    const std::string name = arg.substr(2, arg.find('=') == std::string::npos ? std::string::npos : arg.find('=') - 2);
    std::string matches;
    int count = 0;
    for (const Option& o : table) {
        if (std::string_view(o.name).starts_with(name)) {
            matches += std::string(count++ ? ", --" : "--") + o.name;
        }
    }
    if (count > 1 && !name.empty())
        return format(tr("option '--%s' is ambiguous: %s"), name.c_str(), matches.c_str());
    return format(tr("unrecognized option '%s'"), arg.substr(0, arg.find('=')).c_str());
}

std::string shown_name(const Option& o) {
    return o.letter && !*o.name ? std::string("-") + o.letter : std::string("--") + o.name;
}

}  // namespace

Parsed parse_command_line(std::span<const Option> table, const std::vector<std::string>& args) {
    std::vector<std::string> copies;
    copies.reserve(args.size() + 1);
    copies.emplace_back("program");
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    // ':' first: a missing value is told apart from an unknown option.
    std::string letters = ":";
    std::vector<option> longs;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Option& o = table[i];
        if (o.letter) {
            letters += o.letter;
            if (o.value) letters += ':';
        }
        if (*o.name) longs.push_back({o.name, o.value ? required_argument : no_argument, nullptr, code_of(table, i)});
    }
    longs.push_back({nullptr, 0, nullptr, 0});

    Parsed parsed;
    CommandLine line;
    const int argc = static_cast<int>(copies.size());
    // getopt_long keeps its place in globals: 0 starts afresh (glibc and musl alike), and
    // the messages are this function's, so that they go where the caller sends them.
    optind = 0;
    opterr = 0;
    for (;;) {
        const int code = getopt_long(argc, argv.data(), letters.c_str(), longs.data(), nullptr);
        if (code == -1) break;
        const std::string arg = optind >= 1 && optind <= argc ? argv[static_cast<std::size_t>(optind - 1)] : "";
        if (code == '?') {
            if (const Option* o = optopt ? option_of_code(table, optopt) : nullptr; o && arg.starts_with("--")) {
                parsed.error = format(tr("option '%s' takes no value"), shown_name(*o).c_str());
            } else if (optopt && optopt < first_long_code) {
                parsed.error = format(tr("unrecognized option '-%c'"), static_cast<char>(optopt));
            } else {
                parsed.error = unknown_long(table, arg);
            }
            return parsed;
        }
        if (code == ':') {
            const Option* o = option_of_code(table, optopt);
            const std::string name = o && !arg.starts_with("--") && o->letter ? std::string("-") + o->letter
                                                                               : (o ? shown_name(*o) : arg);
            parsed.error = format(tr("option '%s' needs a value"), name.c_str());
            return parsed;
        }
        const Option* o = option_of_code(table, code);
        line.options.push_back({o, o->value && optarg ? optarg : ""});
    }
    for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
    parsed.line = std::move(line);
    return parsed;
}

std::string options_help(std::span<const Option> table) {
    constexpr std::size_t column = 26;
    std::string out;
    for (const Option& o : table) {
        std::string left = "  ";
        left += o.letter ? std::string("-") + o.letter + (*o.name ? ", " : "") : "    ";
        if (*o.name) left += std::string("--") + o.name;
        if (o.value) left += std::string(*o.name ? "=" : " ") + o.value;
        std::string_view help = tr(o.help);
        bool first = true;
        while (!help.empty() || first) {
            const std::size_t end = std::min(help.find('\n'), help.size());
            if (first && left.size() + 2 > column) {
                out += left + "\n";
                left.clear();
            }
            if (first) left.resize(column, ' ');
            else left.assign(column, ' ');
            out += left;
            out += help.substr(0, end);
            out += "\n";
            help.remove_prefix(end < help.size() ? end + 1 : end);
            first = false;
        }
    }
    return out;
}

std::string usage_error(std::string_view program, const std::string& message) {
    const std::string name(program);
    return name + ": " + message + "\n" + format(tr("Try '%s --help' for more information."), name.c_str()) + "\n";
}

std::string version_line(std::string_view program) { return std::string(program) + " " + ZORVO_VERSION + "\n"; }

}  // namespace text
