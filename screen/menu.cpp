#include "screen/menu.h"


namespace screen::menu {

int move_selection(Services& s, const Selection& menu, int selection, int delta) {
    // At an end the move goes back one line first, so it lands on the end again.
    if (delta < 0 && selection == menu.first) selection = menu.first + 1;
    if (delta > 0 && selection == menu.last) selection = menu.last - 1;
    for (int line = menu.blank_first; line <= menu.blank_last; ++line) erase_markers(s, line);
    selection += delta;
    show_markers(s, selection);
    menu.counter(s, selection);
    return selection;
}

int run_selection(Services& s, const Selection& menu, int selection) {
    selection = move_selection(s, menu, selection, -1);
    while (true) {
        const std::string key = s.wait_key(offer(menu.first, menu.last, selection));
        if (key == keys::down) selection = move_selection(s, menu, selection, +1);
        else if (key == keys::up) selection = move_selection(s, menu, selection, -1);
        else if (key == keys::enter) return selection;
    }
}

}  // namespace screen::menu
