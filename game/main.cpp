#include "game/game.h"
#include "screen/frontend.h"

int main(int argc, char** argv) {
    return screen::run_interactive({"zorvo", "О, звездоловка!", "the win-a-million quiz game"}, argc, argv, game::run);
}
