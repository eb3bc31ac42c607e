#include "tools/qzb/check.h"

#include <algorithm>
#include <cstdio>

#include "tools/qzb/text.h"

namespace qzb {
namespace {

bool is_letter(std::string_view text) { return text == "a" || text == "b" || text == "c" || text == "d"; }

// A text for a message: UTF-8 between double quotes, control codes as \t, \r, \n or \xNN, cut
// after 40 characters.
std::string shown(std::string_view cp866) {
    constexpr std::size_t most = 40;
    if (cp866.size() <= most) return "\"" + readable(cp866) + "\"";
    return "\"" + readable(cp866.substr(0, most)) + "…\"";
}

class Checker {
public:
    Checker(std::string_view bytes, const std::string& name, std::optional<int> round, SeenQuestions* seen)
        : bytes_(bytes), name_(name), round_(round), seen_(seen), scan_(scan_base(bytes)), lines_(bytes) {}

    std::vector<Finding> run() {
        for (std::size_t i = 0; i < scan_.records.size(); ++i) {
            // The records after the first shifted one are shifted as well; what their fields
            // show then follows from the shift, so only the first is checked and the rest counted.
            std::size_t last = i;
            if (int s = shift(i)) {
                while (last + 1 < scan_.records.size() && shift(last + 1) == s) ++last;
            }
            check_record(i, last - i);
            i = last;
        }
        check_tail();
        check_ctrl_z();
        check_counts();
        if (seen_) {
            for (auto& [key, where] : local_) seen_->emplace(key, where);
        }
        return std::move(findings_);
    }

private:
    void add(Check check, Severity severity, std::uint64_t record, std::optional<std::uint64_t> offset,
             std::string message) {
        findings_.push_back(Finding{check, severity, record, offset, std::move(message)});
    }

    // The question of the record after record i, also when that record is the unfinished tail.
    const std::string* next_question(std::size_t i) const {
        if (i + 1 < scan_.records.size()) return &scan_.records[i + 1].fields[0].text;
        if (scan_.tail && !scan_.tail->fields.empty()) return &scan_.tail->fields[0].text;
        return nullptr;
    }

    // +1 where record i holds one field too many before its letter (a text split by a comma),
    // -1 where it lacks one (two lines joined into one text), 0 where it looks in line.
    int shift(std::size_t i) const {
        const PlacedRecord& r = scan_.records[i];
        if (is_letter(r.fields[5].text)) return 0;
        const std::string* next = next_question(i);
        if (next && is_letter(*next)) return 1;
        if (is_letter(r.fields[4].text)) return -1;
        return 0;
    }

    void check_shift(std::size_t i) {
        int s = shift(i);
        if (s == 0) return;
        const PlacedRecord& r = scan_.records[i];
        std::string cause;
        for (const Field& f : r.fields) {
            if (s > 0 && !f.quoted && f.ending == Ending::Comma) {
                cause = ": line " + std::to_string(lines_.line_of(f.offset)) +
                        " holds a comma outside double quotes, which splits its text in two (write that text "
                        "between double quotes)";
                break;
            }
            if (s < 0 && f.quoted && f.text.find_first_of("\r\n") != std::string::npos) {
                cause = ": the double quote at line " + std::to_string(lines_.line_of(f.offset)) +
                        " opens a text that runs over several lines";
                break;
            }
            if (s < 0 && f.dropped_lf) {
                cause = ": line " + std::to_string(lines_.line_of(*f.dropped_lf)) +
                        " ends with a line feed alone, which joins the next line to it";
                break;
            }
        }
        std::string message = s > 0 ? "the fields look shifted by one from here on (one field too many)"
                                    : "the fields look shifted by one from here on (one field too few)";
        add(Check::CommaSplit, Severity::Warning, i + 1, r.fields[0].offset, message + cause);
    }

    void check_text(std::size_t i, std::size_t f) {
        const Field& field = scan_.records[i].fields[f];
        const std::string& text = field.text;
        const std::uint64_t n = i + 1;
        const std::string name = field_name(f);
        if (text.empty()) add(Check::EmptyText, Severity::Warning, n, field.offset, "the " + name + " is empty");
        if (text.size() > editor_limits[f]) {
            add(Check::TooLong, Severity::Warning, n, field.offset,
                "the " + name + " is " + std::to_string(text.size()) + " characters long: the editor takes at most " +
                    std::to_string(editor_limits[f]) + " (and the board makes room for " + std::to_string(board_clears[f]) +
                    ")");
        } else if (text.size() > board_clears[f]) {
            add(Check::BoardClear, Severity::Warning, n, field.offset,
                "the " + name + " is " + std::to_string(text.size()) + " characters long: the board makes room for " +
                    std::to_string(board_clears[f]) + " (the cells it blanks for the next question)");
        }
        for (std::size_t c = 0; c < text.size(); ++c) {
            auto code = static_cast<unsigned char>(text[c]);
            if (code < 32 || code == 127) {
                add(Check::ControlChar, Severity::Warning, n, field.offset,
                    "the " + name + " holds " + describe_char(code) + " at column " + std::to_string(c + 1) +
                        ", which the board does not show as text");
                break;
            }
        }
        check_latin(n, field, name);
    }

    void check_latin(std::uint64_t n, const Field& field, const std::string& name) {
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
                std::string message = "the " + name + " has a Latin \"" + to_utf8(std::u32string(1, first)) +
                                      "\" at column " + std::to_string(latin[0] + 1) + " inside the Cyrillic word \"" +
                                      to_utf8(text.substr(start, end - start)) + "\"";
                if (char32_t like = cyrillic_look_alike(first))
                    message += " (it looks like the Cyrillic \"" + to_utf8(std::u32string(1, like)) + "\")";
                if (latin.size() > 1) message += "; " + std::to_string(latin.size() - 1) + " more Latin letters in it";
                add(Check::LatinLookAlike, Severity::Warning, n, field.offset, message);
            }
            start = end;
        }
    }

    // `followers`: how many records after this one are shifted with it.
    void check_record(std::size_t i, std::size_t followers) {
        const PlacedRecord& r = scan_.records[i];
        const std::uint64_t n = i + 1;
        check_shift(i);
        for (std::size_t f = 0; f < 5; ++f) check_text(i, f);
        for (std::size_t f = 0; f < 6; ++f) {
            if (const auto& lf = r.fields[f].dropped_lf) {
                add(Check::JoinedLines, Severity::Warning, n, *lf,
                    "line " + std::to_string(lines_.line_of(*lf)) +
                        " ends with a line feed alone (no carriage return): the programs drop it and join the next "
                        "line to the " + field_name(f));
            }
        }

        const Field& letter = r.fields[5];
        if (!is_letter(letter.text)) {
            std::string hint;
            if (letter.text.size() == 1 && letter.text[0] >= 'A' && letter.text[0] <= 'D') hint = " (in lower case)";
            std::string message = "the correct letter is " +
                                  (letter.text.empty() ? std::string("empty") : shown(letter.text)) +
                                  ": it must be a, b, c or d" + hint +
                                  ", or the game never accepts an answer to this question";
            if (followers > 0) {
                message += "; so it is in " + std::string(followers == 1 ? "record " : "records ") +
                           std::to_string(n + 1) + (followers == 1 ? "" : " to " + std::to_string(n + followers)) +
                           ", whose fields are shifted the same way (not checked one by one)";
            }
            add(Check::BadLetter, Severity::Error, n, letter.offset, message);
        }

        for (std::size_t a = 1; a <= 4; ++a) {
            std::u32string key_a = answer_key(r.fields[a].text);
            if (key_a.empty()) continue;
            for (std::size_t b = a + 1; b <= 4; ++b) {
                if (answer_key(r.fields[b].text) == key_a) {
                    add(Check::SameAnswers, Severity::Warning, n, r.fields[b].offset,
                        "answers " + std::string(1, static_cast<char>('A' + a - 1)) + " and " +
                            std::string(1, static_cast<char>('A' + b - 1)) + " are the same: " + shown(r.fields[a].text) +
                            " and " + shown(r.fields[b].text));
                }
            }
        }

        std::u32string key = question_key(r.fields[0].text);
        if (!key.empty()) {
            std::uint64_t line = lines_.line_of(r.fields[0].offset);
            if (auto it = local_.find(key); it != local_.end()) {
                add(Check::Duplicate, Severity::Warning, n, r.fields[0].offset,
                    "the same question as record " + std::to_string(it->second.record) + " (line " +
                        std::to_string(it->second.line) + ")");
            } else {
                if (seen_) {
                    if (auto other = seen_->find(key); other != seen_->end()) {
                        add(Check::Duplicate, Severity::Warning, n, r.fields[0].offset,
                            "the same question as " + other->second.base + " record " +
                                std::to_string(other->second.record) + " (line " + std::to_string(other->second.line) + ")");
                    }
                }
                local_.emplace(key, SeenQuestion{name_, n, line});
            }
        }
    }

    // Which programs meet a damage that begins at record `n`: each reads no further than its
    // capacity for the round. Nothing when neither does.
    std::optional<std::string> who_stops(std::uint64_t n) const {
        const char* const stop = " on this base with \"Input past end of file\"";
        if (!round_) return std::string("the game and the editor stop") + stop;
        const std::size_t game = bases::game_capacities.of(*round_);
        const std::size_t editor = bases::editor_capacities.of(*round_);
        if (n <= game) return std::string("the game and the editor stop") + stop;
        if (n <= editor)
            return std::string("the editor stops") + stop + " (the game reads only " + std::to_string(game) + " records)";
        return std::nullopt;
    }

    void add_stop(Check check, std::uint64_t record, std::uint64_t offset, const std::string& what,
                  const std::string& hint = "") {
        const std::uint64_t n = scan_.records.size() + 1;
        if (auto stops = who_stops(n)) {
            add(check, Severity::Error, record, offset, what + ": " + *stops + hint);
        } else {
            add(check, Severity::Warning, record, offset,
                what + ": beyond the records the game and the editor read for round " + std::to_string(*round_) +
                    ", so neither stops on it" + hint);
        }
    }

    void check_tail() {
        if (!scan_.tail) return;
        const Tail& tail = *scan_.tail;
        if (tail.blank) {
            std::string_view rest = bytes_.substr(tail.offset, scan_.end - tail.offset);
            std::string what = scan_.records.empty()
                                   ? "the base holds nothing but blanks and empty lines"
                                   : (rest.find_first_of("\r\n") != std::string_view::npos
                                          ? "an empty line after the last record"
                                          : "blanks on a line of their own after the last record");
            add_stop(Check::BlankTail, 0, tail.offset, what);
            return;
        }
        std::string message = "the base ends inside this record (at byte " + std::to_string(scan_.end) + "), after " +
                              std::to_string(tail.fields.size()) + " of its 6 fields";
        std::string hint;
        for (const Field& f : tail.fields) {
            if (f.unclosed) {
                hint = "; the double quote at line " + std::to_string(lines_.line_of(f.offset)) +
                           " opens a text that is never closed";
                break;
            }
            if (f.dropped_lf) {
                hint = "; its lines end with a line feed alone, and the programs need CR LF";
                break;
            }
        }
        add_stop(Check::DamagedTail, scan_.records.size() + 1, tail.offset, message, hint);
    }

    void check_ctrl_z() {
        if (scan_.end >= scan_.size) return;
        std::string_view after = bytes_.substr(scan_.end + 1);
        if (after.find_first_not_of(std::string_view("\x1a \t\r\n\0", 6)) == std::string_view::npos) return;
        add(Check::HiddenAfterCtrlZ, Severity::Warning, 0, scan_.end,
            "a Ctrl-Z ends the base here: the " + std::to_string(after.size()) +
                " bytes after it are never read by the programs");
    }

    void check_counts() {
        const std::size_t count = scan_.records.size();
        if (count < minimum_records) {
            add(Check::TooFew, Severity::Error, 0, std::nullopt,
                (count == 0 ? std::string("no records") : std::to_string(count) + (count == 1 ? " record" : " records")) +
                    ": the game needs at least " + std::to_string(minimum_records) +
                    " in every base and does not start with fewer");
        }

        if (round_) {
            std::size_t game = bases::game_capacities.of(*round_);
            std::size_t editor = bases::editor_capacities.of(*round_);
            if (count > game) {
                std::string message = std::to_string(count) + " records: the game holds only " + std::to_string(game) +
                                      " in round " + std::to_string(*round_) + ", so records from here on are never asked";
                if (count > editor)
                    message += ", and the editor shows only the first " + std::to_string(editor);
                add(Check::OverCapacity, Severity::Warning, game + 1, scan_.records[game].fields[0].offset, message);
            }
        } else if (count > bases::game_capacities.of(1)) {
            std::size_t most = std::max({bases::game_capacities.of(1), bases::game_capacities.of(2),
                                         bases::game_capacities.of(3)});
            std::size_t first = bases::game_capacities.of(1);
            std::string message = std::to_string(count) + " records: more than the game holds in round 1 (" +
                                  std::to_string(first) + ")";
            if (count > most) message += " and in rounds 2 and 3 (" + std::to_string(most) + ")";
            message += "; name the base base1.qzb to base3.qzb or give --round to check it for its round";
            add(Check::OverCapacity, Severity::Warning, first + 1, scan_.records[first].fields[0].offset, message);
        }

        std::size_t counts[4] = {0, 0, 0, 0};
        for (const PlacedRecord& r : scan_.records) {
            if (is_letter(r.fields[5].text)) ++counts[r.fields[5].text[0] - 'a'];
        }
        if (uneven(counts)) {
            add(Check::UnevenLetters, Severity::Warning, 0, std::nullopt,
                "the correct letters are unevenly spread: a " + std::to_string(counts[0]) + ", b " +
                    std::to_string(counts[1]) + ", c " + std::to_string(counts[2]) + ", d " + std::to_string(counts[3]));
        }
    }

    std::string_view bytes_;
    std::string name_;
    std::optional<int> round_;
    SeenQuestions* seen_;
    Scan scan_;
    Lines lines_;
    SeenQuestions local_;
    std::vector<Finding> findings_;
};

}  // namespace

const char* field_name(std::size_t field) {
    static const char* const names[] = {"question", "answer A", "answer B", "answer C", "answer D", "correct letter"};
    return field < 6 ? names[field] : "field";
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

std::vector<Finding> check_base(std::string_view bytes, const std::string& name, std::optional<int> round,
                                SeenQuestions* seen) {
    return Checker(bytes, name, round, seen).run();
}

std::string format_finding(const std::string& name, const Lines& lines, const Finding& finding) {
    std::string out = name;
    if (finding.offset) {
        out += ":" + std::to_string(lines.line_of(*finding.offset)) + ":";
        if (finding.record) out += " record " + std::to_string(finding.record);
        out += finding.record ? " (byte " : " byte ";
        out += std::to_string(*finding.offset);
        if (finding.record) out += ")";
        out += ":";
    } else {
        out += ":";
    }
    out += finding.severity == Severity::Error ? " error: " : " warning: ";
    return out + finding.message;
}

}  // namespace qzb
