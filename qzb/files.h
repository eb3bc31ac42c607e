#pragma once
// Opening files for reading, reading whole files and replacing them atomically.
#include <cstdint>
#include <optional>
#include <string>

#include "bases/files.h"

namespace qzb {

// A regular file opened for reading, with its size; on failure nothing, with the reason in
// `error`. A fifo, device or directory is refused without being read, so the tool never blocks
// on one.
struct OpenFile {
    bases::Fd fd;
    std::uint64_t size = 0;
};
std::optional<OpenFile> open_for_reading(const std::string& path, std::string& error);

// The whole content of a regular file, opened as open_for_reading does.
std::optional<std::string> read_file(const std::string& path, std::string& error);

// Replaces the file at `path` with `bytes` as bases::write_file_atomically does: readers see the
// old file or the new one, never a part. Returns the reason on failure, when `path` is unchanged.
std::optional<std::string> write_atomically(const std::string& path, const std::string& bytes);

// The same for a base, under the lock that the editor's writes of a base take too
// (bases::write_base), so that an import and an append or change never undo each other.
std::optional<std::string> write_base_file(const std::string& path, const std::string& bytes);

}  // namespace qzb
