// Blanking the texts of the question area.
#include "board/question_cells.h"

#include "screen/text.h"

namespace board {

using screen::text::blanks;

void blank_question_text(screen::Services& s, int text, const screen::PrintCover& covered) {
    if (text == 0)
        s.locate(question_row, question_column);
    else
        s.locate(answer_position(text).row, answer_position(text).text_column);
    s.print_text(blanks(text == 0 ? question_blank_width : answer_blank_width));
    screen::text::blank_cover(s, covered);
}

}  // namespace board
