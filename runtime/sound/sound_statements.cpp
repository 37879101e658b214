// The sound statements over the tone queue and PLAY's reader.
#include "runtime/sound/sound_statements.h"

#include "runtime/core/errors.h"
#include "runtime/core/event_traps.h"
#include "runtime/core/rt_string.h"
#include "runtime/screen/text_output.h"
#include "runtime/sound/play_parse.h"
#include "runtime/sound/sound_capture.h"
#include "runtime/sound/sound_queue.h"
#include "runtime/sound/sound_thread.h"

#include <cmath>

namespace {

// PLAY's settings, kept between statements; SOUND reads only the background flag from them.
play_settings settings = default_play_settings;

bool error_pending() {
    return pending_error.load() != 0;
}

// Rounds to the nearest sample: 0.25 s × 44100 gives 11025.
int64_t seconds_to_samples(double seconds) {
    return int64_t(std::llround(seconds * sound_rate));
}

// The beep, heard whole whatever music mode is set.
void beep() {
    // Always foreground with no gap, whatever MB set; the wait is skipped when enqueue returned 0
    // because the process is stopping.
    const sound_item item{800.0, seconds_to_samples(0.25), 0, false};
    const uint64_t serial = sound_enqueue(item);
    if (serial) sound_wait_played(serial);
}

// Sink for the checking pass: accepts every item and queues nothing.
bool check_only(void*, const sound_item&) {
    return true;
}

struct queue_pass {
    uint64_t last_foreground; // serial of the last foreground item queued
};

// Returning false when enqueue gives 0 stops the parse; only the newest foreground serial is kept,
// since waiting for it covers the earlier ones.
bool queue_item(void* context, const sound_item& item) {
    const uint64_t serial = sound_enqueue(item);
    if (serial == 0) return false;
    if (!item.background) static_cast<queue_pass*>(context)->last_foreground = serial;
    return true;
}

} // namespace

void sound_startup() {
    sound_set_thread_entry(sound_thread_main);
    sound_capture_startup();
    bell_hook = beep;
}

void beep_statement() {
    if (error_pending()) return;
    beep();
}

void sound_statement(double frequency, double duration) {
    if (error_pending()) return;
    // Written as a negated range test so a NaN duration is rejected too.
    if (!(duration >= 0 && duration <= 65535)) {
        raise_error(error_illegal_function_call);
        return;
    }
    // Checked before the frequency, so a duration of 0 flushes whatever frequency is given.
    if (duration == 0) {
        sound_flush();
        return;
    }
    if (!(frequency >= 37 && frequency <= 32767)) {
        raise_error(error_illegal_function_call);
        return;
    }
    // Ticks to seconds, then samples: 9.1 ticks is 0.5 s, 22050 samples.
    const sound_item item{frequency, seconds_to_samples(duration / ticks_per_second), 0,
                          settings.background};
    const uint64_t serial = sound_enqueue(item);
    if (serial && !item.background) sound_wait_played(serial);
}

void play_statement(const rt_str* commands) {
    if (error_pending()) return;
    const uint8_t* bytes = commands ? commands->data : nullptr;
    // A null string or null data counts as length 0, which is error 5.
    const int32_t length = commands && commands->data ? commands->len : 0;
    if (length <= 0) {
        raise_error(error_illegal_function_call);
        return;
    }
    // First the whole string is read on a copy of the settings, so a bad command anywhere leaves
    // the settings as they were and plays nothing.
    play_settings trial = settings;
    const int32_t error = play_parse(bytes, length, trial, check_only, nullptr);
    if (error != 0) {
        raise_error(error);
        return;
    }
    queue_pass pass{0};
    // Its result is not checked: the first pass accepted the same bytes from the same settings,
    // and this pass stops early only when the process is stopping.
    play_parse(bytes, length, settings, queue_item, &pass);
    // When every item was background, last_foreground stays 0 and nothing waits.
    if (pass.last_foreground) sound_wait_played(pass.last_foreground);
}

int32_t play_function(int32_t) {
    if (error_pending()) return 0;
    return sound_background_count();
}

void on_play_gosub(int32_t threshold, int32_t handler) {
    if (error_pending()) return;
    if (threshold < 1 || threshold > sound_queue_capacity) {
        raise_error(error_illegal_function_call);
        return;
    }
    on_play_trap.threshold.store(threshold);
    on_play_trap.handler.store(handler);
    // Removing the handler also drops an event already remembered.
    if (handler == 0) on_play_trap.pending.store(0);
}

void play_on() {
    if (error_pending()) return;
    on_play_trap.state.store(trap_on);
    // An event remembered while the trap was stopped runs at the next statement check.
    if (on_play_trap.pending.load() != 0) event_pending.store(1);
}

void play_off() {
    if (error_pending()) return;
    on_play_trap.state.store(trap_off);
    // Unlike PLAY STOP, PLAY OFF forgets a remembered event, so a later PLAY ON does not run it.
    on_play_trap.pending.store(0);
}

void play_stop() {
    if (error_pending()) return;
    on_play_trap.state.store(trap_stopped);
}
