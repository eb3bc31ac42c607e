#include "bases/bases.h"

#include <stdexcept>

#include "bases/reader.h"

namespace bases {

std::string letter_of_answer(int answer) { return std::string(1, static_cast<char>('a' + answer - 1)); }

std::optional<int> answer_of_letter(std::string_view correct_letter) {
    if (correct_letter.size() != 1 || correct_letter[0] < 'a' || correct_letter[0] > 'd') return std::nullopt;
    return correct_letter[0] - 'a' + 1;
}

std::string message(const Error& error) {
    switch (error.kind) {
        case ErrorKind::NotFound: return "File not found";
        case ErrorKind::InputPastEnd: return "Input past end of file";
        case ErrorKind::ReadFailed: return "Cannot read file";
        case ErrorKind::WriteFailed: return "Cannot write file";
        case ErrorKind::NotStorable: return "Text cannot be stored";
        case ErrorKind::NoSuchRecord: return "No such question";
        case ErrorKind::OutOfMemory: return "Out of memory";
        case ErrorKind::ChangedOnDisk: return "File changed on disk";
    }
    return "File error";
}

std::filesystem::path base_path(int round) {
    if (round < 1 || round > 3) throw std::invalid_argument("base_path: round must be 1 to 3");
    return "base" + std::to_string(round) + ".qzb";
}

namespace {

// Whether the bare form reads back as exactly `text`: the reader ends a bare field at a comma
// or CR, drops NUL and LF, strips leading blanks and tabs and trailing blanks, takes a leading
// double quote as the start of a quoted field, and an empty last field of a file is a field
// that starts at the end.
bool bare_holds(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c == ',' || c == '\r' || c == '\n' || c == '\0' || c == detail::ctrl_z) return false;
    }
    char first = text.front();
    return first != ' ' && first != '\t' && first != '"' && text.back() != ' ';
}

// Between double quotes everything up to the next double quote is kept as it is.
bool quoted_holds(std::string_view text) {
    return text.find('"') == std::string_view::npos && text.find(detail::ctrl_z) == std::string_view::npos;
}

}  // namespace

bool storable(std::string_view text) { return bare_holds(text) || quoted_holds(text); }

std::optional<std::string> encode_field(std::string_view text) {
    if (bare_holds(text)) return std::string(text);
    if (quoted_holds(text)) return "\"" + std::string(text) + "\"";
    return std::nullopt;
}

Result<std::vector<Record>> parse_base(std::string_view bytes, std::size_t capacity) {
    detail::Source source(bytes);
    return detail::read_records(source, capacity, {});
}

}  // namespace bases
