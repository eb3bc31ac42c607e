// Faults while writing and programs that use one base at the same time.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "bases_support.h"

namespace bases::testing {
namespace {

const std::string one = lines({"q", "a", "b", "c", "d", "a"});
const Record added = rec("Q, with a comma", "A", "B", "C", "D", "b");

// Runs `change` in a child whose file size limit is `limit` bytes. The signal that the limit
// raises keeps its default action (ending the program): the library must not die of it.
int with_size_limit(rlim_t limit, const std::function<Status()>& change) {
    return in_child([&] {
        rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) return 100;
        Status s = change();
        return kind_code(s);
    });
}

struct LimitCase {
    const char* name;
    std::string old;
    std::size_t room;  // bytes the limit leaves above the old length
};

std::ostream& operator<<(std::ostream& os, const LimitCase& c) { return os << c.name; }

const LimitCase limit_cases[] = {
    {"no_room", one, 0},
    {"one_byte", one, 1},
    {"half_a_record", one, 12},
    {"all_but_one_byte", one, 2 + 32 - 1},  // a line break and the 32 bytes of the record
    {"over_a_ctrl_z", one + "\x1A", 5},
    {"empty_base", "", 3},
};

class SizeLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SizeLimit, AppendLeavesTheBaseAsItWas) {
    const LimitCase& c = GetParam();
    ASSERT_EQ(encode_field(added.question())->size() + 5 * 3, 32u);
    TempDir dir;
    const auto path = dir / "base1.qzb";
    write_whole(path, c.old);
    int code = with_size_limit(c.old.size() + c.room, [&] { return append_record(path, added); });
    EXPECT_EQ(code, kind_code(ErrorKind::WriteFailed));
    EXPECT_EQ(read_whole(path), c.old);
    // With room enough the same append goes through.
    EXPECT_EQ(with_size_limit(c.old.size() + 100, [&] { return append_record(path, added); }), 0);
    auto r = load_base(path, 300);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->back(), added);
}

INSTANTIATE_TEST_SUITE_P(Bases, SizeLimit, ::testing::ValuesIn(limit_cases), case_name);

TEST(SizeLimit, ReplaceLeavesTheBaseAsItWas) {
    TempDir dir;
    const auto path = dir / "base1.qzb";
    const std::string old = numbered_base(50);
    write_whole(path, old);
    int code = with_size_limit(old.size() / 2, [&] { return replace_record(path, 10, added); });
    EXPECT_EQ(code, kind_code(ErrorKind::WriteFailed));
    EXPECT_EQ(read_whole(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a file was left beside the base";
}

// A program killed while it rewrites a record leaves the old base or the new one.
TEST(Kill, DuringReplaceLeavesOldOrNew) {
    TempDir dir;
    const auto path = dir / "base1.qzb";
    write_whole(path, numbered_base(200));
    const Record first = rec("First form", "1", "2", "3", "4", "a");
    const Record second = rec("Second, longer form of the record", "1", "2", "3", "4", "b");
    std::mt19937 gen(42);
    for (int round = 0; round < 15; ++round) {
        pid_t pid = ::fork();
        if (pid == 0) {
            for (int i = 0;; ++i) (void)replace_record(path, 100, i % 2 ? second : first);  // killed while writing
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500 + gen() % 5000));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        auto r = load_base(path, 300);
        ASSERT_TRUE(r.ok()) << r.error().detail;
        ASSERT_EQ(r->size(), 200u);
        const Record& got = (*r)[99];
        EXPECT_TRUE(got == numbered(100) || got == first || got == second);
        EXPECT_EQ((*r)[100], numbered(101));
    }
}

Record written_by(int writer, int i) {
    std::string tag = std::to_string(writer) + ":" + std::to_string(i);
    return rec("Writer " + tag + ", which?", tag + " A", tag + " B", tag + " C", " " + tag + " D",
               std::string(1, static_cast<char>('a' + i % 4)));
}

// Every record of `records` past the first `skip` was written whole by one writer, and each
// writer's records come in the order written. Returns how many each writer has.
std::vector<int> check_writers(const std::vector<Record>& records, std::size_t skip, int writers, bool* ok) {
    std::vector<int> next(static_cast<std::size_t>(writers), 0);
    *ok = true;
    for (std::size_t k = skip; k < records.size(); ++k) {
        int w = -1, i = -1;
        if (std::sscanf(records[k].answer(1).c_str(), "%d:%d", &w, &i) != 2 || w < 0 || w >= writers ||
            i != next[static_cast<std::size_t>(w)] || records[k] != written_by(w, i)) {
            *ok = false;
            return next;
        }
        ++next[static_cast<std::size_t>(w)];
    }
    return next;
}

// Two editors append at once while the game loads: nothing interleaves, every load sees a
// whole base.
TEST(Concurrent, AppendsFromTwoProcessesAndAReader) {
    TempDir dir;
    const auto path = dir / "base2.qzb";
    write_whole(path, numbered_base(6));
    constexpr int writers = 2;
    constexpr int each = 150;
    std::vector<pid_t> pids;
    for (int w = 0; w < writers; ++w) {
        pid_t pid = ::fork();
        if (pid == 0) {
            for (int i = 0; i < each; ++i) {
                if (!append_record(path, written_by(w, i)).ok()) ::_exit(1);
            }
            ::_exit(0);
        }
        pids.push_back(pid);
    }
    int reader = in_child([&] {
        std::size_t seen = 0;
        for (int n = 0; n < 400 && seen < 6 + writers * each; ++n) {
            auto r = load_base(path, 600);
            if (!r.ok()) return 1;
            bool ok = false;
            check_writers(*r, 6, writers, &ok);
            if (!ok || r->size() < seen) return 2;
            seen = r->size();
        }
        return 0;
    }, 60);
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(reader, 0);
    auto r = load_base(path, 600);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->size(), 6u + writers * each);
    bool ok = false;
    std::vector<int> counts = check_writers(*r, 6, writers, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(counts, std::vector<int>(writers, each));
}

// A record rewritten while another editor appends: no append lands in the replaced file.
TEST(Concurrent, ReplaceWhileAppending) {
    TempDir dir;
    const auto path = dir / "base1.qzb";
    write_whole(path, numbered_base(3));
    const Record x = rec("X", "1", "2", "3", "4", "a");
    const Record y = rec("Y, changed", "1", "2", "3", "4", "b");
    constexpr int each = 100;
    pid_t appender = ::fork();
    if (appender == 0) {
        for (int i = 0; i < each; ++i) {
            if (!append_record(path, written_by(0, i)).ok()) ::_exit(1);
        }
        ::_exit(0);
    }
    int replacer = in_child([&] {
        for (int i = 0; i < each; ++i) {
            if (!replace_record(path, 2, i % 2 ? y : x).ok()) return 1;
        }
        return 0;
    }, 60);
    int status = 0;
    ::waitpid(appender, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(replacer, 0);
    auto r = load_base(path, 300);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->size(), 3u + each);
    EXPECT_EQ((*r)[0], numbered(1));
    EXPECT_EQ((*r)[1], y);
    EXPECT_EQ((*r)[2], numbered(3));
    bool ok = false;
    EXPECT_EQ(check_writers(*r, 3, 1, &ok), std::vector<int>{each});
    EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace bases::testing
