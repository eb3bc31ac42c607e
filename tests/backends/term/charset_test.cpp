// The terminal's character set: Russian shown and typed in UTF-8, KOI8-R and CP866, and a
// set without Cyrillic refused with its reason.
#include "text/charset.h"
#include "text/cp866.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using text::Charset;

struct SetCase {
    const char* codeset;
    std::string russian;  // "Привет, ёж!" in the set's bytes
};

class Charsets : public testing::TestWithParam<SetCase> {};

TEST_P(Charsets, RussianGoesOutAndComesBackAsTyped) {
    const auto set = Charset::named(GetParam().codeset);
    ASSERT_TRUE(set) << text::describe(set.error());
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
    const auto koi8 = Charset::named("KOI8-R");
    ASSERT_TRUE(koi8) << text::describe(koi8.error());
    // KOI8-R has the double lines and the blocks: one byte each.
    EXPECT_EQ(koi8->encode("╔═╗█"), "\xa5\xa0\xa8\x8d");
    // Braille and symbols it lacks become ASCII stand-ins, never raw UTF-8; the menus'
    // markers point as they did.
    EXPECT_EQ(koi8->encode("⣿♦►◄"), ".*><");
    const auto cyrillic_only = Charset::named("ISO-8859-5");
    ASSERT_TRUE(cyrillic_only) << text::describe(cyrillic_only.error());
    EXPECT_EQ(cyrillic_only->encode("╔═╗│"), "+-+|");
}

TEST(Charsets, EveryCharacterOfTheScreenIsOneByteAndNoneAQuestionMark) {
    for (const char* codeset : {"KOI8-R", "ISO-8859-5", "CP1251"}) {
        const auto set = Charset::named(codeset);
        ASSERT_TRUE(set) << text::describe(set.error());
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
    using Kind = text::CharsetError::Kind;
    const struct {
        const char* codeset;
        Kind kind;
    } cases[] = {{"ANSI_X3.4-1968", Kind::NoRussianLetters}, {"ISO-8859-1", Kind::NoRussianLetters},
                 {"no-such-set", Kind::Unknown}};
    for (const auto& c : cases) {
        const auto set = Charset::named(c.codeset);
        ASSERT_FALSE(set) << c.codeset;
        EXPECT_EQ(set.error().kind, c.kind) << c.codeset;
        EXPECT_EQ(set.error().codeset, c.codeset);
        EXPECT_NE(text::describe(set.error()).find(c.codeset), std::string::npos);
    }
}

// A locale that is named but not installed is reported as such, not as the C locale's ASCII
// that the C library falls back to.
TEST(Charsets, ALocaleThatIsNotInstalledIsNamed) {
    struct Env {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        const char* named;  // the locale and the variable the message names
    };
    const Env cases[] = {
        {nullptr, nullptr, "xx_YY.UTF-8", "the locale xx_YY.UTF-8 (named by LANG) is not installed"},
        {nullptr, "zz_ZZ.KOI8-R", "C.UTF-8", "the locale zz_ZZ.KOI8-R (named by LC_CTYPE) is not installed"},
        {"xx_YY.UTF-8", "C.UTF-8", "C.UTF-8", "the locale xx_YY.UTF-8 (named by LC_ALL) is not installed"},
    };
    auto set = [](const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    };
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    for (const Env& c : cases) {
        set("LC_ALL", c.lc_all);
        set("LC_CTYPE", c.lc_ctype);
        set("LANG", c.lang);
        const auto refused = Charset::of_locale();
        EXPECT_FALSE(refused);
        if (refused) continue;  // the variables are put back below
        EXPECT_EQ(refused.error().kind, text::CharsetError::Kind::LocaleNotInstalled);
        const std::string why = text::describe(refused.error());
        EXPECT_EQ(why.rfind(c.named, 0), 0u) << why;
        EXPECT_NE(why.find("dpkg-reconfigure locales"), std::string::npos) << why;
        EXPECT_NE(why.find("locale-gen"), std::string::npos) << why;
    }
    // An installed locale whose set has no Russian letters keeps its own reason.
    set("LC_ALL", "C");
    const auto ascii = Charset::of_locale();
    ASSERT_FALSE(ascii);
    EXPECT_EQ(text::describe(ascii.error()).rfind("the character set ANSI_X3.4-1968 cannot show Russian letters", 0), 0u);
    set("LC_ALL", "C.UTF-8");
    const auto utf8 = Charset::of_locale();
    EXPECT_TRUE(utf8) << text::describe(utf8.error());
    for (const auto& [name, value] : saved) set(name, value ? value->c_str() : nullptr);
}

}  // namespace
