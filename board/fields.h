#pragma once
// The editor's text fields: where the five texts of a record are typed on the answer frame
// and how many characters each takes. Beside the board's places (board/question_area.h),
// two columns on: entry k of a field stands at column k + offset.
#include <array>

#include "board/question_area.h"

namespace board {

// The most characters a field takes: the question 69 (columns 5 to 73), answers A and C
// 31 (columns 6 to 36), answers B and D 35 (columns 43 to 77).
inline constexpr int question_limit = 69;
inline constexpr int left_answer_limit = 31;
inline constexpr int right_answer_limit = 35;

// A text field of the answer frame: entry k stands at row `row`, column k + `offset`.
struct Field {
    int row;
    int offset;
    int maximum;  // entries the field takes
    int shown;    // the characters of it the game's board has room for
};

// The fields of the question and the answers A to D, in the order they are typed.
inline constexpr std::array<Field, 5> record_fields{{{35, 4, question_limit, question_blank_width},
                                                     {39, 5, left_answer_limit, answer_blank_width},
                                                     {39, 42, right_answer_limit, answer_blank_width},
                                                     {41, 5, left_answer_limit, answer_blank_width},
                                                     {41, 42, right_answer_limit, answer_blank_width}}};

}  // namespace board
