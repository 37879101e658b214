// The program's top-level window: a plain X window on the window layer's own connection, made as
// soon as the process starts, so the first frames reach the screen by XPutImage while the GL
// driver still loads (that load takes several times as long as everything else before the first
// frame). The GL window joins later as its child, made by freeglut but with this window as its
// parent, and covers it exactly from then on.
//
// The window manager sees this window alone: title, position, visibility, size and full screen
// act on it, and the child follows its size. Keys reach it whether or not the pointer is over the
// child (the child selects no keys, so they propagate up), and the close button's message comes
// to it. Its connection is read on the main thread only, between passes of the event loop.
//
// Invariants: once the child is attached it has the window's size (a resize of the window is
// passed on before the next pass draws); the window is drawn by XPutImage only until then.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

// What the top-level window reports before the GL child exists: its new client size (after
// that, the child's own reshape reports it). Set before the window is made; main thread.
struct top_window_hooks {
    void (*resized)(int32_t width, int32_t height);
    void (*exposed)();
};
void top_window_set_hooks(const top_window_hooks& hooks);

// Makes the window on `display` (kept by the caller for the process's life) with the given
// client size and title and maps it unless `hidden`. Main thread, once.
void top_window_create(Display* display, int32_t width, int32_t height, const char* title,
                       bool hidden);
Display* top_window_display();
Window top_window_handle();
// Whether frames of 0xAARRGGBB pixels can be put into the window as they are (a TrueColor
// visual of depth 24 or 32 with the usual masks).
bool top_window_can_put();
// Puts a frame at the window's top left corner; the rest of the window is cleared.
void top_window_put(const uint32_t* pixels, int32_t width, int32_t height);
// Reads the window's connection and handles what came (keys to the key queue, close, expose,
// resizes). Main thread, between event loop passes.
void top_window_drain();
// The connection's descriptor for the event loop's poll; -1 without a window.
int top_window_descriptor();

// The next top-level window that this thread creates on any connection becomes a child of this
// window instead, at (0, 0), with no background of its own so the frame already shown stays
// until the child draws over it.
void top_window_adopt_next(bool on);
// Records the child freeglut made (on its own connection) and takes its keys off it.
void top_window_attach_child(Display* child_display, Window child);
bool top_window_has_child();
// Whether rows of a frame can be put straight into the GL window (its visual takes 0xAARRGGBB
// pixels as they are).
bool top_window_child_can_put();
// Puts rows [first_row, first_row + rows) of a frame `width` pixels wide into the GL window at
// the same place, and waits until the server has drawn them, so that a GL picture swapped later
// always lands over them.
void top_window_put_child_rows(const uint32_t* pixels, int32_t width, int32_t first_row,
                               int32_t rows);
// Waits until the server has carried out everything the GL window's connection sent (the last
// swap), before rows are put over it.
void top_window_sync_child();

// Window calls, main thread.
void top_window_resize(int32_t width, int32_t height);
void top_window_full_screen(bool on);
void top_window_set_title(const char* title);
void top_window_move(int32_t x, int32_t y);
void top_window_centre();
void top_window_show(bool shown);
// The window's outer top-left corner on the screen (decorations included).
int32_t top_window_x();
int32_t top_window_y();
