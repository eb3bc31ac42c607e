#pragma once
// The game's one setting: the hidden key of the welcome prompt, which switches on
// unlimited lifelines for the rest of the run. F10: a function key that neither the window
// (fullscreen, screenshot) nor any screen of the game uses.
#include <string>

#include "screen/keys.h"

namespace game::settings {

inline const std::string hidden_key = screen::keys::function_key(10);

}  // namespace game::settings
