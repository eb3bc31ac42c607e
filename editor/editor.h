#pragma once
#include "screen/services.h"

namespace editor {

// The whole run of the base editor over the screen services; returns the exit status.
int run(screen::Services& services);

}  // namespace editor
