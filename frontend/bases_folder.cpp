#include "frontend/bases_folder.h"

#include <array>
#include <cstdlib>
#include <system_error>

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
        // A copy is the player's own to edit, whatever the installed file's mode.
        fs::copy_file(samples / name, user_folder / name, ec);
        if (!ec) {
            fs::permissions(user_folder / name, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                            ec);
        }
        if (ec) {
            error = text::format(tr("cannot copy %s to %s: %s"), (samples / name).c_str(), user_folder.c_str(),
                                 ec.message().c_str());
            return std::nullopt;
        }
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
