// Window keyboard callbacks to runtime key codes.
//
// A release is reported with the code its press was given, remembered per key byte: the
// modifiers can change between press and release (Ctrl let go first), and the held-key set must
// lose exactly the code it gained. character_press_code is touched by the main thread only.
#include "runtime/input/key_callbacks.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/key_events.h"

namespace {

int32_t character_press_code[256] = {};

int32_t character_code(int32_t key, int32_t modifiers) {
    if (modifiers & key_mod_ctrl) {
        // Ctrl turns letters into control codes; the key table wants the letter back.
        if (key == 10)
            key = 13;
        else if (key >= 1 && key <= 26)
            key += (modifiers & key_mod_shift) ? 64 : 96;
    }
    if (key == 127) key = key_delete;
    return key;
}

} // namespace

void character_key_event(int32_t key, int32_t down, int32_t modifiers) {
    if (key < 0 || key > 255) return;
    if (down) {
        const int32_t code = character_code(key, modifiers);
        character_press_code[key] = code;
        key_down_event(code);
        return;
    }
    int32_t code = character_press_code[key];
    // A release without a press we saw (Shift+Tab) is taken as it comes.
    if (code == 0 && key != 0) code = character_code(key, modifiers);
    character_press_code[key] = 0;
    key_up_event(code);
}

void special_key_event(int32_t key, int32_t down) {
    int32_t code = 0;
    if (key >= 1 && key <= 10) {
        code = key_f1 + (key - 1) * 256;
    } else {
        switch (key) {
        case 11:
            code = key_f11;
            break;
        case 12:
            code = key_f12;
            break;
        case 100:
            code = key_left;
            break;
        case 101:
            code = key_up;
            break;
        case 102:
            code = key_right;
            break;
        case 103:
            code = key_down;
            break;
        case 104:
            code = key_page_up;
            break;
        case 105:
            code = key_page_down;
            break;
        case 106:
            code = key_home;
            break;
        case 107:
            code = key_end;
            break;
        case 108:
            code = key_insert;
            break;
        case 112:
            code = key_left_shift;
            break;
        case 113:
            code = key_right_shift;
            break;
        case 114:
            code = key_left_ctrl;
            break;
        case 115:
            code = key_right_ctrl;
            break;
        case 116:
            code = key_left_alt;
            break;
        case 117:
            code = key_right_alt;
            break;
        default:
            return;
        }
    }
    if (down)
        key_down_event(code);
    else
        key_up_event(code);
}

int32_t pause_break_hook(int32_t code, int32_t direction) {
    if (code != key_pause && code != key_break) return -1;
    if (direction > 0)
        key_down_event(code);
    else
        key_up_event(code);
    return 0;
}
