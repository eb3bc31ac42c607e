// The game board and the question cycle: draw_board, next_question, clear_question_area.
#include "game/board.h"

#include <array>

#include "board/answer_frame.h"
#include "board/question_cells.h"
#include "game/rules.h"
#include "game/screens.h"
#include "game/text.h"

namespace game {
namespace {

using text::blanks;
using text::cp;

constexpr int answer_blank_colour = 9;  // the answers' blanks are light blue, as the frame
constexpr int text_colour = 15;

}  // namespace

void print_money_line(screen::Services& s, long winnings, int trailing_blanks) {
    s.locate(2, 1);
    s.print_text(cp(u8"Сейчас у вас "), false);
    s.print_number(static_cast<double>(winnings), false);
    s.print_text(cp(u8" р.") + blanks(trailing_blanks));
}

Screen draw_board(Services& s, GameState&) {
    s.clear_screen();
    board::draw_answer_frame(s);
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
    s.locate(board::question_row, board::question_column);
    s.set_colour(text_colour);
    g.question_cells.record(0, s.print_text(record.question()));
    for (int answer = 1; answer <= 4; ++answer) {
        board::print_answer_label(s, answer);
        const board::AnswerPosition& p = board::answer_position(answer);
        s.locate(p.row, p.text_column);
        s.set_colour(text_colour);
        g.question_cells.record(answer, s.print_text(record.answer(answer)));
    }
    return Screen::QuestionWait;
}

void clear_question_area(Services& s, GameState& g) {
    board::blank_question_text(s, 0, g.question_cells[0]);
    for (int answer = 1; answer <= 4; ++answer) {
        board::print_answer_label(s, answer);
        s.set_colour(answer_blank_colour);
        board::blank_question_text(s, answer, g.question_cells[answer]);
    }
    s.set_colour(text_colour);
    g.question_cells.clear();
}

}  // namespace game

namespace game {

screen::Offer question_offer() {
    screen::Offer o;
    for (int answer = 1; answer <= 4; ++answer) o.places.push_back(board::answer_place(answer));
    o.question = true;
    return o;
}

}  // namespace game
