// Runs the game or the editor in the terminal, as the programs do with the terminal back
// end, for the tests of both programs in a real terminal emulator: term_run game|editor,
// or game-lines for the game in the line mode.
#include <cstdio>
#include <string>

#include "backends/term/terminal.h"
#include "editor/editor.h"
#include "game/game.h"

int main(int argc, char** argv) {
    const std::string which = argc == 2 ? argv[1] : "";
    if (which == "game") return screen::term::run_in_terminal("zorvo", "О, звездоловка!", game::run);
    if (which == "game-lines")
        return screen::term::run_in_terminal("zorvo", "О, звездоловка!", game::run, screen::term::Output::Lines);
    if (which == "editor")
        return screen::term::run_in_terminal("basedit", "Редактор баз", editor::run);
    std::fprintf(stderr, "usage: term_run game|game-lines|editor\n");
    return 2;
}
