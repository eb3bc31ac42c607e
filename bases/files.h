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
// never a part: the bytes go to a file in the same directory that nobody else sees (an unnamed
// O_TMPFILE where the file system has it, else a hidden ".NAME.XXXXXX" held under a lock),
// which is flushed, then renamed over `path`, and the directory is flushed. A symbolic link
// stays and the file it names is replaced; an existing file keeps its mode (and its owner
// where that can be kept). A `path` that exists as something other than a regular file is
// refused. On failure (WriteFailed, with the reason in `detail`) `path` is unchanged and
// nothing is left beside it.
//
// This takes no lock: it is for files that only one program writes (an export). A base is
// replaced with write_base, which takes the writers' lock first.
Status write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// For tests only: the steps of a writer at which a test can make it fail, stop or wait.
// The programs never set a hook, and nothing but a call of set_hook from the code of a test
// sets one; with none set each step costs one test of an empty std::function.
namespace faults {

enum class Step {
    Locked,      // the writer holds the base's lock (and checked that it is still the base)
    CreateTemp,  // the new file beside the base is made
    Unnamed,     // it is made unnamed; a failure here makes it take a hidden name from the start
    Write,       // bytes go to the base (append) or to the new file
    Sync,        // fsync of the base or of the new file
    Truncate,    // an append that failed cuts the base back
    Restore,     // an append that failed writes back the bytes it covered
    Link,        // the new file is given a name (linkat)
    Rename,      // the new file is renamed over the base
    SyncDirectory,
};

// Called before each step; a non-zero result fails that step with that errno. A hook may also
// end the process there, or wait, to show what a crash or a slow writer leaves.
using Hook = std::function<int(Step)>;
void set_hook(Hook hook);

}  // namespace faults

}  // namespace bases
