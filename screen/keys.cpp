#include "screen/keys.h"

#include <array>
#include <utility>

#include "text/cp866.h"

namespace screen::keys {

std::string function_key(int n) {
    if (n >= 1 && n <= 10) return extended(static_cast<unsigned char>(58 + n));
    if (n == 11) return extended(133);
    if (n == 12) return extended(134);
    return {};
}

std::string command_key(const KeyPress& press) {
    const std::string& key = press.text;
    if (key.size() != 1) return key;
    auto code = static_cast<unsigned char>(key[0]);
    // Upper case by Caps Lock alone counts as lower case; with Shift it stays upper case.
    if (press.caps_lock) {
        if (code >= 'A' && code <= 'Z') code = static_cast<unsigned char>(code - 'A' + 'a');
        if (code >= 0x80 && code <= 0x8F) code = static_cast<unsigned char>(code + 0x20);  // А..П
        if (code >= 0x90 && code <= 0x9F) code = static_cast<unsigned char>(code + 0x50);  // Р..Я
        if (code >= 0xF0 && code <= 0xF7 && code % 2 == 0) ++code;                          // Ё Є Ї Ў
    }
    if (code >= 'a' && code <= 'z') return std::string(1, static_cast<char>(code));
    // The lower-case letters of code page 866 besides the Latin ones: а..п, р..я, ё є ї ў.
    const bool lower_russian = (code >= 0xA0 && code <= 0xAF) || (code >= 0xE0 && code <= 0xEF) ||
                               (code >= 0xF0 && code <= 0xF7 && code % 2 == 1);
    if (press.position) {
        if (lower_russian && *press.position >= 'a' && *press.position <= 'z') return std::string(1, *press.position);
        return key;
    }
    // Latin letters on the keys of а..п (0xA0..0xAF) and р..я (0xE0..0xEF); 0 where the key
    // carries no letter.
    static constexpr char first_half[16] = {'f', 0, 'd', 'u', 'l', 't', 0, 'p', 'b', 'q', 'r', 'k', 'v', 'y', 'j', 'g'};
    static constexpr char second_half[16] = {'h', 'c', 'n', 'e', 'a', 0, 'w', 'x', 'i', 'o', 0, 's', 'm', 0, 0, 'z'};
    char latin = 0;
    if (code >= 0xA0 && code <= 0xAF) latin = first_half[code - 0xA0];
    if (code >= 0xE0 && code <= 0xEF) latin = second_half[code - 0xE0];
    if (latin) return std::string(1, latin);
    return key;
}

std::optional<std::string> from_name(std::string_view name) {
    static const std::array<std::pair<std::string_view, const std::string*>, 15> named = {{
        {"Enter", &enter}, {"Esc", &esc}, {"Backspace", &backspace}, {"Tab", &tab},
        {"Up", &up}, {"Down", &down}, {"Left", &left}, {"Right", &right},
        {"Home", &home}, {"End", &end}, {"PgUp", &page_up}, {"PgDn", &page_down},
        {"Ins", &insert}, {"Del", &del}, {"Esc", &esc},
    }};
    for (const auto& [n, key] : named)
        if (n == name) return *key;
    if (name == "Space") return std::string(" ");
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int n = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        auto key = function_key(n);
        if (!key.empty()) return key;
        return std::nullopt;
    }
    // A single character, given in UTF-8.
    std::size_t pos = 0;
    auto ch = text::next_utf8(name, pos);
    if (!ch || pos != name.size()) return std::nullopt;
    auto code = text::unicode_to_cp866(*ch);
    if (!code) return std::nullopt;
    return std::string(1, static_cast<char>(*code));
}

}  // namespace screen::keys
