#include "frontend/frontend.h"
#include "probe.h"

int main(int argc, char** argv) {
    return frontend::run_interactive({"zorvo-probe", probe::title, "shows a test card and logs its keys"}, argc, argv,
                                   probe::run);
}
