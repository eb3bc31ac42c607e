// Every input the fuzz targets ever failed on, and their chosen seeds, run as cases here.
#include <gtest/gtest.h>

#include "bases_support.h"
#include "placed_properties.h"

namespace bases::testing {
namespace {

// The parameter is a folder relative to the source directory, so a new input needs only a file
// there and no change here.
class StoredInputs : public ::testing::TestWithParam<const char*> {};

TEST_P(StoredInputs, KeepTheProperties) {
    const std::filesystem::path folder = std::filesystem::path(ZORVO_SOURCE_DIR) / GetParam();
    TempDir dir;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Notes kept beside the inputs are skipped.
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        const std::string bytes = read_whole(entry.path());
        // Names the stored file in each failure below, since one test runs through the whole
        // folder.
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(properties::check_reader(bytes), "");
        EXPECT_EQ(properties::check_placed_reading(bytes), "");
        // The bytes serve twice: above as a base, and here split into a base, a record and a
        // number for the writers.
        const properties::Case c = properties::decode_case(bytes);
        EXPECT_EQ(properties::check_reader(c.base), "");
        EXPECT_EQ(properties::check_append(dir / "base1.qzb", c.base, c.record), "");
        EXPECT_EQ(properties::check_replace(dir / "base1.qzb", c.base, c.number, c.record), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, StoredInputs, ::testing::Values("tests/bases/regressions", "fuzz/seeds"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             // Test names cannot hold the slashes of the folders. A third folder
                             // needs its own name here, or it would repeat fuzz_seeds.
                             return std::string(p.index == 0 ? "regressions" : "fuzz_seeds");
                         });

}  // namespace
}  // namespace bases::testing
