#pragma once
// Helpers for the tests of the writers of a base (the editor's append and change, qzb import):
// child processes, a writer held inside the base's lock, a writer killed at a given step, and a
// wait for a process that waits for a lock.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bases/files.h"

namespace testing_support {

// A child process running `body`; its result is the child's exit status (128 + the signal
// that ended it). A child still running when the object goes is killed.
class Child {
public:
    explicit Child(const std::function<int()>& body);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    pid_t pid() const { return pid_; }
    int finish();

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// While it lives, each listed step of this process's writers fails with its errno the first
// time it is reached (a negative errno: every time).
class ScopedFaults {
public:
    explicit ScopedFaults(std::map<bases::faults::Step, int> steps);
    ~ScopedFaults();
    ScopedFaults(const ScopedFaults&) = delete;
    ScopedFaults& operator=(const ScopedFaults&) = delete;
};

// A one-way signal between processes (a pipe made before the fork): open() lets wait() return.
class Gate {
public:
    Gate();
    ~Gate();
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    void open();
    bool wait();  // false when every writer end closed without opening

private:
    int fds_[2] = {-1, -1};
};

// A child running `writer`, held at the first Step::Locked its writes reach: it holds the
// base's lock there until release(). The constructor returns once the child holds the lock
// (holding() true) or ended without reaching it (holding() false).
class HeldWriter {
public:
    explicit HeldWriter(const std::function<int()>& writer);
    ~HeldWriter();
    HeldWriter(const HeldWriter&) = delete;
    HeldWriter& operator=(const HeldWriter&) = delete;
    bool holding() const { return holding_; }
    // Lets the writer go on; its exit status.
    int release();

private:
    int go_ = -1;
    bool holding_ = false;
    Child* child_ = nullptr;
};

// Waits until a process waits for an flock on the file at `path`, as /proc/locks lists the
// waiters; false when none came within two minutes.
bool wait_for_lock_waiter(const std::filesystem::path& path);

// Runs `writer` in a child whose writes end with SIGKILL the `nth` time (from 1) they reach
// `step` (and whose other steps give what `also` gives); whether the child was killed there
// rather than ending on its own.
bool killed_at(bases::faults::Step step, int nth, const std::function<void()>& writer,
               const bases::faults::Hook& also = {});

// The hidden files in `dir` (names starting with "."), sorted: what writers left beside a base.
std::vector<std::string> hidden_files(const std::filesystem::path& dir = ".");

// Runs a built program (its path relative to the build directory) with `args` in the current
// directory, with at most `address_space` bytes of memory where that is not 0; its exit
// status, with its standard output and error in `out` and `err`.
int run_program(const std::string& program, const std::vector<std::string>& args, std::string* out = nullptr,
                std::string* err = nullptr, std::uint64_t address_space = 0);

}  // namespace testing_support
