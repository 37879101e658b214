// The queue of tones between the program thread, which fills it, and the sound thread, which
// plays it.
//
// An item is a tone (or silence) followed by a gap of silence; every item gets a serial, one more
// than the last, and items play in serial order. At most sound_queue_capacity items wait at once:
// the program thread waits for room, so background music runs at most that far ahead. Foreground
// statements queue their items the same way and then wait until the last of them has played.
//
// Invariants (under the queue's mutex): 0 <= count <= capacity; played serial <= queued serial;
// the background count is the number of waiting items marked background. A flush empties the
// queue at once and counts every queued item as played; the sound thread learns of it through the
// flush generation and drops the item it was playing.
#pragma once

#include <cstdint>

constexpr uint32_t sound_rate = 44100;
// The sound thread's unit of work: 10 ms of samples.
constexpr uint32_t sound_chunk = 441;
constexpr int32_t sound_queue_capacity = 32;

struct sound_item {
    double frequency;     // Hz; 0 is silence
    int64_t tone_samples; // samples of tone, then
    int64_t gap_samples;  // samples of silence
    bool background;      // counts for PLAY(n) and the PLAY event
};

// Program thread. Queues an item, waiting while the queue is full, and starts the sound thread on
// first use. Returns the item's serial, or 0 when the process is stopping (nothing queued).
uint64_t sound_enqueue(const sound_item& item);
// Waits until every item up to serial has played. False when the process is stopping first.
bool sound_wait_played(uint64_t serial);
// Stops what plays and empties the queue.
void sound_flush();
// Background items queued and not yet played (PLAY(n)).
int32_t sound_background_count();
// Serial of the newest item queued.
uint64_t sound_last_serial();

// Sound thread. Sleeps until an item waits, then gives a copy of the oldest with its serial and
// the flush generation at the time of taking it.
void sound_take(sound_item& item, uint64_t& serial, uint64_t& generation);
// The flush generation now; it differs from a taken item's when a flush dropped that item.
uint64_t sound_flush_generation();
// The taken item has played: it leaves the queue (unless a flush already took it out).
void sound_item_played(uint64_t serial, uint64_t generation);

// Installed by the sound thread's owner: runs the thread's loop. Set before the first item.
void sound_set_thread_entry(void (*entry)());
