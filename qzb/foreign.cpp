#include "qzb/foreign.h"

#include <algorithm>
#include <array>

#include "qzb/check.h"
#include "qzb/text.h"
#include "text/messages.h"

namespace qzb {

using text::tr;
using text::trn;
namespace {

bool space(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0; }

char32_t fold(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    return c;
}

struct Entity {
    std::u32string_view name;
    char32_t ch;
};
constexpr std::array<Entity, 26> entities = {{
    {U"amp", '&'},        {U"lt", '<'},          {U"gt", '>'},          {U"quot", '"'},
    {U"apos", '\''},      {U"nbsp", 0xA0},       {U"laquo", 0xAB},      {U"raquo", 0xBB},
    {U"mdash", 0x2014},   {U"ndash", 0x2013},    {U"hellip", 0x2026},   {U"ldquo", 0x201C},
    {U"rdquo", 0x201D},   {U"bdquo", 0x201E},    {U"lsquo", 0x2018},    {U"rsquo", 0x2019},
    {U"deg", 0xB0},       {U"shy", 0xAD},        {U"eacute", 0xE9},     {U"uuml", 0xFC},
    {U"ouml", 0xF6},      {U"auml", 0xE4},       {U"times", 0xD7},      {U"middot", 0xB7},
    {U"copy", 0xA9},      {U"minus", 0x2212},
}};

}  // namespace

SourceText placed_text(std::u32string_view chars, Pos at) {
    SourceText out;
    out.start = at;
    out.chars = chars;
    out.at.assign(chars.size(), at);
    return out;
}

std::u32string decode_entities(std::u32string_view html) {
    std::u32string out;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] != '&') {
            out.push_back(html[i]);
            continue;
        }
        const std::size_t semi = html.find(';', i);
        if (semi == std::u32string_view::npos || semi - i > 10) {
            out.push_back('&');
            continue;
        }
        const std::u32string_view name = html.substr(i + 1, semi - i - 1);
        std::optional<char32_t> ch;
        if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            char32_t v = 0;
            bool ok = name.size() > (hex ? 2u : 1u);
            for (std::size_t k = hex ? 2 : 1; k < name.size() && ok; ++k) {
                const char32_t d = name[k];
                int digit = (d >= '0' && d <= '9') ? int(d - '0')
                            : hex && (d >= 'a' && d <= 'f') ? int(d - 'a' + 10)
                            : hex && (d >= 'A' && d <= 'F') ? int(d - 'A' + 10)
                                                            : -1;
                if (digit < 0 || v > 0x10FFFF) ok = false;
                else v = v * (hex ? 16 : 10) + static_cast<char32_t>(digit);
            }
            if (ok && v > 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) ch = v;
        } else {
            for (const Entity& e : entities) {
                if (e.name == name) ch = e.ch;
            }
        }
        if (!ch) {
            out.push_back('&');
            continue;
        }
        out.push_back(*ch);
        i = semi;
    }
    return out;
}

std::u32string collapse_blanks(std::u32string_view text) {
    std::u32string out;
    for (char32_t c : text) {
        if (space(c) && c != 0xA0) {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

HtmlText html_text(std::u32string_view html) {
    HtmlText out;
    std::u32string text;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] != '<') {
            text.push_back(html[i]);
            continue;
        }
        const std::size_t close = html.find('>', i);
        if (close == std::u32string_view::npos) {
            text.push_back('<');
            continue;
        }
        std::u32string name;
        for (std::size_t k = i + 1; k < close && name.size() < 10; ++k) {
            const char32_t c = fold(html[k]);
            if (c == '/' && name.empty()) continue;
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) break;
            name.push_back(c);
        }
        if (name == U"img" || name == U"audio" || name == U"video" || name == U"object" || name == U"embed" ||
            name == U"iframe" || name == U"source" || name == U"svg")
            out.media = true;
        if (name == U"br" || name == U"p" || name == U"div" || name == U"li" || name == U"tr" || name == U"td")
            text.push_back(' ');
        i = close;
    }
    if (text.find(U"@@PLUGINFILE@@") != std::u32string::npos) out.media = true;
    out.text = collapse_blanks(decode_entities(text));
    return out;
}

SourceRecord question_record(const SourceText& question, const std::vector<SourceText>& answers, std::size_t right,
                             Pos at, std::optional<int> round) {
    SourceRecord record;
    record.start = at;
    record.round = round;
    record.round_at = at;
    record.fields[0] = question;
    for (std::size_t a = 0; a < 4 && a < answers.size(); ++a) record.fields[1 + a] = answers[a];
    record.fields[5] = placed_text(std::u32string(1, static_cast<char32_t>('a' + right)), at);
    return record;
}

std::optional<int> round_of_category(std::u32string_view name) {
    const std::size_t slash = name.find_last_of('/');
    std::u32string last;
    for (char32_t c : name.substr(slash == std::u32string_view::npos ? 0 : slash + 1)) last.push_back(fold(c));
    last = collapse_blanks(last);
    if (last == U"easy") return 1;
    if (last == U"medium") return 2;
    if (last == U"hard") return 3;
    for (std::u32string_view word : {std::u32string_view(U"round"), std::u32string_view(U"раунд"), std::u32string_view(U"тур")}) {
        if (!last.starts_with(word)) continue;
        std::u32string_view rest = std::u32string_view(last).substr(word.size());
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '_' || rest.front() == '-')) rest.remove_prefix(1);
        if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '3') return static_cast<int>(rest[0] - '0');
    }
    return std::nullopt;
}

std::string answers_unfit(std::size_t answers) {
    return text::format(trn("this question has %zu answer, and a question of zorvo has four",
                            "this question has %zu answers, and a question of zorvo has four", answers),
                        answers);
}

std::string right_unfit(std::size_t right) {
    if (right == 0) return tr("this question has no right answer, and a question of zorvo has one");
    return text::format(trn("this question has %zu right answer, and a question of zorvo has one",
                            "this question has %zu right answers, and a question of zorvo has one", right),
                        right);
}

bool too_long(const SourceRecord& record, std::vector<Problem>& unfit) {
    bool fits = true;
    for (std::size_t f = 0; f < 5; ++f) {
        const std::size_t length = record.fields[f].chars.size();
        if (length <= editor_limits[f]) continue;
        unfit.push_back(Problem{record.fields[f].start,
                                text::format(tr("the %s is %zu characters long, and the editor takes %zu"),
                                             tr(field_name(f)), length, editor_limits[f])});
        fits = false;
    }
    return !fits;
}

void sort_out_too_long(ForeignRead& read) {
    std::vector<SourceRecord> kept;
    for (SourceRecord& record : read.parsed.records) {
        if (!too_long(record, read.unfit)) kept.push_back(std::move(record));
    }
    read.parsed.records = std::move(kept);
    std::stable_sort(read.unfit.begin(), read.unfit.end(), [](const Problem& a, const Problem& b) {
        return std::pair(a.pos.line, a.pos.column) < std::pair(b.pos.line, b.pos.column);
    });
}

}  // namespace qzb
