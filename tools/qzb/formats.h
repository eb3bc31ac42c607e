#pragma once
// The UTF-8 files people edit bases in (TSV, CSV, JSON) and the bytes of a base made from them.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bases/bases.h"

namespace qzb {

enum class Format { Tsv, Csv, Json };
std::optional<Format> format_named(std::string_view name);  // "tsv", "csv", "json"
// By the file name's extension: .tsv or .tab, .csv, .json (any case).
std::optional<Format> format_of_path(std::string_view path);

// The header line's column names (TSV, CSV) and the keys of each JSON object, in field order.
inline constexpr std::array<std::string_view, 6> column_names = {"question", "a", "b", "c", "d", "correct"};
// An optional column (or JSON key) that import reads and drops: the question's topic, which the
// sources of the bundled bases state and the base format has no field for.
inline constexpr std::string_view topic_name = "topic";

// --- Export: records in code page 866 out as UTF-8. ---

// The first field that a TSV line cannot hold (one with a tab, CR or LF in it), if any.
std::optional<std::size_t> tsv_unholdable(const bases::Record& record);
// TSV: the header line and one line per record, fields between tabs, LF after every line; the
// caller has made sure of tsv_unholdable first. CSV (RFC 4180): the header and one line per
// record, CR LF after every line, a field between double quotes (inner ones doubled) where it
// holds a comma, double quote, CR or LF or begins or ends with a blank or tab. JSON: an array of
// objects with the six keys.
std::string export_records(const std::vector<bases::Record>& records, Format format);

// --- Import: UTF-8 or Windows-1251 in, the bytes of a base out. ---

enum class Encoding { Auto, Utf8, Cp1251 };
std::optional<Encoding> encoding_named(std::string_view name);  // "utf-8", "utf8", "cp1251", "windows-1251"

struct Pos {
    std::size_t line = 1;    // 1-based; a line ends at LF, CR LF or a lone CR
    std::size_t column = 1;  // 1-based, in characters
};

struct Problem {
    Pos pos;
    std::string message;
};

struct Decoded {
    std::u32string text;   // without a byte-order mark
    bool cp1251 = false;   // read as Windows-1251
    std::optional<Problem> problem;
};
// Auto: UTF-8 when the file starts with a byte-order mark or is valid UTF-8 throughout,
// otherwise Windows-1251 (whose Cyrillic text is never valid UTF-8).
Decoded decode(std::string_view bytes, Encoding encoding);

struct SourceText {
    std::u32string chars;
    std::vector<Pos> at;  // where each character stands in the file
    Pos start;            // where the field starts
};
struct SourceRecord {
    std::array<SourceText, 6> fields;
};
struct Parsed {
    std::vector<SourceRecord> records;
    std::vector<Problem> problems;
};
// TSV and CSV need the header line first (CSV also with ';' between the names, which then
// separates all fields), with a "topic" column anywhere or none; empty lines are skipped. JSON is
// an array of objects with the six keys and perhaps "topic". The topic is not kept.
Parsed parse_source(std::u32string_view text, Format format);

struct Built {
    std::string bytes;                    // the base
    std::vector<bases::Record> records;   // what it reads back as
    std::vector<Problem> problems;        // a character code page 866 lacks, a text no base can hold
};
// Every text as the editor's append writes it (bases::encode_field: bare where that reads back
// exactly, else between double quotes), the fields joined by CR LF, nothing after the last letter.
Built build_base(const std::vector<SourceRecord>& records);

// The bytes of a base holding exactly `records`, or nothing when a text cannot be stored.
std::optional<std::string> base_bytes(const std::vector<bases::Record>& records);

}  // namespace qzb
