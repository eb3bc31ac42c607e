#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "qzb/cli.h"
#include "text/messages.h"

int main(int argc, char** argv) {
    text::use_user_language(text::installed_catalogues());
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    int status = qzb::run(args, std::cin, std::cout, std::cerr, isatty(STDOUT_FILENO) == 1);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << text::tr("qzb: error: cannot write to standard output") << "\n";
        return qzb::exit_problems;
    }
    return status;
}
