// The post-game menu and the Esc menu: a boxed list over the board, markers beside the
// selected line, Up and Down to move (no wrap-around), Enter to choose.
#include <array>

#include "game/screens.h"
#include "game/text.h"
#include "screen/menu.h"

namespace game {
namespace {

using text::cp;

// Shows the box and runs the selection; returns the chosen line (1..`lines`).
int run_menu(Services& s, const std::vector<const char8_t*>& box, int lines) {
    for (std::size_t i = 0; i < box.size(); ++i) {
        s.locate(10 + static_cast<int>(i), screen::menu::list_column);
        s.print_text(cp(box[i]));
    }
    // Both menus blank the markers of lines 1 to 3 (rows 14, 16 and 18).
    return screen::menu::run_selection(s, {1, lines, 1, 3}, 1);
}

// Removes the Esc menu: 47 blanks at column 20 of rows 10 to 23.
void remove_menu_area(Services& s) { text::blank_rows(s, 10, 23, 20, 47); }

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
        g.start_new_game();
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
        g.start_new_game();
        remove_menu_area(s);
        return Screen::DrawBoard;
    }
    print_result_line(s, 24, g.winnings);
    s.wait_key(screen::any_key_offer());
    return Screen::Exit;
}

}  // namespace game
