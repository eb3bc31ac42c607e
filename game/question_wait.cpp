// The question wait: the keys a question takes, the money line they redraw, and where
// each leads (the answer check, the lifelines, the game's end, the Esc menu).
#include <array>

#include "game/board.h"
#include "game/rules.h"
#include "game/screens.h"
#include "game/text.h"
#include "screen/keys.h"

namespace game {
namespace {

// The keys the question wait accepts; Esc aside, every other key is ignored.
bool accepted(const std::string& key) {
    static const std::array<std::string, 8> keys{"a", "b", "c", "d", "m", "q", "w", "e"};
    for (const std::string& k : keys)
        if (key == k) return true;
    return false;
}

}  // namespace

Screen question_wait(Services& s, GameState& g) {
    while (true) {
        g.pressed_key.clear();
        // Under a Russian layout the key that carries a command letter types a Russian one.
        g.pressed_key = screen::keys::command_key(s.wait_key_press(question_offer()));
        if (g.pressed_key.starts_with(screen::keys::esc)) return Screen::FinishGame;  // the Esc path
        if (accepted(g.pressed_key)) break;
    }
    g.correct_letter = g.current_question().correct_letter();
    g.winnings = rules::prize(g.level);
    print_money_line(s, g.winnings, 8);

    const std::string& key = g.pressed_key;
    if (key == "q" && !g.fifty_used) return Screen::FiftyFifty;
    if (key == "w" && !g.phone_used) return Screen::PhoneAFriend;
    if (key == "w" && g.phone_used) return Screen::UsedNotice;
    if (key == "q" && g.fifty_used) return Screen::UsedNotice;
    if (key == "e" && !g.audience_used) return Screen::AskTheAudience;
    if (key == "e" && g.audience_used) return Screen::UsedNotice;

    if (key != g.correct_letter) return Screen::FinishGame;  // m takes the money, a to d is wrong
    clear_question_area(s, g);
    ++g.level;
    return g.level == rules::last_level ? Screen::Millionaire : Screen::NextQuestion;
}

}  // namespace game
