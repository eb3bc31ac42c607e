// The answer frame and its labels, which the game's board and the editor draw alike.
#include "board/answer_frame.h"

#include <array>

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

// One row of two answer hexagons joined by a short line, around centre line ym.
void draw_answer_row(screen::Services& s, int ym) {
    const int yt = ym - 6, yb = ym + 6;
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
    draw_answer_row(s, 324);  // C and D
    draw_answer_row(s, 307);  // A and B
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
