#pragma once
// The qzb command line, runnable in-process: the program's main only hands it the arguments
// and the standard streams.
#include <iosfwd>
#include <string>
#include <vector>

namespace qzb {

inline constexpr int exit_ok = 0;
inline constexpr int exit_problems = 1;  // problems found, or a file could not be read or written
inline constexpr int exit_usage = 2;

// `args` without the program's name. Results go to `out`, messages to `err`; `in` is read for
// an import from "-". `out_is_terminal`: `out` shows on a terminal, where an export writes the
// control codes inside texts as list shows them (\t, \r, \n, \xNN), so that a base cannot act
// on the terminal (set its title, write its clipboard, leave its screen).
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
        bool out_is_terminal = false);

}  // namespace qzb
