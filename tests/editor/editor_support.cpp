#include "editor_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "backends/replay/harness.h"
#include "editor/editor.h"
#include "text/cp866.h"

namespace editor_testing {

namespace {

std::size_t key_count(const std::string& script) {
    std::istringstream in(script);
    std::size_t n = 0;
    const auto lines = screen::replay::parse_script(in);
    EXPECT_TRUE(lines) << screen::replay::describe(lines.error());
    if (!lines) return 0;
    for (const auto& line : *lines) n += line.key_count();
    return n;
}

// A replay back end that runs an action once a given number of keys was taken.
class HookedBackend : public screen::Backend {
public:
    HookedBackend(screen::Backend& inner, std::size_t after, std::function<void()> action)
        : inner_(inner), after_(after), action_(std::move(action)) {}
    void present(const screen::Display& d) override { inner_.present(d); }
    screen::KeyPress get_key(double deadline) override {
        if (taken_ == after_ && action_) {
            action_();
            action_ = nullptr;
        }
        screen::KeyPress key = inner_.get_key(deadline);
        if (!key.text.empty()) ++taken_;
        return key;
    }
    void sleep_until(double deadline) override { inner_.sleep_until(deadline); }
    double monotonic() override { return inner_.monotonic(); }
    double clock_seconds() override { return inner_.clock_seconds(); }

private:
    screen::Backend& inner_;
    std::size_t taken_ = 0;
    std::size_t after_;
    std::function<void()> action_;
};

void keep_last(EditorRun& run, const screen::Services& s) {
    run.last = testing_support::grid_of(s.display());
    run.frame.assign(s.display().frame(), s.display().frame() + screen::width * screen::height);
    run.used.clear();
    for (int r = 1; r <= screen::rows; ++r)
        for (int c = 1; c <= screen::columns; ++c) run.used.push_back(s.display().cell(r, c).used);
}

}  // namespace

EditorRun edit(const std::string& script) {
    EditorRun run;
    run.result =
        screen::replay::run_script(editor::run, script, 43200.0, [&](screen::Services& s) { keep_last(run, s); });
    EXPECT_FALSE(run.result.fault) << screen::replay::describe(*run.result.fault);
    run.screens = testing_support::grids_of(run.result.output);
    return run;
}

EditorRun edit_with(const std::string& before, const std::function<void()>& action, const std::string& after) {
    EditorRun run;
    std::optional<HookedBackend> hooked;
    screen::replay::RunOptions options;
    options.inspect = [&](screen::Services& s) { keep_last(run, s); };
    options.over = [&](screen::Backend& replay) -> screen::Backend& {
        return hooked.emplace(replay, key_count(before), action);
    };
    run.result = screen::replay::run_script(editor::run, before + after, options);
    run.screens = testing_support::grids_of(run.result.output);
    return run;
}

std::string keys(const std::string& name, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "key " + name + "\n";
    return out;
}

std::string type(const std::string& text) { return "type " + text + "\n"; }

std::string field(const std::string& text) { return (text.empty() ? std::string() : type(text)) + keys("Enter"); }

std::string whole_question(const Fields& texts, int letter, int round) {
    std::string out;
    for (std::size_t f = 0; f < 5; ++f) out += field(texts.at(f));
    return out + keys("Right", letter - 1) + keys("Enter") + keys("Right", round - 1) + keys("Enter");
}

void write_standard_bases() {
    testing_support::write_base("base1.qzb", testing_support::numbered_records(4));
    testing_support::write_base("base2.qzb", testing_support::numbered_records(2, "b", "Второй"));
    testing_support::write_file("base3.qzb", "");
}

bases::Record record(const Fields& texts) {
    bases::Record r;
    for (std::size_t f = 0; f < 6; ++f) r.fields[f] = testing_support::cp866(texts.at(f));
    return r;
}

}  // namespace editor_testing
