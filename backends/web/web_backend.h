#pragma once
// The browser page: presents the display on the page's canvas and takes the keys the page
// queues. Waits sleep through Emscripten's ASYNCIFY until the page queues something or the
// deadline comes, so a waiting program runs no timer and no loop.
//
// With a virtual clock (the page's `?clock=SECONDS`) time moves as in zorvo-replay: a
// pause ends at once, time passes only as far as the page's queued "wait" events allow,
// and a look for a key with that time used up waits for the page's next event, as the
// replay tool reads its next script line. Keys and waits are taken in the order queued.
#include <cstdint>
#include <string>
#include <vector>

#include "screen/backend.h"
#include "screen/changed_rows.h"
#include "screen/reading.h"

namespace screen::web {

class WebBackend : public Backend {
public:
    WebBackend();

    void present(const Display& display) override;
    KeyPress get_key(double deadline) override;
    void sleep_until(double deadline) override;
    double monotonic() override;
    double clock_seconds() override;
    void waiting(const Display& display, const Offer& offer, bool after_tick) override;
    // A hidden page's timers are throttled or frozen while real time goes on.
    bool makes_up_missed_ticks() const override { return !virtual_clock_; }

private:
    bool virtual_clock_ = false;
    double clock_start_ = 0.0;   // virtual: seconds since midnight at the start
    double now_ = 0.0;           // virtual: seconds since the start
    double resume_at_ = 0.0;     // virtual: time may pass up to here
    std::uint64_t shown_generation_ = 0;
    bool shown_ = false;
    ChangedRows changed_;              // the rows the page has not been handed yet
    std::vector<std::uint32_t> rgba_;  // the picture as the canvas takes it, RGBA bytes
    std::vector<std::int32_t> runs_;   // begin, end of each run handed over
    std::uint64_t told_generation_ = 0;
    Offer told_offer_;
    bool told_ = false;
    reading::Reader reader_;  // what the page's screen reader was told
};

// The key text of an event code the page queues: 0..255 a character of code page 866,
// 256 + n the extended key of scan code n. Empty for any other code.
std::string key_text_of_code(int code);
// The event code of a key text (the inverse of key_text_of_code), or -1.
int code_of_key_text(const std::string& key);

// The screen's text as a reader sees it: 43 lines of 80 characters in UTF-8, each with a
// line feed; a cell shows its character where something visible was printed there (not
// in black), else a blank.
// The page's reading of a wait as JSON: {"rows": [{"text", "selected"}...] (the rows with
// text, for the text view), "said": [...] (what to say now), "whole": [...] (the whole
// screen as said, for reading it on demand)}.
std::string reading_json(const std::vector<reading::Row>& rows, const std::vector<std::string>& said);
// `offer` as the page reads it: {"any":CODE or null,"question":BOOL,"places":[{"row","column",
// "rows","columns","keys":[CODE...]}]}, with the keys as event codes.
std::string offer_json(const Offer& offer);

}  // namespace screen::web
