#include "editor/editor.h"

#include "editor/screens.h"
#include "editor/text.h"

namespace editor {

Screen run_screen(Screen screen, Services& s, EditorState& e) {
    switch (screen) {
        case Screen::MainMenu: return main_menu(s, e);
        case Screen::LoadingScreen: return loading_screen(s, e);
        case Screen::BaseLoading: return base_loading(s, e);
        case Screen::SummaryMenu: return summary_menu(s, e);
        case Screen::EditorMenu: return editor_menu(s, e);
        case Screen::AddQuestion: return add_question_wizard(s, e);
        case Screen::ChangeQuestionStart: return change_question_start(s, e);
        case Screen::RoundChoice: return round_choice(s, e);
        case Screen::BrowserSetUp: return browser_set_up(s, e);
        case Screen::QuestionBrowser: return question_browser(s, e);
        case Screen::ChangeQuestion: return change_question(s, e);
        case Screen::Failure: return show_failure(s, e);
        case Screen::Exit: break;
    }
    return Screen::Exit;
}

int run(screen::Services& s) {
    EditorState e;
    s.set_colour(screen_colour);
    s.clear_screen();
    e.selection = 1;
    Screen next = Screen::MainMenu;
    while (next != Screen::Exit) next = run_screen(next, s, e);
    return e.exit_status;
}

}  // namespace editor
