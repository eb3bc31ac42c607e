// One reading in a fresh process, as a program reads its bases at start: the benchmarks
// run this per iteration, so no reading finds a heap that an earlier one warmed.
//
//   zorvo_load_once load FILE      load_base without a capacity
//   zorvo_load_once floor FILE     the floor: read() in 64 KiB chunks, line breaks by memchr
//   zorvo_load_once game DIR       the three bases of DIR at the game's capacities
//   zorvo_load_once none           start and exit only
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "bases/bases.h"

namespace {

int floor_read(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    std::vector<char> buffer(64 * 1024);
    std::size_t lines = 0;
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
        const char* p = buffer.data();
        const char* end = p + n;
        while (const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            ++lines;
            p = static_cast<const char*>(hit) + 1;
        }
    }
    ::close(fd);
    return lines > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "none") return 0;
    if (argc != 3) {
        std::fprintf(stderr, "usage: zorvo_load_once load|floor FILE | game DIR | none\n");
        return 2;
    }
    if (mode == "floor") return floor_read(argv[2]);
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
