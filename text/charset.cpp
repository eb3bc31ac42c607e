#include "text/charset.h"

#include <clocale>
#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdlib>
#include <utility>


namespace text {
namespace {

bool is_utf8_name(std::string name) {
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return name == "UTF-8" || name == "UTF8";
}

// The code point of the UTF-8 character at `pos` (moved past it), or U+FFFD for a broken one.
char32_t next_code_point(std::string_view s, std::size_t& pos) {
    const auto b = static_cast<unsigned char>(s[pos]);
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (length == 0 || pos + static_cast<std::size_t>(length) > s.size()) {
        ++pos;
        return 0xFFFD;
    }
    char32_t cp = length == 1 ? b : b & (0x7F >> length);
    for (int i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]) & 0x3F);
    pos += static_cast<std::size_t>(length);
    return cp;
}

// What a character the set lacks is shown as: an ASCII character that looks near enough,
// for every character the screen can hold (code page 866 and the symbols the font draws
// for the control codes); "?" only for characters outside it.
char stand_in(char32_t cp) {
    switch (cp) {
        case U'─': case U'━': case U'═': case U'▬': case U'↔': return '-';
        case U'│': case U'┃': case U'║': case U'↕': case U'↨': return '|';
        case U'►': case U'→': return '>';
        case U'◄': case U'←': return '<';
        case U'▲': case U'↑': case U'⌂': return '^';
        case U'▼': case U'↓': case U'√': return 'v';
        case U'☺': case U'☻': case U'○': case U'◘': case U'◙': case U'♂': case U'♀': case U'°': return 'o';
        case U'♥': case U'♦': case U'♣': case U'♠': case U'•': case U'♪': case U'♫': case U'☼': case U'¤': return '*';
        case U'∙': case U'·': return '.';
        case U'‼': return '!';
        case U'¶': return 'P';
        case U'§': return 'S';
        case U'∟': return 'L';
        case U'№': return 'N';
        case U'■': return '#';
        case U'\u00A0': return ' ';
        case U'Ё': case U'Є': return 'E';
        case U'ё': case U'є': return 'e';
        case U'Ї': return 'I';
        case U'ї': return 'i';
        case U'Ў': return 'Y';
        case U'ў': return 'y';
        default: break;
    }
    if (cp >= 0x2500 && cp <= 0x257F) return '+';  // corners and crossings
    if (cp >= 0x2580 && cp <= 0x259F) return '#';  // blocks and shades
    if (cp >= 0x2800 && cp <= 0x28FF) return cp == 0x2800 ? ' ' : '.';  // braille dots
    return '?';
}

}  // namespace

std::string describe(const CharsetError& error) {
    switch (error.kind) {
        case CharsetError::Kind::Unknown: return "the character set " + error.codeset + " is unknown";
        case CharsetError::Kind::NoRussianLetters:
            return "the character set " + error.codeset + " cannot show Russian letters";
        case CharsetError::Kind::LocaleNotInstalled:
            return "the locale " + error.locale + " (named by " + error.variable +
                   ") is not installed: install it (on Debian, the package locales, then dpkg-reconfigure locales, "
                   "or uncomment " + error.locale +
                   " in /etc/locale.gen and run locale-gen), or use one that is installed (locale -a lists them; "
                   "C.UTF-8 always is)";
    }
    return "the character set " + error.codeset + " will not do";
}

Result<Charset, CharsetError> Charset::named(const std::string& codeset) {
    Charset set;
    set.name_ = codeset;
    if (is_utf8_name(codeset)) return set;
    set.utf8_ = false;
    iconv_t to_utf8 = iconv_open("UTF-8", codeset.c_str());
    if (to_utf8 == reinterpret_cast<iconv_t>(-1)) {
        return CharsetError{CharsetError::Kind::Unknown, codeset, {}, {}};
    }
    // Each byte from 128 up on its own: a single-byte set gives one character for it.
    for (int i = 0; i < 128; ++i) {
        char in = static_cast<char>(128 + i);
        char out[8];
        char* in_p = &in;
        char* out_p = out;
        std::size_t in_left = 1, out_left = sizeof out;
        iconv(to_utf8, nullptr, nullptr, nullptr, nullptr);
        if (iconv(to_utf8, &in_p, &in_left, &out_p, &out_left) != static_cast<std::size_t>(-1) && in_left == 0) {
            set.high_[static_cast<std::size_t>(i)] = std::string(out, static_cast<std::size_t>(out_p - out));
            std::size_t pos = 0;
            const std::string& utf8 = set.high_[static_cast<std::size_t>(i)];
            const char32_t cp = next_code_point(utf8, pos);
            if (pos == utf8.size()) set.to_byte_.emplace(cp, in);
        }
    }
    iconv_close(to_utf8);
    // The screen is Russian: every letter of the alphabet must be there.
    for (char32_t cp = U'А'; cp <= U'я'; ++cp) {
        if (!set.to_byte_.count(cp)) {
            return CharsetError{CharsetError::Kind::NoRussianLetters, codeset, {}, {}};
        }
    }
    return set;
}

// The locale the environment names for character types, as setlocale reads it, and the
// variable that names it; empty when none does (the C locale).
std::pair<std::string, std::string> named_locale() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return {value, variable};
    }
    return {};
}

Result<Charset, CharsetError> Charset::of_locale() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current ? current : "C";
    if (!std::setlocale(LC_CTYPE, "")) {
        // The C library falls back to the C locale, whose ASCII is not what was asked for.
        const auto [name, variable] = named_locale();
        return CharsetError{CharsetError::Kind::LocaleNotInstalled, {}, name, variable};
    }
    const std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, saved.c_str());
    return named(codeset);
}

std::string Charset::encode(std::string_view utf8) const {
    if (utf8_) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[pos]);
        if (b < 0x80) {
            out += utf8[pos++];
            continue;
        }
        const char32_t cp = next_code_point(utf8, pos);
        const auto it = to_byte_.find(cp);
        out += it != to_byte_.end() ? it->second : stand_in(cp);
    }
    return out;
}

std::string Charset::decode(std::string_view bytes) const {
    if (utf8_) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += high_[b - 128];  // a byte with no character is dropped
        }
    }
    return out;
}

}  // namespace text
