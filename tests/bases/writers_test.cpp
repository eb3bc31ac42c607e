// The writers of a base under faults, crashes and each other: append_record, replace_record
// and write_base (qzb import). Failures are injected and writers stopped or held through the
// library's test-only step hook.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "bases/files.h"
#include "bases_support.h"
#include "writers.h"

namespace bases::testing {
namespace {

using faults::Step;
using testing_support::Child;
using testing_support::HeldWriter;
using testing_support::hidden_files;
using testing_support::killed_at;
using testing_support::wait_for_lock_waiter;

const Record added = rec("Q, with a comma", "A", "B", "C", "D", "b");
const Record changed = rec("Changed", "1", "2", "3", "4", "c");

using FailSteps = testing_support::ScopedFaults;

// ---- Injected failures: each writer says truthfully what is on disk ----

enum class Writer { Append, Replace, Import, ImportNew };

struct FaultCase {
    const char* name;
    Writer writer;
    std::map<Step, int> fail;
    std::string old;                   // the base before (none for ImportNew)
    bool restored = true;              // what the error says
    std::optional<std::string> after;  // the base after, where it is not `old`
};

std::ostream& operator<<(std::ostream& os, const FaultCase& c) { return os << c.name; }

const std::string six = numbered_base(6);
const std::string added_bytes = lines({"\"Q, with a comma\"", "A", "B", "C", "D", "b"});
const std::string imported = numbered_base(8);

Status run_writer(Writer w, const std::filesystem::path& path) {
    switch (w) {
        case Writer::Append:
            return append_record(path, added);
        case Writer::Replace:
            return replace_record(path, 2, changed, numbered(2));
        case Writer::Import:
        case Writer::ImportNew:
            break;
    }
    return write_base(path, imported);
}

const FaultCase fault_cases[] = {
    {"append_write", Writer::Append, {{Step::Write, EIO}}, six, true, std::nullopt},
    {"append_fsync", Writer::Append, {{Step::Sync, EIO}}, six, true, std::nullopt},
    {"append_fsync_every_time", Writer::Append, {{Step::Sync, -EIO}}, six, false, std::nullopt},
    {"append_fsync_and_ftruncate",
     Writer::Append,
     {{Step::Sync, EIO}, {Step::Truncate, EIO}},
     six,
     false,
     six + "\r\n" + added_bytes},
    // Over a Ctrl-Z the append covers bytes that the restore must write back.
    {"append_over_ctrl_z_restore_write",
     Writer::Append,
     {{Step::Sync, EIO}, {Step::Restore, EIO}},
     six + "\x1A" + std::string(100, 'j'),
     false,
     six + "\r\n" + added_bytes + "\x1A" + std::string(101 - 2 - added_bytes.size() - 1, 'j')},
    {"replace_create", Writer::Replace, {{Step::CreateTemp, ENOSPC}}, six, true, std::nullopt},
    {"replace_write", Writer::Replace, {{Step::Write, ENOSPC}}, six, true, std::nullopt},
    {"replace_fsync", Writer::Replace, {{Step::Sync, EIO}}, six, true, std::nullopt},
    {"replace_lock_temp", Writer::Replace, {{Step::LockTemp, ENOLCK}}, six, true, std::nullopt},
    {"replace_chmod", Writer::Replace, {{Step::Chmod, EIO}}, six, true, std::nullopt},
    {"replace_rename", Writer::Replace, {{Step::Rename, EIO}}, six, true, std::nullopt},
    {"import_write", Writer::Import, {{Step::Write, ENOSPC}}, six, true, std::nullopt},
    {"import_fsync", Writer::Import, {{Step::Sync, EIO}}, six, true, std::nullopt},
    {"import_rename", Writer::Import, {{Step::Rename, EXDEV}}, six, true, std::nullopt},
    {"import_new_place", Writer::ImportNew, {{Step::PlaceNew, EIO}}, "", true, std::nullopt},
    // Without a rename that replaces nothing: the empty file that holds the name goes too.
    {"import_new_placeholder", Writer::ImportNew, {{Step::PlaceNew, EINVAL}, {Step::Placeholder, EIO}}, "", true,
     std::nullopt},
    {"import_new_placeholder_rename", Writer::ImportNew, {{Step::PlaceNew, EINVAL}, {Step::Rename, EIO}}, "", true,
     std::nullopt},
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, SayWhatIsOnDiskAndLeaveNothingBeside) {
    const FaultCase& c = GetParam();
    TempDir dir;
    const auto path = dir / "base1.qzb";
    if (c.writer != Writer::ImportNew) write_whole(path, c.old);
    Status status = [&] {
        FailSteps fail(c.fail);
        return run_writer(c.writer, path);
    }();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().kind, ErrorKind::WriteFailed);
    EXPECT_EQ(status.error().restored, c.restored) << status.error().detail;
    EXPECT_FALSE(message(status.error()).empty());
    if (c.writer == Writer::ImportNew) {
        EXPECT_FALSE(std::filesystem::exists(path));
    } else {
        EXPECT_EQ(read_whole(path), c.after.value_or(c.old));
    }
    EXPECT_EQ(hidden_files(dir.path()), std::vector<std::string>{});
    // Without the fault the same write goes through.
    EXPECT_TRUE(run_writer(c.writer, path).ok());
}

INSTANTIATE_TEST_SUITE_P(Bases, Faults, ::testing::ValuesIn(fault_cases), case_name);

TEST(Faults, DirectoryFsyncAfterTheRenameIsNoFailure) {
    TempDir dir;
    const auto path = dir / "base1.qzb";
    write_whole(path, six);
    FailSteps fail({{Step::SyncDirectory, EIO}});
    ASSERT_TRUE(write_base(path, imported).ok());
    EXPECT_EQ(read_whole(path), imported);
}

// ---- kill -9: a crash leaves nothing that grows ----

struct KillCase {
    const char* name;
    Writer writer;
};

std::ostream& operator<<(std::ostream& os, const KillCase& c) { return os << c.name; }

const KillCase kill_cases[] = {
    {"change", Writer::Replace},
    {"import", Writer::Import},
};

class Kill : public ::testing::TestWithParam<KillCase> {};

TEST_P(Kill, AtEachStepLeavesTheBaseWholeAndAtMostOneFileForTheNextWriter) {
    const KillCase& c = GetParam();
    TempDir dir;
    const auto path = dir / "base1.qzb";
    const std::string old = numbered_base(200);
    write_whole(path, old);
    std::string now_new = old;  // what the base holds once a write went through
    if (c.writer == Writer::Replace) {
        now_new = old.substr(0, old.find("Question 2?")) + lines({"Changed", "1", "2", "3", "4", "c"}) +
                  old.substr(old.find("\r\nQuestion 3?"));
    } else {
        now_new = imported;
    }
    const Step steps[] = {Step::Locked, Step::CreateTemp, Step::LockTemp, Step::Write,
                          Step::Sync,   Step::Rename,     Step::SyncDirectory};
    // 100 crashes, the steps in turn; each writer meets what the one before it left.
    for (int round = 0; round < 100; ++round) {
        const Step step = steps[round % std::size(steps)];
        write_whole(path, old);
        ASSERT_TRUE(killed_at(step, 1, [&] { (void)run_writer(c.writer, path); })) << "round " << round;
        const std::string bytes = read_whole(path);
        EXPECT_TRUE(bytes == old || bytes == now_new) << "round " << round;
        const auto left = hidden_files(dir.path());
        EXPECT_LE(left.size(), 1u) << "round " << round;
        // Before its file is made, and after the rename, a writer has nothing beside the base.
        if (step == Step::Locked || step == Step::CreateTemp || step == Step::SyncDirectory) {
            EXPECT_EQ(left.size(), 0u) << "round " << round;
        }
    }
    // The next writer removes what the last crash left.
    ASSERT_TRUE(append_record(path, added).ok());
    EXPECT_EQ(hidden_files(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Bases, Kill, ::testing::ValuesIn(kill_cases), case_name);

// What the next writer removes: hidden files of the same base that no living writer holds.
TEST(StaleFiles, OnlyThoseOfTheSameBaseThatNoWriterHolds) {
    TempDir dir;
    const auto path = dir / "base1.qzb";
    write_whole(path, six);
    for (const char* name : {".base1.qzb.AbC123", ".base1.qzb.zzzzzz"}) write_whole(dir / name, "left by a crash");
    const std::vector<std::string> kept = {".base1.qzb.12345",  ".base1.qzb.abcdefg", ".base1.qzb.held01",
                                           ".base1.qzb.link01", ".base1.qzb.sub001",  ".base2.qzb.abcdef",
                                           ".xbase1.qzb.abcdef"};
    for (const std::string& name : kept) {
        if (name == ".base1.qzb.link01")
            std::filesystem::create_symlink("base1.qzb", dir / name);
        else if (name == ".base1.qzb.sub001")
            std::filesystem::create_directory(dir / name);
        else
            write_whole(dir / name, "not stale");
    }
    // A living writer's file: held under its lock.
    int held = ::open((dir / ".base1.qzb.held01").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    Child other([&] { return append_record(path, added).ok() ? 0 : 1; });
    EXPECT_EQ(other.finish(), 0);
    ::close(held);
    EXPECT_EQ(hidden_files(dir.path()), kept);
    EXPECT_EQ(read_whole(dir / ".base1.qzb.held01"), "not stale");
}

// ---- Writers at the same time: one held inside the lock, the other waits for it ----

struct OrderCase {
    const char* name;
    Writer first;   // holds the lock
    Writer second;  // waits, then writes
    std::string after;
    ErrorKind second_fails = ErrorKind::NotFound;  // NotFound: the second succeeds
};

std::ostream& operator<<(std::ostream& os, const OrderCase& c) { return os << c.name; }

const std::string imported_then_added = imported + "\r\n" + added_bytes;
const OrderCase order_cases[] = {
    // The append lands in the imported base, not in the file the import replaced.
    {"import_then_append", Writer::Import, Writer::Append, imported_then_added},
    {"append_then_import", Writer::Append, Writer::Import, imported},
    {"change_then_import", Writer::Replace, Writer::Import, imported},
    // Record 2 is no longer what the change loaded: nothing written.
    {"import_then_change", Writer::Import, Writer::Replace, imported, ErrorKind::ChangedOnDisk},
    {"import_then_import", Writer::Import, Writer::Import, imported},
};

class Order : public ::testing::TestWithParam<OrderCase> {};

TEST_P(Order, TheSecondWaitsAndSeesWhatTheFirstWrote) {
    const OrderCase& c = GetParam();
    TempDir dir;
    const auto path = dir / "base1.qzb";
    // The import brings other texts for record 2, so a change loaded before it is stale.
    write_whole(path, lines({"Question 1?", "A1", "B1", "C1", "D1", "b", "Old 2?", "A2", "B2", "C2", "D2", "c"}));
    const Record loaded_2 = rec("Old 2?", "A2", "B2", "C2", "D2", "c");
    auto write = [&](Writer w) {
        Status s = w == Writer::Replace ? replace_record(path, 2, changed, loaded_2) : run_writer(w, path);
        return s.ok() ? 0 : kind_code(s);
    };
    HeldWriter first([&] { return write(c.first); });
    ASSERT_TRUE(first.holding());
    Child second([&] { return write(c.second); });
    ASSERT_TRUE(wait_for_lock_waiter(path)) << "the second writer did not wait for the lock";
    EXPECT_EQ(first.release(), 0);
    EXPECT_EQ(second.finish(), c.second_fails == ErrorKind::NotFound ? 0 : kind_code(c.second_fails));
    EXPECT_EQ(read_whole(path), c.after);
    EXPECT_EQ(hidden_files(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Bases, Order, ::testing::ValuesIn(order_cases), case_name);

// ---- A change on a stale load ----

struct StaleCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> meanwhile;  // what another writer did since loading
    bool written;
};

std::ostream& operator<<(std::ostream& os, const StaleCase& c) { return os << c.name; }

const StaleCase stale_cases[] = {
    {"nothing", [](const std::filesystem::path&) {}, true},
    {"a record appended", [](const std::filesystem::path& p) { ASSERT_TRUE(append_record(p, added).ok()); }, true},
    {"a later record changed", [](const std::filesystem::path& p) { ASSERT_TRUE(replace_record(p, 5, added).ok()); },
     true},
    {"the record changed", [](const std::filesystem::path& p) { ASSERT_TRUE(replace_record(p, 3, added).ok()); },
     false},
    {"only its letter changed",
     [](const std::filesystem::path& p) {
         Record r = numbered(3);
         r.fields[5] = "a";
         ASSERT_TRUE(replace_record(p, 3, r).ok());
     },
     false},
    {"a record before it removed",
     [](const std::filesystem::path& p) { write_whole(p, numbered_base(6).substr(numbered_base(1).size() + 2)); },
     false},
    {"a new base imported",
     [](const std::filesystem::path& p) {
         ASSERT_TRUE(write_base(p, lines({"x", "a", "b", "c", "d", "a"})).ok());
     },
     false},
};

class Stale : public ::testing::TestWithParam<StaleCase> {};

TEST_P(Stale, ChangeWritesOnlyWhereTheRecordIsStillWhatWasLoaded) {
    const StaleCase& c = GetParam();
    TempDir dir;
    const auto path = dir / "base1.qzb";
    write_whole(path, numbered_base(6));
    const Record loaded = (*load_base(path, 300))[2];
    c.meanwhile(path);
    const std::string before = read_whole(path);
    Status s = replace_record(path, 3, changed, loaded);
    if (c.written) {
        ASSERT_TRUE(s.ok()) << s.error().detail;
        EXPECT_EQ((*load_base(path, 300))[2], changed);
    } else {
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind, ErrorKind::ChangedOnDisk);
        EXPECT_EQ(message(s.error()), "File changed on disk");
        EXPECT_EQ(read_whole(path), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, Stale, ::testing::ValuesIn(stale_cases), [](const auto& p) {
    std::string n = p.param.name;
    for (char& ch : n)
        if (ch == ' ') ch = '_';
    return n;
});

// ---- write_base, the import's write ----

TEST(WriteBase, MakesAMissingBaseAndKeepsModeAndLinks) {
    TempDir dir;
    const auto path = dir / "base1.qzb";
    ASSERT_TRUE(write_base(path, imported).ok());
    EXPECT_EQ(read_whole(path), imported);
    ::chmod(path.c_str(), 0640);
    std::filesystem::create_symlink("base1.qzb", dir / "link.qzb");
    ASSERT_TRUE(write_base(dir / "link.qzb", six).ok());
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.qzb"));
    EXPECT_EQ(read_whole(path), six);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    std::filesystem::create_directory(dir / "dir.qzb");
    Status refused = write_base(dir / "dir.qzb", six);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().detail, "it exists and is not a regular file");
    EXPECT_EQ(hidden_files(dir.path()), std::vector<std::string>{});
}

// ---- File systems without hard links, modes or renames that replace nothing ----

mode_t mode_of(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

mode_t umask_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The errors of a rename given RENAME_NOREPLACE by a file system that lacks it.
class NoRenameWithoutReplace : public ::testing::TestWithParam<int> {};

TEST_P(NoRenameWithoutReplace, NewFilesStillTakeAFreeNameOnly) {
    TempDir dir;
    const auto path = dir / "base1.qzb";
    FailSteps fail({{Step::PlaceNew, -GetParam()}});
    Status made = write_base(path, imported);
    ASSERT_TRUE(made.ok()) << made.error().detail;
    EXPECT_EQ(read_whole(path), imported);
    EXPECT_EQ(mode_of(path), umask_mode());
    // A second import replaces it, and an export or a copy over it is refused.
    ASSERT_TRUE(write_base(path, six).ok());
    EXPECT_EQ(read_whole(path), six);
    Status taken = create_file_atomically(path, imported);
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error().os_error, EEXIST);
    EXPECT_EQ(read_whole(path), six);
    ASSERT_TRUE(create_file_atomically(dir / "copy.qzb", imported).ok());
    EXPECT_EQ(read_whole(dir / "copy.qzb"), imported);
    EXPECT_EQ(hidden_files(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Bases, NoRenameWithoutReplace, ::testing::Values(EINVAL, ENOSYS, EOPNOTSUPP),
                         [](const auto& p) { return std::string(strerrorname_np(p.param)); });

// A base that came while a new one was written is not replaced by the empty-file way either:
// the import starts over and replaces it under its lock, after the append it holds.
TEST(NoRenameWithoutReplace, AnAppendToTheEmptyFileIsKept) {
    TempDir dir;
    const auto path = dir / "base1.qzb";
    bool once = true;
    faults::set_hook([&](Step s) {
        if (s == Step::PlaceNew) return EINVAL;
        if (s == Step::Placeholder && std::exchange(once, false)) write_whole(path, six);
        return 0;
    });
    Status made = write_base(path, imported);
    faults::set_hook(nullptr);
    ASSERT_TRUE(made.ok()) << made.error().detail;
    EXPECT_EQ(read_whole(path), imported);
    EXPECT_EQ(hidden_files(dir.path()), std::vector<std::string>{});
}

struct ModeCase {
    const char* name;
    mode_t old_mode;
    int chmod_error;  // what fchmod gives
    bool written;
};

std::ostream& operator<<(std::ostream& os, const ModeCase& c) { return os << c.name; }

const ModeCase mode_cases[] = {
    {"fuse_fat_has_no_chmod", 0640, ENOSYS, true},
    {"not_supported", 0640, EOPNOTSUPP, true},
    {"vfat_refuses_a_mode_it_cannot_hold", 0640, EPERM, true},
    {"already_the_mode", 0600, EIO, true},  // the new file is made 0600: nothing to set
    {"a_real_failure", 0640, EIO, false},
};

class Modes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(Modes, AModeTheFileSystemCannotHoldIsNoFailure) {
    const ModeCase& c = GetParam();
    for (Writer w : {Writer::Replace, Writer::Import}) {
        TempDir dir;
        const auto path = dir / "base1.qzb";
        write_whole(path, six);
        ASSERT_EQ(::chmod(path.c_str(), c.old_mode), 0);
        Status s = [&] {
            FailSteps fail({{Step::Chmod, -c.chmod_error}});
            return run_writer(w, path);
        }();
        EXPECT_EQ(s.ok(), c.written) << (s.ok() ? "" : s.error().detail);
        EXPECT_EQ(read_whole(path) == six, !c.written);
        if (!s.ok()) {
            EXPECT_EQ(s.error().detail, std::string("chmod: ") + std::strerror(c.chmod_error) +
                                            (w == Writer::Replace ? "; the base is as it was" : ""));
        }
        EXPECT_EQ(hidden_files(dir.path()), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, Modes, ::testing::ValuesIn(mode_cases), case_name);

// ---- Links, permissions and stale files ----

TEST(WriteBase, ADanglingLinkIsRefusedAtOnce) {
    TempDir dir;
    const auto path = dir / "base1.qzb";
    std::filesystem::create_symlink("gone.qzb", path);
    int writes = 0;
    faults::set_hook([&](Step s) {
        writes += s == Step::Write;
        return 0;
    });
    Status s = write_base(path, imported);
    Status exported = write_file_atomically(path, imported);
    faults::set_hook(nullptr);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().detail, "it is a symbolic link to gone.qzb, which does not exist; nothing written");
    ASSERT_FALSE(exported.ok());
    EXPECT_EQ(exported.error().detail, s.error().detail);
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "gone.qzb"));
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    // A loop of links, the same.
    std::filesystem::create_symlink("loop.qzb", dir / "loop.qzb");
    EXPECT_FALSE(write_base(dir / "loop.qzb", imported).ok());
    EXPECT_EQ(hidden_files(dir.path()), std::vector<std::string>{});
}

// As the editor's writers, the import and the export leave a file the user may not write.
TEST(WriteBase, read_only_base_is_not_replaced) {
    if (running_as_root()) GTEST_SKIP() << "root writes anything";
    TempDir dir;
    const auto path = dir / "base1.qzb";
    write_whole(path, six);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    Status s = write_base(path, imported);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, ErrorKind::WriteFailed);
    EXPECT_EQ(s.error().detail, "open: Permission denied");
    Status exported = write_file_atomically(path, imported);
    ASSERT_FALSE(exported.ok());
    EXPECT_EQ(exported.error().detail, "it may not be written: Permission denied");
    EXPECT_EQ(read_whole(path), six);
    EXPECT_EQ(mode_of(path), 0444u);
    EXPECT_EQ(hidden_files(dir.path()), std::vector<std::string>{});
}

// A writer's new file is unlocked between its creation and its lock; another writer's clean-up
// may take it for stale then. The writer makes another and writes, whatever the order.
TEST(StaleFiles, ANewFileTakenForStaleBeforeItIsLockedIsMadeAgain) {
    for (bool missing : {true, false}) {
        TempDir dir;
        const auto path = dir / "base1.qzb";
        const auto out = dir / "out.tsv";
        if (!missing) write_whole(out, "old");
        bool once = true;
        faults::set_hook([&](Step s) {
            // The other writer, as if it ran in between: an export to the same file.
            if (s == Step::LockTemp && std::exchange(once, false)) {
                if (!write_file_atomically(out, "other").ok()) return EIO;
            }
            return 0;
        });
        Status s = write_file_atomically(out, "mine");
        faults::set_hook(nullptr);
        ASSERT_TRUE(s.ok()) << s.error().detail;
        EXPECT_FALSE(once);
        EXPECT_EQ(read_whole(out), "mine");
        EXPECT_EQ(hidden_files(dir.path()), std::vector<std::string>{});
        // Two imports making one missing base.
        once = true;
        faults::set_hook([&](Step st) {
            if (st == Step::LockTemp && std::exchange(once, false)) {
                if (!write_base(path, six).ok()) return EIO;
            }
            return 0;
        });
        Status b = write_base(path, imported);
        faults::set_hook(nullptr);
        ASSERT_TRUE(b.ok()) << b.error().detail;
        EXPECT_EQ(read_whole(path), imported);
        EXPECT_EQ(hidden_files(dir.path()), std::vector<std::string>{});
    }
}

// Two processes making one missing base again and again, each pausing before it locks its new
// file: every write goes through, and nothing is left beside the base.
TEST(StaleFiles, TwoWritersMakingOneMissingBase) {
    TempDir dir;
    const auto path = dir / "base1.qzb";
    auto writer = [&](int w) {
        return [&, w] {
            faults::set_hook([](Step s) {
                if (s == Step::LockTemp) ::usleep(2000);
                return 0;
            });
            for (int i = 0; i < 40; ++i) {
                std::error_code ec;
                if (i % 2 == w) std::filesystem::remove(path, ec);
                if (!write_base(path, w ? imported : six).ok()) return 1;
            }
            return 0;
        };
    };
    Child first(writer(0));
    Child second(writer(1));
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(second.finish(), 0);
    const std::string bytes = read_whole(path);
    EXPECT_TRUE(bytes == six || bytes == imported);
    EXPECT_EQ(hidden_files(dir.path()), std::vector<std::string>{});
}

// An export killed before its rename leaves its hidden file; the next export removes it.
TEST(StaleFiles, ExportsRemoveWhatKilledExportsLeft) {
    TempDir dir;
    const auto out = dir / "out.tsv";
    ASSERT_TRUE(killed_at(Step::Sync, 1, [&] { (void)write_file_atomically(out, "killed"); }));
    ASSERT_EQ(hidden_files(dir.path()).size(), 1u);
    write_whole(dir / ".out.tsv.held01", "a living writer's");
    int held = ::open((dir / ".out.tsv.held01").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    Child other([&] { return write_file_atomically(out, "next").ok() ? 0 : 1; });
    EXPECT_EQ(other.finish(), 0);
    ::close(held);
    EXPECT_EQ(read_whole(out), "next");
    EXPECT_EQ(hidden_files(dir.path()), std::vector<std::string>{".out.tsv.held01"});
    // And so does a copy made only where the name is free.
    std::filesystem::remove(dir / ".out.tsv.held01");
    ASSERT_TRUE(killed_at(Step::Sync, 1, [&] { (void)create_file_atomically(dir / "copy.qzb", "killed"); }));
    ASSERT_EQ(hidden_files(dir.path()).size(), 1u);
    ASSERT_TRUE(create_file_atomically(dir / "copy.qzb", "copied").ok());
    EXPECT_EQ(hidden_files(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace bases::testing
