#pragma once
// Starting an external program.
#include <string>

namespace screen {

// Runs the program `name` without a shell, looked up on PATH's absolute folders only (never
// in the current directory), and waits for it to end. Its outcome is not examined: a missing program or
// one that cannot run is skipped without a word.
void run_program(const std::string& name);

}  // namespace screen
