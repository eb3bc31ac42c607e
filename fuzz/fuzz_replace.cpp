// Any base and any record number: a rewrite keeps every byte outside the record, every other
// record reads as before, and a refused one leaves the base as it was.
#include <cstdint>

#include "fuzz/fuzz_target.h"
#include "tests/bases/properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace bases;
    const auto c = properties::decode_case(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::require(properties::check_replace(fuzz::scratch_base(), c.base, c.number, c.record));
    return 0;
}
