#pragma once
// Code page 866 and UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// What a conversion makes of the control codes 0 to 31 and 127.
enum class Controls {
    AsGlyphs,  // the symbols the font draws for them (4 is ♦, 16 ►, 17 ◄, 23 ↨, 25 ↓; code 0 a
               // blank): what the screen shows
    AsCodes,   // the control characters themselves (U+0000 to U+001F, U+007F): text as data, whose
               // bytes survive a trip through UTF-8 and back
};

// The character a code page 866 code stands for; the codes from 128 up are the same either way.
char32_t cp866_to_unicode(std::uint8_t code, Controls controls);
// As the font draws it: cp866_to_unicode(code, Controls::AsGlyphs).
char32_t cp866_to_unicode(std::uint8_t code);
// The code page 866 code of a character, or nothing where the code page lacks it. Control
// characters map to themselves; the symbols the font draws for them map to their codes only
// AsGlyphs (a key typed as ♦ is code 4), and are not in the code page AsCodes.
std::optional<std::uint8_t> unicode_to_cp866(char32_t ch, Controls controls);
std::optional<std::uint8_t> unicode_to_cp866(char32_t ch);  // AsGlyphs

std::string cp866_to_utf8(std::string_view text, Controls controls);
// Nothing when the text is not valid UTF-8 or holds a character code page 866 lacks.
std::optional<std::string> utf8_to_cp866(std::string_view text);
void append_utf8(std::string& out, char32_t ch);
// Decodes one UTF-8 character at `pos`, advancing it; nothing on a malformed sequence.
std::optional<char32_t> next_utf8(std::string_view text, std::size_t& pos);

}  // namespace text
