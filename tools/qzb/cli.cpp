/*
 * Runs the qzb command line: run() answers the plain help and version requests itself, turns other
 * arguments into Options through parse(), and hands them to the function of the chosen command.
 * Export, list and stats load a base and work from its placed records; import goes the other way,
 * from decode through parse_source and build_base to bytes that check_base must accept before they
 * are written. Results go to `out`, findings and errors to `err`, and the return value is the exit
 * status. A bad command line travels as a thrown UsageError from parse() to run(). Commands that
 * take several bases carry on after one they cannot read and keep the failure in their status.
 */
#include "tools/qzb/cli.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <sstream>

#include "tools/qzb/check.h"
#include "tools/qzb/files.h"
#include "tools/qzb/formats.h"
#include "tools/qzb/scan.h"
#include "tools/qzb/text.h"

#ifndef QZB_VERSION
#define QZB_VERSION "1.0.0"
#endif

namespace qzb {
namespace {

// The commands and options described here are spelled out again in parse(), takes() and the
// dispatch in run(), so a new one has to be added in all of these places.
const char* const help_text =
    "Usage: qzb COMMAND [OPTION]... ARGUMENT...\n"
    "Checks, converts and lists the question bases of zorvo and basedit\n"
    "(base1.qzb to base3.qzb: code page 866, one field a line, lines ended by CR LF).\n"
    "\n"
    "Commands:\n"
    "  check BASE...          report what stops the programs (errors) and what players\n"
    "                         would notice (warnings), by file, line, record and byte\n"
    "  export BASE            write the base as UTF-8 text (standard output or -o)\n"
    "  import FILE -o BASE    make a base from a UTF-8, UTF-16 or Windows-1251 text\n"
    "                         file; nothing is written that check would reject\n"
    "                         (FILE \"-\" reads standard input; give --format then)\n"
    "  list BASE              show the questions, numbered, the correct answer marked\n"
    "  stats BASE...          counts, spread of the correct letters, text lengths\n"
    "\n"
    "Options:\n"
    "  --format tsv|csv|json  export: the output format (default: by the extension\n"
    "                         of the -o file, else tsv); import: the input format\n"
    "                         (default: by the extension of FILE)\n"
    "  -o, --output FILE      export: write FILE instead of standard output;\n"
    "                         import: the base to write (needed)\n"
    "  --encoding auto|utf-8|utf-16|utf-16le|utf-16be|cp1251\n"
    "                         import: the characters of FILE (default auto: UTF-16\n"
    "                         after its byte-order mark, UTF-8 where it is valid\n"
    "                         UTF-8, else Windows-1251)\n"
    "  --round 1|2|3          check, stats: the game round whose capacity applies\n"
    "                         (default: from the name base1.qzb to base3.qzb)\n"
    "  -h, --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "TSV cannot hold a tab or a line break inside a text: export such a base with\n"
    "--format csv or json. Export then import gives back the same bytes for a base\n"
    "as the editor or qzb import writes it.\n"
    "\n"
    "Exit status: 0 no problems, 1 problems found (or a file could not be read or\n"
    "written), 2 usage error.\n";

// Thrown by parse() and caught in run(), which puts "qzb: " before the message and a hint at
// --help after it. It does not derive from std::exception, so a handler for that type would miss
// it.
struct UsageError {
    std::string message;
};

// An empty optional means the option was not given, which lets each command choose its own
// default, such as a format from a file name or a round from the base's name.
struct Options {
    std::string command;
    std::vector<std::string> operands;
    std::optional<Format> format;
    std::optional<Encoding> encoding;
    std::optional<std::string> output;
    std::optional<int> round;
    bool help = false;
};

// Which options each command takes.
bool takes(const std::string& command, const std::string& option) {
    // Option names stand here in their long form without dashes; parse() turns -o into "output"
    // before it asks.
    static const std::map<std::string, std::vector<std::string>> table = {
        {"check", {"round"}},
        {"export", {"format", "output"}},
        {"import", {"format", "encoding", "output"}},
        {"list", {}},
        {"stats", {"round"}},
    };
    // at() throws std::out_of_range for a command without an entry, so parse() must refuse unknown
    // commands before calling this, and a command added there needs an entry here even if it takes
    // no options.
    const auto& list = table.at(command);
    return std::find(list.begin(), list.end(), option) != list.end();
}

// Goes through the arguments once, left to right, so options and operands may be mixed and a
// repeated option keeps its last value. Rules that need the whole line, such as the number of
// operands, are checked after the loop. `args` must not be empty.
Options parse(const std::vector<std::string>& args) {
    Options o;
    o.command = args.at(0);
    // The command has to come first: "--round 1 check x" ends here, although the same option is
    // accepted after the command.
    if (!o.command.empty() && o.command[0] == '-') throw UsageError{"unknown option \"" + o.command + "\""};
    if (o.command != "check" && o.command != "export" && o.command != "import" && o.command != "list" &&
        o.command != "stats") {
        throw UsageError{"unknown command \"" + o.command + "\""};
    }
    bool options_end = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is an operand because import takes it for standard input. After "--"
        // everything is an operand, which is how a file whose name begins with a dash can be
        // given.
        if (options_end || arg == "-" || arg.empty() || arg[0] != '-') {
            o.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        // The loop goes on after a help request, so a wrong option later on the line is still a
        // usage error.
        if (arg == "-h" || arg == "--help") {
            o.help = true;
            continue;
        }
        std::string name;
        std::optional<std::string> value;
        // For "--format=csv" the '=' is at 8, so the name is the 6 characters from 2, "format",
        // and the value is "csv". "--format=" gives an empty value, which differs from none: the
        // next argument is not taken in its place.
        if (arg.rfind("--", 0) == 0) {
            std::size_t eq = arg.find('=');
            name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            if (eq != std::string::npos) value = arg.substr(eq + 1);
        } else if (arg.rfind("-o", 0) == 0) {
            // Everything after -o in the same argument is the file name, so "-obase1.qzb" gives
            // "base1.qzb"; a bare "-o" leaves the value to the next argument.
            name = "output";
            if (arg.size() > 2) value = arg.substr(2);
        } else {
            throw UsageError{"unknown option \"" + arg + "\""};
        }
        if (name != "format" && name != "encoding" && name != "output" && name != "round")
            throw UsageError{"unknown option \"" + arg + "\""};
        if (!takes(o.command, name))
            throw UsageError{"the " + o.command + " command takes no option --" + name};
        // The next argument becomes the value whatever it looks like, even "-h" or "--"; advancing
        // `i` keeps the loop from reading it again as an option or operand.
        if (!value) {
            if (i + 1 >= args.size()) throw UsageError{"the option --" + name + " needs a value"};
            value = args[++i];
        }
        if (name == "format") {
            o.format = format_named(*value);
            if (!o.format) throw UsageError{"unknown format \"" + *value + "\" (tsv, csv or json)"};
        } else if (name == "encoding") {
            o.encoding = encoding_named(*value);
            if (!o.encoding) throw UsageError{"unknown encoding \"" + *value + "\" (auto, utf-8, utf-16, utf-16le, utf-16be or cp1251)"};
        } else if (name == "output") {
            if (value->empty()) throw UsageError{"the option -o needs a file name"};
            o.output = *value;
        } else {
            // Comparing whole strings refuses "01" and "+1" too, and leaves exactly one digit for
            // the subtraction below: '2' - '0' is 2.
            if (*value != "1" && *value != "2" && *value != "3")
                throw UsageError{"the round must be 1, 2 or 3, not \"" + *value + "\""};
            o.round = (*value)[0] - '0';
        }
    }
    // Help leaves before the operand checks, so "import -h" works without a file or -o.
    if (o.help) return o;
    const bool many = o.command == "check" || o.command == "stats";
    if (o.operands.empty()) throw UsageError{"the " + o.command + " command needs a " +
                                             std::string(o.command == "import" ? "file" : "base")};
    if (!many && o.operands.size() > 1) throw UsageError{"the " + o.command + " command takes one file"};
    if (o.command == "import" && !o.output) throw UsageError{"import needs -o BASE: the base to write"};
    // The line before has already thrown when no output was given, so the optional holds a value
    // here.
    if (o.command == "import" && *o.output == "-") throw UsageError{"import writes a base file, not standard output"};
    if (o.command == "export" && o.output == "-") o.output.reset();  // "-" is standard output
    return o;
}

// Only exactly 1 takes the singular, so zero reads "0 records".
std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A base read and placed, or nothing after its error was reported.
struct LoadedBase {
    // Kept beside the scan because report_tail needs the raw bytes again, for line numbers and for
    // the findings.
    std::string bytes;
    Scan scan;
};

// Prints the read error itself, so a caller only has to set its status when nothing comes back. A
// base with a damaged tail still loads; telling the user about it is left to report_tail.
std::optional<LoadedBase> load(const std::string& path, std::ostream& err) {
    std::string error;
    auto bytes = read_file(path, error);
    if (!bytes) {
        err << path << ": error: cannot read: " << error << "\n";
        return std::nullopt;
    }
    LoadedBase base;
    base.bytes = std::move(*bytes);
    base.scan = scan_base(base.bytes);
    return base;
}

// Drops the positions, since export_records takes plain records.
std::vector<bases::Record> records_of(const Scan& scan) {
    std::vector<bases::Record> records;
    records.reserve(scan.records.size());
    for (const PlacedRecord& r : scan.records) records.push_back(r.record());
    return records;
}

// Reports a damaged tail, if the base has one, and returns whether it has. What was read is still
// used by the caller, which says so with `what_done`.
bool report_tail(const std::string& path, const LoadedBase& base, const std::string& what_done, std::ostream& err) {
    // Without this early return, every intact base would be checked in full just to print nothing.
    if (!base.scan.tail) return false;
    Lines lines(base.bytes);
    // The whole check runs again but only the findings about the tail are printed; other errors
    // and warnings are left to the check command.
    for (const Finding& f : check_base(base.bytes, path, round_of_name(path))) {
        if (f.check == Check::DamagedTail || f.check == Check::BlankTail)
            err << format_finding(path, lines, f) << "; " << what_done << "\n";
    }
    return true;
}


// Goes through every operand even after a failure. A warning alone is enough to make the status
// exit_problems.
int run_check(const Options& o, std::ostream& out, std::ostream& err) {
    int status = exit_ok;
    // Lives outside the loop and goes into each check_base call, so the bases named on one command
    // line share it; declared inside, it would start afresh for each file.
    SeenQuestions seen;
    for (const std::string& path : o.operands) {
        std::string error;
        auto bytes = read_file(path, error);
        if (!bytes) {
            err << path << ": error: cannot read: " << error << "\n";
            status = exit_problems;
            continue;
        }
        // A --round given by the user applies to every base on the line; otherwise each base gets
        // the round its own name tells, which may be none.
        std::optional<int> round = o.round ? o.round : round_of_name(path);
        std::vector<Finding> findings = check_base(*bytes, path, round, &seen);
        Lines lines(*bytes);
        std::size_t errors = 0;
        std::size_t warnings = 0;
        for (const Finding& f : findings) {
            err << format_finding(path, lines, f) << "\n";
            // The conditional picks one of the two counters itself, not a copy, so the increment
            // lands in it. Whatever is not an error counts as a warning.
            ++(f.severity == Severity::Error ? errors : warnings);
        }
        // Complete records only: an unfinished one at the end is in scan.tail and is not counted.
        std::size_t count = scan_base(*bytes).records.size();
        out << path << ": " << plural(count, "record", "records");
        if (findings.empty()) out << ", no problems\n";
        else out << ", " << plural(errors, "error", "errors") << ", " << plural(warnings, "warning", "warnings") << "\n";
        if (!findings.empty()) status = exit_problems;
    }
    return status;
}

// For TSV, all records are tested before any output, so a refusal leaves no partial export. A
// damaged tail does not hold back the complete records; they are exported and the status alone
// becomes exit_problems.
int run_export(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string& path = o.operands[0];
    // --format wins, then the extension of the -o file, then TSV: "-o x.json" gives JSON, while
    // "-o x" or standard output gives TSV.
    Format format = o.format ? *o.format : (o.output ? format_of_path(*o.output).value_or(Format::Tsv) : Format::Tsv);
    auto base = load(path, err);
    if (!base) return exit_problems;
    if (format == Format::Tsv) {
        Lines lines(base->bytes);
        // A flag instead of an early return, so one run names every record that has to change.
        // Within a record only the first offending field is reported.
        bool refused = false;
        for (std::size_t i = 0; i < base->scan.records.size(); ++i) {
            const PlacedRecord& r = base->scan.records[i];
            if (auto f = tsv_unholdable(r.record())) {
                // Built by hand so that format_finding prints it in the same form as the findings
                // of check. Records count from 1, hence i + 1, and the offset comes from the scan
                // because a plain record has no positions.
                Finding finding{Check::ControlChar, Severity::Error, i + 1, r.fields[*f].offset,
                                std::string("the ") + field_name(*f) +
                                    " holds a tab or a line break, which a TSV line cannot hold: export with "
                                    "--format csv or --format json"};
                err << format_finding(path, lines, finding) << "\n";
                refused = true;
            }
        }
        if (refused) {
            err << path << ": error: nothing exported\n";
            return exit_problems;
        }
    }
    std::string text = export_records(records_of(base->scan), format);
    bool damaged = report_tail(path, *base, "exported the " + plural(base->scan.records.size(), "complete record", "complete records") + " before it", err);
    if (o.output) {
        // A value here means failure: write_atomically returns the reason, the reverse of
        // read_file, whose value is the content.
        if (auto error = write_atomically(*o.output, text)) {
            err << *o.output << ": error: cannot write: " << *error << "\n";
            return exit_problems;
        }
    } else {
        out << text;
        out.flush();
    }
    return damaged ? exit_problems : exit_ok;
}

void report(const std::string& name, const Problem& p, std::ostream& err, const char* severity = "error") {
    err << name << ":" << p.pos.line << ":" << p.pos.column << ": " << severity << ": " << p.message << "\n";
}

// Warnings and errors by their place in the file.
void report_in_order(const std::string& name, const std::vector<Problem>& warnings, const std::vector<Problem>& errors,
                     std::ostream& err) {
    // Holds pointers into the two vectors instead of copies, so both must stay unchanged until the
    // loop below has printed them.
    std::vector<std::pair<const Problem*, const char*>> all;
    for (const Problem& p : warnings) all.emplace_back(&p, "warning");
    for (const Problem& p : errors) all.emplace_back(&p, "error");
    // Pairs compare by line first and column second, so 2:9 comes before 3:1. The stable sort
    // keeps a warning ahead of an error at the same place, because warnings were added first.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return std::pair(a.first->pos.line, a.first->pos.column) < std::pair(b.first->pos.line, b.first->pos.column);
    });
    for (const auto& [p, severity] : all) report(name, *p, err, severity);
}

// Declared ahead because run_import, which wraps it, stands before its definition.
int import_file(const Options& o, std::istream& in, std::ostream& out, std::ostream& err);

// A file too big for the memory qzb may use ends the import with a message, before anything
// is written.
int run_import(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    try {
        // When an allocation fails, unwinding has already freed the buffers local to import_file
        // by the time the handler runs, which gives memory back before the message is printed.
        return import_file(o, in, out, err);
    } catch (const std::bad_alloc&) {
        err << o.operands[0] << ": error: out of memory: the file does not fit in the memory qzb may use; nothing written\n";
        return exit_problems;
    }
}

// A row of gates: format, reading, decoding, parsing, building, checking. Each one returns on
// failure, and the write comes after all of them, so a rejected source leaves an existing base as
// it was.
int import_file(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    const std::string& path = o.operands[0];
    const bool from_stdin = path == "-";
    const std::string name = from_stdin ? "<stdin>" : path;
    // Standard input has no name to take an extension from, so it needs --format; without one the
    // command line is incomplete, and the status is exit_usage instead of exit_problems.
    std::optional<Format> format = o.format ? o.format : (from_stdin ? std::nullopt : format_of_path(path));
    if (!format) {
        err << "qzb: cannot tell the format of " << name << " by its name: give --format tsv, csv or json\nTry \"qzb --help\".\n";
        return exit_usage;
    }
    std::string bytes;
    if (from_stdin) {
        // The streambuf iterators copy every byte up to the end of input; formatted extraction
        // would skip blanks and line breaks.
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        std::string error;
        auto read = read_file(path, error);
        if (!read) {
            err << path << ": error: cannot read: " << error << "\n";
            return exit_problems;
        }
        bytes = std::move(*read);
    }
    Decoded decoded = decode(bytes, o.encoding.value_or(Encoding::Auto));
    if (decoded.problem) {
        report(name, *decoded.problem, err);
        err << name << ": error: nothing written\n";
        return exit_problems;
    }
    // Said only when the encoding was detected, because a wrong guess would show up as wrong
    // letters; someone who asked for cp1251 by name gets no note.
    if (decoded.cp1251 && o.encoding.value_or(Encoding::Auto) == Encoding::Auto)
        err << name << ": note: not UTF-8, read as Windows-1251\n";
    Parsed parsed = parse_source(decoded.text, *format);
    // Problems in the source's structure stop the import before build_base, so problems with
    // single texts appear only once the structure is right.
    if (!parsed.problems.empty()) {
        report_in_order(name, parsed.warnings, parsed.problems, err);
        err << name << ": error: nothing written\n";
        return exit_problems;
    }
    Built built = build_base(parsed.records);
    // Joined first so that report_in_order can sort the warnings of both steps together with the
    // errors of building.
    parsed.warnings.insert(parsed.warnings.end(), built.warnings.begin(), built.warnings.end());
    report_in_order(name, parsed.warnings, built.problems, err);
    if (!built.problems.empty()) {
        err << name << ": error: nothing written\n";
        return exit_problems;
    }
    // Nothing is written that qzb check would reject (too few records for the game, say).
    bool rejected = false;
    // The round comes from the output's name, the one a later check of that file would go by. Only
    // errors block the write. The message is printed without a line, since a place would point
    // into bytes that exist only in memory.
    for (const Finding& f : check_base(built.bytes, *o.output, round_of_name(*o.output))) {
        if (f.severity != Severity::Error) continue;
        err << *o.output << ": error: the base would not pass qzb check: " << f.message << "\n";
        rejected = true;
    }
    if (rejected) {
        err << name << ": error: nothing written\n";
        return exit_problems;
    }
    if (auto error = write_base_file(*o.output, built.bytes)) {
        err << *o.output << ": error: cannot write: " << *error << "\n";
        return exit_problems;
    }
    out << *o.output << ": " << plural(built.records.size(), "record", "records") << " written\n";
    return exit_ok;
}

// Field 0 is the question, 1 to 4 are the answers and 5 is the correct letter. All text goes
// through readable() before it is printed.
int run_list(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string& path = o.operands[0];
    auto base = load(path, err);
    if (!base) return exit_problems;
    const auto& records = base->scan.records;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PlacedRecord& r = records[i];
        if (i) out << "\n";
        out << i + 1 << ". " << readable(r.fields[0].text) << "\n";
        const std::string& letter = r.fields[5].text;
        for (std::size_t a = 1; a <= 4; ++a) {
            // Stored letters are lower case and printed ones upper case: for a = 3 the test is
            // against 'c' and the label is "C". The size test keeps a longer text such as "ca"
            // from marking an answer.
            bool correct = letter.size() == 1 && letter[0] == static_cast<char>('a' + a - 1);
            out << (correct ? "   * " : "     ") << static_cast<char>('A' + a - 1) << ": " << readable(r.fields[a].text)
                << "\n";
        }
        // No answer got a star in this case, so the stored text is shown instead of leaving the
        // reader to wonder.
        if (letter != "a" && letter != "b" && letter != "c" && letter != "d")
            out << "     correct letter: \"" << readable(letter) << "\" (not a to d: no answer is accepted)\n";
    }
    bool damaged = report_tail(path, *base, "listed the " + plural(records.size(), "complete record", "complete records") + " before it", err);
    return damaged ? exit_problems : exit_ok;
}

// Prints one block for each base that can be read and a total at the end. Unreadable bases and
// damaged tails change the status but do not stop the run.
int run_stats(const Options& o, std::ostream& out, std::ostream& err) {
    int status = exit_ok;
    std::size_t total = 0;
    for (std::size_t b = 0; b < o.operands.size(); ++b) {
        const std::string& path = o.operands[b];
        auto base = load(path, err);
        if (!base) {
            status = exit_problems;
            continue;
        }
        const auto& records = base->scan.records;
        total += records.size();
        if (b) out << "\n";
        out << path << ": " << plural(records.size(), "record", "records");
        std::optional<int> round = o.round ? o.round : round_of_name(path);
        if (round) {
            out << " (round " << *round << ": the game holds " << bases::game_capacities.of(*round) << ", the editor "
                << bases::editor_capacities.of(*round) << ")";
        }
        out << "\n";
        std::size_t letters[4] = {0, 0, 0, 0};
        std::size_t other = 0;
        for (const PlacedRecord& r : records) {
            const std::string& l = r.fields[5].text;
            // Comparing the whole text keeps the index within 0 to 3 ("c" gives 2); an empty,
            // longer or upper-case text goes to `other`.
            if (l == "a" || l == "b" || l == "c" || l == "d") ++letters[l[0] - 'a'];
            else ++other;
        }
        out << "  correct letters: ";
        for (int l = 0; l < 4; ++l) {
            char buf[48];
            // The share is of all records, `other` included, so the four may add up to less than
            // 100. An empty base would otherwise divide by zero.
            double share = records.empty() ? 0.0 : 100.0 * static_cast<double>(letters[l]) / static_cast<double>(records.size());
            // The longest piece, with a 20-digit count and a share of 100, takes 31 characters and
            // the final NUL, so 48 are enough.
            std::snprintf(buf, sizeof buf, "%s%c %zu (%.0f%%)", l ? ", " : "", 'a' + l, letters[l], share);
            out << buf;
        }
        if (other) out << ", other " << other;
        out << (uneven(letters) ? " - uneven\n" : "\n");
        std::size_t over_board = 0;
        std::size_t over_editor = 0;
        // Stops before field 5, the letter. The two `over` counters run across all five fields, so
        // one record can add up to 5 to each.
        for (std::size_t f = 0; f < 5; ++f) {
            // `least` starts at the largest value so that the first record replaces it. With no
            // records it would stay there and the mean would divide by zero, which is why an empty
            // base skips the line.
            std::size_t least = SIZE_MAX, most = 0, sum = 0;
            for (const PlacedRecord& r : records) {
                // Bytes are characters here, because code page 866 uses one byte for each.
                std::size_t n = r.fields[f].text.size();
                least = std::min(least, n);
                most = std::max(most, n);
                sum += n;
                if (n > board_clears[f]) ++over_board;
                if (n > editor_limits[f]) ++over_editor;
            }
            if (records.empty()) continue;
            char buf[128];
            std::snprintf(buf, sizeof buf, "  %-8s length: %zu to %zu, mean %.1f (the editor takes %zu, the board has room for %zu)\n",
                          field_name(f), least, most, static_cast<double>(sum) / static_cast<double>(records.size()),
                          editor_limits[f], board_clears[f]);
            out << buf;
        }
        out << "  texts longer than the board has room for: " << over_board << ", than the editor takes: " << over_editor << "\n";
        if (report_tail(path, *base, "counted the " + plural(records.size(), "complete record", "complete records") + " before it", err))
            status = exit_problems;
    }
    // Shown whenever several bases were named, even if some could not be read; those add nothing
    // to it.
    if (o.operands.size() > 1) out << "\ntotal: " << plural(total, "record", "records") << "\n";
    return status;
}

}  // namespace

// `args` starts with the command, without the program's name.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << "qzb: a command is needed\nTry \"qzb --help\".\n";
        return exit_usage;
    }
    // Has to come before parse(), which refuses a first argument that begins with a dash.
    if (args[0] == "-h" || args[0] == "--help") {
        out << help_text;
        return exit_ok;
    }
    if (args[0] == "--version") {
        out << "qzb " << QZB_VERSION << "\n";
        return exit_ok;
    }
    Options o;
    try {
        o = parse(args);
    } catch (const UsageError& e) {
        err << "qzb: " << e.message << "\nTry \"qzb --help\".\n";
        return exit_usage;
    }
    if (o.help) {
        out << help_text;
        return exit_ok;
    }
    if (o.command == "check") return run_check(o, out, err);
    if (o.command == "export") return run_export(o, out, err);
    if (o.command == "import") return run_import(o, in, out, err);
    if (o.command == "list") return run_list(o, out, err);
    // parse() lets through five command names and four are handled above, so this can only be
    // stats; a new command needs its own line before it.
    return run_stats(o, out, err);
}

}  // namespace qzb
