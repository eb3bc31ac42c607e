#include "qzb/sets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>

#include "bases/record_reader.h"
#include "qzb/check.h"
#include "qzb/cli.h"
#include "qzb/files.h"
#include "qzb/moodle.h"
#include "qzb/typography.h"

namespace qzb {
namespace {

std::string records_written(const std::string& path, std::size_t n) {
    return path + (n == 1 ? ": 1 record written" : ": " + std::to_string(n) + " records written");
}

void report(const std::string& name, const Problem& p, const char* severity, std::ostream& err) {
    err << name << ":" << p.pos.line << ":" << p.pos.column << ": " << severity << ": " << p.message << "\n";
}

// Messages by their place in the file.
struct Messages {
    std::vector<std::pair<Problem, const char*>> all;
    void add(const std::vector<Problem>& problems, const char* severity) {
        for (const Problem& p : problems) all.emplace_back(p, severity);
    }
    void print(const std::string& name, std::ostream& err) {
        std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return std::pair(a.first.pos.line, a.first.pos.column) < std::pair(b.first.pos.line, b.first.pos.column);
        });
        for (const auto& [p, severity] : all) report(name, p, severity, err);
        all.clear();
    }
};

// A text of a record with its round appended as the last column (TSV, CSV) or key (JSON).
void with_round(const ExportForm& form, const std::array<std::string, 6>& fields, std::size_t index, int round,
                std::string& out) {
    std::string line;
    export_record(form, fields, index, line);
    const std::string r = std::to_string(round);
    switch (form.format) {
        case Format::Tsv: line.insert(line.size() - 1, "\t" + r); break;
        case Format::Csv: line.insert(line.size() - 2, (form.excel ? ";" : ",") + r); break;
        case Format::Json: line.insert(line.size() - 1, ", \"round\": " + r); break;
        default: break;
    }
    out += line;
}

}  // namespace

std::string base_path(const std::string& dir, int round) {
    const std::string file = "base" + std::to_string(round) + ".qzb";
    if (dir == "." || dir.empty()) return file;
    return dir.back() == '/' ? dir + file : dir + "/" + file;
}

int make_set(const std::string& dir, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            err << dir << ": error: cannot make the folder: " << ec.message() << "\n";
            return exit_problems;
        }
    } else if (!std::filesystem::is_directory(dir, ec)) {
        err << dir << ": error: this is not a folder\n";
        return exit_problems;
    }
    bool taken = false;
    for (int round = 1; round <= 3; ++round) {
        const std::string path = base_path(dir, round);
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            err << path << ": error: the base exists already, and qzb new overwrites none\n";
            taken = true;
        }
    }
    if (taken) {
        err << "qzb: nothing written: to start a new set, give another folder (qzb new DIR)\n";
        return exit_problems;
    }
    std::vector<std::string> made;
    for (int round = 1; round <= 3; ++round) {
        const std::string path = base_path(dir, round);
        // O_EXCL: a base made meanwhile by another program is not overwritten either.
        bases::Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        const int error = fd.valid() ? fd.close() : errno;
        if (error != 0) {
            err << path << ": error: cannot write: " << std::strerror(error) << "\n";
            for (const std::string& m : made) ::unlink(m.c_str());
            err << "qzb: nothing written\n";
            return exit_problems;
        }
        made.push_back(path);
    }
    out << "Made three empty bases: " << made[0] << ", " << made[1] << " and " << made[2] << ".\n"
        << "Next, add questions in one of these ways:\n"
        << "  basedit --bases " << dir << "\n"
        << "      types them in, one at a time, in the editor.\n"
        << "  qzb import questions.tsv --set " << dir << "\n"
        << "      takes a spreadsheet (TSV, CSV or \"Unicode text\") with a round column.\n"
        << "  qzb import round1.csv -o " << base_path(dir, 1) << "\n"
        << "      takes one round from a spreadsheet.\n"
        << "  qzb import quiz.gift --set " << dir << "\n"
        << "      takes a Moodle file (GIFT, Aiken or Moodle XML) or Open Trivia JSON.\n"
        << "The game starts once each round has at least 6 questions: then play with zorvo --bases " << dir << ".\n";
    return exit_ok;
}

int export_set(const std::string& dir, const ExportForm& form, const std::optional<std::string>& output,
               std::ostream& out, std::ostream& err) {
    std::string text;
    bool refused = false;
    switch (form.format) {
        case Format::Tsv: text = "question\ta\tb\tc\td\tcorrect\tround\n"; break;
        case Format::Csv:
            text = form.excel ? "\xEF\xBB\xBFquestion;a;b;c;d;correct;round\r\n" : "question,a,b,c,d,correct,round\r\n";
            break;
        case Format::Gift: gift_start(text); break;
        case Format::MoodleXml: xml_start(text); break;
        default: break;
    }
    std::size_t index = 0;
    for (int round = 1; round <= 3; ++round) {
        const std::string path = base_path(dir, round);
        std::string error;
        auto file = open_for_reading(path, error);
        if (!file) {
            err << path << ": error: cannot read: " << error << "\n";
            refused = true;
            continue;
        }
        bases::RecordReader reader(file->fd.get(), file->size);
        if (form.format == Format::Gift) gift_category(round, text);
        if (form.format == Format::MoodleXml) xml_category(round, text);
        bases::PlacedRecord r;
        std::uint64_t count = 0;
        while (reader.next(r)) {
            ++count;
            const bases::Record record = r.record();
            if (form.format == Format::Tsv) {
                if (auto f = tsv_unholdable(record)) {
                    Finding finding{Check::ControlChar, Severity::Error, r.number, r.fields[*f].offset, r.fields[*f].line,
                                    std::string("the ") + field_name(*f) +
                                        " holds a tab or a line break, which a TSV line cannot hold: export with "
                                        "--format csv or --format json"};
                    err << format_finding(path, finding) << "\n";
                    refused = true;
                    continue;
                }
            }
            switch (form.format) {
                case Format::Gift: gift_record(record.fields, text); break;
                case Format::MoodleXml: xml_record(record.fields, index, text); break;
                default: with_round(form, record.fields, index, round, text); break;
            }
            ++index;
        }
        if (int e = reader.read_error()) {
            err << path << ": error: cannot read: " << std::strerror(e) << "\n";
            refused = true;
        } else if (auto damage = damage_finding(reader, count, round)) {
            err << format_finding(path, *damage) << "\n";
            refused = true;
        }
    }
    if (form.format == Format::Json) text += index == 0 ? "[]\n" : "\n]\n";
    if (form.format == Format::MoodleXml) xml_finish(text);
    if (refused) {
        err << dir << ": error: nothing exported\n";
        return exit_problems;
    }
    if (!output) {
        out << text;
        out.flush();
        return exit_ok;
    }
    if (auto error = write_atomically(*output, text)) {
        err << *output << ": error: cannot write: " << *error << "\n";
        return exit_problems;
    }
    return exit_ok;
}

int finish_import(const ImportRequest& request, ForeignRead read, bool foreign, std::ostream& out, std::ostream& err) {
    const std::string& name = request.name;
    if (request.set) {
        std::error_code ec;
        if (!std::filesystem::is_directory(*request.set, ec)) {
            err << *request.set << ": error: there is no such folder (qzb new " << *request.set
                << " makes a set there); nothing written\n";
            return exit_problems;
        }
    }
    Parsed& parsed = read.parsed;
    Messages messages;
    auto nothing_written = [&] {
        messages.print(name, err);
        err << name << ": error: nothing written\n";
        return exit_problems;
    };
    if (!parsed.problems.empty()) {
        messages.add(parsed.warnings, "warning");
        messages.add(parsed.problems, "error");
        return nothing_written();
    }
    Typography typography(request.strict);
    std::vector<Problem> refused;
    for (SourceRecord& record : parsed.records) typography.plain(record, refused);
    if (!refused.empty()) {
        messages.add(parsed.warnings, "warning");
        messages.add(refused, "error");
        return nothing_written();
    }
    parsed.warnings = [&] {
        std::vector<Problem> all = parsed.warnings;
        for (const Problem& p : typography.warnings()) all.push_back(p);
        return all;
    }();
    if (foreign) sort_out_too_long(read);
    if (!read.unfit.empty()) {
        if (!request.skip_unfit) {
            messages.add(parsed.warnings, "warning");
            messages.add(read.unfit, "error");
            messages.print(name, err);
            const std::size_t n = read.unfit.size();
            err << name << ": error: "
                << (n == 1 ? std::string("1 question does not fit a base of zorvo")
                           : std::to_string(n) + " questions do not fit a base of zorvo")
                << "; nothing written (--skip-unfit leaves them out)\n";
            return exit_problems;
        }
        messages.add(read.unfit, "skipped");
    }
    // The questions of one round, when asked for.
    if (request.round) {
        const bool any_round = std::any_of(parsed.records.begin(), parsed.records.end(),
                                           [](const SourceRecord& r) { return r.round.has_value(); });
        if (!any_round && !parsed.records.empty()) {
            messages.add(parsed.warnings, "warning");
            messages.print(name, err);
            err << name << ": error: the file gives no rounds, so --round has none to choose; nothing written\n";
            return exit_problems;
        }
        std::erase_if(parsed.records, [&](const SourceRecord& r) { return r.round != request.round; });
    }
    // Which base each record goes to: the one base, or its round's.
    std::vector<std::string> targets;
    std::vector<std::vector<SourceRecord>> groups;
    if (request.set) {
        groups.resize(3);
        std::vector<Problem> no_round;
        for (SourceRecord& record : parsed.records) {
            if (!record.round) {
                no_round.push_back(Problem{record.start, "this question has no round, and a set needs the round (1, 2 "
                                                         "or 3) of each question: a round column, a category "
                                                         "\"round N\" or a difficulty"});
                continue;
            }
            groups[static_cast<std::size_t>(*record.round - 1)].push_back(std::move(record));
        }
        if (!no_round.empty()) {
            messages.add(parsed.warnings, "warning");
            messages.add(no_round, "error");
            return nothing_written();
        }
        for (int round = 1; round <= 3; ++round) targets.push_back(base_path(*request.set, round));
    } else {
        const bool rounds = std::any_of(parsed.records.begin(), parsed.records.end(), [&](const SourceRecord& r) {
            return r.round && r.round != parsed.records.front().round;
        });
        if (rounds && !request.round) {
            err << name << ": note: the file gives the questions' rounds, and all of them go to one base "
                << "(--set DIR makes the three bases of a set, --round N takes one round)\n";
        }
        groups.push_back(std::move(parsed.records));
        targets.push_back(*request.output);
    }
    std::vector<Built> built;
    bool failed = false;
    messages.add(parsed.warnings, "warning");
    for (auto& group : groups) {
        built.push_back(build_base(group));
        messages.add(built.back().warnings, "warning");
        messages.add(built.back().problems, "error");
        failed = failed || !built.back().problems.empty();
    }
    if (failed) return nothing_written();
    messages.print(name, err);
    // Nothing is written that qzb check would reject (too few records for the game, say).
    for (std::size_t b = 0; b < built.size(); ++b) {
        for (const Finding& f : check_base(built[b].bytes, targets[b], round_of_name(targets[b]))) {
            if (f.severity != Severity::Error) continue;
            err << targets[b] << ": error: the base would not pass qzb check: " << f.message << "\n";
            failed = true;
        }
    }
    if (failed) {
        err << name << ": error: nothing written\n";
        return exit_problems;
    }
    for (std::size_t b = 0; b < built.size(); ++b) {
        if (auto error = write_base_file(targets[b], built[b].bytes)) {
            err << targets[b] << ": error: cannot write: " << *error << "\n";
            for (std::size_t w = 0; w < b; ++w) err << targets[w] << ": note: this base was written already\n";
            return exit_problems;
        }
    }
    for (std::size_t b = 0; b < built.size(); ++b) out << records_written(targets[b], built[b].records.size()) << "\n";
    return exit_ok;
}

}  // namespace qzb
