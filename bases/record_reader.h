#pragma once
// Reading a base record by record with every field's place in the file: the same reader as
// load_base (the same code reads each field), reporting besides the texts where each field
// starts, on which line, how it ended and what the reading dropped from it. For tools that
// tell people where a base goes wrong; memory stays bounded by the record at hand.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bases/bases.h"

namespace bases {

namespace detail {
class Source;
}

// How a field ended.
enum class Ending {
    Comma,          // a comma was consumed
    LineBreak,      // a CR was consumed, with the LF right after it if there was one
    None,           // after a closing quote something else follows and starts the next field
    EndBare,        // the end of the bytes inside a bare field
    EndLfRun,       // the end inside a bare field's dropped run of LF and CR bytes
    EndAfterQuote,  // the end after a closing quote (and blanks)
    EndInQuote,     // the end inside quotes, with no closing quote
};

struct PlacedField {
    std::string text;           // as load_base reads it, in code page 866
    std::uint64_t offset = 0;   // its first byte, after the blanks skipped before it
    std::uint64_t line = 1;     // the line of that byte (1-based; a line ends at CR LF, a lone CR or LF)
    std::uint64_t end = 0;      // where its stored bytes end: [offset, end) is the field as stored,
                                // quotes, dropped bytes and the blanks after a closing quote included
    bool quoted = false;
    Ending ending = Ending::LineBreak;
    // A bare field's first line feed without a CR before it, which the reading drops together
    // with the LF and CR bytes right after it (and so joins the next line to this field). It
    // stands on the field's own line.
    std::optional<std::uint64_t> dropped_lf;
};

struct PlacedRecord {
    std::uint64_t number = 0;   // 1-based, in file order
    std::uint64_t offset = 0;   // where its reading began (before any blanks)
    std::uint64_t line = 1;
    std::array<PlacedField, 6> fields;

    Record record() const;
};

// A record begun but not finished when the end came: the programs stop on it with "Input past
// end of file" (load_base's error has `end` as its offset).
struct Unfinished {
    std::uint64_t number = 0;
    std::uint64_t offset = 0;
    std::uint64_t line = 1;
    std::vector<PlacedField> fields;  // the fields it has (0 to 5)
};

class RecordReader {
public:
    // The base open as `fd`, from its current offset (its start, for the offsets to be the
    // file's); `size_hint` as for the loading. The descriptor stays the caller's.
    explicit RecordReader(int fd, std::uint64_t size_hint = 0);
    // A base's bytes in memory, read `chunk` bytes at a time (small chunks test the edges).
    explicit RecordReader(std::string_view bytes, std::size_t chunk = SIZE_MAX);
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Reads the next complete record into `record` (its strings are reused). False at the end:
    // then unfinished() tells a damaged end, and read_error() a failed read.
    bool next(PlacedRecord& record);

    // After next() returned false:
    const std::optional<Unfinished>& unfinished() const { return unfinished_; }
    int read_error() const;                    // errno of a failed read, else 0
    std::uint64_t end() const { return end_; }  // the readers' end: the size, or the first Ctrl-Z
    std::uint64_t end_line() const { return end_line_; }
    bool ended_at_ctrl_z() const;
    // The bytes after the Ctrl-Z that ended the base, which no program reads: how many, and
    // whether any is other than a Ctrl-Z, blank, tab, CR, LF or NUL. Reads them (once).
    struct Hidden {
        std::uint64_t bytes = 0;
        bool text = false;
    };
    Hidden read_past_end();

private:
    bool read_placed(PlacedField& field);
    void finish();

    std::unique_ptr<detail::Source> source_;
    std::uint64_t count_ = 0;
    bool done_ = false;
    std::optional<Unfinished> unfinished_;
    std::uint64_t end_ = 0;
    std::uint64_t end_line_ = 1;
};

}  // namespace bases
