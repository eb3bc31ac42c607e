// The file side of the bases: opening without ever blocking on something that is not a
// regular file, the writers' lock, the append that is cut back on failure, and the
// replacement of a whole file through a new file beside it.
//
// The writers' lock. Every writer of a base (append_record, replace_record, write_base) takes
// an exclusive flock on the base file itself and, once it holds it, checks that the path still
// names the file it locked; if a rename replaced the base meanwhile, it lets go and locks the
// new file. A writer that replaces the base renames its new file over it while it still holds
// the lock on the old one, so a writer waiting on the old file wakes to find it replaced and
// starts over on the new one: the writes are ordered, and none lands in a file that is no
// longer the base. Readers take a shared lock on the same file, which orders them against the
// in-place append.
// The lock is on the base rather than on a lock file beside it because the base is the one
// thing every program (and every older copy of them) already opens: a lock file would be a
// second file next to each base, left there for ever, and a writer that knew nothing of it
// would not be held back by it. A base that does not exist yet has no file to lock: write_base
// then renames its finished file to the name with a rename that replaces nothing, which fails
// when the name was taken meanwhile, and starts over by locking the base that is there now.
// A file system without such a rename (network and FUSE file systems may lack it) gets an empty
// file made exclusively under the name and locked, which the finished file then replaces.
//
// New files beside a base. A writer makes its new file under a hidden name ".NAME.XXXXXX" and
// holds it under an flock while it lives. One way for every file system: an unnamed O_TMPFILE
// would leave nothing after a crash, but exFAT, FAT and network shares have none, so the named
// file is needed anyway, and the clean-up below makes its crash harmless. A crash (or an older
// program) can leave one behind: every writer removes the hidden files of the same name that
// no living writer holds, so they never pile up. A writer's file is unlocked between its
// creation and its flock; one that another writer's clean-up took for stale meanwhile has lost
// its name, which the writer sees once it holds the lock, and it makes another.
#include "bases/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <random>
#include <string>

#include "bases/bases.h"
#include "bases/reader.h"

namespace bases {

int Fd::close() {
    int err = 0;
    if (fd_ >= 0 && ::close(fd_) != 0) err = errno;
    fd_ = -1;
    return err;
}

namespace faults {
namespace {
Hook& hook() {
    static Hook h;
    return h;
}
}  // namespace
void set_hook(Hook h) { hook() = std::move(h); }
}  // namespace faults

namespace {

using faults::Step;

// The errno a test's hook gives for `step`, else 0.
int injected(Step step) {
    const faults::Hook& h = faults::hook();
    return h ? h(step) : 0;
}

Error failure(ErrorKind kind, const std::filesystem::path& path, const std::string& what, int err) {
    return Error{kind, path, 0, what + ": " + std::strerror(err)};
}

bool means_missing(int err) {
    return err == ENOENT || err == ENOTDIR || err == ELOOP || err == ENXIO || err == EISDIR || err == ENODEV;
}

// A file that is not a regular one (directory, fifo, device) counts as missing and is never
// read: it could block forever or have side effects.
Error not_regular(const std::filesystem::path& path) {
    return Error{ErrorKind::NotFound, path, 0, "not a regular file"};
}

struct Opened {
    Fd fd;
    struct stat st {};
};

// Opens a base that must already exist as a regular file. The stat before the open keeps
// devices and fifos from being opened at all; O_NONBLOCK keeps a fifo swapped in meanwhile
// from blocking the open, and the fstat after it catches that swap.
Result<Opened> open_base(const std::filesystem::path& path, int flags, ErrorKind other_failure) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        int err = errno;
        return failure(means_missing(err) ? ErrorKind::NotFound : other_failure, path, "stat", err);
    }
    if (!S_ISREG(st.st_mode)) return not_regular(path);
    Opened opened;
    opened.fd = Fd(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (opened.fd.get() < 0) {
        int err = errno;
        return failure(means_missing(err) ? ErrorKind::NotFound : other_failure, path, "open", err);
    }
    if (::fstat(opened.fd.get(), &opened.st) != 0) return failure(other_failure, path, "fstat", errno);
    if (!S_ISREG(opened.st.st_mode)) return not_regular(path);
    int fl = ::fcntl(opened.fd.get(), F_GETFL);
    if (fl >= 0) ::fcntl(opened.fd.get(), F_SETFL, fl & ~O_NONBLOCK);
    return opened;
}

int lock(int fd, int operation) {
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// Opens and takes the writers' lock of a base (see the top of this file). `flags`: O_RDWR for
// a writer that writes into the base, O_RDONLY for one that only renames over it.
Result<Opened> open_for_change(const std::filesystem::path& path, int flags) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        Result<Opened> opened = open_base(path, flags, ErrorKind::WriteFailed);
        if (!opened) return opened;
        if (int err = lock(opened->fd.get(), LOCK_EX)) return failure(ErrorKind::WriteFailed, path, "lock", err);
        struct stat now {};
        if (::stat(path.c_str(), &now) == 0 && now.st_dev == opened->st.st_dev && now.st_ino == opened->st.st_ino) {
            if (::fstat(opened->fd.get(), &opened->st) != 0)
                return failure(ErrorKind::WriteFailed, path, "fstat", errno);
            if (int err = injected(Step::Locked)) return failure(ErrorKind::WriteFailed, path, "lock", err);
            return opened;
        }
    }
    return Error{ErrorKind::WriteFailed, path, 0, "the base keeps being replaced"};
}

int write_all(int fd, std::string_view bytes, std::uint64_t offset, Step step = Step::Write) {
    if (int err = injected(step)) return err;
    while (!bytes.empty()) {
        ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
    return 0;
}

// Writes at the file position, for a file being written from its start.
int write_seq(int fd, std::string_view bytes) {
    if (int err = injected(Step::Write)) return err;
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int read_at(int fd, std::string& out, std::size_t n, std::uint64_t offset) {
    out.assign(n, '\0');
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd, out.data() + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    out.resize(done);
    return 0;
}

int sync(int fd, Step step = Step::Sync) {
    if (int err = injected(step)) return err;
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

int truncate_to(int fd, std::uint64_t size) {
    if (int err = injected(Step::Truncate)) return err;
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

// Writing past the file size limit raises SIGXFSZ, which by default kills the program before
// it can cut the base back. While a guard lives the signal is held; one raised meanwhile is
// taken away, so the write fails with EFBIG and is handled like any other failure.
class FileSizeSignalGuard {
public:
    FileSizeSignalGuard() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGXFSZ) == 1;
    }
    FileSizeSignalGuard(const FileSizeSignalGuard&) = delete;
    FileSizeSignalGuard& operator=(const FileSizeSignalGuard&) = delete;
    ~FileSizeSignalGuard() {
        if (!was_pending_) {
            timespec zero{};
            while (sigtimedwait(&set_, nullptr, &zero) == SIGXFSZ) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

private:
    sigset_t set_;
    sigset_t old_;
    bool was_pending_ = false;
};

Result<std::string> encode_or_refuse(const Record& record, const std::filesystem::path& path) {
    int bad = -1;
    std::string body = detail::encode_record(record, &bad);
    if (bad >= 0) {
        return Error{ErrorKind::NotStorable, path, 0,
                     "the " + std::string(field_names[static_cast<std::size_t>(bad)]) +
                         " cannot be stored exactly: it holds a Ctrl-Z, or a double quote in a text "
                         "that must be written between double quotes"};
    }
    return body;
}

// ---- New files beside a file ----

// The directory of a file, opened for making files in it and for flushing it.
struct Directory {
    std::filesystem::path path;
    Fd fd;
};

Result<Directory> open_directory(const std::filesystem::path& file) {
    Directory dir;
    dir.path = file.parent_path();
    if (dir.path.empty()) dir.path = ".";
    dir.fd = Fd(::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.fd.valid())
        return failure(ErrorKind::WriteFailed, file, "cannot create a file in " + dir.path.string(), errno);
    return dir;
}

// Whether `name` is a hidden file that a writer of the file `of` names ".OF.XXXXXX".
bool hidden_name_of(std::string_view name, std::string_view of) {
    if (name.size() != of.size() + 8 || name[0] != '.' || name.substr(1, of.size()) != of || name[of.size() + 1] != '.')
        return false;
    return std::all_of(name.end() - 6, name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::string hidden_name(std::string_view of) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937_64 gen{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
    std::string name = "." + std::string(of) + ".";
    for (int i = 0; i < 6; ++i) name += letters[gen() % 62];
    return name;
}

// Removes the hidden files of `of` that no living writer holds: what crashed writers left. A
// writer's own file is unlocked only between its creation and its flock; create_new_file sees
// such a file removed and makes another (see the top of this file).
void remove_stale(const Directory& dir, const std::string& of) {
    int fd = ::openat(dir.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (!hidden_name_of(entry->d_name, of)) continue;
        Fd file(::openat(dir.fd.get(), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat st {};
        if (!file.valid() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a living writer's
        struct stat named {};
        if (::fstatat(dir.fd.get(), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
            named.st_ino == st.st_ino)
            ::unlinkat(dir.fd.get(), entry->d_name, 0);
    }
    ::closedir(listing);
}

// A new file in a directory, under a hidden name, locked by this writer.
struct NewFile {
    Fd fd;
    std::string name;  // its hidden name; empty once it is put in place or removed
};

// Whether `name` in `dir` still names the file open as `fd`.
bool still_named(const Directory& dir, const std::string& name, int fd) {
    struct stat mine {}, named {};
    return ::fstat(fd, &mine) == 0 && ::fstatat(dir.fd.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

Result<NewFile> create_new_file(const Directory& dir, const std::filesystem::path& target) {
    const std::string of = target.filename().string();
    auto refused = [&](int err) {
        return failure(ErrorKind::WriteFailed, target, "cannot create a file in " + dir.path.string(), err);
    };
    if (int err = injected(Step::CreateTemp)) return refused(err);
    for (int attempt = 0; attempt < 100; ++attempt) {
        NewFile file;
        file.name = hidden_name(of);
        file.fd = Fd(::openat(dir.fd.get(), file.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.fd.valid()) {
            if (errno == EEXIST) continue;
            return refused(errno);
        }
        // Held for as long as this writer lives, so that no other writer takes it for stale.
        int err = injected(Step::LockTemp);
        if (err == 0) err = lock(file.fd.get(), LOCK_EX);
        if (err != 0) {
            if (still_named(dir, file.name, file.fd.get())) ::unlinkat(dir.fd.get(), file.name.c_str(), 0);
            return refused(err);
        }
        if (still_named(dir, file.name, file.fd.get())) return file;
        // Removed as stale before it was locked: the name is no longer this file's.
    }
    return refused(EEXIST);
}

// Whether a rename failed because the file system cannot rename without replacing.
bool no_such_rename(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; }

// Renames `file` to `target` where the file system has no rename that replaces nothing: an
// empty file is made under the name exclusively and locked, and `file` is renamed over it.
// EEXIST when the name is taken, or when a writer that locked the empty file first wrote into
// it: then it is a base like any other.
int rename_over_placeholder(const Directory& dir, NewFile& file, const std::string& target) {
    if (int err = injected(Step::Placeholder)) return err;
    Fd held(::openat(dir.fd.get(), target.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!held.valid()) return errno;
    int err = lock(held.get(), LOCK_EX);
    struct stat st {};
    if (err == 0 && (::fstat(held.get(), &st) != 0 || st.st_size != 0 || !still_named(dir, target, held.get())))
        return EEXIST;
    if (err == 0) err = injected(Step::Rename);
    if (err == 0 && ::renameat(dir.fd.get(), file.name.c_str(), dir.fd.get(), target.c_str()) != 0) err = errno;
    if (err == 0) {
        file.name.clear();
        return 0;
    }
    if (still_named(dir, target, held.get())) ::unlinkat(dir.fd.get(), target.c_str(), 0);
    return err;
}

// Renames `from` to `to` in `dirfd` unless `to` is there: 0 or the errno. Where the C library
// has no such rename (Emscripten's), ENOSYS, which takes the placeholder's way.
int rename_no_replace(int dirfd, const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    return ::renameat2(dirfd, from.c_str(), dirfd, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
#else
    (void)dirfd, (void)from, (void)to;
    return ENOSYS;
#endif
}

// Puts the flushed `file` in place as `target`: over it (`replace`), or only where no file of
// that name is there (EEXIST otherwise). Leaves no hidden name behind, whatever the outcome.
int put_in_place(const Directory& dir, NewFile& file, const std::string& target, bool replace, const char*& what) {
    int err = 0;
    what = "rename";
    if (replace) {
        err = injected(Step::Rename);
        if (err == 0 && ::renameat(dir.fd.get(), file.name.c_str(), dir.fd.get(), target.c_str()) != 0) err = errno;
        if (err == 0) file.name.clear();
    } else {
        err = injected(Step::PlaceNew);
        if (err == 0) err = rename_no_replace(dir.fd.get(), file.name, target);
        if (err == 0) file.name.clear();
        if (no_such_rename(err)) err = rename_over_placeholder(dir, file, target);
    }
    if (!file.name.empty()) ::unlinkat(dir.fd.get(), file.name.c_str(), 0);
    file.name.clear();
    if (err == 0) sync(dir.fd.get(), Step::SyncDirectory);  // only makes the new name survive a power cut
    return err;
}

// Gives the new file `fd` the mode `mode`. One that is already there is left alone, and a file
// system that holds no modes of its own (FAT through FUSE: ENOSYS) or refuses one it cannot
// hold (the kernel's vfat: EPERM, for a file this writer just made and owns) is no failure: the
// file keeps the mode the file system gives every file, as the old one had.
int set_mode(int fd, mode_t mode) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) == mode) return 0;
    int err = injected(Step::Chmod);
    if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
    if (err == ENOSYS || err == EOPNOTSUPP || err == EPERM) return 0;
    return err;
}

mode_t default_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// What goes into a new file: the errno of a failure, else 0.
using Fill = std::function<int(int fd)>;

// Makes the new file beside `target` with `fill`, gives it the mode (and where it can the
// owner) of `old`, or the default mode where there is none, flushes it and puts it in place.
// EEXIST (with `replace` false) when a file of that name came meanwhile.
Status write_new_file(const Directory& dir, const std::filesystem::path& target, const Fill& fill,
                      const struct stat* old, bool replace, const std::filesystem::path& shown) {
    FileSizeSignalGuard guard;
    Result<NewFile> file = create_new_file(dir, target);
    if (!file) {
        Error e = file.error();
        e.path = shown;
        return e;
    }
    const int fd = file->fd.get();
    const char* what = "write";
    int err = fill(fd);
    if (err == 0) {
        err = set_mode(fd, old ? old->st_mode & 07777 : default_mode());
        if (err != 0) what = "chmod";
    }
    if (err == 0 && old) {
        // Keeping the owner works only for root or the owner's own group; not fatal.
        if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
        }
    }
    if (err == 0) {
        err = sync(fd);
        what = "fsync";
    }
    if (err == 0) err = put_in_place(dir, *file, target.filename().string(), replace, what);
    if (!file->name.empty()) ::unlinkat(dir.fd.get(), file->name.c_str(), 0);
    if (err == 0) return success();
    Error e{ErrorKind::WriteFailed, shown, 0, std::string(what) + ": " + std::strerror(err)};
    e.os_error = err;
    return e;
}

// Through a symbolic link the file it names is replaced; the link stays. A link to nothing (or
// a loop of links) is refused: nothing is created through a link.
Result<std::filesystem::path> through_links(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (!ec) return real;
    const std::filesystem::path to = std::filesystem::read_symlink(path, ec);
    return Error{ErrorKind::WriteFailed, path, 0,
                 "it is a symbolic link to " + to.string() + ", which does not exist; nothing written"};
}

int write_bytes(int fd, std::string_view bytes) { return write_seq(fd, bytes); }

int copy_range(int from, std::uint64_t begin, std::uint64_t end, int to) {
    std::string chunk;
    while (begin < end) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(end - begin, 1 << 16));
        if (int err = read_at(from, chunk, n, begin)) return err;
        if (chunk.empty()) return 0;  // the file is shorter than it was: nothing more to copy
        if (int err = write_seq(to, chunk)) return err;
        begin += chunk.size();
    }
    return 0;
}

}  // namespace

Result<std::vector<Record>> load_base(const std::filesystem::path& path, std::size_t capacity) {
    Result<Opened> opened = open_base(path, O_RDONLY, ErrorKind::ReadFailed);
    if (!opened) return opened.error();
    // A file system without locks still reads; reading never damages a base.
    lock(opened->fd.get(), LOCK_SH);
    try {
        detail::Source source(opened->fd.get(), 64 * 1024, static_cast<std::uint64_t>(opened->st.st_size));
        return detail::read_records(source, capacity, path);
    } catch (const std::bad_alloc&) {
        // What was read is given back by now, so the program can still say so.
        return Error{ErrorKind::OutOfMemory, path, 0, "the base does not fit in the memory the program may use"};
    }
}

Status append_record(const std::filesystem::path& path, const Record& record, std::uint64_t* number) {
    Result<std::string> body = encode_or_refuse(record, path);
    if (!body) return body.error();
    Result<Opened> opened = open_for_change(path, O_RDWR);
    if (!opened) return opened.error();
    const int fd = opened->fd.get();
    const auto old_size = static_cast<std::uint64_t>(opened->st.st_size);
    if (Result<Directory> dir = open_directory(path)) remove_stale(*dir, path.filename().string());

    // A damaged base is not appended to: the new fields would complete its broken record.
    detail::Source source(fd);
    detail::Scan scan = detail::scan_records(source, 0, path);
    if (scan.error) return *scan.error;

    std::string bytes(detail::closing_for(scan));
    bytes += *body;
    const std::uint64_t at = scan.end;
    // Bytes after a Ctrl-Z that the new record does not cover stay unseen behind a new one.
    if (old_size > at + bytes.size()) bytes += detail::ctrl_z;
    std::string saved;  // the old bytes that are written over (a Ctrl-Z and what follows it)
    if (at < old_size) {
        if (int err =
                read_at(fd, saved, static_cast<std::size_t>(std::min<std::uint64_t>(old_size - at, bytes.size())), at))
            return failure(ErrorKind::ReadFailed, path, "read", err);
    }

    FileSizeSignalGuard guard;
    int err = write_all(fd, bytes, at);
    if (err == 0) err = sync(fd);
    if (err == 0) {
        if (number) *number = scan.count + 1;
        return success();
    }

    const bool restored =
        truncate_to(fd, old_size) == 0 && write_all(fd, saved, at, Step::Restore) == 0 && sync(fd) == 0;
    Error e{ErrorKind::WriteFailed, path, at,
            std::string("writing failed: ") + std::strerror(err) +
                (restored ? "; the base is as it was"
                          : "; the base could not be cut back and may hold part of the record")};
    e.restored = restored;
    e.os_error = err;
    return e;
}

namespace {

// replace_record, with `was` the record as it was loaded, or null for no check.
Status replace(const std::filesystem::path& path, std::size_t number, const Record& record, const Record* was) {
    Result<std::string> body = encode_or_refuse(record, path);
    if (!body) return body.error();
    if (number == 0) return Error{ErrorKind::NoSuchRecord, path, 0, "records are numbered from 1"};

    Result<std::filesystem::path> resolved = through_links(path);
    const std::filesystem::path real = resolved ? *resolved : path;  // a dangling link is not found
    Result<Opened> opened = open_for_change(real, O_RDWR);
    if (!opened) return opened.error();
    const int fd = opened->fd.get();
    const auto old_size = static_cast<std::uint64_t>(opened->st.st_size);

    if (was) {
        // The base may have changed since it was loaded: the record must still be the one shown.
        try {
            detail::Source loaded(fd);
            auto records = detail::read_records(loaded, number, real);
            if (!records || records->size() < number || (*records)[number - 1] != *was) {
                return Error{ErrorKind::ChangedOnDisk, path, 0,
                             "record " + std::to_string(number) + " is no longer what was loaded; nothing written"};
            }
        } catch (const std::bad_alloc&) {
            return Error{ErrorKind::OutOfMemory, path, 0, "the base does not fit in memory; nothing written"};
        }
        if (::lseek(fd, 0, SEEK_SET) != 0) return failure(ErrorKind::ReadFailed, path, "seek", errno);
    }

    detail::Source source(fd);
    detail::Scan scan = detail::scan_records(source, number, real);
    if (scan.error) return *scan.error;
    if (scan.count < number) {
        return Error{ErrorKind::NoSuchRecord, path, 0, "the base holds " + std::to_string(scan.count) + " records"};
    }

    // The record's bytes run from where the reader begins its question to where its letter's
    // line break (or comma) begins; that line break stays. A letter that ended in a closing
    // quote with the next record right after it gets a line break of its own.
    const std::uint64_t begin = scan.record_start;
    const std::uint64_t end = scan.last.term;
    std::string replacement = *body;
    if (scan.last.ending == detail::Ending::None) replacement += "\r\n";

    Result<Directory> dir = open_directory(real);
    if (!dir) {
        Error e = dir.error();
        e.path = path;
        return e;
    }
    remove_stale(*dir, real.filename().string());
    Status written = write_new_file(
        *dir, real,
        [&](int out) {
            int err = copy_range(fd, 0, begin, out);
            if (err == 0) err = write_seq(out, replacement);
            if (err == 0) err = copy_range(fd, end, std::max(old_size, end), out);
            return err;
        },
        &opened->st, true, path);
    if (!written) {
        Error e = written.error();
        e.detail += "; the base is as it was";
        return e;
    }
    return success();
}

}  // namespace

Status replace_record(const std::filesystem::path& path, std::size_t number, const Record& record) {
    return replace(path, number, record, nullptr);
}

Status replace_record(const std::filesystem::path& path, std::size_t number, const Record& record, const Record& was) {
    return replace(path, number, record, &was);
}

Status write_base(const std::filesystem::path& path, std::string_view bytes) {
    Result<std::filesystem::path> resolved = through_links(path);
    if (!resolved) return resolved.error();
    const std::filesystem::path& real = *resolved;
    Result<Directory> dir = open_directory(real);
    if (!dir) {
        Error e = dir.error();
        e.path = path;
        return e;
    }
    const std::string name = real.filename().string();
    const Fill fill = [&](int out) { return write_bytes(out, bytes); };
    for (int attempt = 0; attempt < 1000; ++attempt) {
        struct stat st {};
        if (::stat(real.c_str(), &st) != 0 && errno == ENOENT) {
            // No base to lock yet: made only where the name is still free (see the top).
            remove_stale(*dir, name);
            Status made = write_new_file(*dir, real, fill, nullptr, false, path);
            if (made || made.error().os_error != EEXIST) return made;
            continue;
        }
        if (::stat(real.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return Error{ErrorKind::WriteFailed, path, 0, "it exists and is not a regular file"};
        // Opened for writing, as every writer of a base opens it: a base the user may not
        // write (a read-only one) is refused rather than replaced.
        Result<Opened> opened = open_for_change(real, O_RDWR);
        if (!opened) {
            if (opened.error().kind == ErrorKind::NotFound && ::stat(real.c_str(), &st) != 0 && errno == ENOENT)
                continue;  // removed meanwhile
            Error e = opened.error();
            e.path = path;
            if (e.kind == ErrorKind::NotFound)
                e = Error{ErrorKind::WriteFailed, path, 0, "it exists and is not a regular file"};
            return e;
        }
        remove_stale(*dir, name);
        return write_new_file(*dir, real, fill, &opened->st, true, path);
    }
    return Error{ErrorKind::WriteFailed, path, 0, "the base keeps being replaced"};
}

namespace {

// write_file_atomically and create_file_atomically.
Status write_whole_file(const std::filesystem::path& path, std::string_view bytes, bool replace) {
    Result<std::filesystem::path> resolved = through_links(path);
    if (!resolved) return resolved.error();
    const std::filesystem::path& real = *resolved;
    struct stat old {};
    const bool exists = ::stat(real.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return Error{ErrorKind::WriteFailed, path, 0, "it exists and is not a regular file"};
    if (exists && !replace) {
        Error e = failure(ErrorKind::WriteFailed, path, "create", EEXIST);
        e.os_error = EEXIST;
        return e;
    }
    if (exists && ::faccessat(AT_FDCWD, real.c_str(), W_OK, AT_EACCESS) != 0)
        return failure(ErrorKind::WriteFailed, path, "it may not be written", errno);
    Result<Directory> dir = open_directory(real);
    if (!dir) {
        Error e = dir.error();
        e.path = path;
        return e;
    }
    remove_stale(*dir, real.filename().string());
    return write_new_file(
        *dir, real, [&](int out) { return write_bytes(out, bytes); }, exists ? &old : nullptr, replace, path);
}

}  // namespace

Status write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    return write_whole_file(path, bytes, true);
}

Status create_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    return write_whole_file(path, bytes, false);
}

std::optional<std::uint64_t> start_up_length(const std::filesystem::path& path) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode)) return std::nullopt;
            const int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
            Fd fd(::open(path.c_str(), O_RDWR | flags));
            if (fd.get() < 0 && (errno == EACCES || errno == EROFS || errno == EPERM || errno == ETXTBSY))
                fd = Fd(::open(path.c_str(), O_RDONLY | flags));
            if (fd.get() < 0) {
                if (errno == ENOENT) continue;  // removed meanwhile: look again
                return std::nullopt;
            }
            if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
            return static_cast<std::uint64_t>(st.st_size);
        }
        if (errno != ENOENT) return std::nullopt;
        // Nothing there, or a dangling link, which is never created through.
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0) {
            if (S_ISLNK(link.st_mode)) return std::nullopt;
            continue;
        }
        Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666));
        if (fd.get() >= 0) return 0;
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace bases
