// One reading in a fresh process, as a program reads its bases at start: the benchmarks
// run this per iteration, so no reading finds a heap that an earlier one warmed.
//
//   zorvo_load_once load FILE      load_base without a capacity
//   zorvo_load_once floor FILE     the floor: read() in 64 KiB chunks, line breaks by memchr
//   zorvo_load_once game DIR       the three bases of DIR at the game's capacities
//   zorvo_load_once none           start and exit only
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "bases/bases.h"
#include "bench/floor_read.h"

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "none") return 0;
    if (argc != 3) {
        std::fprintf(stderr, "usage: zorvo_load_once load|floor FILE | game DIR | none\n");
        return 2;
    }
    if (mode == "floor") return bench::read_and_count_lines(argv[2]) > 0 ? 0 : 1;
    if (mode == "load") return bases::load_base(argv[2], SIZE_MAX) ? 0 : 1;
    if (mode == "game") {
        for (int round = 1; round <= 3; ++round) {
            const auto loaded =
                bases::load_base(std::filesystem::path(argv[2]) / bases::base_path(round), bases::game_capacities.of(round));
            if (!loaded) return 1;
        }
        return 0;
    }
    return 2;
}
