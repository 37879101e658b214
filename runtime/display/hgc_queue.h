// The queue of hardware graphics commands (HGC): drawing and freeing of hardware images that the
// program thread asks for and the renderer carries out on the main thread, which owns the GL
// context.
//
// Commands are records of hgc_list linked in queue order by `next`. Each is stamped with the
// serial of the frame built next, so the renderer draws it with that frame. The program thread
// only appends at the tail and discards commands the renderer has passed; the renderer only reads
// commands, marks them rendered and advances hgc_last_processed and hgc_first_kept. A record is
// filled before the link to it is published (release store of the previous record's `next`).
#pragma once

#include <atomic>
#include <cstdint>

struct handle_list;

constexpr int64_t hgc_draw_rect = 1;
constexpr int64_t hgc_free_request = 2;
constexpr int64_t hgc_free = 3;
constexpr int64_t hgc_triangle_2d = 4;
constexpr int64_t hgc_triangle_3d = 5;
constexpr int64_t hgc_clear_depth = 6;

// What one command does; the part the program thread fills in.
struct hgc_fields {
    int64_t kind;
    int32_t source;      // image drawn from, or freed (free request and free)
    int32_t destination; // 0 the window, -1 the window's second layer, positive an image
    float source_xy[6];  // x1, y1, x2, y2, x3, y3 (a rectangle uses the first four)
    float destination_xyz[9];
    int32_t smooth;
    int32_t cull;  // triangle 3D: 0 none, 1 clockwise, 2 counter-clockwise faces
    int32_t depth; // triangle 3D: 0 off, 1 test and write, 2 test only
    int32_t blend;
};

struct HGC {
    uint64_t serial;           // frame_serial_next when queued
    std::atomic<int32_t> next; // next command in queue order, 0 = last
    hgc_fields command;
    std::atomic<int32_t> rendered;
};

extern handle_list* hgc_list;
extern std::atomic<int32_t> hgc_first;
extern std::atomic<int32_t> hgc_last;
extern std::atomic<int32_t> hgc_last_processed;
extern std::atomic<int32_t> hgc_first_kept;

// Creates hgc_list once (start-up).
void hgc_queue_startup();
// Program thread: appends a command; returns its index.
int32_t queue_hgc(const hgc_fields& fields);
// Program thread: discards commands the renderer has passed, turning free requests into frees.
void collect_hgc();
// The record of an index, or null.
HGC* hgc_get(int32_t index);
