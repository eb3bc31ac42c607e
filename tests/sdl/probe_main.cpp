#include "probe.h"
#include "screen/frontend.h"

int main(int argc, char** argv) {
    return screen::run_interactive({"zorvo-probe", probe::title, "shows a test card and logs its keys"}, argc, argv,
                                   probe::run);
}
