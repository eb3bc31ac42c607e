#pragma once
// The file primitives of the bases library, which the tools use as well: one owner of a file
// descriptor, one atomic replacement of a file, and a small seam through which tests make a
// writer fail, stop or wait at a given step.
#include <filesystem>
#include <functional>
#include <string_view>
#include <utility>

#include "bases/bases.h"

namespace bases {

// Owns one file descriptor and closes it once.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset() { close(); }
    // Closes now; the errno of a failed close, else 0.
    int close();

private:
    int fd_ = -1;
};

// Replaces the file at `path` with `bytes`, so that readers see the old file or the new one and
// never a part: the bytes go to a hidden file ".NAME.XXXXXX" in the same directory, held under a
// lock while it is written, which is flushed, then renamed over `path`, and the directory is
// flushed. A symbolic link stays and the file it names is replaced; a link to nothing is
// refused. An existing file keeps its mode (and its owner where that can be kept), and must be
// writable by the user: a read-only file is refused. A `path` that exists as something other
// than a regular file is refused. On failure (WriteFailed, with the reason in `detail`) `path`
// is unchanged and nothing is left beside it; hidden files of the same name that a writer
// killed before its rename left are removed.
//
// This takes no lock: it is for files that only one program writes (an export). A base is
// replaced with write_base, which takes the writers' lock first.
Status write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// Makes the file at `path` with `bytes` in the same way, only where no file of that name is
// there: a file that came meanwhile is kept, and the call fails with `os_error` EEXIST. Readers
// see no file or the whole file, except on a file system that cannot rename without replacing
// (some network and FUSE file systems), where an empty file holds the name for a moment.
Status create_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// For tests only: the steps of a writer at which a test can make it fail, stop or wait.
// The programs never set a hook, and nothing but a call of set_hook from the code of a test
// sets one; with none set each step costs one test of an empty std::function.
namespace faults {

enum class Step {
    Locked,       // the writer holds the base's lock (and checked that it is still the base)
    CreateTemp,   // the new file beside the base is made
    LockTemp,     // the new file is locked, which keeps other writers' clean-up away from it
    Write,        // bytes go to the base (append) or to the new file
    Chmod,        // the new file is given the mode of the file it replaces
    Sync,         // fsync of the base or of the new file
    Truncate,     // an append that failed cuts the base back
    Restore,      // an append that failed writes back the bytes it covered
    PlaceNew,     // the new file takes a name that no file has (a rename that replaces nothing)
    Placeholder,  // where the file system has no such rename: an empty file takes the name first
    Rename,       // the new file is renamed over the base
    SyncDirectory,
};

// Called before each step; a non-zero result fails that step with that errno. A hook may also
// end the process there, or wait, to show what a crash or a slow writer leaves.
using Hook = std::function<int(Step)>;
void set_hook(Hook hook);

}  // namespace faults

}  // namespace bases
