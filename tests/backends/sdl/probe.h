#pragma once
// A small program for testing the window: it shows a known test card, logs every key it
// receives, and reacts to a few keys in known ways. The tests rebuild the same display
// from the logged keys and compare it with what the window shows.
#include <string>
#include <vector>

#include "screen/display.h"
#include "screen/services.h"

namespace probe {

inline constexpr const char* title = "zorvo probe";

// The test card: the 16 colours as bars, large blocks, a frame around the edges, every
// printable glyph, circles, lines and a one-pixel checkerboard.
void draw_card(screen::Display& display);

// What the probe shows after its n-th key (from 1): the key's codes on row 42. Keys that
// change nothing: "x" (to see that an unchanged picture is not drawn again), "t" (it runs
// `animation_steps` changing frames instead, see run).
void on_key(screen::Display& display, int n, const std::string& key);
inline constexpr int animation_steps = 30;
void animation_step(screen::Display& display, int step);

// The display after the card and these keys, as the probe draws it.
void replay(screen::Display& display, const std::vector<std::string>& keys);

// The program: draws the card, then for each key appends a line "HEX[ HEX] SECONDS" to
// the file named by ZORVO_PROBE_LOG (the key's codes and the monotonic time it came).
// "p" pauses half a second before drawing (keys typed meanwhile stay queued); Esc ends
// the program with status 3.
int run(screen::Services& services);

}  // namespace probe
