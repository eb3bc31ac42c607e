#include "game/game.h"

#include "game/screens.h"

namespace game {

Screen run_screen(Screen screen, Services& s, GameState& g) {
    switch (screen) {
        case Screen::Welcome: return show_welcome(s, g);
        case Screen::Rules: return show_rules(s, g);
        case Screen::DrawBoard: return draw_board(s, g);
        case Screen::NextQuestion: return next_question(s, g);
        case Screen::QuestionWait: return question_wait(s, g);
        case Screen::FiftyFifty: return run_fifty_fifty(s, g);
        case Screen::PhoneAFriend: return run_phone_a_friend(s, g);
        case Screen::AskTheAudience: return run_ask_the_audience(s, g);
        case Screen::UsedNotice: return show_used_notice(s, g);
        case Screen::FinishGame: return finish_game(s, g);
        case Screen::Millionaire: return show_millionaire(s, g);
        case Screen::PostGameMenu: return post_game_menu(s, g);
        case Screen::EscMenu: return esc_menu(s, g);
        case Screen::Exit: return Screen::Exit;
    }
    return Screen::Exit;
}

int run(screen::Services& s) {
    GameState g;
    return run_watched(s, g, nullptr);
}

int run_watched(screen::Services& s, GameState& g, const BeforeScreen& before_screen) {
    Screen next = start_up(s, g);
    while (next != Screen::Exit) {
        if (before_screen && !before_screen(next, g)) break;
        next = run_screen(next, s, g);
    }
    return g.exit_status;
}

}  // namespace game
