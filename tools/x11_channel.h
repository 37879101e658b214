// One colour channel of an X pixel as 0-255, for the tools that read windows back from their
// pixels (any visual's masks: 8 bits a channel or fewer).
#pragma once

inline unsigned x11_channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long max = mask >> shift;
    return unsigned(((pixel & mask) >> shift) * 255 / max);
}
