// The terminal's character set: Russian shown and typed in UTF-8, KOI8-R and CP866, and a
// set without Cyrillic refused with its reason.
#include "text/charset.h"
#include "text/cp866.h"

#include <gtest/gtest.h>

namespace {

using text::Charset;

struct SetCase {
    const char* codeset;
    std::string russian;  // "Привет, ёж!" in the set's bytes
};

class Charsets : public testing::TestWithParam<SetCase> {};

TEST_P(Charsets, RussianGoesOutAndComesBackAsTyped) {
    std::string why;
    const auto set = Charset::named(GetParam().codeset, why);
    ASSERT_TRUE(set) << why;
    EXPECT_EQ(set->encode("\x1b[1;1HПривет, ёж!"), "\x1b[1;1H" + GetParam().russian);
    EXPECT_EQ(set->decode(GetParam().russian), "Привет, ёж!");
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, Charsets,
    testing::Values(SetCase{"UTF-8", "Привет, ёж!"},
                    SetCase{"KOI8-R", "\xf0\xd2\xc9\xd7\xc5\xd4, \xa3\xd6!"},
                    SetCase{"CP866", "\x8f\xe0\xa8\xa2\xa5\xe2, \xf1\xa6!"}),
    [](const testing::TestParamInfo<SetCase>& param) {
        std::string name = param.param.codeset;
        std::erase(name, '-');
        return name;
    });

TEST(Charsets, BoxLinesTheSetHasAreKeptAndTheOthersStandIn) {
    std::string why;
    const auto koi8 = Charset::named("KOI8-R", why);
    ASSERT_TRUE(koi8) << why;
    // KOI8-R has the double lines and the blocks: one byte each.
    EXPECT_EQ(koi8->encode("╔═╗█"), "\xa5\xa0\xa8\x8d");
    // Braille and symbols it lacks become ASCII stand-ins, never raw UTF-8; the menus'
    // markers point as they did.
    EXPECT_EQ(koi8->encode("⣿♦►◄"), ".*><");
    const auto cyrillic_only = Charset::named("ISO-8859-5", why);
    ASSERT_TRUE(cyrillic_only) << why;
    EXPECT_EQ(cyrillic_only->encode("╔═╗│"), "+-+|");
}

TEST(Charsets, EveryCharacterOfTheScreenIsOneByteAndNoneAQuestionMark) {
    for (const char* codeset : {"KOI8-R", "ISO-8859-5", "CP1251"}) {
        std::string why;
        const auto set = Charset::named(codeset, why);
        ASSERT_TRUE(set) << why;
        for (int code = 1; code < 256; ++code) {
            if (code == '?') continue;
            std::string utf8;
            text::append_utf8(utf8, text::cp866_to_unicode(static_cast<std::uint8_t>(code), text::Controls::AsGlyphs));
            const std::string shown = set->encode(utf8);
            ASSERT_EQ(shown.size(), 1u) << codeset << " code " << code;
            EXPECT_NE(shown, "?") << codeset << " code " << code << " " << utf8;
        }
    }
}

TEST(Charsets, ASetWithoutRussianLettersIsRefusedWithItsReason) {
    for (const char* codeset : {"ANSI_X3.4-1968", "ISO-8859-1", "no-such-set"}) {
        std::string why;
        EXPECT_FALSE(Charset::named(codeset, why)) << codeset;
        EXPECT_NE(why.find(codeset), std::string::npos) << why;
    }
}

}  // namespace
