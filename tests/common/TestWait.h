#pragma once
// Waiting in the tests for what the event loop brings about: a wait ends as soon as its
// condition holds, and its time-out leaves a loaded machine ample time.

#include <QTest>
#include <QTimer>
#include <functional>
#include <initializer_list>

// How long a test waits for what an idle machine does within milliseconds.
constexpr int TestWaitMs = 10'000;

// Lets events run until `done` holds; false when it still does not after timeoutMs.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = TestWaitMs) {
  return QTest::qWaitFor(done, timeoutMs);
}

// Lets events run until none of the timers runs any longer: each has fired, its slots have run,
// or it was stopped.
inline bool WaitForTimers(std::initializer_list<const QTimer*> timers, int timeoutMs = TestWaitMs) {
  return WaitUntil(
      [&timers] {
        for (const QTimer* timer : timers)
          if (timer->isActive()) return false;
        return true;
      },
      timeoutMs);
}
