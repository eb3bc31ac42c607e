#include "editor/editor.h"
#include "frontend/frontend.h"
#include "text/messages.h"

int main(int argc, char** argv) {
    return frontend::run_interactive({"basedit", "basedit", text::N_("the question base editor of zorvo")}, argc, argv,
                                   editor::run);
}
