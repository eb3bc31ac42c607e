/*
 * Reads the same bytes in several ways and compares the outcomes, then checks the reported places
 * against the bytes themselves. check_placed_reading is the way in: read_placed drains a reader
 * into a Placed, same_placed compares it with readings in other chunk sizes, and parse_base
 * supplies the records and the stop to match. After that one position moves through the bytes from
 * field to field, so a gap or overlap between fields shows up. The first failure ends the check
 * and is returned as text.
 */
#pragma once
// The reader's two uses agree on any bytes: load_base (the programs) and the placed reading of
// RecordReader (the tools) give the same records and stop at the same byte, and the places
// the placed reading reports are where the bytes say. The fuzz target fuzz_scan runs this on
// generated inputs, the tests on chosen bases and the stored inputs. Returns an empty string
// when it holds, else what went wrong.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bases/bases.h"
#include "bases/record_reader.h"
#include "properties.h"

namespace bases::properties {

struct Placed {
    std::vector<PlacedRecord> records;
    std::optional<Unfinished> unfinished;
    std::uint64_t end = 0;
    std::uint64_t end_line = 0;
    bool ctrl_z = false;
    RecordReader::Hidden hidden;
};

inline Placed read_placed(RecordReader& reader) {
    Placed p;
    PlacedRecord r;
    while (reader.next(r)) p.records.push_back(r);
    // These describe where reading stopped, so they are taken only after next() has returned
    // false.
    p.unfinished = reader.unfinished();
    p.end = reader.end();
    p.end_line = reader.end_line();
    p.ctrl_z = reader.ended_at_ctrl_z();
    p.hidden = reader.read_past_end();
    return p;
}

// A member added to PlacedField has to be added here too, or a difference in it goes unnoticed.
inline bool same_field(const PlacedField& a, const PlacedField& b) {
    return a.text == b.text && a.offset == b.offset && a.line == b.line && a.end == b.end &&
           a.quoted == b.quoted && a.ending == b.ending && a.dropped_lf == b.dropped_lf;
}

inline bool same_placed(const Placed& a, const Placed& b) {
    auto same_fields = [](const auto& x, const auto& y) {
        // The sizes are compared first because std::equal takes its length from x alone and would
        // run past a shorter y.
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), same_field);
    };
    if (a.records.size() != b.records.size() || a.end != b.end || a.end_line != b.end_line ||
        a.ctrl_z != b.ctrl_z || a.hidden.bytes != b.hidden.bytes || a.hidden.text != b.hidden.text ||
        a.unfinished.has_value() != b.unfinished.has_value())
        return false;
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        const PlacedRecord& x = a.records[i];
        const PlacedRecord& y = b.records[i];
        if (x.number != y.number || x.offset != y.offset || x.line != y.line || !same_fields(x.fields, y.fields))
            return false;
    }
    if (a.unfinished) {
        const Unfinished& x = *a.unfinished;
        const Unfinished& y = *b.unfinished;
        if (x.number != y.number || x.offset != y.offset || x.line != y.line || !same_fields(x.fields, y.fields))
            return false;
    }
    return true;
}

// The line of every byte (and of the end), counted directly: a line ends at CR LF, a lone CR
// or a lone LF.
inline std::vector<std::uint64_t> lines_of(std::string_view bytes) {
    // One entry more than there are bytes, for the line of the end itself.
    std::vector<std::uint64_t> lines(bytes.size() + 1, 1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool lone_cr = bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n');
        // A CR LF is counted at its line feed, so both bytes belong to the line they end: a, CR,
        // LF, b, CR, c gives 1 1 1 2 2 3, and 3 for the end.
        lines[i + 1] = lines[i] + (bytes[i] == '\n' || lone_cr ? 1 : 0);
    }
    return lines;
}

inline std::string check_field_place(std::string_view bytes, const std::vector<std::uint64_t>& lines,
                                     const PlacedField& f, std::uint64_t from, const std::string& where) {
    const std::size_t end = visible_end(bytes);
    // Refusing these first keeps the offsets used below in range. A field has to start before the
    // visible end but may stop on it.
    if (f.offset < from || f.offset >= end || f.end < f.offset || f.end > end) return where + ": out of place";
    for (std::uint64_t i = from; i < f.offset; ++i) {
        if (bytes[i] != ' ') return where + ": starts after a byte other than a blank";
    }
    if (f.quoted != (bytes[f.offset] == '"')) return where + ": quoted is wrong";
    if (f.line != lines[f.offset]) return where + ": wrong line";
    if (f.dropped_lf) {
        if (f.quoted || *f.dropped_lf < f.offset || *f.dropped_lf >= f.end || bytes[*f.dropped_lf] != '\n')
            return where + ": the dropped line feed is not there";
        // No CR or line feed may come before the reported one: in a, LF, b, LF it must be the one
        // at offset 1.
        if (bytes.substr(f.offset, *f.dropped_lf - f.offset).find_first_of("\r\n") != std::string_view::npos)
            return where + ": the dropped line feed is not the first";
    } else if (!f.quoted && bytes.substr(f.offset, f.end - f.offset).find('\n') != std::string_view::npos) {
        return where + ": a dropped line feed is not reported";
    }
    switch (f.ending) {
        case Ending::Comma:
            // For a comma or a break, f.end is the offset of that byte itself, so it must lie
            // before the visible end. A lone line feed does not count as a break here.
            if (f.end >= end || bytes[f.end] != ',') return where + ": no comma where it ended";
            break;
        case Ending::LineBreak:
            if (f.end >= end || bytes[f.end] != '\r') return where + ": no CR where it ended";
            break;
        case Ending::EndBare:
        case Ending::EndLfRun:
        case Ending::EndAfterQuote:
        case Ending::EndInQuote:
            if (f.end != end) return where + ": ended at the end before the end";
            break;
        case Ending::None: break;
    }
    return {};
}

// Where the field after one that ended so begins.
inline std::uint64_t after_field(std::string_view bytes, const PlacedField& f) {
    if (f.ending == Ending::Comma) return f.end + 1;
    // Steps over the CR and a line feed right after it: with the CR at 1, the next field begins at
    // 3 after CR LF and at 2 after a lone CR.
    if (f.ending == Ending::LineBreak) return f.end + 1 + (f.end + 1 < bytes.size() && bytes[f.end + 1] == '\n' ? 1 : 0);
    return f.end;
}

inline std::string check_placed_reading(std::string_view bytes) {
    RecordReader whole(bytes);
    const Placed placed = read_placed(whole);
    // Chunks of one byte split every CR LF; the other sizes put the cuts elsewhere.
    for (std::size_t chunk : {1u, 3u, 7u, 4096u}) {
        RecordReader pieces(bytes, chunk);
        if (!same_placed(read_placed(pieces), placed)) return "the placed reading in chunks of " + std::to_string(chunk) + " differs";
    }

    // The same records and the same stop as load_base's reading.
    std::vector<Record> records;
    for (const PlacedRecord& r : placed.records) records.push_back(r.record());
    const auto loaded = parse_base(bytes, SIZE_MAX);
    if (loaded.ok()) {
        if (placed.unfinished) return "the placed reading found an unfinished record where loading does not";
        if (*loaded != records) return "the placed reading gives other records than loading";
    } else {
        if (loaded.error().kind != ErrorKind::InputPastEnd) return "loading from memory failed: " + describe(loaded);
        if (!placed.unfinished) return "loading stops where the placed reading finds no unfinished record";
        if (loaded.error().offset != placed.end) return "loading and the placed reading stop at different bytes";
        // With the number of complete records as capacity, loading stops before the damage and
        // must succeed: two records and half a third are loaded with 2.
        const auto before = parse_base(bytes, records.size());
        if (!before.ok() || *before != records) return "the complete records differ from loading's";
    }

    // The places are where the bytes say.
    const std::size_t end = visible_end(bytes);
    const std::vector<std::uint64_t> lines = lines_of(bytes);
    if (placed.end != end) return "the end is not the readers' end";
    if (placed.end_line != lines[end]) return "the end's line is wrong";
    if (placed.ctrl_z != (end < bytes.size())) return "a Ctrl-Z is missed";
    // The Ctrl-Z itself is not counted: two bytes, a Ctrl-Z and three more give 6 - 2 - 1 = 3.
    if (placed.ctrl_z && placed.hidden.bytes != bytes.size() - end - 1) return "the bytes after the Ctrl-Z are miscounted";
    std::uint64_t at = 0;
    auto check_fields = [&](const auto& fields, std::uint64_t number, std::uint64_t offset,
                            std::uint64_t line) -> std::string {
        const std::string where = "record " + std::to_string(number);
        // `at` carries on from record to record, so each must start exactly where the one before
        // ended, leading blanks included. Testing it first also keeps `offset` within `lines`.
        if (offset != at || line != lines[offset]) return where + ": starts out of place";
        for (std::size_t f = 0; f < fields.size(); ++f) {
            std::string failure = check_field_place(bytes, lines, fields[f], at, where + " field " + std::to_string(f + 1));
            if (!failure.empty()) return failure;
            at = after_field(bytes, fields[f]);
        }
        return {};
    };
    for (std::size_t i = 0; i < placed.records.size(); ++i) {
        const PlacedRecord& r = placed.records[i];
        if (r.number != i + 1) return "records misnumbered";
        std::string failure = check_fields(r.fields, r.number, r.offset, r.line);
        if (!failure.empty()) return failure;
    }
    if (placed.unfinished) {
        const Unfinished& u = *placed.unfinished;
        // Six fields would make the record complete; with none, it may start at the end itself.
        if (u.number != placed.records.size() + 1 || u.fields.size() >= 6) return "the unfinished record is misnumbered";
        std::string failure = check_fields(u.fields, u.number, u.offset, u.line);
        if (!failure.empty()) return failure;
    }
    return {};
}

}  // namespace bases::properties
