// The first frames of a start, shown by XPutImage in the top-level window while the GL driver
// loads, so the program's first text appears without waiting for it.
//
// Main thread only, before the GL window exists. Frames are taken from the ring exactly as the
// renderer takes them (choose_frame), so the hand-over finds the ring as a render would have left
// it; the renderer's first pass draws the shown frame again with its hardware layers.
#pragma once

#include <cstdint>

// Shows frames until the program's start has settled: a frame is on the screen and then either
// the program waits for a key, no new frame came for a while, or the time for early frames ran
// out. An expose meanwhile puts the shown frame again (force_redraw). Returns at once when frames
// cannot be put into the window as they are.
void show_first_frames();