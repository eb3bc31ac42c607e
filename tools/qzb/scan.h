#pragma once
// Reading a base with every record's and field's place in the file. The same field rules as the
// programs' reader (bases::load_base), kept here with the positions the tool reports; a test
// holds the two to the same records and the same "Input past end of file" offset.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bases/bases.h"

namespace qzb {

// How a field ended.
enum class Ending {
    LineBreak,  // a CR, with the LF after it if there was one
    Comma,      // a comma
    Glued,      // after a closing quote something else follows and starts the next field
    End,        // the end of the base (its last byte or its first Ctrl-Z)
};

struct Field {
    std::string text;                 // as the programs read it, in code page 866
    std::uint64_t offset = 0;         // its first byte, after the blanks skipped before it
    bool quoted = false;
    bool unclosed = false;            // quoted, and no closing quote before the end
    Ending ending = Ending::End;
    std::optional<std::uint64_t> dropped_lf;  // a line feed without CR inside it, where the first was
};

struct PlacedRecord {
    std::uint64_t offset = 0;  // where reading the record began (before any blanks)
    std::array<Field, 6> fields;
    bases::Record record() const;
};

// Where a base stops making sense: a record begun but not finished when the end comes.
struct Tail {
    std::uint64_t offset = 0;     // where the unfinished record begins
    std::vector<Field> fields;    // the fields it has (0 to 5)
    bool blank = false;           // nothing but blanks, tabs, CR, LF and NUL from there to the end
};

struct Scan {
    std::vector<PlacedRecord> records;  // every complete record, whatever a program's capacity
    std::optional<Tail> tail;           // set for a base the programs stop on
    std::uint64_t end = 0;              // the readers' end: the first Ctrl-Z or the size
    std::uint64_t size = 0;
};

Scan scan_base(std::string_view bytes);

// 1-based line numbers of byte offsets; a line ends at CR LF, a lone CR or a lone LF.
class Lines {
public:
    explicit Lines(std::string_view bytes);
    std::uint64_t line_of(std::uint64_t offset) const;

private:
    std::vector<std::uint64_t> starts_;
};

}  // namespace qzb
