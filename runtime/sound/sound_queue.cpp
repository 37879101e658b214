// The tone queue: a ring of sound_queue_capacity items behind one mutex, with one condition for
// the sound thread (an item waits) and one for the program thread (room, or an item played).
#include "runtime/sound/sound_queue.h"

#include "runtime/core/event_traps.h"
#include "runtime/core/invariant.h"
#include "runtime/platform/threads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Never destroyed: the sound thread may still sleep on them while the process ends (a condition
// variable destroyed at exit with a waiter would hold the exit up for ever).
std::mutex& queue_mutex = *new std::mutex;
std::condition_variable& item_waiting = *new std::condition_variable; // the sound thread sleeps
std::condition_variable& item_played = *new std::condition_variable;  // the program thread waits

sound_item ring[sound_queue_capacity];
int32_t head = 0;  // oldest waiting item
int32_t count = 0; // waiting items, the one playing included
int32_t background_count = 0;
uint64_t queued_serial = 0; // serial of the newest item queued
uint64_t played_serial = 0; // every item up to here has played or was flushed
std::atomic<uint64_t> flush_generation{0};

void (*thread_entry)() = nullptr;
// 0 not started, 1 running, -1 could not start: the program thread then keeps the time itself.
int thread_state = 0;

// The waits of the program thread look at the stop flag this often.
constexpr auto stop_poll = std::chrono::milliseconds(16);

void check_queue() {
    rt_invariant(count >= 0 && count <= sound_queue_capacity);
    rt_invariant(background_count >= 0 && background_count <= count);
    rt_invariant(played_serial <= queued_serial);
    rt_invariant(queued_serial - played_serial == uint64_t(count));
}

// Without a sound thread the program thread waits out the item itself, so timing stays the same.
void wait_out(const sound_item& item) {
    const int64_t samples = item.tone_samples + item.gap_samples;
    int64_t ms = samples * 1000 / sound_rate;
    while (ms > 0 && !stop_requested()) {
        const int64_t step = ms > 16 ? 16 : ms;
        sleep_ms(uint32_t(step));
        ms -= step;
    }
}

} // namespace

void sound_set_thread_entry(void (*entry)()) {
    thread_entry = entry;
}

uint64_t sound_enqueue(const sound_item& item) {
    std::unique_lock<std::mutex> lock(queue_mutex);
    if (thread_state == 0 && thread_entry)
        thread_state = start_thread("sound", thread_entry) ? 1 : -1;
    if (thread_state != 1) {
        lock.unlock();
        wait_out(item);
        return 0;
    }
    while (count >= sound_queue_capacity) {
        if (stop_requested()) return 0;
        item_played.wait_for(lock, stop_poll);
    }
    ring[(head + count) % sound_queue_capacity] = item;
    ++count;
    if (item.background) ++background_count;
    const uint64_t serial = ++queued_serial;
    check_queue();
    lock.unlock();
    item_waiting.notify_one();
    return serial;
}

bool sound_wait_played(uint64_t serial) {
    std::unique_lock<std::mutex> lock(queue_mutex);
    while (played_serial < serial) {
        if (stop_requested()) return false;
        item_played.wait_for(lock, stop_poll);
    }
    return true;
}

void sound_flush() {
    {
        std::lock_guard<std::mutex> lock(queue_mutex);
        head = 0;
        count = 0;
        background_count = 0;
        played_serial = queued_serial;
        flush_generation.fetch_add(1);
        check_queue();
    }
    item_played.notify_all();
}

int32_t sound_background_count() {
    std::lock_guard<std::mutex> lock(queue_mutex);
    return background_count;
}

uint64_t sound_last_serial() {
    std::lock_guard<std::mutex> lock(queue_mutex);
    return queued_serial;
}

void sound_take(sound_item& item, uint64_t& serial, uint64_t& generation) {
    std::unique_lock<std::mutex> lock(queue_mutex);
    // Asleep until an item is queued: no polling while nothing plays.
    item_waiting.wait(lock, [] { return count > 0; });
    item = ring[head];
    serial = played_serial + 1;
    generation = flush_generation.load();
}

uint64_t sound_flush_generation() {
    return flush_generation.load();
}

void sound_item_played(uint64_t serial, uint64_t generation) {
    int32_t fell_from = 0;
    {
        std::lock_guard<std::mutex> lock(queue_mutex);
        if (generation != flush_generation.load() || serial != played_serial + 1) return;
        const bool background = ring[head].background;
        head = (head + 1) % sound_queue_capacity;
        --count;
        played_serial = serial;
        if (background) fell_from = background_count--;
        check_queue();
    }
    item_played.notify_all();
    if (fell_from > 0) play_trap_queue_fell(fell_from);
}
