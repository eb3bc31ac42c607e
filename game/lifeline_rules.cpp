#include "game/lifeline_rules.h"

#include "bases/bases.h"
#include "game/rules.h"

namespace game {

using rules::draw_one_of;

int answer_number(std::string_view correct_letter) {
    return bases::answer_of_letter(correct_letter).value_or(0);
}

std::array<int, 2> fifty_fifty_keeps(int correct, const std::function<double()>& unit) {
    if (correct >= 1 && correct <= 4) {
        int r = draw_one_of(unit(), 4);
        while (r == correct) r = draw_one_of(unit(), 4);
        return {r, correct};
    }
    const int first = draw_one_of(unit(), 4);
    int second = draw_one_of(unit(), 4);
    while (second == first) second = draw_one_of(unit(), 4);
    return {first, second};
}

int bar_column(int n) { return 50 + 5 * n; }

std::array<int, 4> audience_top_rows(int correct, double u1, double u2, double u3) {
    std::array<int, 4> tops{no_bar, no_bar, no_bar, no_bar};
    if (correct < 1 || correct > 4) return tops;
    const int t1 = draw_one_of(u1, 5) + 7;   // 8..12
    const int t2 = draw_one_of(u2, 2) + 15;  // 16..17
    const int t3 = draw_one_of(u3, 3) + 17;  // 18..20
    const int t4 = t1 - t2 - t3 + 40;        // 11..18
    const std::array<int, 4> in_order{t1, t2, t3, t4};
    for (int i = 0; i < 4; ++i) tops[static_cast<std::size_t>((correct - 1 + i) % 4)] = in_order[static_cast<std::size_t>(i)];
    return tops;
}

int refusal_number(double u) { return draw_one_of(u, 3); }

}  // namespace game
