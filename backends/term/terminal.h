#pragma once
// Running a program in the terminal it was started from, for machines without a
// graphical display and sessions over ssh.
#include <string_view>

#include "backends/term/term_backend.h"
#include "screen/services.h"

namespace screen::term {

// Runs `program` in the terminal on standard input and output: keys read raw, the screen
// drawn on the terminal's alternate screen with the cursor hidden. The terminal is put
// back as it was however the program ends: by returning, by ProgramEnd, by an exception
// (which then goes on), by Ctrl+C (status 130) or by a signal that ends the process
// (every signal whose default action ends the process; the handlers run on a stack of
// their own, so a stack overflow still restores it). Ctrl+Z
// suspends it as usual. Returns the program's exit status; 1, after a message on standard
// error, when there is no terminal to run in.
// `name` starts the messages on standard error; `title` is shown as the terminal's title.
// With Output::Lines the screen is written as lines of text for screen readers and braille
// displays (the terminal's own screen, no cursor placing, no title); keys are read alike.
int run_in_terminal(std::string_view name, std::string_view title, const Program& program,
                    Output output = Output::Screen);

// True when standard input and output are a terminal that can show the screen (one that
// can place the cursor: not TERM=dumb).
bool usable();

}  // namespace screen::term
