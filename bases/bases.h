#pragma once
// The question bases: files of six-field records in code page 866, one field a line,
// lines ended by CR LF, the last letter without a line break. This library reads them by
// their field rules, loads them within a program's capacities, appends records and
// rewrites a record in place. It knows nothing of screens: failures come back as typed
// errors for the programs to show.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/result.h"

namespace bases {

// Six texts: question, answers A to D, correct letter ("a" to "d" in a sound base).
struct Record {
    std::array<std::string, 6> fields;

    const std::string& question() const { return fields[0]; }
    const std::string& answer(int n) const { return fields[static_cast<std::size_t>(n)]; }  // 1..4 = A..D
    const std::string& correct_letter() const { return fields[5]; }
    bool operator==(const Record&) const = default;
};

// The correct letter names an answer: "a" to "d", in lower case, for answers 1 to 4 (A to D).
// The one conversion between the two, for every program and tool.
std::string letter_of_answer(int answer);  // answer 1..4
// The answer a stored correct letter names; nothing for any other text (upper case, blanks
// around it, empty: a damaged record).
std::optional<int> answer_of_letter(std::string_view correct_letter);

// The names of a record's six fields in messages, in field order.
inline constexpr std::array<const char*, 6> field_names{"question", "answer A", "answer B",
                                                        "answer C", "answer D", "correct letter"};

enum class ErrorKind {
    NotFound,        // the base is missing, or is not a regular file
    InputPastEnd,    // a field starts at the end of the file: a damaged or unfinished base
    ReadFailed,      // the file exists but cannot be read
    WriteFailed,     // writing failed (disk full, size limit, no permission); nothing changed
    NotStorable,     // a text that no form of the file can hold exactly; nothing written
    NoSuchRecord,    // replace_record was given a record number the base does not hold
    OutOfMemory,     // the base does not fit in the memory the program may use; nothing kept
    ChangedOnDisk,   // the record to change is no longer what was loaded; nothing written
};

struct Error {
    ErrorKind kind;
    std::filesystem::path path;
    std::uint64_t offset = 0;  // byte offset where it was found, where that applies
    std::string detail;        // for people: what went wrong, in English
    // False only when a write failed and could not be undone: the base may hold part of what
    // was being written. Every other error leaves the base exactly as it was.
    bool restored = true;
    int os_error = 0;          // the errno behind a failure, where there is one
};

// The message a program shows for an error: "Input past end of file", "File not found",
// "Out of memory", or a short one for the others.
std::string message(const Error& error);

// What the library's fallible functions return: a value, or an Error.
template <class T>
using Result = text::Result<T, Error>;
using text::Nothing;
using Status = Result<Nothing>;
inline Status success() { return Nothing{}; }

// Records held per round (index 0 = round 1).
struct Capacities {
    std::array<std::size_t, 3> per_round;
    std::size_t of(int round) const { return per_round[static_cast<std::size_t>(round - 1)]; }
};
inline constexpr Capacities game_capacities{{300, 500, 500}};
inline constexpr Capacities editor_capacities{{300, 600, 600}};

// "base1.qzb", "base2.qzb", "base3.qzb" for rounds 1 to 3 (relative: the current directory).
std::filesystem::path base_path(int round);

// Reads records in file order until the end of the file (its last byte or its first
// Ctrl-Z) or until `capacity` records are held; the records beyond are left unread.
// A field that starts at the end of the file is InputPastEnd; a base that does not fit in the
// memory the program may use is OutOfMemory (with nothing of it kept). Reads under a shared
// advisory lock, so it sees a base either before or after a concurrent append.
Result<std::vector<Record>> load_base(const std::filesystem::path& path, std::size_t capacity);

// The same reading as load_base, of a base's bytes already in memory (`path` of an error is
// empty). For tools and tests.
Result<std::vector<Record>> parse_base(std::string_view bytes, std::size_t capacity);

// The writers of a base (append_record, replace_record, write_base) take one lock, the same for
// all, so their writes are ordered and none is lost (files.cpp tells how). Each, holding it,
// also removes the hidden files that crashed writers of the same base left beside it.

// Appends one record at the end of the base as the readers see it (over a Ctrl-Z there),
// with a line break before it unless the base is empty or already ends with one, and none
// after the letter. Texts the bare form cannot hold are written quoted. Reaches the disk
// before it returns; on any failure the base is cut back to exactly its old bytes, and where
// even that fails the error says so (`restored` false).
// Afterwards the base reads back as before plus the new record. A base that does not load
// to its end (InputPastEnd) is not appended to, nor is a record that no form can hold
// (NotStorable); a missing base is never created (NotFound). `number`, when given, gets the
// new record's number in the base.
Status append_record(const std::filesystem::path& path, const Record& record, std::uint64_t* number = nullptr);

// Replaces record `number` (1-based, in file order) and leaves every other byte of the file
// as it was. The new file is written beside the base, flushed and renamed over it, so a
// crash leaves either the old base or the new one. The file keeps its mode; through a
// symbolic link the file it names is replaced. Records up to `number` must load.
Status replace_record(const std::filesystem::path& path, std::size_t number, const Record& record);
// The same, for a record that was loaded as `was`: when record `number` of the base no longer
// reads as `was` (the base changed since it was loaded), nothing is written (ChangedOnDisk).
Status replace_record(const std::filesystem::path& path, std::size_t number, const Record& record, const Record& was);

// Replaces the whole base with `bytes` (a base made elsewhere, as qzb import makes it), in
// the way replace_record writes, and creates a missing base the same way. A symbolic link
// stays and the file it names is replaced; a path that is something other than a regular file
// is refused (WriteFailed). On failure the base is as it was.
Status write_base(const std::filesystem::path& path, std::string_view bytes);

// The game's start-up test of a base: opens it for reading and writing (read-only where it
// exists but cannot be written), creating a missing base as an empty file, and returns its
// length in bytes. Nothing where the base counts as missing: it cannot be created or
// opened, or it is not a regular file (a directory, fifo, device or dangling link, which is
// never created through nor read from).
std::optional<std::uint64_t> start_up_length(const std::filesystem::path& path);

// Whether the base's files can hold `text` exactly as one field (bare or quoted), and the
// form the append would write for it: bare where that reads back exactly, else between
// double quotes (an empty text too, since an empty last line would be no field at all).
bool storable(std::string_view text);
std::optional<std::string> encode_field(std::string_view text);

}  // namespace bases
