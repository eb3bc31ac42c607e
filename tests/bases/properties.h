#pragma once
// Properties that every base and every change must keep, checked on any bytes at all. The
// fuzz targets run them on generated inputs and the tests on the stored regression inputs.
// Each returns an empty string when the property holds, else what went wrong.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "bases/bases.h"
#include "bases/reader.h"

namespace bases::properties {

inline std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_whole(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool same(const Result<std::vector<Record>>& a, const Result<std::vector<Record>>& b) {
    if (a.ok() != b.ok()) return false;
    if (a.ok()) return *a == *b;
    return a.error().kind == b.error().kind && a.error().offset == b.error().offset;
}

inline std::string describe(const Result<std::vector<Record>>& r) {
    if (r.ok()) return std::to_string(r->size()) + " records";
    return message(r.error()) + " at " + std::to_string(r.error().offset);
}

inline Result<std::vector<Record>> parse_in_chunks(std::string_view bytes, std::size_t capacity,
                                                   std::size_t chunk) {
    detail::Source source(bytes, chunk);
    return detail::read_records(source, capacity, {});
}

// The readers' end of a base: its length, or the offset of its first Ctrl-Z.
inline std::size_t visible_end(std::string_view bytes) {
    return std::min(bytes.find(detail::ctrl_z), bytes.size());
}

// Loading within a capacity gives a prefix of loading within a larger one; chunking the
// input changes nothing; what was read writes back into a base that reads the same.
inline std::string check_reader(std::string_view bytes) {
    const auto all = parse_base(bytes, SIZE_MAX);
    for (std::size_t chunk : {1u, 2u, 3u, 7u, 4096u}) {
        if (!same(parse_in_chunks(bytes, SIZE_MAX, chunk), all))
            return "reading in chunks of " + std::to_string(chunk) + " differs";
    }
    detail::Source scan_source(bytes);
    const auto held = static_cast<std::size_t>(detail::scan_records(scan_source, 0, {}).count);
    if (all.ok() && all->size() != held) return "scanning and loading count differently";
    for (std::size_t k = 0; k <= held + 1; k = (k == 16 && held > 18) ? held - 1 : k + 1) {
        auto small = parse_base(bytes, k);
        auto larger = parse_base(bytes, k + 1);
        if (!small.ok()) {
            if (!same(small, larger)) return "capacity " + std::to_string(k + 1) + " lost an error";
            continue;
        }
        if (small->size() > k) return "capacity " + std::to_string(k) + " exceeded";
        if (small->size() < k) {
            if (!same(small, larger)) return "capacity " + std::to_string(k + 1) + " read more than the base holds";
            continue;
        }
        if (larger.ok() && (larger->size() < k ||
                            !std::equal(small->begin(), small->end(), larger->begin())))
            return "capacity " + std::to_string(k) + " is not a prefix of capacity " + std::to_string(k + 1);
    }
    if (!all.ok()) {
        if (all.error().kind != ErrorKind::InputPastEnd) return "memory read failed: " + describe(all);
        if (all.error().offset != visible_end(bytes)) return "a field started before the end: " + describe(all);
        return {};
    }
    // Write the records back in the editor's forms: they read the same, if all are storable.
    std::string written;
    for (const Record& record : *all) {
        int bad = -1;
        std::string body = detail::encode_record(record, &bad);
        if (bad >= 0) return {};
        if (!written.empty()) written += "\r\n";
        written += body;
    }
    auto again = parse_base(written, SIZE_MAX);
    if (!same(again, all)) return "records written back read as " + describe(again);
    return {};
}

inline bool record_storable(const Record& record) {
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const std::string& f) { return storable(f); });
}

// Appending to the base `bytes` kept at `path`: a storable record to a base that loads gives
// the old records and the new one; anything else is refused with the base unchanged.
inline std::string check_append(const std::filesystem::path& path, std::string_view bytes,
                                const Record& record) {
    write_whole(path, bytes);
    const auto old = parse_base(bytes, SIZE_MAX);
    const auto loaded = load_base(path, SIZE_MAX);
    if (!same(loaded, old)) return "load_base and parse_base differ: " + describe(loaded) + " / " + describe(old);
    Status status = append_record(path, record);
    const std::string after = read_whole(path);
    if (!record_storable(record) || !old.ok()) {
        ErrorKind expected = !record_storable(record) ? ErrorKind::NotStorable : old.error().kind;
        if (status.ok() || status.error().kind != expected) return "append not refused as expected";
        if (after != bytes) return "a refused append changed the base";
        return {};
    }
    if (!status.ok()) return "append failed: " + status.error().detail;
    const std::size_t end = visible_end(bytes);
    if (after.compare(0, end, bytes, 0, end) != 0) return "append changed bytes before the end";
    auto now = load_base(path, SIZE_MAX);
    std::vector<Record> expected = *old;
    expected.push_back(record);
    if (!now.ok() || *now != expected) return "after the append the base reads " + describe(now);
    return {};
}

// Replacing record `number` of the base `bytes` kept at `path`: every other record reads as
// before (and so does damage after it), the bytes before and after its range are kept.
inline std::string check_replace(const std::filesystem::path& path, std::string_view bytes,
                                 std::size_t number, const Record& record) {
    write_whole(path, bytes);
    const auto old = parse_base(bytes, SIZE_MAX);
    const auto upto = parse_base(bytes, number);
    Status status = replace_record(path, number, record);
    const std::string after = read_whole(path);
    std::optional<ErrorKind> refusal;
    if (!record_storable(record)) refusal = ErrorKind::NotStorable;
    else if (number == 0) refusal = ErrorKind::NoSuchRecord;
    else if (!upto.ok()) refusal = upto.error().kind;
    else if (upto->size() < number) refusal = ErrorKind::NoSuchRecord;
    if (refusal) {
        if (status.ok() || status.error().kind != *refusal) return "replace not refused as expected";
        if (after != bytes) return "a refused replace changed the base";
        return {};
    }
    if (!status.ok()) return "replace failed: " + status.error().detail;

    detail::Source source(bytes);
    detail::Scan scan = detail::scan_records(source, number, {});
    const std::size_t begin = static_cast<std::size_t>(scan.record_start);
    const std::size_t end = static_cast<std::size_t>(scan.last.term);
    if (after.compare(0, begin, bytes, 0, begin) != 0) return "bytes before the record changed";
    if (after.size() < begin + (bytes.size() - end) ||
        after.compare(after.size() - (bytes.size() - end), std::string::npos, bytes, end) != 0)
        return "bytes after the record changed";

    const auto now = parse_base(after, SIZE_MAX);
    if (old.ok()) {
        std::vector<Record> expected = *old;
        expected[number - 1] = record;
        if (!now.ok() || *now != expected) return "after the replace the base reads " + describe(now);
    } else {
        const auto shift = static_cast<std::int64_t>(after.size()) - static_cast<std::int64_t>(bytes.size());
        if (now.ok() || now.error().kind != old.error().kind ||
            static_cast<std::int64_t>(now.error().offset) != static_cast<std::int64_t>(old.error().offset) + shift)
            return "damage after the record reads differently: " + describe(now);
        auto head = parse_base(after, number);
        if (!head.ok() || head->size() != number || (*head)[number - 1] != record)
            return "the new record does not read back";
    }
    return {};
}

// A generated case: a base, a record and a record number, taken from any bytes. Layout:
// one byte of flags (bit 0: texts only of what the editor's line editor takes, codes 32 to
// 255; bits 1..7: the record number, taken modulo the base's record count + 2), six length
// bytes, the six texts, the base.
struct Case {
    std::string base;
    Record record;
    std::size_t number = 1;
};

inline Case decode_case(std::string_view data) {
    Case c;
    if (data.empty()) return c;
    const auto flags = static_cast<unsigned char>(data[0]);
    c.number = flags >> 1;
    data.remove_prefix(1);
    std::size_t lengths[6] = {};
    for (std::size_t& n : lengths) {
        if (data.empty()) break;
        n = static_cast<unsigned char>(data[0]);
        data.remove_prefix(1);
    }
    for (std::size_t f = 0; f < 6; ++f) {
        std::size_t n = std::min(lengths[f], data.size());
        std::string text(data.substr(0, n));
        data.remove_prefix(n);
        if (flags & 1) {
            for (char& ch : text) ch = static_cast<char>(32 + static_cast<unsigned char>(ch) % 224);
        }
        c.record.fields[f] = std::move(text);
    }
    c.base = std::string(data);
    // A number from 0 to one past the last record, so that every outcome is reached.
    detail::Source source(c.base);
    c.number %= static_cast<std::size_t>(detail::scan_records(source, 0, {}).count) + 2;
    return c;
}

}  // namespace bases::properties
