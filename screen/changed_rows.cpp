#include "screen/changed_rows.h"

#include <cstring>

#include "screen/display.h"

namespace screen {

std::vector<RowRun> ChangedRows::update(const std::uint8_t* frame) {
    constexpr auto row_bytes = static_cast<std::size_t>(width);
    std::vector<RowRun> runs;
    if (kept_.empty()) {
        kept_.assign(frame, frame + row_bytes * height);
        runs.push_back({0, height});
        return runs;
    }
    for (int y = 0; y < height; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * row_bytes;
        if (std::memcmp(frame + at, kept_.data() + at, row_bytes) == 0) continue;
        std::memcpy(kept_.data() + at, frame + at, row_bytes);
        if (!runs.empty() && runs.back().end == y)
            runs.back().end = y + 1;
        else
            runs.push_back({y, y + 1});
    }
    return runs;
}

}  // namespace screen
