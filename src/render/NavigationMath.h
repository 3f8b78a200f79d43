#pragma once
// The arithmetic of moving through an image view, without widgets: which frames the tiles
// show, and (for the mouse tools) how a drag or a click changes the zoom, the pan position
// and the level-window. Pure functions of plain values, so they are tested on their own.

// The first visible frame that keeps frame `current` of `count` frames inside `tiles` tiles
// whose first shows frame `first`: the first frame shows from the start, the last fills the
// tiles up to it, a frame beyond either edge scrolls just far enough, else nothing moves.
int KeepFrameVisible(int current, int count, int tiles, int first);
