// The add-question wizard: drawn over the editor menu, it takes the five texts, the correct
// letter and the round, and appends the record to that round's base.
#include <array>
#include <string_view>

#include "bases/bases.h"
#include "board/answer_frame.h"
#include "board/question_cells.h"
#include "editor/screens.h"
#include "editor/text.h"
#include "editor/widgets.h"

namespace editor {

namespace {

constexpr std::array<std::u8string_view, 5> field_titles{
    u8"║             Введите сам вопрос               ║", u8"║             Введите вариант A                ║",
    u8"║             Введите вариант B                ║", u8"║             Введите вариант C                ║",
    u8"║             Введите вариант D                ║"};

}  // namespace

Screen add_question_wizard(Services& s, EditorState& e) {
    board::draw_answer_frame(s);
    board::print_answer_labels(s);
    s.set_colour(screen_colour);

    // Nothing of an earlier run is carried over: every run starts with empty fields.
    bases::Record record;
    for (std::size_t f = 0; f < board::record_fields.size(); ++f) {
        title_box(s, field_titles[f]);
        auto typed = line_editor(s, board::record_fields[f], {}, EmptyWarning::OverQuestion);
        if (!typed) return Screen::EditorMenu;
        record.fields[f] = std::move(*typed);
    }

    title_box(s, u8"║          Выберите правильный ответ           ║");
    open_strip(s, e, answer_strip, 1);
    const auto letter = run_strip(s, e, answer_strip);
    if (!letter) return Screen::EditorMenu;
    record.fields[5] = bases::letter_of_answer(*letter);

    title_box(s, u8"║          Выберите степень сложности          ║");
    open_strip(s, e, round_strip, 1);
    const auto round = run_strip(s, e, round_strip);
    if (!round) return Screen::EditorMenu;

    const auto path = bases::base_path(*round);
    std::uint64_t number = 0;
    const bases::Status appended = bases::append_record(path, record, &number);
    if (!appended) {
        const bases::Error& error = appended.error();
        e.failure = error;
        // The note says what is on disk: a failed append that could not be cut back may have
        // left part of the question in the file.
        e.failure_note = error.kind == bases::ErrorKind::NotFound
                             ? text::cp(u8"Вопрос не сохранен: нет файла ") + path.string()
                         : !error.restored
                             ? text::cp(u8"Вопрос не сохранен: в файле ") + path.string() +
                                   text::cp(u8" может остаться недописанный вопрос")
                             : text::cp(u8"Вопрос не сохранен, файл ") + path.string() + text::cp(u8" не изменен");
        return Screen::Failure;
    }
    // The loaded bases stay as they were: the counts show the new question after the next load.
    // The game takes only the first questions of a base up to its capacity: a question stored
    // beyond them is kept but never asked, and the user is told so.
    const std::size_t game_takes = bases::game_capacities.of(*round);
    if (number > game_takes) {
        e.menu_note = text::cp(u8"Вопрос ") + std::to_string(number) + text::cp(u8" записан, но игра берёт из ") +
                      path.string() + text::cp(u8" только первые ") + std::to_string(game_takes);
    }
    return Screen::EditorMenu;
}

}  // namespace editor
