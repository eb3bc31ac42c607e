#pragma once
// The rules of the three lifelines as plain functions of their inputs, with no screen in
// them: which answers the 50:50 keeps, the audience's bar heights and their order, and
// the friend's number. The lifeline screens call these.
#include <array>
#include <functional>
#include <string_view>

namespace game {

// The number that reaches the friend on the telephone.
inline constexpr std::string_view friend_number = "517093";

// The number 1..4 of the answer that the stored letter "a".."d" names; 0 for any other
// stored text (upper case, extra characters, empty: a damaged base).
int answer_number(std::string_view correct_letter);

// The two answers (1..4) that the 50:50 leaves on the board, in the order they are shown:
// first a wrong answer drawn uniformly from the three, then the correct one. `unit` is the
// generator, uniform in [0, 1). For a damaged question (correct = 0) two different answers
// drawn uniformly stay, as no answer is correct.
std::array<int, 2> fifty_fifty_keeps(int correct, const std::function<double()>& unit);

// The audience chart: the top row of the bar over each answer (index 0..3 = A..D). A bar
// covers its top row down to row 24, so its height is 25 - top; a top of 25 is no bar.
inline constexpr int chart_bottom_row = 24;
inline constexpr int no_bar = chart_bottom_row + 1;
// The first of the four columns of the bar over answer n (1..4).
int bar_column(int n);
// The correct answer gets the tallest bar (top 8..12 from u1); the letter after it in the
// cycle a, b, c, d, a gets top 16..17 (from u2), the next one 18..20 (from u3) and the
// last one 40 + T1 - T2 - T3 (11..18), always 3 to 6 rows shorter than the tallest. For a
// damaged question (correct = 0) the audience shows no bars.
std::array<int, 4> audience_top_rows(int correct, double u1, double u2, double u3);

// The refusal 1..3 that a wrong number gets, from a draw uniform in [0, 1).
int refusal_number(double u);

}  // namespace game
