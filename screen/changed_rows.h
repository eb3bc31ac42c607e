#pragma once
// Which rows of the display's frame changed since a presenter last looked, so that it hands
// on only those (the page) or draws only those (the window).
#include <cstdint>
#include <vector>

namespace screen {

// Rows [begin, end) of the frame.
struct RowRun {
    int begin;
    int end;
    bool operator==(const RowRun&) const = default;
};

class ChangedRows {
public:
    // The runs of rows of `frame` (the display's 640x350 palette indices) that differ from
    // the copy kept at the last call, every row at the first call or after forget(), in
    // order; then keeps `frame` as the copy.
    std::vector<RowRun> update(const std::uint8_t* frame);
    // The next update reports every row (the presenter lost what it had shown).
    void forget() { kept_.clear(); }
    // Nothing kept yet, or forgotten: the next update reports every row.
    bool fresh() const { return kept_.empty(); }

private:
    std::vector<std::uint8_t> kept_;
};

}  // namespace screen
