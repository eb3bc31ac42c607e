#pragma once
#include "screen/cp866.h"
// Characters: code page 866 (the bases), Windows-1251 and UTF-8 (the files people edit), and the
// text keys the checks compare by.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qzb {

// Every code of code page 866 as the character it stands for in text: 0 to 127 as themselves
// (control codes included), 128 to 255 by the code page. A one-to-one mapping, so a base's bytes
// survive a trip through UTF-8 unchanged.
char32_t cp866_char(unsigned char code);
// The code of a character in code page 866, or nothing where the code page lacks it.
std::optional<unsigned char> cp866_code(char32_t ch);
std::string cp866_to_utf8(std::string_view bytes);

// The character of a Windows-1251 code; nothing for 0x98, which the code page leaves unused.
std::optional<char32_t> cp1251_char(unsigned char code);

using screen::append_utf8;
std::string to_utf8(std::u32string_view text);
using screen::next_utf8;

// How a character is shown in a message: itself in double quotes, with its code point for those
// that are hard to see ("—" (U+2014), code 9 (tab)).
std::string describe_char(char32_t ch);

// The question key: lower case, ё as е, letters and digits only (no blanks, no punctuation).
std::u32string question_key(std::string_view cp866);
// The answer key: as the question key, except that a run of other characters between two digits
// stays as one separator, so "1,5" and "1.5" are the same answer and "15" is another.
std::u32string answer_key(std::string_view cp866);

bool is_cyrillic_letter(char32_t ch);
bool is_latin_letter(char32_t ch);
// The Cyrillic letter a Latin one is easily taken for, or 0 where there is none.
char32_t cyrillic_look_alike(char32_t latin);

// A code page 866 text for reading in a UTF-8 terminal: control codes as \t, \r, \n or \xNN.
std::string readable(std::string_view cp866);

}  // namespace qzb
