// Key numbers of the Linux input layer (evdev, an X keycode less 8) as PC set-1 scan codes, the
// form the program's keyboard device numbers its buttons by: the scan code, plus 0x100 for the
// keys a PC keyboard sends with the 0xE0 prefix (the cursor block, the right Ctrl and Alt, the
// keypad's Enter and slash, the Windows keys). Pause is 0x45 and Num Lock 0x145, as the keyboard
// messages of the old systems reported them.
#pragma once

#include <cstdint>

// The scan code of an evdev key number, or -1 for a key with none.
int32_t scan_code_of_evdev(uint32_t evdev_key);
