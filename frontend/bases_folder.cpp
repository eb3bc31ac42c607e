#include "frontend/bases_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "bases/bases.h"
#include "bases/files.h"
#include "text/messages.h"

namespace frontend {
namespace fs = std::filesystem;
using text::tr;

namespace {

constexpr int rounds = 3;

// True when `folder` has an entry of this name, even a dangling link: such a folder is
// the player's own, and its bases are shown as they are.
bool has_entry(const fs::path& folder, const fs::path& name) {
    std::error_code ec;
    return fs::symlink_status(folder / name, ec).type() != fs::file_type::not_found && !ec;
}

bool holds_any_base(const fs::path& folder) {
    for (int round = 1; round <= rounds; ++round) {
        if (has_entry(folder, bases::base_path(round))) return true;
    }
    return false;
}

bool holds_all_samples(const fs::path& folder) {
    if (folder.empty()) return false;
    for (int round = 1; round <= rounds; ++round) {
        std::error_code ec;
        if (!fs::is_regular_file(folder / bases::base_path(round), ec)) return false;
    }
    return true;
}

std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

// The whole of a sample base.
text::Result<std::string, std::error_code> read_sample(const fs::path& path) {
    bases::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) return last_error();
    std::string bytes;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return last_error();
        if (n == 0) return bytes;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::string describe(const BasesFolderError& error) {
    using Kind = BasesFolderError::Kind;
    switch (error.kind) {
        case Kind::NoSuchFolder: return text::format(tr("--bases %s: no such folder"), error.path.c_str());
        case Kind::NotAFolder: return text::format(tr("--bases %s: not a folder"), error.path.c_str());
        case Kind::CannotMake:
            return text::format(tr("cannot make %s: %s"), error.path.c_str(), error.cause.message().c_str());
        case Kind::CannotCopy: {
            const std::string why = error.written ? error.written->detail : error.cause.message();
            return text::format(tr("cannot copy %s to %s: %s"), error.path.c_str(), error.folder.c_str(), why.c_str());
        }
    }
    return error.path.string();
}

text::Result<BasesFolder, BasesFolderError> choose_bases_folder(const std::optional<fs::path>& named,
                                                                const fs::path& samples, const fs::path& user_folder) {
    using Kind = BasesFolderError::Kind;
    std::error_code ec;
    if (named) {
        if (!fs::is_directory(*named, ec)) {
            const bool there = fs::exists(*named, ec);
            return BasesFolderError{there ? Kind::NotAFolder : Kind::NoSuchFolder, *named, {}, {}, {}};
        }
        return BasesFolder{*named, false};
    }
    if (holds_any_base(".") || !holds_all_samples(samples) || user_folder.empty()) return BasesFolder{};

    fs::create_directories(user_folder, ec);
    if (ec) return BasesFolderError{Kind::CannotMake, user_folder, {}, ec, {}};
    BasesFolder chosen{user_folder, false};
    for (int round = 1; round <= rounds; ++round) {
        const fs::path name = bases::base_path(round);
        if (has_entry(user_folder, name)) continue;
        // The copy appears whole or not at all: a disk that fills up on the way leaves nothing
        // that a later start would take for the player's own base. One that another start
        // made meanwhile is kept.
        const auto bytes = read_sample(samples / name);
        if (!bytes) return BasesFolderError{Kind::CannotCopy, samples / name, user_folder, bytes.error(), {}};
        bases::Status copied = bases::create_file_atomically(user_folder / name, *bytes);
        if (!copied && copied.error().os_error == EEXIST) continue;
        if (!copied) return BasesFolderError{Kind::CannotCopy, samples / name, user_folder, {}, copied.error()};
        // A copy is the player's own to edit, whatever the umask.
        fs::permissions(user_folder / name, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        chosen.copied_samples = true;
    }
    return chosen;
}

fs::path installed_samples_folder() {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty()) return {};
    return program.parent_path().parent_path() / "share" / "zorvo" / "bases";
}

fs::path user_bases_folder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') return fs::path(data) / "zorvo";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return fs::path(home) / ".local" / "share" / "zorvo";
    return {};
}

}  // namespace frontend
