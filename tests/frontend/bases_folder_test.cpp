// Where the programs look for their bases, as a table of folders.
#include "frontend/bases_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <string>

#include <gtest/gtest.h>

#include "bases/files.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// A scratch tree: start/ is the current folder, samples/ the installed samples,
// user/zorvo the per-user folder.
struct Tree {
    TempDir dir;
    fs::path root = dir.path();
    fs::path samples = root / "samples";
    fs::path user = root / "user" / "zorvo";
    Tree() {
        fs::create_directories(samples);
        fs::create_directories(root / "start");
        for (const char* name : {"base1.qzb", "base2.qzb", "base3.qzb"}) {
            write_file(samples / name, std::string("sample ") + name);
            chmod((samples / name).c_str(), 0444);
        }
        fs::current_path(root / "start");
    }
};

TEST(BasesFolder, CurrentFolderWithAnyBaseIsKept) {
    for (const char* name : {"base1.qzb", "base2.qzb", "base3.qzb"}) {
        Tree tree;
        fs::create_symlink("nowhere", name);  // even a dangling link makes it the player's folder
        const auto chosen = frontend::choose_bases_folder(std::nullopt, tree.samples, tree.user);
        ASSERT_TRUE(chosen) << frontend::describe(chosen.error());
        EXPECT_TRUE(chosen->path.empty()) << name;
        EXPECT_FALSE(fs::exists(tree.user));
    }
}

TEST(BasesFolder, EmptyFolderUsesThePerUserFolderWithCopiesOfTheSamples) {
    Tree tree;
    fs::create_directories(tree.user);
    write_file(tree.user / "base2.qzb", "mine");
    const auto chosen = frontend::choose_bases_folder(std::nullopt, tree.samples, tree.user);
    ASSERT_TRUE(chosen) << frontend::describe(chosen.error());
    EXPECT_EQ(chosen->path, tree.user);
    EXPECT_TRUE(chosen->copied_samples);
    EXPECT_EQ(read_file(tree.user / "base1.qzb"), "sample base1.qzb");
    EXPECT_EQ(read_file(tree.user / "base2.qzb"), "mine");  // the player's own stays
    EXPECT_EQ(read_file(tree.user / "base3.qzb"), "sample base3.qzb");
    // The copies can be edited although the installed samples are read-only.
    EXPECT_EQ(access((tree.user / "base1.qzb").c_str(), W_OK), 0);
    EXPECT_TRUE(fs::is_empty(tree.root / "start"));

    const auto again = frontend::choose_bases_folder(std::nullopt, tree.samples, tree.user);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->copied_samples);
}

TEST(BasesFolder, WithoutInstalledSamplesTheCurrentFolderIsUsed) {
    Tree tree;
    fs::remove(tree.samples / "base3.qzb");
    for (const fs::path& samples : {tree.samples, fs::path{}}) {
        const auto chosen = frontend::choose_bases_folder(std::nullopt, samples, tree.user);
        ASSERT_TRUE(chosen) << frontend::describe(chosen.error());
        EXPECT_TRUE(chosen->path.empty());
    }
    EXPECT_FALSE(fs::exists(tree.user));
}

TEST(BasesFolder, NamedFolderMustBeAFolder) {
    Tree tree;
    const auto chosen = frontend::choose_bases_folder(tree.root / "start", tree.samples, tree.user);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->path, tree.root / "start");
    EXPECT_FALSE(fs::exists(tree.user));

    write_file(tree.root / "file", "x");
    using Kind = frontend::BasesFolderError::Kind;
    const struct {
        fs::path bad;
        Kind kind;
        const char* why;
    } bad_folders[] = {{tree.root / "missing", Kind::NoSuchFolder, "no such folder"},
                       {tree.root / "file", Kind::NotAFolder, "not a folder"}};
    for (const auto& c : bad_folders) {
        const auto refused = frontend::choose_bases_folder(c.bad, tree.samples, tree.user);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, c.kind);
        EXPECT_EQ(refused.error().path, c.bad);
        EXPECT_NE(frontend::describe(refused.error()).find(c.why), std::string::npos);
    }
}

TEST(BasesFolder, APerUserFolderThatCannotBeMadeIsReported) {
    Tree tree;
    write_file(tree.root / "user", "a file where the folder should be");
    const auto chosen = frontend::choose_bases_folder(std::nullopt, tree.samples, tree.user);
    ASSERT_FALSE(chosen);
    EXPECT_EQ(chosen.error().kind, frontend::BasesFolderError::Kind::CannotMake);
    EXPECT_EQ(chosen.error().path, tree.user);
    EXPECT_TRUE(chosen.error().cause);
    EXPECT_NE(frontend::describe(chosen.error()).find("cannot make"), std::string::npos);
}

// A disk that fills up while the samples are copied: the error says so, and nothing is left
// that a later start would take for the player's base; with room again, the copy is made.
TEST(BasesFolder, ACopyThatFailsLeavesNothing) {
    for (const int err : {ENOSPC, EIO}) {
        Tree tree;
        bases::faults::set_hook([err](bases::faults::Step s) { return s == bases::faults::Step::Write ? err : 0; });
        const auto chosen = frontend::choose_bases_folder(std::nullopt, tree.samples, tree.user);
        bases::faults::set_hook(nullptr);
        ASSERT_FALSE(chosen);
        EXPECT_EQ(chosen.error().kind, frontend::BasesFolderError::Kind::CannotCopy);
        ASSERT_TRUE(chosen.error().written);
        EXPECT_EQ(chosen.error().written->os_error, err);
        EXPECT_EQ(frontend::describe(chosen.error()), "cannot copy " + (tree.samples / "base1.qzb").string() + " to " +
                                                          tree.user.string() + ": write: " + std::strerror(err));
        EXPECT_TRUE(fs::is_empty(tree.user)) << "a part or a temporary was left";
        const auto again = frontend::choose_bases_folder(std::nullopt, tree.samples, tree.user);
        ASSERT_TRUE(again) << frontend::describe(again.error());
        EXPECT_TRUE(again->copied_samples);
        EXPECT_EQ(read_file(tree.user / "base1.qzb"), "sample base1.qzb");
    }
}

}  // namespace
