#pragma once
// The checks of `qzb check`: what would stop the programs (errors) and what a player would
// notice or an author would regret (warnings), each with its place in the base.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bases/record_reader.h"
#include "board/fields.h"
#include "board/question_area.h"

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
    NearDuplicate,    // warning: much the same question twice (most of the word stems shared, in any order)
    SameAnswers,      // warning: two answers of a record are the same
    LatinLookAlike,   // warning: Latin letters inside a Cyrillic word
    OverCapacity,     // warning: more records than the game holds for the round
    UnevenLetters,    // warning: the correct letters are unevenly spread over a to d
    EmptyText,        // warning: an empty question or answer
    ControlChar,      // warning: a control character inside a text
    JoinedLines,      // warning: a line ending in LF alone, which the readers join to the next line
    HiddenAfterCtrlZ, // warning: bytes after a Ctrl-Z, which the programs never read
    ExtremeNumbers,   // warning: of the questions with four numbers as answers, the right one is
                      // the smallest or the largest far more or far less often than in half
    LongestRight,     // warning: the right answer is the strictly longest of the four far more often than in a quarter
    ExtremeYears,     // warning: of the questions with four years as answers, the right one is the
                      // earliest or the latest far more often than in half
};

struct Finding {
    Check check;
    Severity severity;
    std::uint64_t record = 0;               // 1-based; 0 for a finding about the whole base
    std::optional<std::uint64_t> offset;    // byte offset (from 0) in the file
    std::uint64_t line = 0;                 // the line of `offset`
    std::string message;
};

// The questions of the bases checked so far in one run, for duplicates within a base and
// across bases: for each question a hash of its key and its word stems (not its text), so the
// memory grows by some tens of bytes a question.
class SeenQuestions {
public:
    struct Where {
        std::uint32_t base;      // index into names()
        std::uint64_t record;
        std::uint64_t line;
    };
    struct Near {
        Where where;
        std::size_t shared;      // word stems in both questions
        std::size_t together;    // word stems in either
    };

    // Starts the next base; the questions added from now on are its own.
    void begin_base(const std::string& name);
    const std::string& name(std::uint32_t base) const { return names_[base]; }
    std::uint32_t current() const { return static_cast<std::uint32_t>(names_.size() - 1); }

    // The earlier question with the same key (the first of this base, else of an earlier one),
    // or else adds this one and returns nothing.
    std::optional<Where> same_or_add(std::uint64_t key, const Where& where);
    // The earlier question most like one with these stems (a Jaccard similarity of at least
    // near_shared / near_together), then adds these stems. Only the latest 64 questions that have
    // one of its first stems early are compared, so the time stays linear.
    std::optional<Near> near_or_add(const std::vector<std::uint32_t>& stems, const Where& where);

private:
    struct Entry {
        Where where;
        std::uint32_t stems_at;
        std::uint32_t stems;
    };
    // A question as the stems' lists hold it: enough to pass over most questions that cannot be
    // alike without reading their stems (scattered in memory once the base outgrows the caches).
    struct Candidate {
        std::uint32_t entry;
        std::uint32_t stems;
        std::uint64_t mask;  // a bit for each of its stems (stem_bit)
    };
    // The latest questions that have one stem among their first ones: a ring of at most
    // `latest_compared`, kept together so that one look-up reads them in a row.
    struct StemList {
        std::vector<Candidate> latest;
        std::uint32_t oldest = 0;  // where the next one goes once the ring is full
    };
    static constexpr std::size_t latest_compared = 64;
    StemList& list_of(std::uint32_t stem);
    const StemList* find_list(std::uint32_t stem) const;

    std::vector<std::string> names_;
    // The first question of each key in the earlier bases and in this one, as indexes into
    // wheres_ + 1 (0: none), by open addressing over a power of two of slots.
    struct KeySlot {
        std::uint64_t key = 0;
        std::uint32_t earlier = 0;
        std::uint32_t current = 0;
    };
    std::vector<KeySlot> key_slots_;
    std::vector<Where> wheres_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> stem_pool_;
    // The lists by stem, by open addressing over a power of two of slots.
    struct StemSlot {
        std::uint32_t stem = 0;
        bool used = false;
        StemList list;
    };
    std::vector<StemSlot> stem_slots_;
    std::size_t stems_used_ = 0;
};

// Near-duplicates: questions whose word stems (text.h: word_stems) have a Jaccard similarity
// of at least 4/5, i.e. 5 x shared >= 4 x together: the same words in another order or with
// other endings, or one word in five added or left out.
inline constexpr std::size_t near_shared = 4;
inline constexpr std::size_t near_together = 5;

// The game's round of a base from its file name ("base2.qzb" is round 2), if it tells.
std::optional<int> round_of_name(std::string_view path);

// Checks one base as `reader` reads it, record by record, and hands every finding to `report`
// in the order of the base. `round` chooses the capacity (nothing: not known); `seen` holds the
// questions of the bases checked before in the run (null: this base alone). `name` labels the
// base in other bases' messages. Returns the number of complete records; a read error ends the
// check early (reader.read_error()).
std::uint64_t check_records(bases::RecordReader& reader, const std::string& name, std::optional<int> round,
                            SeenQuestions* seen, const std::function<void(const Finding&)>& report);
// The same of a base's bytes in memory, the findings collected.
std::vector<Finding> check_base(std::string_view bytes, const std::string& name, std::optional<int> round,
                                SeenQuestions* seen = nullptr);

// The error (or warning, beyond the capacities) for a base that ends inside a record or has
// blanks after its last one, once `reader` has reached the end after `records` complete records.
std::optional<Finding> damage_finding(const bases::RecordReader& reader, std::uint64_t records,
                                      std::optional<int> round);

// "NAME:LINE: record R (byte B): error: MESSAGE", or "NAME: warning: MESSAGE" for the whole base.
std::string format_finding(const std::string& name, const Finding& finding);

// The editor's field limits and the columns the board clears, per field (question, A to D).
inline constexpr std::array<std::size_t, 5> editor_limits = [] {
    std::array<std::size_t, 5> out{};
    for (std::size_t f = 0; f < 5; ++f) out[f] = static_cast<std::size_t>(board::record_fields[f].maximum);
    return out;
}();
inline constexpr std::array<std::size_t, 5> board_clears = {board::question_blank_width, board::answer_blank_width,
                                                            board::answer_blank_width, board::answer_blank_width,
                                                            board::answer_blank_width};
inline constexpr std::size_t minimum_records = 6;

// Whether the counts of a to d are too uneven: the most and the least used letter differ by
// more than 2 + 1/20 of the records.
bool uneven(const std::size_t (&counts)[4]);

// Whether, of `numeric` questions with four different numbers as answers, `extreme` having the
// right one as the smallest or the largest is too far from half: at least 10 such questions and
// more than two standard deviations of chance off, |extreme - numeric/2| > sqrt(numeric).
bool lopsided_extremes(std::size_t numeric, std::size_t extreme);
// Whether a record's answers are four different numbers in one unit (units compared by their
// first three letters), and then whether the right one is the smallest or the largest.
std::optional<bool> right_number_is_extreme(const bases::Record& record);

// Whether the right answer of `right_longest` of `questions` being the strictly longest of the
// four is clearly above chance (a quarter, less where lengths tie): at least 40 questions (ten
// expected) and more than three standard deviations above, 4 x right_longest - questions >
// 3 sqrt(3 questions), which chance passes about once in 700 bases.
bool longest_right_often(std::size_t questions, std::size_t right_longest);
// Whether the right answer is the strictly longest of a record's four (nothing for a record
// without a sound letter).
std::optional<bool> right_is_longest(const bases::Record& record);

// Whether, of `years` questions whose four answers are years, `extreme` having the right one as
// the earliest or the latest is clearly above half: at least 20 such questions and more than
// three standard deviations above, 2 x extreme - years > 3 sqrt(years).
bool extreme_years_often(std::size_t years, std::size_t extreme);
// Whether a record's answers are four different years (a whole number of four digits from 1000
// to 2100, or of three or four digits with "г." or "год..." after it), and then whether the
// right one is the earliest or the latest.
std::optional<bool> right_year_is_extreme(const bases::Record& record);

const char* field_name(std::size_t field);  // "question", "answer A", ..., "correct letter"

}  // namespace qzb
