#pragma once
// Keeps the user interface alive during long operations on the UI thread.

// Dispatches every event waiting for the calling thread. Returns true when a request to quit
// the application is pending: the request is held back while the pump runs and stays queued
// for the application's main loop, so a caller can end its own loop first (cine playback
// stops on true; other callers ignore it). Returns false when no quit is pending.
bool PumpMessages();
// The same, but blocks first until at least one event is waiting when none is (a timer the
// caller started counts as one), so a loop that waits for a deadline uses no processor time.
bool PumpMessagesWaiting();

// While one of these lives on the UI thread, PumpMessages dispatches no user input (mouse,
// keyboard, touch): a folder scan pumps messages through its progress report to keep the
// window painted, but a command started by a click in the middle of the scan would run on the
// half-built state. The input waits in the queue until the last hold ends. Holds nest.
class ScopedUserInputHold {
public:
    ScopedUserInputHold();
    ~ScopedUserInputHold();
    ScopedUserInputHold(const ScopedUserInputHold&) = delete;
    ScopedUserInputHold& operator=(const ScopedUserInputHold&) = delete;

    // Whether a hold is in force.
    static bool IsHeld();
};
