// The game board and the question cycle: draw_board, next_question, clear_question_area.
#include "game/board.h"

#include <array>

#include "game/rules.h"
#include "game/screens.h"
#include "game/text.h"

namespace game {
namespace {

using text::blanks;
using text::cp;

constexpr int frame_colour = 9;
constexpr int answer_blank_colour = 9;  // the answers' blanks are light blue, as the frame
constexpr int label_colour = 14;
constexpr int text_colour = 15;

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

void print_money_line(screen::Services& s, long winnings, int trailing_blanks) {
    s.locate(2, 1);
    s.print_text(cp(u8"Сейчас у вас "), false);
    s.print_number(static_cast<double>(winnings), false);
    s.print_text(cp(u8" р.") + blanks(trailing_blanks));
}

void blank_question_text(screen::Services& s, int text, const screen::PrintCover& covered) {
    if (text == 0)
        s.locate(question_row, question_column);
    else
        s.locate(answer_position(text).row, answer_position(text).text_column);
    s.print_text(blanks(text == 0 ? question_blank_width : answer_blank_width));
    text::blank_cover(s, covered);
}

Screen draw_board(Services& s, GameState&) {
    s.clear_screen();
    draw_answer_frame(s);
    return Screen::NextQuestion;
}

Screen next_question(Services& s, GameState& g) {
    g.winnings = rules::prize(g.level);
    if (rules::starts_round(g.level)) g.drawn_indices.clear();
    const int round = g.round();
    g.question_index = rules::draw_question_index(s, g.loaded_count[static_cast<std::size_t>(round - 1)], g.drawn_indices);
    g.drawn_indices.push_back(g.question_index);

    s.set_colour(text_colour);  // every text of the board is white but the labels
    s.locate(3, 1);
    s.print_text(cp(u8"Ваш уровень: "), false);
    s.print_number(g.level, false);
    s.print_text(blanks(18));

    s.locate(1, 1);
    s.print_text(cp(u8" Выбор варианта - A, B, C, D. Деньги - m, 50/50 - q, звонок - w, зал - e"));
    print_money_line(s, g.winnings, 9);

    g.is_millionaire = false;

    const bases::Record& record = g.current_question();
    g.question_cells.clear();
    s.locate(question_row, question_column);
    s.set_colour(text_colour);
    g.question_cells.record(0, s.print_text(record.question()));
    for (int answer = 1; answer <= 4; ++answer) {
        print_answer_label(s, answer);
        const AnswerPosition& p = answer_position(answer);
        s.locate(p.row, p.text_column);
        s.set_colour(text_colour);
        g.question_cells.record(answer, s.print_text(record.answer(answer)));
    }
    return Screen::QuestionWait;
}

void clear_question_area(Services& s, GameState& g) {
    blank_question_text(s, 0, g.question_cells[0]);
    for (int answer = 1; answer <= 4; ++answer) {
        print_answer_label(s, answer);
        s.set_colour(answer_blank_colour);
        blank_question_text(s, answer, g.question_cells[answer]);
    }
    s.set_colour(text_colour);
    g.question_cells.clear();
}

}  // namespace game
