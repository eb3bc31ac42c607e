#pragma once
// The editor state: everything the editor's screens share, in one place, for the whole run.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bases/bases.h"
#include "board/question_cells.h"

namespace editor {

// The screens of the editor. Each screen function draws, waits and returns the screen that
// comes next; the program loops over them, so no screen calls another.
enum class Screen {
    MainMenu,             // main_menu: the box captioned MENU
    LoadingScreen,        // loading_screen: the loading box, then the base loading
    BaseLoading,          // base_loading: loads the three bases, then the counts or the round choice
    SummaryMenu,          // summary_menu: "Далее" / "Назад" under the counts
    EditorMenu,           // editor_menu: the box captioned MENU2
    AddQuestion,          // add_question_wizard: five fields, the correct answer, the round, the append
    ChangeQuestionStart,  // change_question_start: blank screen, then the base loading for a change
    RoundChoice,          // round_choice
    BrowserSetUp,         // browser_set_up: the answer frame; round 1 goes on to the browser
    QuestionBrowser,      // question_browser: the title box, then the browser's keys
    ChangeQuestion,       // change_question: the chosen record's five fields and letter, then the rewrite
    Failure,              // show_failure: a base could not be read or written; the end with status 1
    Exit,                 // the program ends with EditorState::exit_status
};

struct EditorState {
    // Shared by every menu and choice strip: the position selected on the screen in use.
    int selection = 1;
    // Set while the bases are loaded again for the change-question screens.
    bool reload_for_change = false;

    // The loaded records of rounds 1 to 3 (index 0 = round 1), within the editor's capacities.
    std::array<std::vector<bases::Record>, 3> loaded;
    int loaded_count(int round) const { return static_cast<int>(loaded[static_cast<std::size_t>(round - 1)].size()); }

    // The round-1 question the browser shows, from 1, and the cells its texts cover.
    int browsed_question = 1;
    board::QuestionCells browsed_cells;

    // What Failure shows: the error and a short second line for the user (code page 866).
    std::optional<bases::Error> failure;
    std::string failure_note;

    // A note the editor menu shows once, below its box (code page 866): that a question was
    // stored beyond what the game takes from its base.
    std::string menu_note;

    int exit_status = 0;
};

}  // namespace editor
