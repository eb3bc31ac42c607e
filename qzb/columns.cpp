#include "qzb/columns.h"

#include <array>
#include <string>

namespace qzb {
namespace {

char32_t fold(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c == 0x401) return 0x451;
    return c;
}

bool is_blank(char32_t c) { return c == ' ' || c == '\t' || c == 0xA0; }

std::u32string folded(std::u32string_view name) {
    std::size_t first = 0, last = name.size();
    while (first < last && is_blank(name[first])) ++first;
    while (last > first && is_blank(name[last - 1])) --last;
    std::u32string out;
    for (std::size_t i = first; i < last; ++i) {
        const char32_t c = fold(name[i]);
        if (is_blank(c) && !out.empty() && out.back() == ' ') continue;
        out.push_back(is_blank(c) ? U' ' : c);
    }
    return out;
}

struct Name {
    std::u32string_view name;
    std::size_t column;
    bool cyrillic_letter;
};

constexpr std::array<Name, 19> names = {{
    {U"question", 0, false},
    {U"вопрос", 0, false},
    {U"a", 1, false},
    {U"b", 2, false},
    {U"c", 3, false},
    {U"d", 4, false},
    {U"а", 1, true},
    {U"б", 2, true},
    {U"в", 3, true},
    {U"г", 4, true},
    {U"correct", 5, false},
    {U"ответ", 5, false},
    {U"верный", 5, false},
    {U"верный ответ", 5, false},
    {U"правильный ответ", 5, false},
    {U"topic", topic_column, false},
    {U"тема", topic_column, false},
    {U"round", round_column, false},
    {U"раунд", round_column, false},
}};

}  // namespace

std::optional<Header> header_of(const std::vector<std::u32string_view>& columns) {
    Header header;
    std::array<bool, 8> have{};
    std::size_t cyrillic = 0, latin = 0;
    for (std::u32string_view column : columns) {
        const std::u32string name = folded(column);
        std::optional<std::size_t> slot;
        if (name == U"тур") slot = round_column;
        for (const Name& n : names) {
            if (n.name != name) continue;
            slot = n.column;
            if (n.column >= 1 && n.column <= 4) ++(n.cyrillic_letter ? cyrillic : latin);
        }
        if (!slot || have[*slot]) return std::nullopt;
        have[*slot] = true;
        header.columns.push_back(*slot);
    }
    for (std::size_t f = 0; f < 6; ++f) {
        if (!have[f]) return std::nullopt;
    }
    header.cyrillic_letters = cyrillic == 4;
    header.has_round = have[round_column];
    return header;
}

char32_t latin_of_cyrillic_letter(char32_t letter) {
    switch (letter) {
        case U'а': return 'a';
        case U'б': return 'b';
        case U'в': return 'c';
        case U'г': return 'd';
        case U'А': return 'A';
        case U'Б': return 'B';
        case U'В': return 'C';
        case U'Г': return 'D';
        default: return letter;
    }
}

}  // namespace qzb
