#include "screen/keys.h"

#include <array>
#include <utility>

#include "screen/cp866.h"

namespace screen::keys {

std::string function_key(int n) {
    if (n >= 1 && n <= 10) return extended(static_cast<unsigned char>(58 + n));
    if (n == 11) return extended(133);
    if (n == 12) return extended(134);
    return {};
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
    auto ch = next_utf8(name, pos);
    if (!ch || pos != name.size()) return std::nullopt;
    auto code = unicode_to_cp866(*ch);
    if (!code) return std::nullopt;
    return std::string(1, static_cast<char>(*code));
}

}  // namespace screen::keys
