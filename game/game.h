#pragma once
#include "screen/services.h"

namespace game {

// The whole run of the game over the screen services; returns the exit status.
int run(screen::Services& services);

}  // namespace game
