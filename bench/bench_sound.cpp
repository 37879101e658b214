// Sound: the time from a SOUND statement to its first chunk of samples reaching the output (the
// audio device when there is one; here, with none, the paced silent output at the same point),
// and the process's CPU time while background music plays and while the sound thread rests.
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/process/startup.h"
#include "runtime/sound/sound_statements.h"
#include "runtime/sound/sound_thread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double cpu_seconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
}

void prepare() {
    runtime_prepare_headless();
    pending_error.store(0);
    event_pending.store(0);
}

void play(const std::string& commands) {
    play_statement(str_from_text(commands.data(), int32_t(commands.size())));
}

// SOUND in the background, then the wait until its first chunk is handed on; SOUND with no
// duration empties the queue again, so every SOUND starts a rested sound thread.
void sound_to_first_sample(benchmark::State& state) {
    prepare();
    play("MB");
    std::vector<double> us;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25)); // past the last chunk: at rest
        const int64_t start = now_ns();
        sound_statement(440, 1);
        while (sound_first_chunk_ns.load() < start) {
        }
        const double seconds = double(sound_first_chunk_ns.load() - start) * 1e-9;
        state.SetIterationTime(seconds);
        us.push_back(seconds * 1e6);
        sound_statement(440, 0);
    }
    // The mean follows the machine's load (a wake-up waits for a free core); the median and the
    // fastest show the path itself.
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["min_us"] = us.front();
}
BENCHMARK(sound_to_first_sample)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// CPU time of the whole process over one second, as a share of one core: while a background tune
// plays (the program thread sleeps), and while nothing plays.
void cpu_while_playing_and_silent(benchmark::State& state) {
    prepare();
    play("MB");
    const bool playing = state.range(0) != 0;
    for (auto _ : state) {
        if (playing) play("T120 L16 O3 CDEFGAB>C<BAGFEDC CDEFGAB>C<BAGFEDC"); // 2 s of notes
        const double before = cpu_seconds();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        state.counters["cpu_share"] = (cpu_seconds() - before) / 1.0;
        sound_statement(440, 0);
    }
}
BENCHMARK(cpu_while_playing_and_silent)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
