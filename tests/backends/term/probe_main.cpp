// The terminal probe: runs the probe program in the terminal. With PROGRAM_PID_FILE set it
// writes its process id there first, so a test can send it signals.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "backends/term/terminal.h"
#include "probe.h"

int main() {
    if (const char* pid_file = std::getenv("PROGRAM_PID_FILE")) {
        if (std::FILE* f = std::fopen(pid_file, "w")) {
            std::fprintf(f, "%d\n", static_cast<int>(getpid()));
            std::fclose(f);
        }
    }
    return screen::term::run_in_terminal("term_probe", "Проба", termtest::probe_program);
}
