#include "bases/reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bases::detail {

Source::Source(int fd, std::size_t chunk, std::uint64_t size_hint)
    : fd_(fd), chunk_size_(chunk), buffer_(chunk), size_hint_(size_hint) {}

Source::Source(std::string_view bytes, std::size_t chunk)
    : memory_(bytes), chunk_size_(std::max<std::size_t>(chunk, 1)), size_hint_(bytes.size()) {}

void Source::refill() {
    if (count_lines_) count_lines_to(chunk_.size());
    counted_ = 0;
    if (done_) {
        chunk_start_ += chunk_.size();
        chunk_ = {};
        pos_ = 0;
        return;
    }
    if (!read_more()) {
        done_ = true;
        return;
    }
    // Nothing after the first Ctrl-Z is read.
    if (const void* z = std::memchr(chunk_.data(), ctrl_z, chunk_.size())) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(z) - chunk_.data());
        after_ctrl_z_ = chunk_.substr(at + 1);
        chunk_ = chunk_.substr(0, at);
        ctrl_z_ = true;
        done_ = true;
    }
}

// The next chunk after the current one; false at the end of the bytes or on a read error.
bool Source::read_more() {
    chunk_start_ += chunk_.size();
    chunk_ = {};
    pos_ = 0;
    if (fd_ < 0) {
        std::size_t n = std::min(chunk_size_, memory_.size());
        chunk_ = memory_.substr(0, n);
        memory_.remove_prefix(n);
    } else {
        ssize_t n;
        do {
            n = ::read(fd_, buffer_.data(), buffer_.size());
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            error_ = errno;
            return false;
        }
        chunk_ = std::string_view(buffer_.data(), static_cast<std::size_t>(n));
    }
    return !chunk_.empty();
}

// A line ends at an LF, or at a CR not followed by an LF; a CR at the end of what is counted
// waits for the next byte.
void Source::count_lines_to(std::size_t to) {
    const char* p = chunk_.data();
    std::uint64_t ends = 0;
    bool cr = pending_cr_;
    for (std::size_t i = counted_; i < to; ++i) {
        const bool lf = p[i] == '\n';
        ends += static_cast<std::uint64_t>(lf | (cr & !lf));
        cr = p[i] == '\r';
    }
    lines_ += ends;
    pending_cr_ = cr;
    counted_ = std::max(counted_, to);
}

std::uint64_t Source::line() {
    count_lines_to(pos_);
    if (!pending_cr_) return lines_;
    return lines_ + (peek() == '\n' ? 0 : 1);
}

namespace {

// Bytes that end a run of ordinary text in a bare field.
constexpr bool special_in_bare(unsigned char c) { return c == ',' || c == '\r' || c == '\n' || c == 0; }

inline std::size_t run_bytewise(const char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n && !special_in_bare(static_cast<unsigned char>(p[i]))) ++i;
    return i;
}

#if defined(__SSE2__) && !defined(ZORVO_BYTEWISE_READER)
// Sixteen bytes at a time; never reads past the `n` bytes (the last few go byte by byte). Kept
// beside the bytewise form, which is the form of machines without SSE2 (and of a build with
// ZORVO_BYTEWISE_READER, for measuring), because it halves the reading: make bench gave
// load_base 5.4 ms for 5 MB, 110 ms for 50 MB and 170 us for the sample bases, against 10.7 ms,
// 165 ms and 317 us bytewise.
inline std::size_t run_fast(const char* p, std::size_t n) {
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, comma), _mm_cmpeq_epi8(x, cr)),
                                         _mm_or_si128(_mm_cmpeq_epi8(x, lf), _mm_cmpeq_epi8(x, nul)));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    return i + run_bytewise(p + i, n - i);
}
#else
inline std::size_t run_fast(const char* p, std::size_t n) { return run_bytewise(p, n); }
#endif

// After a CR that ends a field, an LF right after it belongs to the same line break.
void consume_cr(Source& s) {
    s.next();
    if (s.peek() == '\n') s.next();
}

// The blanks and tabs a bare field's text starts with, and the blanks it ends with, are not
// part of it. Its pieces (between dropped bytes and chunk edges) are kept as they come, the
// leading ones without blanks and tabs while nothing is kept yet; `last` is the piece that
// ends the field, kept without its trailing blanks.
void keep_piece(std::string& out, std::string_view piece, bool last) {
    std::size_t b = 0, e = piece.size();
    if (out.empty()) {
        while (b < e && (piece[b] == ' ' || piece[b] == '\t')) ++b;
    }
    if (last) {
        while (e > b && piece[e - 1] == ' ') --e;
    }
    if (b < e) out.append(piece.data() + b, e - b);
}

// The trailing blanks of pieces kept before the last one.
void trim_end(std::string& out) {
    std::size_t e = out.size();
    while (e > 0 && out[e - 1] == ' ') --e;
    out.resize(e);
}

FieldEnd read_quoted(Source& s, std::string* out) {
    FieldEnd end;
    s.next();  // the opening quote
    for (;;) {
        std::string_view v = s.available();
        if (v.empty()) {
            end.ending = Ending::EndInQuote;
            end.term = s.offset();
            return end;
        }
        const void* q = std::memchr(v.data(), '"', v.size());
        const std::size_t n = q ? static_cast<std::size_t>(static_cast<const char*>(q) - v.data()) : v.size();
        if (out) out->append(v.data(), n);
        if (q) {
            s.consume(n + 1);
            break;
        }
        s.consume(n);
    }
    skip_blanks(s);
    end.term = s.offset();
    switch (s.peek()) {
        case -1: end.ending = Ending::EndAfterQuote; break;
        case ',': s.next(); end.ending = Ending::Comma; break;
        case '\r': consume_cr(s); end.ending = Ending::LineBreak; break;
        default: end.ending = Ending::None; break;
    }
    return end;
}

// Drops an LF and every LF or CR right after it; false when the bytes end inside that run.
bool skip_lf_run(Source& s) {
    s.next();  // the LF
    for (;;) {
        std::string_view v = s.available();
        if (v.empty()) return false;
        std::size_t i = 0;
        while (i < v.size() && (v[i] == '\n' || v[i] == '\r')) ++i;
        s.consume(i);
        if (i < v.size()) return true;
    }
}

FieldEnd read_bare(Source& s, std::string* out, std::optional<std::uint64_t>* first_dropped_lf) {
    FieldEnd end;
    end.ending = Ending::EndBare;
    for (;;) {
        std::string_view v = s.available();
        if (v.empty()) break;
        const std::size_t i = run_fast(v.data(), v.size());
        const char c = i < v.size() ? v[i] : 0;
        const bool terminator = i < v.size() && (c == ',' || c == '\r');
        if (out) keep_piece(*out, v.substr(0, i), terminator);
        s.consume(i);
        if (i == v.size()) continue;  // the chunk ended inside the run
        if (terminator) {
            end.term = s.offset();
            if (c == ',') s.next();
            else consume_cr(s);
            end.ending = c == ',' ? Ending::Comma : Ending::LineBreak;
            if (out) trim_end(*out);
            return end;
        }
        if (c == '\n') {
            if (first_dropped_lf && !*first_dropped_lf) *first_dropped_lf = s.offset();
            if (!skip_lf_run(s)) {
                end.ending = Ending::EndLfRun;
                break;
            }
        } else {
            s.next();  // NUL
        }
    }
    end.term = s.offset();
    if (out) trim_end(*out);
    return end;
}

// Room for the next record, never beyond `capacity`. With the source's size known, the vector
// is sized once for the rest of it at the records' average size so far (an eighth more for
// the variation), its slots never taking more than about twice the bytes still to read, and
// growing by at least a quarter; else it doubles.
void make_room(std::vector<Record>& records, std::size_t capacity, std::uint64_t read,
               std::uint64_t size_hint) {
    const std::size_t n = records.size();
    std::uint64_t more = std::max<std::uint64_t>(n, 16);
    if (n > 0 && read > 0 && size_hint > read) {
        more = std::max<std::uint64_t>(n / 4, 16);
        const std::uint64_t rest = size_hint - read;
        const std::uint64_t per_record = std::max<std::uint64_t>(read / n, 1);
        std::uint64_t estimate = rest / per_record;
        estimate += estimate / 8 + 16;
        estimate = std::min<std::uint64_t>(estimate, 2 * rest / sizeof(Record) + 16);
        more = std::max(more, estimate);
    }
    records.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(n + more, capacity)));
}

Error past_end_error(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t record,
                     int field) {
    return Error{ErrorKind::InputPastEnd, path, offset,
                 "record " + std::to_string(record) + ", field " + std::to_string(field) +
                     " starts at the end of the file (byte " + std::to_string(offset) + ")"};
}

Error read_error(const std::filesystem::path& path, const Source& s) {
    return Error{ErrorKind::ReadFailed, path, s.offset(),
                 std::string("reading failed at byte ") + std::to_string(s.offset()) + ": " +
                     std::strerror(s.error())};
}

}  // namespace

std::size_t bare_run(std::string_view bytes) { return run_fast(bytes.data(), bytes.size()); }
std::size_t bare_run_bytewise(std::string_view bytes) { return run_bytewise(bytes.data(), bytes.size()); }

void skip_blanks(Source& s) {
    for (;;) {
        std::string_view v = s.available();
        std::size_t i = 0;
        while (i < v.size() && v[i] == ' ') ++i;
        s.consume(i);
        if (i < v.size() || v.empty()) return;
    }
}

FieldEnd read_field(Source& s, std::string* out, std::optional<std::uint64_t>* first_dropped_lf) {
    if (out) out->clear();
    skip_blanks(s);
    int c = s.peek();
    if (c == -1) {
        FieldEnd end;
        end.past_end = true;
        end.term = s.offset();
        return end;
    }
    return c == '"' ? read_quoted(s, out) : read_bare(s, out, first_dropped_lf);
}

Result<std::vector<Record>> read_records(Source& s, std::size_t capacity,
                                         const std::filesystem::path& path) {
    std::vector<Record> records;
    records.reserve(std::min<std::size_t>(capacity, 64));
    // The end is tested only before a record, never between its fields.
    while (records.size() < capacity && s.peek() != -1) {
        if (records.size() == records.capacity()) make_room(records, capacity, s.offset(), s.size_hint());
        // Read in place; on an error the whole vector is dropped.
        Record& record = records.emplace_back();
        for (std::size_t f = 0; f < 6; ++f) {
            FieldEnd end = read_field(s, &record.fields[f]);
            if (s.failed()) return read_error(path, s);
            if (end.past_end)
                return past_end_error(path, end.term, records.size(), static_cast<int>(f) + 1);
        }
    }
    if (s.failed()) return read_error(path, s);
    return records;
}

Scan scan_records(Source& s, std::uint64_t stop_at, const std::filesystem::path& path) {
    Scan scan;
    while (s.peek() != -1) {
        std::uint64_t start = s.offset();
        for (int f = 0; f < 6; ++f) {
            FieldEnd end = read_field(s, nullptr);
            if (s.failed()) {
                scan.error = read_error(path, s);
                return scan;
            }
            if (end.past_end) {
                scan.error = past_end_error(path, end.term, scan.count + 1, f + 1);
                return scan;
            }
            scan.last = end;
        }
        ++scan.count;
        if (scan.count == stop_at) {
            scan.record_start = start;
            break;
        }
    }
    if (s.failed()) {
        scan.error = read_error(path, s);
        return scan;
    }
    scan.end = s.offset();  // the readers' end, after a scan of every record
    return scan;
}

std::string_view closing_for(const Scan& scan) {
    if (scan.count == 0) return "";
    switch (scan.last.ending) {
        case Ending::Comma: return "";
        case Ending::LineBreak: return "";
        case Ending::None: return "\r\n";
        case Ending::EndBare: return "\r\n";
        case Ending::EndAfterQuote: return "\r\n";
        // An LF and every CR or LF right after it are dropped, so a line break written there
        // would vanish into the field; a blank ends the run and is then trimmed away.
        case Ending::EndLfRun: return " \r\n";
        case Ending::EndInQuote: return "\"\r\n";
    }
    return "\r\n";
}

std::string encode_record(const Record& record, int* bad_field) {
    std::string bytes;
    for (std::size_t f = 0; f < 6; ++f) {
        std::optional<std::string> field = encode_field(record.fields[f]);
        if (!field) {
            if (bad_field) *bad_field = static_cast<int>(f);
            return {};
        }
        if (f > 0) bytes += "\r\n";
        bytes += *field;
    }
    return bytes;
}

}  // namespace bases::detail
