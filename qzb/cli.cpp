#include "qzb/cli.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <sstream>

#include "bases/record_reader.h"
#include "qzb/check.h"
#include "qzb/files.h"
#include "qzb/formats.h"
#include "qzb/text.h"

#ifndef QZB_VERSION
#define QZB_VERSION "1.0.0"
#endif

namespace qzb {
namespace {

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
    "  --excel                export: CSV for a spreadsheet to open by a double click\n"
    "                         (a UTF-8 byte-order mark, semicolons, CR LF)\n"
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

struct UsageError {
    std::string message;
};

struct Options {
    std::string command;
    std::vector<std::string> operands;
    std::optional<Format> format;
    std::optional<Encoding> encoding;
    std::optional<std::string> output;
    std::optional<int> round;
    bool excel = false;
    bool help = false;
    bool terminal = false;  // standard output is a terminal
};

// Which options each command takes.
bool takes(const std::string& command, const std::string& option) {
    static const std::map<std::string, std::vector<std::string>> table = {
        {"check", {"round"}},
        {"export", {"format", "output", "excel"}},
        {"import", {"format", "encoding", "output"}},
        {"list", {}},
        {"stats", {"round"}},
    };
    const auto& list = table.at(command);
    return std::find(list.begin(), list.end(), option) != list.end();
}

// Whether a file name ends in an extension (".xlsx"), which then should name the format.
bool has_extension(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

Options parse(const std::vector<std::string>& args) {
    Options o;
    o.command = args.at(0);
    if (!o.command.empty() && o.command[0] == '-') throw UsageError{"unknown option \"" + o.command + "\""};
    if (o.command != "check" && o.command != "export" && o.command != "import" && o.command != "list" &&
        o.command != "stats") {
        throw UsageError{"unknown command \"" + o.command + "\""};
    }
    bool options_end = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options_end || arg == "-" || arg.empty() || arg[0] != '-') {
            o.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            o.help = true;
            continue;
        }
        std::string name;
        std::optional<std::string> value;
        if (arg.rfind("--", 0) == 0) {
            std::size_t eq = arg.find('=');
            name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            if (eq != std::string::npos) value = arg.substr(eq + 1);
        } else if (arg.rfind("-o", 0) == 0) {
            name = "output";
            if (arg.size() > 2) value = arg.substr(2);
        } else {
            throw UsageError{"unknown option \"" + arg + "\""};
        }
        if (name != "format" && name != "encoding" && name != "output" && name != "round" && name != "excel")
            throw UsageError{"unknown option \"" + arg + "\""};
        if (!takes(o.command, name))
            throw UsageError{"the " + o.command + " command takes no option --" + name};
        if (name == "excel") {
            if (value) throw UsageError{"the option --excel takes no value"};
            o.excel = true;
            continue;
        }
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
            if (*value != "1" && *value != "2" && *value != "3")
                throw UsageError{"the round must be 1, 2 or 3, not \"" + *value + "\""};
            o.round = (*value)[0] - '0';
        }
    }
    if (o.help) return o;
    const bool many = o.command == "check" || o.command == "stats";
    if (o.operands.empty()) throw UsageError{"the " + o.command + " command needs a " +
                                             std::string(o.command == "import" ? "file" : "base")};
    if (!many && o.operands.size() > 1) throw UsageError{"the " + o.command + " command takes one file"};
    if (o.command == "import" && !o.output) throw UsageError{"import needs -o BASE: the base to write"};
    if (o.command == "import" && *o.output == "-") throw UsageError{"import writes a base file, not standard output"};
    if (o.command == "export" && o.output == "-") o.output.reset();  // "-" is standard output
    if (o.excel && o.format && *o.format != Format::Csv)
        throw UsageError{"--excel writes CSV: it goes with no other --format"};
    if (o.command == "export" && !o.format && !o.excel && o.output && !format_of_path(*o.output) &&
        has_extension(*o.output)) {
        throw UsageError{"qzb does not write the format the name " + *o.output +
                         " asks for: it writes tsv, csv or json (give --format, or --excel for a spreadsheet)"};
    }
    return o;
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A base open for the placed reading, or nothing after its error was reported.
struct OpenBase {
    OpenFile file;
    std::unique_ptr<bases::RecordReader> reader;
};

// The base being read, for a message when memory runs out.
std::string reading_now;

std::optional<OpenBase> open_base(const std::string& path, std::ostream& err) {
    reading_now = path;
    std::string error;
    auto file = open_for_reading(path, error);
    if (!file) {
        err << path << ": error: cannot read: " << error << "\n";
        return std::nullopt;
    }
    OpenBase base{std::move(*file), nullptr};
    base.reader = std::make_unique<bases::RecordReader>(base.file.fd.get(), base.file.size);
    return base;
}

// After the reading of a base ended: reports a read error, or a damaged tail, if there is one.
// What was read is still used by the caller, which says so with `what_done`. True when
// something was reported.
bool report_end(const std::string& path, const bases::RecordReader& reader, std::uint64_t records,
                const std::string& what_done, std::ostream& err) {
    if (int e = reader.read_error()) {
        err << path << ": error: cannot read: " << std::strerror(e) << " (at byte " << reader.end() << "); "
            << what_done << "\n";
        return true;
    }
    if (auto damage = damage_finding(reader, records, round_of_name(path))) {
        err << format_finding(path, *damage) << "; " << what_done << "\n";
        return true;
    }
    return false;
}

int run_check(const Options& o, std::ostream& out, std::ostream& err) {
    int status = exit_ok;
    SeenQuestions seen;
    for (const std::string& path : o.operands) {
        auto base = open_base(path, err);
        if (!base) {
            status = exit_problems;
            continue;
        }
        std::optional<int> round = o.round ? o.round : round_of_name(path);
        std::size_t errors = 0;
        std::size_t warnings = 0;
        std::uint64_t count = check_records(*base->reader, path, round, &seen, [&](const Finding& f) {
            err << format_finding(path, f) << "\n";
            ++(f.severity == Severity::Error ? errors : warnings);
        });
        if (int e = base->reader->read_error()) {
            err << path << ": error: cannot read: " << std::strerror(e) << " (at byte " << base->reader->end()
                << "); checked the " << plural(count, "record", "records") << " before it\n";
            ++errors;
        }
        out << path << ": " << plural(count, "record", "records");
        if (errors + warnings == 0) out << ", no problems\n";
        else out << ", " << plural(errors, "error", "errors") << ", " << plural(warnings, "warning", "warnings") << "\n";
        if (errors + warnings > 0) status = exit_problems;
    }
    return status;
}

// Output written a piece at a time to a stream; or gathered for a file, which replaces the
// target at once when all is there (the atomic replacement takes the whole bytes).
class Output {
public:
    explicit Output(std::ostream& out) : out_(&out) {}
    // `expected`: about how many bytes the file will hold, so that they are held once, not
    // copied as they grow.
    Output(std::string path, std::uint64_t expected) : path_(std::move(path)) {
        file_.reserve(static_cast<std::size_t>(expected));
    }
    // Hands on what `buffer` holds once it has grown, or always with `all`.
    void put(std::string& buffer, bool all = false) {
        if (!all && buffer.size() < (64u << 10)) return;
        if (out_) out_->write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        else file_ += buffer;
        buffer.clear();
    }
    std::optional<std::string> finish() {
        if (out_) {
            out_->flush();
            return std::nullopt;
        }
        return write_atomically(path_, file_);
    }

private:
    std::ostream* out_ = nullptr;
    std::string path_;
    std::string file_;
};

int run_export(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string& path = o.operands[0];
    ExportForm form;
    form.excel = o.excel;
    form.format = o.excel ? Format::Csv
                          : (o.format ? *o.format : (o.output ? format_of_path(*o.output).value_or(Format::Tsv) : Format::Tsv));
    if (form.format == Format::Tsv) {
        // A first pass: a TSV line cannot hold every text, and nothing is written then.
        auto base = open_base(path, err);
        if (!base) return exit_problems;
        bool refused = false;
        bases::PlacedRecord r;
        while (base->reader->next(r)) {
            if (auto f = tsv_unholdable(r.record())) {
                Finding finding{Check::ControlChar, Severity::Error, r.number, r.fields[*f].offset, r.fields[*f].line,
                                std::string("the ") + field_name(*f) +
                                    " holds a tab or a line break, which a TSV line cannot hold: export with "
                                    "--format csv or --format json"};
                err << format_finding(path, finding) << "\n";
                refused = true;
            }
        }
        if (refused) {
            err << path << ": error: nothing exported\n";
            return exit_problems;
        }
    }
    auto base = open_base(path, err);
    if (!base) return exit_problems;
    std::optional<Output> sink;
    // UTF-8 takes two bytes for a Cyrillic letter; the rest is the format's.
    if (o.output) sink.emplace(*o.output, 2 * base->file.size + base->file.size / 2 + 4096);
    else sink.emplace(out);
    const bool shown_on_terminal = o.terminal && !o.output;
    std::string buffer;
    export_start(form, buffer);
    std::uint64_t count = 0;
    bases::PlacedRecord r;
    std::array<std::string, 6> texts;
    while (base->reader->next(r)) {
        for (std::size_t f = 0; f < 6; ++f) texts[f].swap(r.fields[f].text);
        if (form.format == Format::Tsv && tsv_unholdable(texts)) {
            err << path << ": error: the base changed while it was exported; nothing exported\n";
            return exit_problems;
        }
        // On a terminal a text's control codes would act on it: they are shown instead.
        if (shown_on_terminal) {
            for (std::string& text : texts) {
                if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }))
                    text = codes_shown(text);
            }
        }
        export_record(form, texts, count++, buffer);
        for (std::size_t f = 0; f < 6; ++f) texts[f].swap(r.fields[f].text);
        sink->put(buffer);
    }
    export_finish(form, count, buffer);
    const bool damaged = report_end(
        path, *base->reader, count, "exported the " + plural(count, "complete record", "complete records") + " before it", err);
    sink->put(buffer, true);
    if (auto error = sink->finish()) {
        err << *o.output << ": error: cannot write: " << *error << "\n";
        return exit_problems;
    }
    return damaged ? exit_problems : exit_ok;
}

void report(const std::string& name, const Problem& p, std::ostream& err, const char* severity = "error") {
    err << name << ":" << p.pos.line << ":" << p.pos.column << ": " << severity << ": " << p.message << "\n";
}

// Warnings and errors by their place in the file.
void report_in_order(const std::string& name, const std::vector<Problem>& warnings, const std::vector<Problem>& errors,
                     std::ostream& err) {
    std::vector<std::pair<const Problem*, const char*>> all;
    for (const Problem& p : warnings) all.emplace_back(&p, "warning");
    for (const Problem& p : errors) all.emplace_back(&p, "error");
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return std::pair(a.first->pos.line, a.first->pos.column) < std::pair(b.first->pos.line, b.first->pos.column);
    });
    for (const auto& [p, severity] : all) report(name, *p, err, severity);
}

int import_file(const Options& o, std::istream& in, std::ostream& out, std::ostream& err);

// A file too big for the memory qzb may use ends the import with a message, before anything
// is written.
int run_import(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    try {
        return import_file(o, in, out, err);
    } catch (const std::bad_alloc&) {
        err << o.operands[0] << ": error: out of memory: the file does not fit in the memory qzb may use; nothing written\n";
        return exit_problems;
    }
}

int import_file(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    const std::string& path = o.operands[0];
    const bool from_stdin = path == "-";
    const std::string name = from_stdin ? "<stdin>" : path;
    std::optional<Format> format = o.format ? o.format : (from_stdin ? std::nullopt : format_of_path(path));
    if (!format) {
        err << "qzb: cannot tell the format of " << name << " by its name: give --format tsv, csv or json\nTry \"qzb --help\".\n";
        return exit_usage;
    }
    // Standard input is held (it cannot be read twice); a file is read from the disk twice,
    // once to tell and test its encoding and once for its records.
    std::string held;
    std::optional<OpenFile> file;
    std::optional<InputBytes> input;
    std::uint64_t size = 0;
    if (from_stdin) {
        held.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        input.emplace(held);
        size = held.size();
    } else {
        std::string error;
        file = open_for_reading(path, error);
        if (!file) {
            err << path << ": error: cannot read: " << error << "\n";
            return exit_problems;
        }
        input.emplace(file->fd.get());
        size = file->size;
    }
    auto read_failed = [&] {
        err << name << ": error: cannot read: " << std::strerror(input->error()) << "; nothing written\n";
        return exit_problems;
    };
    const Encoding asked = o.encoding.value_or(Encoding::Auto);
    const Decoding decoding = examine(*input, asked);
    if (input->error()) return read_failed();
    if (decoding.problem) {
        report(name, *decoding.problem, err);
        err << name << ": error: nothing written\n";
        return exit_problems;
    }
    if (decoding.cp1251 && asked == Encoding::Auto) err << name << ": note: not UTF-8, read as Windows-1251\n";

    // Each record read is made into the base's bytes at once; a base takes no more bytes than
    // its source, save a few per field (CR LF for a tab, quotes), so the bytes are reserved once.
    Built built;
    built.bytes.reserve(static_cast<std::size_t>(size + size / 8 + 64));
    BaseBuilder builder(built);
    Parsed parsed;
    DecodedChars chars(*input, decoding.encoding);
    read_source(chars, *format, parsed, [&](SourceRecord& record) {
        if (parsed.problems.empty()) builder.add(record);
    });
    if (input->error()) return read_failed();
    std::string().swap(held);
    if (!parsed.problems.empty()) {
        report_in_order(name, parsed.warnings, parsed.problems, err);
        err << name << ": error: nothing written\n";
        return exit_problems;
    }
    builder.finish();
    parsed.warnings.insert(parsed.warnings.end(), built.warnings.begin(), built.warnings.end());
    report_in_order(name, parsed.warnings, built.problems, err);
    if (!built.problems.empty()) {
        err << name << ": error: nothing written\n";
        return exit_problems;
    }
    // Nothing is written that qzb check would reject (too few records for the game, say).
    bool rejected = false;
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
    out << *o.output << ": " << plural(built.count, "record", "records") << " written\n";
    return exit_ok;
}

int run_list(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string& path = o.operands[0];
    auto base = open_base(path, err);
    if (!base) return exit_problems;
    bases::PlacedRecord r;
    std::uint64_t count = 0;
    std::string text;
    while (base->reader->next(r)) {
        if (count++) text += "\n";
        text += std::to_string(r.number) + ". " + readable(r.fields[0].text) + "\n";
        const std::string& letter = r.fields[5].text;
        for (std::size_t a = 1; a <= 4; ++a) {
            const bool correct = bases::answer_of_letter(letter) == static_cast<int>(a);
            text += correct ? "   * " : "     ";
            text += static_cast<char>('A' + a - 1);
            text += ": " + readable(r.fields[a].text) + "\n";
        }
        if (!bases::answer_of_letter(letter))
            text += "     correct letter: \"" + readable(letter) + "\" (not a to d: no answer is accepted)\n";
        if (text.size() >= (64u << 10)) {
            out << text;
            text.clear();
        }
    }
    out << text;
    bool damaged = report_end(path, *base->reader, count,
                              "listed the " + plural(count, "complete record", "complete records") + " before it", err);
    return damaged ? exit_problems : exit_ok;
}

int run_stats(const Options& o, std::ostream& out, std::ostream& err) {
    int status = exit_ok;
    std::uint64_t total = 0;
    for (std::size_t b = 0; b < o.operands.size(); ++b) {
        const std::string& path = o.operands[b];
        auto base = open_base(path, err);
        if (!base) {
            status = exit_problems;
            continue;
        }
        std::uint64_t count = 0;
        std::size_t letters[4] = {0, 0, 0, 0};
        std::size_t other = 0;
        std::size_t numeric = 0, extreme = 0;
        std::size_t least[5], most[5] = {0, 0, 0, 0, 0}, sum[5] = {0, 0, 0, 0, 0};
        std::fill(std::begin(least), std::end(least), SIZE_MAX);
        std::size_t over_board = 0;
        std::size_t over_editor = 0;
        bases::PlacedRecord r;
        while (base->reader->next(r)) {
            ++count;
            const std::string& l = r.fields[5].text;
            if (auto answer = bases::answer_of_letter(l)) ++letters[*answer - 1];
            else ++other;
            for (std::size_t f = 0; f < 5; ++f) {
                std::size_t n = r.fields[f].text.size();
                least[f] = std::min(least[f], n);
                most[f] = std::max(most[f], n);
                sum[f] += n;
                if (n > board_clears[f]) ++over_board;
                if (n > editor_limits[f]) ++over_editor;
            }
            if (auto is_extreme = right_number_is_extreme(r.record())) {
                ++numeric;
                if (*is_extreme) ++extreme;
            }
        }
        total += count;
        if (b) out << "\n";
        out << path << ": " << plural(count, "record", "records");
        std::optional<int> round = o.round ? o.round : round_of_name(path);
        if (round) {
            out << " (round " << *round << ": the game holds " << bases::game_capacities.of(*round) << ", the editor "
                << bases::editor_capacities.of(*round) << ")";
        }
        out << "\n";
        out << "  correct letters: ";
        for (int l = 0; l < 4; ++l) {
            char buf[48];
            double share = count == 0 ? 0.0 : 100.0 * static_cast<double>(letters[l]) / static_cast<double>(count);
            std::snprintf(buf, sizeof buf, "%s%s %zu (%.0f%%)", l ? ", " : "", bases::letter_of_answer(l + 1).c_str(),
                          letters[l], share);
            out << buf;
        }
        if (other) out << ", other " << other;
        out << (uneven(letters) ? " - uneven\n" : "\n");
        for (std::size_t f = 0; f < 5 && count > 0; ++f) {
            char buf[128];
            std::snprintf(buf, sizeof buf, "  %-8s length: %zu to %zu, mean %.1f (the editor takes %zu, the board has room for %zu)\n",
                          field_name(f), least[f], most[f], static_cast<double>(sum[f]) / static_cast<double>(count),
                          editor_limits[f], board_clears[f]);
            out << buf;
        }
        out << "  texts longer than the board has room for: " << over_board << ", than the editor takes: " << over_editor << "\n";
        if (numeric > 0) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "  answers all numbers: %zu questions, the right one the smallest or the largest in %zu (%.0f%%)%s\n",
                          numeric, extreme, 100.0 * static_cast<double>(extreme) / static_cast<double>(numeric),
                          lopsided_extremes(numeric, extreme) ? " - far from half" : "");
            out << buf;
        }
        if (report_end(path, *base->reader, count,
                       "counted the " + plural(count, "complete record", "complete records") + " before it", err))
            status = exit_problems;
    }
    if (o.operands.size() > 1) out << "\ntotal: " << plural(total, "record", "records") << "\n";
    return status;
}

// Runs a command; running out of memory (a base with a text too long for the memory there
// is) ends it with a message rather than an abort.
int run_command(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    reading_now.clear();
    try {
        if (o.command == "check") return run_check(o, out, err);
        if (o.command == "export") return run_export(o, out, err);
        if (o.command == "import") return run_import(o, in, out, err);
        if (o.command == "list") return run_list(o, out, err);
        return run_stats(o, out, err);
    } catch (const std::bad_alloc&) {
        out.flush();
        const std::string& name = reading_now.empty() && !o.operands.empty() ? o.operands[0] : reading_now;
        err << (name.empty() ? std::string("qzb") : name)
            << ": error: out of memory: a text in it is longer than the memory there is; stopped here\n";
        return exit_problems;
    }
}

}  // namespace

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
        bool out_is_terminal) {
    if (args.empty()) {
        err << "qzb: a command is needed\nTry \"qzb --help\".\n";
        return exit_usage;
    }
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
    o.terminal = out_is_terminal;
    return run_command(o, in, out, err);
}

}  // namespace qzb
