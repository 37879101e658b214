// Alpha-blending tables for 32-bit images.
//
// blend_table[a][s][d] is the 8-bit result of drawing component s with alpha a over component d;
// alpha_table[a][b] the alpha of a pixel of alpha b after drawing alpha a over it. Both are built
// together, once, by build_blend_tables (the first time a 32-bit image is made) and never change
// afterwards. Every entry is the single-precision formula rounded to nearest, ties to even; the
// same formulas are exposed as blend_component/blend_alpha so a caller never depends on the
// tables being present (if their 16 MB could not be had, blending computes the entry directly).
// Program thread only.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t blend_table_bytes = size_t(256) * 256 * 256;
constexpr size_t alpha_table_bytes = size_t(256) * 256;

// Null until build_blend_tables succeeds.
extern uint8_t* blend_table;
extern uint8_t* alpha_table;

// Builds both tables if they do not exist yet; returns true when they are present afterwards.
bool build_blend_tables();

// The entry formulas: nearest integer (ties to even) of f*s + (1-f)*d with f = a/255, and of
// (1 - (1 - a/255) * (1 - b/255)) * 255, each evaluated in single precision.
uint8_t blend_component(uint32_t alpha, uint32_t source, uint32_t destination);
uint8_t blend_alpha(uint32_t alpha_a, uint32_t alpha_b);

// Table lookups that fall back to the formulas while the tables are absent.
inline uint8_t blend_lookup(uint32_t alpha, uint32_t source, uint32_t destination) {
    if (blend_table)
        return blend_table[(size_t(alpha) << 16) | (size_t(source) << 8) | size_t(destination)];
    return blend_component(alpha, source, destination);
}
inline uint8_t alpha_lookup(uint32_t alpha_a, uint32_t alpha_b) {
    if (alpha_table) return alpha_table[(size_t(alpha_a) << 8) | size_t(alpha_b)];
    return blend_alpha(alpha_a, alpha_b);
}
