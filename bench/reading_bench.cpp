// Reading bases: load_base over large generated bases and over the three sample bases,
// each beside its floor, reading the same file in the same chunks and finding the line
// breaks with memchr (the least any reader of these files must do).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "bases/bases.h"
#include "bases/reader.h"
#include "bases/record_reader.h"
#include "bench/floor_read.h"
#include "qzb/check.h"
#include "text/cp866.h"

namespace fs = std::filesystem;

namespace {

// A directory of its own for the generated files, removed at exit.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "zorvo-bench-bases-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("zorvo_bench: mkdtemp");
            std::exit(1);
        }
        path_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const fs::path& scratch() {
    static Scratch dir;
    return dir.path();
}

// A small deterministic generator, so every run reads the same bytes.
class Xorshift {
public:
    std::uint64_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return s_;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t s_ = 0x9E3779B97F4A7C15ull;
};

// Words of code page 866 Cyrillic letters, up to `length` bytes, with a comma now and then
// (such fields are written between quotes).
std::string words(Xorshift& r, int length) {
    std::string text;
    while (static_cast<int>(text.size()) < length) {
        if (!text.empty()) text += r.below(12) == 0 ? ", " : " ";
        const int n = 2 + r.below(9);
        for (int i = 0; i < n; ++i) {
            const int k = r.below(48);  // А..п then р..я
            text += static_cast<char>(k < 32 ? 0x80 + k : 0xE0 + (k - 32));
        }
    }
    text.resize(static_cast<std::size_t>(length));
    while (text.back() == ' ' || text.back() == ',') text.pop_back();
    return text;
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "zorvo_bench: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// Appends one record's six encoded fields, separated by CR LF, after a line break unless
// the base is still empty.
void append(std::string& base, const std::array<std::string, 6>& fields) {
    for (std::size_t f = 0; f < 6; ++f) {
        if (!base.empty()) base += "\r\n";
        std::optional<std::string> encoded = bases::encode_field(fields[f]);
        if (!encoded) {
            std::fprintf(stderr, "zorvo_bench: a generated text cannot be stored\n");
            std::exit(1);
        }
        base += *encoded;
    }
}

// A base of valid records of question-like lengths, `megabytes` million bytes or a little
// more, generated once per size.
const fs::path& generated_base(int megabytes) {
    static std::map<int, fs::path> made;
    auto it = made.find(megabytes);
    if (it != made.end()) return it->second;
    Xorshift r;
    std::string base;
    const std::size_t size = static_cast<std::size_t>(megabytes) * 1000000;
    base.reserve(size + 512);
    while (base.size() < size) {
        std::array<std::string, 6> fields;
        fields[0] = words(r, 25 + r.below(45)) + "?";
        for (std::size_t a = 1; a <= 4; ++a) fields[a] = words(r, 4 + r.below(28));
        fields[5] = std::string(1, static_cast<char>('a' + r.below(4)));
        append(base, fields);
    }
    fs::path path = scratch() / ("generated-" + std::to_string(megabytes) + "mb.qzb");
    write_file(path, base);
    return made.emplace(megabytes, path).first->second;
}

// A base in which questions and answers are drawn from a vocabulary of 200 000 distinct words,
// the commoner ones far more often (the k-th by 1/(k + 10), as words go in texts), so the
// near-duplicate search meets many questions per word as real bases make it do: questions of
// 4 to 8 words within the board's 67 characters, answers of 1 to 3 words within its 29, four
// different answers. `megabytes` million bytes or a little more, generated once per size.
const fs::path& vocabulary_base(int megabytes) {
    static std::map<int, fs::path> made;
    auto it = made.find(megabytes);
    if (it != made.end()) return it->second;
    static const std::vector<std::string> vocabulary = [] {
        Xorshift r;
        std::set<std::string> distinct;
        while (distinct.size() < 200000) {
            std::string word;
            for (int i = 0, n = 2 + r.below(10); i < n; ++i) {
                const int k = r.below(32);  // а..п then р..я
                word += static_cast<char>(k < 16 ? 0xA0 + k : 0xE0 + (k - 16));
            }
            distinct.insert(word);
        }
        std::vector<std::string> out(distinct.begin(), distinct.end());
        for (std::size_t i = out.size() - 1; i > 0; --i) std::swap(out[i], out[r.next() % (i + 1)]);
        return out;
    }();
    static const std::vector<double> cumulative = [] {
        std::vector<double> out;
        double sum = 0;
        for (std::size_t k = 0; k < vocabulary.size(); ++k) out.push_back(sum += 1.0 / static_cast<double>(k + 10));
        return out;
    }();
    Xorshift r;
    auto word = [&]() -> const std::string& {
        const double x = static_cast<double>(r.next() >> 11) / 9007199254740992.0 * cumulative.back();
        const auto k = static_cast<std::size_t>(std::upper_bound(cumulative.begin(), cumulative.end(), x) - cumulative.begin());
        return vocabulary[std::min(k, vocabulary.size() - 1)];
    };
    auto text = [&](int least, int most, std::size_t longest) {
        for (;;) {
            std::string t;
            for (int i = 0, n = least + r.below(most - least + 1); i < n; ++i) t += (i ? " " : "") + word();
            if (t.size() <= longest) return t;
        }
    };
    std::string base;
    const std::size_t size = static_cast<std::size_t>(megabytes) * 1000000;
    base.reserve(size + 512);
    while (base.size() < size) {
        std::array<std::string, 6> fields;
        fields[0] = text(4, 8, 66) + "?";
        for (std::size_t a = 1; a <= 4; ++a) {
            do fields[a] = text(1, 3, 29);
            while (std::find(fields.begin() + 1, fields.begin() + static_cast<std::ptrdiff_t>(a), fields[a]) !=
                   fields.begin() + static_cast<std::ptrdiff_t>(a));
        }
        fields[5] = std::string(1, static_cast<char>('a' + r.below(4)));
        append(base, fields);
    }
    fs::path path = scratch() / ("vocabulary-" + std::to_string(megabytes) + "mb.qzb");
    write_file(path, base);
    return made.emplace(megabytes, path).first->second;
}

std::size_t read_and_count_lines(const fs::path& path) { return bench::read_and_count_lines(path.c_str()); }

double file_bytes(const fs::path& path) { return static_cast<double>(fs::file_size(path)); }

void reader_load_base(benchmark::State& state, int megabytes) {
    const fs::path& path = generated_base(megabytes);
    std::size_t records = 0;
    for (auto _ : state) {
        auto loaded = bases::load_base(path, SIZE_MAX);
        if (!loaded) {
            state.SkipWithError(bases::message(loaded.error()).c_str());
            break;
        }
        records = loaded->size();
        // Freeing the records is the caller's business, not the reading's.
        state.PauseTiming();
        { auto gone = std::move(*loaded); }
        state.ResumeTiming();
    }
    state.counters["bytes"] = file_bytes(path);
    state.counters["records"] = static_cast<double>(records);
}

// The same reading without keeping anything: the pass append_record makes over a base to
// find its end, and the reader's own cost apart from building the records.
void reader_scan(benchmark::State& state, int megabytes) {
    const fs::path& path = generated_base(megabytes);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        bases::detail::Source source(fd);
        const bases::detail::Scan scan = bases::detail::scan_records(source, 0, path);
        ::close(fd);
        if (scan.error) {
            state.SkipWithError(bases::message(*scan.error).c_str());
            break;
        }
        benchmark::DoNotOptimize(scan.count);
    }
    state.counters["bytes"] = file_bytes(path);
}

// The placed reading that qzb reads with: every record with its fields' places and lines, one
// record kept at a time.
void reader_placed(benchmark::State& state, int megabytes) {
    const fs::path& path = generated_base(megabytes);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        bases::RecordReader reader(fd, static_cast<std::uint64_t>(fs::file_size(path)));
        bases::PlacedRecord record;
        std::uint64_t records = 0;
        while (reader.next(record)) ++records;
        ::close(fd);
        if (reader.unfinished() || reader.read_error()) {
            state.SkipWithError("the generated base did not read to its end");
            break;
        }
        benchmark::DoNotOptimize(records);
    }
    state.counters["bytes"] = file_bytes(path);
}

// All of `qzb check` but the printing: every check of every record, near-duplicates included,
// on a base of a realistic vocabulary.
void qzb_check(benchmark::State& state, int megabytes) {
    const fs::path& path = vocabulary_base(megabytes);
    std::size_t findings = 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        bases::RecordReader reader(fd, static_cast<std::uint64_t>(fs::file_size(path)));
        findings = 0;
        qzb::check_records(reader, path.string(), 2, nullptr, [&findings](const qzb::Finding&) { ++findings; });
        ::close(fd);
    }
    state.counters["bytes"] = file_bytes(path);
    state.counters["findings"] = static_cast<double>(findings);
}

void reader_floor(benchmark::State& state, int megabytes) {
    const fs::path& path = generated_base(megabytes);
    for (auto _ : state) benchmark::DoNotOptimize(read_and_count_lines(path));
    state.counters["bytes"] = file_bytes(path);
}

void vocabulary_floor(benchmark::State& state, int megabytes) {
    const fs::path& path = vocabulary_base(megabytes);
    for (auto _ : state) benchmark::DoNotOptimize(read_and_count_lines(path));
    state.counters["bytes"] = file_bytes(path);
}

// The three sample bases as the build makes them, or made here from the same sources when
// the build has not made them.
const std::vector<fs::path>& sample_bases() {
    static std::vector<fs::path> paths = [] {
        std::vector<fs::path> found;
        const char* env = std::getenv("ZORVO_BENCH_SAMPLES");
        const fs::path dir = env && *env ? fs::path(env) : fs::path(ZORVO_SAMPLE_BASES);
        for (int round = 1; round <= 3; ++round) found.push_back(dir / bases::base_path(round));
        bool all = true;
        for (const fs::path& p : found) all = all && fs::is_regular_file(p);
        if (all) return found;
        std::fprintf(stderr, "zorvo_bench: no sample bases in %s; making them from data/questions\n",
                     dir.c_str());
        found.clear();
        for (int round = 1; round <= 3; ++round) {
            std::ifstream in(fs::path(ZORVO_SOURCE_DIR) / "data/questions" / ("base" + std::to_string(round) + ".tsv"));
            std::string line, base;
            std::getline(in, line);  // the header
            while (std::getline(in, line)) {
                std::array<std::string, 6> fields;
                std::stringstream tabs(line);
                for (std::string& f : fields) {
                    std::string utf8;
                    std::getline(tabs, utf8, '\t');
                    f = text::utf8_to_cp866(utf8).value_or("?");
                }
                append(base, fields);
            }
            fs::path path = scratch() / bases::base_path(round);
            write_file(path, base);
            found.push_back(path);
        }
        return found;
    }();
    return paths;
}

void samples_load_base(benchmark::State& state) {
    const auto& paths = sample_bases();
    double bytes = 0, records = 0;
    for (const auto& p : paths) bytes += file_bytes(p);
    for (auto _ : state) {
        records = 0;
        for (int round = 1; round <= 3; ++round) {
            auto loaded = bases::load_base(paths[static_cast<std::size_t>(round - 1)],
                                           bases::game_capacities.of(round));
            if (!loaded) {
                state.SkipWithError(bases::message(loaded.error()).c_str());
                return;
            }
            records += static_cast<double>(loaded->size());
            benchmark::DoNotOptimize(loaded->data());
        }
    }
    state.counters["bytes"] = bytes;
    state.counters["records"] = records;
}

void samples_floor(benchmark::State& state) {
    const auto& paths = sample_bases();
    double bytes = 0;
    for (const auto& p : paths) bytes += file_bytes(p);
    for (auto _ : state)
        for (const auto& p : paths) benchmark::DoNotOptimize(read_and_count_lines(p));
    state.counters["bytes"] = bytes;
}

// The three bases filled to the game's capacity (300, 500, 500 records) with the longest
// texts the editor takes (69, 31, 35, 31 and 35 characters): the most a game ever reads.
const fs::path& capacity_bases() {
    static const fs::path dir = [] {
        const fs::path folder = scratch() / "capacity";
        fs::create_directories(folder);
        Xorshift r;
        const int lengths[5] = {69, 31, 35, 31, 35};
        for (int round = 1; round <= 3; ++round) {
            std::string base;
            for (std::size_t i = 0; i < bases::game_capacities.of(round); ++i) {
                std::array<std::string, 6> fields;
                for (std::size_t f = 0; f < 5; ++f) {
                    std::string text = words(r, lengths[f] + 8);
                    std::erase(text, ',');  // bare texts, as the editor writes them
                    text.resize(static_cast<std::size_t>(lengths[f]), '\x80');
                    if (text.back() == ' ') text.back() = '\x80';  // the reader would trim it
                    fields[f] = text;
                }
                fields[5] = std::string(1, static_cast<char>('a' + r.below(4)));
                append(base, fields);
            }
            write_file(folder / bases::base_path(round), base);
        }
        return folder;
    }();
    return dir;
}

// Runs zorvo_load_once with `args` and waits for it; false when it failed.
bool run_once(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = ZORVO_LOAD_ONCE;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A reading in a fresh process per iteration; `bytes` is what it reads.
void fresh(benchmark::State& state, std::vector<std::string> args, double bytes) {
    for (auto _ : state) {
        if (!run_once(args)) {
            state.SkipWithError("zorvo_load_once failed");
            break;
        }
    }
    state.counters["bytes"] = bytes;
}

double folder_bytes(const fs::path& dir) {
    double bytes = 0;
    for (int round = 1; round <= 3; ++round) bytes += file_bytes(dir / bases::base_path(round));
    return bytes;
}

[[maybe_unused]] const bool registered = [] {
    for (int mb : {5, 20, 50}) {
        const std::string size = std::to_string(mb);
        benchmark::RegisterBenchmark(("reader/load_base/" + size).c_str(), reader_load_base, mb)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("reader/scan_records/" + size).c_str(), reader_scan, mb)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("reader/placed/" + size).c_str(), reader_placed, mb)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("reader/floor_read_memchr/" + size).c_str(), reader_floor, mb)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // qzb check beside its floor, each right after the other, on the same file.
    for (int mb : {1, 10, 100}) {
        const std::string size = std::to_string(mb);
        benchmark::RegisterBenchmark(("qzb/check/" + size).c_str(), qzb_check, mb)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(mb >= 100 ? 1 : mb >= 10 ? 3 : 20);
        benchmark::RegisterBenchmark(("qzb/floor_read_memchr/" + size).c_str(), vocabulary_floor, mb)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // Each in a process of its own, as a program reads its bases once at start; the bare
    // start and exit of the same process is measured beside them.
    for (int mb : {5, 20}) {
        const std::string size = std::to_string(mb);
        const fs::path path = generated_base(mb);
        benchmark::RegisterBenchmark(("fresh/load_base/" + size).c_str(), fresh,
                                     std::vector<std::string>{"load", path.string()}, file_bytes(path))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("fresh/floor_read_memchr/" + size).c_str(), fresh,
                                     std::vector<std::string>{"floor", path.string()}, file_bytes(path))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("fresh/capacity", fresh,
                                 std::vector<std::string>{"game", capacity_bases().string()},
                                 folder_bytes(capacity_bases()))
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("fresh/samples", fresh,
                                 std::vector<std::string>{"game", sample_bases().front().parent_path().string()},
                                 folder_bytes(sample_bases().front().parent_path()))
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("fresh/start_and_exit", fresh, std::vector<std::string>{"none"}, 0.0)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("samples/load_base", samples_load_base)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("samples/floor_read_memchr", samples_floor)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    return true;
}();

}  // namespace
