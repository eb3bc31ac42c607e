#pragma once
// A question set: the three bases base1.qzb to base3.qzb of one folder, made empty by qzb new,
// written as one file with a round column by export --set and read back by import --set; and
// the end of every import, from the records read to the bases written.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "qzb/foreign.h"
#include "qzb/formats.h"
#include "qzb/typography.h"

namespace qzb {

// "DIR/baseN.qzb" (just "baseN.qzb" for the current folder ".").
std::string base_path(const std::string& dir, int round);

// qzb new [DIR]: the three empty bases, none written when any of them exists; then what to do
// next. Returns the exit status.
int make_set(const std::string& dir, std::ostream& out, std::ostream& err);

// qzb export --set DIR: the three bases as one file, each record with its round (the column
// "round" in TSV and CSV, the key "round" in JSON, a category "round N" in GIFT and Moodle XML).
// Nothing is written when a base cannot be read, is damaged, or holds a text the format cannot.
int export_set(const std::string& dir, const ExportForm& form, const std::optional<std::string>& output,
               std::ostream& out, std::ostream& err);

struct ImportRequest {
    std::string name;                   // the file read, for messages
    std::optional<std::string> output;  // the base to write, or
    std::optional<std::string> set;     // the folder of the set to write
    std::optional<int> round;           // only the questions of this round
    bool skip_unfit = false;            // leave out questions that do not fit, rather than refuse the file
    bool strict = false;                // refuse typographic characters rather than replace them
};

// The rest of an import, a record at a time as the file is read: typographic characters
// replaced (or refused), questions that do not fit noted (refused, or left out with
// skip_unfit), the records of the round asked for kept, each record made into the bytes of its
// base at once (the one base, or its round's of the set's three); after the last record the
// bases are checked as qzb check would and written under the base lock, nothing written at all
// when any error was found. What is held is the bases being made and the messages.
class Importer {
public:
    // `foreign`: the records come from another program's file (GIFT, Aiken, Moodle XML, Open
    // Trivia), whose texts may be longer than the editor takes. `size`: the file's size, which
    // a single base's bytes stay near, to reserve them once.
    Importer(const ImportRequest& request, bool foreign, std::uint64_t size = 0);
    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;

    // The set's folder, when one is asked for, is missing: reported, and nothing is to be read.
    bool set_missing(std::ostream& err) const;
    // Each record, in file order (it may be moved from).
    void add(SourceRecord& record);
    // After the last record: the reading's own problems and warnings, and the questions its
    // reader found unfit. Reports and writes; returns the exit status.
    int finish(const Parsed& parsed, std::vector<Problem> unfit, std::ostream& out, std::ostream& err);

private:
    ImportRequest request_;
    bool foreign_;
    Typography typography_;
    std::vector<Problem> refused_;   // typographic characters, with strict
    std::vector<Problem> unfit_;     // texts longer than the editor takes (foreign)
    std::vector<Problem> no_round_;  // a set's question without its round
    std::uint64_t kept_ = 0;         // records that fit
    bool any_round_ = false;         // some record gives its round
    bool first_seen_ = false;
    std::optional<int> first_round_;
    bool mixed_rounds_ = false;      // the records give different rounds
    std::array<Built, 3> built_;     // the one base in [0], or the set's three
    std::array<BaseBuilder, 3> builders_;
};

// The whole of a read at once (the readers of other programs' files, which need the whole text).
int finish_import(const ImportRequest& request, ForeignRead read, bool foreign, std::ostream& out, std::ostream& err);

}  // namespace qzb
