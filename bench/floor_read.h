#pragma once
// The floor of every reading figure: the file read in 64 KiB chunks, as the reader reads
// it, with every line break found by memchr (the least any reader of these files must do).
// Returns the line breaks found; 0 when the file cannot be opened.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace bench {

inline std::size_t read_and_count_lines(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    static std::vector<char> buffer(64 * 1024);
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
    return lines;
}

}  // namespace bench
