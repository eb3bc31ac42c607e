// Any bytes as a base: the reader's two uses agree. load_base (the programs) and the placed
// reading of RecordReader (the tools) give the same records and stop at the same byte, in any
// chunks and from a file alike, and every place reported is where the bytes say.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "fuzz/fuzz_target.h"
#include "tests/bases/placed_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace bases;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::require(properties::check_placed_reading(bytes));

    static const int fd = ::memfd_create("base", 0);
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    if (::lseek(fd, 0, SEEK_SET) != 0) std::abort();
    RecordReader from_file(fd, size);
    RecordReader from_memory(bytes);
    if (!properties::same_placed(properties::read_placed(from_file), properties::read_placed(from_memory)))
        fuzz::require("the placed reading of a file and of its bytes differ");
    return 0;
}
