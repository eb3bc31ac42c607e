#pragma once
// Code page 866 and UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace screen {

// The character a code page 866 code stands for, as the font draws it (codes 1 to 31 and
// 127 as their symbols: 4 is ♦, 16 ►, 17 ◄, 23 ↨, 25 ↓; code 0 as a blank).
char32_t cp866_to_unicode(std::uint8_t code);
// The code page 866 code of a character, or nothing where the code page lacks it.
// Control characters below 32 map to themselves.
std::optional<std::uint8_t> unicode_to_cp866(char32_t ch);

std::string cp866_to_utf8(std::string_view text);
// Nothing when the text is not valid UTF-8 or holds a character code page 866 lacks.
std::optional<std::string> utf8_to_cp866(std::string_view text);
void append_utf8(std::string& out, char32_t ch);
// Decodes one UTF-8 character at `pos`, advancing it; nothing on a malformed sequence.
std::optional<char32_t> next_utf8(std::string_view text, std::size_t& pos);

}  // namespace screen
