#pragma once
// The question area of the board: the question row and the four answers inside the answer
// frame, which the base editor shows as well: where its texts stand and how many cells the
// board blanks for each. Plain numbers, so that the base tool checks widths by them too.
#include <array>
#include <cstddef>

namespace board {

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

}  // namespace board
