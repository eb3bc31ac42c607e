#pragma once
// The question area of the board: the question row and the four answers inside the answer
// frame, which the base editor shows as well. Where its texts stand, how many cells the
// board blanks for each, and the cells its printed texts covered.
#include <array>
#include <cstddef>

#include "screen/display.h"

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
inline constexpr const AnswerPosition& answer_position(int answer) {
    return answer_positions[static_cast<std::size_t>(answer - 1)];
}

// The cells the board blanks at each text's place before the next question: columns 3 to
// 69 of the question row, and 29 from the column of each answer.
inline constexpr int question_blank_width = 67;
inline constexpr int answer_blank_width = 29;

// The texts of the question area: 0 the question, 1 to 4 the answers A to D.
inline constexpr int question_texts = 5;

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

}  // namespace game
