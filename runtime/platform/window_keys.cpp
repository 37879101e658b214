// The ordered queue of keyboard events between the window layer and the input layer's hooks.
//
// Invariants: queued[first .. first + count) (modulo the capacity) is oldest first; only the
// head is ever offered to the hook, so events reach it in the order they happened, a release
// always after its press. The head's half second runs from its arrival or from the last time the
// hook took an event (the program made room), whichever is later: a burst behind it arrives
// whole as long as the program keeps reading, however slowly it works through it. A queue that
// fills up hands its head up at once rather than lose the newest event. Scroll Lock presses are
// counted as they are handed up (not when they happen), so the lock state the timer thread derives
// from the count never runs ahead of the key events.
#include "runtime/platform/window_keys.h"

#include <atomic>

namespace {

struct queued_event {
    window_key_event event;
    int64_t arrival_ms;
};

constexpr int queue_capacity = 4096;
queued_event queued[queue_capacity];
int first = 0;
int count = 0;

window_key_hooks hooks{};
int64_t last_taken_ms = 0;

bool scroll_lock_down = false;

bool hand_up(const queued_event& q, int64_t now_ms, bool force) {
    const int64_t waiting_since_ms = q.arrival_ms > last_taken_ms ? q.arrival_ms : last_taken_ms;
    const bool may_wait = !force && now_ms - waiting_since_ms < key_wait_limit_ms;
    if (!hooks.key) return true;
    if (!hooks.key(q.event, may_wait)) return false;
    last_taken_ms = now_ms;
    if (q.event.key == window_key::scroll_lock) {
        if (q.event.press && !scroll_lock_down && !(q.event.modifiers & window_mod_ctrl))
            window_scroll_lock_presses.fetch_add(1);
        scroll_lock_down = q.event.press;
    }
    return true;
}

void pop_head() {
    first = (first + 1) % queue_capacity;
    --count;
}

} // namespace

std::atomic<uint32_t> window_scroll_lock_presses{0};

void window_key_hooks_install(const window_key_hooks& installed) {
    hooks = installed;
}

const window_key_hooks& window_key_hooks_installed() {
    return hooks;
}

void window_keys_push(const window_key_event& event, int64_t now_ms) {
    if (count == queue_capacity) {
        // Far more than any burst: the program has stopped taking keys, so the oldest goes up now.
        hand_up(queued[first], now_ms, true);
        pop_head();
    }
    queued[(first + count) % queue_capacity] = {event, now_ms};
    ++count;
}

int window_keys_deliver(int64_t now_ms) {
    int handed = 0;
    while (count > 0 && hand_up(queued[first], now_ms, false)) {
        pop_head();
        ++handed;
    }
    return handed;
}

int window_keys_waiting() {
    return count;
}

void window_keys_clear() {
    first = 0;
    count = 0;
    last_taken_ms = 0;
    scroll_lock_down = false;
}
