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

// Tsv, Csv and Json are qzb's own; Text is a spreadsheet's "Unicode text" or a .txt file
// whose content tells what it is (sniff_text: a table, Aiken or GIFT); Gift, Aiken and
// MoodleXml are Moodle's (qzb/moodle.h), OpenTdb the Open Trivia Database's JSON (qzb/opentdb.h).
enum class Format { Tsv, Csv, Json, Text, Gift, Aiken, MoodleXml, OpenTdb };
// "tsv", "csv", "json", "txt", "gift", "aiken", "xml" ("moodle-xml"), "opentdb".
std::optional<Format> format_named(std::string_view name);
// By the file name's extension: .tsv or .tab, .csv, .json, .txt, .gift, .xml (any case).
std::optional<Format> format_of_path(std::string_view path);
// Whether qzb writes the format (export): tsv, csv, json, gift and xml.
bool writes(Format format);

// The header line's column names (TSV, CSV) and the keys of each JSON object, in field order.
inline constexpr std::array<std::string_view, 6> column_names = {"question", "a", "b", "c", "d", "correct"};
// An optional column (or JSON key) that import reads and drops: the question's topic, which the
// sources of the bundled bases state and the base format has no field for.
inline constexpr std::string_view topic_name = "topic";

// --- Export: records in code page 866 out as UTF-8. ---

// The first field that a TSV line cannot hold (one with a tab, CR or LF in it), if any.
std::optional<std::size_t> tsv_unholdable(const std::array<std::string, 6>& fields);
inline std::optional<std::size_t> tsv_unholdable(const bases::Record& record) { return tsv_unholdable(record.fields); }

// The export of records one at a time, appended to `out`: export_start, then export_record for
// each record, then export_finish. TSV: the header line and one line per record, fields between
// tabs, LF after every line; the caller has made sure of tsv_unholdable first. CSV (RFC 4180):
// the header and one line per record, CR LF after every line, a field between double quotes
// (inner ones doubled) where it holds the separator, a double quote, CR or LF or begins or ends
// with a blank or tab. JSON: an array of objects with the six keys. `excel` (CSV only): the
// form a spreadsheet in a Russian locale opens by a double click: a UTF-8 byte-order mark,
// semicolons between the fields, and a text the spreadsheet would change (taking it for a
// number, a date or a formula) in the form ="text". Any CSV export writes a text that itself
// has that form so, as import reads a field ="..." as the text inside.
struct ExportForm {
    Format format = Format::Tsv;
    bool excel = false;
};
void export_start(const ExportForm& form, std::string& out);
void export_record(const ExportForm& form, const std::array<std::string, 6>& fields, std::size_t index, std::string& out);
void export_finish(const ExportForm& form, std::size_t records, std::string& out);
// All of it at once.
std::string export_records(const std::vector<bases::Record>& records, Format format);

// --- Import: UTF-8, UTF-16 or Windows-1251 in, the bytes of a base out. ---

// Utf16: little or big endian by the byte-order mark, little endian without one.
enum class Encoding { Auto, Utf8, Cp1251, Utf16, Utf16Le, Utf16Be };
// "auto", "utf-8" ("utf8"), "cp1251" ("windows-1251"), "utf-16", "utf-16le", "utf-16be".
std::optional<Encoding> encoding_named(std::string_view name);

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
    bool utf16 = false;    // read as UTF-16
    std::optional<Problem> problem;
};
// Auto: UTF-16 when the file starts with its byte-order mark (FF FE little endian, FE FF big
// endian: the "Unicode text" of spreadsheets), UTF-8 when it starts with its byte-order mark or
// is valid UTF-8 throughout, otherwise Windows-1251 (whose Cyrillic text is never valid UTF-8).
Decoded decode(std::string_view bytes, Encoding encoding);

struct SourceText {
    std::u32string chars;
    std::vector<Pos> at;  // where each character stands in the file
    Pos start;            // where the field starts
};
struct SourceRecord {
    std::array<SourceText, 6> fields;
    std::optional<int> round;  // 1 to 3, where the file gives one (a round column, a category, a difficulty)
    Pos round_at;              // where it is given
    Pos start;                 // where the record starts, for a message about the whole question
};
struct Parsed {
    std::vector<SourceRecord> records;
    std::vector<Problem> problems;
    std::vector<Problem> warnings;  // what was taken in another form, by line
};
// TSV and CSV need the header line first, with a "topic" column anywhere or none. CSV fields
// are separated by a comma, a semicolon or a tab, whichever makes the header line (its names
// quoted or not) the header. Separators at the end of a line with nothing after them are
// ignored, as spreadsheets add them; empty lines are skipped, and so are rows whose every field
// is empty or blank (with a warning). JSON is an array of objects with the six keys and perhaps
// "topic". The topic is not kept.
Parsed parse_source(std::u32string_view text, Format format);

struct Built {
    std::string bytes;                    // the base
    std::vector<bases::Record> records;   // what it reads back as
    std::vector<Problem> problems;        // a character code page 866 lacks, a text no base can hold, a bad letter
    std::vector<Problem> warnings;        // a correct letter taken in another form
};
// Every text as the editor's append writes it (bases::encode_field: bare where that reads back
// exactly, else between double quotes), the fields joined by CR LF, nothing after the last letter.
// A correct letter in upper case or with blanks around it is taken as the lower-case letter,
// with a warning; any other letter than a to d is refused (a Cyrillic one with the Latin
// letters it may stand for).
Built build_base(const std::vector<SourceRecord>& records);

// The bytes of a base holding exactly `records`, or nothing when a text cannot be stored.
std::optional<std::string> base_bytes(const std::vector<bases::Record>& records);

}  // namespace qzb
