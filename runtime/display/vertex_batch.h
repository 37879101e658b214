// The vertex batch: textured triangles collected between state changes and drawn with one call.
//
// 2D vertices are integers (two values each), 3D vertices floats (three values each); both are
// kept as 32-bit words in one array. Every texture coordinate pair is two floats, so a batch is
// 2D exactly when it holds as many vertex values as coordinates. The state cache flushes before
// any change, so a batch never mixes the two kinds. Main thread only.
#pragma once

#include <cstdint>

struct vertex_batch {
    int32_t* values; // 2D: int32 x, y; 3D: float bits x, y, z
    float* coordinates;
    int32_t value_count;
    int32_t value_capacity;
    int32_t coordinate_count;
    int32_t coordinate_capacity;
};
extern vertex_batch batch;

// Makes room for the given numbers of values and coordinates (out of memory is critical).
void batch_reserve(int32_t values_needed, int32_t coordinates_needed);
// Appends one vertex; batch_reserve must have made room.
void batch_add_2d(int32_t x, int32_t y, float s, float t);
void batch_add_3d(float x, float y, float z, float s, float t);
