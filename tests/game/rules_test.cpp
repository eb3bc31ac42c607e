// The rules without a screen: the prize ladder, rounds, safe levels and the draws.
#include "game/rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "screen/random.h"

namespace {

using namespace game::rules;

TEST(Rules, PrizeLadderRoundsAndSafeLevels) {
    struct Case {
        int level;
        long prize;
        int round;     // of the question asked at this level
        long pays;     // what a wrong answer at this level pays
    };
    const Case cases[] = {
        {0, 0, 1, 0},          {1, 100, 1, 0},        {2, 200, 1, 0},         {3, 300, 1, 0},
        {4, 500, 1, 0},        {5, 1000, 2, 1000},    {6, 2000, 2, 1000},     {7, 4000, 2, 1000},
        {8, 8000, 2, 1000},    {9, 16000, 2, 1000},   {10, 32000, 3, 32000},  {11, 64000, 3, 32000},
        {12, 125000, 3, 32000}, {13, 250000, 3, 32000}, {14, 500000, 3, 32000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(prize(c.level), c.prize) << c.level;
        EXPECT_EQ(round_of_level(c.level), c.round) << c.level;
        EXPECT_EQ(safe_winnings(prize(c.level)), c.pays) << c.level;
        EXPECT_EQ(starts_round(c.level), c.level == 0 || c.level == 5 || c.level == 10) << c.level;
    }
    EXPECT_EQ(prize(15), 1000000);
    // The safe levels by amount, at their edges.
    EXPECT_EQ(safe_winnings(999), 0);
    EXPECT_EQ(safe_winnings(1000), 1000);
    EXPECT_EQ(safe_winnings(31999), 1000);
    EXPECT_EQ(safe_winnings(32000), 32000);
    EXPECT_EQ(safe_winnings(1000000), 32000);
}

// A clock and generator for the draws: the clock moves only when told to.
struct FakeSource {
    screen::Random random;
    double clock = 43200.0;
    double step = 0.0;  // added to the clock at every reading
    int reseeds = 0;
    double clock_seconds() {
        const double now = clock;
        clock += step;
        return now;
    }
    void reseed(double seed) {
        ++reseeds;
        random.reseed(seed);
    }
    double random_unit() { return random.unit(); }
};

// The index a draw from 300 questions gives at four clock readings: the generator is
// reseeded from the clock, then from its first value times 99999999999 held as a float,
// and the next value picks the index. Pinned values, so that a change of the generator,
// its seeding or the formulas shows here.
TEST(Rules, DrawReseedsFromTheClockAndThenFromItsFirstValue) {
    const std::pair<double, int> cases[] = {{0.0, 68}, {1.25, 153}, {43200.0, 152}, {86399.9, 125}};
    for (const auto& [clock, index] : cases) {
        FakeSource source;
        source.clock = clock;
        EXPECT_EQ(draw_question_index(source, 300, {}), index) << clock;
        EXPECT_EQ(source.reseeds, 2);
    }
}

TEST(Rules, DrawAvoidsDrawnIndicesOnAStillAndAMovingClock) {
    for (double step : {0.0, 0.01}) {
        for (int start = 0; start < 200; ++start) {
            FakeSource source;
            source.clock = start * 0.37;
            source.step = step;
            std::vector<int> drawn;
            for (int k = 0; k < 5; ++k) {
                const int index = draw_question_index(source, 6, drawn);
                ASSERT_GE(index, 1);
                ASSERT_LE(index, 6);
                ASSERT_EQ(std::count(drawn.begin(), drawn.end(), index), 0) << "step " << step << " start " << start;
                drawn.push_back(index);
            }
        }
    }
    // On a still clock a redraw reseeds no more: only the first reading reseeds.
    FakeSource still;
    const int first = draw_question_index(still, 6, {});
    still.reseeds = 0;
    EXPECT_NE(draw_question_index(still, 6, {first}), first);
    EXPECT_EQ(still.reseeds, 2);
}

TEST(Rules, DrawOneOfStaysWithinTheRange) {
    EXPECT_EQ(draw_one_of(0.0, 6), 1);
    EXPECT_EQ(draw_one_of(std::nextafter(1.0, 0.0), 6), 6);
    EXPECT_EQ(draw_one_of(std::nextafter(1.0, 0.0), 3), 3);
    EXPECT_EQ(draw_one_of(0.5, 3), 2);
}

// The greetings of the clock readings 30000.00, 30000.01, ... 30000.99: the generator is
// reseeded from floor(clock * 100) - 5500000, so every hundredth of a second gives its own.
TEST(Rules, GreetingReseedsFromTheClockInHundredths) {
    const std::string expected =
        "1312331132231112323321322211321211133133331321332313213131133112212231232222322113211223233332323333";
    std::string got;
    for (int i = 0; i < 100; ++i) {
        FakeSource source;
        source.clock = 30000.0 + i * 0.01;
        got += std::to_string(greeting_number(source));
    }
    EXPECT_EQ(got, expected);
}

}  // namespace
