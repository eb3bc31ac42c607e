// The change-question screens: the bases loaded again, the round choice, the browser over
// the round-1 questions, and the change of the chosen record.
#include <array>
#include <string_view>

#include "bases/bases.h"
#include "board/answer_frame.h"
#include "board/question_cells.h"
#include "editor/screens.h"
#include "editor/text.h"
#include "editor/widgets.h"
#include "screen/keys.h"

namespace editor {

namespace keys = screen::keys;
using text::box_row;
using text::print_at;

namespace {

constexpr std::array<std::u8string_view, 5> change_titles{
    u8"║             Измените сам вопрос              ║", u8"║            Измените вариант A                ║",
    u8"║            Измените вариант B                ║", u8"║            Измените вариант C                ║",
    u8"║            Измените вариант D                ║"};

void draw_frame_and_labels(Services& s) {
    board::draw_answer_frame(s);
    board::print_answer_labels(s);
    s.set_colour(screen_colour);
}

// The box naming the browsed question, at rows 9 to 11.
void print_chosen_box(Services& s, int number) {
    print_at(s, 9, 25, u8"╔══════════════════════╗");
    print_at(s, 10, 25, u8"║ Выбран вопрос:       ║");
    print_at(s, 11, 25, u8"╚══════════════════════╝");
    s.locate(10, 42);
    s.print_number(number);
}

// The texts of the browsed question at the board's places. Each text shown before goes in
// full: the board's fixed runs, and every cell a longer text covered.
void show_question(Services& s, EditorState& e) {
    print_chosen_box(s, e.browsed_question);
    for (int t = 0; t < board::question_texts; ++t) board::blank_question_text(s, t, e.browsed_cells[t]);
    e.browsed_cells.clear();
    // With no round-1 question the texts stay empty.
    if (e.browsed_question <= e.loaded_count(1)) {
        const bases::Record& record = e.loaded[0][static_cast<std::size_t>(e.browsed_question - 1)];
        s.set_colour(question_colour);
        s.locate(board::question_row, board::question_column);
        e.browsed_cells.record(0, s.print_text(record.question()));
        for (int answer = 1; answer <= 4; ++answer) {
            const auto& p = board::answer_position(answer);
            s.locate(p.row, p.text_column);
            e.browsed_cells.record(answer, s.print_text(record.answer(answer)));
        }
    }
    s.set_colour(screen_colour);
}

void back_step(Services& s, EditorState& e) {
    if (e.browsed_question > 1) --e.browsed_question;
    show_question(s, e);
}

void forward_step(Services& s, EditorState& e) {
    if (e.browsed_question < e.loaded_count(1)) ++e.browsed_question;
    show_question(s, e);
}

}  // namespace

Screen change_question_start(Services& s, EditorState& e) {
    s.clear_screen();
    e.reload_for_change = true;
    return Screen::BaseLoading;
}

Screen round_choice(Services& s, EditorState& e) {
    e.reload_for_change = false;
    s.clear_screen();
    title_box(s, u8"║       Изменение существующих вопросов        ║");
    print_at(s, 9, 17, box_row(u8"╔", u8"═", u8"╗", 46));
    print_at(s, 10, 17, u8"║       Нажмите esc для возврата в меню        ║");
    print_at(s, 11, 17, box_row(u8"╚", u8"═", u8"╝", 46));
    title_box(s, 13, u8"║          Выберите степень сложности          ║");
    open_strip(s, e, round_strip, 1);
    // `selection` keeps the chosen round for the browser's set-up.
    return run_strip(s, e, round_strip) ? Screen::BrowserSetUp : Screen::EditorMenu;
}

Screen browser_set_up(Services& s, EditorState& e) {
    s.clear_screen();
    draw_frame_and_labels(s);
    e.browsed_question = 1;
    e.browsed_cells.clear();
    // Only round 1 can be browsed: rounds 2 and 3 load the bases again and ask anew.
    return e.selection == 1 ? Screen::QuestionBrowser : Screen::ChangeQuestionStart;
}

Screen question_browser(Services& s, EditorState& e) {
    title_box(s, u8"║     Выберите вопрос для редактирования!      ║");
    back_step(s, e);
    while (true) {
        const std::string key = key_wait(s);
        if (key == keys::esc) return Screen::MainMenu;
        if (key == keys::down || key == keys::left) {
            back_step(s, e);
        } else if (key == keys::enter) {
            // An empty round 1 has nothing to change: the screens start again.
            return e.loaded_count(1) >= 1 ? Screen::ChangeQuestion : Screen::ChangeQuestionStart;
        } else if (key == keys::up || key == keys::right) {
            forward_step(s, e);
        } else {
            return Screen::QuestionBrowser;  // the title again and one question back
        }
    }
}

Screen change_question(Services& s, EditorState& e) {
    const std::size_t number = static_cast<std::size_t>(e.browsed_question);
    const bases::Record& current = e.loaded[0][number - 1];

    s.clear_screen();
    draw_frame_and_labels(s);
    print_chosen_box(s, e.browsed_question);
    for (std::size_t f = 0; f < board::record_fields.size(); ++f) {
        const board::Field& field = board::record_fields[f];
        print_at(s, field.row, field.offset + 1, current.fields[f].substr(0, static_cast<std::size_t>(field.maximum)));
    }

    bases::Record changed;
    for (std::size_t f = 0; f < board::record_fields.size(); ++f) {
        title_box(s, change_titles[f]);
        auto typed = line_editor(s, board::record_fields[f], current.fields[f], EmptyWarning::AsNote);
        if (!typed) return Screen::ChangeQuestionStart;
        changed.fields[f] = std::move(*typed);
    }

    title_box(s, u8"║          Измените правильный ответ           ║");
    // A letter other than a to d (a question the game cannot take) starts on A.
    const int start = bases::answer_of_letter(current.correct_letter()).value_or(1);
    open_strip(s, e, answer_strip, start);
    const auto chosen = run_strip(s, e, answer_strip);
    if (!chosen) return Screen::ChangeQuestionStart;
    changed.fields[5] = bases::letter_of_answer(*chosen);

    // A record left as it was needs no rewrite of the base.
    if (changed == current) return Screen::ChangeQuestionStart;
    const auto path = bases::base_path(1);
    // Written only where record `number` still holds what was loaded and shown.
    const bases::Status replaced = bases::replace_record(path, number, changed, current);
    if (!replaced) {
        const bases::Error& error = replaced.error();
        e.failure = error;
        e.failure_note = error.kind == bases::ErrorKind::NotFound
                             ? text::cp(u8"Изменение не сохранено: нет файла ") + path.string()
                         : error.kind == bases::ErrorKind::ChangedOnDisk
                             ? text::cp(u8"Изменение не сохранено: файл ") + path.string() +
                                   text::cp(u8" изменился после загрузки")
                         : !error.restored
                             ? text::cp(u8"Изменение не сохранено, но файл ") + path.string() + text::cp(u8" мог измениться")
                             : text::cp(u8"Изменение не сохранено, файл ") + path.string() + text::cp(u8" не изменен");
        return Screen::Failure;
    }
    return Screen::ChangeQuestionStart;
}

}  // namespace editor
