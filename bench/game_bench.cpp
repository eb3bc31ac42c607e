// A whole game replayed: fifteen correct answers with all three lifelines on the way and
// the phone's countdown run out on the virtual clock. Timed in process through the replay
// harness and as a zorvo-replay child process, whose peak resident size is read too; the
// child's floor is the same program started only to print its usage.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/replay/harness.h"
#include "bases/bases.h"
#include "game/game.h"
#include "game/screens.h"
#include "game/state.h"
#include "text/cp866.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Welcome key, rules key; the 50:50 on question 1, the phone on question 2 left to time out
// (31 seconds), the audience on question 3 closed by a key; every answer "a"; after the
// fifteenth the millionaire box, then "Выход" in the post-game menu and the last key.
constexpr const char* whole_game_script =
    "key x\n"
    "key x\n"
    "key q\n"
    "key a\n"
    "key w\n"
    "wait 32\n"
    "key a\n"
    "key e\n"
    "key x\n"
    "key a\n"
    "type aaaaaaaaaaaa\n"
    "key x\n"
    "key Down\n"
    "key Enter\n"
    "key x\n";

constexpr int fixture_records = 20;

// A directory with three bases whose every question has "a" for its correct letter, and
// the script beside them. Removed at exit.
class Fixture {
public:
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "zorvo-bench-game-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("zorvo_bench: mkdtemp");
            std::exit(1);
        }
        dir_ = pattern;
        const char* rounds[3] = {"Первый", "Второй", "Третий"};
        for (int round = 1; round <= 3; ++round) {
            std::string base;
            for (int n = 1; n <= fixture_records; ++n) {
                const std::string q = std::string(rounds[round - 1]) + " вопрос номер " + std::to_string(n) + "?";
                const std::string fields[6] = {q, "Ответ А " + std::to_string(n), "Ответ Б " + std::to_string(n),
                                               "Ответ В " + std::to_string(n), "Ответ Г " + std::to_string(n), "a"};
                for (const std::string& f : fields) {
                    if (!base.empty()) base += "\r\n";
                    base += *bases::encode_field(*text::utf8_to_cp866(f));
                }
            }
            write(dir_ / bases::base_path(round), base);
        }
        write(dir_ / "game.script", whole_game_script);
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& dir() const { return dir_; }

private:
    static void write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    fs::path dir_;
};

const Fixture& fixture() {
    static Fixture f;
    return f;
}

// Runs inside the fixture directory and goes back afterwards.
class InFixture {
public:
    InFixture() : previous_(fs::current_path()) { fs::current_path(fixture().dir()); }
    ~InFixture() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

// Plays the script once through game::run_watched, watching the screens, and tells what is
// wrong with the run: empty when it won the million after all three lifelines, with the
// phone's countdown run out.
std::string check_whole_game() {
    InFixture here;
    bool fifty = false, phone = false, audience = false, millionaire = false;
    game::GameState end;
    double seconds = 0;
    const auto result = screen::replay::run_script(
        [&](screen::Services& s) {
            game::GameState g;
            bool in_phone = false;
            double phone_started = 0;
            const int status = game::run_watched(s, g, [&](game::Screen next, game::GameState&) {
                // The phone's time: from its screen's start to the start of the screen after it.
                if (in_phone) seconds = s.clock_seconds() - phone_started;
                in_phone = next == game::Screen::PhoneAFriend;
                if (in_phone) phone_started = s.clock_seconds();
                fifty |= next == game::Screen::FiftyFifty;
                phone |= in_phone;
                audience |= next == game::Screen::AskTheAudience;
                millionaire |= next == game::Screen::Millionaire;
                return true;
            });
            end = g;
            return status;
        },
        whole_game_script);
    if (result.still_waiting) return "the game still waited for a key when the script ran out";
    if (result.fault) return "script: " + screen::replay::describe(*result.fault);
    if (result.status != 0) return "the game ended with status " + std::to_string(result.status);
    if (!fifty || !phone || !audience) return "not every lifeline ran";
    if (seconds < 31) return "the phone came back after " + std::to_string(seconds) + " s, not at its time-out";
    if (!millionaire || end.winnings != 1000000) return "the game did not pay the million";
    return {};
}

void game_in_process(benchmark::State& state) {
    if (std::string wrong = check_whole_game(); !wrong.empty()) {
        state.SkipWithError(wrong.c_str());
        return;
    }
    InFixture here;
    for (auto _ : state) {
        const auto result = screen::replay::run_script(game::run, whole_game_script);
        if (result.status != 0 || result.still_waiting) {
            state.SkipWithError("the replayed game did not end as it should");
            break;
        }
    }
}

struct Child {
    bool ok = false;
    double seconds = 0;
    double peak_rss_kib = 0;
    std::string error;
};

std::vector<std::string> replay_arguments(bool help) {
    if (help) return {ZORVO_REPLAY, "--help"};
    return {ZORVO_REPLAY, (fixture().dir() / "game.script").string()};
}

// Starts zorvo-replay in the fixture directory with its output thrown away, and times it
// to its end. posix_spawn shares the pages until the exec, so the copy of this process's
// page tables is not timed.
Child spawn_timed(bool help) {
    Child c;
    const auto args = replay_arguments(help);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, fixture().dir().c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        c.error = std::string("cannot start zorvo-replay: ") + std::strerror(err);
        return c;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!c.ok) c.error = "zorvo-replay did not exit with status 0";
    return c;
}

// VmHWM of a live process, in KiB.
double vm_hwm_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr);
    return 0;
}

// The peak resident size of zorvo-replay's own image. A child's ru_maxrss also counts the
// pages of the parent it was forked from, so the child is traced instead and its VmHWM read
// at its exit, while its memory is still there.
Child traced_peak(bool help) {
    Child c;
    const auto args = replay_arguments(help);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        c.error = std::string("fork: ") + std::strerror(errno);
        return c;
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || chdir(fixture().dir().c_str()) != 0) _exit(127);
        dup2(null, 1);
        dup2(null, 2);
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    bool options_set = false;
    while (true) {
        if (waitpid(pid, &status, 0) < 0) {
            if (errno == EINTR) continue;
            c.error = std::string("waitpid: ") + std::strerror(errno);
            return c;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (!WIFSTOPPED(status)) continue;
        int deliver = 0;
        if (!options_set && WSTOPSIG(status) == SIGTRAP) {
            // The stop after the exec: from here on, stop once more at the exit.
            ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
            options_set = true;
        } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            c.peak_rss_kib = vm_hwm_kib(pid);
        } else {
            deliver = WSTOPSIG(status);
        }
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 126) {
        c.error = "cannot trace zorvo-replay";
        return c;
    }
    c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && c.peak_rss_kib > 0;
    if (!c.ok) c.error = "zorvo-replay did not end as it should";
    return c;
}

void replay_child(benchmark::State& state, bool help) {
    if (!help) {
        if (std::string wrong = check_whole_game(); !wrong.empty()) {
            state.SkipWithError(wrong.c_str());
            return;
        }
    }
    // Without its peak the child is still timed; the table then says why the size is missing.
    const Child peak = traced_peak(help);
    if (!peak.ok) state.SetLabel("peak RSS not measured: " + peak.error);
    for (auto _ : state) {
        const Child run = spawn_timed(help);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            break;
        }
        state.SetIterationTime(run.seconds);
    }
    if (peak.ok) state.counters["peak_rss_kib"] = peak.peak_rss_kib;
}

[[maybe_unused]] const bool registered = [] {
    benchmark::RegisterBenchmark("game/in_process", game_in_process)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("game/replay_child", replay_child, false)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("game/replay_child_help", replay_child, true)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    return true;
}();

}  // namespace
