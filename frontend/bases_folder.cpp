#include "frontend/bases_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "bases/files.h"
#include "text/messages.h"

namespace frontend {
namespace fs = std::filesystem;
using text::tr;

namespace {

constexpr std::array<const char*, 3> base_names = {"base1.qzb", "base2.qzb", "base3.qzb"};

// True when `folder` has an entry of this name, even a dangling link: such a folder is
// the player's own, and its bases are shown as they are.
bool has_entry(const fs::path& folder, const char* name) {
    std::error_code ec;
    return fs::symlink_status(folder / name, ec).type() != fs::file_type::not_found && !ec;
}

bool holds_any_base(const fs::path& folder) {
    for (const char* name : base_names) {
        if (has_entry(folder, name)) return true;
    }
    return false;
}

bool holds_all_samples(const fs::path& folder) {
    if (folder.empty()) return false;
    for (const char* name : base_names) {
        std::error_code ec;
        if (!fs::is_regular_file(folder / name, ec)) return false;
    }
    return true;
}

// The whole of a sample base; nothing, with the reason in `error`, when it cannot be read.
std::optional<std::string> read_sample(const fs::path& path, std::string& error) {
    bases::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::string bytes;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) return bytes;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::optional<BasesFolder> choose_bases_folder(const std::optional<fs::path>& named, const fs::path& samples,
                                               const fs::path& user_folder, std::string& error) {
    std::error_code ec;
    if (named) {
        if (!fs::is_directory(*named, ec)) {
            const bool there = fs::exists(*named, ec);
            error = text::format(there ? tr("--bases %s: not a folder") : tr("--bases %s: no such folder"),
                                 named->c_str());
            return std::nullopt;
        }
        return BasesFolder{*named, false};
    }
    if (holds_any_base(".") || !holds_all_samples(samples) || user_folder.empty()) return BasesFolder{};

    fs::create_directories(user_folder, ec);
    if (ec) {
        error = text::format(tr("cannot make %s: %s"), user_folder.c_str(), ec.message().c_str());
        return std::nullopt;
    }
    BasesFolder chosen{user_folder, false};
    for (const char* name : base_names) {
        if (has_entry(user_folder, name)) continue;
        // The copy appears whole or not at all: a disk that fills up on the way leaves nothing
        // that a later start would take for the player's own base. One that another start
        // made meanwhile is kept.
        auto failed = [&](const std::string& why) {
            return text::format(tr("cannot copy %s to %s: %s"), (samples / name).c_str(), user_folder.c_str(),
                                why.c_str());
        };
        std::string why;
        const std::optional<std::string> bytes = read_sample(samples / name, why);
        if (!bytes) {
            error = failed(why);
            return std::nullopt;
        }
        bases::Status copied = bases::create_file_atomically(user_folder / name, *bytes);
        if (!copied && copied.error().os_error == EEXIST) continue;
        if (!copied) {
            error = failed(copied.error().detail);
            return std::nullopt;
        }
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
