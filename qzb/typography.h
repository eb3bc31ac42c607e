#pragma once
// The characters a word processor puts in for the plain ones (« » „ “ ” for ", — – for -, …
// for ..., a non-breaking space for a blank), which code page 866 lacks or the board shows
// oddly: each becomes the plain character, with one warning for each kind saying how many were
// changed; or, with --strict, each is refused with its place.
#include <array>
#include <cstddef>
#include <vector>

#include "qzb/formats.h"

namespace qzb {

class Typography {
public:
    explicit Typography(bool strict) : strict_(strict) {}
    // Replaces (or, strict, refuses into `problems`) the characters of the record's five texts.
    void plain(SourceRecord& record, std::vector<Problem>& problems);
    // One warning for each kind met, at its first place.
    std::vector<Problem> warnings() const;

    static constexpr std::size_t kinds = 6;

private:
    bool strict_;
    std::array<std::size_t, kinds> counts_{};
    std::array<Pos, kinds> first_{};
};

}  // namespace qzb
