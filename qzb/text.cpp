#include "qzb/text.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "text/messages.h"

namespace qzb {

using text::N_;
namespace {

// 0x80 to 0xBF; 0xC0 to 0xFF are А to я in order. 0 marks the unused 0x98.
constexpr std::array<char16_t, 64> cp1251_high = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Lower case for the letters code page 866 holds; ё folded into е.
char32_t fold(char32_t ch) {
    if (ch >= 'A' && ch <= 'Z') return ch + 32;
    if (ch >= 0x0410 && ch <= 0x042F) ch += 0x20;
    else if (ch >= 0x0400 && ch <= 0x040F) ch += 0x50;
    if (ch == 0x0451) return 0x0435;
    return ch;
}

bool is_digit(char32_t ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

std::optional<char32_t> cp1251_char(unsigned char code) {
    if (code < 0x80) return char32_t{code};
    if (code >= 0xC0) return char32_t{0x0410u + (code - 0xC0u)};
    char16_t ch = cp1251_high[code - 0x80u];
    if (ch == 0) return std::nullopt;
    return char32_t{ch};
}

std::string to_utf8(std::u32string_view text) {
    std::string out;
    for (char32_t ch : text) append_utf8(out, ch);
    return out;
}

std::string describe_char(char32_t ch) {
    static const char* const names[] = {"NUL", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        N_("bell"), N_("backspace"), N_("tab"), N_("line feed"), nullptr,
                                        N_("form feed"), N_("carriage return")};
    if (ch < 32 || ch == 127) {
        const char* name = ch < 14 ? names[ch] : (ch == 26 ? "Ctrl-Z" : (ch == 27 ? "Esc" : nullptr));
        const auto code = static_cast<unsigned>(ch);
        return name ? text::format(text::tr("code %u (%s)"), code, text::tr(name)) : text::format(text::tr("code %u"), code);
    }
    std::string out = "\"";
    append_utf8(out, ch);
    out += "\"";
    if (ch >= 0x80) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " (U+%04X)", static_cast<unsigned>(ch));
        out += buf;
    }
    return out;
}

bool is_cyrillic_letter(char32_t ch) { return ch >= 0x0400 && ch <= 0x045F; }
bool is_latin_letter(char32_t ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

char32_t cyrillic_look_alike(char32_t latin) {
    switch (latin) {
        case 'A': return 0x0410; case 'B': return 0x0412; case 'C': return 0x0421;
        case 'E': return 0x0415; case 'H': return 0x041D; case 'K': return 0x041A;
        case 'M': return 0x041C; case 'O': return 0x041E; case 'P': return 0x0420;
        case 'T': return 0x0422; case 'X': return 0x0425; case 'Y': return 0x0423;
        case 'a': return 0x0430; case 'c': return 0x0441; case 'e': return 0x0435;
        case 'o': return 0x043E; case 'p': return 0x0440; case 'x': return 0x0445;
        case 'y': return 0x0443;
        default: return 0;
    }
}

std::u32string question_key(std::string_view cp866) {
    std::u32string key;
    for (char c : cp866) {
        char32_t ch = fold(cp866_char(static_cast<unsigned char>(c)));
        if (is_digit(ch) || is_latin_letter(ch) || is_cyrillic_letter(ch)) key.push_back(ch);
    }
    return key;
}

std::u32string answer_key(std::string_view cp866) {
    std::u32string key;
    bool gap = false;  // other characters were skipped since the last kept one
    for (char c : cp866) {
        char32_t ch = fold(cp866_char(static_cast<unsigned char>(c)));
        if (!(is_digit(ch) || is_latin_letter(ch) || is_cyrillic_letter(ch))) {
            gap = true;
            continue;
        }
        if (gap && is_digit(ch) && !key.empty() && is_digit(key.back())) key.push_back('.');
        gap = false;
        key.push_back(ch);
    }
    return key;
}

std::vector<std::uint32_t> word_stems(std::string_view cp866) {
    std::vector<std::uint32_t> stems;
    constexpr std::size_t stem_letters = 5;
    std::uint32_t hash = 2166136261u;  // FNV-1a of the stem so far
    std::size_t length = 0;
    bool letters = false;
    auto close = [&] {
        if (length > 1 || (length == 1 && !letters)) stems.push_back(hash);
        hash = 2166136261u;
        length = 0;
        letters = false;
    };
    for (char c : cp866) {
        const char32_t ch = fold(cp866_char(static_cast<unsigned char>(c)));
        const bool letter = is_latin_letter(ch) || is_cyrillic_letter(ch);
        if (!letter && !is_digit(ch)) {
            close();
            continue;
        }
        if (length > 0 && letter != letters) close();  // "5км" is a number and a word
        letters = letter;
        if (!letter || length < stem_letters) hash = (hash ^ static_cast<std::uint32_t>(ch)) * 16777619u;
        ++length;
    }
    close();
    std::sort(stems.begin(), stems.end());
    stems.erase(std::unique(stems.begin(), stems.end()), stems.end());
    return stems;
}

std::optional<Number> number_of(std::string_view cp866) {
    std::size_t i = 0;
    const std::size_t n = cp866.size();
    auto digit = [&](std::size_t k) { return k < n && cp866[k] >= '0' && cp866[k] <= '9'; };
    while (i < n && cp866[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (cp866[i] == '-' || cp866[i] == '+')) negative = cp866[i++] == '-';
    if (!digit(i)) return std::nullopt;
    double value = 0;
    std::size_t group = 0;  // digits since the start or the last blank between groups
    for (;;) {
        if (digit(i)) {
            value = value * 10 + (cp866[i++] - '0');
            ++group;
        } else if (cp866.substr(i, 1) == " " && digit(i + 1) && digit(i + 2) && digit(i + 3) && !digit(i + 4) &&
                   group <= 3) {
            ++i;  // "1 000 000"
            group = 0;
        } else {
            break;
        }
    }
    if (i + 1 < n && (cp866[i] == ',' || cp866[i] == '.') && digit(i + 1)) {
        ++i;
        for (double scale = 0.1; digit(i); scale /= 10) value += scale * (cp866[i++] - '0');
    }
    Number number;
    number.value = negative ? -value : value;
    for (; i < n; ++i) {
        if (digit(i)) return std::nullopt;
        const char32_t ch = fold(cp866_char(static_cast<unsigned char>(cp866[i])));
        if (ch != ' ' || !number.unit.empty()) number.unit.push_back(ch);
    }
    while (!number.unit.empty() && number.unit.back() == ' ') number.unit.pop_back();
    return number;
}

std::string codes_shown(std::string_view cp866) {
    std::string out;
    for (char c : cp866) {
        auto code = static_cast<unsigned char>(c);
        if (code == '\t') out += "\\t";
        else if (code == '\r') out += "\\r";
        else if (code == '\n') out += "\\n";
        else if (code < 32 || code == 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(code));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

std::string readable(std::string_view cp866) {
    std::string out;
    for (char c : codes_shown(cp866)) append_utf8(out, cp866_char(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace qzb
