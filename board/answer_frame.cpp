// The answer frame and its labels, which the game's board and the editor draw alike.
#include "board/answer_frame.h"

#include <algorithm>
#include <array>
#include <string>

#include "board/question_area.h"

namespace board {
namespace {

constexpr int frame_colour = 9;
constexpr int label_colour = 14;

struct Line {
    int x1, y1, x2, y2;
};

// The question frame: a long hexagon around text rows 34 to 36 with a stub to each edge.
constexpr std::array<Line, 8> question_frame{{
    {0, 274, 10, 274},
    {10, 274, 25, 258},
    {10, 274, 25, 290},
    {620, 274, 635, 274},
    {605, 258, 620, 274},
    {605, 290, 620, 274},
    {25, 258, 605, 258},
    {25, 290, 605, 290},
}};

// The rows of answer hexagons: their centre lines, half their height, and the x extent
// of the left and the right hexagon.
constexpr int cd_row_centre = 324;
constexpr int ab_row_centre = 307;
constexpr int half_height = 6;
constexpr int left_first_x = 0, left_last_x = 290, right_first_x = 306, right_last_x = 634;

// One row of two answer hexagons joined by a short line, around centre line ym.
void draw_answer_row(screen::Services& s, int ym) {
    const int yt = ym - half_height, yb = ym + half_height;
    const std::array<Line, 15> lines{{
        {0, ym, 10, ym},
        {10, ym, 18, yb},
        {10, ym, 18, yt},
        {18, yb, 282, yb},
        {18, yt, 282, yt},
        {290, ym, 306, ym},
        {290, ym, 282, yb},
        {290, ym, 282, yt},
        {306, ym, 314, yb},
        {306, ym, 314, yt},
        {634, ym, 626, ym},
        {626, ym, 618, yb},
        {626, ym, 618, yt},
        {618, yb, 314, yb},
        {618, yt, 314, yt},
    }};
    for (const Line& l : lines) s.draw_line(l.x1, l.y1, l.x2, l.y2, frame_colour);
}

const char* const labels[4] = {"A:", "B:", "C:", "D:"};

}  // namespace

void draw_answer_frame(screen::Services& s) {
    for (const Line& l : question_frame) s.draw_line(l.x1, l.y1, l.x2, l.y2, frame_colour);
    draw_answer_row(s, cd_row_centre);  // C and D
    draw_answer_row(s, ab_row_centre);  // A and B
}

screen::Place answer_place(int answer) {
    constexpr int cell = screen::cell_size;
    auto cell_of = [](int pixel) { return pixel / cell + 1; };
    const bool top = answer <= 2, left = answer % 2 == 1;
    const int ym = top ? ab_row_centre : cd_row_centre;
    int first_row = cell_of(ym - half_height), last_row = cell_of(ym + half_height);
    const int shared = cell_of(cd_row_centre - half_height);
    if (top) last_row = std::min(last_row, shared - 1);
    else first_row = std::max(first_row, shared + 1);
    const int first_column = cell_of(left ? left_first_x : right_first_x);
    const int last_column = cell_of(left ? left_last_x : right_last_x);
    return {first_row, first_column, last_row - first_row + 1, last_column - first_column + 1,
            {std::string(1, static_cast<char>('a' + answer - 1))}};
}

void print_answer_label(screen::Services& s, int answer) {
    const AnswerPosition& p = answer_position(answer);
    s.locate(p.row, p.label_column);
    s.set_colour(label_colour);
    s.print_text(labels[answer - 1]);
}

void print_answer_labels(screen::Services& s) {
    for (int answer = 1; answer <= 4; ++answer) print_answer_label(s, answer);
}

}  // namespace board
