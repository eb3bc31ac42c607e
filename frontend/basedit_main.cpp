#include "editor/editor.h"
#include "frontend/frontend.h"

int main(int argc, char** argv) {
    return frontend::run_interactive({"basedit", "basedit", "the question base editor of zorvo"}, argc, argv,
                                   editor::run);
}
