#pragma once
// Where a program finds its question bases. The programs read base1.qzb to base3.qzb in
// the current folder; the front end picks that folder before the program starts.
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "bases/bases.h"
#include "text/result.h"

namespace frontend {

struct BasesFolder {
    std::filesystem::path path;  // empty: the current folder
    bool copied_samples = false;  // samples were copied there now
};

// The folder to run in:
// - `named` (from --bases DIR) when given;
// - else the current folder when it holds any of the three bases (by name, of any kind);
// - else, when the program was installed with its sample bases (`samples` holds all three),
//   the per-user folder `user_folder`, made if missing, where a copy of each sample is put
//   that is not there yet (bases already there, perhaps edited, are kept);
// - else the current folder.
// Fails when the named folder is not a folder, or the per-user folder or a copy cannot be
// made.
struct BasesFolderError {
    enum class Kind {
        NoSuchFolder,  // --bases names nothing
        NotAFolder,    // --bases names something else
        CannotMake,    // the per-user folder `path` cannot be made
        CannotCopy,    // the sample `path` cannot be copied into `folder`
    };
    Kind kind;
    std::filesystem::path path;
    std::filesystem::path folder;  // CannotCopy: where it was to go
    std::error_code cause;         // CannotMake, and CannotCopy where the sample could not be read
    std::optional<bases::Error> written;  // CannotCopy where the copy could not be written
};

// The error in words, for a message: "--bases DIR: no such folder".
std::string describe(const BasesFolderError& error);

text::Result<BasesFolder, BasesFolderError> choose_bases_folder(const std::optional<std::filesystem::path>& named,
                                                                const std::filesystem::path& samples,
                                                                const std::filesystem::path& user_folder);

// The sample bases installed beside the program: <program's folder>/../share/zorvo/bases.
std::filesystem::path installed_samples_folder();
// $XDG_DATA_HOME/zorvo, or ~/.local/share/zorvo; empty when neither is set.
std::filesystem::path user_bases_folder();

}  // namespace frontend
