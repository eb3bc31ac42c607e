// The page's program, on the web back end in the folder the page filled with the bases:
// the game, or the editor where the build defines ZORVO_WEB_EDITOR=1. Each page loads only
// its own program; the base tool's checks are a module of their own (web_qzb.cpp).
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <exception>

#include "backends/web/web_backend.h"
#include "backends/web/web_page.h"
#include "text/cp866.h"

#if ZORVO_WEB_EDITOR
#include "editor/editor.h"
namespace {
constexpr const char* program_name = "basedit";
int program(screen::Services& s) { return editor::run(s); }
}  // namespace
#else
#include "game/game.h"
namespace {
constexpr const char* program_name = "zorvo";
int program(screen::Services& s) { return game::run(s); }
}  // namespace
#endif

extern "C" {

// Stores in the page's storage the bases the program changed since it last looked, and
// waits until they are stored (backends/web/web_page.js, asynchronous in the page).
void zorvo_web_save_bases();

// The code page 866 code of a typed character, or -1 where the code page lacks it.
EMSCRIPTEN_KEEPALIVE int zorvo_web_cp866_of(int ch) {
    if (ch < 0) return -1;
    const auto code = text::unicode_to_cp866(static_cast<char32_t>(ch));
    return code ? *code : -1;
}
}

int main() {
    // Emscripten starts with a umask of 0777, which would make every new file unreadable
    // (the file beside a base that a change renames over it).
    ::umask(022);
    // What the program wrote reaches the page's storage before it waits again.
    screen::web::WebBackend backend(zorvo_web_save_bases);
    int status = 1;
    try {
        status = screen::run_on(backend, program);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program_name, e.what());
    }
    zorvo_web_ended(status);
    return status;
}
