// Message boxes drawn with plain Xlib on a display connection of their own.
//
// Each call opens its own Display in the calling thread, shows one window, waits for its events
// until it is answered or the process is ending (the stop test of threads.h) and closes the
// connection again. A box that cannot be made (no display, an X resource refused) goes to stderr
// instead, so its message is never lost. Nothing is shared between calls or with
// the window layer: no global Display, no error handler, no static state beyond constant tables,
// so a program thread can sit in a box while the main thread keeps drawing on freeglut's
// connection, and two threads can show boxes at once.
//
// Text is code-page-437 bytes drawn with the built-in 8x16 glyphs, so no font server or locale is
// needed. '\n' starts a new line, "\r\n" counts as one line end, tabs advance to the next multiple
// of eight columns, and lines wider than the screen allows are wrapped (at a blank when there is
// one). The window's title and the property _RT_MESSAGE_TEXT carry the texts as UTF-8 (WM_NAME as
// Latin-1), translated through the same code page the glyphs show.
//
// Keys answer on release of a key pressed while the box had the focus: a key already held when
// the box appeared cannot answer it, and the release does not leak to the window below.
#include "runtime/platform/message_box.h"

#include "runtime/platform/glyph_bits.h"
#include "runtime/platform/threads.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int glyph_width_px = 8;
constexpr int glyph_height_px = 16;
constexpr int margin_px = 16;
constexpr int button_width_px = 80;
constexpr int button_height_px = 26;
constexpr int button_gap_px = 10;
constexpr int min_box_width_px = 220;
// Widest line before wrapping, in characters, when the screen is wide enough for it.
constexpr int max_line_chars = 100;
constexpr int tab_width_chars = 8;

constexpr int result_ok = 1;
constexpr int result_yes = 6;
constexpr int result_no = 7;

// Unicode code points of code-page-437 characters 128 to 255 (255 shows as a blank). The glyphs
// drawn never change, so neither does this translation: the runtime's cp437_to_unicode is for
// loaded fonts and the program may rewrite it while a box is open.
constexpr uint16_t cp437_high_half[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020,
};

// Colours as 0xRRGGBB.
constexpr unsigned long text_area_rgb = 0xFFFFFF;
constexpr unsigned long button_area_rgb = 0xF0F0F0;
constexpr unsigned long text_rgb = 0x000000;
constexpr unsigned long button_face_rgb = 0xE1E1E1;
constexpr unsigned long button_pressed_rgb = 0xCCE4F7;
constexpr unsigned long button_border_rgb = 0xADADAD;
constexpr unsigned long focus_border_rgb = 0x0078D7;

struct box_button {
    int x = 0;
    int y = 0;
    int result = 0;
    const char* label = "";
    Pixmap label_bits = None;
};

struct box_colours {
    unsigned long text_area = 0;
    unsigned long button_area = 0;
    unsigned long text = 0;
    unsigned long face = 0;
    unsigned long pressed = 0;
    unsigned long border = 0;
    unsigned long focus = 0;
};

struct message_box {
    Display* display = nullptr;
    Window window = None;
    GC gc = nullptr;
    box_colours colours;
    Atom wm_protocols = None;
    Atom wm_delete_window = None;

    std::vector<std::string> lines; // as drawn, after wrapping
    int text_columns = 0;
    Pixmap text_bits = None;
    int width_px = 0;
    int height_px = 0;

    box_button buttons[2];
    int button_count = 0;
    int focused = 0;     // index of the button Enter and Space answer with
    int mouse_down = -1; // button under the pressed mouse button, -1 for none
    bool mouse_inside = false;
    int cancel_result = 0; // Esc and the close button

    unsigned int held_keycode = 0; // key pressed in the box, answered on its release
    int held_result = 0;
    bool destroyed = false;
    int result = 0;
};

// ---- text ----

void append_utf8(std::string& out, uint32_t code_point) {
    if (code_point < 0x80) {
        out += char(code_point);
    } else if (code_point < 0x800) {
        out += char(0xC0 | (code_point >> 6));
        out += char(0x80 | (code_point & 0x3F));
    } else {
        out += char(0xE0 | (code_point >> 12));
        out += char(0x80 | ((code_point >> 6) & 0x3F));
        out += char(0x80 | (code_point & 0x3F));
    }
}

uint32_t cp437_code_point(unsigned char c) {
    return c < 0x80 ? c : cp437_high_half[c - 0x80];
}

std::string cp437_to_utf8(const char* text) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++)
        append_utf8(out, cp437_code_point(*p));
    return out;
}

// WM_NAME is STRING, which is Latin-1; characters outside it show as '?'.
std::string cp437_to_latin1(const char* text) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
        const uint32_t code_point = cp437_code_point(*p);
        out += code_point < 0x100 ? char(code_point) : '?';
    }
    return out;
}

// Adds one source line, wrapping it into pieces of at most max_chars characters.
void wrap_line(std::vector<std::string>& lines, const std::string& line, size_t max_chars) {
    size_t start = 0;
    while (line.size() - start > max_chars) {
        size_t cut = line.rfind(' ', start + max_chars);
        if (cut == std::string::npos || cut <= start) cut = start + max_chars;
        lines.push_back(line.substr(start, cut - start));
        start = cut;
        while (start < line.size() && line[start] == ' ')
            start++;
    }
    lines.push_back(line.substr(start));
}

// Splits the text into display lines: line ends, tabs, wrapping, and at most max_lines lines.
std::vector<std::string> layout_lines(const char* text, size_t max_chars, size_t max_lines) {
    std::vector<std::string> lines;
    std::string line;
    for (const char* p = text;; p++) {
        if (*p == '\0' || *p == '\n') {
            wrap_line(lines, line, max_chars);
            line.clear();
            if (*p == '\0') break;
        } else if (*p == '\r') {
            if (p[1] != '\n') {
                wrap_line(lines, line, max_chars);
                line.clear();
            }
        } else if (*p == '\t') {
            do
                line += ' ';
            while (line.size() % tab_width_chars != 0);
        } else {
            line += *p;
        }
    }
    if (lines.size() > max_lines) lines.resize(max_lines);
    return lines;
}

unsigned char reverse_bits(unsigned char b) {
    b = (unsigned char)((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = (unsigned char)((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = (unsigned char)((b & 0xAA) >> 1 | (b & 0x55) << 1);
    return b;
}

// A depth-1 pixmap of the lines in the 8x16 glyphs, one bit per pixel, set where ink is.
Pixmap make_text_bits(Display* display, Window window, const std::vector<std::string>& lines,
                      int columns) {
    if (lines.empty() || columns <= 0) return None;
    const int rows_px = int(lines.size()) * glyph_height_px;
    // XBM layout: rows of whole bytes, least significant bit leftmost.
    std::vector<char> bits(size_t(columns) * rows_px, 0);
    for (size_t l = 0; l < lines.size(); l++) {
        for (size_t c = 0; c < lines[l].size(); c++) {
            const uint8_t* glyph = font_8x16_bits[(unsigned char)lines[l][c]];
            for (int r = 0; r < glyph_height_px; r++)
                bits[(l * glyph_height_px + r) * columns + c] = char(reverse_bits(glyph[r]));
        }
    }
    return XCreateBitmapFromData(display, window, bits.data(), unsigned(columns * glyph_width_px),
                                 unsigned(rows_px));
}

// ---- window set-up ----

unsigned long colour_pixel(Display* display, unsigned long rgb, unsigned long fallback) {
    XColor colour{};
    colour.red = (unsigned short)(((rgb >> 16) & 0xFF) * 0x101);
    colour.green = (unsigned short)(((rgb >> 8) & 0xFF) * 0x101);
    colour.blue = (unsigned short)((rgb & 0xFF) * 0x101);
    colour.flags = DoRed | DoGreen | DoBlue;
    const int screen = DefaultScreen(display);
    if (!XAllocColor(display, DefaultColormap(display, screen), &colour)) return fallback;
    return colour.pixel;
}

void alloc_colours(message_box& box) {
    Display* d = box.display;
    const unsigned long white = WhitePixel(d, DefaultScreen(d));
    const unsigned long black = BlackPixel(d, DefaultScreen(d));
    box.colours.text_area = colour_pixel(d, text_area_rgb, white);
    box.colours.button_area = colour_pixel(d, button_area_rgb, white);
    box.colours.text = colour_pixel(d, text_rgb, black);
    box.colours.face = colour_pixel(d, button_face_rgb, white);
    box.colours.pressed = colour_pixel(d, button_pressed_rgb, white);
    box.colours.border = colour_pixel(d, button_border_rgb, black);
    box.colours.focus = colour_pixel(d, focus_border_rgb, black);
}

int button_row_top(const message_box& box) {
    return box.height_px - margin_px / 2 - button_height_px - 4;
}

void layout_box(message_box& box, const char* text, bool buttons_yes_no) {
    Display* d = box.display;
    const int screen_w = DisplayWidth(d, DefaultScreen(d));
    const int screen_h = DisplayHeight(d, DefaultScreen(d));
    const int fit_chars = std::max(1, (screen_w - 4 * margin_px) / glyph_width_px);
    const int chrome_px = 4 * margin_px + button_height_px;
    const int fit_lines = std::max(1, (screen_h - chrome_px) / glyph_height_px);
    box.lines = layout_lines(text, size_t(std::min(max_line_chars, fit_chars)), size_t(fit_lines));
    for (const std::string& line : box.lines)
        box.text_columns = std::max(box.text_columns, int(line.size()));

    if (buttons_yes_no) {
        box.buttons[0] = box_button{0, 0, result_yes, "Yes", None};
        box.buttons[1] = box_button{0, 0, result_no, "No", None};
        box.button_count = 2;
        box.cancel_result = result_no;
    } else {
        box.buttons[0] = box_button{0, 0, result_ok, "OK", None};
        box.button_count = 1;
        box.cancel_result = result_ok;
    }
    const int buttons_w =
        box.button_count * button_width_px + (box.button_count - 1) * button_gap_px;
    box.width_px = std::max({min_box_width_px, box.text_columns * glyph_width_px + 4 * margin_px,
                             buttons_w + 2 * margin_px});
    box.height_px =
        2 * margin_px + int(box.lines.size()) * glyph_height_px + margin_px + button_height_px + 8;
    // Buttons sit centred in the bottom strip.
    const int left = (box.width_px - buttons_w) / 2;
    for (int i = 0; i < box.button_count; i++) {
        box.buttons[i].x = left + i * (button_width_px + button_gap_px);
        box.buttons[i].y = button_row_top(box);
    }
}

Atom atom(Display* d, const char* name) {
    return XInternAtom(d, name, False);
}

void set_atom_property(Display* d, Window w, const char* property, const char* value) {
    const Atom value_atom = atom(d, value);
    XChangeProperty(d, w, atom(d, property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value_atom), 1);
}

void set_string_property(Display* d, Window w, Atom property, Atom type, const std::string& s) {
    // A property must fit one request; the text of a real message is far below that.
    long max_request_words = XExtendedMaxRequestSize(d);
    if (max_request_words == 0) max_request_words = XMaxRequestSize(d);
    const size_t limit = size_t(max_request_words) * 4 - 256;
    const size_t length = std::min(s.size(), limit);
    XChangeProperty(d, w, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(s.data()), int(length));
}

void set_window_properties(message_box& box, const char* text, const char* title) {
    Display* d = box.display;
    const Window w = box.window;
    const Atom utf8 = atom(d, "UTF8_STRING");

    XClassHint class_hint{};
    class_hint.res_name = const_cast<char*>(message_box_class);
    class_hint.res_class = const_cast<char*>(message_box_class);
    XSetClassHint(d, w, &class_hint);

    set_string_property(d, w, XA_WM_NAME, XA_STRING, cp437_to_latin1(title));
    set_string_property(d, w, atom(d, "_NET_WM_NAME"), utf8, cp437_to_utf8(title));
    set_string_property(d, w, atom(d, message_box_text_property), utf8, cp437_to_utf8(text));

    XSizeHints size_hints{};
    size_hints.flags = USPosition | PPosition | PMinSize | PMaxSize;
    size_hints.min_width = size_hints.max_width = box.width_px;
    size_hints.min_height = size_hints.max_height = box.height_px;
    XSetWMNormalHints(d, w, &size_hints);

    XWMHints wm_hints{};
    wm_hints.flags = InputHint | StateHint;
    wm_hints.input = True;
    wm_hints.initial_state = NormalState;
    XSetWMHints(d, w, &wm_hints);

    box.wm_protocols = atom(d, "WM_PROTOCOLS");
    box.wm_delete_window = atom(d, "WM_DELETE_WINDOW");
    XSetWMProtocols(d, w, &box.wm_delete_window, 1);

    set_atom_property(d, w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
    set_atom_property(d, w, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
    // The process id lets a window manager (and a test) tell whose box this is.
    const long pid = long(getpid());
    XChangeProperty(d, w, atom(d, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        set_string_property(d, w, XA_WM_CLIENT_MACHINE, XA_STRING, host);
}

// Asks a window manager, if there is one, to raise the box and give it the keyboard.
void request_activation(message_box& box) {
    Display* d = box.display;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = box.window;
    event.xclient.message_type = atom(d, "_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // from an application
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

bool create_box(message_box& box, const char* text, const char* title, bool buttons_yes_no) {
    Display* d = box.display;
    const int screen = DefaultScreen(d);
    alloc_colours(box);
    layout_box(box, text, buttons_yes_no);
    const int x = std::max(0, (DisplayWidth(d, screen) - box.width_px) / 2);
    const int y = std::max(0, (DisplayHeight(d, screen) - box.height_px) / 2);

    XSetWindowAttributes attributes{};
    attributes.background_pixel = box.colours.button_area;
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;
    box.window = XCreateWindow(d, RootWindow(d, screen), x, y, unsigned(box.width_px),
                               unsigned(box.height_px), 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    if (box.window == None) return false;
    set_window_properties(box, text, title);

    box.gc = XCreateGC(d, box.window, 0, nullptr);
    if (!box.gc) return false;
    box.text_bits = make_text_bits(d, box.window, box.lines, box.text_columns);
    if (box.text_bits == None && box.text_columns > 0) return false;
    for (int i = 0; i < box.button_count; i++) {
        const std::vector<std::string> label{box.buttons[i].label};
        box.buttons[i].label_bits =
            make_text_bits(d, box.window, label, int(strlen(box.buttons[i].label)));
        if (box.buttons[i].label_bits == None) return false;
    }
    XMapRaised(d, box.window);
    request_activation(box);
    XFlush(d);
    return true;
}

void destroy_box(message_box& box) {
    Display* d = box.display;
    for (int i = 0; i < box.button_count; i++)
        if (box.buttons[i].label_bits != None) XFreePixmap(d, box.buttons[i].label_bits);
    if (box.text_bits != None) XFreePixmap(d, box.text_bits);
    if (box.gc) XFreeGC(d, box.gc);
    if (box.window != None && !box.destroyed) XDestroyWindow(d, box.window);
    XSync(d, False);
}

// ---- drawing ----

void fill(const message_box& box, unsigned long pixel, int x, int y, int w, int h) {
    XSetForeground(box.display, box.gc, pixel);
    XFillRectangle(box.display, box.window, box.gc, x, y, unsigned(w), unsigned(h));
}

// Paints the set bits of a glyph pixmap in the text colour, leaving the background as it is.
void stamp(const message_box& box, Pixmap bits, int x, int y, int w, int h) {
    if (bits == None) return;
    XSetForeground(box.display, box.gc, box.colours.text);
    XSetStipple(box.display, box.gc, bits);
    XSetTSOrigin(box.display, box.gc, x, y);
    XSetFillStyle(box.display, box.gc, FillStippled);
    XFillRectangle(box.display, box.window, box.gc, x, y, unsigned(w), unsigned(h));
    XSetFillStyle(box.display, box.gc, FillSolid);
}

void draw_button(const message_box& box, int index) {
    const box_button& b = box.buttons[index];
    const bool pressed = box.mouse_down == index && box.mouse_inside;
    const bool focused = box.focused == index;
    const int border_px = focused ? 2 : 1;
    fill(box, focused ? box.colours.focus : box.colours.border, b.x, b.y, button_width_px,
         button_height_px);
    fill(box, pressed ? box.colours.pressed : box.colours.face, b.x + border_px, b.y + border_px,
         button_width_px - 2 * border_px, button_height_px - 2 * border_px);
    const int label_w = int(strlen(b.label)) * glyph_width_px;
    stamp(box, b.label_bits, b.x + (button_width_px - label_w) / 2,
          b.y + (button_height_px - glyph_height_px) / 2, label_w, glyph_height_px);
}

void draw_box(const message_box& box) {
    const int strip_top = button_row_top(box) - margin_px / 2 - 4;
    fill(box, box.colours.text_area, 0, 0, box.width_px, strip_top);
    fill(box, box.colours.button_area, 0, strip_top, box.width_px, box.height_px - strip_top);
    stamp(box, box.text_bits, 2 * margin_px, margin_px, box.text_columns * glyph_width_px,
          int(box.lines.size()) * glyph_height_px);
    for (int i = 0; i < box.button_count; i++)
        draw_button(box, i);
    XFlush(box.display);
}

// ---- input ----

int button_at(const message_box& box, int x, int y) {
    for (int i = 0; i < box.button_count; i++) {
        const box_button& b = box.buttons[i];
        if (x >= b.x && x < b.x + button_width_px && y >= b.y && y < b.y + button_height_px)
            return i;
    }
    return -1;
}

// The answer a key gives, 0 for none; moves the focus for Tab and the arrow keys.
int key_result(message_box& box, KeySym key) {
    const bool yes_no = box.button_count == 2;
    switch (key) {
    case XK_y:
    case XK_Y:
        return yes_no ? result_yes : 0;
    case XK_n:
    case XK_N:
        return yes_no ? result_no : 0;
    case XK_Return:
    case XK_KP_Enter:
    case XK_space:
        return box.buttons[box.focused].result;
    case XK_Escape:
        return box.cancel_result;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_Left:
    case XK_Right:
    case XK_Up:
    case XK_Down:
        box.focused = (box.focused + 1) % box.button_count;
        draw_box(box);
        return 0;
    default:
        return 0;
    }
}

void on_key_press(message_box& box, XKeyEvent& event) {
    KeySym key = NoSymbol;
    char ignored[8];
    XLookupString(&event, ignored, sizeof ignored, &key, nullptr);
    const int result = key_result(box, key);
    if (result == 0) return;
    box.held_keycode = event.keycode;
    box.held_result = result;
}

void on_key_release(message_box& box, const XKeyEvent& event) {
    if (box.held_result != 0 && event.keycode == box.held_keycode) box.result = box.held_result;
}

void on_button(message_box& box, const XButtonEvent& event, bool press) {
    if (event.button != Button1) return;
    const int under = button_at(box, event.x, event.y);
    if (press) {
        box.mouse_down = under;
        box.mouse_inside = under >= 0;
        if (under >= 0) box.focused = under;
    } else {
        if (box.mouse_down >= 0 && under == box.mouse_down) box.result = box.buttons[under].result;
        box.mouse_down = -1;
        box.mouse_inside = false;
    }
    draw_box(box);
}

void on_motion(message_box& box, const XMotionEvent& event) {
    if (box.mouse_down < 0) return;
    const bool inside = button_at(box, event.x, event.y) == box.mouse_down;
    if (inside == box.mouse_inside) return;
    box.mouse_inside = inside;
    draw_box(box);
}

void handle_event(message_box& box, XEvent& event) {
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0) draw_box(box);
        break;
    case KeyPress:
        on_key_press(box, event.xkey);
        break;
    case KeyRelease:
        on_key_release(box, event.xkey);
        break;
    case ButtonPress:
        on_button(box, event.xbutton, true);
        break;
    case ButtonRelease:
        on_button(box, event.xbutton, false);
        break;
    case MotionNotify:
        on_motion(box, event.xmotion);
        break;
    case ClientMessage:
        if (event.xclient.message_type == box.wm_protocols && event.xclient.format == 32 &&
            Atom(event.xclient.data.l[0]) == box.wm_delete_window)
            box.result = box.cancel_result;
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == box.window) {
            box.destroyed = true;
            box.result = box.cancel_result;
        }
        break;
    default:
        break;
    }
}

void write_to_stderr(const char* text, const char* title) {
    fprintf(stderr, "%s\n%s\n", title, text);
    fflush(stderr);
}

// Waits for the answer, polling the stop test between events: once the process is ending nobody
// needs the answer any more, and the box closes with result 0.
void wait_for_answer(message_box& box) {
    constexpr int stop_poll_ms = 50;
    while (box.result == 0) {
        if (XPending(box.display) == 0) {
            if (stop_requested()) return;
            pollfd watch{};
            watch.fd = ConnectionNumber(box.display);
            watch.events = POLLIN;
            poll(&watch, 1, stop_poll_ms);
            continue;
        }
        XEvent event{};
        XNextEvent(box.display, &event);
        handle_event(box, event);
    }
}

// ---- boxes that nobody waits for ----

constexpr int max_detached_boxes = 4;
std::atomic<int> detached_boxes_open{0};

struct detached_box {
    char* text;
    char* title;
};

void free_detached_box(detached_box* box) {
    free(box->text);
    free(box->title);
    delete box;
    detached_boxes_open.fetch_sub(1);
}

void show_detached_box(void* arg) {
    auto* box = static_cast<detached_box*>(arg);
    platform_message_box(box->text, box->title, false);
    free_detached_box(box);
}

} // namespace

namespace {
bool boxes_on_stderr = false;
}

void platform_message_boxes_on_stderr() {
    boxes_on_stderr = true;
}

int platform_message_box(const char* text, const char* title, bool buttons_yes_no) {
    if (!text) text = "";
    if (!title) title = "";
    if (boxes_on_stderr) {
        write_to_stderr(text, title);
        return 0;
    }
    message_box box;
    box.display = XOpenDisplay(nullptr);
    if (!box.display) {
        write_to_stderr(text, title);
        return 0;
    }
    if (create_box(box, text, title, buttons_yes_no)) {
        wait_for_answer(box);
    } else {
        write_to_stderr(text, title);
        box.result = 0;
    }
    destroy_box(box);
    XCloseDisplay(box.display);
    return box.result;
}

void platform_message_box_detached(const char* text, const char* title) {
    if (!text) text = "";
    if (!title) title = "";
    if (boxes_on_stderr) {
        write_to_stderr(text, title);
        return;
    }
    // Each open box holds a thread and a connection: past a few, the rest go to stderr.
    if (detached_boxes_open.fetch_add(1) >= max_detached_boxes) {
        detached_boxes_open.fetch_sub(1);
        write_to_stderr(text, title);
        return;
    }
    auto* box = new (std::nothrow) detached_box{strdup(text), strdup(title)};
    if (box && box->text && box->title &&
        start_thread_with_arg("message-box", show_detached_box, box))
        return;
    write_to_stderr(text, title);
    if (box)
        free_detached_box(box);
    else
        detached_boxes_open.fetch_sub(1);
}
