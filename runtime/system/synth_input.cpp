// screen_print's byte table over XTEST keysyms, the click, and the system's name.
#include "runtime/system/synth_input.h"
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/platform/x11_synth.h"
#include "runtime/system/system_errors.h"
#include "runtime/system/system_text.h"

#include <X11/keysym.h>

#include <cstring>

namespace {

void tap(uint32_t keysym) {
    if (synth_key(keysym, true)) synth_key(keysym, false);
}

// Holds a modifier around one tap.
void tap_with(uint32_t modifier, uint32_t keysym) {
    synth_key(modifier, true);
    tap(keysym);
    synth_key(modifier, false);
}

// The key of an extended code (the byte after a zero); 0 for codes that send nothing.
uint32_t extended_keysym(uint8_t scan) {
    switch (scan) {
    case 75:
        return XK_Left;
    case 77:
        return XK_Right;
    case 72:
        return XK_Up;
    case 80:
        return XK_Down;
    case 82:
        return XK_Insert;
    case 71:
        return XK_Home;
    case 83:
        return XK_Delete;
    case 79:
        return XK_End;
    case 81:
        return XK_Next;
    case 73:
        return XK_Prior;
    default:
        return 0;
    }
}

void type_printable(uint8_t byte) {
    // The keysyms of the printable ASCII characters are their codes.
    const uint32_t keysym = byte;
    switch (synth_key_level(keysym)) {
    case synth_level::plain:
        tap(keysym);
        break;
    case synth_level::shifted:
        tap_with(XK_Shift_L, keysym);
        break;
    case synth_level::none:
        break;
    }
}

} // namespace

void screen_print(const rt_str* text) {
    if (pending_error.load() != 0) return;
    if (options.hosted_mode) {
        raise_error(error_function_unavailable);
        return;
    }
    if (text == nullptr || text->data == nullptr) return;
    const uint8_t* bytes = text->data;
    const int32_t len = text->len;
    for (int32_t i = 0; i < len; ++i) {
        const uint8_t b = bytes[i];
        if (b == 9) {
            tap(XK_Tab);
        } else if (b == 8) {
            tap(XK_BackSpace);
        } else if (b == 13) {
            tap(XK_Return);
        } else if (b >= 1 && b <= 26) {
            tap_with(XK_Control_L, XK_a + (b - 1));
        } else if (b == 0) {
            if (i + 1 >= len) break;
            const uint8_t scan = bytes[++i];
            if (scan == 15)
                tap_with(XK_Shift_L, XK_Tab);
            else if (const uint32_t keysym = extended_keysym(scan))
                tap(keysym);
        } else if (b >= 32 && b <= 126) {
            type_printable(b);
        }
    }
    synth_flush();
}

int32_t screen_click(int32_t x, int32_t y) {
    if (pending_error.load() != 0) return 0;
    if (options.hosted_mode) {
        raise_error(error_function_unavailable);
        return 0;
    }
    return synth_click(x, y) ? 1 : 0;
}

rt_str* os_name() {
    if (pending_error.load() != 0) return str_new(0, true);
    static const char name[] = "[LINUX][64BIT]";
    return temporary_copy(name, sizeof name - 1);
}
