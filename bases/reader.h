#pragma once
// The field reader shared by loading, appending, rewriting and the placed reading of
// record_reader.h. Internal to the bases library (and its tests, fuzz targets and benchmarks):
// the programs use bases.h, the tools record_reader.h.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bases/bases.h"
#include "bases/record_reader.h"

namespace bases::detail {

inline constexpr char ctrl_z = 26;
using bases::Ending;

// The bytes of a base as the readers see them: from the start up to the last byte or the
// first Ctrl-Z, whichever comes first. Streams a file in chunks, so memory stays bounded by
// what the caller keeps. A read error ends the bytes and is reported by failed().
class Source {
public:
    // `size_hint`: the file's size where known (0: unknown); it only sizes what the readers keep.
    explicit Source(int fd, std::size_t chunk = 64 * 1024, std::uint64_t size_hint = 0);
    // Bytes in memory, handed out `chunk` bytes at a time (to exercise the chunk edges).
    explicit Source(std::string_view bytes, std::size_t chunk = SIZE_MAX);

    std::uint64_t size_hint() const { return size_hint_; }

    // Line numbers for the placed reading (off by default, so loading pays nothing for them):
    // once on, line() is the 1-based line of the next byte, a line ending at CR LF, a lone CR
    // or a lone LF. Turn it on before the first byte is read.
    void count_lines() { count_lines_ = true; }
    std::uint64_t line();
    // Whether a Ctrl-Z ended the bytes (valid once the end was met), and the bytes after it,
    // which the readers never see, handed to `each` a piece at a time (once, after the end).
    bool ended_at_ctrl_z() const { return ctrl_z_; }
    template <class Each>
    void read_past_end(Each each);

    // The bytes from the current position to the end of the current chunk; empty only at
    // the end (or after a read error).
    std::string_view available() {
        if (pos_ == chunk_.size()) refill();
        return std::string_view(chunk_.data() + pos_, chunk_.size() - pos_);
    }
    void consume(std::size_t n) { pos_ += n; }
    // The next byte (0 to 255), or -1 at the end.
    int peek() {
        std::string_view v = available();
        return v.empty() ? -1 : static_cast<unsigned char>(v[0]);
    }
    void next() { ++pos_; }
    // Offset in the file of the next byte.
    std::uint64_t offset() const { return chunk_start_ + pos_; }
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

private:
    void refill();
    bool read_more();
    void count_lines_to(std::size_t to);

    int fd_ = -1;
    std::string_view memory_;
    std::size_t chunk_size_;
    std::vector<char> buffer_;
    std::string_view chunk_;
    std::size_t pos_ = 0;
    std::uint64_t chunk_start_ = 0;
    std::uint64_t size_hint_ = 0;
    bool done_ = false;  // the end (last byte, Ctrl-Z) or an error was met
    int error_ = 0;
    bool ctrl_z_ = false;
    std::string_view after_ctrl_z_;  // the rest of the chunk the Ctrl-Z was found in
    bool count_lines_ = false;
    std::uint64_t lines_ = 1;   // lines ended before chunk_[counted_], plus one
    std::size_t counted_ = 0;
    bool pending_cr_ = false;   // the last byte counted is a CR, whose LF may follow
};

template <class Each>
void Source::read_past_end(Each each) {
    if (!ctrl_z_) return;
    if (!after_ctrl_z_.empty()) each(after_ctrl_z_);
    after_ctrl_z_ = {};
    while (read_more()) each(chunk_);
    chunk_ = {};
    pos_ = 0;
}

struct FieldEnd {
    bool past_end = false;    // no first character: the field starts at the end
    Ending ending = Ending::LineBreak;
    std::uint64_t term = 0;   // where the terminator starts, or where reading stopped
};

// Reads one field; its text goes to `out` (cleared first) unless `out` is null. Where a bare
// field drops a line feed, `first_dropped_lf` (unless null) gets the offset of the first.
FieldEnd read_field(Source& source, std::string* out, std::optional<std::uint64_t>* first_dropped_lf = nullptr);

// Skips the blanks before a field, as read_field does first.
void skip_blanks(Source& source);

// The length of the run of ordinary text at the start of `bytes`: up to its first comma, CR,
// LF or NUL, or all of it. The reader finds the end of a bare field with this, 16 bytes at a
// time where SSE2 is there; bare_run_bytewise is the portable form it falls back to, and both
// always give the same length.
std::size_t bare_run(std::string_view bytes);
std::size_t bare_run_bytewise(std::string_view bytes);

// Reads up to `capacity` records. `path` only labels the errors.
Result<std::vector<Record>> read_records(Source& source, std::size_t capacity,
                                         const std::filesystem::path& path);

// What reading every record of a base found: how many, where the last record's last field
// ended and where the readers' end is. `error` is set for a damaged or unreadable base.
struct Scan {
    std::uint64_t count = 0;
    FieldEnd last;                 // the last field of the last record (if count > 0)
    std::uint64_t record_start = 0;  // where record `stop_at` starts (scan_records with stop_at)
    std::uint64_t end = 0;         // the readers' end: last byte + 1, or the first Ctrl-Z
    std::optional<Error> error;
};

// Reads records without keeping them, to the end or until record `stop_at` (1-based; 0 = all)
// has been read.
Scan scan_records(Source& source, std::uint64_t stop_at, const std::filesystem::path& path);

// The bytes that end a base's last field so that a new record can follow, for a base whose
// scan ended with `last` at its end.
std::string_view closing_for(const Scan& scan);

// The six encoded fields separated by CR LF, with nothing after the last; empty with
// `bad_field` set (0..5) when a field cannot be stored.
std::string encode_record(const Record& record, int* bad_field);

}  // namespace bases::detail
