// The 50:50, the already-used notice and the audience chart. The telephone is in phone.cpp.
#include <algorithm>
#include <string>
#include <vector>

#include "board/answer_frame.h"
#include "board/question_cells.h"
#include "game/board.h"
#include "game/lifeline_rules.h"
#include "game/screens.h"
#include "game/text.h"

namespace game {

using text::blank_rows;
using text::print_at;
using text::cp;

namespace {

// The cells answer n covers on the board: as next_question recorded them, or, where it
// recorded nothing, those that printing the text at its place covers.
screen::PrintCover answer_cells(const GameState& g, int n) {
    const screen::PrintCover& recorded = g.question_cells[n];
    const std::string& answer = g.current_question().answer(n);
    if (!recorded.empty() || answer.empty()) return recorded;
    const board::AnswerPosition& at = board::answer_position(n);
    return screen::print_cover(at.row, at.text_column, answer.size(), true);
}

// Shows answer n again in the cells that next_question printed it in. Printed run by run
// without line breaks, so that a long text cannot scroll the board.
void show_answer(Services& s, const GameState& g, int n) {
    const std::string& answer = g.current_question().answer(n);
    const std::vector<screen::CellRun> runs = answer_cells(g, n).runs();
    std::size_t shown = 0;
    for (const screen::CellRun& run : runs) shown += static_cast<std::size_t>(run.length);
    // Rows that scrolled off the top took the text's first characters with them.
    std::size_t next = answer.size() > shown ? answer.size() - shown : 0;
    for (const screen::CellRun& run : runs) {
        s.locate(run.row, run.column);
        s.print_text(answer.substr(next, static_cast<std::size_t>(run.length)), false);
        next += static_cast<std::size_t>(run.length);
    }
}

}  // namespace

Screen run_fifty_fifty(Services& s, GameState& g) {
    s.set_colour(15);
    // Every answer goes, the 29 cells of its place and all a longer text covers.
    for (int n = 1; n <= 4; ++n) board::blank_question_text(s, n, answer_cells(g, n));
    auto kept = fifty_fifty_keeps(answer_number(g.correct_letter), [&s] { return s.random_unit(); });
    // In the order A to D and with the labels printed again afterwards, so that where a
    // text too long for its place runs over a neighbour, the later one stands on top, as
    // next_question printed them.
    std::sort(kept.begin(), kept.end());
    for (int n : kept) show_answer(s, g, n);
    board::print_answer_labels(s);
    s.set_colour(15);
    if (!g.unlimited_lifelines) g.fifty_used = true;
    return Screen::QuestionWait;
}

Screen show_used_notice(Services& s, GameState&) {
    constexpr int column = 20;
    print_at(s, 20, column, text::box_row(u8"╔", u8"═", u8"╗", 43));
    print_at(s, 21, column, cp(u8"║  Вы уже воспользовались этой подсказкой!  ║"));
    print_at(s, 22, column, cp(u8"║           Нажмите любую клавишу!          ║"));
    print_at(s, 23, column, text::box_row(u8"╚", u8"═", u8"╝", 43));
    s.wait_key(screen::any_key_offer(true));  // any key, extended keys included; it is not passed on
    blank_rows(s, 20, 23, column, 45);
    return Screen::QuestionWait;
}

Screen run_ask_the_audience(Services& s, GameState& g) {
    constexpr int column = 54;
    print_at(s, 5, column, cp(u8"╔════╤════╤════╤════╗"));
    const std::string cells = cp(u8"║    │    │    │    ║");
    const std::string separators = cp(u8"╟────┼────┼────┼────╢");
    for (int row = 6; row <= 25; ++row) print_at(s, row, column, row % 2 == 0 ? cells : separators);
    print_at(s, 26, column, cp(u8"║ A  │ B  │ C  │ D  ║"));
    print_at(s, 27, column, cp(u8"╚════╧════╧════╧════╝"));

    const double u1 = s.random_unit();
    const double u2 = s.random_unit();
    const double u3 = s.random_unit();
    const auto tops = audience_top_rows(answer_number(g.correct_letter), u1, u2, u3);
    const std::string bar = cp(u8"▓▓▓▓");
    for (int n = 1; n <= 4; ++n)
        for (int row = chart_bottom_row; row >= tops[static_cast<std::size_t>(n - 1)]; --row)
            print_at(s, row, bar_column(n), bar);

    s.wait_key(screen::any_key_offer(true));  // any key, extended keys included; it is not passed on
    blank_rows(s, 5, 27, column, 21);
    if (!g.unlimited_lifelines) g.audience_used = true;
    return Screen::QuestionWait;
}

}  // namespace game
