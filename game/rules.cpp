/*
 * Maps a level to its prize and round, and winnings to the guaranteed pay-out, from fixed
 * thresholds without any state.
 */
#include "game/rules.h"

#include <array>

namespace game::rules {

long prize(int level) {
    static constexpr std::array<long, 16> ladder{0,     100,    200,    300,    500,    1000,   2000,   4000,
                                                 8000,  16000,  32000,  64000,  125000, 250000, 500000, 1000000};
    // Levels outside the ladder take its nearest end: -1 gives 0, 16 gives 1000000.
    return ladder[static_cast<std::size_t>(std::clamp(level, 0, last_level))];
}

int round_of_level(int level) { return level < 5 ? 1 : level < 10 ? 2 : 3; }

bool starts_round(int level) { return level == 0 || level == 5 || level == 10; }

long safe_winnings(long winnings) {
    if (winnings < 1000) return 0;
    if (winnings < 32000) return 1000;
    return 32000;
}

}  // namespace game::rules
