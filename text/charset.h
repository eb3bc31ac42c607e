#pragma once
// The terminal's character set, as the locale names it. The screen is composed in UTF-8;
// a terminal of a single-byte character set (KOI8-R, CP866, ...) gets each character in
// its own byte, and its typed bytes are read back as UTF-8. A character of the screen that
// the set lacks is shown as a near ASCII stand-in (box lines as + - |, the markers ► ◄ as
// > <); "?" stands only for a character the screen cannot hold.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "text/result.h"

namespace text {

// Why a character set will not do for the screen.
struct CharsetError {
    enum class Kind {
        Unknown,             // iconv does not know the set
        NoRussianLetters,    // the set lacks letters of the Russian alphabet
        LocaleNotInstalled,  // the environment names a locale the system does not have
    };
    Kind kind;
    std::string codeset;   // Unknown, NoRussianLetters: the set as it was named
    std::string locale;    // LocaleNotInstalled: the locale named
    std::string variable;  // ... and the variable that names it (LC_ALL, LC_CTYPE, LANG)
};

// The error in words, for a message: "the character set X is unknown".
std::string describe(const CharsetError& error);

class Charset {
public:
    // The character set `codeset` (as nl_langinfo(CODESET) names it): UTF-8, or a single-byte
    // set that has the Russian alphabet.
    static Result<Charset, CharsetError> named(const std::string& codeset);
    // The character set of the environment's locale (LC_ALL, LC_CTYPE, LANG).
    static Result<Charset, CharsetError> of_locale();

    bool is_utf8() const { return utf8_; }
    const std::string& name() const { return name_; }

    // UTF-8 text (with ASCII escape sequences) as the terminal's bytes.
    std::string encode(std::string_view utf8) const;
    // The terminal's bytes as UTF-8.
    std::string decode(std::string_view bytes) const;

private:
    Charset() = default;

    std::string name_;
    bool utf8_ = true;
    std::array<std::string, 128> high_;           // byte 128 + i as UTF-8 (empty: none)
    std::unordered_map<char32_t, char> to_byte_;  // code point -> byte, for bytes >= 128
};

}  // namespace text
