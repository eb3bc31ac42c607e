#include "frontend/frontend.h"
#include "text/messages.h"
#include "game/game.h"

int main(int argc, char** argv) {
    return frontend::run_interactive({"zorvo", "О, звездоловка!", text::N_("the win-a-million quiz game")}, argc, argv, game::run);
}
