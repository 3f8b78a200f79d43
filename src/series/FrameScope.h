#pragma once
// Which frames an image, selection or annotation operation acts on: the current frame, or
// every frame of the series' frame range. The caller chooses it (the document, from its
// apply-to-range switches); the operation has no opinion of its own.
enum class FrameScope {
    CurrentFrame,
    FrameRange,
};
