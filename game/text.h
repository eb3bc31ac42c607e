#pragma once
// The game's screen texts are written in the source as UTF-8 and printed as code page 866.
#include <stdexcept>
#include <string>
#include <string_view>

#include "screen/cp866.h"

namespace game::text {

// The code page 866 bytes of a UTF-8 text of the source. Every text of the game exists in
// the code page; a text that does not is a fault of the program, not of its input.
inline std::string cp(std::u8string_view utf8) {
    auto converted = screen::utf8_to_cp866(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
    if (!converted) throw std::logic_error("a screen text is missing from code page 866");
    return *converted;
}

// `count` copies of a one-character text (a box-drawing character, a blank).
inline std::string repeat(std::u8string_view utf8, int count) {
    const std::string one = cp(utf8);
    std::string out;
    for (int i = 0; i < count; ++i) out += one;
    return out;
}

inline std::string blanks(int count) { return std::string(static_cast<std::size_t>(count > 0 ? count : 0), ' '); }

}  // namespace game::text
