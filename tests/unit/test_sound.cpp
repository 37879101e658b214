// Sound: what BEEP, SOUND, PLAY and CHR$(7) put out, read back from the capture file and measured
// (tone lengths by runs of samples, frequencies by the rising edges of the square wave), the
// holding of foreground music, the background queue with PLAY(n) and the PLAY event, and every
// error of a bad statement or string.
#include "runtime/core/errors.h"
#include "runtime/core/event_traps.h"
#include "runtime/core/rt_string.h"
#include "runtime/graphics/draw_reference.h"
#include "runtime/screen/image.h"
#include "runtime/screen/text_output.h"
#include "runtime/sound/play_parse.h"
#include "runtime/sound/sound_capture.h"
#include "runtime/sound/sound_queue.h"
#include "runtime/sound/sound_statements.h"
#include "test_screen_fixture.h"
#include "test_take_error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr double rate = sound_rate;

// A stretch of tone: where it starts, how many samples, and its frequency.
struct tone {
    int64_t start;
    int64_t length;
    double frequency;
};

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The samples of a capture file, after checking that its header describes it exactly.
std::vector<int16_t> wav_samples(const std::string& path) {
    const std::vector<uint8_t> bytes = file_bytes(path);
    EXPECT_GE(bytes.size(), wav_header_size);
    if (bytes.size() < wav_header_size) return {};
    uint8_t expected[wav_header_size];
    wav_header(expected, uint32_t(bytes.size() - wav_header_size));
    EXPECT_EQ(std::memcmp(bytes.data(), expected, wav_header_size), 0) << "header of " << path;
    std::vector<int16_t> samples((bytes.size() - wav_header_size) / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            int16_t(bytes[wav_header_size + 2 * i] | (bytes[wav_header_size + 2 * i + 1] << 8));
    return samples;
}

// Runs of non-zero samples, each with the frequency of its rising edges.
std::vector<tone> tones(const std::vector<int16_t>& s) {
    std::vector<tone> out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == 0) {
            ++i;
            continue;
        }
        const size_t start = i;
        int64_t first_rise = -1, last_rise = -1, rises = 0;
        while (i < s.size() && s[i] != 0) {
            if (i > start && s[i] > 0 && s[i - 1] < 0) {
                if (first_rise < 0) first_rise = int64_t(i);
                last_rise = int64_t(i);
                ++rises;
            }
            ++i;
        }
        const double frequency =
            rises >= 2 ? double(rises - 1) * rate / double(last_rise - first_rise) : 0.0;
        out.push_back(tone{int64_t(start), int64_t(i - start), frequency});
    }
    return out;
}

int64_t samples_of(double seconds) {
    return std::llround(seconds * rate);
}

double elapsed_s(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int handler_runs = 0;
int32_t count_at_handler = -1;
std::string refill;
void play_handler() {
    ++handler_runs;
    count_at_handler = play_function(0);
    if (!refill.empty()) play_statement(str_from_text(refill.data(), int32_t(refill.size())));
}
const event_handler handlers[] = {play_handler};

class Sound : public testing::Test {
  protected:
    std::string path;

    void SetUp() override {
        fresh_startup_screen();
        path = testing::TempDir() + "sound_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
        ASSERT_TRUE(sound_capture_open(path.c_str()));
        play("MF MN T120 L4 O4");
        handler_runs = 0;
        count_at_handler = -1;
        refill.clear();
    }
    void TearDown() override {
        sound_statement(37, 0);
        take_error();
        play_off();
        on_play_gosub(1, 0);
        take_error();
        program_handlers = nullptr;
        program_handler_count = 0;
        sound_capture_open(nullptr);
        if (!getenv("SOUND_TEST_KEEP")) unlink(path.c_str());
    }
    static void play(const std::string& commands) {
        play_statement(str_from_text(commands.data(), int32_t(commands.size())));
    }
    std::vector<tone> heard() { return tones(wav_samples(path)); }
    // A permanent low-area string holding bytes; its descriptor's and bytes' offsets.
    static rt_str* low_string(const std::string& bytes) {
        rt_str* s = str_new_low(uint32_t(bytes.size()), false);
        std::memcpy(s->data, bytes.data(), bytes.size());
        return s;
    }
    static std::string ref(uint8_t type, uint32_t offset) {
        return std::string{char(type), char(offset & 0xFF), char((offset >> 8) & 0xFF)};
    }
    static std::string string_ref(const std::string& text) {
        return ref(ref_string, low_string(text)->low_desc_offset);
    }
    template <class T> static std::string number_ref(uint8_t type, T value) {
        std::string bytes(sizeof value, '\0');
        std::memcpy(bytes.data(), &value, sizeof value);
        return ref(type, uint32_t(low_string(bytes)->data - low_area));
    }
};

TEST_F(Sound, sound_plays_its_frequency_for_its_ticks) {
    struct {
        double frequency, ticks;
    } cases[] = {{37, 4}, {440, 2}, {1000, 1.5}, {2500.5, 1}, {12000, 1}};
    for (const auto& c : cases) {
        sound_statement(c.frequency, c.ticks);
        ASSERT_EQ(take_error(), 0);
        sound_statement(32767, 1); // inaudible: a silent tick between the tones
    }
    const std::vector<tone> t = heard();
    ASSERT_EQ(t.size(), std::size(cases));
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_NEAR(t[i].frequency, cases[i].frequency, cases[i].frequency * 0.002) << i;
        EXPECT_NEAR(double(t[i].length), double(samples_of(cases[i].ticks / 18.2)), 1.0) << i;
        if (i > 0) {
            EXPECT_NEAR(double(t[i].start - t[i - 1].start - t[i - 1].length),
                        double(samples_of(1 / 18.2)), 1.0);
        }
    }
}

TEST_F(Sound, notes_in_every_octave_have_their_frequencies) {
    // A of octave 2 is 440 Hz; the notes run from the C of 65.4 Hz to the B of 7902 Hz.
    play("T255 L16 O0 C4 O2 A O3 C E- D# O4 A > B < < F+ G- O6 B L4 N1 L16 N84 O5 C#");
    ASSERT_EQ(take_error(), 0);
    const double expected[] = {65.406,  440.0,   523.251, 622.254, 622.254, 1760.0, 3951.07,
                               739.989, 739.989, 7902.13, 65.406,  7902.13, 2217.46};
    const std::vector<tone> t = heard();
    ASSERT_EQ(t.size(), std::size(expected));
    for (size_t i = 0; i < t.size(); ++i)
        EXPECT_NEAR(t[i].frequency, expected[i], expected[i] * 0.003) << i;
}

TEST_F(Sound, lengths_tempo_dots_and_pauses) {
    // T240: a quarter note is 0.25 s. Normal notes sound for 7/8 of their time.
    // C0 is a note of the current length, P0 no pause at all.
    play("T240 L8 C C. C.. P8 C4 N0 C16 L2 P4. C P0. L8 C0");
    ASSERT_EQ(take_error(), 0);
    const double eighth = 0.125;
    const double times[] = {eighth, eighth * 1.5, eighth * 2.25, eighth, 0.25,
                            eighth, 0.0625,       0.375,         0.5,    eighth};
    const bool sounds[] = {true, true, true, false, true, false, true, false, true, true};
    std::vector<double> starts;
    double at = 0;
    for (size_t i = 0; i < std::size(times); ++i) {
        if (sounds[i]) starts.push_back(at);
        at += times[i];
    }
    const std::vector<tone> t = heard();
    ASSERT_EQ(t.size(), starts.size());
    size_t k = 0;
    for (size_t i = 0; i < std::size(times); ++i) {
        if (!sounds[i]) continue;
        EXPECT_NEAR(double(t[k].start - t[0].start), double(samples_of(starts[k])), 2.0) << i;
        EXPECT_NEAR(double(t[k].length), double(samples_of(times[i] * 7 / 8)), 2.0) << i;
        ++k;
    }
}

TEST_F(Sound, articulation_normal_legato_staccato) {
    play("T240 L8 MN C MS C ML C C MN P8");
    ASSERT_EQ(take_error(), 0);
    const std::vector<tone> t = heard();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_NEAR(double(t[0].length), double(samples_of(0.125 * 7 / 8)), 2.0);
    EXPECT_NEAR(double(t[1].length), double(samples_of(0.125 * 3 / 4)), 2.0);
    // Legato notes run into each other with no gap.
    EXPECT_NEAR(double(t[2].length), double(samples_of(0.25)), 2.0);
    EXPECT_NEAR(double(t[1].start), double(samples_of(0.125)), 2.0);
}

TEST_F(Sound, foreground_holds_the_program_and_background_runs_on) {
    auto start = std::chrono::steady_clock::now();
    play("T240 L8 CDEF"); // 0.5 s
    ASSERT_EQ(take_error(), 0);
    EXPECT_GE(elapsed_s(start), 0.49);
    EXPECT_EQ(play_function(0), 0);

    start = std::chrono::steady_clock::now();
    play("MB T60 L4 CDEF"); // 4 s in the background
    const double returned = elapsed_s(start);
    const int32_t waiting = play_function(0);
    EXPECT_LT(returned, 1.0);
    EXPECT_GE(waiting, 3);
    EXPECT_LE(waiting, 4);
    // SOUND follows the music mode, and SOUND with no duration silences everything at once.
    sound_statement(440, 18.2);
    EXPECT_LT(elapsed_s(start), 1.0);
    sound_statement(37, 0);
    EXPECT_EQ(play_function(0), 0);
    const size_t after_stop = wav_samples(path).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(wav_samples(path).size(), after_stop + sound_chunk);

    // More than the queue holds: the statement returns once the rest fits.
    start = std::chrono::steady_clock::now();
    play("T255 L64 " + std::string(40, 'C')); // each note 14.7 ms
    EXPECT_GE(elapsed_s(start), 7 * (60.0 / 255 / 16));
    EXPECT_LE(play_function(0), sound_queue_capacity);
    play("MF P64");
    EXPECT_EQ(play_function(0), 0);
}

// The program's statement checks while it waits, as translated statements make them.
void run_statements_for(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    while (elapsed_s(start) < seconds) {
        if (event_pending.load() != 0) statement_event_check(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST_F(Sound, play_event_fires_when_the_queue_falls_below_its_threshold) {
    program_handlers = handlers;
    program_handler_count = 1;
    on_play_gosub(2, 1);
    play_on();
    play("MB T255 L32 CDEFG"); // 29 ms a note
    run_statements_for(0.3);
    EXPECT_EQ(handler_runs, 1);
    EXPECT_LE(count_at_handler, 1);
    EXPECT_EQ(play_function(0), 0);

    // Stopped: the event is kept and runs at PLAY ON. Off: it is forgotten.
    play_stop();
    play("MB T255 L32 CDE");
    run_statements_for(0.2);
    EXPECT_EQ(handler_runs, 1);
    play_on();
    run_statements_for(0.01);
    EXPECT_EQ(handler_runs, 2);
    play_off();
    play("MB T255 L32 CDE");
    run_statements_for(0.2);
    play_on();
    run_statements_for(0.01);
    EXPECT_EQ(handler_runs, 2);

    // A handler that queues more keeps the music going: it runs again each time.
    handler_runs = 0;
    refill = "MB T255 L32 CD";
    play("MB T255 L32 CDE");
    run_statements_for(0.4);
    EXPECT_GE(handler_runs, 3);
    refill.clear();
    run_statements_for(0.15);
}

TEST_F(Sound, beep_and_chr7_sound_800_hz_for_a_quarter_second) {
    const auto start = std::chrono::steady_clock::now();
    beep_statement();
    EXPECT_GE(elapsed_s(start), 0.24);
    img_rec* page = write_image();
    const int32_t x = page->cursor_x, y = page->cursor_y;
    sound_statement(32767, 1); // silent ticks keep the three beeps apart
    print_string(str_from_text("\a", 1), 0);
    sound_statement(32767, 1);
    EXPECT_EQ(page->cursor_x, x);
    EXPECT_EQ(page->cursor_y, y);
    // Heard whole even while background music is set.
    play("MB");
    beep_statement();
    const std::vector<tone> t = heard();
    ASSERT_EQ(t.size(), 3u);
    for (const tone& b : t) {
        EXPECT_NEAR(b.frequency, 800.0, 1.0);
        EXPECT_EQ(b.length, samples_of(0.25));
    }
    EXPECT_EQ(play_function(0), 0);
}

// With no capture file the output is the audio device, and on a machine without one (the test
// machines have no sound server) the sound is paced all the same, and nothing is said about it.
TEST_F(Sound, without_a_device_the_program_keeps_the_time_silently) {
    sound_capture_open(nullptr);
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    sound_statement(440, 4.55); // a quarter of a second
    play("T240 L8 CD");
    const double elapsed = elapsed_s(start);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(take_error(), 0);
    EXPECT_GE(elapsed, 0.49);
}

TEST_F(Sound, references_give_numbers_and_strings) {
    play("X" + string_ref("O2 A") + "O=" + number_ref(ref_single, 2.0f) +
         "L=" + number_ref(ref_int16, int16_t(16)) + "C");
    ASSERT_EQ(take_error(), 0);
    const std::vector<tone> t = heard();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[0].frequency, 440.0, 1.0);
    EXPECT_NEAR(t[1].frequency, 261.63, 1.0);
    EXPECT_NEAR(double(t[1].length), double(samples_of(0.5 / 4 * 7 / 8)), 2.0);
}

TEST_F(Sound, bad_statements_raise_their_error_and_play_nothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double frequency, duration;
    } sounds[] = {{36.9, 1}, {32767.5, 1},   {nan, 1},  {inf, 1},
                  {440, -1}, {440, 65535.5}, {440, nan}};
    for (const auto& s : sounds) {
        sound_statement(s.frequency, s.duration);
        EXPECT_EQ(take_error(), 5) << s.frequency << ", " << s.duration;
    }
    sound_statement(0, 0); // stops; the frequency does not matter
    EXPECT_EQ(take_error(), 0);

    // Settings before the bad command are not kept either: O2 stays unapplied.
    rt_str* self = low_string("CX...");
    const std::string self_ref = ref(ref_string, self->low_desc_offset);
    std::memcpy(self->data + 2, self_ref.data(), 3);
    const struct {
        std::string commands;
        int32_t error;
    } plays[] = {
        {"", 5},
        {"O7", 5},
        {"O", 5},
        {"N85", 5},
        {"N-1", 5},
        {"N", 5},
        {"L0", 5},
        {"L65", 5},
        {"T31", 5},
        {"T256", 5},
        {"T", 5},
        {"P-1", 5},
        {"P", 5},
        {"C65", 5},
        {"C-", 5},
        {"B+", 5},
        {"C+-", 5},
        {"C,", 5},
        {"Q", 5},
        {"M", 5},
        {"MX", 5},
        {"X", 5},
        {"X\x03\x10", 5},
        {"O2 CDE H", 5},
        {"T99999999999999999999", 5},
        {"X" + ref(2, 0x10), 5},
        {"T=" + number_ref(ref_double, nan), 5},
        {"L=" + number_ref(ref_double, 1e300), 5},
        {"O2 X" + self_ref, 6},
    };
    for (const auto& p : plays) {
        play(p.commands);
        EXPECT_EQ(take_error(), p.error) << p.commands;
    }
    on_play_gosub(0, 1);
    EXPECT_EQ(take_error(), 5);
    on_play_gosub(33, 1);
    EXPECT_EQ(take_error(), 5);
    EXPECT_TRUE(heard().empty());

    // The octave is still 4; and with an error pending, nothing runs.
    play("L64 A");
    raise_error(5);
    play("C");
    sound_statement(440, 1);
    beep_statement();
    take_error();
    const std::vector<tone> t = heard();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0].frequency, 1760.0, 2.0);
}

// Notes too long for any tempo and length are cut to the longest SOUND, however many dots.
TEST(PlayParse, every_note_is_bounded) {
    std::vector<sound_item> items;
    auto keep = [](void* context, const sound_item& item) {
        static_cast<std::vector<sound_item>*>(context)->push_back(item);
        return true;
    };
    play_settings s = default_play_settings;
    const std::string commands =
        "T32 L1 C" + std::string(200, '.') + " P1" + std::string(90, '.') + " MB N84.";
    ASSERT_EQ(play_parse(reinterpret_cast<const uint8_t*>(commands.data()),
                         int32_t(commands.size()), s, keep, &items),
              0);
    ASSERT_EQ(items.size(), 3u);
    const int64_t longest = std::llround(max_note_seconds * sound_rate);
    EXPECT_EQ(items[0].tone_samples + items[0].gap_samples, longest);
    EXPECT_EQ(items[1].gap_samples, longest);
    EXPECT_TRUE(items[2].background);
    EXPECT_TRUE(s.background);
}

TEST(SoundCapture, header_is_little_endian_pcm) {
    uint8_t h[wav_header_size];
    wav_header(h, 0x01020304);
    const uint8_t expected[wav_header_size] = {
        'R', 'I', 'F', 'F', 0x28, 0x03, 0x02, 0x01, 'W', 'A',  'V',  'E',  'f',  'm',  't',
        ' ', 16,  0,   0,   0,    1,    0,    1,    0,   0x44, 0xAC, 0,    0,    0x88, 0x58,
        1,   0,   2,   0,   16,   0,    'd',  'a',  't', 'a',  0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(std::memcmp(h, expected, wav_header_size), 0);
}

} // namespace
