#pragma once
// The game's screens, one function each, named for what the screen does. Each returns
// the screen that comes next.
#include "game/state.h"
#include "screen/services.h"

namespace game {

using screen::Services;

// Start-up: runs zstart.exe, loads the bases, shows the loading summary and either an
// error screen (then Exit) or hands over to the welcome screen.
Screen start_up(Services& s, GameState& g);

Screen show_welcome(Services& s, GameState& g);
Screen show_rules(Services& s, GameState& g);
Screen draw_board(Services& s, GameState& g);
Screen next_question(Services& s, GameState& g);
Screen question_wait(Services& s, GameState& g);
Screen finish_game(Services& s, GameState& g);
Screen show_millionaire(Services& s, GameState& g);
Screen post_game_menu(Services& s, GameState& g);
Screen esc_menu(Services& s, GameState& g);

// The lifelines and the already-used notice; each comes back to QuestionWait.
Screen run_fifty_fifty(Services& s, GameState& g);
Screen show_used_notice(Services& s, GameState& g);
Screen run_phone_a_friend(Services& s, GameState& g);
Screen run_ask_the_audience(Services& s, GameState& g);

// Blanks the question and the answers after a correct answer (labels stay): columns 3 to
// 69 of row 35 and 29 columns at each answer, and every other cell the texts covered.
void clear_question_area(Services& s, GameState& g);

// The result line at row 22, `column` (22 after a game, 24 from the Esc menu): the pay-out
// `winnings` with its words, "К сожалению" for nothing, "Поздравляем!" else.
void print_result_line(Services& s, int column, long winnings);

// Runs the screen `screen` once.
Screen run_screen(Screen screen, Services& s, GameState& g);

}  // namespace game
