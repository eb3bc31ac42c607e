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
#include "qzb/moodle.h"
#include "qzb/opentdb.h"
#include "qzb/sets.h"
#include "qzb/text.h"
#include "text/command_line.h"
#include "text/messages.h"

namespace qzb {
namespace {

using text::N_;
using text::tr;

// qzb's options; --help lists them in this order, and each command takes some (`takes`).
const text::Option options_table[] = {
    {"format", 0, "FORMAT",
     N_("export: tsv, csv, json, gift or xml (Moodle XML)\n(default: by the extension of the -o file, else tsv);\n"
        "import: also txt (a spreadsheet's \"Unicode text\", or\nAiken or GIFT as the content shows), aiken and "
        "opentdb\n(the Open Trivia Database's JSON); default: by the\nextension of FILE (.tsv .csv .json .txt .gift .xml)")},
    {"excel", 0, nullptr,
     N_("export: CSV for a spreadsheet to open by a double click\n(a UTF-8 byte-order mark, semicolons, CR LF)")},
    {"output", 'o', "FILE",
     N_("export: write FILE instead of standard output;\nimport: the base to write (or --set DIR)")},
    {"encoding", 0, "ENCODING",
     N_("import: the characters of FILE: auto, utf-8, utf-16,\nutf-16le, utf-16be or cp1251 (default auto: "
        "UTF-16\nafter its byte-order mark, UTF-8 where it is valid\nUTF-8, else Windows-1251)")},
    {"round", 0, "1|2|3",
     N_("check, stats: the game round whose capacity applies\n(default: from the name base1.qzb to base3.qzb);\n"
        "import: only the questions of that round")},
    {"set", 0, "DIR", N_("export, import: the set of DIR/base1.qzb to base3.qzb")},
    {"skip-unfit", 0, nullptr,
     N_("import: leave out the questions that do not fit a base\n(not four answers, not one right, a picture, a text\n"
        "longer than the editor takes), rather than refuse")},
    {"strict", 0, nullptr,
     N_("import: refuse typographic characters (« » — … and a\nnon-breaking space) rather than make them plain")},
    {"help", 'h', nullptr, N_("show this help and exit")},
    {"version", 0, nullptr, N_("show the version and exit")},
};

std::string help_text() {
    return std::string(tr("Usage: qzb COMMAND [OPTION]... ARGUMENT...\n"
                          "Checks, converts and lists the question bases of zorvo and basedit\n"
                          "(base1.qzb to base3.qzb: code page 866, one field a line, lines ended by CR LF).\n"
                          "\n"
                          "Commands:\n"
                          "  check BASE...          report what stops the programs (errors) and what players\n"
                          "                         would notice (warnings), by file, line, record and byte\n"
                          "  export BASE            write the base as UTF-8 text (standard output or -o)\n"
                          "  export --set DIR       write the three bases of DIR as one file, with a round\n"
                          "  import FILE -o BASE    make a base from a UTF-8, UTF-16 or Windows-1251 text\n"
                          "                         file; nothing is written that check would reject\n"
                          "                         (FILE \"-\" reads standard input; give --format then)\n"
                          "  import FILE --set DIR  replace the three bases of DIR by the file's rounds\n"
                          "  list BASE              show the questions, numbered, the correct answer marked\n"
                          "  new [DIR]              make the three empty bases of a new set in DIR\n"
                          "                         (default: the current folder); overwrites none\n"
                          "  stats BASE...          counts, spread of the correct letters, text lengths\n"
                          "\n"
                          "Options:\n")) +
           text::options_help(options_table) +
           tr("\n"
              "TSV cannot hold a tab or a line break inside a text: export such a base with\n"
              "--format csv or json. Export then import gives back the same bytes for a base\n"
              "as the editor or qzb import writes it.\n"
              "\n"
              "Exit status: 0 no problems, 1 problems found (or a file could not be read or\n"
              "written), 2 usage error.\n");
}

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
    std::optional<std::string> set;
    bool excel = false;
    bool skip_unfit = false;
    bool strict = false;
    bool help = false;
    bool version = false;
    bool terminal = false;  // standard output is a terminal
};

// Which options each command takes.
bool takes(const std::string& command, const std::string& option) {
    static const std::map<std::string, std::vector<std::string>> table = {
        {"check", {"round"}},
        {"export", {"format", "output", "excel", "set"}},
        {"import", {"format", "encoding", "output", "set", "round", "skip-unfit", "strict"}},
        {"list", {}},
        {"new", {}},
        {"stats", {"round"}},
    };
    const auto& list = table.at(command);
    return std::find(list.begin(), list.end(), option) != list.end();
}

std::string args_format_name(Format format) {
    switch (format) {
        case Format::Text: return "txt";
        case Format::Aiken: return "aiken";
        case Format::OpenTdb: return "opentdb";
        default: return "";
    }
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
    // The command comes first; before it only --help and --version are taken.
    const bool command_first = !args.empty() && !args[0].starts_with("-");
    if (command_first) {
        o.command = args[0];
        if (o.command != "check" && o.command != "export" && o.command != "import" && o.command != "list" &&
            o.command != "new" && o.command != "stats") {
            throw UsageError{text::format(tr("unknown command \"%s\""), o.command.c_str())};
        }
    }
    const auto parsed =
        text::parse_command_line(options_table, std::vector<std::string>(args.begin() + (command_first ? 1 : 0), args.end()));
    if (!parsed.line) throw UsageError{parsed.error};
    for (const auto& [option, value] : parsed.line->options) {
        const std::string name = option->name;
        if (name == "help") {
            o.help = true;
            return o;
        }
        if (name == "version") {
            o.version = true;
            return o;
        }
        if (o.command.empty()) throw UsageError{tr("the command comes before its options")};
        if (!takes(o.command, name))
            throw UsageError{text::format(tr("the %s command takes no option --%s"), o.command.c_str(), name.c_str())};
        if (name == "excel") {
            o.excel = true;
        } else if (name == "skip-unfit") {
            o.skip_unfit = true;
        } else if (name == "strict") {
            o.strict = true;
        } else if (name == "set") {
            if (value.empty()) throw UsageError{tr("the option --set needs a folder")};
            o.set = value;
        } else if (name == "format") {
            o.format = format_named(value);
            if (!o.format)
                throw UsageError{text::format(tr("unknown format \"%s\" (tsv, csv, json, txt, gift, aiken, xml or opentdb)"),
                                              value.c_str())};
        } else if (name == "encoding") {
            o.encoding = encoding_named(value);
            if (!o.encoding)
                throw UsageError{text::format(
                    tr("unknown encoding \"%s\" (auto, utf-8, utf-16, utf-16le, utf-16be or cp1251)"), value.c_str())};
        } else if (name == "output") {
            if (value.empty()) throw UsageError{tr("the option -o needs a file name")};
            o.output = value;
        } else if (name == "round") {
            if (value != "1" && value != "2" && value != "3")
                throw UsageError{text::format(tr("the round must be 1, 2 or 3, not \"%s\""), value.c_str())};
            o.round = value[0] - '0';
        }
    }
    if (o.command.empty()) throw UsageError{tr("a command is needed")};
    o.operands = parsed.line->operands;
    if (o.command == "new") {
        if (o.operands.size() > 1) throw UsageError{tr("the new command takes one folder")};
        return o;
    }
    if (o.command == "export" && o.set) {
        if (!o.operands.empty()) throw UsageError{tr("export --set DIR takes no base: it writes the three bases of DIR")};
        o.operands.push_back(*o.set);
    }
    if (o.command == "import" && o.set && o.output)
        throw UsageError{tr("import writes either one base (-o BASE) or the three of a set (--set DIR), not both")};
    if (o.command == "export" && o.format && !writes(*o.format))
        throw UsageError{text::format(tr("qzb does not write the format %s: it writes tsv, csv, json, gift or xml"),
                                      args_format_name(*o.format).c_str())};
    const bool many = o.command == "check" || o.command == "stats";
    if (o.operands.empty())
        throw UsageError{text::format(o.command == "import" ? tr("the %s command needs a file") : tr("the %s command needs a base"),
                                      o.command.c_str())};
    if (!many && o.operands.size() > 1)
        throw UsageError{text::format(tr("the %s command takes one file"), o.command.c_str())};
    if (o.command == "import" && !o.output && !o.set)
        throw UsageError{tr("import needs -o BASE, the base to write, or --set DIR, the set to replace")};
    if (o.command == "import" && o.output && *o.output == "-")
        throw UsageError{tr("import writes a base file, not standard output")};
    if (o.command == "export" && o.output == "-") o.output.reset();  // "-" is standard output
    if (o.excel && o.format && *o.format != Format::Csv)
        throw UsageError{tr("--excel writes CSV: it goes with no other --format")};
    if (o.command == "export" && !o.format && !o.excel && o.output &&
        (format_of_path(*o.output) ? !writes(*format_of_path(*o.output)) : has_extension(*o.output))) {
        throw UsageError{text::format(tr("qzb does not write the format the name %s asks for: it writes tsv, csv, json, "
                                         "gift or xml (give --format, or --excel for a spreadsheet)"),
                                      o.output->c_str())};
    }
    return o;
}

using ull = unsigned long long;

// "1 record", "2 records": `one` and `many` hold %llu, for the language's plural forms.
std::string plural(std::uint64_t n, const char* one, const char* many) {
    return text::format(text::trn(one, many, n), ull(n));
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
        err << text::format(tr("%s: error: cannot read: %s"), path.c_str(), error.c_str()) << "\n";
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
        err << text::format(tr("%s: error: cannot read: %s (at byte %llu); %s"), path.c_str(), std::strerror(e),
                            ull(reader.end()), what_done.c_str())
            << "\n";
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
            err << text::format(tr("%s: error: cannot read: %s (at byte %llu); %s"), path.c_str(), std::strerror(e),
                                ull(base->reader->end()),
                                plural(count, "checked the %llu record before it", "checked the %llu records before it")
                                    .c_str())
                << "\n";
            ++errors;
        }
        out << path << ": " << plural(count, "%llu record", "%llu records");
        if (errors + warnings == 0) out << tr(", no problems") << "\n";
        else
            out << ", " << plural(errors, "%llu error", "%llu errors") << ", "
                << plural(warnings, "%llu warning", "%llu warnings") << "\n";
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
    if (o.set) return export_set(*o.set, form, o.output, out, err);
    if (form.format == Format::Tsv) {
        // A first pass: a TSV line cannot hold every text, and nothing is written then.
        auto base = open_base(path, err);
        if (!base) return exit_problems;
        bool refused = false;
        bases::PlacedRecord r;
        while (base->reader->next(r)) {
            if (auto f = tsv_unholdable(r.record())) {
                Finding finding{Check::ControlChar, Severity::Error, r.number, r.fields[*f].offset, r.fields[*f].line,
                                text::format(tr("the %s holds a tab or a line break, which a TSV line cannot hold: "
                                                "export with --format csv or --format json"),
                                             tr(field_name(*f)))};
                err << format_finding(path, finding) << "\n";
                refused = true;
            }
        }
        if (refused) {
            err << text::format(tr("%s: error: nothing exported"), path.c_str()) << "\n";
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
            err << text::format(tr("%s: error: the base changed while it was exported; nothing exported"), path.c_str())
                << "\n";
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
        path, *base->reader, count,
        plural(count, "exported the %llu complete record before it", "exported the %llu complete records before it"), err);
    sink->put(buffer, true);
    if (auto error = sink->finish()) {
        err << text::format(tr("%s: error: cannot write: %s"), o.output->c_str(), error->c_str()) << "\n";
        return exit_problems;
    }
    return damaged ? exit_problems : exit_ok;
}

// `severity`: "error" or "warning", shown in the user's language.
void report(const std::string& name, const Problem& p, std::ostream& err, const char* severity = N_("error")) {
    err << name << ":" << p.pos.line << ":" << p.pos.column << ": " << tr(severity) << ": " << p.message << "\n";
}

int import_file(const Options& o, std::istream& in, std::ostream& out, std::ostream& err);

// A file too big for the memory qzb may use ends the import with a message, before anything
// is written.
int run_import(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    try {
        return import_file(o, in, out, err);
    } catch (const std::bad_alloc&) {
        err << text::format(tr("%s: error: out of memory: the file does not fit in the memory qzb may use; nothing "
                               "written"),
                            o.operands[0].c_str())
            << "\n";
        return exit_problems;
    }
}

int import_file(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    const std::string& path = o.operands[0];
    const bool from_stdin = path == "-";
    const std::string name = from_stdin ? "<stdin>" : path;
    Format chosen = Format::Text;
    bool known = false;
    if (o.format) {
        chosen = *o.format;
        known = true;
    } else if (auto by_name = from_stdin ? std::nullopt : format_of_path(path)) {
        chosen = *by_name;
        known = true;
    }
    // A spreadsheet's "Unicode text" (UTF-16 after its byte-order mark) is a table whatever its
    // name says: tabs between the cells, texts quoted as in CSV.
    const Encoding asked = o.encoding.value_or(Encoding::Auto);
    ImportRequest request{name, o.output, o.set, o.round, o.skip_unfit, o.strict};
    // Standard input is held (it cannot be read twice); a file is read from the disk in pieces,
    // once to tell and test its encoding and once for its records.
    std::string held;
    std::optional<OpenFile> file;
    std::optional<InputBytes> input;
    std::uint64_t size = 0;
    std::string read_error;
    if (from_stdin) {
        held.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        input.emplace(held);
        size = held.size();
    } else if ((file = open_for_reading(path, read_error))) {
        input.emplace(file->fd.get());
        size = file->size;
    }
    if (!known && input && asked == Encoding::Auto) {
        char mark[2] = {};
        if (input->read(0, mark, 2) == 2 && ((mark[0] == '\xFF' && mark[1] == '\xFE') || (mark[0] == '\xFE' && mark[1] == '\xFF')))
            known = true;
    }
    if (!known) {
        err << text::usage_error("qzb", text::format(tr("cannot tell the format of %s by its name: give --format tsv, csv, "
                                                         "json, txt, gift, aiken, xml or opentdb"),
                                                      name.c_str()));
        return exit_usage;
    }
    if (!input) {
        err << text::format(tr("%s: error: cannot read: %s"), path.c_str(), read_error.c_str()) << "\n";
        return exit_problems;
    }
    const bool foreign = chosen != Format::Tsv && chosen != Format::Csv && chosen != Format::Json && chosen != Format::Text;
    Importer importer(request, foreign, size);
    if (importer.set_missing(err)) return exit_problems;
    auto read_failed = [&] {
        err << text::format(tr("%s: error: cannot read: %s; nothing written"), name.c_str(), std::strerror(input->error()))
            << "\n";
        return exit_problems;
    };
    // The readers of other programs' files take the whole text.
    auto whole_read = [&](ForeignRead read) {
        if (read.parsed.problems.empty()) {
            for (SourceRecord& record : read.parsed.records) importer.add(record);
        }
        return importer.finish(read.parsed, std::move(read.unfit), out, err);
    };
    if (chosen == Format::MoodleXml) {
        std::string bytes;
        char piece[1 << 16];
        while (std::size_t n = input->read(bytes.size(), piece, sizeof piece)) bytes.append(piece, n);
        if (input->error()) return read_failed();
        return whole_read(read_moodle_xml(bytes));
    }
    const Decoding decoding = examine(*input, asked);
    if (input->error()) return read_failed();
    if (decoding.problem) {
        report(name, *decoding.problem, err);
        err << text::format(tr("%s: error: nothing written"), name.c_str()) << "\n";
        return exit_problems;
    }
    if (decoding.cp1251 && asked == Encoding::Auto)
        err << text::format(tr("%s: note: not UTF-8, read as Windows-1251"), name.c_str()) << "\n";
    // What a .txt file or a JSON file holds, as its beginning shows: the header line of a
    // table, Aiken's ANSWER: lines or GIFT's braces; the Open Trivia Database's keys.
    auto beginning = [&] {
        DecodedChars chars(*input, decoding.encoding);
        std::u32string text(std::size_t{1} << 16, U'\0');
        std::size_t got = 0;
        while (std::size_t n = chars.read(text.data() + got, text.size() - got)) got += n;
        text.resize(got);
        return text;
    };
    if (chosen == Format::Text) chosen = sniff_text(beginning());
    if (decoding.utf16 && chosen == Format::Tsv) chosen = Format::Csv;
    if (chosen == Format::Json && looks_like_opentdb(beginning())) chosen = Format::OpenTdb;
    if (input->error()) return read_failed();
    DecodedChars chars(*input, decoding.encoding);
    if (chosen == Format::Gift || chosen == Format::Aiken || chosen == Format::OpenTdb) {
        std::u32string text;
        char32_t piece[4096];
        while (std::size_t n = chars.read(piece, std::size(piece))) text.append(piece, n);
        if (input->error()) return read_failed();
        switch (chosen) {
            case Format::Gift: return whole_read(read_gift(text));
            case Format::Aiken: return whole_read(read_aiken(text));
            default: return whole_read(read_opentdb(text));
        }
    }
    // A table or qzb's JSON: each record is made into its base's bytes as soon as it is read.
    Parsed parsed;
    read_source(chars, chosen, parsed, [&](SourceRecord& record) {
        if (parsed.problems.empty()) importer.add(record);
    });
    if (input->error()) return read_failed();
    std::string().swap(held);
    return importer.finish(parsed, {}, out, err);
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
            text += "     " +
                    text::format(tr("correct letter: \"%s\" (not a to d: no answer is accepted)"), readable(letter).c_str()) +
                    "\n";
        if (text.size() >= (64u << 10)) {
            out << text;
            text.clear();
        }
    }
    out << text;
    bool damaged = report_end(path, *base->reader, count,
                              plural(count, "listed the %llu complete record before it",
                                     "listed the %llu complete records before it"),
                              err);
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
        out << path << ": " << plural(count, "%llu record", "%llu records");
        std::optional<int> round = o.round ? o.round : round_of_name(path);
        if (round) {
            out << text::format(tr(" (round %d: the game holds %zu, the editor %zu)"), *round,
                                bases::game_capacities.of(*round), bases::editor_capacities.of(*round));
        }
        out << "\n";
        out << tr("  correct letters: ");
        for (int l = 0; l < 4; ++l) {
            char buf[48];
            double share = count == 0 ? 0.0 : 100.0 * static_cast<double>(letters[l]) / static_cast<double>(count);
            std::snprintf(buf, sizeof buf, "%s%s %zu (%.0f%%)", l ? ", " : "", bases::letter_of_answer(l + 1).c_str(),
                          letters[l], share);
            out << buf;
        }
        if (other) out << text::format(tr(", other %zu"), other);
        out << (uneven(letters) ? tr(" - uneven") : "") << "\n";
        for (std::size_t f = 0; f < 5 && count > 0; ++f) {
            out << text::format(tr("  %-8s length: %zu to %zu, mean %.1f (the editor takes %zu, the board has room for %zu)"),
                                tr(field_name(f)), least[f], most[f], static_cast<double>(sum[f]) / static_cast<double>(count),
                                editor_limits[f], board_clears[f])
                << "\n";
        }
        out << text::format(tr("  texts longer than the board has room for: %zu, than the editor takes: %zu"), over_board,
                            over_editor)
            << "\n";
        if (numeric > 0) {
            out << text::format(tr("  answers all numbers: %zu questions, the right one the smallest or the largest in %zu "
                                   "(%.0f%%)%s"),
                                numeric, extreme, 100.0 * static_cast<double>(extreme) / static_cast<double>(numeric),
                                lopsided_extremes(numeric, extreme) ? tr(" - far from half") : "")
                << "\n";
        }
        if (report_end(path, *base->reader, count,
                       plural(count, "counted the %llu complete record before it",
                              "counted the %llu complete records before it"),
                       err))
            status = exit_problems;
    }
    if (o.operands.size() > 1) out << "\n" << tr("total: ") << plural(total, "%llu record", "%llu records") << "\n";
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
        if (o.command == "new") return make_set(o.operands.empty() ? "." : o.operands[0], out, err);
        return run_stats(o, out, err);
    } catch (const std::bad_alloc&) {
        out.flush();
        const std::string& name = reading_now.empty() && !o.operands.empty() ? o.operands[0] : reading_now;
        err << text::format(tr("%s: error: out of memory: a text in it is longer than the memory there is; stopped here"),
                            name.empty() ? "qzb" : name.c_str())
            << "\n";
        return exit_problems;
    }
}

}  // namespace

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
        bool out_is_terminal) {
    Options o;
    try {
        o = parse(args);
    } catch (const UsageError& e) {
        err << text::usage_error("qzb", e.message);
        return exit_usage;
    }
    if (o.help) {
        out << help_text();
        return exit_ok;
    }
    if (o.version) {
        out << text::version_line("qzb");
        return exit_ok;
    }
    o.terminal = out_is_terminal;
    return run_command(o, in, out, err);
}

}  // namespace qzb
