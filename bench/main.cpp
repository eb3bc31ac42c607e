// The benchmarks' runner: Google Benchmark runs every figure and its floor (or rival) in the
// same process, interleaved, and this file turns the runs into one table of figures, floors
// and ratios. Absolute times drift on shared machines; the ratios are what to compare.
//
//   zorvo_bench [--passes N] [--extra-rows FILE] [Google Benchmark flags]
//
// --passes N runs every benchmark N times over (5 by default), each figure right beside its
// floor in every pass, and shows the median of the passes. A pass that fails (no window to
// draw in, say) costs that pass's figure only.
// --extra-rows FILE adds rows measured elsewhere (the window's figures from bench/window.sh),
// one a line, tab-separated: figure, value, floor or rival, its value, ratio, goal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every iteration run of one benchmark, across its repetitions.
struct Measured {
    std::vector<double> seconds;  // real time per iteration, one entry per repetition
    // One value per pass that succeeded, under the counter's name. A failed pass adds nothing here
    // or to `seconds`, so the two stay in step.
    std::map<std::string, std::vector<double>> counters;
    std::string error;  // the last failure's message
    int failures = 0;   // passes that failed
    std::string label;  // what the benchmark said of itself (the window's renderer)
};

// Sits between the library and the table: each batch of runs is printed as usual, then filed by
// benchmark name. The same collector serves all passes, so a benchmark's vectors grow with each
// one.
class Collector : public benchmark::ConsoleReporter {
public:
    // `into` is kept by reference and must outlive the collector.
    explicit Collector(std::map<std::string, Measured>& into) : ConsoleReporter(OO_Tabular), into_(into) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions asked for, the library also reports aggregates such as a mean. They
            // are not measurements, and filing them would count the same runs twice in the median.
            if (run.run_type != Run::RT_Iteration) continue;
            // Keyed by the registered name alone: the suffixes for real time, iterations and
            // repetitions are left out.
            Measured& m = into_[run.run_name.function_name];
            // A failed run has no usable time, so it leaves the loop before the vectors are
            // touched. That keeps `failures` plus the size of `seconds` equal to the number of
            // runs filed, which show_or_why() prints as the number of passes.
            if (run.error_occurred) {
                m.error = run.error_message;
                ++m.failures;
                continue;
            }
            if (!run.report_label.empty()) m.label = run.report_label;
            // The library gives the time per iteration in the benchmark's own unit, so dividing by
            // the unit's multiplier brings it back to seconds: 2.5 with milliseconds is 2.5 / 1000
            // = 0.0025. For a benchmark with manual time this is the time it set itself.
            m.seconds.push_back(run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
            for (const auto& [name, counter] : run.counters) m.counters[name].push_back(counter.value);
        }
    }

private:
    std::map<std::string, Measured>& into_;
};

// Takes its vector by copy because it sorts it; the caller's stays in pass order. An even count
// gives the mean of the middle two: 3, 1, 2, 10 gives (2 + 3) / 2 = 2.5. No values give NaN, which
// passes through later divisions and ends as "n/a".
double median(std::vector<double> v) {
    if (v.empty()) return std::nan("");
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// `pattern` must hold exactly one conversion, for a double, and the result is cut at 63 bytes.
std::string format(const char* pattern, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, value);
    return buf;
}

// A time in the unit that suits it.
std::string show_time(double seconds) {
    // The text "n/a" is a signal as well as a display: show_or_why() compares against it to decide
    // whether to add a reason. The other show functions must return the same text.
    if (!std::isfinite(seconds)) return "n/a";
    // The unit is chosen before rounding, so 0.00099996 s is still below a millisecond and shows
    // as "1000.0 µs".
    if (seconds >= 1) return format("%.2f s", seconds);
    if (seconds >= 1e-3) return format("%.2f ms", seconds * 1e3);
    if (seconds >= 1e-6) return format("%.1f µs", seconds * 1e6);
    return format("%.0f ns", seconds * 1e9);
}

// Decimal megabytes: 20 000 000 bytes in 0.01 s is 2e9 bytes a second, shown as "2000 MB/s".
std::string show_speed(double bytes_per_second) {
    if (!std::isfinite(bytes_per_second)) return "n/a";
    return format("%.0f MB/s", bytes_per_second / 1e6);
}

// Binary units here, unlike the speeds: 8192 KiB shows as "8.0 MiB".
std::string show_kib(double kib) {
    if (!std::isfinite(kib)) return "n/a";
    return format("%.1f MiB", kib / 1024);
}

// One finished line of the table. The cells are text by now, and their order is the one in which
// the braces at the calls fill them.
struct Row {
    std::string figure, value, floor, floor_value, ratio, goal;
};

// Turns benchmark names into rows. The methods that add a row look the numbers up at once, so the
// runs must be over before they are called. A name that was not run makes a row with the reason in
// place of a number.
class Table {
public:
    explicit Table(const std::map<std::string, Measured>& measured) : m_(measured) {}

    // NaN both for a benchmark that was not run and for one that failed in every pass. The lookup
    // uses find(), so asking for a name adds no empty entry.
    double seconds(const std::string& name) const {
        auto it = m_.find(name);
        return it == m_.end() ? std::nan("") : median(it->second.seconds);
    }
    // Also NaN when the benchmark ran but did not report this counter.
    double counter(const std::string& name, const std::string& counter) const {
        auto it = m_.find(name);
        if (it == m_.end()) return std::nan("");
        auto c = it->second.counters.find(counter);
        return c == it->second.counters.end() ? std::nan("") : median(c->second);
    }
    std::string label(const std::string& name) const {
        auto it = m_.find(name);
        return it == m_.end() ? "" : it->second.label;
    }
    // Empty when there is at least one time. A value can then still be missing, such as a counter,
    // and its reason has to come from elsewhere.
    std::string why_missing(const std::string& name) const {
        auto it = m_.find(name);
        if (it == m_.end()) return "not run";
        return it->second.seconds.empty() ? it->second.error : "";
    }

    // A time against a time: the ratio is how many times the floor's time it takes.
    void times(const std::string& figure, const std::string& name, const std::string& floor,
               const std::string& floor_name, const std::string& goal = "") {
        // If either time is NaN, so is the ratio, and the row shows "n/a" there while the other
        // time still appears.
        const double a = seconds(name), b = seconds(floor_name);
        rows_.push_back({figure, show_or_why(show_time(a), name), floor, show_or_why(show_time(b), floor_name),
                         ratio(a / b, "× the time"), goal});
    }

    // Throughput against throughput over the same bytes (counter "bytes" per iteration). The
    // fraction of the floor's speed is a note, not a target: the programs read at most
    // 1 500 records, far below the sizes where the speed shows.
    void speeds(const std::string& figure, const std::string& name, const std::string& floor,
                const std::string& floor_name, double note_fraction) {
        // Median bytes over median time, each median taken by itself.
        const double a = counter(name, "bytes") / seconds(name);
        const double b = counter(floor_name, "bytes") / seconds(floor_name);
        // Speed over speed, so higher is better here, the reverse of times().
        const double r = a / b;
        std::string note = format("note, not a target: %.2f of the speed", note_fraction);
        // Judged on the unrounded ratio; without a finite ratio the note gives no verdict.
        if (std::isfinite(r)) note += r >= note_fraction ? ", reached" : ", not reached";
        rows_.push_back({figure, show_or_why(show_speed(a), name), floor, show_or_why(show_speed(b), floor_name),
                         ratio(r, "of the speed", note_fraction), note});
    }

    // Peak resident sizes (counter "peak_rss_kib") of two children.
    void memory(const std::string& figure, const std::string& name, const std::string& floor,
                const std::string& floor_name) {
        const double a = counter(name, "peak_rss_kib"), b = counter(floor_name, "peak_rss_kib");
        auto shown = [&](double kib, const std::string& of) {
            // A replay child that was timed but whose peak could not be read has no failure to
            // report; it leaves the reason in its label. So the label is looked at first, and
            // show_or_why() takes over when the size is there or the label is empty.
            const std::string why = label(of);
            return std::isfinite(kib) || why.empty() ? show_or_why(show_kib(kib), of) : "n/a (" + why + ")";
        };
        rows_.push_back({figure, shown(a, name), floor, shown(b, floor_name), ratio(a / b, "× the size"), ""});
    }

    // Bytes written against their floor (counters "bytes_out", "floor", "worst").
    void bytes(const std::string& figure, const std::string& name, const std::string& floor, double goal) {
        // The three counters come from the one benchmark, which carries its own floor. `worst` is
        // already a ratio to the floor, so it is compared with `goal` directly.
        const double a = counter(name, "bytes_out"), b = counter(name, "floor"), worst = counter(name, "worst");
        auto shown = [&](double v) { return std::isfinite(v) ? format("%.0f B", v) : show_or_why("n/a", name); };
        std::string g = format("≤ %.1f × the floor", goal);
        // The verdict rests on the worst picture, not on the ratio in the row, so a row can show a
        // ratio under the goal and still say MISSED.
        if (std::isfinite(worst))
            g += ", the worst picture " + number(worst, goal) + ": " + (worst <= goal ? "met" : "MISSED");
        rows_.push_back({figure, shown(a), floor, shown(b), ratio(a / b, "× the floor"), g});
    }

    void add(Row row) { rows_.push_back(std::move(row)); }
    // Lets main() write a ratio by the same rounding rule as the rows, next to a verdict of its
    // own.
    static std::string shown(double r, double goal) { return number(r, goal); }

    // Writes a Markdown table in the order the rows were added, numbers aligned right. A cell's
    // text goes out as it is, so it must hold no vertical bar.
    void print() const {
        const std::vector<std::string> head{"figure", "value", "floor or rival", "its value", "ratio", "goal"};
        std::printf("\n| %s | %s | %s | %s | %s | %s |\n|---|---:|---|---:|---:|---|\n", head[0].c_str(),
                    head[1].c_str(), head[2].c_str(), head[3].c_str(), head[4].c_str(), head[5].c_str());
        for (const Row& r : rows_)
            std::printf("| %s | %s | %s | %s | %s | %s |\n", r.figure.c_str(), r.value.c_str(), r.floor.c_str(),
                        r.floor_value.c_str(), r.ratio.c_str(), r.goal.c_str());
    }

private:
    // Adds what the reader must know about a value: a number from a benchmark with failures gets
    // their count, as in "1.20 ms (failed in 1 of 5 passes: ...)", and a missing one gets its
    // reason. A number with no failures is returned unchanged.
    std::string show_or_why(const std::string& shown, const std::string& name) const {
        auto it = m_.find(name);
        if (shown != "n/a" && it != m_.end() && it->second.failures > 0)
            return shown + " (failed in " + std::to_string(it->second.failures) + " of " +
                   std::to_string(it->second.failures + static_cast<int>(it->second.seconds.size())) +
                   " passes: " + it->second.error + ")";
        if (shown != "n/a") return shown;
        const std::string why = why_missing(name);
        return why.empty() ? shown : "n/a (" + why + ")";
    }
    // A ratio to two places, or to three where two would round it onto `goal` from the other side.
    static std::string number(double r, double goal) {
        // About three significant digits: 150.4 becomes "150", 12.34 becomes "12.3" and 1.234
        // becomes "1.23".
        const char* pattern = r >= 100 ? "%.0f" : r >= 10 ? "%.1f" : "%.2f";
        // With a goal of 0.5, 0.497 would print as "0.50" beside "not reached"; the third place
        // shows it as "0.497". A goal of NaN means there is none and skips this.
        if (std::isfinite(goal) && r != goal && format(pattern, r) == format(pattern, goal)) pattern = "%.3f";
        return format(pattern, r);
    }
    static std::string ratio(double r, const char* what, double goal = std::nan("")) {
        if (!std::isfinite(r)) return "n/a";
        return number(r, goal) + " " + what;
    }

    // Not a copy: the map has to live as long as the table.
    const std::map<std::string, Measured>& m_;
    std::vector<Row> rows_;
};

// A file that cannot be opened costs its rows and a message, not the table: the benchmarks have
// already run by then.
void read_extra_rows(const std::string& path, Table& table) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "zorvo_bench: cannot read %s\n", path.c_str());
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t')) f.push_back(field);
        // Makes the six reads below valid whatever the line holds: a line with two fields gets
        // four empty cells, and fields after the sixth are dropped.
        f.resize(6);
        table.add({f[0], f[1], f[2], f[3], f[4], f[5]});
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> extra_rows;
    int passes = 5;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--extra-rows") == 0 && i + 1 < argc) {
            extra_rows = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--passes") == 0 && i + 1 < argc) {
            passes = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 64;

    std::map<std::string, Measured> measured;
    Collector collector(measured);
    // The runs as they come go to standard error; standard output gets the table alone.
    collector.SetOutputStream(&std::cerr);
    collector.SetErrorStream(&std::cerr);
    for (int pass = 1; pass <= passes; ++pass) {
        std::cerr << "zorvo_bench: pass " << pass << " of " << passes << "\n";
        benchmark::RunSpecifiedBenchmarks(&collector);
    }
    benchmark::Shutdown();

    Table t(measured);
    for (const char* mb : {"5", "20", "50"}) {
        const std::string size = std::string(mb) + " MB";
        t.speeds("reading a generated base of " + size + " to its end in process (load_base, no capacity; the heap warm)",
                 std::string("reader/load_base/") + mb, "read() + memchr for line breaks, same file",
                 std::string("reader/floor_read_memchr/") + mb, 0.5);
    }
    for (const char* mb : {"5", "20", "50"}) {
        const std::string size = std::string(mb) + " MB";
        t.speeds("the same reading keeping nothing (scan_records, as append_record does), " + size,
                 std::string("reader/scan_records/") + mb, "read() + memchr for line breaks, same file",
                 std::string("reader/floor_read_memchr/") + mb, 0.5);
    }
    for (const char* mb : {"5", "20", "50"}) {
        const std::string size = std::string(mb) + " MB";
        t.speeds("the placed reading, every field's place and line (RecordReader, as qzb reads), " + size,
                 std::string("reader/placed/") + mb, "read() + memchr for line breaks, same file",
                 std::string("reader/floor_read_memchr/") + mb, 0.5);
    }
    // Linear growth shows as a ratio to the floor that stays flat across the sizes: here, within
    // `flat` of the ratio at 5 MB.
    constexpr double flat = 1.2;
    auto flatness = [&](double r, double at_5mb) {
        const double k = r / at_5mb;
        if (!std::isfinite(k)) return std::string("linear: the ratio flat across sizes");
        return "linear (the ratio within " + format("%.1f", flat) + " × that at 5 MB): " + Table::shown(k, flat) +
               " × it, " + (k <= flat ? "met" : "MISSED");
    };
    // qzb check, on a base of a vocabulary of 200 000 words: its time per byte, against the
    // floor's, should stay within 1.5 x that at 1 MB.
    constexpr double check_flat = 1.5;
    auto check_per_byte = [&](const std::string& mb) {
        const std::string name = "qzb/check/" + mb;
        return t.seconds(name) / t.counter(name, "bytes");
    };
    for (const char* mb : {"1", "10", "100"}) {
        const std::string size = std::string(mb) + " MB";
        const double k = check_per_byte(mb) / check_per_byte("1");
        std::string goal = "linear: the time per MB within " + format("%.1f", check_flat) + " × that at 1 MB";
        if (std::string(mb) != "1")
            goal += std::isfinite(k) ? ": " + Table::shown(k, check_flat) + " × it, " + (k <= check_flat ? "met" : "MISSED")
                                     : "";
        t.times("qzb check of a generated base of " + size +
                    " (words from a vocabulary of 200 000; every check, the findings counted, not printed)",
                std::string("qzb/check/") + mb, "read() + memchr for line breaks, same file",
                std::string("qzb/floor_read_memchr/") + mb, goal);
    }
    double growth_5mb = std::nan("");
    for (const char* mb : {"5", "20", "50"}) {
        const std::string name = std::string("reader/load_base/") + mb;
        const double per_byte = t.seconds(name) / t.counter(name, "bytes");
        const std::string floor = std::string("reader/floor_read_memchr/") + mb;
        const double floor_per_byte = t.seconds(floor) / t.counter(floor, "bytes");
        const double r = per_byte / floor_per_byte;
        if (std::string(mb) == "5") growth_5mb = r;
        t.add({"growth: load_base time per byte at " + std::string(mb) + " MB",
               std::isfinite(per_byte) ? format("%.2f ns/B", per_byte * 1e9) : "n/a", "the floor's per byte",
               std::isfinite(floor_per_byte) ? format("%.3f ns/B", floor_per_byte * 1e9) : "n/a",
               std::isfinite(r) ? format("%.2f × the time", r) : "n/a",
               std::string(mb) == "5" ? "linear: the ratio flat across sizes" : flatness(r, growth_5mb)});
    }
    t.times("loading the three sample bases (in process)", "samples/load_base",
            "read() + memchr of the same three files", "samples/floor_read_memchr");
    for (const char* mb : {"5", "20"}) {
        const std::string size = std::string(mb) + " MB";
        t.speeds("reading a generated base of " + size + " in a fresh process (start, load_base, exit)",
                 std::string("fresh/load_base/") + mb, "the same process reading with read() + memchr",
                 std::string("fresh/floor_read_memchr/") + mb, 0.5);
    }
    t.times("a fresh process loading three bases at the game's capacity (300, 500, 500) with the longest texts "
            "the editor takes",
            "fresh/capacity", "the same process starting and exiting only", "fresh/start_and_exit");
    t.times("a fresh process loading the three sample bases", "fresh/samples",
            "the same process starting and exiting only", "fresh/start_and_exit");
    t.times("print_text of a full 80x43 screen, per frame", "draw/print_text_full_screen",
            "memcpy of the frame's 224000 bytes", "draw/floor_memcpy_frame");
    t.times("frame to window pixels, sharp scaling into 1296x972 (Scaler::draw_rows, the whole picture)",
            "draw/scale_sharp", "memcpy of the picture's 5038848 bytes", "draw/floor_memcpy_picture");
    t.times("the same, nearest scaling", "draw/scale_nearest", "memcpy of the picture's 5038848 bytes",
            "draw/floor_memcpy_picture");
    t.times("the same, sharp, a marker's text row changed (the rows it shows in)", "draw/scale_sharp_one_row",
            "the whole picture, sharp", "draw/scale_sharp");
    const std::string renderer = t.label("draw/sdl_present");
    t.times("SdlBackend::present of a frame changed all over, under Xvfb 1920x1080 (scaling into the window, showing)" +
                (renderer.empty() ? std::string() : ", renderer " + renderer),
            "draw/sdl_present", "memcpy of the 896000 pixel bytes", "draw/floor_memcpy_argb");
    t.times("the same with --scale nearest", "draw/sdl_present_nearest", "SdlBackend::present, sharp scaling",
            "draw/sdl_present");
    t.times("SdlBackend::present after a marker's text row changed (sharp)", "draw/sdl_present_one_row",
            "SdlBackend::present of a changed frame", "draw/sdl_present");
    t.bytes("terminal: every picture of a whole game drawn whole (as after a resize), bytes a picture",
            "term/whole_game_full", "the floor: characters, colour changes, a cursor move a row, the clear", 1.5);
    t.bytes("terminal: every change of a whole game, bytes a change", "term/whole_game_changes",
            "the floor: changed characters, colour changes, a cursor move a row", 2.0);
    t.bytes("terminal: the rules screen's animation (20 s), bytes a change", "term/rules_animation_changes",
            "the same floor", 2.0);
    t.times("a whole replayed game in process (run_script: 15 questions, 3 lifelines, phone time-out)",
            "game/in_process", "the same game as a zorvo-replay child process", "game/replay_child");
    t.times("the same game as a zorvo-replay child process", "game/replay_child",
            "zorvo-replay --help (start and exit only)", "game/replay_child_help");
    t.memory("peak RSS of the replayed game (zorvo-replay child)", "game/replay_child",
             "zorvo-replay --help", "game/replay_child_help");
    if (extra_rows) read_extra_rows(*extra_rows, t);
    t.print();
    return 0;
}
