// The file side of the bases: opening without ever blocking on something that is not a
// regular file, advisory locks, the append that is cut back on failure and the rewrite of a
// record through a file beside the base.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "bases/bases.h"
#include "bases/reader.h"

namespace bases {
namespace {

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
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

Error failure(ErrorKind kind, const std::filesystem::path& path, const std::string& what, int err) {
    return Error{kind, path, 0, what + ": " + std::strerror(err)};
}

bool means_missing(int err) {
    return err == ENOENT || err == ENOTDIR || err == ELOOP || err == ENXIO || err == EISDIR ||
           err == ENODEV;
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

// Opens and locks a base for changing it. A base renamed over while we waited for the lock
// (a record was rewritten) is let go and the new one is taken, so no change lands in a file
// that is no longer the base.
Result<Opened> open_for_change(const std::filesystem::path& path) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        Result<Opened> opened = open_base(path, O_RDWR, ErrorKind::WriteFailed);
        if (!opened) return opened;
        if (int err = lock(opened->fd.get(), LOCK_EX)) return failure(ErrorKind::WriteFailed, path, "lock", err);
        struct stat now {};
        if (::stat(path.c_str(), &now) == 0 && now.st_dev == opened->st.st_dev &&
            now.st_ino == opened->st.st_ino) {
            if (::fstat(opened->fd.get(), &opened->st) != 0)
                return failure(ErrorKind::WriteFailed, path, "fstat", errno);
            return opened;
        }
    }
    return Error{ErrorKind::WriteFailed, path, 0, "the base keeps being replaced"};
}

int write_all(int fd, std::string_view bytes, std::uint64_t offset) {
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

int sync(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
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

std::string field_name(int f) {
    static const char* const names[] = {"question", "answer A", "answer B", "answer C", "answer D",
                                        "correct letter"};
    return names[f];
}

Result<std::string> encode_or_refuse(const Record& record, const std::filesystem::path& path) {
    int bad = -1;
    std::string body = detail::encode_record(record, &bad);
    if (bad >= 0) {
        return Error{ErrorKind::NotStorable, path, 0,
                     "the " + field_name(bad) +
                         " cannot be stored exactly: it holds a Ctrl-Z, or a double quote in a text "
                         "that must be written between double quotes"};
    }
    return body;
}

}  // namespace

Result<std::vector<Record>> load_base(const std::filesystem::path& path, std::size_t capacity) {
    Result<Opened> opened = open_base(path, O_RDONLY, ErrorKind::ReadFailed);
    if (!opened) return opened.error();
    // A file system without locks still reads; reading never damages a base.
    lock(opened->fd.get(), LOCK_SH);
    detail::Source source(opened->fd.get(), 64 * 1024, static_cast<std::uint64_t>(opened->st.st_size));
    return detail::read_records(source, capacity, path);
}

Status append_record(const std::filesystem::path& path, const Record& record) {
    Result<std::string> body = encode_or_refuse(record, path);
    if (!body) return body.error();
    Result<Opened> opened = open_for_change(path);
    if (!opened) return opened.error();
    const int fd = opened->fd.get();
    const auto old_size = static_cast<std::uint64_t>(opened->st.st_size);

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
        if (int err = read_at(fd, saved, static_cast<std::size_t>(std::min<std::uint64_t>(old_size - at, bytes.size())), at))
            return failure(ErrorKind::ReadFailed, path, "read", err);
    }

    FileSizeSignalGuard guard;
    int err = write_all(fd, bytes, at);
    if (err == 0) err = sync(fd);
    if (err == 0) return success();

    bool restored = ::ftruncate(fd, static_cast<off_t>(old_size)) == 0 &&
                    write_all(fd, saved, at) == 0 && sync(fd) == 0;
    return Error{ErrorKind::WriteFailed, path, at,
                 std::string("writing failed: ") + std::strerror(err) +
                     (restored ? "; the base is unchanged" : "; the base could not be restored")};
}

namespace {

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

Status replace_record(const std::filesystem::path& path, std::size_t number, const Record& record) {
    Result<std::string> body = encode_or_refuse(record, path);
    if (!body) return body.error();
    if (number == 0) return Error{ErrorKind::NoSuchRecord, path, 0, "records are numbered from 1"};

    // Through a symbolic link the file it names is replaced; the link stays.
    std::filesystem::path real = path;
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        real = std::filesystem::canonical(path, ec);
        if (ec) return Error{ErrorKind::NotFound, path, 0, ec.message()};
    }
    Result<Opened> opened = open_for_change(real);
    if (!opened) return opened.error();
    const int fd = opened->fd.get();
    const auto old_size = static_cast<std::uint64_t>(opened->st.st_size);

    detail::Source source(fd);
    detail::Scan scan = detail::scan_records(source, number, real);
    if (scan.error) return *scan.error;
    if (scan.count < number) {
        return Error{ErrorKind::NoSuchRecord, path, 0,
                     "the base holds " + std::to_string(scan.count) + " records"};
    }

    // The record's bytes run from where the reader begins its question to where its letter's
    // line break (or comma) begins; that line break stays. A letter that ended in a closing
    // quote with the next record right after it gets a line break of its own.
    const std::uint64_t begin = scan.record_start;
    const std::uint64_t end = scan.last.term;
    std::string replacement = *body;
    if (scan.last.ending == detail::Ending::None) replacement += "\r\n";

    std::filesystem::path dir = real.parent_path();
    if (dir.empty()) dir = ".";
    std::string temp = (dir / ("." + real.filename().string() + ".XXXXXX")).string();
    FileSizeSignalGuard guard;
    Fd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0) return failure(ErrorKind::WriteFailed, path, "create a file beside the base", errno);

    int err = copy_range(fd, 0, begin, out.get());
    if (err == 0) err = write_seq(out.get(), replacement);
    if (err == 0) err = copy_range(fd, end, std::max(old_size, end), out.get());
    if (err == 0 && ::fchmod(out.get(), opened->st.st_mode & 07777) != 0) err = errno;
    if (err == 0) {
        // Keeping the owner works only for root or the owner's own group; not fatal.
        if (::fchown(out.get(), opened->st.st_uid, opened->st.st_gid) != 0) {
        }
        err = sync(out.get());
    }
    if (err == 0 && ::rename(temp.c_str(), real.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return Error{ErrorKind::WriteFailed, path, 0,
                     std::string("writing failed: ") + std::strerror(err) + "; the base is unchanged"};
    }
    // The rename is in place; syncing the directory only makes it survive a power cut.
    Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir_fd.get() >= 0) sync(dir_fd.get());
    return success();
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
