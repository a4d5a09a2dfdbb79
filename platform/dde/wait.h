#pragma once
// Waiting for a peer on the GUI thread: a nested event loop that still serves
// sockets, timers and paints, while user input and close requests are dropped
// so that no handler of the waiting window runs in the middle of a command.
#include <functional>

namespace plat::dde {

// The time limit of one wait in milliseconds: 10 s, or DDE_TIMEOUT_MS when
// that holds a positive number.
int TimeoutMs();

// Runs the event loop until `done()` holds or `timeoutMs` pass; returns done().
// When the time runs out, the events already waiting then (frames read, the
// handlers they queue, the answers those send) are still let through before
// done() is judged.
// `done` is checked after every WakeWaits() and, when `pollMs` > 0, every
// `pollMs` milliseconds. Without an application object it only checks once.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs, int pollMs = 0);

// Tells every running wait to check its condition again.
void WakeWaits();

// Lets the events already pending run once, without waiting for more, with
// user input and close requests dropped as during a wait.
void LetPendingThrough();

// True while a wait runs (the input filter is installed).
bool Waiting();
// How many waits (and passes letting events through) are running, nested.
int WaitDepth();

// How many waits of this process have reached their time limit before their
// condition came true. A wait is counted when its limit comes, even while a
// handler that runs inside it still holds it up (the wait then returns once
// that handler has returned), so such a handler can see the count grow.
int WaitsTimedOut();

} // namespace plat::dde
