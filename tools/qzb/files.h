#pragma once
// Reading whole files and replacing them atomically.
#include <optional>
#include <string>

namespace qzb {

// The whole content of a regular file; on failure nothing, with the reason in `error`. A fifo,
// device or directory is refused without being read, so the tool never blocks on one.
std::optional<std::string> read_file(const std::string& path, std::string& error);

// Writes `bytes` to a new file beside `path`, flushes it to the disk and renames it over `path`:
// readers see the old file or the new one, never a part. A symbolic link stays and its target
// is replaced; an existing file keeps its permissions. Refuses a `path` that exists as something
// other than a regular file. Returns the reason on failure, when `path` is unchanged.
std::optional<std::string> write_atomically(const std::string& path, const std::string& bytes);

}  // namespace qzb
