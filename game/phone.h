#pragma once
// The phone lifeline's one-second step, apart from its screen so that tests can drive it.
#include "game/state.h"
#include "screen/services.h"

namespace game {

// Runs once a second while the telephone is shown: prints `phone_seconds` at row 9,
// column 54 with a line break and lowers it by one. When the count has run out (the 0 has
// just been shown, or a call began with no seconds left) it prints "Время истекло!!! "
// at row 10, column 1, leaves `phone_seconds` at -1, disarms the tick and answers Leave,
// so the wait in progress returns empty and the telephone ends.
screen::TickAction countdown_step(screen::Services& s, GameState& g);

}  // namespace game
