// Alpha-blending tables for 32-bit images.
//
// blend_table[a][s][d] is the 8-bit result of drawing component s with alpha a over component d;
// alpha_table[a][b] the alpha of a pixel of alpha b after drawing alpha a over it. Every entry is
// the single-precision formula rounded to nearest, ties to even; the same formulas are exposed as
// blend_component/blend_alpha.
//
// The first blend that reads them asks for the tables (build_blend_tables) and a thread of their
// own fills them: a program that never blends (start-up's own 32-bit images are opaque or fully
// transparent) never pays for the 16 MB, and one that does is not stalled by them. Until they are
// published, and for good if their memory could not be had, blending computes each entry from the
// formula, which gives the same bytes, so no caller ever waits. The pointers are published once
// with release ordering and never change afterwards; readers take them through
// blend_tables_present (acquire).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t blend_table_bytes = size_t(256) * 256 * 256;
constexpr size_t alpha_table_bytes = size_t(256) * 256;

// Null until the tables are published.
extern uint8_t* blend_table;
extern uint8_t* alpha_table;

// Starts building both tables, once; later calls do nothing. Returns at once.
void build_blend_tables();
// Whether the tables were asked for (building, built, or given up for want of memory).
bool blend_tables_asked();
// Whether the tables are published (acquire: their bytes are then visible to the caller).
bool blend_tables_present();
// Waits until the build asked for has ended; returns whether the tables are present. For tests
// and measurements: the runtime itself never waits for them.
bool blend_tables_wait();

// The entry formulas: nearest integer (ties to even) of f*s + (1-f)*d with f = a/255, and of
// (1 - (1 - a/255) * (1 - b/255)) * 255, each evaluated in single precision.
uint8_t blend_component(uint32_t alpha, uint32_t source, uint32_t destination);
uint8_t blend_alpha(uint32_t alpha_a, uint32_t alpha_b);

// Table lookups that ask for the tables and fall back to the formulas while they are absent.
inline uint8_t blend_lookup(uint32_t alpha, uint32_t source, uint32_t destination) {
    if (blend_tables_present())
        return blend_table[(size_t(alpha) << 16) | (size_t(source) << 8) | size_t(destination)];
    build_blend_tables();
    return blend_component(alpha, source, destination);
}
inline uint8_t alpha_lookup(uint32_t alpha_a, uint32_t alpha_b) {
    if (blend_tables_present()) return alpha_table[(size_t(alpha_a) << 8) | size_t(alpha_b)];
    build_blend_tables();
    return blend_alpha(alpha_a, alpha_b);
}
