#pragma once
#include <functional>

#include "game/state.h"
#include "screen/services.h"

namespace game {

// The whole run of the game over the screen services; returns the exit status.
int run(screen::Services& services);

// Called before each screen after the start-up, with that screen and the state as it
// stands then (which it may change); answering false ends the run before that screen.
using BeforeScreen = std::function<bool(Screen next, GameState& state)>;

// The same run on `state` (a fresh one), watched by `before_screen`: how the tests and the
// benchmarks see a game from inside. Returns the exit status as the state holds it when
// the run ends.
int run_watched(screen::Services& services, GameState& state, const BeforeScreen& before_screen);

}  // namespace game
