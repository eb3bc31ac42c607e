// The program's side of the page (an Emscripten JS library). Each function hands over to
// the page object given as Module.zorvo (frontend/web/page.js); the waits sleep through
// ASYNCIFY and are woken by the page.
mergeInto(LibraryManager.library, {
  zorvo_web_present: function (rgba, width, height, runs, count) {
    Module['zorvo'].present(HEAPU8.buffer, rgba, width, height, HEAP32.subarray(runs >> 2, (runs >> 2) + 2 * count));
  },
  zorvo_web_take_event: function (seconds, position, capsLock) {
    var event = Module['zorvo'].take();
    if (event === null) return -1;
    if (typeof event === 'object' && 'wait' in event) {
      HEAPF64[seconds >> 3] = event.wait;
      return -2;
    }
    if (typeof event === 'object') {
      HEAP32[position >> 2] = event.position;
      HEAP32[capsLock >> 2] = event.capsLock ? 1 : 0;
      return event.key;
    }
    HEAP32[position >> 2] = -1;
    HEAP32[capsLock >> 2] = 0;
    return event;
  },
  zorvo_web_wait: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['zorvo'].waitForEvent(ms, function () { wakeUp(); });
    });
  },
  zorvo_web_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['zorvo'].sleep(ms, function () { wakeUp(); });
    });
  },
  // Always through handleSleep, which also ends the rewind after a sleep; with nothing to
  // store the page calls back at once and the program does not sleep.
  zorvo_web_save_bases: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['zorvo'].saveBases(function () { wakeUp(); });
    });
  },
  zorvo_web_clock_start: function (start) {
    var clock = Module['zorvo'].clockStart;
    if (clock === null || clock === undefined) return 0;
    HEAPF64[start >> 3] = clock;
    return 1;
  },
  zorvo_web_now_ms: function () {
    return performance.now();
  },
  zorvo_web_local_seconds: function () {
    var d = new Date();
    return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() + d.getMilliseconds() / 1000;
  },
  zorvo_web_waiting: function (reading, offer, afterTick) {
    Module['zorvo'].waiting(JSON.parse(UTF8ToString(reading)), JSON.parse(UTF8ToString(offer)), afterTick !== 0);
  },
  zorvo_web_ended: function (status) {
    Module['zorvo'].ended(status);
  },
});
