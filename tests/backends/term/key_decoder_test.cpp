#include "backends/term/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keys.h"

namespace {

using screen::keys::extended;
using screen::keys::function_key;
using screen::term::KeyDecoder;

std::vector<std::string> keys_of(KeyDecoder& d) {
    std::vector<std::string> out;
    while (d.has_key()) out.push_back(d.take_key());
    return out;
}

// All the keys of `bytes`, fed at once or byte by byte, with the pending bytes expired
// at the end (as when no more come in time).
std::vector<std::string> decode(std::string_view bytes, bool byte_by_byte) {
    KeyDecoder d;
    std::vector<std::string> out;
    if (byte_by_byte) {
        for (char c : bytes) {
            d.feed(std::string_view(&c, 1));
            for (auto& k : keys_of(d)) out.push_back(k);
        }
    } else {
        d.feed(bytes);
    }
    d.expire();
    for (auto& k : keys_of(d)) out.push_back(k);
    return out;
}

struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> keys;
};

std::string printable(const std::vector<std::string>& keys) {
    std::string out;
    for (const auto& k : keys) {
        out += '[';
        for (unsigned char c : k) out += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\" + std::to_string(c);
        out += ']';
    }
    return out;
}

TEST(KeyDecoder, SequencesOfTheCommonTerminals) {
    const std::vector<Case> cases = {
        {"letters and digits", "aZ5", {"a", "Z", "5"}},
        {"Enter as CR", "\r", {"\r"}},
        {"Enter as LF", "\n", {"\r"}},
        {"Enter as CR LF is one Enter", "\r\n", {"\r"}},
        {"two Enters", "\r\r", {"\r", "\r"}},
        {"Backspace as DEL", "\x7f", {"\b"}},
        {"Backspace as BS", "\x08", {"\b"}},
        {"Tab", "\t", {"\t"}},
        {"Ctrl+C is delivered for the back end", "\x03", {"\x03"}},
        {"code 0 is dropped", std::string("\0a", 2), {"a"}},
        {"lone Esc", "\x1b", {"\x1b"}},
        {"Esc Esc", "\x1b\x1b", {"\x1b", "\x1b"}},
        {"Esc then a letter", "\x1b" "a", {"\x1b", "a"}},
        {"Esc then an arrow", "\x1b\x1b[A", {"\x1b", extended('H')}},
        {"arrows, normal mode", "\x1b[A\x1b[B\x1b[D\x1b[C", {extended('H'), extended('P'), extended('K'), extended('M')}},
        {"arrows, application mode", "\x1bOA\x1bOB\x1bOD\x1bOC", {extended('H'), extended('P'), extended('K'), extended('M')}},
        {"Ctrl+Up is Up", "\x1b[1;5A", {extended('H')}},
        {"Home End, xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {extended('G'), extended('O'), extended('G'), extended('O')}},
        {"Home End, VT220", "\x1b[1~\x1b[4~", {extended('G'), extended('O')}},
        {"Home End, rxvt", "\x1b[7~\x1b[8~", {extended('G'), extended('O')}},
        {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {extended('R'), extended('S'), extended('I'), extended('Q')}},
        {"F1-F4, xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {function_key(1), function_key(2), function_key(3), function_key(4)}},
        {"F1-F4, VT220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {function_key(1), function_key(2), function_key(3), function_key(4)}},
        {"Shift+F1, xterm", "\x1b[1;2P", {function_key(1)}},
        {"F1-F5, linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
         {function_key(1), function_key(2), function_key(3), function_key(4), function_key(5)}},
        {"F5-F12", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
         {function_key(5), function_key(6), function_key(7), function_key(8), function_key(9), function_key(10),
          function_key(11), function_key(12)}},
        {"F12 with Ctrl", "\x1b[24;5~", {function_key(12)}},
        {"keypad, application mode", "\x1bOM\x1bOp\x1bOy\x1bOk", {"\r", "0", "9", "+"}},
        {"unknown sequences are dropped", "\x1b[200~\x1b[Z\x1b[?1;2c\x1b[1$yq", {"q"}},
        {"a sequence broken off by a control byte", "\x1b[1\x03", {"\x03"}},
        {"Russian letters as code page 866", "фЖЁё", {"\xE4", "\x86", "\xF0", "\xF1"}},
        {"box drawing and symbols typed", "░№", {"\xB0", "\xFC"}},
        {"characters the code page lacks are dropped", "€a😀", {"a"}},
        {"symbols sharing a control key's code are dropped", "◘♥→", {}},
        {"broken UTF-8 is dropped", "\xD0" "a\x80\xFF" "b", {"a", "b"}},
        {"overlong UTF-8 is dropped", "\xC0\xAF" "c", {"c"}},
        {"UTF-8 cut short at the end is dropped", "a\xD1", {"a"}},
        {"Esc [ cut short is Esc and [", "\x1b[", {"\x1b", "["}},
        {"Esc O cut short is Esc and O", "\x1bO", {"\x1b", "O"}},
        {"a longer sequence cut short is dropped", "\x1b[1;", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printable(decode(c.bytes, false)), printable(c.keys)) << c.what << " (at once)";
        EXPECT_EQ(printable(decode(c.bytes, true)), printable(c.keys)) << c.what << " (byte by byte)";
    }
}

TEST(KeyDecoder, WaitsForTheRestOfASplitSequence) {
    KeyDecoder d;
    d.feed("\x1b");
    EXPECT_TRUE(d.waiting());
    EXPECT_FALSE(d.has_key());
    d.feed("[1");
    EXPECT_TRUE(d.waiting());
    d.feed("5~x");
    EXPECT_FALSE(d.waiting());
    EXPECT_EQ(keys_of(d), (std::vector<std::string>{function_key(5), "x"}));

    d.feed("\xD0");  // the first half of "Ж"
    EXPECT_TRUE(d.waiting());
    d.feed("\x96");
    EXPECT_EQ(keys_of(d), std::vector<std::string>{"\x86"});
    EXPECT_FALSE(d.waiting());
}

TEST(KeyDecoder, LoneEscIsDeliveredOnlyWhenItExpires) {
    KeyDecoder d;
    d.feed("a\x1b");
    EXPECT_EQ(keys_of(d), std::vector<std::string>{"a"});
    EXPECT_TRUE(d.waiting());
    d.expire();
    EXPECT_EQ(keys_of(d), std::vector<std::string>{"\x1b"});
    EXPECT_FALSE(d.waiting());
    // Esc typed after the expiry starts afresh.
    d.feed("\x1b[B");
    EXPECT_EQ(keys_of(d), std::vector<std::string>{extended('P')});
}

TEST(KeyDecoder, LineFeedAfterCarriageReturnAcrossReads) {
    KeyDecoder d;
    d.feed("\r");
    d.feed("\n");
    d.feed("\n");
    EXPECT_EQ(keys_of(d), (std::vector<std::string>{"\r", "\r"}));
}

TEST(KeyDecoder, EndlessParametersAreNoise) {
    KeyDecoder d;
    d.feed("\x1b[" + std::string(100, '1'));
    EXPECT_FALSE(d.waiting());
    d.feed("z");
    EXPECT_EQ(keys_of(d), std::vector<std::string>{"z"});
}

}  // namespace
