#pragma once
// A question set: the three bases base1.qzb to base3.qzb of one folder, made empty by qzb new,
// written as one file with a round column by export --set and read back by import --set; and
// the end of every import, from the records read to the bases written.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "qzb/foreign.h"
#include "qzb/formats.h"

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

// The rest of an import once the file is read: typographic characters replaced (or refused),
// questions that do not fit reported (refused, or left out with skip_unfit), then the base, or
// the set's three bases, built, checked as qzb check would and written under the base lock,
// nothing written at all when any error is found. Returns the exit status.
int finish_import(const ImportRequest& request, ForeignRead read, bool foreign, std::ostream& out, std::ostream& err);

}  // namespace qzb
