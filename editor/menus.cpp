// The main menu, the loading screen with the question counts, the summary menu, the
// editor menu and the failure screen.
#include <cstdio>

#include "bases/bases.h"
#include "editor/screens.h"
#include "editor/text.h"
#include "editor/widgets.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "text/cp866.h"

namespace editor {

namespace keys = screen::keys;
using text::box_row;
using text::print_at;

namespace {

void main_menu_up_step(Services& s, EditorState& e) {
    marker_step(s, e.selection, 1, 5, -1);
    screen::menu::show_counter(s, e.selection);
}
void main_menu_down_step(Services& s, EditorState& e) {
    marker_step(s, e.selection, 1, 5, +1);
    screen::menu::show_counter(s, e.selection);
}

void summary_step(Services& s, EditorState& e, int delta) {
    marker_step(s, e.selection, 4, 5, delta);
    s.locate(24, 26);
    s.print_text(text::cp(u8"Выбран пункт: "), false);
    s.print_number(e.selection - 3);
}

void editor_menu_step(Services& s, EditorState& e, int delta) {
    marker_step(s, e.selection, 1, 3, delta);
    screen::menu::show_counter(s, e.selection);
}

}  // namespace

Screen main_menu(Services& s, EditorState& e) {
    s.clear_screen();
    print_at(s, 3, 17, box_row(u8"╔", u8"═", u8"╗", 46));
    print_at(s, 4, 17, box_row(u8"║", u8" ", u8"║", 46));
    print_at(s, 5, 17, u8"║  Обновление баз brevintor zorvo! Версия 1.0  ║");
    print_at(s, 6, 17, box_row(u8"║", u8" ", u8"║", 46));
    print_at(s, 7, 17, box_row(u8"╚", u8"═", u8"╝", 46));
    print_at(s, 10, 25, u8"           ┌──────┐    ┌───┐ ");
    print_at(s, 11, 25, u8" ╔═════════╡ MENU ╞════╡   ╞╗");
    print_at(s, 12, 25, u8" ║         └──────┘    └───┘║");
    print_at(s, 13, 25, u8" ╠══════════════════════════╣");
    print_at(s, 14, 25, u8" ║+  Начать редактирование  ║");
    print_at(s, 15, 25, u8" ╠══════════════════════════╣");
    print_at(s, 16, 25, u8" ║  О игре brevintor zorvo  ║");
    print_at(s, 17, 25, u8" ╠══════════════════════════╣");
    print_at(s, 18, 25, u8" ║        Настройки         ║");
    print_at(s, 19, 25, u8" ╠══════════════════════════╣");
    print_at(s, 20, 25, u8" ║         Помощь           ║");
    print_at(s, 21, 25, u8" ╠══════════════════════════╣");
    print_at(s, 22, 25, u8" ║+         Выход           ║");
    print_at(s, 23, 25, u8" ╚══════════════════════════╝");
    s.set_colour(13);
    print_at(s, 25, 10, box_row(u8"╔", u8"═", u8"╗", 61));
    print_at(s, 26, 10, box_row(u8"║", u8" ", u8"║", 61));
    print_at(s, 27, 10, u8"║     К сожалению, мне не удалось дописать эту прогу...       ║");
    print_at(s, 28, 10, box_row(u8"║", u8" ", u8"║", 61));
    print_at(s, 29, 10, u8"║      Используйте только функции, помеченные знаком +!       ║");
    print_at(s, 30, 10, box_row(u8"╚", u8"═", u8"╝", 61));
    s.set_colour(9);
    // Coming back, `selection` is what the previous screen left: the Up step shows the item
    // above it (or the first).
    main_menu_up_step(s, e);
    while (true) {
        const std::string key = key_wait(s, screen::menu::offer(1, 5, e.selection));
        if (key == keys::down) {
            main_menu_down_step(s, e);
        } else if (key == keys::enter) {
            // Only the first item does anything; the other four, with or without "+", end the program.
            return e.selection == 1 ? Screen::LoadingScreen : Screen::Exit;
        } else if (key == keys::up) {
            main_menu_up_step(s, e);
        }
    }
}

Screen loading_screen(Services& s, EditorState&) {
    s.clear_screen();
    print_at(s, 3, 17, box_row(u8"╔", u8"═", u8"╗", 46));
    print_at(s, 4, 17, box_row(u8"║", u8" ", u8"║", 46));
    print_at(s, 5, 17, u8"║ Идет загрузка баз вопросов brevintor zorvo...║");
    for (int row = 6; row <= 10; ++row) print_at(s, row, 17, box_row(u8"║", u8" ", u8"║", 46));
    print_at(s, 11, 17, box_row(u8"╚", u8"═", u8"╝", 46));
    return Screen::BaseLoading;
}

Screen base_loading(Services& s, EditorState& e) {
    for (int round = 1; round <= 3; ++round) {
        const auto path = bases::base_path(round);
        auto records = bases::load_base(path, bases::editor_capacities.of(round));
        if (!records) {
            e.failure = records.error();
            e.failure_note = path.string();
            return Screen::Failure;
        }
        e.loaded[static_cast<std::size_t>(round - 1)] = std::move(*records);
    }
    if (e.reload_for_change) return Screen::RoundChoice;

    static constexpr std::u8string_view captions[3] = {u8"Загружено вопросов первого раунда: ",
                                                       u8"Загружено вопросов второго раунда: ",
                                                       u8"Загружено вопросов третьего раунда: "};
    for (int round = 1; round <= 3; ++round) {
        s.locate(6 + round, 19);
        s.print_text(text::cp(captions[round - 1]), false);
        s.print_number(e.loaded_count(round));
    }
    e.selection = 4;
    return Screen::SummaryMenu;
}

Screen summary_menu(Services& s, EditorState& e) {
    print_at(s, 19, 25, u8" ╔══════════════════════════╗");
    print_at(s, 20, 25, u8" ║+         Далее           ║");
    print_at(s, 21, 25, u8" ╠══════════════════════════╣");
    print_at(s, 22, 25, u8" ║+         Назад           ║");
    print_at(s, 23, 25, u8" ╚══════════════════════════╝");
    summary_step(s, e, -1);
    while (true) {
        const std::string key = key_wait(s, screen::menu::offer(4, 5, e.selection));
        if (key == keys::down) {
            summary_step(s, e, +1);
        } else if (key == keys::enter) {
            return e.selection == 5 ? Screen::MainMenu : Screen::EditorMenu;
        } else if (key == keys::up) {
            summary_step(s, e, -1);
        }
    }
}

Screen editor_menu(Services& s, EditorState& e) {
    s.clear_screen();
    e.selection = 1;
    print_at(s, 3, 17, box_row(u8"╔", u8"═", u8"╗", 46));
    print_at(s, 4, 17, box_row(u8"║", u8" ", u8"║", 46));
    print_at(s, 5, 17, u8"║                 Редактор баз                 ║");
    print_at(s, 6, 17, box_row(u8"║", u8" ", u8"║", 46));
    print_at(s, 7, 17, box_row(u8"╚", u8"═", u8"╝", 46));
    print_at(s, 10, 25, u8"          ┌───────┐    ┌───┐  ");
    print_at(s, 11, 25, u8" ╔════════╡ MENU2 ╞════╡   ╞╗");
    print_at(s, 12, 25, u8" ║        └───────┘    └───┘║");
    print_at(s, 13, 25, u8" ╠══════════════════════════╣");
    print_at(s, 14, 25, u8" ║+     Добавить вопрос     ║");
    print_at(s, 15, 25, u8" ╠══════════════════════════╣");
    print_at(s, 16, 25, u8" ║      Изменить вопрос     ║");
    print_at(s, 17, 25, u8" ╠══════════════════════════╣");
    print_at(s, 18, 25, u8" ║+         Назад           ║");
    print_at(s, 19, 25, u8" ╚══════════════════════════╝");
    if (!e.menu_note.empty()) {
        std::fprintf(stderr, "basedit: %s\n", ::text::cp866_to_utf8(e.menu_note, ::text::Controls::AsGlyphs).c_str());
        s.set_colour(14);
        print_at(s, 22, 3, e.menu_note);
        s.set_colour(9);
        e.menu_note.clear();
    }
    editor_menu_step(s, e, -1);
    while (true) {
        const std::string key = key_wait(s, screen::menu::offer(1, 3, e.selection));
        if (key == keys::down) {
            editor_menu_step(s, e, +1);
        } else if (key == keys::enter) {
            if (e.selection == 1) return Screen::AddQuestion;
            if (e.selection == 2) return Screen::ChangeQuestionStart;
            return Screen::MainMenu;
        } else if (key == keys::up) {
            editor_menu_step(s, e, -1);
        }
    }
}

Screen show_failure(Services& s, EditorState& e) {
    const bases::Error& error = *e.failure;
    const std::string message = bases::message(error);
    std::fprintf(stderr, "basedit: %s: %s", error.path.string().c_str(), message.c_str());
    if (!error.detail.empty()) std::fprintf(stderr, " (%s)", error.detail.c_str());
    if (!e.failure_note.empty() && e.failure_note != error.path.string())
        std::fprintf(stderr, ": %s", ::text::cp866_to_utf8(e.failure_note, ::text::Controls::AsGlyphs).c_str());
    std::fprintf(stderr, "\n");

    for (int row = note_row - 1; row <= note_row + 1; ++row) print_at(s, row, 3, text::blanks(76));
    s.set_colour(12);
    print_at(s, note_row - 1, 3, message);
    print_at(s, note_row, 3, e.failure_note);
    s.set_colour(9);
    print_at(s, note_row + 1, 3, u8"Нажмите любую клавишу");
    key_wait(s, screen::any_key_offer());
    e.exit_status = 1;
    return Screen::Exit;
}

}  // namespace editor
