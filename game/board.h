#pragma once
// The game board's own line: the money line (the answer frame, its labels and the question
// area are in board/, which the editor shares).
#include "screen/services.h"

namespace game {

// The money line at row 2, column 1: "Сейчас у вас ", `winnings` by print_number, " р."
// and `trailing_blanks` blanks (9 when a question is shown, 8 at each key of its wait),
// with a line break.
void print_money_line(screen::Services& s, long winnings, int trailing_blanks);

// What a touch stands for while the game waits at a question: each answer's hexagon
// for its letter.
screen::Offer question_offer();

}  // namespace game
