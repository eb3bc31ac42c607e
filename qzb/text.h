#pragma once
// Characters: code page 866 (the bases), Windows-1251 and UTF-8 (the files people edit), and the
// text keys the checks compare by.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>

#include "text/cp866.h"

namespace qzb {

// A base's texts are data: their control codes stand for themselves (text::Controls::AsCodes),
// so a base's bytes survive a trip through UTF-8 unchanged.
inline char32_t cp866_char(unsigned char code) { return text::cp866_to_unicode(code, text::Controls::AsCodes); }
// The code of a character in code page 866 as data, or nothing where the code page lacks it.
inline std::optional<unsigned char> cp866_code(char32_t ch) {
    return text::unicode_to_cp866(ch, text::Controls::AsCodes);
}

// The character of a Windows-1251 code; nothing for 0x98, which the code page leaves unused.
std::optional<char32_t> cp1251_char(unsigned char code);

using text::append_utf8;
std::string to_utf8(std::u32string_view text);
using text::next_utf8;

// How a character is shown in a message: itself in double quotes, with its code point for those
// that are hard to see ("—" (U+2014), code 9 (tab)).
std::string describe_char(char32_t ch);

// The question key: lower case, ё as е, letters and digits only (no blanks, no punctuation).
std::u32string question_key(std::string_view cp866);
// The answer key: as the question key, except that a run of other characters between two digits
// stays as one separator, so "1,5" and "1.5" are the same answer and "15" is another.
std::u32string answer_key(std::string_view cp866);

// The word stems of a question for telling near-duplicates: its words (runs of letters and
// digits) folded as in the question key, the one-letter words left out (в, и, к, у...), each
// word of letters cut to its first 5 letters (so that endings do not count), numbers whole;
// as 32-bit hashes, sorted, each once.
std::vector<std::uint32_t> word_stems(std::string_view cp866);

// A number written as an answer: an optional sign, digits (groups of three may stand apart by
// a blank), an optional decimal part after "," or ".", and after it an optional unit without
// digits ("1 000 км", "-273,15 °C", "45%"). The unit comes back folded to lower case.
struct Number {
    double value = 0;
    std::u32string unit;
};
std::optional<Number> number_of(std::string_view cp866);

bool is_cyrillic_letter(char32_t ch);
bool is_latin_letter(char32_t ch);
// The Cyrillic letter a Latin one is easily taken for, or 0 where there is none.
char32_t cyrillic_look_alike(char32_t latin);

// A code page 866 text for reading in a UTF-8 terminal: control codes as \t, \r, \n or \xNN.
std::string readable(std::string_view cp866);
// The same in code page 866: only the control codes written out.
std::string codes_shown(std::string_view cp866);

}  // namespace qzb
