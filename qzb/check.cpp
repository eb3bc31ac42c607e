#include "qzb/check.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "qzb/text.h"
#include "text/messages.h"

namespace qzb {
namespace {

using text::N_;
using text::tr;
using ull = unsigned long long;

// A field's name inside a message, in the user's language.
const char* message_name(std::size_t field) {
    static const char* const names[] = {N_("question"), N_("answer A"), N_("answer B"),
                                        N_("answer C"), N_("answer D"), N_("correct letter")};
    return field < 6 ? tr(names[field]) : tr("field");
}

bool is_letter(std::string_view text) { return bases::answer_of_letter(text).has_value(); }

// A text for a message: UTF-8 between double quotes, control codes as \t, \r, \n or \xNN, cut
// after 40 characters.
std::string shown(std::string_view cp866) {
    constexpr std::size_t most = 40;
    if (cp866.size() <= most) return "\"" + readable(cp866) + "\"";
    return "\"" + readable(cp866.substr(0, most)) + "…\"";
}

using bases::Ending;
using bases::PlacedField;
using bases::PlacedRecord;

// A 64-bit FNV-1a hash of a question key.
std::uint64_t key_hash(const std::u32string& key) {
    std::uint64_t h = 14695981039346656037ull;
    for (char32_t ch : key) h = (h ^ ch) * 1099511628211ull;
    return h;
}

// Which programs meet a damage that begins at record `n`: each reads no further than its
// capacity for the round. Nothing when neither does.
std::optional<std::string> who_stops(std::uint64_t n, std::optional<int> round) {
    const char* const both = tr("the game and the editor stop on this base with \"Input past end of file\"");
    if (!round) return std::string(both);
    const std::size_t game = bases::game_capacities.of(*round);
    const std::size_t editor = bases::editor_capacities.of(*round);
    if (n <= game) return std::string(both);
    if (n <= editor)
        return text::format(tr("the editor stops on this base with \"Input past end of file\" (the game reads only %zu "
                               "records)"),
                            game);
    return std::nullopt;
}

class Checker {
public:
    Checker(bases::RecordReader& reader, const std::string& name, std::optional<int> round, SeenQuestions* seen,
            const std::function<void(const Finding&)>& report)
        : reader_(reader), round_(round), seen_(seen ? *seen : own_seen_), report_(report) {
        seen_.begin_base(name);
    }

    std::uint64_t run() {
        // Each record is checked with the next one's question at hand, which tells a shift.
        PlacedRecord at, next;
        bool have = reader_.next(at);
        while (have) {
            const bool more = reader_.next(next);
            const std::string* next_question = more ? &next.fields[0].text : unfinished_question();
            visit(at, next_question);
            std::swap(at, next);
            have = more;
        }
        if (reader_.read_error() != 0) return count_;
        flush_shifted();
        if (auto damage = damage_finding(reader_, count_, round_)) report_(*damage);
        check_ctrl_z();
        check_counts();
        return count_;
    }

private:
    void add(Check check, Severity severity, std::uint64_t record, const PlacedField& field, std::string message) {
        report_(Finding{check, severity, record, field.offset, field.line, std::move(message)});
    }

    const std::string* unfinished_question() const {
        const auto& u = reader_.unfinished();
        return u && !u->fields.empty() ? &u->fields[0].text : nullptr;
    }

    // +1 where a record holds one field too many before its letter (a text split by a comma),
    // -1 where it lacks one (two lines joined into one text), 0 where it looks in line.
    static int shift(const PlacedRecord& r, const std::string* next_question) {
        if (is_letter(r.fields[5].text)) return 0;
        if (next_question && is_letter(*next_question)) return 1;
        if (is_letter(r.fields[4].text)) return -1;
        return 0;
    }

    // The records after the first shifted one are shifted as well; what their fields show then
    // follows from the shift, so only the first is checked and the rest counted.
    void visit(PlacedRecord& r, const std::string* next_question) {
        ++count_;
        count_record(r);
        const int s = shift(r, next_question);
        if (shifted_ && s == shifted_shift_) {
            ++followers_;
            return;
        }
        flush_shifted();
        if (s == 0) {
            check_record(r, s, 0);
            return;
        }
        std::swap(shifted_record_, r);
        shifted_ = true;
        shifted_shift_ = s;
        followers_ = 0;
    }

    void flush_shifted() {
        if (!shifted_) return;
        shifted_ = false;
        check_record(shifted_record_, shifted_shift_, followers_);
    }

    // What is counted over every record, shifted or not.
    void count_record(const PlacedRecord& r) {
        const std::string& letter = r.fields[5].text;
        if (is_letter(letter)) {
            ++letters_[*bases::answer_of_letter(letter) - 1];
            const bases::Record record = r.record();
            if (auto extreme = right_number_is_extreme(record)) {
                ++numeric_;
                if (*extreme) ++extreme_;
            }
            ++answered_;
            if (right_is_longest(record).value_or(false)) ++right_longest_;
            if (auto extreme = right_year_is_extreme(record)) {
                ++years_;
                if (*extreme) ++extreme_years_;
            }
        }
        const std::uint64_t first_unread = round_ ? bases::game_capacities.of(*round_) + 1 : bases::game_capacities.of(1) + 1;
        if (count_ == first_unread) {
            first_unread_offset_ = r.fields[0].offset;
            first_unread_line_ = r.fields[0].line;
        }
    }

    void check_shift(const PlacedRecord& r, int s) {
        if (s == 0) return;
        std::string cause;
        for (const PlacedField& f : r.fields) {
            if (s > 0 && !f.quoted && f.ending == Ending::Comma) {
                cause = text::format(tr(": line %llu holds a comma outside double quotes, which splits its text in two "
                                        "(write that text between double quotes)"),
                                     ull(f.line));
                break;
            }
            if (s < 0 && f.quoted && f.text.find_first_of("\r\n") != std::string::npos) {
                cause = text::format(tr(": the double quote at line %llu opens a text that runs over several lines"),
                                     ull(f.line));
                break;
            }
            if (s < 0 && f.dropped_lf) {
                cause = text::format(tr(": line %llu ends with a line feed alone, which joins the next line to it"),
                                     ull(f.line));
                break;
            }
        }
        std::string message = s > 0 ? tr("the fields look shifted by one from here on (one field too many)")
                                    : tr("the fields look shifted by one from here on (one field too few)");
        add(Check::CommaSplit, Severity::Warning, r.number, r.fields[0], message + cause);
    }

    void check_text(const PlacedRecord& r, std::size_t f) {
        const PlacedField& field = r.fields[f];
        const std::string& text = field.text;
        const std::uint64_t n = r.number;
        const std::string name = message_name(f);
        if (text.empty()) add(Check::EmptyText, Severity::Warning, n, field, text::format(tr("the %s is empty"), name.c_str()));
        if (text.size() > editor_limits[f]) {
            add(Check::TooLong, Severity::Warning, n, field,
                text::format(tr("the %s is %zu characters long: the editor takes at most %zu (and the board makes room "
                                "for %zu)"),
                             name.c_str(), text.size(), editor_limits[f], board_clears[f]));
        } else if (text.size() > board_clears[f]) {
            add(Check::BoardClear, Severity::Warning, n, field,
                text::format(tr("the %s is %zu characters long: the board makes room for %zu (the cells it blanks for the "
                                "next question)"),
                             name.c_str(), text.size(), board_clears[f]));
        }
        for (std::size_t c = 0; c < text.size(); ++c) {
            auto code = static_cast<unsigned char>(text[c]);
            if (code < 32 || code == 127) {
                add(Check::ControlChar, Severity::Warning, n, field,
                    text::format(tr("the %s holds %s at column %zu, which the board does not show as text"), name.c_str(),
                                 describe_char(code).c_str(), c + 1));
                break;
            }
        }
        check_latin(n, field, name);
    }

    void check_latin(std::uint64_t n, const PlacedField& field, const std::string& name) {
        // Most texts hold no Latin letter at all.
        if (std::none_of(field.text.begin(), field.text.end(), [](char c) { return is_latin_letter(static_cast<unsigned char>(c)); }))
            return;
        std::u32string text;
        for (char c : field.text) text.push_back(cp866_char(static_cast<unsigned char>(c)));
        auto letter = [](char32_t ch) { return is_cyrillic_letter(ch) || is_latin_letter(ch); };
        for (std::size_t start = 0; start < text.size();) {
            if (!letter(text[start])) {
                ++start;
                continue;
            }
            std::size_t end = start;
            bool cyrillic = false;
            std::vector<std::size_t> latin;
            for (; end < text.size() && letter(text[end]); ++end) {
                if (is_cyrillic_letter(text[end])) cyrillic = true;
                else latin.push_back(end);
            }
            if (cyrillic && !latin.empty()) {
                char32_t first = text[latin[0]];
                std::string message = text::format(tr("the %s has a Latin \"%s\" at column %zu inside the Cyrillic word \"%s\""),
                                                   name.c_str(), to_utf8(std::u32string(1, first)).c_str(), latin[0] + 1,
                                                   to_utf8(text.substr(start, end - start)).c_str());
                if (char32_t like = cyrillic_look_alike(first))
                    message += text::format(tr(" (it looks like the Cyrillic \"%s\")"), to_utf8(std::u32string(1, like)).c_str());
                if (latin.size() > 1)
                    message += text::format(text::trn("; %zu more Latin letter in it", "; %zu more Latin letters in it",
                                                      latin.size() - 1),
                                            latin.size() - 1);
                add(Check::LatinLookAlike, Severity::Warning, n, field, message);
            }
            start = end;
        }
    }

    // Where an earlier question stands, for a message: in this base or another.
    std::string where(const SeenQuestions::Where& w) const {
        std::string place = text::format(tr("record %llu (line %llu)"), ull(w.record), ull(w.line));
        return w.base == seen_.current() ? place : seen_.name(w.base) + " " + place;
    }

    void check_duplicates(const PlacedRecord& r) {
        const PlacedField& question = r.fields[0];
        std::u32string key = question_key(question.text);
        if (key.empty()) return;
        const SeenQuestions::Where here{seen_.current(), r.number, question.line};
        if (auto same = seen_.same_or_add(key_hash(key), here)) {
            add(Check::Duplicate, Severity::Warning, r.number, question,
                text::format(tr("the same question as %s"), where(*same).c_str()));
            return;
        }
        if (auto near = seen_.near_or_add(word_stems(question.text), here)) {
            add(Check::NearDuplicate, Severity::Warning, r.number, question,
                text::format(tr("much the same question as %s: they share %llu of their %llu words (case, ё/е, word order "
                                "and endings aside)"),
                             where(near->where).c_str(), ull(near->shared), ull(near->together)));
        }
    }

    // `followers`: how many records after this one are shifted with it.
    void check_record(const PlacedRecord& r, int s, std::uint64_t followers) {
        const std::uint64_t n = r.number;
        check_shift(r, s);
        for (std::size_t f = 0; f < 5; ++f) check_text(r, f);
        for (std::size_t f = 0; f < 6; ++f) {
            const PlacedField& field = r.fields[f];
            if (const auto& lf = field.dropped_lf) {
                report_(Finding{Check::JoinedLines, Severity::Warning, n, *lf, field.line,
                                text::format(tr("line %llu ends with a line feed alone (no carriage return): the programs "
                                                "drop it and join the next line to the %s"),
                                             ull(field.line), message_name(f))});
            }
        }

        const PlacedField& letter = r.fields[5];
        if (!is_letter(letter.text)) {
            std::string hint;
            if (letter.text.size() == 1 && letter.text[0] >= 'A' && letter.text[0] <= 'D') hint = tr(" (in lower case)");
            std::string message =
                text::format(tr("the correct letter is %s: it must be a, b, c or d%s, or the game never accepts an answer "
                                "to this question"),
                             letter.text.empty() ? tr("empty") : shown(letter.text).c_str(), hint.c_str());
            if (followers == 1) {
                message += text::format(tr("; so it is in record %llu, whose fields are shifted the same way (not checked "
                                           "one by one)"),
                                        ull(n + 1));
            } else if (followers > 1) {
                message += text::format(tr("; so it is in records %llu to %llu, whose fields are shifted the same way (not "
                                           "checked one by one)"),
                                        ull(n + 1), ull(n + followers));
            }
            add(Check::BadLetter, Severity::Error, n, letter, message);
        }

        std::u32string keys[5];
        for (std::size_t a = 1; a <= 4; ++a) keys[a] = answer_key(r.fields[a].text);
        for (std::size_t a = 1; a <= 4; ++a) {
            if (keys[a].empty()) continue;
            for (std::size_t b = a + 1; b <= 4; ++b) {
                if (keys[b] == keys[a]) {
                    add(Check::SameAnswers, Severity::Warning, n, r.fields[b],
                        text::format(tr("answers %c and %c are the same: %s and %s"), static_cast<char>('A' + a - 1),
                                     static_cast<char>('A' + b - 1), shown(r.fields[a].text).c_str(),
                                     shown(r.fields[b].text).c_str()));
                }
            }
        }
        check_duplicates(r);
    }

    void check_ctrl_z() {
        if (!reader_.ended_at_ctrl_z()) return;
        const bases::RecordReader::Hidden hidden = reader_.read_past_end();
        if (!hidden.text) return;
        report_(Finding{Check::HiddenAfterCtrlZ, Severity::Warning, 0, reader_.end(), reader_.end_line(),
                        text::format(text::trn("a Ctrl-Z ends the base here: the %llu byte after it is never read by the "
                                               "programs",
                                               "a Ctrl-Z ends the base here: the %llu bytes after it are never read by the "
                                               "programs",
                                               hidden.bytes),
                                     ull(hidden.bytes))});
    }

    void check_counts() {
        const std::uint64_t count = count_;
        if (count < minimum_records) {
            report_(Finding{Check::TooFew, Severity::Error, 0, std::nullopt, 0,
                            (count == 0 ? std::string(tr("no records"))
                                        : text::format(text::trn("%llu record", "%llu records", count), ull(count))) +
                                text::format(tr(": the game needs at least %llu in every base and does not start with "
                                                "fewer"),
                                             ull(minimum_records))});
        }

        if (round_) {
            std::size_t game = bases::game_capacities.of(*round_);
            std::size_t editor = bases::editor_capacities.of(*round_);
            if (count > game) {
                std::string message =
                    text::format(tr("%llu records: the game holds only %zu in round %d, so records from here on are never "
                                    "asked"),
                                 ull(count), game, *round_);
                if (count > editor) message += text::format(tr(", and the editor shows only the first %zu"), editor);
                report_(Finding{Check::OverCapacity, Severity::Warning, game + 1, first_unread_offset_,
                                first_unread_line_, message});
            }
        } else if (count > bases::game_capacities.of(1)) {
            std::size_t most = std::max({bases::game_capacities.of(1), bases::game_capacities.of(2),
                                         bases::game_capacities.of(3)});
            std::size_t first = bases::game_capacities.of(1);
            std::string message =
                text::format(tr("%llu records: more than the game holds in round 1 (%zu)"), ull(count), first);
            if (count > most) message += text::format(tr(" and in rounds 2 and 3 (%zu)"), most);
            message += tr("; name the base base1.qzb to base3.qzb or give --round to check it for its round");
            report_(Finding{Check::OverCapacity, Severity::Warning, first + 1, first_unread_offset_, first_unread_line_,
                            message});
        }

        if (uneven(letters_)) {
            report_(Finding{Check::UnevenLetters, Severity::Warning, 0, std::nullopt, 0,
                            text::format(tr("the correct letters are unevenly spread: a %zu, b %zu, c %zu, d %zu"),
                                         letters_[0], letters_[1], letters_[2], letters_[3])});
        }
        // A share as a whole percent, rounded.
        auto percent_of = [](std::size_t part, std::size_t whole) {
            return static_cast<unsigned>((200 * part + whole) / (2 * whole));
        };
        if (lopsided_extremes(numeric_, extreme_)) {
            const auto percent = percent_of(extreme_, numeric_);
            report_(Finding{Check::ExtremeNumbers, Severity::Warning, 0, std::nullopt, 0,
                            text::format(2 * extreme_ < numeric_
                                             ? tr("of the %llu questions whose four answers are numbers, the right one is "
                                                  "the smallest or the largest in %llu (%u%%): players who notice pick the "
                                                  "middle; about half is what chance gives")
                                             : tr("of the %llu questions whose four answers are numbers, the right one is "
                                                  "the smallest or the largest in %llu (%u%%): players who notice pick the "
                                                  "ends; about half is what chance gives"),
                                         ull(numeric_), ull(extreme_), percent)});
        }
        if (longest_right_often(answered_, right_longest_)) {
            report_(Finding{Check::LongestRight, Severity::Warning, 0, std::nullopt, 0,
                            text::format(tr("of the %llu questions, the right answer is the longest of the four in "
                                            "%llu (%u%%): players who notice pick the longest; about a quarter is "
                                            "what chance gives"),
                                         ull(answered_), ull(right_longest_), percent_of(right_longest_, answered_))});
        }
        if (extreme_years_often(years_, extreme_years_)) {
            report_(Finding{Check::ExtremeYears, Severity::Warning, 0, std::nullopt, 0,
                            text::format(tr("of the %llu questions whose four answers are years, the right one is the "
                                            "earliest or the latest in %llu (%u%%): players who notice pick the ends; "
                                            "about half is what chance gives"),
                                         ull(years_), ull(extreme_years_), percent_of(extreme_years_, years_))});
        }
    }

    bases::RecordReader& reader_;
    std::optional<int> round_;
    SeenQuestions own_seen_;
    SeenQuestions& seen_;
    const std::function<void(const Finding&)>& report_;
    std::uint64_t count_ = 0;
    std::size_t letters_[4] = {0, 0, 0, 0};
    std::size_t numeric_ = 0;
    std::size_t extreme_ = 0;
    std::size_t answered_ = 0;       // records with a sound letter
    std::size_t right_longest_ = 0;  // of them, the right answer the strictly longest
    std::size_t years_ = 0;
    std::size_t extreme_years_ = 0;
    std::uint64_t first_unread_offset_ = 0;
    std::uint64_t first_unread_line_ = 0;
    bool shifted_ = false;  // shifted_record_ starts a run of shifted records not yet checked
    int shifted_shift_ = 0;
    std::uint64_t followers_ = 0;
    PlacedRecord shifted_record_;
};

}  // namespace

const char* field_name(std::size_t field) {
    return field < bases::field_names.size() ? bases::field_names[field] : "field";
}

bool uneven(const std::size_t (&counts)[4]) {
    std::size_t total = counts[0] + counts[1] + counts[2] + counts[3];
    auto [least, most] = std::minmax({counts[0], counts[1], counts[2], counts[3]});
    // In whole twentieths, to stay in integers: (most - least) * 20 > 40 + total.
    return (most - least) * 20 > 40 + total;
}

std::optional<int> round_of_name(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    for (int round = 1; round <= 3; ++round) {
        if (name == bases::base_path(round).string()) return round;
    }
    return std::nullopt;
}

std::uint64_t check_records(bases::RecordReader& reader, const std::string& name, std::optional<int> round,
                            SeenQuestions* seen, const std::function<void(const Finding&)>& report) {
    return Checker(reader, name, round, seen, report).run();
}

std::vector<Finding> check_base(std::string_view bytes, const std::string& name, std::optional<int> round,
                                SeenQuestions* seen) {
    std::vector<Finding> findings;
    bases::RecordReader reader(bytes);
    check_records(reader, name, round, seen, [&findings](const Finding& f) { findings.push_back(f); });
    return findings;
}

std::optional<Finding> damage_finding(const bases::RecordReader& reader, std::uint64_t records,
                                      std::optional<int> round) {
    const auto& unfinished = reader.unfinished();
    if (!unfinished) return std::nullopt;
    const bases::Unfinished& tail = *unfinished;
    // Nothing but blanks, tabs, CR, LF and NUL from the unfinished record to the end: bare
    // fields that keep no text and end at a line break or the end.
    bool blank = true;
    bool line_break = false;
    for (const PlacedField& f : tail.fields) {
        if (f.quoted || !f.text.empty() || f.ending == Ending::Comma) blank = false;
        if (f.ending == Ending::LineBreak || f.dropped_lf) line_break = true;
    }
    const std::uint64_t n = records + 1;
    std::optional<std::string> stops = who_stops(n, round);
    auto finding = [&](Check check, std::uint64_t record, const std::string& what, const std::string& hint) {
        if (stops) return Finding{check, Severity::Error, record, tail.offset, tail.line, what + ": " + *stops + hint};
        return Finding{check, Severity::Warning, record, tail.offset, tail.line,
                       what + text::format(tr(": beyond the records the game and the editor read for round %d, so "
                                              "neither stops on it"),
                                           *round) +
                           hint};
    };
    if (blank) {
        std::string what = records == 0 ? tr("the base holds nothing but blanks and empty lines")
                                        : (line_break ? tr("an empty line after the last record")
                                                      : tr("blanks on a line of their own after the last record"));
        return finding(Check::BlankTail, 0, what, "");
    }
    std::string message = text::format(tr("the base ends inside this record (at byte %llu), after %zu of its 6 fields"),
                                       ull(reader.end()), tail.fields.size());
    std::string hint;
    for (const PlacedField& f : tail.fields) {
        if (f.ending == Ending::EndInQuote) {
            hint = text::format(tr("; the double quote at line %llu opens a text that is never closed"), ull(f.line));
            break;
        }
        if (f.dropped_lf) {
            hint = tr("; its lines end with a line feed alone, and the programs need CR LF");
            break;
        }
    }
    return finding(Check::DamagedTail, n, message, hint);
}

std::string format_finding(const std::string& name, const Finding& finding) {
    std::string out = name;
    if (finding.offset) {
        out += ":" + std::to_string(finding.line) + ": ";
        out += finding.record ? text::format(tr("record %llu (byte %llu)"), ull(finding.record), ull(*finding.offset))
                              : text::format(tr("byte %llu"), ull(*finding.offset));
        out += ":";
    } else {
        out += ":";
    }
    out += " ";
    out += finding.severity == Severity::Error ? tr("error") : tr("warning");
    out += ": ";
    return out + finding.message;
}

namespace {

// The first slot to try for a hash, of a power of two of them.
std::size_t slot_of(std::uint64_t hash, std::size_t slots) {
    return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> 32) & (slots - 1);
}

// Doubles a table of slots (at least 1024) and puts back the used ones.
template <class Slot, class Used, class Hash>
void grow(std::vector<Slot>& slots, Used used, Hash hash) {
    std::vector<Slot> old(std::max<std::size_t>(1024, 2 * slots.size()));
    old.swap(slots);
    for (Slot& s : old) {
        if (!used(s)) continue;
        std::size_t i = slot_of(hash(s), slots.size());
        while (used(slots[i])) i = (i + 1) & (slots.size() - 1);
        slots[i] = std::move(s);
    }
}

// The bit of a stem in a question's mask; a stem of one question whose bit is not in another's
// mask is surely not among the other's stems.
std::uint64_t stem_bit(std::uint32_t stem) { return std::uint64_t{1} << ((stem * 0x9E3779B1u) >> 26); }

}  // namespace

void SeenQuestions::begin_base(const std::string& name) {
    for (KeySlot& slot : key_slots_) {
        if (slot.earlier == 0) slot.earlier = slot.current;
        slot.current = 0;
    }
    names_.push_back(name);
}

std::optional<SeenQuestions::Where> SeenQuestions::same_or_add(std::uint64_t key, const Where& where) {
    auto used = [](const KeySlot& s) { return s.earlier != 0 || s.current != 0; };
    if (2 * (wheres_.size() + 1) > key_slots_.size())  // at most half full
        grow(key_slots_, used, [](const KeySlot& s) { return s.key; });
    std::size_t i = slot_of(key, key_slots_.size());
    while (used(key_slots_[i]) && key_slots_[i].key != key) i = (i + 1) & (key_slots_.size() - 1);
    KeySlot& slot = key_slots_[i];
    if (slot.current) return wheres_[slot.current - 1];
    slot.key = key;
    wheres_.push_back(where);
    slot.current = static_cast<std::uint32_t>(wheres_.size());
    if (slot.earlier) return wheres_[slot.earlier - 1];
    return std::nullopt;
}

const SeenQuestions::StemList* SeenQuestions::find_list(std::uint32_t stem) const {
    if (stem_slots_.empty()) return nullptr;
    for (std::size_t i = slot_of(stem, stem_slots_.size());; i = (i + 1) & (stem_slots_.size() - 1)) {
        if (!stem_slots_[i].used) return nullptr;
        if (stem_slots_[i].stem == stem) return &stem_slots_[i].list;
    }
}

SeenQuestions::StemList& SeenQuestions::list_of(std::uint32_t stem) {
    if (2 * (stems_used_ + 1) > stem_slots_.size())  // at most half full
        grow(stem_slots_, [](const StemSlot& s) { return s.used; }, [](const StemSlot& s) { return s.stem; });
    std::size_t i = slot_of(stem, stem_slots_.size());
    for (; stem_slots_[i].used; i = (i + 1) & (stem_slots_.size() - 1)) {
        if (stem_slots_[i].stem == stem) return stem_slots_[i].list;
    }
    ++stems_used_;
    stem_slots_[i].used = true;
    stem_slots_[i].stem = stem;
    return stem_slots_[i].list;
}

std::optional<SeenQuestions::Near> SeenQuestions::near_or_add(const std::vector<std::uint32_t>& stems,
                                                              const Where& where) {
    if (stems.empty()) return std::nullopt;
    // Two sets with a Jaccard similarity of at least 4/5 share one of the first
    // n - ceil(4n/5) + 1 stems of each, in any fixed order (here the hashes'); only those
    // stems are indexed and looked up.
    auto prefix = [](std::size_t n) { return n - (near_shared * n + near_together - 1) / near_together + 1; };
    std::uint64_t mask = 0;
    for (std::uint32_t s : stems) mask |= stem_bit(s);
    std::optional<Near> best;
    for (std::size_t i = 0; i < prefix(stems.size()); ++i) {
        const StemList* list = find_list(stems[i]);
        if (!list) continue;
        // A question met through two stems is compared twice, to the same result.
        for (const Candidate& candidate : list->latest) {
            // At most the stems whose bits the other's mask has are shared, and at most all of
            // its own. Alike needs near_together x shared >= near_shared x (both sizes - shared).
            std::size_t may_share = 0;
            if ((mask & candidate.mask) == mask) {
                may_share = stems.size();
            } else {
                for (std::uint32_t s : stems) may_share += (candidate.mask & stem_bit(s)) != 0;
            }
            may_share = std::min<std::size_t>(may_share, candidate.stems);
            if ((near_shared + near_together) * may_share < near_shared * (stems.size() + candidate.stems)) continue;
            const Entry& other = entries_[candidate.entry];
            const std::uint32_t* o = stem_pool_.data() + other.stems_at;
            std::size_t shared = 0;
            for (std::size_t a = 0, b = 0; a < stems.size() && b < other.stems;) {
                if (stems[a] == o[b]) ++shared, ++a, ++b;
                else if (stems[a] < o[b]) ++a;
                else ++b;
            }
            const std::size_t together = stems.size() + other.stems - shared;
            if (near_together * shared < near_shared * together) continue;
            // The most alike; of equals, one of this base, then the earliest.
            auto better = [&](const Near& n) {
                if (shared * n.together != n.shared * together) return shared * n.together > n.shared * together;
                const bool mine = other.where.base == where.base, theirs = n.where.base == where.base;
                if (mine != theirs) return mine;
                return std::make_pair(other.where.base, other.where.record) < std::make_pair(n.where.base, n.where.record);
            };
            if (!best || better(*best)) best = Near{other.where, shared, together};
        }
    }
    const auto e = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(Entry{where, static_cast<std::uint32_t>(stem_pool_.size()), static_cast<std::uint32_t>(stems.size())});
    stem_pool_.insert(stem_pool_.end(), stems.begin(), stems.end());
    const Candidate added{e, static_cast<std::uint32_t>(stems.size()), mask};
    for (std::size_t i = 0; i < prefix(stems.size()); ++i) {
        StemList& list = list_of(stems[i]);
        if (list.latest.size() < latest_compared) {
            list.latest.push_back(added);
        } else {
            list.latest[list.oldest] = added;
            list.oldest = static_cast<std::uint32_t>((list.oldest + 1) % latest_compared);
        }
    }
    return best;
}

bool longest_right_often(std::size_t questions, std::size_t right_longest) {
    if (questions < 40) return false;
    // In integers: 4 k - n > 0 and (4 k - n)^2 > 27 n.
    const auto off = 4 * static_cast<long long>(right_longest) - static_cast<long long>(questions);
    return off > 0 && off * off > 27 * static_cast<long long>(questions);
}

std::optional<bool> right_is_longest(const bases::Record& record) {
    const auto right = bases::answer_of_letter(record.correct_letter());
    if (!right) return std::nullopt;
    const std::size_t length = record.answer(*right).size();
    for (int a = 1; a <= 4; ++a) {
        if (a != *right && record.answer(a).size() >= length) return false;
    }
    return true;
}

bool extreme_years_often(std::size_t years, std::size_t extreme) {
    if (years < 20) return false;
    // In integers: 2 k - n > 0 and (2 k - n)^2 > 9 n.
    const auto off = 2 * static_cast<long long>(extreme) - static_cast<long long>(years);
    return off > 0 && off * off > 9 * static_cast<long long>(years);
}

namespace {

// The year an answer names: "1812", "1812 г.", "988 г.", "1961 год"; nothing for other texts.
std::optional<int> year_of(std::string_view cp866) {
    std::size_t digits = 0;
    while (digits < cp866.size() && cp866[digits] >= '0' && cp866[digits] <= '9') ++digits;
    if (digits < 3 || digits > 4 || cp866[0] == '0') return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) value = value * 10 + (cp866[i] - '0');
    std::string_view unit = cp866.substr(digits);
    if (!unit.empty() && unit[0] == ' ') unit.remove_prefix(1);
    if (unit.empty()) {
        if (digits == 4 && value >= 1000 && value <= 2100) return value;
        return std::nullopt;
    }
    // "г" is 0xA3 in code page 866, "год" 0xA3 0xAE 0xA4.
    if (unit == "\xA3" || unit == "\xA3." || unit.starts_with("\xA3\xAE\xA4")) return value;
    return std::nullopt;
}

}  // namespace

std::optional<bool> right_year_is_extreme(const bases::Record& record) {
    const auto right = bases::answer_of_letter(record.correct_letter());
    if (!right) return std::nullopt;
    int years[4];
    for (int a = 1; a <= 4; ++a) {
        auto year = year_of(record.answer(a));
        if (!year) return std::nullopt;
        years[a - 1] = *year;
    }
    for (int a = 0; a < 4; ++a) {
        for (int b = a + 1; b < 4; ++b) {
            if (years[a] == years[b]) return std::nullopt;
        }
    }
    const auto [earliest, latest] = std::minmax({years[0], years[1], years[2], years[3]});
    return years[*right - 1] == earliest || years[*right - 1] == latest;
}

bool lopsided_extremes(std::size_t numeric, std::size_t extreme) {
    if (numeric < 10) return false;
    // In integers: (2 extreme - numeric)^2 > 4 numeric.
    const auto off = static_cast<long long>(2 * extreme) - static_cast<long long>(numeric);
    return off * off > 4 * static_cast<long long>(numeric);
}

std::optional<bool> right_number_is_extreme(const bases::Record& record) {
    const std::string& letter = record.correct_letter();
    if (!is_letter(letter)) return std::nullopt;
    double values[4];
    std::u32string unit;
    for (int a = 1; a <= 4; ++a) {
        auto number = number_of(record.answer(a));
        if (!number) return std::nullopt;
        const std::u32string stem = number->unit.substr(0, 3);
        if (a == 1) unit = stem;
        else if (stem != unit) return std::nullopt;
        values[a - 1] = number->value;
    }
    for (int a = 0; a < 4; ++a) {
        for (int b = a + 1; b < 4; ++b) {
            if (values[a] == values[b]) return std::nullopt;
        }
    }
    const double right = values[*bases::answer_of_letter(letter) - 1];
    const auto [least, most] = std::minmax({values[0], values[1], values[2], values[3]});
    return right == least || right == most;
}

}  // namespace qzb
