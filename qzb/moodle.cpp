#include "qzb/moodle.h"

#include <memory>
#include <optional>
#include <vector>

#ifndef QZB_NO_EXPAT
#include <expat.h>
#endif

#include "qzb/columns.h"
#include "qzb/text.h"
#include "text/messages.h"

namespace qzb {

using text::tr;
namespace {

// A text with the place of each of its characters.
struct Placed {
    std::u32string chars;
    std::vector<Pos> at;
    void push(char32_t c, Pos p) {
        chars.push_back(c);
        at.push_back(p);
    }
};

// The lines of a text, each with the places of its characters and where it ends.
struct Line {
    Placed text;
    Pos end;
};

std::vector<Line> lines_of(std::u32string_view text) {
    std::vector<Line> lines(1);
    Pos pos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == '\n' || c == '\r') {
            lines.back().end = pos;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
            ++pos.line;
            pos.column = 1;
            continue;
        }
        lines.back().text.push(c, pos);
        ++pos.column;
    }
    lines.back().end = pos;
    return lines;
}

bool blank(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0 || c == 0xFEFF; }

std::u32string_view trimmed(std::u32string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A part of a placed text as a source text, blanks at its ends left out and runs of blanks
// inside (line breaks among them) as one blank.
SourceText source_of(const Placed& p, std::size_t from, std::size_t to, Pos fallback) {
    SourceText out;
    out.start = from < p.at.size() ? p.at[from] : fallback;
    for (std::size_t i = from; i < to; ++i) {
        const char32_t c = p.chars[i];
        if (blank(c)) {
            if (!out.chars.empty() && out.chars.back() != ' ') {
                out.chars.push_back(' ');
                out.at.push_back(p.at[i]);
            }
            continue;
        }
        if (out.chars.empty()) out.start = p.at[i];
        out.chars.push_back(c);
        out.at.push_back(p.at[i]);
    }
    while (!out.chars.empty() && out.chars.back() == ' ') {
        out.chars.pop_back();
        out.at.pop_back();
    }
    return out;
}

// --- GIFT ---

bool gift_escapable(char32_t c) {
    return c == '~' || c == '=' || c == '#' || c == '{' || c == '}' || c == ':' || c == '\\';
}

// The first `what` at or after `from` that no backslash escapes.
std::size_t find_unescaped(const std::u32string& s, char32_t what, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        if (s[i] == '\\' && i + 1 < to) {
            ++i;
            continue;
        }
        if (s[i] == what) return i;
    }
    return std::u32string::npos;
}

// The escapes taken: \~ as ~ and so on, \n as a blank.
Placed unescaped(const Placed& p, std::size_t from, std::size_t to) {
    Placed out;
    for (std::size_t i = from; i < to; ++i) {
        if (p.chars[i] == '\\' && i + 1 < to) {
            const char32_t next = p.chars[i + 1];
            if (gift_escapable(next)) {
                out.push(next, p.at[i]);
                ++i;
                continue;
            }
            if (next == 'n') {
                out.push(' ', p.at[i]);
                ++i;
                continue;
            }
        }
        out.push(p.chars[i], p.at[i]);
    }
    return out;
}

SourceText gift_text(const Placed& p, std::size_t from, std::size_t to, bool html, bool& media) {
    Placed text = unescaped(p, from, to);
    SourceText out = source_of(text, 0, text.chars.size(), from < p.at.size() ? p.at[from] : Pos{});
    HtmlText h = html_text(out.chars);
    if (h.media) media = true;
    if (html) return placed_text(h.text, out.start);
    return out;
}

std::u32string folded(std::u32string_view s) {
    std::u32string out;
    for (char32_t c : s) out.push_back(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return out;
}

void gift_question(const Placed& q, std::optional<int> round, Pos end, ForeignRead& read) {
    const Pos at = q.at.empty() ? end : q.at.front();
    std::size_t i = 0;
    while (i < q.chars.size() && blank(q.chars[i])) ++i;
    if (q.chars.compare(i, 2, U"::") == 0) {  // a title
        std::size_t close = q.chars.find(U"::", i + 2);
        while (close != std::u32string::npos && close > 0 && q.chars[close - 1] == '\\') close = q.chars.find(U"::", close + 1);
        if (close != std::u32string::npos) i = close + 2;
    }
    while (i < q.chars.size() && blank(q.chars[i])) ++i;
    bool html = false;
    if (i < q.chars.size() && q.chars[i] == '[') {
        const std::size_t close = q.chars.find(']', i);
        if (close != std::u32string::npos) {
            const std::u32string name = folded(std::u32string_view(q.chars).substr(i + 1, close - i - 1));
            if (name == U"html" || name == U"moodle" || name == U"plain" || name == U"markdown") {
                html = name == U"html" || name == U"moodle";
                i = close + 1;
            }
        }
    }
    const std::size_t open = find_unescaped(q.chars, '{', i, q.chars.size());
    if (open == std::u32string::npos) {
        read.unfit.push_back(Problem{at, tr("this text has no answers in braces, so Moodle takes it for a description, "
                                         "and a question of zorvo has four answers")});
        return;
    }
    const std::size_t close = find_unescaped(q.chars, '}', open + 1, q.chars.size());
    if (close == std::u32string::npos) {
        read.parsed.problems.push_back(Problem{q.at[open], tr("this brace of answers is never closed with \"}\"")});
        return;
    }
    bool media = false;
    SourceText question = gift_text(q, i, open, html, media);
    SourceText after = gift_text(q, close + 1, q.chars.size(), html, media);
    if (!after.chars.empty()) {  // a missing-word question: the blank where the braces stand
        Pos mark = q.at[open];
        std::u32string joined = U" ___ ";
        if (question.chars.empty()) joined = U"___ ";
        for (char32_t c : joined) {
            question.chars.push_back(c);
            question.at.push_back(mark);
        }
        question.chars += after.chars;
        question.at.insert(question.at.end(), after.at.begin(), after.at.end());
    }
    const Placed body = unescaped(q, open + 1, close);
    // A view into the question's own characters: a substr() here would be a temporary.
    const std::u32string_view inside = trimmed(std::u32string_view(q.chars).substr(open + 1, close - open - 1));
    const Pos brace = q.at[open];
    if (inside.empty()) {
        read.unfit.push_back(Problem{brace, tr("this is an essay question (no answers in its braces), and a question of "
                                            "zorvo has four answers to choose from")});
        return;
    }
    if (inside.front() == '#') {
        read.unfit.push_back(Problem{brace, tr("this is a numerical question (\"{#\"), and a question of zorvo has four "
                                            "answers to choose from")});
        return;
    }
    {
        std::u32string word = folded(inside.substr(0, inside.find('#')));
        word = std::u32string(trimmed(word));
        if (word == U"t" || word == U"f" || word == U"true" || word == U"false") {
            read.unfit.push_back(Problem{brace, tr("this is a true-or-false question, and a question of zorvo has four "
                                                "answers to choose from")});
            return;
        }
    }
    // The answers: "=" or "~" before each, in the braces' text as written (escapes still in).
    struct Answer {
        bool equals;
        std::size_t from, to;
    };
    std::vector<Answer> answers;
    for (std::size_t k = open + 1; k < close; ++k) {
        if (q.chars[k] == '\\') {
            ++k;
            continue;
        }
        if (q.chars[k] == '=' || q.chars[k] == '~') {
            if (!answers.empty()) answers.back().to = k;
            answers.push_back(Answer{q.chars[k] == '=', k + 1, close});
        } else if (answers.empty() && !blank(q.chars[k])) {
            read.parsed.problems.push_back(
                Problem{q.at[k], tr("an answer in braces must begin with \"=\" (right) or \"~\" (wrong)")});
            return;
        }
    }
    (void)body;
    std::vector<SourceText> texts;
    std::size_t right = 0, right_at = 0;
    bool all_equals = true, matching = false;
    for (const Answer& a : answers) {
        std::size_t from = a.from;
        const std::size_t feedback = find_unescaped(q.chars, '#', from, a.to);
        const std::size_t to = feedback == std::u32string::npos ? a.to : feedback;
        while (from < to && blank(q.chars[from])) ++from;
        bool counts = a.equals;
        if (from < to && q.chars[from] == '%') {  // a weight: %100% right, %50% part of the credit
            const std::size_t percent = q.chars.find('%', from + 1);
            if (percent != std::u32string::npos && percent < to) {
                std::u32string weight(q.chars, from + 1, percent - from - 1);
                counts = !weight.empty() && weight[0] != '-' && weight != U"0";
                from = percent + 1;
            }
        }
        if (std::u32string_view(q.chars).substr(from, to - from).find(U"->") != std::u32string_view::npos) matching = true;
        if (!a.equals) all_equals = false;
        if (counts) {
            ++right;
            right_at = texts.size();
        }
        texts.push_back(gift_text(q, from, to, html, media));
    }
    if (matching) {
        read.unfit.push_back(Problem{brace, tr("this is a matching question (\"->\"), and a question of zorvo has four "
                                            "answers to choose from")});
        return;
    }
    if (all_equals && !answers.empty() && answers.size() != 1) {
        read.unfit.push_back(Problem{brace, tr("this is a short-answer question (every answer right), and a question of "
                                            "zorvo has four answers to choose from")});
        return;
    }
    if (media) {
        read.unfit.push_back(Problem{at, tr("this question shows a picture, a sound or a file, which a base of zorvo "
                                         "cannot hold")});
        return;
    }
    if (texts.size() != 4) {
        read.unfit.push_back(Problem{brace, answers_unfit(texts.size())});
        return;
    }
    if (right != 1) {
        read.unfit.push_back(Problem{brace, right_unfit(right)});
        return;
    }
    read.parsed.records.push_back(question_record(question, texts, right_at, at, round));
}

}  // namespace

ForeignRead read_gift(std::u32string_view text) {
    ForeignRead read;
    std::vector<Line> lines = lines_of(text);
    std::optional<int> round;
    Placed block;
    Pos block_end;
    auto finish = [&] {
        if (!trimmed(block.chars).empty()) gift_question(block, round, block_end, read);
        block = Placed{};
    };
    for (Line& line : lines) {
        const std::u32string_view t = trimmed(line.text.chars);
        if (t.empty()) {
            finish();
            continue;
        }
        if (t.starts_with(U"//")) continue;
        if (t.starts_with(U"$CATEGORY:")) {
            finish();
            round = round_of_category(trimmed(t.substr(10)));
            continue;
        }
        if (!block.chars.empty()) block.push('\n', block_end);
        block.chars += line.text.chars;
        block.at.insert(block.at.end(), line.text.at.begin(), line.text.at.end());
        block_end = line.end;
    }
    finish();
    return read;
}

// --- Aiken ---

namespace {

// "A. text", "A) text": the letter's index (A is 0) and where the text starts.
std::optional<std::pair<std::size_t, std::size_t>> aiken_answer(std::u32string_view line) {
    if (line.size() < 2 || (line[1] != '.' && line[1] != ')')) return std::nullopt;
    const char32_t c = line[0];
    std::size_t index;
    if (c >= 'A' && c <= 'Z') index = c - 'A';
    else if (c >= U'А' && c <= U'Г') index = c - U'А';
    else return std::nullopt;
    if (line.size() > 2 && !blank(line[2])) return std::nullopt;
    return std::pair(index, std::size_t{2});
}

std::optional<std::u32string_view> aiken_key(std::u32string_view line) {
    for (std::u32string_view word : {std::u32string_view(U"ANSWER"), std::u32string_view(U"ОТВЕТ")}) {
        if (!line.starts_with(word)) continue;
        std::u32string_view rest = trimmed(line.substr(word.size()));
        if (rest.empty() || rest.front() != ':') continue;
        return trimmed(rest.substr(1));
    }
    return std::nullopt;
}

}  // namespace

ForeignRead read_aiken(std::u32string_view text) {
    ForeignRead read;
    std::vector<Line> lines = lines_of(text);
    Placed question;
    std::vector<SourceText> answers;
    bool broken = false;
    Pos start;
    auto reset = [&] {
        question = Placed{};
        answers.clear();
        broken = false;
    };
    for (Line& line : lines) {
        std::size_t lead = 0;
        while (lead < line.text.chars.size() && blank(line.text.chars[lead])) ++lead;
        const std::u32string_view t = trimmed(line.text.chars);
        if (t.empty()) continue;
        const Pos at = line.text.at[lead];
        if (auto key = aiken_key(t); key && !question.chars.empty()) {
            if (!broken) {
                std::optional<std::size_t> right;
                if (key->size() == 1) {
                    for (std::size_t a = 0; a < answers.size(); ++a) {
                        const char32_t k = (*key)[0];
                        if (k == static_cast<char32_t>('A' + a) || k == static_cast<char32_t>(U'А' + a)) right = a;
                    }
                }
                if (!right) {
                    read.parsed.problems.push_back(Problem{at, tr("the ANSWER line must name one of the question's answers "
                                                               "by its letter, such as \"ANSWER: B\"")});
                } else if (answers.size() != 4) {
                    read.unfit.push_back(Problem{start, answers_unfit(answers.size())});
                } else {
                    SourceText q = source_of(question, 0, question.chars.size(), start);
                    read.parsed.records.push_back(question_record(q, answers, *right, start, std::nullopt));
                }
            }
            reset();
            continue;
        }
        if (auto answer = aiken_answer(t); answer && !question.chars.empty()) {
            if (answer->first != answers.size() && !broken) {
                read.parsed.problems.push_back(
                    Problem{at, tr("the answers must be lettered in order, A, B, C, D (or А, Б, В, Г)")});
                broken = true;
            }
            answers.push_back(source_of(line.text, lead + answer->second, line.text.chars.size(), at));
            continue;
        }
        if (!answers.empty()) {
            if (!broken) {
                read.parsed.problems.push_back(Problem{at, tr("this line is neither an answer (such as \"B. text\") nor "
                                                           "the line \"ANSWER: B\" that ends the question")});
            }
            broken = true;
            continue;
        }
        if (question.chars.empty()) start = at;
        else question.push(' ', at);
        question.chars += line.text.chars.substr(lead);
        question.at.insert(question.at.end(), line.text.at.begin() + static_cast<std::ptrdiff_t>(lead), line.text.at.end());
    }
    if (!question.chars.empty())
        read.parsed.problems.push_back(Problem{start, tr("this question has no line \"ANSWER: B\" naming its right answer")});
    return read;
}

// --- What a text file holds ---

Format sniff_text(std::u32string_view text) {
    std::vector<Line> lines = lines_of(text);
    for (const Line& line : lines) {
        const std::u32string_view t = trimmed(line.text.chars);
        if (t.empty()) continue;
        for (char32_t separator : {U'\t', U';', U','}) {
            std::vector<std::u32string> names(1);
            for (char32_t c : t) {
                if (c == separator) names.emplace_back();
                else if (c != '"') names.back().push_back(c);
            }
            while (names.size() > 1 && names.back().empty()) names.pop_back();
            std::vector<std::u32string_view> views(names.begin(), names.end());
            if (header_of(views)) return Format::Csv;
        }
        break;
    }
    bool braces = false;
    for (const Line& line : lines) {
        const std::u32string_view t = trimmed(line.text.chars);
        if (aiken_key(t)) return Format::Aiken;
        if (t.find('{') != std::u32string_view::npos) braces = true;
    }
    return braces ? Format::Gift : Format::Csv;
}

// --- Moodle XML ---

namespace {

#ifndef QZB_NO_EXPAT
struct Node {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::u32string text;
    std::vector<std::unique_ptr<Node>> children;
    Pos at;

    const Node* child(std::string_view n) const {
        for (const auto& c : children) {
            if (c->name == n) return c.get();
        }
        return nullptr;
    }
    std::string attribute(std::string_view n) const {
        for (const auto& [k, v] : attributes) {
            if (k == n) return v;
        }
        return {};
    }
    bool has_descendant(std::string_view n) const {
        for (const auto& c : children) {
            if (c->name == n || c->has_descendant(n)) return true;
        }
        return false;
    }
};

std::u32string utf32(std::string_view utf8) {
    std::u32string out;
    for (std::size_t pos = 0; pos < utf8.size();) {
        auto ch = next_utf8(utf8, pos);
        if (!ch) {
            ++pos;
            out.push_back(0xFFFD);
        } else {
            out.push_back(*ch);
        }
    }
    return out;
}

// A <text> child's content as the element's format says: HTML (html, moodle_auto_format, and
// where none is given) or plain (plain_text, markdown).
HtmlText element_text(const Node* element) {
    HtmlText out;
    if (!element) return out;
    const Node* text = element->child("text");
    const std::u32string raw = text ? text->text : std::u32string();
    const std::string format = element->attribute("format");
    if (element->has_descendant("file")) out.media = true;
    if (format == "plain_text" || format == "markdown") {
        out.text = raw;
        out.media = out.media || html_text(raw).media;
        return out;
    }
    HtmlText h = html_text(raw);
    h.media = h.media || out.media;
    return h;
}

std::optional<double> fraction_of(const std::string& s) {
    if (s.empty()) return std::nullopt;
    try {
        std::size_t used = 0;
        double v = std::stod(s, &used);
        if (used != s.size()) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

void xml_question(const Node& q, std::optional<int>& round, ForeignRead& read) {
    const std::string type = q.attribute("type");
    if (type == "category") {
        const Node* category = q.child("category");
        const Node* text = category ? category->child("text") : nullptr;
        round = text ? round_of_category(collapse_blanks(text->text)) : std::nullopt;
        return;
    }
    if (type != "multichoice") {
        read.unfit.push_back(Problem{q.at, text::format(tr("this is a question of the type \"%s\", and a question of zorvo is "
                                                        "multiple choice"),
                                                     type.c_str())});
        return;
    }
    const HtmlText question = element_text(q.child("questiontext"));
    std::vector<SourceText> answers;
    std::size_t right = 0, right_at = 0;
    bool media = question.media;
    for (const auto& c : q.children) {
        if (c->name != "answer") continue;
        const HtmlText a = element_text(c.get());
        media = media || a.media;
        auto fraction = fraction_of(c->attribute("fraction"));
        if (fraction && *fraction > 0) {
            ++right;
            right_at = answers.size();
        }
        answers.push_back(placed_text(a.text, c->at));
    }
    const Node* single = q.child("single");
    const std::u32string one = single ? collapse_blanks(single->text) : U"true";
    if (media) {
        read.unfit.push_back(Problem{q.at, tr("this question shows a picture, a sound or a file, which a base of zorvo "
                                           "cannot hold")});
    } else if (answers.size() != 4) {
        read.unfit.push_back(Problem{q.at, answers_unfit(answers.size())});
    } else if (right != 1 || (one != U"true" && one != U"1")) {
        read.unfit.push_back(Problem{q.at, right != 1 ? right_unfit(right)
                                                      : tr("this question lets a player choose several answers, and a "
                                                           "question of zorvo has one right answer")});
    } else {
        read.parsed.records.push_back(question_record(placed_text(question.text, q.at), answers, right_at, q.at, round));
    }
}

struct Builder {
    XML_Parser parser;
    std::unique_ptr<Node> root;
    std::vector<Node*> open;
    std::string text;  // character data of the innermost element, in UTF-8

    Pos here() const {
        return Pos{static_cast<std::size_t>(XML_GetCurrentLineNumber(parser)),
                   static_cast<std::size_t>(XML_GetCurrentColumnNumber(parser)) + 1};
    }
};

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* b = static_cast<Builder*>(data);
    auto node = std::make_unique<Node>();
    node->name = name;
    node->at = b->here();
    for (std::size_t i = 0; attributes[i]; i += 2) node->attributes.emplace_back(attributes[i], attributes[i + 1]);
    if (!b->open.empty()) b->open.back()->text += utf32(b->text);
    b->text.clear();
    Node* raw = node.get();
    if (b->open.empty()) b->root = std::move(node);
    else b->open.back()->children.push_back(std::move(node));
    b->open.push_back(raw);
}

void XMLCALL on_end(void* data, const XML_Char*) {
    auto* b = static_cast<Builder*>(data);
    b->open.back()->text += utf32(b->text);
    b->text.clear();
    b->open.pop_back();
}

void XMLCALL on_text(void* data, const XML_Char* s, int length) {
    auto* b = static_cast<Builder*>(data);
    if (!b->open.empty()) b->text.append(s, static_cast<std::size_t>(length));
}

// Windows-1251, which older files declare and expat does not know by itself.
int XMLCALL on_unknown_encoding(void*, const XML_Char* name, XML_Encoding* info) {
    std::string n;
    for (const XML_Char* p = name; *p; ++p) n.push_back(static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p + 32 : *p));
    if (n != "windows-1251" && n != "cp1251") return XML_STATUS_ERROR;
    for (int code = 0; code < 256; ++code) {
        auto ch = cp1251_char(static_cast<unsigned char>(code));
        info->map[code] = ch ? static_cast<int>(*ch) : -1;
    }
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}
#endif

}  // namespace

bool moodle_xml_readable() {
#ifdef QZB_NO_EXPAT
    return false;
#else
    return true;
#endif
}

ForeignRead read_moodle_xml(std::string_view bytes) {
    ForeignRead read;
#ifdef QZB_NO_EXPAT
    (void)bytes;
    read.parsed.problems.push_back(Problem{Pos{}, tr("this build of qzb reads no Moodle XML: use the qzb program, or "
                                                  "export the questions from Moodle as GIFT")});
    return read;
#else
    Builder b;
    b.parser = XML_ParserCreate(nullptr);
    if (!b.parser) throw std::bad_alloc();
    XML_SetUserData(b.parser, &b);
    XML_SetElementHandler(b.parser, on_start, on_end);
    XML_SetCharacterDataHandler(b.parser, on_text);
    XML_SetUnknownEncodingHandler(b.parser, on_unknown_encoding, nullptr);
    bool ok = true;
    std::size_t done = 0;
    do {  // in pieces: XML_Parse takes an int length
        const std::size_t piece = std::min<std::size_t>(bytes.size() - done, 1u << 20);
        const bool last = done + piece == bytes.size();
        if (XML_Parse(b.parser, bytes.data() + done, static_cast<int>(piece), last) == XML_STATUS_ERROR) {
            ok = false;
            break;
        }
        done += piece;
    } while (done < bytes.size());
    if (!ok) {
        read.parsed.problems.push_back(
            Problem{b.here(), text::format(tr("this is not well-formed XML: %s"), XML_ErrorString(XML_GetErrorCode(b.parser)))});
        XML_ParserFree(b.parser);
        return read;
    }
    XML_ParserFree(b.parser);
    if (!b.root || b.root->name != "quiz") {
        read.parsed.problems.push_back(Problem{b.root ? b.root->at : Pos{},
                                               tr("a Moodle XML file holds a <quiz> element of <question> elements")});
        return read;
    }
    std::optional<int> round;
    for (const auto& c : b.root->children) {
        if (c->name == "question") xml_question(*c, round, read);
    }
    return read;
#endif
}

// --- Writing ---

namespace {

std::string utf8_of(const std::string& cp866) { return text::cp866_to_utf8(cp866, text::Controls::AsCodes); }

std::string gift_escaped(const std::string& cp866) {
    std::string out;
    for (char c : utf8_of(cp866)) {
        if (c == '\r') continue;
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (gift_escapable(static_cast<unsigned char>(c))) out += '\\';
        out += c;
    }
    return out;
}

std::string xml_escaped(const std::string& cp866) {
    std::string out;
    for (char c : utf8_of(cp866)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\r': out += "&#13;"; break;
            default:
                // XML holds no other control character than tab and LF: a blank stands for it.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') out += ' ';
                else out += c;
        }
    }
    return out;
}

int right_index(const std::array<std::string, 6>& fields) {
    const std::string& l = fields[5];
    return l.size() == 1 && l[0] >= 'a' && l[0] <= 'd' ? l[0] - 'a' : -1;
}

}  // namespace

void gift_start(std::string& out) { out += "// Questions of zorvo (qzb export), four answers each, the right one after \"=\".\n\n"; }

void gift_category(int round, std::string& out) {
    out += "$CATEGORY: $course$/top/zorvo/round " + std::to_string(round) + "\n\n";
}

void gift_record(const std::array<std::string, 6>& fields, std::string& out) {
    const int right = right_index(fields);
    out += gift_escaped(fields[0]) + " {\n";
    for (int a = 0; a < 4; ++a) out += std::string("\t") + (a == right ? "=" : "~") + gift_escaped(fields[static_cast<std::size_t>(1 + a)]) + "\n";
    out += "}\n\n";
}

void xml_start(std::string& out) { out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n"; }

void xml_category(int round, std::string& out) {
    out += "  <question type=\"category\">\n    <category><text>$course$/top/zorvo/round " + std::to_string(round) +
           "</text></category>\n  </question>\n";
}

void xml_record(const std::array<std::string, 6>& fields, std::size_t index, std::string& out) {
    const int right = right_index(fields);
    out += "  <question type=\"multichoice\">\n";
    out += "    <name><text>" + std::to_string(index + 1) + ". " + xml_escaped(fields[0]) + "</text></name>\n";
    out += "    <questiontext format=\"plain_text\"><text>" + xml_escaped(fields[0]) + "</text></questiontext>\n";
    out += "    <defaultgrade>1</defaultgrade>\n    <single>true</single>\n    <shuffleanswers>0</shuffleanswers>\n";
    out += "    <answernumbering>ABCD</answernumbering>\n";
    for (int a = 0; a < 4; ++a) {
        out += std::string("    <answer fraction=\"") + (a == right ? "100" : "0") + "\" format=\"plain_text\"><text>" +
               xml_escaped(fields[static_cast<std::size_t>(1 + a)]) + "</text></answer>\n";
    }
    out += "  </question>\n";
}

void xml_finish(std::string& out) { out += "</quiz>\n"; }

}  // namespace qzb
