// The CLIPBOARD selection over private X connections.
//
// Owner side: a thread with its own connection and an unmapped window. clipboard_platform_set
// hands it the text and a generation number through a mutex and a wake pipe, and waits until the
// thread reports that generation taken (owned or refused). The thread answers SelectionRequest
// for TARGETS, UTF8_STRING, TEXT and STRING with the whole text in one property; a text larger
// than the server takes in one request is refused rather than cut. SelectionClear (another client
// took the selection) drops the text.
//
// Reader side: the program thread's own connection and window. A read asks for UTF8_STRING, then
// STRING, waits at most a second for each answer (longer transfers in increments, a second per
// increment) and stops at max_bytes. Protocol errors on these connections (a requestor window
// that vanished) are ignored; errors on other connections go to the handler that was there before.
#include "runtime/platform/x11_clipboard.h"
#include "runtime/platform/threads.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace {

using error_handler = int (*)(Display*, XErrorEvent*);

constexpr int answer_timeout_ms = 1000;

struct clipboard_atoms {
    Atom clipboard = None;
    Atom targets = None;
    Atom utf8 = None;
    Atom text = None;
    Atom incr = None;
    Atom transfer = None; // the reader's property for answers
};

clipboard_atoms intern_atoms(Display* display) {
    clipboard_atoms a;
    a.clipboard = XInternAtom(display, "CLIPBOARD", False);
    a.targets = XInternAtom(display, "TARGETS", False);
    a.utf8 = XInternAtom(display, "UTF8_STRING", False);
    a.text = XInternAtom(display, "TEXT", False);
    a.incr = XInternAtom(display, "INCR", False);
    a.transfer = XInternAtom(display, "_RT_CLIPBOARD_TRANSFER", False);
    return a;
}

// ---- Owner side: the clipboard thread and what it shares with the program thread.

std::mutex owner_mutex;
std::string owner_text;         // under owner_mutex: the text the thread serves
uint64_t wanted_generation = 0; // under owner_mutex: the newest set
std::atomic<uint64_t> taken_generation{0};
std::atomic<bool> owner_holds{false}; // the selection is ours and owner_text is its text
std::atomic<Display*> owner_display{nullptr};
std::atomic<Display*> reader_display{nullptr};
Window owner_window = 0;      // written once before the thread starts
clipboard_atoms owner_atoms;  // the same
int owner_wake[2] = {-1, -1}; // the same
std::atomic<error_handler> previous_error_handler{nullptr};

int clipboard_error_handler(Display* display, XErrorEvent* error) {
    if (display == owner_display.load() || display == reader_display.load()) return 0;
    const error_handler previous = previous_error_handler.load();
    return previous ? previous(display, error) : 0;
}

void install_error_handler() {
    static std::once_flag once;
    std::call_once(once,
                   [] { previous_error_handler.store(XSetErrorHandler(clipboard_error_handler)); });
}

std::string latin1_to_utf8(const std::string& latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (const char c : latin1) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += char(0xC0 | (b >> 6));
            out += char(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// Decodes UTF-8 leniently: a byte that starts no valid sequence stands for itself as Latin-1.
std::string utf8_to_latin1(const unsigned char* bytes, size_t len) {
    std::string out;
    out.reserve(len);
    size_t i = 0;
    while (i < len) {
        const unsigned char b = bytes[i];
        size_t extra = b >= 0xF0 && b < 0xF5   ? 3
                       : b >= 0xE0 && b < 0xF0 ? 2
                       : b >= 0xC2 && b < 0xE0 ? 1
                                               : 0;
        bool valid = extra > 0 && i + extra < len;
        for (size_t k = 1; valid && k <= extra; ++k)
            valid = (bytes[i + k] & 0xC0) == 0x80;
        if (b < 0x80 || !valid) {
            out += char(b);
            ++i;
            continue;
        }
        uint32_t code = b & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k)
            code = (code << 6) | (bytes[i + k] & 0x3F);
        out += code <= 0xFF ? char(code) : '?';
        i += extra + 1;
    }
    return out;
}

// The largest property one request can carry on this connection, with room for the header.
size_t largest_property(Display* display) {
    long units = XExtendedMaxRequestSize(display);
    if (units == 0) units = XMaxRequestSize(display);
    return size_t(units) * 4 - 1024;
}

void answer_request(Display* display, const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Clients of the old protocol name no property: the target's name is used instead.
    const Atom property = request.property != None ? request.property : request.target;
    const clipboard_atoms& a = owner_atoms;
    if (request.selection == a.clipboard && owner_holds.load()) {
        std::string served;
        {
            std::lock_guard<std::mutex> lock(owner_mutex);
            served = owner_text;
        }
        if (request.target == a.targets) {
            const Atom offered[] = {a.targets, a.utf8, a.text, XA_STRING};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 4);
            reply.property = property;
        } else if (request.target == a.utf8 || request.target == a.text ||
                   request.target == XA_STRING) {
            const bool latin1 = request.target == XA_STRING;
            const std::string bytes = latin1 ? served : latin1_to_utf8(served);
            if (bytes.size() <= largest_property(display)) {
                XChangeProperty(display, request.requestor, property, latin1 ? XA_STRING : a.utf8,
                                8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                int(bytes.size()));
                reply.property = property;
            }
        }
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
}

// Takes the selection for the newest text, if a set is waiting.
void take_selection(Display* display) {
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(owner_mutex);
        generation = wanted_generation;
    }
    if (generation == taken_generation.load()) return;
    XSetSelectionOwner(display, owner_atoms.clipboard, owner_window, CurrentTime);
    owner_holds.store(XGetSelectionOwner(display, owner_atoms.clipboard) == owner_window);
    taken_generation.store(generation);
}

void owner_loop() {
    Display* display = owner_display.load();
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {owner_wake[0], POLLIN, 0}};
    for (;;) {
        take_selection(display);
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            if (event.type == SelectionRequest) {
                answer_request(display, event.xselectionrequest);
            } else if (event.type == SelectionClear &&
                       event.xselectionclear.selection == owner_atoms.clipboard) {
                owner_holds.store(false);
            }
        }
        XFlush(display);
        fds[0].revents = fds[1].revents = 0;
        poll(fds, 2, -1);
        if (fds[1].revents & POLLIN) {
            char drained[64];
            [[maybe_unused]] ssize_t n = read(owner_wake[0], drained, sizeof drained);
        }
    }
}

// Opens the owner's connection and starts its thread once; false when there is no display.
bool owner_ready() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return;
        if (pipe2(owner_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
            XCloseDisplay(display);
            return;
        }
        owner_atoms = intern_atoms(display);
        owner_window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        owner_display.store(display);
        install_error_handler();
        ready = start_thread("clipboard", owner_loop);
    });
    return ready;
}

// ---- Reader side: the program thread's connection.

Window reader_window = 0; // program thread only
clipboard_atoms reader_atoms;

Display* reader_ready() {
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (Display* display = XOpenDisplay(nullptr)) {
            reader_atoms = intern_atoms(display);
            reader_window =
                XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
            XSelectInput(display, reader_window, PropertyChangeMask);
            reader_display.store(display);
            install_error_handler();
        }
    }
    return reader_display.load();
}

int64_t now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Waits up to the timeout for an event of the type on the reader's window; false on timeout or
// when the process is stopping.
bool wait_reader_event(Display* display, int type, XEvent* event) {
    const int64_t deadline = now_ms() + answer_timeout_ms;
    for (;;) {
        while (XCheckTypedWindowEvent(display, reader_window, type, event)) {
            if (type != PropertyNotify || (event->xproperty.atom == reader_atoms.transfer &&
                                           event->xproperty.state == PropertyNewValue))
                return true;
        }
        const int64_t left_ms = deadline - now_ms();
        if (left_ms <= 0 || stop_requested()) return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, int(left_ms < 50 ? left_ms : 50));
        XEventsQueued(display, QueuedAfterReading);
    }
}

// Reads and deletes the transfer property, appending at most max_bytes in all; its type.
Atom take_property(Display* display, std::string& out, size_t max_bytes, bool* empty) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const long room = long((max_bytes - out.size() + 3) / 4 + 1);
    if (XGetWindowProperty(display, reader_window, reader_atoms.transfer, 0, room, True,
                           AnyPropertyType, &type, &format, &items, &after, &data) != Success)
        return None;
    *empty = items == 0;
    if (data != nullptr && format == 8 && type != reader_atoms.incr) {
        const size_t n = items < max_bytes - out.size() ? size_t(items) : max_bytes - out.size();
        out.append(reinterpret_cast<const char*>(data), n);
    }
    if (data != nullptr) XFree(data);
    // What did not fit is dropped with the property.
    if (after > 0) XDeleteProperty(display, reader_window, reader_atoms.transfer);
    return type;
}

enum class answer { given, refused, silent };

// Asks the owner for the selection as target: given (raw and type filled in), refused (the owner
// or the server said no), or silent (no answer in time, or the process is stopping).
answer convert_selection(Display* display, Atom target, size_t max_bytes, std::string& raw,
                         Atom* type) {
    XEvent stale{};
    XSync(display, False);
    while (XCheckTypedWindowEvent(display, reader_window, SelectionNotify, &stale) ||
           XCheckTypedWindowEvent(display, reader_window, PropertyNotify, &stale)) {
    }
    XDeleteProperty(display, reader_window, reader_atoms.transfer);
    XConvertSelection(display, reader_atoms.clipboard, target, reader_atoms.transfer, reader_window,
                      CurrentTime);
    XFlush(display);
    XEvent event{};
    if (!wait_reader_event(display, SelectionNotify, &event)) return answer::silent;
    if (event.xselection.property == None) return answer::refused;
    bool empty = false;
    *type = take_property(display, raw, max_bytes, &empty);
    if (*type != reader_atoms.incr) return *type != None ? answer::given : answer::refused;
    // Incremental transfer: each new value is the next piece, an empty one the end.
    *type = None;
    for (;;) {
        if (!wait_reader_event(display, PropertyNotify, &event)) return answer::silent;
        const Atom piece = take_property(display, raw, max_bytes, &empty);
        // A notice of a value already taken (the INCR announcement's own) finds no property.
        if (piece == None) continue;
        if (*type == None) *type = piece;
        // An empty piece ends the text; past max_bytes the rest is not wanted.
        if (empty || raw.size() >= max_bytes) return answer::given;
    }
}

} // namespace

void clipboard_platform_set(const std::string& latin1) {
    if (!owner_ready()) return;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(owner_mutex);
        owner_text = latin1;
        generation = ++wanted_generation;
    }
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(owner_wake[1], &byte, 1);
    // The thread answers within one round trip to the server; a stopping process does not wait.
    while (taken_generation.load() < generation && !stop_requested())
        sleep_ms(1);
}

std::string clipboard_platform_get(size_t max_bytes) {
    Display* display = reader_ready();
    if (display == nullptr || max_bytes == 0) return std::string();
    // The server's word on the owner, so a text just taken over by another client is not
    // missed while the clipboard thread has yet to hear of it.
    if (owner_window != 0 && XGetSelectionOwner(display, reader_atoms.clipboard) == owner_window &&
        owner_holds.load()) {
        std::lock_guard<std::mutex> lock(owner_mutex);
        return owner_text.substr(0, max_bytes);
    }
    for (const Atom target : {reader_atoms.utf8, Atom(XA_STRING)}) {
        std::string raw;
        Atom type = None;
        const answer got = convert_selection(display, target, max_bytes, raw, &type);
        if (got == answer::silent) break; // an owner that does not answer is not asked again
        if (got == answer::refused) continue;
        if (type == reader_atoms.utf8)
            return utf8_to_latin1(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
        return raw;
    }
    return std::string();
}
