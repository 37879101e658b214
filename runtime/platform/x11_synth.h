// Synthesised input through the XTEST extension on a private connection: key presses and releases
// by keysym, and a left click at a desktop position. Events go where the server sends real ones:
// keys to the window that has the focus, the click to the window under the pointer.
//
// Without a display or the extension nothing is sent. Program thread only.
#pragma once

#include <cstdint>

// Where a keysym sits on the keyboard: on a key's first level, on its Shift level, or on no key.
enum class synth_level { plain, shifted, none };
synth_level synth_key_level(uint32_t keysym);
// Presses or releases the key that carries the keysym; false when no key carries it or nothing
// could be sent.
bool synth_key(uint32_t keysym, bool press);
// Waits until the server has taken every event sent so far.
void synth_flush();
// Moves the pointer to (x, y) of the default screen and clicks the left button there; true when
// the events were sent.
bool synth_click(int32_t x, int32_t y);
