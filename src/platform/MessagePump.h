#pragma once
// Keeps the user interface alive during long operations on the UI thread.

// Dispatches every event waiting for the calling thread. Returns true when a request to quit
// the application is pending: the request is held back while the pump runs and stays queued
// for the application's main loop, so a caller can end its own loop first (cine playback
// stops on true; other callers ignore it). Returns false when no quit is pending.
bool PumpMessages();
