// PulseAudio's simple API, loaded with dlopen so that neither the library nor a running server is
// needed to start. The handful of entry points are looked up once, on the thread that opens.
#include "runtime/platform/audio_output.h"

#include <dlfcn.h>
#include <pulse/simple.h>

namespace {

using new_fn = decltype(&pa_simple_new);
using write_fn = decltype(&pa_simple_write);
using free_fn = decltype(&pa_simple_free);

write_fn simple_write = nullptr;
free_fn simple_free = nullptr;
pa_simple* stream = nullptr;

} // namespace

bool audio_device_open(uint32_t rate, uint32_t chunk_samples) {
    if (stream) return true;
    void* library = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    auto simple_new = reinterpret_cast<new_fn>(dlsym(library, "pa_simple_new"));
    simple_write = reinterpret_cast<write_fn>(dlsym(library, "pa_simple_write"));
    simple_free = reinterpret_cast<free_fn>(dlsym(library, "pa_simple_free"));
    if (!simple_new || !simple_write || !simple_free) return false;
    pa_sample_spec sample_format{};
    sample_format.format = PA_SAMPLE_S16LE;
    sample_format.rate = rate;
    sample_format.channels = 1;
    // The server's default buffer is about two seconds: a note would start that late. Two chunks
    // of target length and one chunk before playback starts keep the delay near 20 ms.
    const uint32_t chunk_bytes = chunk_samples * 2;
    pa_buffer_attr attributes{};
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = chunk_bytes * 2;
    attributes.prebuf = chunk_bytes;
    attributes.minreq = uint32_t(-1);
    attributes.fragsize = uint32_t(-1);
    int error = 0;
    stream = simple_new(nullptr, "BASIC program", PA_STREAM_PLAYBACK, nullptr, "sound",
                        &sample_format, nullptr, &attributes, &error);
    return stream != nullptr;
}

bool audio_device_write(const int16_t* samples, size_t count) {
    if (!stream) return false;
    int error = 0;
    if (simple_write(stream, samples, count * sizeof(int16_t), &error) == 0) return true;
    simple_free(stream);
    stream = nullptr;
    return false;
}
