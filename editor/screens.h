#pragma once
// The editor's screens, one function each. Each returns the screen that comes next.
#include "editor/state.h"
#include "screen/services.h"

namespace editor {

using screen::Services;

// The menus and the base summary.
Screen main_menu(Services& s, EditorState& e);
Screen loading_screen(Services& s, EditorState& e);
// Loads base1.qzb to base3.qzb without drawing; then the counts and the summary menu, or,
// with reload_for_change, the round choice.
Screen base_loading(Services& s, EditorState& e);
Screen summary_menu(Services& s, EditorState& e);
Screen editor_menu(Services& s, EditorState& e);

// The add-question wizard, drawn over the editor menu; appends the record to its round's base.
Screen add_question_wizard(Services& s, EditorState& e);

// The change-question screens.
Screen change_question_start(Services& s, EditorState& e);
Screen round_choice(Services& s, EditorState& e);
Screen browser_set_up(Services& s, EditorState& e);
Screen question_browser(Services& s, EditorState& e);
// Takes new texts and a new letter for the browsed round-1 record and rewrites it in place.
Screen change_question(Services& s, EditorState& e);

// A base could not be read or written: the message, a key, the end with status 1.
Screen show_failure(Services& s, EditorState& e);

// Runs the screen `screen` once.
Screen run_screen(Screen screen, Services& s, EditorState& e);

}  // namespace editor
