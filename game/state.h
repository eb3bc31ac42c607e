#pragma once
// The game state: everything the game's screens share, in one place, for the whole run.
#include <array>
#include <string>
#include <vector>

#include "bases/bases.h"
#include "board/question_cells.h"
#include "game/rules.h"

namespace game {

// The screens of the game. Each screen function draws, waits and returns the screen that
// comes next; the program loops over them, so no screen calls another.
enum class Screen {
    Welcome,         // show_welcome
    Rules,           // show_rules
    DrawBoard,       // draw_board (then next_question)
    NextQuestion,    // next_question
    QuestionWait,    // question_wait
    FiftyFifty,      // run_fifty_fifty
    PhoneAFriend,    // run_phone_a_friend
    AskTheAudience,  // run_ask_the_audience
    UsedNotice,      // show_used_notice
    FinishGame,      // finish_game
    Millionaire,     // the millionaire box and its key wait
    PostGameMenu,    // post_game_menu
    EscMenu,         // esc_menu
    Exit,            // the program ends with GameState::exit_status
};

// How the game in progress ends, as question_wait found it; finish_game pays out by it.
enum class Ending {
    WrongAnswer,  // a letter that is not the correct one
    MoneyTaken,   // m
    Esc,          // Esc: the Esc menu, over the board
};

struct GameState {
    // The loaded questions of rounds 1 to 3 (index 0 = round 1) and their counts.
    std::array<std::vector<bases::Record>, 3> questions;
    std::array<int, 3> loaded_count{0, 0, 0};

    int level = 0;          // questions answered correctly in this game, 0..15
    long winnings = 0;      // roubles: the prize of `level` while playing, the amount paid at the end
    int question_index = 0; // 1-based index of the current question in its round
    std::string correct_letter;
    Ending ending = Ending::WrongAnswer;
    std::vector<int> drawn_indices;  // indices drawn in the current round
    // The lifelines used in this game; while unlimited_lifelines holds (the hidden key of
    // the welcome screen) none of them is marked used.
    bool fifty_used = false;
    bool phone_used = false;
    bool audience_used = false;
    bool unlimited_lifelines = false;
    int phone_seconds = 30;
    bool is_millionaire = false;  // the fifteenth question was answered correctly

    int exit_status = 0;

    // The cells the current question and its answers cover, as next_question printed
    // them, so that clear_question_area and the 50:50 can blank them all, however long.
    board::QuestionCells question_cells;

    // Sets up a new game: level 0, every lifeline unused, the phone's 30 seconds, no
    // million. The loaded questions and the welcome screen's hidden key stay, as do the
    // values each question sets before it is asked (the prize, the draw, the correct letter).
    void start_new_game() {
        level = 0;
        fifty_used = false;
        phone_used = false;
        audience_used = false;
        phone_seconds = 30;
        is_millionaire = false;
    }

    // Round of the question asked at `level` (1 to 3).
    int round() const { return rules::round_of_level(level); }
    // The record of the current question (round by `level`, record by `question_index`).
    const bases::Record& current_question() const {
        return questions[static_cast<std::size_t>(round() - 1)][static_cast<std::size_t>(question_index - 1)];
    }
};

}  // namespace game
