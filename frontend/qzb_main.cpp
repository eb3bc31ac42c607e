#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "qzb/cli.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    int status = qzb::run(args, std::cin, std::cout, std::cerr, isatty(STDOUT_FILENO) == 1);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "qzb: error: cannot write to standard output\n";
        return qzb::exit_problems;
    }
    return status;
}
