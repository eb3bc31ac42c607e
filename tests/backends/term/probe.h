#pragma once
// A small program for testing the terminal back end: it draws a known picture (text in
// every colour, the box-drawing and symbol characters, lines and circles, circles over
// printed blanks) and shows every key it receives as hexadecimal bytes.
//
// Keys with a meaning: q ends with status 0, e with status 7, x aborts (SIGABRT), X calls
// exit(5), T throws an exception, p pauses for half a second, t arms the one-second tick
// for three ticks.
#include <string>

#include "screen/services.h"

namespace termtest {

int probe_program(screen::Services& s);

// "1b" for Esc, "00 48" for Up: the bytes of a key text.
std::string describe_key(const std::string& key);

}  // namespace termtest
