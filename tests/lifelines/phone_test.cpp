// The telephone: dialling, the call, the refusals, hanging up and the countdown, run on
// its own over the replay harness.
#include <gtest/gtest.h>

#include <array>

#include "fixture.h"
#include "game/phone.h"
#include "support.h"

namespace {

using namespace lifelines_test;
using game::Screen;

// Strips blanks at both ends and nothing else; a field of blanks alone becomes an empty string,
// which is how the tests say "not shown".
std::string trim(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::size_t lead = 0;
    while (lead < text.size() && text[lead] == ' ') ++lead;
    return text.substr(lead);
}

// What the telephone's fields show.
std::string count_shown(const Grid& g) { return trim(g.text(20, 50, 8)); }      // after "Всего:"
// Not trimmed: the six cells keep their blanks, so five digits read as "51709 " and an empty field
// as six blanks.
std::string digits_shown(const Grid& g) { return g.text(17, 46, 6); }           // "Ваш номер:"
// The step prints its number from column 54 with a blank or a minus sign in front, so the seven
// cells from 53 take in the whole count and trimming leaves "30" or "1".
std::string countdown_shown(const Grid& g) { return trim(g.text(9, 53, 7)); }   // after "Время:"

// Reads the 41 columns from 20 to 60, frame included, so a single cell left over from the
// telephone makes it false.
bool telephone_gone(const Grid& g) {
    for (int row = 8; row <= 31; ++row)
        if (!g.blank(row, 20, 41)) return false;
    return true;
}

// Each text ends in a blank, so a match also needs an empty cell after the exclamation mark.
const std::array<std::string, 3> refusals = {"Этот абоент не отвечает! ", "Этот абоент отключен за неуплату! ",
                                             "Этот абоент не существует! "};

enum class Outcome { Dialling, Conversation, Refusal, HungUp };

// Works out from the last screen where the call stands. The return is looked at first, because the
// grid then shows the screen the lifeline left and its talk area says nothing about the call. A
// lifeline that returns with the telephone still drawn gives Dialling, so a row expecting HungUp
// fails on it.
Outcome outcome_of(const LifelineRun& run, const Grid& last) {
    if (run.returned) return telephone_gone(last) ? Outcome::HungUp : Outcome::Dialling;
    if (last.text(25, 22, 11) == "Он: Привет!") return Outcome::Conversation;
    for (const auto& r : refusals)
        if (last.text(25, 22, length_of(r)) == r) return Outcome::Refusal;
    // Other text in the talk area is reported here but still counted as Dialling, so the test goes
    // on and compares the rest of the row.
    EXPECT_TRUE(last.blank(25, 22, 38)) << "neither talk nor refusal nor an empty talk area";
    return Outcome::Dialling;
}

// Script of key lines, each followed by a screen line.
std::string script_of(const std::vector<std::string>& keys) {
    std::string script;
    // Grid i is thereby the screen after key i: "key 5" and "key 1" become key 5, screen, key 1,
    // screen.
    for (const auto& k : keys) script += k + "\nscreen\n";
    return script;
}

// One row of the dialling table. counts needs an entry for each key, as the test indexes it by
// key; digits is not read where the call is hung up, since no number field is left then.
struct DialCase {
    const char* name;
    std::vector<std::string> keys;
    std::vector<std::string> counts;  // "Всего:" after each key ("" while it was never shown)
    std::string digits;               // the number field after the last key
    Outcome outcome;
};

TEST(Phone, DiallingSequences) {
    const std::string friend_keys[] = {"key 5", "key 1", "key 7", "key 0", "key 9", "key 3"};
    // Puts the six keys of 517093 in front of the tail, which therefore starts at the seventh key.
    auto with_friend = [&](std::vector<std::string> tail) {
        std::vector<std::string> keys(std::begin(friend_keys), std::end(friend_keys));
        keys.insert(keys.end(), tail.begin(), tail.end());
        return keys;
    };
    // An empty count means the field was not written yet, whereas Backspace with no digits writes
    // 0. A "type" line counts as one key, so 517094 goes straight to 6. In the row with a wrong
    // seventh digit, Backspace turns 517093 into 51709, 4 makes 517094, and the 3 that follows
    // finds the field full and is dropped, so Enter meets a wrong number and is refused.
    const std::vector<DialCase> cases = {
        {"the friend's number", with_friend({"key Enter"}), {"1", "2", "3", "4", "5", "6", "6"}, "517093",
         Outcome::Conversation},
        {"a seventh digit is ignored", with_friend({"key 8", "key Enter"}), {"1", "2", "3", "4", "5", "6", "6", "6"},
         "517093", Outcome::Conversation},
        {"Backspace takes back the last digit",
         {"key 5", "key 1", "key 7", "key 0", "key 9", "key 4", "key Backspace", "key 3", "key Enter"},
         {"1", "2", "3", "4", "5", "6", "5", "6", "6"}, "517093", Outcome::Conversation},
        {"Enter with no digits", {"key Enter"}, {""}, "      ", Outcome::Refusal},
        {"Backspace first", {"key Backspace"}, {"0"}, "      ", Outcome::Dialling},
        {"Backspace past the first digit", {"key 5", "key Backspace", "key Backspace"}, {"1", "0", "0"}, "      ",
         Outcome::Dialling},
        {"five digits", {"key 5", "key 1", "key 7", "key 0", "key 9", "key Enter"}, {"1", "2", "3", "4", "5", "5"},
         "51709 ", Outcome::Refusal},
        {"six wrong digits", {"type 517094", "key Enter"}, {"6", "6"}, "517094", Outcome::Refusal},
        {"the friend's digits and a wrong seventh after Backspace",
         with_friend({"key Backspace", "key 4", "key 3", "key Enter"}), {"1", "2", "3", "4", "5", "6", "5", "6", "6", "6"},
         "517094", Outcome::Refusal},
        {"other keys echo nothing",
         {"key a", "key *", "key #", "key Up", "key F1", "key Space", "key Tab", "code 0", "key W"},
         {"", "", "", "", "", "", "", "", ""}, "      ", Outcome::Dialling},
        {"other keys between digits", {"key 5", "key x", "key Left", "key 1"}, {"1", "1", "1", "2"}, "51    ",
         Outcome::Dialling},
        {"Esc first hangs up", {"key Esc"}, {""}, "", Outcome::HungUp},
        {"Esc after digits hangs up", {"key 5", "key 1", "key Esc"}, {"1", "2", ""}, "", Outcome::HungUp},
        {"Esc at a refusal only closes it", {"key 1", "key Enter", "key Esc"}, {"1", "1", ""}, "      ",
         Outcome::Dialling},
        {"a second Esc hangs up", {"key 1", "key Enter", "key Esc", "key Esc"}, {"1", "1", "", ""}, "",
         Outcome::HungUp},
        {"a key after the conversation ends the call", with_friend({"key Enter", "key Up"}),
         {"1", "2", "3", "4", "5", "6", "6", ""}, "", Outcome::HungUp},
    };
    for (const DialCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each row, because a finished call sets phone_used and the countdown
        // lowers phone_seconds. The letter c is what the friend has to name further down.
        auto g = state_with("c");
        const LifelineRun run = run_lifeline(game::run_phone_a_friend, g, script_of(c.keys));
        // Stops here on a wrong number of screens, since the loop and back() rely on one grid per
        // key.
        ASSERT_EQ(run.grids.size(), c.keys.size());
        for (std::size_t i = 0; i < c.keys.size(); ++i)
            EXPECT_EQ(count_shown(run.grids[i]), c.counts[i]) << "after key " << i + 1 << " (" << c.keys[i] << ")";
        const Grid& last = run.grids.back();
        EXPECT_EQ(outcome_of(run, last), c.outcome);
        if (c.outcome == Outcome::HungUp) {
            EXPECT_EQ(run.next, Screen::QuestionWait);
            EXPECT_TRUE(g.phone_used);
        } else {
            EXPECT_EQ(digits_shown(last), c.digits);
            // The lifeline counts as used when the call ends, not when a number is dialled: with a
            // refusal or the conversation on screen the flag is still clear.
            EXPECT_FALSE(g.phone_used);
            EXPECT_FALSE(run.returned);
        }
        if (c.outcome == Outcome::Conversation) {
            EXPECT_EQ(last.text(28, 22, 20), "Он: Я думаю, ответ c");
        }
        EXPECT_EQ(g.phone_seconds, 30);  // no time passed
    }
}

TEST(Phone, GoldenTelephoneConversationAndRefusal) {
    auto g = state_with("d");
    // The wait lets one step run, so the first screen has 30 in its countdown; the keys after it
    // take no virtual time, and the conversation is printed at that same second.
    LifelineRun run = run_lifeline(game::run_phone_a_friend, g, "wait 1\nscreen\ntype 517093\nkey Enter\nscreen\n");
    ASSERT_EQ(run.grids.size(), 2u);
    testing_support::expect_golden("lifelines/golden/phone_drawn.txt", run.grids[0].utf8());
    testing_support::expect_golden("lifelines/golden/phone_conversation.txt", run.grids[1].utf8());
    g = state_with("d");
    // The seed settles which of the three refusals is drawn, so the golden text depends on it.
    run = run_lifeline(game::run_phone_a_friend, g, "type 42\nkey Enter\nscreen\nkey x\nscreen\n", 5);
    ASSERT_EQ(run.grids.size(), 2u);
    testing_support::expect_golden("lifelines/golden/phone_refusal.txt", run.grids[0].utf8());
    // A key after a refusal draws the telephone afresh: no digits, no count, no countdown,
    // no refusal.
    const Grid& fresh = run.grids[1];
    EXPECT_EQ(digits_shown(fresh), "      ");
    EXPECT_EQ(count_shown(fresh), "");
    EXPECT_EQ(countdown_shown(fresh), "");
    // Takes the 39 cells between the frame's sides at columns 20 and 60.
    EXPECT_TRUE(fresh.blank(25, 21, 39));
}

TEST(Phone, EachRefusalAboutAThirdOfTheTime) {
    std::array<int, 3> seen{};
    constexpr int seeds = 300;
    for (int seed = 1; seed <= seeds; ++seed) {
        auto g = state_with("a");
        const LifelineRun run = run_lifeline(game::run_phone_a_friend, g, "key Enter\nscreen\n", seed);
        const Grid& grid = run.grids.at(0);
        // Stays -1 when no refusal matches; the assertion after the loop must stop the test before
        // that value is cast to an index.
        int which = -1;
        for (std::size_t r = 0; r < refusals.size(); ++r)
            if (grid.text(25, 22, length_of(refusals[r])) == refusals[r]) which = static_cast<int>(r);
        ASSERT_GE(which, 0) << "seed " << seed;
        ++seen[static_cast<std::size_t>(which)];
    }
    // Accepts 55 to 145 for each refusal, more than five standard deviations either way; the seeds
    // are fixed, so the counts do not vary from run to run.
    for (int count : seen) EXPECT_NEAR(count, seeds / 3, 45);  // 100 expected, sd about 8
}

TEST(Phone, CountdownShowsThirtyDownToZeroAndTimesOutAt31Seconds) {
    auto g = state_with("b");
    std::string script = "screen\nwait 0.5\nscreen\n";
    // Grids 0 and 1 are taken at 0 and 0.5 seconds, then each turn adds one at a full second and
    // one at the half after it: grid 2s is second s and grid 2s + 1 is s + 0.5. That makes 2 + 31
    // * 2 = 64 grids, the last at 31.5 seconds, after the time-out.
    for (int i = 0; i < 31; ++i) script += "wait 0.5\nscreen\nwait 0.5\nscreen\n";
    const LifelineRun run = run_lifeline(game::run_phone_a_friend, g, script);
    ASSERT_EQ(run.grids.size(), 64u);
    // Blank until the first step a second after the telephone was drawn.
    EXPECT_EQ(countdown_shown(run.grids[0]), "");
    EXPECT_EQ(countdown_shown(run.grids[1]), "");
    for (int second = 1; second <= 30; ++second) {
        // At second s the count shows 31 - s, and still half a second later.
        EXPECT_EQ(countdown_shown(run.grids[static_cast<std::size_t>(2 * second)]), std::to_string(31 - second)) << second;
        EXPECT_EQ(countdown_shown(run.grids[static_cast<std::size_t>(2 * second + 1)]), std::to_string(31 - second))
            << second;
        // The time-out line has to stay empty as long as the count is above 0.
        EXPECT_TRUE(run.grids[static_cast<std::size_t>(2 * second)].blank(10, 1, 17));
    }
    // At 31 seconds the step that shows 0 ends the call.
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(run.next, Screen::QuestionWait);
    EXPECT_DOUBLE_EQ(run.seconds, 31.0);
    const Grid& end = run.grids.back();
    testing_support::expect_golden("lifelines/golden/phone_timeout.txt", end.utf8());
    EXPECT_EQ(end.text(10, 1, 17), "Время истекло!!! ");
    EXPECT_TRUE(telephone_gone(end));
    EXPECT_TRUE(g.phone_used);
    // 31 steps of one take it from 30 to -1; the field is one less than the number last printed.
    EXPECT_EQ(g.phone_seconds, -1);
}

TEST(Phone, CountdownGoesOnAfterARefusal) {
    auto g = state_with("b");
    // Five steps print 30 to 26 and leave 25 stored. The redraw after the refusal blanks the field
    // without giving seconds back, so the next step prints 25 and the one after it 24, which
    // leaves 23.
    const LifelineRun run = run_lifeline(game::run_phone_a_friend, g,
                                 "wait 5\nscreen\nkey Enter\nscreen\nkey x\nscreen\nwait 0.9\nscreen\nwait 0.1\nscreen\n"
                                 "wait 1\nscreen\n");
    ASSERT_EQ(run.grids.size(), 6u);
    EXPECT_EQ(countdown_shown(run.grids[0]), "26");
    EXPECT_EQ(countdown_shown(run.grids[1]), "26");  // the refusal leaves the field as it was
    EXPECT_EQ(countdown_shown(run.grids[2]), "");    // the fresh telephone: blank until the next step
    EXPECT_EQ(countdown_shown(run.grids[3]), "");
    EXPECT_EQ(countdown_shown(run.grids[4]), "25");  // a second after the telephone came back
    EXPECT_EQ(countdown_shown(run.grids[5]), "24");
    EXPECT_EQ(g.phone_seconds, 23);
}

// The time-out ends the call in whichever of the three waits it is.
TEST(Phone, TimeOutEndsEveryWait) {
    struct Case {
        const char* name;
        std::string before;  // keys pressed at once, before the time runs
    };
    const std::vector<Case> cases = {
        {"dialling", "type 5170"},
        {"refusal shown", "key Enter"},
        {"conversation shown", "type 517093\nkey Enter"},
        {"a refusal, a fresh telephone and digits again", "key Enter\nkey x\ntype 51"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = state_with("a");
        // After 30.9 seconds 30 steps have run and the field shows 1; the next 0.2 crosses second
        // 31, whose step ends the call. The return is therefore timed at 31.0, not at the 31.1 the
        // script has reached.
        const LifelineRun run = run_lifeline(game::run_phone_a_friend, g, c.before + "\nwait 30.9\nscreen\nwait 0.2\nscreen\n");
        ASSERT_EQ(run.grids.size(), 2u);
        EXPECT_EQ(countdown_shown(run.grids[0]), "1");
        EXPECT_FALSE(telephone_gone(run.grids[0]));
        ASSERT_TRUE(run.returned);
        EXPECT_DOUBLE_EQ(run.seconds, 31.0);
        EXPECT_EQ(run.grids[1].text(10, 1, 17), "Время истекло!!! ");
        EXPECT_TRUE(telephone_gone(run.grids[1]));
        EXPECT_TRUE(g.phone_used);
    }
}

// Calls of one game share the seconds; with unlimited lifelines a call made when they have
// run out ends at its first step, and none of it uses up the lifeline.
TEST(Phone, SecondsAreSharedByTheCallsOfAGame) {
    auto g = state_with("a");
    g.unlimited_lifelines = true;
    std::vector<double> ends;
    // run_lifeline calls its screen once, so the four calls are made here, on one state and one
    // running clock.
    auto program = [&](screen::Services& s) {
        show_question(s, g);
        for (int call = 0; call < 4; ++call) {
            EXPECT_EQ(game::run_phone_a_friend(s, g), Screen::QuestionWait);
            ends.push_back(s.clock_seconds());
        }
        return 0;
    };
    // Call 1 hangs up after 10 seconds, call 2 runs out after the 20 left, calls 3 and 4
    // begin with none left.
    const auto r = screen::replay::run_script(program, "wait 10\nkey Esc\nwait 1\nscreen\nwait 40\nscreen\n", 0.0);
    // Holds once the program has come through all four calls, so ends is complete.
    ASSERT_FALSE(r.still_waiting);
    // Ten steps bring 30 down to 20 before Esc. Call 2 takes 21 more, showing 20 to 0, and ends at
    // second 31 with -1 stored. Calls 3 and 4 find that -1 and leave at their first step, one
    // second in, at 32 and 33.
    EXPECT_EQ(ends, (std::vector<double>{10, 31, 32, 33}));
    const auto grids = grids_of(r.output);
    ASSERT_EQ(grids.size(), 2u);
    EXPECT_EQ(countdown_shown(grids[0]), "20");  // the second call goes on from 20
    EXPECT_EQ(grids[1].text(10, 1, 17), "Время истекло!!! ");
    EXPECT_TRUE(telephone_gone(grids[1]));
    EXPECT_FALSE(g.phone_used);
    EXPECT_EQ(g.phone_seconds, -1);
}

// Calls the step directly, once per row. It prints the seconds it finds and stores one less,
// except that from 0 down it stores -1, says the time is up and leaves: 1 gives 0 and goes on, 0
// gives -1, and -9 gives -1 too. Numbers from 0 up have a blank where the minus sign would stand.
TEST(Phone, CountdownStepAlone) {
    struct Case {
        int seconds_before;
        std::string shown;
        int seconds_after;
        bool leaves;
    };
    const std::vector<Case> cases = {
        {30, " 30 ", 29, false}, {1, " 1 ", 0, false}, {0, " 0 ", -1, true}, {-1, "-1 ", -1, true}, {-9, "-9 ", -1, true}};
    for (const Case& c : cases) {
        auto g = state_with("a");
        g.phone_seconds = c.seconds_before;
        screen::TickAction action{};
        auto program = [&](screen::Services& s) {
            // A tick that does nothing is armed first, so that the test can see the step disarm it
            // on leaving and keep it otherwise.
            s.arm_second_tick([] { return screen::TickAction::Continue; });
            action = game::countdown_step(s, g);
            EXPECT_EQ(s.second_tick_armed(), !c.leaves);
            return 0;
        };
        const auto r = screen::replay::run_script(program, "screen\n", 0.0);
        const Grid grid = grids_of(r.output).at(0);
        // The shown texts are ASCII, so their size in bytes is also their width on screen.
        EXPECT_EQ(grid.text(9, 54, static_cast<int>(c.shown.size())), c.shown);
        EXPECT_EQ(g.phone_seconds, c.seconds_after);
        EXPECT_EQ(action == screen::TickAction::Leave, c.leaves);
        EXPECT_EQ(grid.row(10), c.leaves ? "Время истекло!!!" : "");
    }
}

TEST(Phone, UnlimitedLifelinesNeverUseItUp) {
    // Three ways for a call to end: hanging up, a key after the conversation, and the time-out.
    const std::vector<std::string> scripts = {"key Esc\n", "type 517093\nkey Enter\nkey a\n", "wait 31\n"};
    for (const bool unlimited : {false, true})
        for (const auto& script : scripts) {
            auto g = state_with("a");
            g.unlimited_lifelines = unlimited;
            const LifelineRun run = run_lifeline(game::run_phone_a_friend, g, script);
            ASSERT_TRUE(run.returned) << script;
            EXPECT_EQ(g.phone_used, !unlimited) << script;
        }
}

// The friend names the stored text as it is; a damaged base's long text stops at the
// telephone's frame.
TEST(Phone, FriendNamesADamagedLetterInsideTheTelephone) {
    // The row is 41 cells wide; less two frame cells, a blank and the 19 characters of the
    // friend's words, 19 are left for the letter, so the alphabet stops at s.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A", "A"}, {"", ""}, {"ab", "ab"}, {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrs"}};
    for (const auto& [letter, said] : cases) {
        auto g = state_with(letter);
        const LifelineRun run = run_lifeline(game::run_phone_a_friend, g, "type 517093\nkey Enter\nscreen\n");
        const Grid& grid = run.grids.at(0);
        // said must not be longer than 19 bytes, or the unsigned subtraction would wrap round.
        EXPECT_EQ(grid.text(28, 20, 41), "║ Он: Я думаю, ответ " + said + std::string(19 - said.size(), ' ') + "║")
            << letter;
        // An intact next row shows that the long text did not run on past the frame.
        EXPECT_EQ(grid.text(29, 20, 41), "║ Вы: Спасибо, друг!                    ║");
    }
}

}  // namespace
