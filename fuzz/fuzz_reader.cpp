// Any bytes as a base: the reader never fails, capacities give prefixes of each other, the
// chunked and the file reading agree with reading from memory, and what was read writes back.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "fuzz/fuzz_target.h"
#include "tests/bases/properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace bases;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::require(properties::check_reader(bytes));

    static const int fd = ::memfd_create("base", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    for (std::size_t capacity : {std::size_t{1}, std::size_t{300}}) {
        if (!properties::same(load_base(path, capacity), parse_base(bytes, capacity)))
            fuzz::require("load_base and parse_base differ");
    }
    return 0;
}
