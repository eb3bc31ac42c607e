#include "qzb/formats.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "bases/record_reader.h"
#include "qzb/columns.h"
#include "qzb/json_text.h"
#include "qzb/moodle.h"
#include "qzb/text.h"
#include "text/messages.h"

namespace qzb {

using text::tr;
using text::trn;
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

// --- export ---

// The form ="text" (its double quotes doubled), a formula whose value is the text: import
// reads a CSV field of this form as the text inside.
std::string formula_form(std::string_view utf8) {
    std::string out = "=\"";
    for (char c : utf8) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Whether `chars` has the form ="..." with every inner double quote doubled.
bool has_formula_form(std::u32string_view chars) {
    if (chars.size() < 3 || chars[0] != '=' || chars[1] != '"' || chars.back() != '"') return false;
    for (std::size_t i = 2; i + 1 < chars.size(); ++i) {
        if (chars[i] != '"') continue;
        if (i + 2 >= chars.size() || chars[i + 1] != '"') return false;
        ++i;
    }
    return true;
}

bool has_formula_form(std::string_view utf8) {
    if (!utf8.starts_with("=\"")) return false;
    std::u32string chars;
    for (std::size_t pos = 0; pos < utf8.size();) {
        auto ch = next_utf8(utf8, pos);
        if (!ch) return false;
        chars.push_back(*ch);
    }
    return has_formula_form(chars);
}

// A text that a spreadsheet opening the file would not keep as it is: one it takes for a
// formula (= + - @ first: "-273 °C" becomes an error) or for a number, a date or a time (a
// digit, a comma or a full stop first: "3,10" is saved back as 3,1, "007" as 7, "9.05" as a
// date), except a whole number it writes back unchanged ("365"). Such a text is written in the
// formula form, which the spreadsheet shows and saves as the text itself; a formula's text
// holds at most 255 characters and no line break.
bool spreadsheet_would_change(std::string_view utf8) {
    if (utf8.empty() || std::string_view("=+-@,.0123456789").find(utf8.front()) == std::string_view::npos)
        return false;
    const bool whole_number = utf8.size() <= 15 && (utf8.front() != '0' || utf8.size() == 1) &&
                              utf8.find_first_not_of("0123456789") == std::string_view::npos;
    if (whole_number) return false;
    if (utf8.find_first_of("\r\n") != std::string_view::npos) return false;
    std::size_t characters = 0;
    for (char c : utf8) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters <= 255;
}

void csv_text(std::string& out, std::string_view utf8, char separator) {
    const char specials[] = {separator, '"', '\r', '\n', 0};
    bool quote = utf8.find_first_of(specials) != std::string_view::npos ||
                 (!utf8.empty() && (utf8.front() == ' ' || utf8.front() == '\t' || utf8.back() == ' ' ||
                                    utf8.back() == '\t'));
    if (!quote) {
        out += utf8;
        return;
    }
    out += '"';
    for (char c : utf8) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void csv_field(std::string& out, std::string_view utf8, char separator, bool excel) {
    // A text of the formula form itself is wrapped once more, so that import gives it back.
    if ((excel && spreadsheet_would_change(utf8)) || has_formula_form(utf8)) {
        csv_text(out, formula_form(utf8), separator);
    } else {
        csv_text(out, utf8, separator);
    }
}

void json_string(std::string& out, std::string_view utf8) {
    out += '"';
    for (char c : utf8) {
        auto code = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (code < 32 || code == 127) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(code));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// --- import ---

// The characters of a Chars, with a look ahead of a few and the place of the next one.
class Cursor {
public:
    explicit Cursor(Chars& chars) : chars_(chars) {}
    bool end() { return !have(0); }
    char32_t peek(std::size_t k = 0) { return have(k) ? buffer_[i_ + k] : char32_t{0xFFFFFFFF}; }
    Pos pos() const { return pos_; }
    void advance() {
        char32_t c = buffer_[i_++];
        if (c == '\n' || (c == '\r' && peek() != '\n')) {
            ++pos_.line;
            pos_.column = 1;
        } else {
            ++pos_.column;
        }
    }
    bool at_line_end() { return peek() == '\r' || peek() == '\n'; }
    void line_end() {
        if (peek() == '\r') advance();
        if (peek() == '\n') advance();
    }
    // The raw first line, for telling the CSV delimiter (before anything is read).
    std::u32string first_line() {
        std::size_t n = 0;
        while (have(n) && buffer_[i_ + n] != '\r' && buffer_[i_ + n] != '\n') ++n;
        return buffer_.substr(i_, n);
    }

private:
    // Whether the character `k` after the next one is there, reading more where needed.
    bool have(std::size_t k) {
        while (i_ + k >= buffer_.size()) {
            if (done_) return false;
            buffer_.erase(0, i_);
            i_ = 0;
            const std::size_t old = buffer_.size();
            constexpr std::size_t piece = 4096;
            buffer_.resize(old + piece);
            const std::size_t n = chars_.read(buffer_.data() + old, piece);
            buffer_.resize(old + n);
            if (n == 0) done_ = true;
        }
        return true;
    }

    Chars& chars_;
    std::u32string buffer_;
    std::size_t i_ = 0;
    bool done_ = false;
    Pos pos_;
};

void push(SourceText& text, char32_t ch, Pos pos) {
    text.chars.push_back(ch);
    text.at.push_back(pos);
}

std::string header_text(char32_t separator) {
    std::string out;
    for (std::size_t i = 0; i < column_names.size(); ++i) {
        if (i) out += separator == '\t' ? std::string("<TAB>") : std::string(1, static_cast<char>(separator));
        out += column_names[i];
    }
    return out;
}

std::optional<Header> header_columns(const std::vector<SourceText>& fields) {
    std::vector<std::u32string_view> names;
    for (const SourceText& field : fields) names.push_back(field.chars);
    return header_of(names);
}

bool blank(char32_t c) { return c == ' ' || c == '\t' || c == 0xA0; }

bool blank_text(const SourceText& text) {
    for (char32_t c : text.chars) {
        if (!blank(c)) return false;
    }
    return true;
}

// The round of a row: 1, 2 or 3, blanks around it allowed.
void take_round(const SourceText& text, SourceRecord& record, Parsed& parsed) {
    std::u32string digits;
    for (char32_t c : text.chars) {
        if (!blank(c)) digits.push_back(c);
    }
    record.round_at = text.at.empty() ? text.start : text.at.front();
    if (digits.size() == 1 && digits[0] >= '1' && digits[0] <= '3') {
        record.round = static_cast<int>(digits[0] - '0');
        return;
    }
    parsed.problems.push_back(Problem{record.round_at, digits.empty() ? std::string(tr("the round is empty: it must be 1, 2 or 3"))
                                                                      : text::format(tr("the round \"%s\" must be 1, 2 or 3"),
                                                                                     to_utf8(text.chars).c_str())});
}

// Separators at the end of a line with nothing after them, as spreadsheets write them, beyond
// `keep` fields.
void drop_trailing_empty(std::vector<SourceText>& fields, std::size_t keep) {
    while (fields.size() > keep && fields.back().chars.empty()) fields.pop_back();
}

// Takes the rows of a TSV or CSV file one at a time: the header first, then the records, which
// go to `each`; others are reported by line.
class RowTaker {
public:
    RowTaker(char32_t separator, Parsed& parsed, const EachRecord& each)
        : separator_(separator), parsed_(parsed), each_(each) {}

    // False once the header line was refused: the rows after it are not looked at.
    bool take(std::size_t line, std::vector<SourceText>& fields) {
        if (!header_seen_) {
            header_seen_ = true;
            drop_trailing_empty(fields, 1);
            columns_ = header_columns(fields);
            if (!columns_) refuse_header();
            return columns_.has_value();
        }
        if (!columns_) return false;
        if (std::all_of(fields.begin(), fields.end(), blank_text)) {
            parsed_.warnings.push_back(Problem{Pos{line, 1}, tr("a row with no text in any field is skipped")});
            return true;
        }
        const std::size_t want = columns_->columns.size();
        drop_trailing_empty(fields, want);
        if (fields.size() != want) {
            const bool tab = separator_ == '\t' && fields.size() > want;
            std::string message =
                want == 6 ? text::format(tab ? trn("this line has %zu field, not %zu (question, a, b, c, d, correct); a "
                                                   "TSV text cannot hold a tab",
                                                   "this line has %zu fields, not %zu (question, a, b, c, d, correct); a "
                                                   "TSV text cannot hold a tab",
                                                   fields.size())
                                             : trn("this line has %zu field, not %zu (question, a, b, c, d, correct)",
                                                   "this line has %zu fields, not %zu (question, a, b, c, d, correct)",
                                                   fields.size()),
                                         fields.size(), want)
                          : text::format(tab ? trn("this line has %zu field, not %zu (as in the header line); a TSV "
                                                   "text cannot hold a tab",
                                                   "this line has %zu fields, not %zu (as in the header line); a TSV "
                                                   "text cannot hold a tab",
                                                   fields.size())
                                             : trn("this line has %zu field, not %zu (as in the header line)",
                                                   "this line has %zu fields, not %zu (as in the header line)",
                                                   fields.size()),
                                         fields.size(), want);
            parsed_.problems.push_back(Problem{Pos{line, 1}, message});
            return true;
        }
        record_.round.reset();
        record_.start = Pos{line, 1};
        for (std::size_t i = 0; i < want; ++i) {
            const std::size_t column = columns_->columns[i];
            if (column == round_column) take_round(fields[i], record_, parsed_);
            else if (column != topic_column) record_.fields[column] = std::move(fields[i]);
        }
        if (columns_->cyrillic_letters) {
            for (char32_t& ch : record_.fields[5].chars) ch = latin_of_cyrillic_letter(ch);
        }
        each_(record_);
        return true;
    }

    // After the last row: a file with no header line at all is refused as well.
    void finish() {
        if (!header_seen_) refuse_header();
    }

private:
    void refuse_header() {
        parsed_.problems.push_back(
            Problem{Pos{}, text::format(tr("the first line must be the header line \"%s\" (or in Russian: вопрос, а, "
                                           "б, в, г, ответ)"),
                                        header_text(separator_).c_str())});
    }

    char32_t separator_;
    Parsed& parsed_;
    const EachRecord& each_;
    bool header_seen_ = false;
    std::optional<Header> columns_;
    SourceRecord record_;
};

void read_tsv(Cursor& c, Parsed& parsed, const EachRecord& each) {
    RowTaker rows('\t', parsed, each);
    std::vector<SourceText> fields;
    while (!c.end()) {
        std::size_t line = c.pos().line;
        if (c.at_line_end()) {  // an empty line
            c.line_end();
            continue;
        }
        fields.assign(1, SourceText{});
        fields.back().start = c.pos();
        while (!c.end() && !c.at_line_end()) {
            if (c.peek() == '\t') {
                c.advance();
                fields.emplace_back().start = c.pos();
            } else {
                push(fields.back(), c.peek(), c.pos());
                c.advance();
            }
        }
        c.line_end();
        if (!rows.take(line, fields)) return;
    }
    rows.finish();
}

// The first line's fields with `separator` between them, double quotes taken as CSV takes them.
std::vector<SourceText> split_line(std::u32string_view line, char32_t separator) {
    std::vector<SourceText> fields(1);
    bool quoted = false;
    bool at_start = true;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char32_t c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back().chars.push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back().chars.push_back(c);
            }
        } else if (c == separator) {
            fields.emplace_back();
            at_start = true;
            continue;
        } else if (c == '"' && at_start) {
            quoted = true;
        } else {
            fields.back().chars.push_back(c);
        }
        at_start = false;
    }
    return fields;
}

// The separator that makes the first line the header: a tab, a semicolon or a comma.
char32_t separator_of(std::u32string_view first_line) {
    for (char32_t separator : {U'\t', U';', U','}) {
        std::vector<SourceText> names = split_line(first_line, separator);
        drop_trailing_empty(names, 1);
        if (header_columns(names)) return separator;
    }
    return U',';
}

// A field of the formula form ="..." (as export --excel writes texts that a spreadsheet would
// change) holds the text inside.
void unwrap_formula_form(SourceText& field) {
    if (!has_formula_form(field.chars)) return;
    SourceText inner;
    inner.start = field.at[2];
    for (std::size_t i = 2; i + 1 < field.chars.size(); ++i) {
        push(inner, field.chars[i], field.at[i]);
        if (field.chars[i] == '"') ++i;
    }
    field = std::move(inner);
}

// A double quote the file never closes, or one that something else follows, is the one problem
// told: what the rows before it held is not (nor are their warnings).
void csv_lexing_problem(Parsed& parsed, Problem problem) {
    parsed.problems.assign(1, std::move(problem));
    parsed.warnings.clear();
}

void read_csv(Cursor& c, Parsed& parsed, const EachRecord& each) {
    const char32_t separator = separator_of(c.first_line());
    RowTaker rows(separator, parsed, each);
    bool taking = true;  // until the header line is refused; the rest is still read for its quotes
    std::vector<SourceText> fields;
    while (!c.end()) {
        std::size_t line = c.pos().line;
        if (c.at_line_end()) {  // an empty line
            c.line_end();
            continue;
        }
        fields.clear();
        for (;;) {
            SourceText& field = fields.emplace_back();
            field.start = c.pos();
            if (c.peek() == '"') {
                Pos open = c.pos();
                c.advance();
                for (;;) {
                    if (c.end()) {
                        csv_lexing_problem(parsed, Problem{open, tr("this double quote is never closed")});
                        return;
                    }
                    if (c.peek() == '"') {
                        if (c.peek(1) != '"') break;
                        push(field, '"', c.pos());
                        c.advance();
                        c.advance();
                        continue;
                    }
                    push(field, c.peek(), c.pos());
                    c.advance();
                }
                c.advance();  // the closing quote
                if (!c.end() && c.peek() != separator && !c.at_line_end()) {
                    csv_lexing_problem(parsed, Problem{
                        c.pos(), tr("a closing double quote must be followed by a field separator or the line's end "
                                    "(write a double quote inside a quoted text as two)")});
                    return;
                }
            } else {
                while (!c.end() && c.peek() != separator && !c.at_line_end()) {
                    push(field, c.peek(), c.pos());
                    c.advance();
                }
            }
            unwrap_formula_form(field);
            if (c.end()) break;
            if (c.peek() == separator) {
                c.advance();
                continue;
            }
            c.line_end();
            break;
        }
        if (taking) taking = rows.take(line, fields);
    }
    rows.finish();
}

class JsonParser {
public:
    JsonParser(Cursor& c, Parsed& parsed, const EachRecord& each) : c_(c), parsed_(parsed), each_(each) {}

    void run() {
        space();
        if (!expect('[', tr("a JSON array of questions, starting with \"[\""))) return;
        space();
        if (c_.peek() == ']') {
            c_.advance();
        } else {
            for (;;) {
                if (!object()) return;
                space();
                if (c_.peek() == ',') {
                    c_.advance();
                    space();
                    continue;
                }
                if (!expect(']', "\",\" or \"]\"")) return;
                break;
            }
        }
        space();
        if (!c_.end()) fail(tr("nothing may follow the array"));
    }

private:
    void space() {
        while (c_.peek() == ' ' || c_.peek() == '\t' || c_.peek() == '\r' || c_.peek() == '\n') c_.advance();
    }

    void fail(std::string message) { parsed_.problems.push_back(Problem{c_.pos(), std::move(message)}); }

    bool expect(char32_t ch, const std::string& what) {
        if (c_.peek() != ch) {
            fail(text::format(tr("expected %s"), what.c_str()));
            return false;
        }
        c_.advance();
        return true;
    }

    bool object() {
        Pos start = c_.pos();
        if (!expect('{', tr("an object \"{...}\" for a question"))) return false;
        SourceRecord record;
        record.start = start;
        std::array<bool, 8> have{};  // the six fields, the topic and the round
        space();
        if (c_.peek() == '}') {
            c_.advance();
        } else {
            for (;;) {
                Pos key_pos = c_.pos();
                SourceText key;
                if (!text_value(key)) return false;
                space();
                if (!expect(':', "\":\"")) return false;
                space();
                std::size_t slot = SIZE_MAX;
                std::string name = to_utf8(key.chars);
                for (std::size_t i = 0; i < column_names.size(); ++i) {
                    if (name == column_names[i]) slot = i;
                }
                if (name == topic_name) slot = topic_column;
                if (name == "round") slot = round_column;
                if (slot == SIZE_MAX) {
                    parsed_.problems.push_back(Problem{
                        key_pos, text::format(tr("unknown key \"%s\" (the keys are question, a, b, c, d, correct, topic, "
                                                 "round)"),
                                              name.c_str())});
                    return false;
                }
                if (have[slot]) {
                    parsed_.problems.push_back(Problem{key_pos, text::format(tr("the key \"%s\" comes twice"), name.c_str())});
                    return false;
                }
                have[slot] = true;
                SourceText topic;
                if (slot == round_column) {
                    if (!round_value(record)) return false;
                } else if (!text_value(slot == topic_column ? topic : record.fields[slot])) {
                    return false;
                }
                space();
                if (c_.peek() == ',') {
                    c_.advance();
                    space();
                    continue;
                }
                if (!expect('}', "\",\" or \"}\"")) return false;
                break;
            }
        }
        for (std::size_t i = 0; i < column_names.size(); ++i) {
            if (!have[i]) {
                parsed_.problems.push_back(
                    Problem{start, text::format(tr("this question has no \"%s\""), std::string(column_names[i]).c_str())});
                return false;
            }
        }
        each_(record);
        return true;
    }

    // A round: the number 1, 2 or 3, or a text holding one.
    bool round_value(SourceRecord& record) {
        SourceText text;
        if (c_.peek() == '"') {
            if (!text_value(text)) return false;
        } else {
            text.start = c_.pos();
            while (!c_.end() && c_.peek() != ',' && c_.peek() != '}' && c_.peek() != ' ' && c_.peek() != '\n' &&
                   c_.peek() != '\r' && c_.peek() != '\t') {
                push(text, c_.peek(), c_.pos());
                c_.advance();
            }
        }
        take_round(text, record, parsed_);
        return true;
    }

    bool text_value(SourceText& out) {
        out.start = c_.pos();
        if (!expect('"', tr("a text in double quotes"))) return false;
        for (;;) {
            if (c_.end()) {
                parsed_.problems.push_back(Problem{out.start, tr("this text is never closed")});
                return false;
            }
            char32_t ch = c_.peek();
            Pos at = c_.pos();
            if (ch == '"') {
                c_.advance();
                return true;
            }
            if (ch < 0x20) {
                fail(text::format(tr("%s must be written as an escape (such as \\n) inside a JSON text"), describe_char(ch).c_str()));
                return false;
            }
            if (ch != '\\') {
                push(out, ch, at);
                c_.advance();
                continue;
            }
            c_.advance();
            std::string why;
            bool whole = false;
            const auto value = read_json_escape(c_, why, whole);
            if (!value) {
                parsed_.problems.push_back(Problem{whole ? at : c_.pos(), why});
                return false;
            }
            push(out, *value, at);
        }
    }

    Cursor& c_;
    Parsed& parsed_;
    const EachRecord& each_;
};

// Why a text cannot be written bare, for a message.
std::string needs_quotes_because(std::string_view text) {
    if (text.find(',') != std::string_view::npos) return tr("it has a comma");
    if (text.find_first_of("\r\n") != std::string_view::npos) return tr("it has a line break");
    if (text.find('\0') != std::string_view::npos) return tr("it has a NUL character");
    if (text.front() == '"') return tr("it begins with a double quote");
    if (text.front() == ' ' || text.front() == '\t') return tr("it begins with a blank or tab");
    return tr("it ends with a blank");
}

std::string quoted_text(const std::u32string& chars) { return "\"" + to_utf8(chars) + "\""; }

// What a Cyrillic letter in place of the correct letter may stand for: the Latin letter it looks
// like, and the one on its key of a Russian keyboard.
std::string cyrillic_hint(char32_t c) {
    char32_t lower = (c >= 0x410 && c <= 0x42F) ? c + 0x20 : c;
    std::string looks, key;
    if (lower == U'а') looks = "a";
    if (lower == U'в') looks = "b";
    if (lower == U'с') looks = "c";
    if (lower == U'ф') key = "a";
    if (lower == U'и') key = "b";
    if (lower == U'с') key = "c";
    if (lower == U'в') key = "d";
    if (!looks.empty() && looks == key) return text::format(tr("Latin %s looks like it and is on its key"), looks.c_str());
    if (!looks.empty() && !key.empty())
        return text::format(tr("it looks like Latin %s, and Latin %s is on its key"), looks.c_str(), key.c_str());
    if (!looks.empty()) return text::format(tr("it looks like Latin %s"), looks.c_str());
    if (!key.empty()) return text::format(tr("Latin %s is on its key"), key.c_str());
    return "";
}

// The correct letter a to d of `text`; an upper-case letter and blanks around it are taken with
// a warning, anything else is refused.
std::optional<char> correct_letter(const SourceText& text, Built& built) {
    std::size_t first = 0, last = text.chars.size();
    while (first < last && blank(text.chars[first])) ++first;
    while (last > first && blank(text.chars[last - 1])) --last;
    const Pos at = first < text.at.size() ? text.at[first] : text.start;
    if (last - first != 1) {
        built.problems.push_back(
            Problem{at, last == first ? std::string(tr("the correct letter is empty: it must be a, b, c or d"))
                                      : text::format(tr("the correct letter %s is not one letter: it must be a, b, c or d"),
                                                     quoted_text(text.chars).c_str())});
        return std::nullopt;
    }
    const char32_t c = text.chars[first];
    auto named = [](char32_t ch) {
        return ch < 128 ? bases::answer_of_letter(std::string(1, static_cast<char>(ch))) : std::nullopt;
    };
    std::optional<char> letter;
    if (auto answer = named(c)) letter = bases::letter_of_answer(*answer)[0];
    if (auto answer = c >= 'A' && c <= 'Z' ? named(c + 32) : std::nullopt) {
        letter = bases::letter_of_answer(*answer)[0];
        built.warnings.push_back(
            Problem{at, text::format(tr("the correct letter \"%c\" is taken as \"%c\""), static_cast<char>(c), *letter)});
    }
    if (!letter) {
        std::string message = text::format(tr("the correct letter %s must be a, b, c or d"), quoted_text({c}).c_str());
        if (c >= 0x400 && c <= 0x4FF) {
            const std::string hint = cyrillic_hint(c);
            message = hint.empty() ? text::format(tr("the correct letter %s is Cyrillic; write the Latin letter meant (a, "
                                                     "b, c or d)"),
                                                  quoted_text({c}).c_str())
                                   : text::format(tr("the correct letter %s is Cyrillic: %s; write the Latin letter meant "
                                                     "(a, b, c or d)"),
                                                  quoted_text({c}).c_str(), hint.c_str());
        }
        built.problems.push_back(Problem{at, message});
        return std::nullopt;
    }
    if (first > 0 || last < text.chars.size())
        built.warnings.push_back(Problem{text.start, tr("blanks around the correct letter are removed")});
    return letter;
}

}  // namespace

std::optional<Format> format_named(std::string_view name) {
    std::string n = lower(name);
    if (n == "tsv") return Format::Tsv;
    if (n == "csv") return Format::Csv;
    if (n == "json") return Format::Json;
    if (n == "txt" || n == "text") return Format::Text;
    if (n == "gift") return Format::Gift;
    if (n == "aiken") return Format::Aiken;
    if (n == "xml" || n == "moodle-xml" || n == "moodle") return Format::MoodleXml;
    if (n == "opentdb") return Format::OpenTdb;
    return std::nullopt;
}

bool writes(Format format) {
    return format == Format::Tsv || format == Format::Csv || format == Format::Json || format == Format::Gift ||
           format == Format::MoodleXml;
}

std::optional<Format> format_of_path(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    std::string ext = lower(name.substr(dot + 1));
    if (ext == "tab") return Format::Tsv;
    if (ext == "aiken" || ext == "opentdb" || ext == "text" || ext == "moodle" || ext == "moodle-xml") return std::nullopt;
    return format_named(ext);
}

std::optional<std::size_t> tsv_unholdable(const std::array<std::string, 6>& fields) {
    for (std::size_t f = 0; f < 6; ++f) {
        if (fields[f].find_first_of("\t\r\n") != std::string::npos) return f;
    }
    return std::nullopt;
}

void export_start(const ExportForm& form, std::string& out) {
    switch (form.format) {
        case Format::Tsv: out += "question\ta\tb\tc\td\tcorrect\n"; break;
        case Format::Csv:
            out += form.excel ? "\xEF\xBB\xBFquestion;a;b;c;d;correct\r\n" : "question,a,b,c,d,correct\r\n";
            break;
        case Format::Json: break;
        case Format::Gift: gift_start(out); break;
        case Format::MoodleXml: xml_start(out); break;
        case Format::Text: case Format::Aiken: case Format::OpenTdb: break;  // not written
    }
}

void export_record(const ExportForm& form, const std::array<std::string, 6>& fields, std::size_t index,
                   std::string& out) {
    using text::Controls;
    switch (form.format) {
        case Format::Tsv:
            for (std::size_t f = 0; f < 6; ++f) {
                if (f) out += '\t';
                out += text::cp866_to_utf8(fields[f], Controls::AsCodes);
            }
            out += '\n';
            break;
        case Format::Csv: {
            const char separator = form.excel ? ';' : ',';
            for (std::size_t f = 0; f < 6; ++f) {
                if (f) out += separator;
                csv_field(out, text::cp866_to_utf8(fields[f], Controls::AsCodes), separator, form.excel);
            }
            out += "\r\n";
            break;
        }
        case Format::Json:
            out += index == 0 ? "[\n  {" : ",\n  {";
            for (std::size_t f = 0; f < 6; ++f) {
                if (f) out += ", ";
                json_string(out, column_names[f]);
                out += ": ";
                json_string(out, text::cp866_to_utf8(fields[f], Controls::AsCodes));
            }
            out += "}";
            break;
        case Format::Gift: gift_record(fields, out); break;
        case Format::MoodleXml: xml_record(fields, index, out); break;
        case Format::Text: case Format::Aiken: case Format::OpenTdb: break;  // not written
    }
}

void export_finish(const ExportForm& form, std::size_t records, std::string& out) {
    if (form.format == Format::Json) out += records == 0 ? "[]\n" : "\n]\n";
    if (form.format == Format::MoodleXml) xml_finish(out);
}

std::string export_records(const std::vector<bases::Record>& records, Format format) {
    const ExportForm form{format, false};
    std::string out;
    export_start(form, out);
    for (std::size_t i = 0; i < records.size(); ++i) export_record(form, records[i].fields, i, out);
    export_finish(form, records.size(), out);
    return out;
}

std::optional<Encoding> encoding_named(std::string_view name) {
    std::string n = lower(name);
    if (n == "utf-8" || n == "utf8") return Encoding::Utf8;
    if (n == "cp1251" || n == "windows-1251") return Encoding::Cp1251;
    if (n == "auto") return Encoding::Auto;
    if (n == "utf-16" || n == "utf16") return Encoding::Utf16;
    if (n == "utf-16le" || n == "utf16le") return Encoding::Utf16Le;
    if (n == "utf-16be" || n == "utf16be") return Encoding::Utf16Be;
    return std::nullopt;
}

std::size_t InputBytes::read(std::uint64_t offset, char* into, std::size_t most) {
    if (fd_ < 0) {
        if (offset >= memory_.size()) return 0;
        const std::size_t n = std::min<std::size_t>(most, memory_.size() - static_cast<std::size_t>(offset));
        std::memcpy(into, memory_.data() + offset, n);
        return n;
    }
    std::size_t got = 0;
    while (got < most && error_ == 0) {
        const ssize_t n = ::pread(fd_, into + got, most - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error_ = errno;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return error_ ? 0 : got;
}

std::size_t TextChars::read(char32_t* into, std::size_t most) {
    const std::size_t n = std::min(most, text_.size());
    std::copy_n(text_.data(), n, into);
    text_.remove_prefix(n);
    return n;
}

DecodedChars::DecodedChars(InputBytes& bytes, Encoding encoding)
    : bytes_(bytes), encoding_(encoding), buffer_(64 * 1024, '\0') {}

// Keeps at least 4 bytes ahead (the longest character) unless the bytes end sooner.
void DecodedChars::refill() {
    buffer_.erase(0, at_);
    end_ -= at_;
    at_ = 0;
    buffer_.resize(64 * 1024);
    while (!last_ && end_ < buffer_.size()) {
        const std::size_t n = bytes_.read(offset_, buffer_.data() + end_, buffer_.size() - end_);
        offset_ += n;
        end_ += n;
        if (n == 0) last_ = true;
    }
}

// The place of the next character as the characters so far leave it: a CR at their end already
// counts as a line's end.
Pos DecodedChars::here() const { return cr_ ? Pos{pos_.line + 1, 1} : pos_; }

void DecodedChars::count(char32_t ch) {
    if (cr_ && ch != '\n') {
        ++pos_.line;
        pos_.column = 1;
    }
    cr_ = ch == '\r';
    if (ch == '\n') {
        ++pos_.line;
        pos_.column = 1;
    } else if (!cr_) {
        ++pos_.column;
    }
}

std::size_t DecodedChars::read(char32_t* into, std::size_t most) {
    const bool big_endian = encoding_ == Encoding::Utf16Be;
    auto unit = [&](std::size_t i) {
        auto hi = static_cast<unsigned char>(buffer_[at_ + i + (big_endian ? 0 : 1)]);
        auto lo = static_cast<unsigned char>(buffer_[at_ + i + (big_endian ? 1 : 0)]);
        return static_cast<char32_t>(hi << 8 | lo);
    };
    std::size_t n = 0;
    while (n < most && !problem_) {
        if (available() < 4 && !last_) refill();
        if (available() == 0) break;
        if (!started_) {  // the byte-order mark
            started_ = true;
            const std::string_view head(buffer_.data() + at_, std::min<std::size_t>(available(), 3));
            if (encoding_ == Encoding::Utf8 && head == "\xEF\xBB\xBF") at_ += 3;
            if ((encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be) && available() >= 2 &&
                unit(0) == 0xFEFF)
                at_ += 2;
            continue;
        }
        char32_t ch = 0;
        switch (encoding_) {
            case Encoding::Cp1251: {
                const auto code = static_cast<unsigned char>(buffer_[at_]);
                const auto c = cp1251_char(code);
                if (!c) {
                    problem_ = Problem{here(), tr("the byte 0x98 is no Windows-1251 character")};
                    continue;
                }
                ch = *c;
                ++at_;
                break;
            }
            case Encoding::Utf16Le:
            case Encoding::Utf16Be: {
                if (available() < 2) {
                    problem_ = Problem{here(), tr("the file ends inside a UTF-16 character")};
                    continue;
                }
                const char32_t u = unit(0);
                if (u >= 0xD800 && u <= 0xDBFF && available() >= 4 && unit(2) >= 0xDC00 && unit(2) <= 0xDFFF) {
                    ch = 0x10000 + ((u - 0xD800) << 10) + (unit(2) - 0xDC00);
                    at_ += 4;
                    break;
                }
                if (u >= 0xD800 && u <= 0xDFFF) {
                    problem_ = Problem{here(), tr("this is not valid UTF-16 (half of a character)")};
                    continue;
                }
                ch = u;
                at_ += 2;
                break;
            }
            default: {
                const std::string_view rest(buffer_.data() + at_, available());
                std::size_t pos = 0;
                const auto c = next_utf8(rest, pos);
                if (!c) {
                    problem_ = Problem{here(), text::format(tr("this is not valid UTF-8 (byte 0x%02X); give --encoding "
                                                               "cp1251 for a Windows-1251 file"),
                                                            static_cast<unsigned>(static_cast<unsigned char>(rest[0])))};
                    continue;
                }
                ch = *c;
                at_ += pos;
                break;
            }
        }
        count(ch);
        into[n++] = ch;
    }
    return n;
}

namespace {

// The first place where `bytes` are not of `encoding`, reading them all.
std::optional<Problem> first_problem(InputBytes& bytes, Encoding encoding) {
    DecodedChars chars(bytes, encoding);
    char32_t piece[4096];
    while (chars.read(piece, std::size(piece)) > 0) {
    }
    return chars.problem();
}

}  // namespace

Decoding examine(InputBytes& bytes, Encoding encoding) {
    char head[3] = {};
    const std::string_view start(head, bytes.read(0, head, sizeof head));
    const bool bom = start == "\xEF\xBB\xBF";
    const bool le_bom = start.substr(0, 2) == "\xFF\xFE";
    const bool be_bom = start.substr(0, 2) == "\xFE\xFF";
    Decoding out;
    if (encoding == Encoding::Auto && (le_bom || be_bom)) encoding = Encoding::Utf16;
    if (encoding == Encoding::Utf16) encoding = be_bom ? Encoding::Utf16Be : Encoding::Utf16Le;
    if (encoding == Encoding::Auto) {
        out.problem = first_problem(bytes, Encoding::Utf8);
        if (bom || !out.problem) return out;
        encoding = Encoding::Cp1251;
    }
    out.encoding = encoding;
    out.cp1251 = encoding == Encoding::Cp1251;
    out.utf16 = encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
    out.problem = first_problem(bytes, encoding);
    return out;
}

Decoded decode(std::string_view bytes, Encoding encoding) {
    InputBytes input(bytes);
    const Decoding decoding = examine(input, encoding);
    Decoded out;
    out.cp1251 = decoding.cp1251;
    out.utf16 = decoding.utf16;
    DecodedChars chars(input, decoding.encoding);
    char32_t piece[4096];
    while (std::size_t n = chars.read(piece, std::size(piece))) out.text.append(piece, n);
    out.problem = chars.problem();
    return out;
}

void read_source(Chars& chars, Format format, Parsed& parsed, const EachRecord& each) {
    Cursor cursor(chars);
    switch (format) {
        case Format::Tsv: return read_tsv(cursor, parsed, each);
        case Format::Csv: return read_csv(cursor, parsed, each);
        case Format::Json: return JsonParser(cursor, parsed, each).run();
        default: parsed.problems.push_back(Problem{Pos{}, "internal error: not a format of read_source"}); return;
    }
}

Parsed parse_source(std::u32string_view text, Format format) {
    Parsed parsed;
    TextChars chars(text);
    std::vector<SourceRecord> records;
    read_source(chars, format, parsed, [&records](SourceRecord& record) { records.push_back(std::move(record)); });
    parsed.records = std::move(records);
    return parsed;
}

std::optional<std::string> base_bytes(const std::vector<bases::Record>& records) {
    std::string bytes;
    for (std::size_t r = 0; r < records.size(); ++r) {
        for (std::size_t f = 0; f < 6; ++f) {
            std::optional<std::string> field = bases::encode_field(records[r].fields[f]);
            if (!field) return std::nullopt;
            if (r || f) bytes += "\r\n";
            bytes += *field;
        }
    }
    return bytes;
}

namespace {

// FNV-1a over a record's texts, each after its length: what the reading back compares.
std::uint64_t hash_record(std::uint64_t h, const bases::Record& record) {
    auto mix = [&h](unsigned char byte) { h = (h ^ byte) * 1099511628211ull; };
    for (const std::string& text : record.fields) {
        for (std::size_t n = text.size(), i = 0; i < 8; ++i, n >>= 8) mix(static_cast<unsigned char>(n));
        for (char c : text) mix(static_cast<unsigned char>(c));
    }
    return h;
}

}  // namespace

void BaseBuilder::add(const SourceRecord& source) {
    Built& built = built_;
    bases::Record record;
    bool whole = true;
    if (auto letter = correct_letter(source.fields[5], built)) record.fields[5] = std::string(1, *letter);
    else whole = false;
    for (std::size_t f = 0; f < 5; ++f) {
        const SourceText& text = source.fields[f];
        std::string& out = record.fields[f];
        for (std::size_t i = 0; i < text.chars.size(); ++i) {
            auto code = cp866_code(text.chars[i]);
            if (!code) {
                built.problems.push_back(Problem{text.at[i], text::format(tr("%s is not in code page 866"), describe_char(text.chars[i]).c_str())});
                whole = false;
            } else if (*code == 26) {
                built.problems.push_back(
                    Problem{text.at[i], tr("a Ctrl-Z (code 26) cannot stand in a base: it ends the file for the programs")});
                whole = false;
            } else {
                out.push_back(static_cast<char>(*code));
            }
        }
    }
    if (whole) {
        for (std::size_t f = 0; f < 6; ++f) {
            if (bases::storable(record.fields[f])) continue;
            const SourceText& text = source.fields[f];
            std::size_t quote = record.fields[f].find('"');
            Pos at = quote < text.at.size() ? text.at[quote] : text.start;
            built.problems.push_back(Problem{
                at, text::format(tr("the %s cannot be stored in a base: %s, so it must stand between double quotes, "
                                    "and its own double quote would end it there"),
                                 tr(bases::field_names[f]), needs_quotes_because(record.fields[f]).c_str())});
            whole = false;
        }
    }
    if (!whole) {
        std::string().swap(built.bytes);  // nothing is written now
        return;
    }
    if (built.problems.empty()) {
        for (std::size_t f = 0; f < 6; ++f) {
            if (built.count || f) built.bytes += "\r\n";
            built.bytes += bases::encode_field(record.fields[f]).value_or("");
        }
        hash_ = hash_record(hash_, record);
    }
    ++built.count;
    if (keep_) built.records.push_back(std::move(record));
}

void BaseBuilder::finish() {
    if (!built_.problems.empty()) return;
    // What is written must read back as exactly these records.
    bases::RecordReader reader(built_.bytes);
    bases::PlacedRecord placed;
    std::uint64_t count = 0;
    std::uint64_t hash = 14695981039346656037ull;
    while (reader.next(placed)) {
        ++count;
        hash = hash_record(hash, placed.record());
    }
    if (count != built_.count || hash != hash_ || reader.unfinished() || reader.read_error()) {
        built_.problems.push_back(Problem{Pos{}, "internal error: the base would not read back as written"});
    }
}

Built build_base(const std::vector<SourceRecord>& records) {
    Built built;
    BaseBuilder builder(built, true);
    for (const SourceRecord& source : records) builder.add(source);
    builder.finish();
    return built;
}

}  // namespace qzb
