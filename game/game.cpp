#include "game/game.h"

namespace game {
int run(screen::Services& s) {
    s.set_colour(9);
    s.clear_screen();
    s.print_text("zorvo: under construction");
    s.wait_key();
    return 0;
}
}  // namespace game
