#pragma once
// The escapes of a JSON text, for the two JSON readers (qzb's own questions, the Open Trivia
// Database's): one rule for \" \\ \/ \b \f \n \r \t and \uXXXX with its surrogate pairs.
#include <optional>
#include <string>

#include "text/messages.h"

namespace qzb {

// Reads one escape with the cursor `c` just past its backslash (c.peek(k) looks k characters
// ahead, c.advance() moves one on), leaving it after the escape. The character it stands
// for, or nothing with the reason in `why`: where the cursor stands, or, with `whole` set
// (half of a surrogate pair), the escape as a whole.
template <typename Cursor>
std::optional<char32_t> read_json_escape(Cursor& c, std::string& why, bool& whole) {
    whole = false;
    auto hex4 = [&]() -> std::optional<char32_t> {
        char32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char32_t h = c.peek();
            const int d = (h >= '0' && h <= '9') ? int(h - '0')
                          : (h >= 'a' && h <= 'f') ? int(h - 'a' + 10)
                          : (h >= 'A' && h <= 'F') ? int(h - 'A' + 10)
                                                   : -1;
            if (d < 0) {
                why = text::tr("expected four hexadecimal digits after \\u");
                return std::nullopt;
            }
            v = v * 16 + static_cast<char32_t>(d);
            c.advance();
        }
        return v;
    };
    const char32_t e = c.peek();
    char32_t value = 0;
    switch (e) {
        case '"': value = '"'; break;
        case '\\': value = '\\'; break;
        case '/': value = '/'; break;
        case 'b': value = '\b'; break;
        case 'f': value = '\f'; break;
        case 'n': value = '\n'; break;
        case 'r': value = '\r'; break;
        case 't': value = '\t'; break;
        case 'u': {
            c.advance();
            const auto high = hex4();
            if (!high) return std::nullopt;
            if (*high >= 0xD800 && *high <= 0xDBFF && c.peek() == '\\' && c.peek(1) == 'u') {
                c.advance();
                c.advance();
                const auto low = hex4();
                if (!low) return std::nullopt;
                if (*low >= 0xDC00 && *low <= 0xDFFF) return 0x10000 + ((*high - 0xD800) << 10) + (*low - 0xDC00);
            } else if (*high < 0xD800 || *high > 0xDFFF) {
                return *high;
            }
            why = text::tr("a \\u escape holds half a character");
            whole = true;
            return std::nullopt;
        }
        default: why = text::tr("unknown escape in a JSON text"); return std::nullopt;
    }
    c.advance();
    return value;
}

}  // namespace qzb
