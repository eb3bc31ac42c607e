#pragma once
// The cells the texts of the question area covered when printed, so that the board and
// the editor can blank them again in full.
#include <array>
#include <cstddef>

#include "board/question_area.h"
#include "screen/display.h"
#include "screen/services.h"

namespace board {

// What each text of the question area covered when it was printed, however long it was,
// so that it can be blanked again in full. Empty where nothing was recorded.
class QuestionCells {
public:
    // Keeps `cover` for `text`. A print that scrolled the picture moved the texts printed
    // before it: their cells move up with it.
    void record(int text, const screen::PrintCover& cover) {
        for (screen::PrintCover& other : covers_) other.move_up(cover.scrolls);
        covers_[static_cast<std::size_t>(text)] = cover;
    }
    const screen::PrintCover& operator[](int text) const { return covers_[static_cast<std::size_t>(text)]; }
    void clear() { covers_ = {}; }

private:
    std::array<screen::PrintCover, question_texts> covers_{};
};

// Blanks text `text` of the question area (0 the question, 1 to 4 the answers) in the
// colour in force: the board's fixed run at its place (67 cells for the question, 29 for
// an answer), then every other cell `covered` names, without moving anything.
void blank_question_text(screen::Services& s, int text, const screen::PrintCover& covered);

}  // namespace board
