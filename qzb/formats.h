#pragma once
// The UTF-8 files people edit bases in (TSV, CSV, JSON) and the bytes of a base made from them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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
//
// An import streams: the file's bytes are read in pieces (InputBytes), once to tell and test
// their encoding (examine) and once more to decode them (DecodedChars) into the records of its
// format (read_source), each handed on as soon as it is read and turned into the base's bytes
// (BaseBuilder). What is held is the record at hand, the messages and the base being made.
// decode, parse_source and build_base do the same for a whole text in memory.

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

// The bytes of the file being imported, read a piece at a time from any offset, so that they
// can be read twice without being held: an open regular file (the descriptor stays the
// caller's) or bytes in memory.
class InputBytes {
public:
    explicit InputBytes(std::string_view memory) : memory_(memory) {}
    explicit InputBytes(int fd) : fd_(fd) {}
    // Up to `most` bytes from `offset` into `into`: fewer only at the end. 0 at the end, and
    // from a failed read on (error()).
    std::size_t read(std::uint64_t offset, char* into, std::size_t most);
    int error() const { return error_; }  // the errno of a failed read, else 0

private:
    std::string_view memory_;
    int fd_ = -1;
    int error_ = 0;
};

// The encoding of the input, as the whole of it was read once: Auto resolved (UTF-16 when the
// file starts with its byte-order mark, FF FE little endian or FE FF big endian: the "Unicode
// text" of spreadsheets; UTF-8 when it starts with its byte-order mark or is valid UTF-8
// throughout; otherwise Windows-1251, whose Cyrillic text is never valid UTF-8), Utf16 resolved
// by the byte-order mark, and the first place where the bytes are not of that encoding.
struct Decoding {
    Encoding encoding = Encoding::Utf8;  // Utf8, Cp1251, Utf16Le or Utf16Be
    bool cp1251 = false;                 // read as Windows-1251
    bool utf16 = false;                  // read as UTF-16
    std::optional<Problem> problem;
};
Decoding examine(InputBytes& bytes, Encoding encoding);

// Characters, read a few at a time.
class Chars {
public:
    virtual ~Chars() = default;
    // Up to `most` characters into `into`; 0 only at the end.
    virtual std::size_t read(char32_t* into, std::size_t most) = 0;
};

// A text in memory.
class TextChars : public Chars {
public:
    explicit TextChars(std::u32string_view text) : text_(text) {}
    std::size_t read(char32_t* into, std::size_t most) override;

private:
    std::u32string_view text_;
};

// The characters of `bytes` in `encoding` (Utf8, Cp1251, Utf16Le or Utf16Be, as examine
// resolved it), without a byte-order mark. They end at the end of the bytes or before the
// first place that is not of the encoding (problem()).
class DecodedChars : public Chars {
public:
    DecodedChars(InputBytes& bytes, Encoding encoding);
    std::size_t read(char32_t* into, std::size_t most) override;
    const std::optional<Problem>& problem() const { return problem_; }

private:
    std::size_t available() const { return end_ - at_; }
    void refill();
    void count(char32_t ch);
    Pos here() const;

    InputBytes& bytes_;
    Encoding encoding_;
    std::string buffer_;
    std::size_t at_ = 0, end_ = 0;  // the bytes not yet decoded: buffer_[at_, end_)
    std::uint64_t offset_ = 0;     // where the next read of bytes_ starts
    bool last_ = false;            // bytes_ has nothing after the buffer
    bool started_ = false;
    std::optional<Problem> problem_;
    Pos pos_;                      // of the next character
    bool cr_ = false;              // the last character was a CR, which ends a line unless an LF follows
};

// The whole text at once: the characters up to the first problem, if there is one.
struct Decoded {
    std::u32string text;   // without a byte-order mark
    bool cp1251 = false;   // read as Windows-1251
    bool utf16 = false;    // read as UTF-16
    std::optional<Problem> problem;
};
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
    std::vector<SourceRecord> records;  // (read_source hands them on instead)
    std::vector<Problem> problems;
    std::vector<Problem> warnings;  // what was taken in another form, by line
};
// Where read_source hands each record as soon as it is read (the record may be moved from).
using EachRecord = std::function<void(SourceRecord&)>;

// Reads the records of `chars` in `format` and hands them to `each` in file order; problems and
// warnings go to `parsed`, whose records stay empty. Once a problem is found the records handed
// on no longer count (the import refuses the file), and the reading may end there.
//
// TSV and CSV need the header line first, with a "topic" column anywhere or none. CSV fields
// are separated by a comma, a semicolon or a tab, whichever makes the header line (its names
// quoted or not) the header. Separators at the end of a line with nothing after them are
// ignored, as spreadsheets add them; empty lines are skipped, and so are rows whose every field
// is empty or blank (with a warning). JSON is an array of objects with the six keys and perhaps
// "topic". The topic is not kept.
void read_source(Chars& chars, Format format, Parsed& parsed, const EachRecord& each);
// The same of a whole text, the records kept in the result.
Parsed parse_source(std::u32string_view text, Format format);

struct Built {
    std::string bytes;                    // the base
    std::vector<bases::Record> records;   // what it reads back as (build_base only)
    std::uint64_t count = 0;              // how many records it holds
    std::vector<Problem> problems;        // a character code page 866 lacks, a text no base can hold, a bad letter
    std::vector<Problem> warnings;        // a correct letter taken in another form
};

// Makes a base's bytes from source records given one at a time, into `built`. Every text as the
// editor's append writes it (bases::encode_field: bare where that reads back exactly, else
// between double quotes), the fields joined by CR LF, nothing after the last letter. A correct
// letter in upper case or with blanks around it is taken as the lower-case letter, with a
// warning; any other letter than a to d is refused (a Cyrillic one with the Latin letters it
// may stand for). Once a problem is found no more bytes are kept (`bytes` is emptied), and the
// records go on being read for their own problems.
class BaseBuilder {
public:
    // `keep_records`: keep each record in built.records as well.
    explicit BaseBuilder(Built& built, bool keep_records = false) : built_(built), keep_(keep_records) {}
    void add(const SourceRecord& source);
    // After the last record: makes sure that the bytes read back as exactly the records added
    // (a problem otherwise).
    void finish();

private:
    Built& built_;
    bool keep_;
    std::uint64_t hash_ = 14695981039346656037ull;  // of every text added, for the reading back
};

// All of `records` at once.
Built build_base(const std::vector<SourceRecord>& records);

// The bytes of a base holding exactly `records`, or nothing when a text cannot be stored.
std::optional<std::string> base_bytes(const std::vector<bases::Record>& records);

}  // namespace qzb
