// The vertex batch and its flush.
//
// Invariants: counts never exceed capacities; the arrays only grow (capacity x 2 + need), so a
// steady drawing load stops allocating after the first frames.
#include "runtime/display/vertex_batch.h"

#include <GL/glew.h>

#include <bit>
#include <cstdlib>

#include "runtime/core/errors.h"
#include "runtime/display/hardware_image.h"

// Starts with null arrays and zero capacities. The first batch_reserve allocates them, since
// realloc of a null pointer acts as malloc.
vertex_batch batch = {nullptr, nullptr, 0, 0, 0, 0};

namespace {

template <typename T> void grow(T** array, int32_t* capacity, int32_t count, int32_t need) {
    if (count + need <= *capacity) return;
    // Doubling the capacity and adding the need always fits the request. For example, capacity 6,
    // count 4 and need 6 give 18, with room for the 10 values.
    const int32_t new_capacity = *capacity * 2 + need;
    auto* grown = static_cast<T*>(std::realloc(*array, size_t(new_capacity) * sizeof(T)));
    if (!grown) raise_error(critical_out_of_memory);
    *array = grown;
    *capacity = new_capacity;
}

} // namespace

void batch_reserve(int32_t values_needed, int32_t coordinates_needed) {
    grow(&batch.values, &batch.value_capacity, batch.value_count, values_needed);
    grow(&batch.coordinates, &batch.coordinate_capacity, batch.coordinate_count,
         coordinates_needed);
}

void batch_add_2d(int32_t x, int32_t y, float s, float t) {
    batch.values[batch.value_count++] = x;
    batch.values[batch.value_count++] = y;
    batch.coordinates[batch.coordinate_count++] = s;
    batch.coordinates[batch.coordinate_count++] = t;
}

void batch_add_3d(float x, float y, float z, float s, float t) {
    // The float's bits go into the int array unchanged, and flush_batch hands the same words to GL
    // as GL_FLOAT.
    batch.values[batch.value_count++] = std::bit_cast<int32_t>(x);
    batch.values[batch.value_count++] = std::bit_cast<int32_t>(y);
    batch.values[batch.value_count++] = std::bit_cast<int32_t>(z);
    batch.coordinates[batch.coordinate_count++] = s;
    batch.coordinates[batch.coordinate_count++] = t;
}

void flush_batch() {
    if (batch.value_count == 0) return;
    // Equal counts mean two values per coordinate pair, so the batch is 2D. A 3D batch adds three
    // values for every two coordinates.
    if (batch.value_count == batch.coordinate_count) {
        // A stride of 8 is two 4-byte words per vertex; the 3D branch uses 12 for three.
        glVertexPointer(2, GL_INT, 8, batch.values);
        glTexCoordPointer(2, GL_FLOAT, 8, batch.coordinates);
        glDrawArrays(GL_TRIANGLES, 0, batch.value_count / 2);
    } else {
        glVertexPointer(3, GL_FLOAT, 12, batch.values);
        glTexCoordPointer(2, GL_FLOAT, 8, batch.coordinates);
        glDrawArrays(GL_TRIANGLES, 0, batch.value_count / 3);
    }
    // Only the counts reset, so the arrays and their capacities are reused by the next batch.
    batch.value_count = 0;
    batch.coordinate_count = 0;
}
