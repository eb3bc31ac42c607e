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
#include "text/messages.h"

namespace qzb {
namespace {

using text::N_;
using text::tr;

std::string records_written(const std::string& path, std::uint64_t n) {
    return text::format(text::trn("%s: %llu record written", "%s: %llu records written", n), path.c_str(),
                        static_cast<unsigned long long>(n));
}

// `severity` untranslated (N_), as the catalogue holds it.
void report(const std::string& name, const Problem& p, const char* severity, std::ostream& err) {
    err << name << ":" << p.pos.line << ":" << p.pos.column << ": " << tr(severity) << ": " << p.message << "\n";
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
            err << text::format(tr("%s: error: cannot make the folder: %s"), dir.c_str(), ec.message().c_str()) << "\n";
            return exit_problems;
        }
    } else if (!std::filesystem::is_directory(dir, ec)) {
        err << text::format(tr("%s: error: this is not a folder"), dir.c_str()) << "\n";
        return exit_problems;
    }
    bool taken = false;
    for (int round = 1; round <= 3; ++round) {
        const std::string path = base_path(dir, round);
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            err << text::format(tr("%s: error: the base exists already, and qzb new overwrites none"), path.c_str()) << "\n";
            taken = true;
        }
    }
    if (taken) {
        err << tr("qzb: nothing written: to start a new set, give another folder (qzb new DIR)") << "\n";
        return exit_problems;
    }
    std::vector<std::string> made;
    for (int round = 1; round <= 3; ++round) {
        const std::string path = base_path(dir, round);
        // O_EXCL: a base made meanwhile by another program is not overwritten either.
        bases::Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        const int error = fd.valid() ? fd.close() : errno;
        if (error != 0) {
            err << text::format(tr("%s: error: cannot write: %s"), path.c_str(), std::strerror(error)) << "\n";
            for (const std::string& m : made) ::unlink(m.c_str());
            err << tr("qzb: nothing written") << "\n";
            return exit_problems;
        }
        made.push_back(path);
    }
    const char* d = dir.c_str();
    out << text::format(tr("Made three empty bases: %s, %s and %s."), made[0].c_str(), made[1].c_str(), made[2].c_str())
        << "\n"
        << tr("Next, add questions in one of these ways:") << "\n"
        << "  basedit --bases " << dir << "\n"
        << "      " << tr("types them in, one at a time, in the editor.") << "\n"
        << "  qzb import questions.tsv --set " << dir << "\n"
        << "      " << tr("takes a spreadsheet (TSV, CSV or \"Unicode text\") with a round column.") << "\n"
        << "  qzb import round1.csv -o " << base_path(dir, 1) << "\n"
        << "      " << tr("takes one round from a spreadsheet.") << "\n"
        << "  qzb import quiz.gift --set " << dir << "\n"
        << "      " << tr("takes a Moodle file (GIFT, Aiken or Moodle XML) or Open Trivia JSON.") << "\n"
        << text::format(tr("The game starts once each round has at least 6 questions: then play with zorvo --bases %s."), d)
        << "\n";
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
            err << text::format(tr("%s: error: cannot read: %s"), path.c_str(), error.c_str()) << "\n";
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
                                    text::format(tr("the %s holds a tab or a line break, which a TSV line cannot "
                                                    "hold: export with --format csv or --format json"),
                                                 tr(field_name(*f)))};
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
            err << text::format(tr("%s: error: cannot read: %s"), path.c_str(), std::strerror(e)) << "\n";
            refused = true;
        } else if (auto damage = damage_finding(reader, count, round)) {
            err << format_finding(path, *damage) << "\n";
            refused = true;
        }
    }
    if (form.format == Format::Json) text += index == 0 ? "[]\n" : "\n]\n";
    if (form.format == Format::MoodleXml) xml_finish(text);
    if (refused) {
        err << text::format(tr("%s: error: nothing exported"), dir.c_str()) << "\n";
        return exit_problems;
    }
    if (!output) {
        out << text;
        out.flush();
        return exit_ok;
    }
    if (auto error = write_atomically(*output, text)) {
        err << text::format(tr("%s: error: cannot write: %s"), output->c_str(), error->c_str()) << "\n";
        return exit_problems;
    }
    return exit_ok;
}

Importer::Importer(const ImportRequest& request, bool foreign, std::uint64_t size)
    : request_(request),
      foreign_(foreign),
      typography_(request.strict),
      builders_{{BaseBuilder(built_[0]), BaseBuilder(built_[1]), BaseBuilder(built_[2])}} {
    // A base takes no more bytes than its source, save a few per field (CR LF for a tab,
    // quotes), so the one base's bytes are reserved once.
    if (!request_.set && size > 0) built_[0].bytes.reserve(static_cast<std::size_t>(size + size / 8 + 64));
}

bool Importer::set_missing(std::ostream& err) const {
    if (!request_.set) return false;
    std::error_code ec;
    if (std::filesystem::is_directory(*request_.set, ec)) return false;
    err << text::format(tr("%s: error: there is no such folder (qzb new %s makes a set there); nothing written"),
                        request_.set->c_str(), request_.set->c_str())
        << "\n";
    return true;
}

void Importer::add(SourceRecord& record) {
    typography_.plain(record, refused_);
    if (foreign_ && too_long(record, unfit_)) return;
    ++kept_;
    if (record.round) any_round_ = true;
    if (!first_seen_) {
        first_seen_ = true;
        first_round_ = record.round;
    } else if (record.round && record.round != first_round_) {
        mixed_rounds_ = true;
    }
    // The questions of one round, when asked for.
    if (request_.round && record.round != request_.round) return;
    // Which base the record goes to: the one base, or its round's.
    std::size_t target = 0;
    if (request_.set) {
        if (!record.round) {
            no_round_.push_back(Problem{record.start, tr("this question has no round, and a set needs the round (1, 2 "
                                                         "or 3) of each question: a round column, a category "
                                                         "\"round N\" or a difficulty")});
            return;
        }
        target = static_cast<std::size_t>(*record.round - 1);
    }
    if (refused_.empty() && no_round_.empty()) builders_[target].add(record);
}

int Importer::finish(const Parsed& parsed, std::vector<Problem> unfit, std::ostream& out, std::ostream& err) {
    const std::string& name = request_.name;
    Messages messages;
    auto nothing_written = [&] {
        messages.print(name, err);
        err << text::format(tr("%s: error: nothing written"), name.c_str()) << "\n";
        return exit_problems;
    };
    if (!parsed.problems.empty()) {
        messages.add(parsed.warnings, N_("warning"));
        messages.add(parsed.problems, N_("error"));
        return nothing_written();
    }
    if (!refused_.empty()) {
        messages.add(parsed.warnings, N_("warning"));
        messages.add(refused_, N_("error"));
        return nothing_written();
    }
    std::vector<Problem> warnings = parsed.warnings;
    for (const Problem& p : typography_.warnings()) warnings.push_back(p);
    unfit.insert(unfit.end(), unfit_.begin(), unfit_.end());
    std::stable_sort(unfit.begin(), unfit.end(), [](const Problem& a, const Problem& b) {
        return std::pair(a.pos.line, a.pos.column) < std::pair(b.pos.line, b.pos.column);
    });
    if (!unfit.empty()) {
        if (!request_.skip_unfit) {
            messages.add(warnings, N_("warning"));
            messages.add(unfit, N_("error"));
            messages.print(name, err);
            const std::size_t n = unfit.size();
            err << text::format(text::trn("%s: error: %zu question does not fit a base of zorvo; nothing written "
                                          "(--skip-unfit leaves them out)",
                                          "%s: error: %zu questions do not fit a base of zorvo; nothing written "
                                          "(--skip-unfit leaves them out)",
                                          n),
                                name.c_str(), n)
                << "\n";
            return exit_problems;
        }
        messages.add(unfit, N_("skipped"));
    }
    if (request_.round && !any_round_ && kept_ > 0) {
        messages.add(warnings, N_("warning"));
        messages.print(name, err);
        err << text::format(tr("%s: error: the file gives no rounds, so --round has none to choose; nothing written"),
                            name.c_str())
            << "\n";
        return exit_problems;
    }
    std::vector<std::string> targets;
    if (request_.set) {
        if (!no_round_.empty()) {
            messages.add(warnings, N_("warning"));
            messages.add(no_round_, N_("error"));
            return nothing_written();
        }
        for (int round = 1; round <= 3; ++round) targets.push_back(base_path(*request_.set, round));
    } else {
        if (mixed_rounds_ && !request_.round) {
            err << text::format(tr("%s: note: the file gives the questions' rounds, and all of them go to one base "
                                   "(--set DIR makes the three bases of a set, --round N takes one round)"),
                                name.c_str())
                << "\n";
        }
        targets.push_back(*request_.output);
    }
    bool failed = false;
    messages.add(warnings, N_("warning"));
    for (std::size_t b = 0; b < targets.size(); ++b) {
        builders_[b].finish();
        messages.add(built_[b].warnings, N_("warning"));
        messages.add(built_[b].problems, N_("error"));
        failed = failed || !built_[b].problems.empty();
    }
    if (failed) return nothing_written();
    messages.print(name, err);
    // Nothing is written that qzb check would reject (too few records for the game, say).
    for (std::size_t b = 0; b < targets.size(); ++b) {
        for (const Finding& f : check_base(built_[b].bytes, targets[b], round_of_name(targets[b]))) {
            if (f.severity != Severity::Error) continue;
            err << text::format(tr("%s: error: the base would not pass qzb check: %s"), targets[b].c_str(),
                                f.message.c_str())
                << "\n";
            failed = true;
        }
    }
    if (failed) {
        err << text::format(tr("%s: error: nothing written"), name.c_str()) << "\n";
        return exit_problems;
    }
    for (std::size_t b = 0; b < targets.size(); ++b) {
        if (auto error = write_base_file(targets[b], built_[b].bytes)) {
            err << text::format(tr("%s: error: cannot write: %s"), targets[b].c_str(), error->c_str()) << "\n";
            for (std::size_t w = 0; w < b; ++w)
                err << text::format(tr("%s: note: this base was written already"), targets[w].c_str()) << "\n";
            return exit_problems;
        }
    }
    for (std::size_t b = 0; b < targets.size(); ++b) out << records_written(targets[b], built_[b].count) << "\n";
    return exit_ok;
}

int finish_import(const ImportRequest& request, ForeignRead read, bool foreign, std::ostream& out, std::ostream& err) {
    Importer importer(request, foreign);
    if (importer.set_missing(err)) return exit_problems;
    if (read.parsed.problems.empty()) {
        for (SourceRecord& record : read.parsed.records) importer.add(record);
    }
    return importer.finish(read.parsed, std::move(read.unfit), out, err);
}

}  // namespace qzb
