#pragma once
// The checks of `qzb check`: what would stop the programs (errors) and what a player would
// notice or an author would regret (warnings), each with its place in the base.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/qzb/scan.h"

namespace qzb {

enum class Severity { Error, Warning };

enum class Check {
    DamagedTail,      // error: the base ends inside a record: "Input past end of file"
    BlankTail,        // error: an empty line or a line of blanks after the last record: the same stop
    BadLetter,        // error: a correct letter other than a, b, c, d: the question cannot be answered
    TooFew,           // error: fewer than the 6 records the game needs to start
    TooLong,          // warning: a text longer than the editor takes (69, 31, 35, 31, 35)
    BoardClear,       // warning: a text longer than the board makes room for (67, 29)
    CommaSplit,       // warning: the fields look shifted by one (a comma split a text, or a quote joined lines)
    Duplicate,        // warning: the same question twice (without case, ё/е, punctuation, blanks)
    SameAnswers,      // warning: two answers of a record are the same
    LatinLookAlike,   // warning: Latin letters inside a Cyrillic word
    OverCapacity,     // warning: more records than the game holds for the round
    UnevenLetters,    // warning: the correct letters are unevenly spread over a to d
    EmptyText,        // warning: an empty question or answer
    ControlChar,      // warning: a control character inside a text
    JoinedLines,      // warning: a line ending in LF alone, which the readers join to the next line
    HiddenAfterCtrlZ, // warning: bytes after a Ctrl-Z, which the programs never read
};

struct Finding {
    Check check;
    Severity severity;
    std::uint64_t record = 0;               // 1-based; 0 for a finding about the whole base
    std::optional<std::uint64_t> offset;    // byte offset (from 0) in the file
    std::string message;
};

// Questions already seen, by their key, for duplicates across the bases of one run.
struct SeenQuestion {
    std::string base;
    std::uint64_t record;
    std::uint64_t line;
};
using SeenQuestions = std::map<std::u32string, SeenQuestion>;

// The game's round of a base from its file name ("base2.qzb" is round 2), if it tells.
std::optional<int> round_of_name(std::string_view path);

// Checks one base's bytes. `round` chooses the capacity (nothing: not known); `seen` collects
// the questions for duplicates across bases and may be null. `name` labels other bases' records
// in messages.
std::vector<Finding> check_base(std::string_view bytes, const std::string& name, std::optional<int> round,
                                SeenQuestions* seen = nullptr);

// "NAME:LINE: record R (byte B): error: MESSAGE", or "NAME: warning: MESSAGE" for the whole base.
std::string format_finding(const std::string& name, const Lines& lines, const Finding& finding);

// The editor's field limits and the columns the board clears, per field (question, A to D).
inline constexpr std::size_t editor_limits[5] = {69, 31, 35, 31, 35};
inline constexpr std::size_t board_clears[5] = {67, 29, 29, 29, 29};
inline constexpr std::size_t minimum_records = 6;

// Whether the counts of a to d are too uneven: the most and the least used letter differ by
// more than 2 + 1/20 of the records.
bool uneven(const std::size_t (&counts)[4]);

const char* field_name(std::size_t field);  // "question", "answer A", ..., "correct letter"

}  // namespace qzb
