#pragma once
// The services the series model asks of the application while it loads, windows, selects and
// annotates (messages, progress, the wait cursor, the event pump, display facts): one hook
// object with neutral defaults, so that the model runs (and its tests run) without a user
// interface. The application replaces the members it serves at start-up. Choices (which
// frames an operation acts on, the keys held) are never asked here: the caller passes them.
#include <QEventLoop>
#include <QString>
#include <cstdint>
#include <functional>

struct SeriesHooks {
    // The application's overlay layer flag: thumbnails of new series get their overlays burned
    // in when it is on.
    std::function<bool()> overlayLayerOn = [] { return false; };
    // "OverlayColor": the colour overlays are burned in with (0x00BBGGRR).
    std::function<uint32_t()> overlayColour = [] { return uint32_t(0xFF80FF); };
    // A message box with the stop icon over the main window; nothing without one.
    std::function<void(const QString&)> showStopMessage = [](const QString&) {};
    // The modeless progress box of a region operation over a frame range: shown with its
    // caption and bar range, its bar moved, then destroyed. Never pumped.
    std::function<void(const QString& caption, int low, int high)> beginProgress = [](const QString&, int, int) {};
    std::function<void(int position)> setProgress = [](int) {};
    std::function<void()> endProgress = [] {};
    // The wait cursor while a window is set on a range of frames, and during a magic wand or
    // colour pick.
    std::function<void()> beginWaitCursor = [] {};
    std::function<void()> endWaitCursor = [] {};
    // Asks the main window, when there is one, to lay itself out again before a series is read.
    std::function<void()> recalculateLayout = [] {};
    // Serves waiting events during a load. Loads always pass ExcludeUserInputEvents, so that no
    // command can run and delete what is being built; the default dispatches through Qt when an
    // application object exists.
    std::function<void(QEventLoop::ProcessEventsFlags)> pumpMessages = DefaultPump;
    // Bits per pixel of the screen, for thumbnails in the screen's own format.
    std::function<int()> screenDepth = [] { return 32; };

    static void DefaultPump(QEventLoop::ProcessEventsFlags flags);
};

// The hooks in force (the application sets its members; tests may too and restore them after).
SeriesHooks& GetSeriesHooks();

// One pump of a load: waiting events other than user input.
void PumpLoadMessages();
