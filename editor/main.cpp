#include "editor/editor.h"
#include "screen/frontend.h"

int main(int argc, char** argv) {
    return screen::run_interactive({"basedit", "basedit", "the question base editor of zorvo"}, argc, argv,
                                   editor::run);
}
