// Any base the readers accept and any record: an append of a storable record reads back as
// the old records plus the new one; anything else is refused and leaves the base as it was.
#include <cstdint>

#include "fuzz/fuzz_target.h"
#include "tests/bases/properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace bases;
    const auto c = properties::decode_case(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::require(properties::check_append(fuzz::scratch_base(), c.base, c.record));
    return 0;
}
