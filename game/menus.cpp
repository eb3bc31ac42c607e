// The post-game menu and the Esc menu: a boxed list over the board, markers beside the
// selected line, Up and Down to move (no wrap-around), Enter to choose.
#include <array>

#include "game/screens.h"
#include "game/text.h"
#include "screen/keys.h"
#include "screen/menu.h"

namespace game {
namespace {

using text::cp;

// Shows the box and runs the selection; returns the chosen line (1..size of `lines`).
int run_menu(Services& s, const std::vector<const char8_t*>& box, int lines) {
    for (std::size_t i = 0; i < box.size(); ++i) {
        s.locate(10 + static_cast<int>(i), screen::menu::list_column);
        s.print_text(cp(box[i]));
    }
    int menu_choice = 1;
    while (true) {
        // Both menus erase the markers of lines 1 to 3 (rows 14, 16 and 18).
        for (int line = 1; line <= 3; ++line) screen::menu::erase_markers(s, line);
        screen::menu::show_markers(s, menu_choice);
        screen::menu::show_counter(s, menu_choice);
        while (true) {
            const std::string key = s.wait_key(screen::menu::offer(1, lines, menu_choice));
            if (key == screen::keys::down) {
                if (menu_choice < lines) ++menu_choice;
                break;
            }
            if (key == screen::keys::up) {
                if (menu_choice > 1) --menu_choice;
                break;
            }
            if (key == screen::keys::enter) return menu_choice;
        }
    }
}

// Removes the Esc menu: 47 blanks at column 20 of rows 10 to 23.
void remove_menu_area(Services& s) { text::blank_rows(s, 10, 23, 20, 47); }

void reset_for_new_game(GameState& g) {
    g.phone_seconds = 30;
    g.level = 0;
    g.fifty_used = false;
    g.phone_used = false;
    g.audience_used = false;
}

}  // namespace

Screen post_game_menu(Services& s, GameState& g) {
    const int choice = run_menu(s,
                                {
                                    u8"                       ┌───┐ ",
                                    u8" ╔═════════════════════╡   ╞╗",
                                    u8" ║                     └───┘║",
                                    u8" ╠══════════════════════════╣",
                                    u8" ║    Начать новую игру     ║",
                                    u8" ╠══════════════════════════╣",
                                    u8" ║          Выход           ║",
                                    u8" ╚══════════════════════════╝",
                                },
                                2);
    if (choice == 1) {
        reset_for_new_game(g);
        return Screen::DrawBoard;
    }
    if (g.is_millionaire) g.winnings = 1000000;
    print_result_line(s, 22, g.winnings);
    s.wait_key(screen::any_key_offer());
    return Screen::Exit;
}

Screen esc_menu(Services& s, GameState& g) {
    const int choice = run_menu(s,
                                {
                                    u8"     ┌───────────────┐ ┌───┐ ",
                                    u8" ╔═══╡ Вы нажали esc ╞═╡   ╞╗",
                                    u8" ║   └───────────────┘ └───┘║",
                                    u8" ╠══════════════════════════╣",
                                    u8" ║     Продолжить игру      ║",
                                    u8" ╠══════════════════════════╣",
                                    u8" ║    Начать новую игру     ║",
                                    u8" ╠══════════════════════════╣",
                                    u8" ║          Выход           ║",
                                    u8" ╚══════════════════════════╝",
                                },
                                3);
    if (choice == 1) {
        remove_menu_area(s);
        return Screen::QuestionWait;
    }
    if (choice == 2) {
        reset_for_new_game(g);
        remove_menu_area(s);
        return Screen::DrawBoard;
    }
    print_result_line(s, 24, g.winnings);
    s.wait_key(screen::any_key_offer());
    return Screen::Exit;
}

}  // namespace game
