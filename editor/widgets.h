#pragma once
// The pieces the editor's screens share: the key wait, the menus' marker steps, the title
// box, the choice strips and the line editor.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "board/fields.h"
#include "editor/state.h"
#include "screen/services.h"

namespace editor {

using screen::Services;

// Waits for the next key (never a busy loop) and returns its text, never empty; `offer`
// tells what a touch stands for meanwhile.
std::string key_wait(Services& s, const screen::Offer& offer = {});

// One move of a menu's marker over the items first..last on rows 12 + 2 * item: a blank in
// every marker cell (columns 25 and 54), `selection` one up (delta -1) or down (+1) but
// never past either end, then ► and ◄ beside the selected item.
void marker_step(Services& s, int& selection, int first, int last, int delta);

// The title box at rows 3 to 7, column 17, with `title` (48 characters) on row 5.
void title_box(Services& s, std::u8string_view title);

// A choice strip of three rows at column 25 whose cells are highlighted one at a time.
struct ChoiceStrip {
    int top_row;
    std::array<std::u8string_view, 3> rows;
    std::u8string_view labels;  // one character per position, e.g. u8"ABCD"
    int positions() const { return static_cast<int>(labels.size()); }
};
inline constexpr ChoiceStrip answer_strip{
    22, {u8" ┌───┬───┬───┬───┐", u8" │ A │ B │ C │ D │", u8" └───┴───┴───┴───┘"}, u8"ABCD"};
inline constexpr ChoiceStrip round_strip{25, {u8" ┌───┬───┬───┐", u8" │ 1 │ 2 │ 3 │", u8" └───┴───┴───┘"}, u8"123"};

// The Left (delta -1) or Right (+1) step: the strip again, `selection` one along but
// never past either end, and the highlight on the selected cell.
void strip_step(Services& s, EditorState& e, const ChoiceStrip& strip, int delta);
// Prints the strip with `start` (1-based) highlighted; `selection` becomes `start`.
void open_strip(Services& s, EditorState& e, const ChoiceStrip& strip, int start);
// The strip's keys: Right and Left move, Enter chooses (the position comes back), Esc gives
// nothing. Other keys are ignored.
std::optional<int> run_strip(Services& s, EditorState& e, const ChoiceStrip& strip);

// Whether a key is text for a field: a single character that is no control character
// (codes 0 to 31 and 127). Extended keys are not text.
bool is_text_key(std::string_view key);
// Whether `text` is storable in a base or becomes so once its trailing blanks are followed
// by another character. The line editor refuses any key after which this no longer holds,
// so the user can never type himself into a text no base can hold.
bool completable(std::string_view text);

// Where the line editor shows "Это поле не должно быть пустым !!!" when a key leaves the
// field empty.
enum class EmptyWarning {
    // At row 35, column 3, left standing until later prints cover it: the wizard's place,
    // where the question is typed first.
    OverQuestion,
    // On the note row, taken away as soon as the field holds a character again: for the
    // change of a record, whose question stands on row 35.
    AsNote,
};

// The line editor. The field starts with `text` (shown in it; empty in the wizard) and
// takes text keys up to its maximum; Backspace removes the last character, Enter ends a
// non-empty storable text, Esc gives nothing. A key that leaves the field empty shows the
// warning where `warning` says. The note row carries the editor's own notes: a text longer
// than the field, and a text that ends in a blank after a double quote (which no base can
// hold).
std::optional<std::string> line_editor(Services& s, const board::Field& field, std::string text, EmptyWarning warning);

// The row of the line editor's notes and of the failure messages: free on the wizard's
// and on the change's screens.
inline constexpr int note_row = 30;

}  // namespace editor
