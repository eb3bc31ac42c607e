#pragma once
// The game board: the answer frame with its labels (the base editor draws the same), and
// the blanking of the question area's texts.
#include "game/question_area.h"
#include "screen/services.h"

namespace game {

// Draws the 38 lines of the answer frame in colour 9 (light blue): the question frame
// around text rows 34 to 36, then the C/D row of hexagons (text row 41), then the A/B row
// (text row 39). Lines only: no text, and the text colour is left as it was.
void draw_answer_frame(screen::Services& s);

// Prints the yellow (14) label of answer 1..4 ("A:" to "D:") at its position, with a line
// break; leaves colour 14 selected.
void print_answer_label(screen::Services& s, int answer);
// Prints the four labels "A:" to "D:" in yellow; leaves colour 14 selected.
void print_answer_labels(screen::Services& s);

// The money line at row 2, column 1: "Сейчас у вас ", `winnings` by print_number, " р."
// and `trailing_blanks` blanks (9 when a question is shown, 8 at each key of its wait),
// with a line break.
void print_money_line(screen::Services& s, long winnings, int trailing_blanks);

// Blanks text `text` of the question area (0 the question, 1 to 4 the answers) in the
// colour in force: the board's fixed run at its place (67 cells for the question, 29 for
// an answer), then every other cell `covered` names, without moving anything.
void blank_question_text(screen::Services& s, int text, const screen::PrintCover& covered);

}  // namespace game
