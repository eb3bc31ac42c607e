// The player's side of a question: the keys of the question wait, the answer check, the
// end of a game with its pay-out, and the millionaire's end.
#include <array>

#include "game/board.h"
#include "game/rules.h"
#include "game/screens.h"
#include "game/text.h"
#include "screen/keys.h"

namespace game {
namespace {

using text::blanks;
using text::cp;
using text::repeat;

// The keys the question wait accepts; Esc aside, every other key is ignored.
bool accepted(const std::string& key) {
    static const std::array<std::string, 8> keys{"a", "b", "c", "d", "m", "q", "w", "e"};
    for (const std::string& k : keys)
        if (key == k) return true;
    return false;
}

void print_boxed(Services& s, int first_row, int column, const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        s.locate(first_row + static_cast<int>(i), column);
        s.print_text(lines[i]);
    }
}

std::string box_top(int width) { return cp(u8"╔") + repeat(u8"═", width) + cp(u8"╗"); }
std::string box_bottom(int width) { return cp(u8"╚") + repeat(u8"═", width) + cp(u8"╝"); }

}  // namespace

void print_result_line(Services& s, int column, long winnings) {
    s.locate(22, column);
    s.print_text(winnings == 0 ? cp(u8"К сожалению, Ваш выигрыш составил ") : cp(u8"Поздравляем! Ваш выигрыш составил "),
                 false);
    s.print_number(static_cast<double>(winnings), false);
    s.print_text(cp(u8" р."));
}

Screen question_wait(Services& s, GameState& g) {
    while (true) {
        g.pressed_key.clear();
        // Under a Russian layout the key that carries a command letter types a Russian one.
        g.pressed_key = screen::keys::command_key(s.wait_key_press());
        if (!g.pressed_key.empty() && g.pressed_key[0] == 27) return Screen::FinishGame;  // the Esc path
        if (accepted(g.pressed_key)) break;
    }
    g.correct_letter = g.current_question().correct_letter();
    g.winnings = rules::prize(g.level);
    s.locate(2, 1);
    s.print_text(cp(u8"Сейчас у вас "), false);
    s.print_number(static_cast<double>(g.winnings), false);
    s.print_text(cp(u8" р.") + blanks(8));

    const std::string& key = g.pressed_key;
    if (key == "q" && g.fifty_used == 0) return Screen::FiftyFifty;
    if (key == "w" && g.phone_used == 0) return Screen::PhoneAFriend;
    if (key == "w" && g.phone_used == 1) return Screen::UsedNotice;
    if (key == "q" && g.fifty_used == 1) return Screen::UsedNotice;
    if (key == "e" && g.audience_used == 0) return Screen::AskTheAudience;
    if (key == "e" && g.audience_used == 1) return Screen::UsedNotice;

    if (key != g.correct_letter) return Screen::FinishGame;  // m takes the money, a to d is wrong
    clear_question_area(s, g);
    ++g.level;
    return g.level == rules::last_level ? Screen::Millionaire : Screen::NextQuestion;
}

Screen finish_game(Services& s, GameState& g) {
    const bool esc = !g.pressed_key.empty() && g.pressed_key[0] == 27;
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
    g.is_millionaire = 1;  // winnings keep the prize of level 14; the exit pays the million
    print_boxed(s, 20, 25, {box_top(29), cp(u8"║ Поздравляем! Вы-миллионнер! ║"), box_bottom(29)});
    s.wait_key();
    return Screen::PostGameMenu;
}

}  // namespace game
