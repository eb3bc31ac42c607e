#include "bases/reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace bases::detail {

Source::Source(int fd, std::size_t chunk) : fd_(fd), chunk_size_(chunk), buffer_(chunk) {}

Source::Source(std::string_view bytes, std::size_t chunk)
    : memory_(bytes), chunk_size_(std::max<std::size_t>(chunk, 1)) {}

void Source::refill() {
    chunk_start_ += chunk_.size();
    chunk_ = {};
    pos_ = 0;
    if (done_) return;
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
            done_ = true;
            return;
        }
        chunk_ = std::string_view(buffer_.data(), static_cast<std::size_t>(n));
    }
    if (chunk_.empty()) {
        done_ = true;
        return;
    }
    // Nothing after the first Ctrl-Z is read.
    if (const void* z = std::memchr(chunk_.data(), ctrl_z, chunk_.size())) {
        chunk_ = chunk_.substr(0, static_cast<std::size_t>(static_cast<const char*>(z) - chunk_.data()));
        done_ = true;
    }
}

namespace {

// Bytes that end a run of ordinary text in a bare field.
constexpr bool special_in_bare(unsigned char c) { return c == ',' || c == '\r' || c == '\n' || c == 0; }

void skip_blanks(Source& s) {
    while (s.peek() == ' ') s.next();
}

// After a CR that ends a field, an LF right after it belongs to the same line break.
void consume_cr(Source& s) {
    s.next();
    if (s.peek() == '\n') s.next();
}

void trim(std::string& text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    std::size_t last = text.find_last_not_of(' ');
    text.erase(last + 1);
    text.erase(0, first);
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
        std::size_t q = v.find('"');
        if (out) out->append(v.substr(0, std::min(q, v.size())));
        if (q != std::string_view::npos) {
            s.consume(q + 1);
            break;
        }
        s.consume(v.size());
    }
    skip_blanks(s);
    end.term = s.offset();
    switch (s.peek()) {
        case -1: end.ending = Ending::EndAfterQuote; break;
        case ',': s.next(); end.ending = Ending::Terminator; break;
        case '\r': consume_cr(s); end.ending = Ending::Terminator; break;
        default: end.ending = Ending::None; break;
    }
    return end;
}

FieldEnd read_bare(Source& s, std::string* out) {
    FieldEnd end;
    bool in_lf_run = false;  // inside an LF and the LF/CR bytes right after it: all dropped
    for (;;) {
        std::string_view v = s.available();
        if (v.empty()) break;
        std::size_t i = 0;
        if (in_lf_run) {
            while (i < v.size() && (v[i] == '\n' || v[i] == '\r')) ++i;
            s.consume(i);
            if (i < v.size()) in_lf_run = false;
            continue;
        }
        while (i < v.size() && !special_in_bare(static_cast<unsigned char>(v[i]))) ++i;
        if (out) out->append(v.substr(0, i));
        s.consume(i);
        if (i == v.size()) continue;
        switch (v[i]) {
            case ',':
                end.term = s.offset();
                s.next();
                end.ending = Ending::Terminator;
                if (out) trim(*out);
                return end;
            case '\r':
                end.term = s.offset();
                consume_cr(s);
                end.ending = Ending::Terminator;
                if (out) trim(*out);
                return end;
            case '\n':
                s.next();
                in_lf_run = true;
                break;
            default:  // NUL
                s.next();
                break;
        }
    }
    end.ending = in_lf_run ? Ending::EndLfRun : Ending::EndBare;
    end.term = s.offset();
    if (out) trim(*out);
    return end;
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

FieldEnd read_field(Source& s, std::string* out) {
    if (out) out->clear();
    skip_blanks(s);
    int c = s.peek();
    if (c == -1) {
        FieldEnd end;
        end.past_end = true;
        end.term = s.offset();
        return end;
    }
    return c == '"' ? read_quoted(s, out) : read_bare(s, out);
}

Result<std::vector<Record>> read_records(Source& s, std::size_t capacity,
                                         const std::filesystem::path& path) {
    std::vector<Record> records;
    records.reserve(std::min<std::size_t>(capacity, 64));
    // The end is tested only before a record, never between its fields.
    while (records.size() < capacity && s.peek() != -1) {
        Record record;
        for (int f = 0; f < 6; ++f) {
            FieldEnd end = read_field(s, &record.fields[static_cast<std::size_t>(f)]);
            if (s.failed()) return read_error(path, s);
            if (end.past_end) return past_end_error(path, end.term, records.size() + 1, f + 1);
        }
        records.push_back(std::move(record));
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
        case Ending::Terminator: return "";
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
