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

// The key text for a name of the replay script ("Enter", "F5", "Up", ...), or nothing.
std::optional<std::string> from_name(std::string_view name);

}  // namespace screen::keys
