#pragma once
// What the fuzz targets share: a failed property ends the run with its description, and a
// scratch folder on a memory file system where there is one.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace bases::fuzz {

inline void require(const std::string& failure) {
    if (failure.empty()) return;
    std::fprintf(stderr, "property failed: %s\n", failure.c_str());
    std::abort();
}

inline const std::filesystem::path& scratch_base() {
    static const std::filesystem::path path = [] {
        std::filesystem::path root = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (root / "zorvo-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        static const std::filesystem::path folder = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        return folder / "base1.qzb";
    }();
    return path;
}

}  // namespace bases::fuzz
