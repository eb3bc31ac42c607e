#pragma once
// The functions the page gives the program (backends/web/web_page.js). The waits are
// asynchronous in the page: the program sleeps in them through ASYNCIFY.
#include <cstdint>

extern "C" {

// Hands the canvas the picture's changed rows: `rgba` is the whole width x height picture
// as RGBA bytes, of which the `count` runs of rows [runs[2k], runs[2k + 1]) are new.
void zorvo_web_present(const std::uint32_t* rgba, int width, int height, const std::int32_t* runs, int count);
// Takes the oldest queued event: a key code (see key_text_of_code) with the key's physical
// position in *position (its letter on a US keyboard, 0 for a key without one, -1 where the
// page does not know it) and in *caps_lock whether the letter is upper case by Caps Lock
// alone (KeyPress::caps_lock), or zorvo_web_wait_event with its seconds in *seconds, or -1 when
// nothing is queued.
int zorvo_web_take_event(double* seconds, int* position, int* caps_lock);
// Sleeps until an event is queued or `ms` milliseconds have passed (never, if negative).
void zorvo_web_wait(double ms);
// Sleeps `ms` milliseconds; events queued meanwhile stay queued.
void zorvo_web_sleep(double ms);
// Stores in the page's storage the bases the program changed since it last looked, and
// waits until they are stored.
void zorvo_web_save_bases();
// Nonzero with the virtual clock's start in *start when the page runs on one.
int zorvo_web_clock_start(double* start);
double zorvo_web_now_ms();
double zorvo_web_local_seconds();
// The program waits for a key: what the screen reader reads (reading_json: the rows with
// text and the rows to say now) and what a touch stands for (offer_json), both JSON in
// UTF-8; `after_tick` is nonzero when the one-second tick changed the screen rather than a
// key.
void zorvo_web_waiting(const char* reading, const char* offer, int after_tick);
// The program has ended with `status`.
void zorvo_web_ended(int status);
}

inline constexpr int zorvo_web_wait_event = -2;
