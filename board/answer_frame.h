#pragma once
// The answer frame around the question row and the four answers, with the labels "A:" to
// "D:": the game's board and the editor's screens draw it alike.
#include "screen/services.h"

namespace board {

// Draws the 38 lines of the answer frame in colour 9 (light blue): the question frame
// around text rows 34 to 36, then the C/D row of hexagons (text row 41), then the A/B row
// (text row 39). Lines only: no text, and the text colour is left as it was.
void draw_answer_frame(screen::Services& s);

// The cells that the hexagon of answer 1..4 covers, standing for its letter "a" to "d"
// (the row that both rows of hexagons touch belongs to neither).
screen::Place answer_place(int answer);

// Prints the yellow (14) label of answer 1..4 ("A:" to "D:") at its position, with a line
// break; leaves colour 14 selected.
void print_answer_label(screen::Services& s, int answer);
// Prints the four labels "A:" to "D:" in yellow; leaves colour 14 selected.
void print_answer_labels(screen::Services& s);

}  // namespace board
