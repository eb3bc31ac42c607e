#pragma once
// The rules of the game as plain functions of its state: the prize ladder, the rounds, the
// safe levels and the random draws. No screen here; the draws take any source with
// `clock_seconds`, `reseed` and `random_unit` (the screen services, or a test's fake).
#include <algorithm>
#include <cmath>
#include <vector>

namespace game::rules {

inline constexpr int last_level = 15;  // answering the fifteenth question wins the game

// The prize of `level` (0..15) in roubles: what the player has after that many correct
// answers.
long prize(int level);

// The round (1..3) of the question asked at `level` 0..14.
int round_of_level(int level);

// Whether a new round begins at `level`: its drawn indices start empty there.
bool starts_round(int level);

// What a game that ends without taking the money pays for `winnings`: the last safe level
// reached (1 000 or 32 000), else nothing.
long safe_winnings(long winnings);

// One of 1..n from a draw u uniform in [0, 1): floor(u * n) + 1, the formula of every
// random choice of the game, kept within 1..n also where the product rounds up to n.
inline int draw_one_of(double u, int n) { return std::clamp(static_cast<int>(std::floor(u * n)) + 1, 1, n); }

// The index (1..n) of the next question of a round, not yet in `drawn`. Before each draw
// the generator is reseeded from the clock, then from x = floor(r * 99999999999) (x held
// as a single-precision value), and the index is floor(r * n) + 1.
//
// A still clock: when a redraw reads the same clock value as the reseed before it, the
// generator is not reseeded again (that would give the same index for ever) but the draw
// goes on from the generator's sequence. So the draw ends on a clock that stands still, as
// replay's virtual clock does. `drawn` must leave an index free (the bases hold at least 6
// questions, at most 4 are excluded).
template <class Source>
int draw_question_index(Source& source, int n, const std::vector<int>& drawn) {
    bool reseeded = false;
    double last_clock = 0.0;
    while (true) {
        const double clock = source.clock_seconds();
        if (!reseeded || clock != last_clock) {
            source.reseed(clock);
            const float x = static_cast<float>(std::floor(source.random_unit() * 99999999999.0));
            source.reseed(static_cast<double>(x));
            reseeded = true;
            last_clock = clock;
        }
        const int index = draw_one_of(source.random_unit(), n);
        if (std::find(drawn.begin(), drawn.end(), index) == drawn.end()) return index;
    }
}

// The greeting of the welcome box, 1..3, drawn once per run after reseeding from the clock.
template <class Source>
int greeting_number(Source& source) {
    source.reseed(std::floor(source.clock_seconds() * 100.0) - 5500000.0);
    return draw_one_of(source.random_unit(), 3);
}

}  // namespace game::rules
