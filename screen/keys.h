#pragma once
// Key texts as poll_key delivers them: one code page 866 character, or for an extended
// key the character of code 0 followed by the scan code.
#include <optional>
#include <string>
#include <string_view>

namespace screen::keys {

inline const std::string enter = "\r";
inline const std::string esc = "\x1b";
inline const std::string backspace = "\b";
inline const std::string tab = "\t";

inline std::string extended(unsigned char scan) { return std::string(1, '\0') + static_cast<char>(scan); }
inline const std::string up = extended('H');
inline const std::string down = extended('P');
inline const std::string left = extended('K');
inline const std::string right = extended('M');
inline const std::string home = extended('G');
inline const std::string end = extended('O');
inline const std::string page_up = extended('I');
inline const std::string page_down = extended('Q');
inline const std::string insert = extended('R');
inline const std::string del = extended('S');
// F1..F10 are scan codes 59..68, F11 133, F12 134.
std::string function_key(int n);

inline bool is_extended(std::string_view key) { return key.size() == 2 && key[0] == '\0'; }

// A key text as the game's command letters read it. Under a Russian layout the key that
// carries Ф/A types "ф": a lower-case Russian letter (code page 866) becomes the Latin
// letter on the same key of the standard Russian layout (ф a, и b, с c, в d, ь m, й q,
// ц w, у e ...). Every other key text comes back unchanged, so upper case, Latin or
// Russian, stays upper case and is ignored like any key a screen does not list.
inline std::string command_key(std::string_view key) {
    // Latin letters on the keys of а..п (0xA0..0xAF) and р..я (0xE0..0xEF); 0 where the
    // key carries no letter.
    static constexpr char low[16] = {'f', 0, 'd', 'u', 'l', 't', 0, 'p', 'b', 'q', 'r', 'k', 'v', 'y', 'j', 'g'};
    static constexpr char high[16] = {'h', 'c', 'n', 'e', 'a', 0, 'w', 'x', 'i', 'o', 0, 's', 'm', 0, 0, 'z'};
    if (key.size() == 1) {
        const auto code = static_cast<unsigned char>(key[0]);
        char latin = 0;
        if (code >= 0xA0 && code <= 0xAF) latin = low[code - 0xA0];
        if (code >= 0xE0 && code <= 0xEF) latin = high[code - 0xE0];
        if (latin) return std::string(1, latin);
    }
    return std::string(key);
}

// The key text for a name of the replay script ("Enter", "F5", "Up", ...), or nothing.
std::optional<std::string> from_name(std::string_view name);

}  // namespace screen::keys
