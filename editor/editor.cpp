#include "editor/editor.h"

namespace editor {
int run(screen::Services& s) {
    s.set_colour(9);
    s.clear_screen();
    s.print_text("basedit: under construction");
    s.wait_key();
    return 0;
}
}  // namespace editor
