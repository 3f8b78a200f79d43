#pragma once
// The time between two frames of a movie in milliseconds, from the Frame Time of the file
// (milliseconds; a negative one counts as 0): the frame time rounded, or half of it for Fast
// Forward, truncated; 67 (Fast Forward 33) when that gives 0.
int MovieFrameInterval(double frameTime, bool fastForward);
