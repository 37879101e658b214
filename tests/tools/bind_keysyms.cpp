// Gives key symbols that the X server's keymap lacks a key of their own, as a keyboard layout
// with those keys has them.
//
// Usage: bind_keysyms [--no-repeat] KEYSYM...   (X key symbol names: eacute, dead_acute...)
// Each symbol not yet on a key is put on a keycode that carries no symbol, with its lower-case
// form on the first level and its upper-case form on the second. Without this, xdotool puts a
// missing symbol on a spare key only for the moment of the press and takes it off again at once,
// and a client that reads its events a little later finds the key with nothing on it.
// --no-repeat also turns the server's auto-repeat off: on a loaded machine a synthetic key can
// stay down past the repeat delay, and a dead key struck twice composes to a symbol of its own.
// Exit status: 0 done; 1 no display, an unknown name or no spare keycode left.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "bind_keysyms: cannot open the display\n");
        return 1;
    }
    int min_code = 0, max_code = 0, per_code = 0;
    XDisplayKeycodes(display, &min_code, &max_code);
    KeySym* map =
        XGetKeyboardMapping(display, KeyCode(min_code), max_code - min_code + 1, &per_code);
    int next_code = min_code;
    int status = 0;
    // This client's own copy of the keymap does not follow its changes: remember them here.
    std::vector<KeySym> bound;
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
        if (XKeysymToKeycode(display, keysym) != 0 ||
            std::find(bound.begin(), bound.end(), keysym) != bound.end())
            continue;
        // The next keycode with no symbol on any level.
        bool found = false;
        for (; next_code <= max_code && !found; ++next_code) {
            const KeySym* syms = map + (next_code - min_code) * per_code;
            found = true;
            for (int level = 0; level < per_code; ++level)
                if (syms[level] != NoSymbol) found = false;
            if (!found) continue;
            KeySym pair[2] = {NoSymbol, NoSymbol};
            XConvertCase(keysym, &pair[0], &pair[1]);
            XChangeKeyboardMapping(display, next_code, 2, pair, 1);
            bound.push_back(pair[0]);
            bound.push_back(pair[1]);
        }
        if (!found) {
            fprintf(stderr, "bind_keysyms: no spare keycode for %s\n", argv[i]);
            status = 1;
        }
    }
    XFree(map);
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
