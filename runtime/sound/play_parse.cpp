// PLAY's command reader. It keeps the X stack and the low-area reference checks of DRAW's reader;
// its numbers are its own: whole numbers only, since a "." after a number is a dot that lengthens
// the note.
#include "runtime/sound/play_parse.h"

#include "runtime/graphics/draw_reader.h"
#include "runtime/graphics/draw_reference.h"

#include <cmath>

namespace {

constexpr int32_t illegal = 5;
constexpr int32_t overflow = 6;

struct number {
    double value;
    bool none; // no digit and no reference
    bool error;
};

bool is_blank(uint8_t c) {
    return c == ' ' || c == '\t';
}

uint8_t upper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c;
}

// A whole number after a command: blanks are skipped, one sign may lead, "=" and a three-byte
// reference give a variable's value. Digits beyond any valid value saturate instead of growing.
number read_number(draw_reader& r) {
    reader_skip_blanks(r);
    double sign = 1.0;
    bool signed_number = false;
    if (!reader_at_end(r) && (reader_peek(r) == '+' || reader_peek(r) == '-')) {
        if (reader_peek(r) == '-') sign = -1.0;
        signed_number = true;
        r.current.position++;
        reader_skip_blanks(r);
    }
    if (!reader_at_end(r) && reader_peek(r) == '=') {
        if (signed_number || reader_left(r) < 4) return number{0, false, true};
        const uint8_t* at = r.current.bytes + r.current.position + 1;
        double value = 0;
        if (!low_area_number(at[0], uint32_t(at[1]) | (uint32_t(at[2]) << 8), value))
            return number{0, false, true};
        r.current.position += 4;
        return number{value, false, false};
    }
    double value = 0;
    bool digits = false;
    while (!reader_at_end(r)) {
        const uint8_t c = reader_peek(r);
        if (c >= '0' && c <= '9') {
            if (value < 1e9) value = value * 10 + (c - '0');
            digits = true;
        } else if (!is_blank(c)) {
            break;
        }
        r.current.position++;
    }
    if (!digits) return number{0, !signed_number, signed_number};
    return number{value * sign, false, false};
}

// A number that must be given and lie in [low, high]; fractions from a reference round to the
// nearest, halves to even. Anything else (NaN too) is false.
bool read_in_range(draw_reader& r, int32_t low, int32_t high, int32_t& out) {
    const number n = read_number(r);
    if (n.none || n.error) return false;
    const double v = std::nearbyint(n.value);
    if (!(v >= low && v <= high)) return false;
    out = int32_t(v);
    return true;
}

// The same, but a missing number keeps fallback.
bool read_optional(draw_reader& r, int32_t low, int32_t high, int32_t fallback, int32_t& out) {
    const int32_t start = r.current.position;
    const number n = read_number(r);
    if (n.none) {
        r.current.position = start;
        out = fallback;
        return true;
    }
    if (n.error) return false;
    const double v = std::nearbyint(n.value);
    if (!(v >= low && v <= high)) return false;
    out = int32_t(v);
    return true;
}

// Each dot makes the note half as long again.
double read_dots(draw_reader& r, double seconds) {
    while (!reader_at_end(r) && reader_peek(r) == '.') {
        r.current.position++;
        seconds = std::fmin(seconds * 1.5, max_note_seconds);
    }
    return seconds;
}

double note_seconds(const play_settings& s, int32_t length) {
    return 60.0 / s.tempo * 4.0 / length;
}

int64_t to_samples(double seconds) {
    return int64_t(std::llround(seconds * sound_rate));
}

sound_item note_item(const play_settings& s, double frequency, double seconds) {
    const int64_t total = to_samples(seconds);
    double part = 7.0 / 8.0;
    if (s.style == articulation::legato) part = 1.0;
    if (s.style == articulation::staccato) part = 3.0 / 4.0;
    const int64_t tone = to_samples(seconds * part);
    return sound_item{frequency, tone, total - tone, s.background};
}

sound_item rest_item(const play_settings& s, double seconds) {
    return sound_item{0.0, 0, to_samples(seconds), s.background};
}

// Semitones of the letters A to G above C.
constexpr int32_t letter_steps[7] = {9, 11, 0, 2, 4, 5, 7};

} // namespace

double note_frequency(int32_t n) {
    return 440.0 * std::pow(2.0, (n - 34) / 12.0);
}

int32_t play_parse(const uint8_t* bytes, int32_t length, play_settings& s, play_sink sink,
                   void* context) {
    draw_reader r{};
    reader_start(r, bytes, length);
    for (;;) {
        if (reader_at_end(r)) {
            if (!reader_resume(r)) return 0;
            continue;
        }
        const uint8_t c = upper(reader_peek(r));
        r.current.position++;
        if (is_blank(c) || c == ';') continue;
        if (c >= 'A' && c <= 'G') {
            int32_t step = letter_steps[c - 'A'];
            if (!reader_at_end(r)) {
                const uint8_t a = reader_peek(r);
                if (a == '#' || a == '+') {
                    ++step;
                    r.current.position++;
                } else if (a == '-') {
                    --step;
                    r.current.position++;
                }
            }
            // No note lies outside its octave: C- and B+ are refused.
            if (step < 0 || step > 11) return illegal;
            // A length of 0 is the current one, as no length is.
            int32_t len = 0;
            if (!read_optional(r, 0, 64, s.length, len)) return illegal;
            if (len == 0) len = s.length;
            const double seconds = read_dots(r, note_seconds(s, len));
            if (!sink(context, note_item(s, note_frequency(s.octave * 12 + step + 1), seconds)))
                return 0;
        } else if (c == 'N') {
            int32_t n = 0;
            if (!read_in_range(r, 0, 84, n)) return illegal;
            const double seconds = read_dots(r, note_seconds(s, s.length));
            const sound_item item =
                n == 0 ? rest_item(s, seconds) : note_item(s, note_frequency(n), seconds);
            if (!sink(context, item)) return 0;
        } else if (c == 'P') {
            // P0 is a pause of no length: nothing is queued.
            int32_t n = 0;
            if (!read_in_range(r, 0, 64, n)) return illegal;
            const double seconds = read_dots(r, n == 0 ? 0.0 : note_seconds(s, n));
            if (n != 0 && !sink(context, rest_item(s, seconds))) return 0;
        } else if (c == 'O') {
            if (!read_in_range(r, 0, 6, s.octave)) return illegal;
        } else if (c == 'L') {
            if (!read_in_range(r, 1, 64, s.length)) return illegal;
        } else if (c == 'T') {
            if (!read_in_range(r, 32, 255, s.tempo)) return illegal;
        } else if (c == '>') {
            if (s.octave < 6) ++s.octave;
        } else if (c == '<') {
            if (s.octave > 0) --s.octave;
        } else if (c == 'M') {
            if (reader_at_end(r)) return illegal;
            const uint8_t m = upper(reader_peek(r));
            r.current.position++;
            if (m == 'F')
                s.background = false;
            else if (m == 'B')
                s.background = true;
            else if (m == 'N')
                s.style = articulation::normal;
            else if (m == 'L')
                s.style = articulation::legato;
            else if (m == 'S')
                s.style = articulation::staccato;
            else
                return illegal;
        } else if (c == 'X') {
            if (reader_left(r) < 3 || reader_peek(r) != ref_string) return illegal;
            const uint8_t* at = r.current.bytes + r.current.position;
            const uint8_t* text = nullptr;
            int32_t text_length = 0;
            if (!low_area_string(uint32_t(at[1]) | (uint32_t(at[2]) << 8), text, text_length))
                return illegal;
            r.current.position += 3;
            if (!reader_enter(r, text, text_length)) return overflow;
        } else {
            return illegal;
        }
    }
}
