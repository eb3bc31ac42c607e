#include "qzb/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "bases/files.h"

#include "text/messages.h"

namespace qzb {
namespace {

using bases::Fd;

std::string reason(int err) { return std::strerror(err); }

}  // namespace

std::optional<OpenFile> open_for_reading(const std::string& path, std::string& error) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        error = reason(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = reason(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? text::tr("it is a directory") : text::tr("it is not a regular file");
        return std::nullopt;
    }
    int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return OpenFile{std::move(fd), static_cast<std::uint64_t>(st.st_size)};
}

std::optional<std::string> read_file(const std::string& path, std::string& error) {
    auto file = open_for_reading(path, error);
    if (!file) return std::nullopt;
    const Fd& fd = file->fd;
    std::string out;
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = reason(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

std::optional<std::string> write_atomically(const std::string& path, const std::string& bytes) {
    bases::Status written = bases::write_file_atomically(path, bytes);
    if (written) return std::nullopt;
    return written.error().detail;
}

std::optional<std::string> write_base_file(const std::string& path, const std::string& bytes) {
    bases::Status written = bases::write_base(path, bytes);
    if (written) return std::nullopt;
    return written.error().detail;
}

}  // namespace qzb
