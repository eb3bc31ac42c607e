#pragma once
// The game board: the answer frame with its labels (the base editor draws the same), the
// positions of the question and the answers, and the cells a printed text covers.
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "game/state.h"
#include "screen/services.h"

namespace game {

inline constexpr int question_row = 35;
inline constexpr int question_column = 3;

// Where answer 1..4 (A..D) stands: its row, the column of its label and of its text.
struct AnswerPosition {
    int row;
    int label_column;
    int text_column;
};
inline constexpr std::array<AnswerPosition, 4> answer_positions{{{39, 3, 7}, {39, 40, 44}, {41, 3, 7}, {41, 40, 44}}};
inline const AnswerPosition& answer_position(int answer) { return answer_positions[static_cast<std::size_t>(answer - 1)]; }

// Draws the 38 lines of the answer frame in colour 9 (light blue): the question frame
// around text rows 34 to 36, then the C/D row of hexagons (text row 41), then the A/B row
// (text row 39). Lines only: no text, and the text colour is left as it was.
void draw_answer_frame(screen::Services& s);

// Prints the yellow (14) label of answer 1..4 ("A:" to "D:") at its position, with a line
// break; leaves colour 14 selected.
void print_answer_label(screen::Services& s, int answer);
// Prints the four labels "A:" to "D:" in yellow; leaves colour 14 selected.
void print_answer_labels(screen::Services& s);

// The cells print_text covers when it prints `length` characters from (row, column), by
// the display's rules (a text too long for the rest of the row starts at column 1 of the
// next row; past column 80 it goes on below), where they stand after the print, and how
// many rows the picture scrolled up meanwhile (a line break or a row beyond row 43).
struct PrintCover {
    std::vector<CellSpan> spans;  // one per text row, in order
    int scrolls = 0;
};
PrintCover print_cover(int row, int column, std::size_t length, bool line_break);

// Blanks the cells of `spans` that lie outside `kept_row` columns `kept_first` to
// `kept_last` (already blanked by the caller), in the colour in force, without moving
// anything: no line break, no wrap.
void blank_cells_beyond(screen::Services& s, const std::vector<CellSpan>& spans, int kept_row, int kept_first,
                        int kept_last);

}  // namespace game
