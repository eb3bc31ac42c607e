// The end of a game: the pay-out after a wrong answer or the money taken, its result box
// and line, and the millionaire's box.
#include <string>
#include <vector>

#include "game/rules.h"
#include "game/screens.h"
#include "game/text.h"
#include "screen/keys.h"

namespace game {
namespace {

using text::cp;

void print_boxed(Services& s, int first_row, int column, const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        s.locate(first_row + static_cast<int>(i), column);
        s.print_text(lines[i]);
    }
}

std::string box_top(int width) { return text::box_row(u8"╔", u8"═", u8"╗", width); }
std::string box_bottom(int width) { return text::box_row(u8"╚", u8"═", u8"╝", width); }

}  // namespace

void print_result_line(Services& s, int column, long winnings) {
    s.locate(22, column);
    s.print_text(winnings == 0 ? cp(u8"К сожалению, Ваш выигрыш составил ") : cp(u8"Поздравляем! Ваш выигрыш составил "),
                 false);
    s.print_number(static_cast<double>(winnings), false);
    s.print_text(cp(u8" р."));
}

Screen finish_game(Services& s, GameState& g) {
    const bool esc = g.pressed_key.starts_with(screen::keys::esc);
    const bool money_taken = g.pressed_key == "m";
    if (!money_taken) g.winnings = rules::safe_winnings(g.winnings);
    if (esc) return Screen::EscMenu;  // the board, with the question, stays under the menu

    if (money_taken)
        print_boxed(s, 5, 20, {box_top(42), cp(u8"║          Вы взяли деньги !!!             ║"), box_bottom(42)});
    else
        print_boxed(s, 5, 20,
                    {box_top(42), cp(u8"║ Вы ошиблись и не можете продолжить игру  ║"),
                     cp(u8"║             продолжить игру.             ║"), box_bottom(42)});
    print_result_line(s, 22, g.winnings);
    return Screen::PostGameMenu;
}

Screen show_millionaire(Services& s, GameState& g) {
    s.locate(2, 1);
    s.print_text(cp(u8"Сейчас у вас 1000000 р.    "));
    s.locate(3, 1);
    s.print_text(cp(u8"Ваш уровень: миллионер "));
    g.is_millionaire = true;  // winnings keep the prize of level 14; the exit pays the million
    print_boxed(s, 20, 25, {box_top(29), cp(u8"║ Поздравляем! Вы-миллионнер! ║"), box_bottom(29)});
    s.wait_key(screen::any_key_offer());
    return Screen::PostGameMenu;
}

}  // namespace game
