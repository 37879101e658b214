// The graphics demonstration: lines, boxes, circles, arcs, DRAW, PAINT, VIEW and WINDOW, a
// sprite moved with GET and PUT, and text read back with SCREEN, in SCREEN 12, in SCREEN 13 and
// on a 32-bit screen.
#pragma once

[[noreturn]] void graphics_demo_main();
