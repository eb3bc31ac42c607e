// The lifelines' rules as plain functions, without a screen.
#include <gtest/gtest.h>

#include "game/lifeline_rules.h"
#include "screen/random.h"

namespace {

using namespace game;

// A number comes from a text of exactly one lower-case letter, a to d; a letter with anything
// behind it gives 0. std::string(1, '\0') is a text of one NUL character, not the empty text.
TEST(LifelineRules, AnswerNumberOfTheStoredLetter) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"a", 1}, {"b", 2}, {"c", 3}, {"d", 4},                     // sound letters
        {"A", 0}, {"D", 0}, {"e", 0}, {"`", 0}, {"", 0}, {"ab", 0},  // a damaged base
        {"a\r", 0}, {std::string(1, '\0'), 0}, {"\xE0", 0}};
    for (const auto& [letter, number] : cases) EXPECT_EQ(answer_number(letter), number) << "[" << letter << "]";
}

TEST(LifelineRules, DrawsStayInTheirRangesAtBothEndsOfTheGenerator) {
    // A draw just under 1. The 0.34 below lies just past the first third and already gives 2.
    const double top = 0.9999999999;
    EXPECT_EQ(refusal_number(0.0), 1);
    EXPECT_EQ(refusal_number(0.34), 2);
    EXPECT_EQ(refusal_number(top), 3);
    EXPECT_EQ(audience_top_rows(1, 0.0, 0.0, 0.0), (std::array<int, 4>{8, 16, 18, 14}));
    EXPECT_EQ(audience_top_rows(1, top, top, top), (std::array<int, 4>{12, 17, 20, 15}));
    // In these four results the last row is 40 + first - second - third: 40 + 8 - 17 - 20 = 11
    // here, and 40 + 12 - 16 - 18 = 18 in the next.
    EXPECT_EQ(audience_top_rows(1, 0.0, top, top), (std::array<int, 4>{8, 17, 20, 11}));
    EXPECT_EQ(audience_top_rows(1, top, 0.0, 0.0), (std::array<int, 4>{12, 16, 18, 18}));
}

TEST(LifelineRules, DamagedQuestionsGiveNoBarsAndTwoDifferentAnswers) {
    EXPECT_EQ(audience_top_rows(0, 0.5, 0.5, 0.5), (std::array<int, 4>{no_bar, no_bar, no_bar, no_bar}));
    screen::Random random(7);
    std::array<int, 4> shown{};
    for (int i = 0; i < 400; ++i) {
        const auto kept = fifty_fifty_keeps(0, [&] { return random.unit(); });
        ASSERT_NE(kept[0], kept[1]);
        for (int n : kept) {
            ASSERT_GE(n, 1);
            ASSERT_LE(n, 4);
            ++shown[static_cast<std::size_t>(n - 1)];
        }
    }
    // 400 turns keep two answers each, 800 in all over four answers.
    for (int count : shown) EXPECT_GT(count, 120);  // 200 expected for each answer
}

}  // namespace
