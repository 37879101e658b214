// Gives key symbols that the X server's keymap lacks a key of their own, as a keyboard layout
// with those keys has them.
//
// Usage: bind_keysyms [--no-repeat] KEYSYM...   (X key symbol names: eacute, dead_acute...)
// Each symbol is put on a keycode of its own, taken from the top of the keycode range down, with
// its lower-case form on the first level and its upper-case form on the second. Without this,
// xdotool puts a missing symbol on a spare key (the lowest free keycode) only for the moment of
// the press and takes it off again, and a client that reads its events a little later finds the
// key with something else on it. A spare key that xdotool left carrying one of the symbols is
// cleared, so xdotool finds only the keycode given here.
// --no-repeat also turns the server's auto-repeat off: on a loaded machine a synthetic key can
// stay down past the repeat delay, and a dead key struck twice composes to a symbol of its own.
// Exit status: 0 done; 1 no display, an unknown name or no spare keycode left.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <string_view>
#include <vector>

namespace {

struct keymap {
    int min_code = 0;
    int max_code = 0;
    int per_code = 0;
    KeySym* syms = nullptr;
    KeySym at(int code, int level) const { return syms[(code - min_code) * per_code + level]; }
    // Whether the keycode carries only symbols of this pair (or nothing when empty_ok).
    bool holds_only(int code, KeySym lower, KeySym upper, bool empty_ok) const {
        bool any = false;
        for (int level = 0; level < per_code; ++level) {
            const KeySym s = at(code, level);
            if (s == NoSymbol) continue;
            if (s != lower && s != upper) return false;
            any = true;
        }
        return any || empty_ok;
    }
};

} // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "bind_keysyms: cannot open the display\n");
        return 1;
    }
    keymap map;
    XDisplayKeycodes(display, &map.min_code, &map.max_code);
    map.syms = XGetKeyboardMapping(display, KeyCode(map.min_code), map.max_code - map.min_code + 1,
                                   &map.per_code);
    std::vector<bool> taken(size_t(map.max_code + 1), false);
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--no-repeat") {
            XAutoRepeatOff(display);
            continue;
        }
        const KeySym keysym = XStringToKeysym(argv[i]);
        if (keysym == NoSymbol) {
            fprintf(stderr, "bind_keysyms: unknown key symbol %s\n", argv[i]);
            status = 1;
            continue;
        }
        KeySym pair[2] = {NoSymbol, NoSymbol};
        XConvertCase(keysym, &pair[0], &pair[1]);
        // A symbol a real key of the layout carries (with other symbols) stays where it is.
        bool on_layout = false;
        for (int code = map.min_code; code <= map.max_code; ++code)
            for (int level = 0; level < map.per_code; ++level)
                if (map.at(code, level) == keysym && !map.holds_only(code, pair[0], pair[1], false))
                    on_layout = true;
        if (on_layout) continue;
        int chosen = 0;
        for (int code = map.max_code; code >= map.min_code && chosen == 0; --code)
            if (!taken[size_t(code)] && map.holds_only(code, pair[0], pair[1], true)) chosen = code;
        if (chosen == 0) {
            fprintf(stderr, "bind_keysyms: no spare keycode for %s\n", argv[i]);
            status = 1;
            continue;
        }
        taken[size_t(chosen)] = true;
        XChangeKeyboardMapping(display, chosen, 2, pair, 1);
        KeySym none[2] = {NoSymbol, NoSymbol};
        for (int code = map.min_code; code <= map.max_code; ++code)
            if (code != chosen && !taken[size_t(code)] &&
                map.holds_only(code, pair[0], pair[1], false))
                XChangeKeyboardMapping(display, code, 2, none, 1);
    }
    XFree(map.syms);
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
