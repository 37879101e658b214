// Array storage: DIM, REDIM, ERASE, the bounds functions, the slow path of element checks, and
// the element bytes GET and PUT may touch.
//
// Sizes are computed in 64 bits with overflow checks before anything is allocated; an array
// larger than array_byte_limit is error 7 rather than a request the allocator might refuse by
// ending the process. The scratch element a failed access gets is never freed (growing it keeps
// the old one), so a pointer handed out earlier in the same statement stays valid.
#include "runtime/language/arrays.h"
#include "runtime/core/errors.h"
#include "runtime/language/language_errors.h"
#include "runtime/core/invariant.h"
#include "runtime/core/rt_string.h"
#include "runtime/files/get_put.h"
#include "runtime/graphics/gfx_get_put.h"

#include <cstdlib>
#include <cstring>

// Keeps the array descriptors declared in arrays.h and their heap storage: DIM, REDIM and REDIM
// PRESERVE all go through allocate, which sizes, zero-fills and lays out the storage. ERASE and
// procedure exit go through drop_storage or release_strings, which free each string element before
// the block. Failed element accesses are handed one shared, never-freed scratch block and one
// scratch string. Every public operation except array_release and the index and slot helpers
// returns at once while pending_error is set.
int32_t option_base = 0;

namespace {

// 2^34 bytes, 16 GiB: the largest storage allocate asks for.
constexpr int64_t array_byte_limit = int64_t(1) << 34;

uint8_t* scratch = nullptr;
int32_t scratch_size = 0;
rt_str* scratch_string = nullptr;

void scratch_reserve(int32_t size) {
    // The block only grows; a request of 1 to 64 bytes gets 64.
    if (size <= scratch_size) return;
    const int32_t want = size < 64 ? 64 : size;
    // The old block stays allocated: a pointer to it may still be in use in this statement.
    auto* block = static_cast<uint8_t*>(calloc(size_t(want), 1));
    if (!block) raise_error(critical_out_of_memory_2);
    scratch = block;
    scratch_size = want;
}

int32_t element_size_of(uint8_t kind, int32_t given) {
    switch (kind) {
    case elem_integer:
        return 2;
    case elem_long:
        return 4;
    case elem_single:
        return 4;
    case elem_double:
        return 8;
    case elem_string:
        return int32_t(sizeof(rt_str*));
    default:
        // Fixed strings and records take the declared size; a size of 0 or less becomes 1 byte.
        return given > 0 ? given : 1;
    }
}

// Slots never touched are null and are skipped; each freed slot is reset to null so a second
// release does nothing.
void release_strings(rt_array& a) {
    if (a.kind != elem_string || !a.data) return;
    auto** slots = reinterpret_cast<rt_str**>(a.data);
    for (int64_t k = 0; k < a.count; ++k) {
        if (!slots[k]) continue;
        str_free(slots[k]);
        slots[k] = nullptr;
    }
}

// Bounds, extents and strides are zeroed so the inline fast checks fail on the empty array. dims
// is kept, so a later REDIM must keep the same number of dimensions.
void drop_storage(rt_array& a) {
    release_strings(a);
    free(a.data);
    a.data = nullptr;
    a.count = 0;
    a.bytes = 0;
    for (int k = 0; k < array_max_dims; ++k) {
        a.lower[k] = 0;
        a.upper[k] = 0;
        a.extent[k] = 0;
        a.stride[k] = 0;
    }
}

// Checks the header invariants: data null exactly when count is 0, bytes = count * element_size,
// and extents that match the bounds for k < dims and are 0 beyond.
bool array_consistent(const rt_array& a) {
    if ((a.data == nullptr) != (a.count == 0)) return false;
    if (a.bytes != a.count * a.element_size) return false;
    for (int k = 0; k < array_max_dims; ++k) {
        if (a.count == 0 || k >= a.dims) {
            if (a.extent[k] != 0) return false;
        } else if (a.extent[k] != int64_t(a.upper[k]) - a.lower[k] + 1 || a.extent[k] < 1) {
            return false;
        }
    }
    return true;
}

// Strides make the first subscript fastest. Bounds 0..3 and 1..5 give extents 4 and 5, strides 1
// and 4, and count 20. Then a(2, 3) is index 2 + (3 - 1) * 4 = 10.
void allocate(rt_array& a, int dims, const int32_t* lower, const int32_t* upper) {
    if (dims < 1 || dims > array_max_dims || (a.dims != 0 && a.dims != dims)) {
        raise_error(language_errors::subscript_out_of_range);
        return;
    }
    int64_t count = 1;
    bool too_big = false;
    for (int k = 0; k < dims; ++k) {
        if (lower[k] > upper[k]) {
            raise_error(language_errors::subscript_out_of_range);
            return;
        }
        const int64_t extent = int64_t(upper[k]) - lower[k] + 1;
        // The loop goes on after an overflow, so a reversed bound later on is still error 9, which
        // takes precedence over error 7.
        if (__builtin_mul_overflow(count, extent, &count)) too_big = true;
    }
    int64_t bytes = 0;
    if (too_big || __builtin_mul_overflow(count, int64_t(a.element_size), &bytes) ||
        bytes > array_byte_limit) {
        raise_error(error_out_of_memory);
        return;
    }
    auto* data = static_cast<uint8_t*>(calloc(size_t(bytes), 1));
    if (!data) {
        raise_error(error_out_of_memory);
        return;
    }
    // The descriptor is changed only after calloc succeeds; on any error it keeps count 0 and null
    // data.
    a.data = data;
    a.count = count;
    a.bytes = bytes;
    a.dims = uint8_t(dims);
    int64_t stride = 1;
    for (int k = 0; k < dims; ++k) {
        a.lower[k] = lower[k];
        a.upper[k] = upper[k];
        a.extent[k] = int64_t(upper[k]) - lower[k] + 1;
        a.stride[k] = stride;
        stride *= a.extent[k];
    }
    rt_invariant(array_consistent(a));
}

} // namespace

void option_base_statement(int32_t base) {
    if (pending_error.load() != 0) return;
    if (base != 0 && base != 1) {
        raise_error(error_illegal_function_call);
        return;
    }
    option_base = base;
}

void array_describe(rt_array& a, uint8_t kind, int32_t element_size, bool dynamic) {
    a.kind = kind;
    // An element_size of 0 or less on entry is replaced by the size the kind implies.
    a.element_size = element_size_of(kind, element_size);
    a.dynamic = dynamic ? 1 : 0;
    // Reserving here means the scratch already fits this array before any access fails.
    scratch_reserve(a.element_size);
}

void array_dim(rt_array& a, int dims, const int32_t* lower, const int32_t* upper) {
    if (pending_error.load() != 0) return;
    // A descriptor never described has element size 0; it is given a size from its current kind
    // first.
    if (a.element_size <= 0) array_describe(a, a.kind, a.element_size, a.dynamic != 0);
    if (a.count != 0) {
        raise_error(language_errors::duplicate_definition);
        return;
    }
    allocate(a, dims, lower, upper);
}

void array_pin(rt_array& a) {
    a.pins++;
}

void array_unpin(rt_array& a) {
    rt_invariant(a.pins > 0);
    a.pins--;
}

void array_redim(rt_array& a, int dims, const int32_t* lower, const int32_t* upper) {
    if (pending_error.load() != 0) return;
    if (!a.dynamic || a.pins > 0) {
        raise_error(language_errors::duplicate_definition);
        return;
    }
    if (a.element_size <= 0) array_describe(a, a.kind, a.element_size, true);
    // The old storage goes before the new is allocated. If allocate then fails, the array is left
    // without storage, unlike REDIM PRESERVE.
    drop_storage(a);
    allocate(a, dims, lower, upper);
}

void array_redim_preserve(rt_array& a, int dims, const int32_t* lower, const int32_t* upper) {
    if (pending_error.load() != 0) return;
    if (!a.dynamic || a.pins > 0) {
        raise_error(language_errors::duplicate_definition);
        return;
    }
    if (a.element_size <= 0) array_describe(a, a.kind, a.element_size, true);
    if (a.count == 0) {
        allocate(a, dims, lower, upper);
        return;
    }
    // The new storage is made first, so an array that cannot grow keeps what it had.
    const rt_array old = a;
    a.data = nullptr;
    a.count = 0;
    a.bytes = 0;
    allocate(a, dims, lower, upper);
    // allocate has raised an error and left count 0. Restoring old puts back the storage, bounds
    // and strides as they were.
    if (a.count == 0) {
        a = old;
        return;
    }
    const int64_t keep = old.count < a.count ? old.count : a.count;
    // Copies the first keep elements in storage order. For strings, the kept pointers move to the
    // new block, so they are not freed.
    memcpy(a.data, old.data, size_t(keep) * size_t(a.element_size));
    if (a.kind == elem_string) {
        auto** slots = reinterpret_cast<rt_str**>(old.data);
        // Only string elements past the new count are freed; the new block's extra slots are zero,
        // meaning empty.
        for (int64_t k = keep; k < old.count; ++k)
            if (slots[k]) str_free(slots[k]);
    }
    free(old.data);
    rt_invariant(array_consistent(a));
}

void array_erase(rt_array& a) {
    if (pending_error.load() != 0) return;
    // A pinned static array is still cleared: its storage stays in place, so references into it
    // stay valid.
    if (a.dynamic && a.pins > 0) {
        raise_error(language_errors::duplicate_definition);
        return;
    }
    if (a.dynamic) {
        drop_storage(a);
    } else if (a.data) {
        release_strings(a);
        // Strings are released first, so zeroing the slots loses no allocation.
        memset(a.data, 0, size_t(a.bytes));
    }
    rt_invariant(array_consistent(a));
}

void array_release(rt_array& a) {
    drop_storage(a);
    rt_invariant(array_consistent(a));
}

int32_t array_lbound(const rt_array& a, int32_t dim) {
    // Returns 0 with no new error while one is pending.
    if (pending_error.load() != 0) return 0;
    if (a.count == 0 || dim < 1 || dim > a.dims) {
        raise_error(language_errors::subscript_out_of_range);
        return 0;
    }
    return a.lower[dim - 1];
}

int32_t array_ubound(const rt_array& a, int32_t dim) {
    if (pending_error.load() != 0) return 0;
    if (a.count == 0 || dim < 1 || dim > a.dims) {
        raise_error(language_errors::subscript_out_of_range);
        return 0;
    }
    return a.upper[dim - 1];
}

int64_t array_index_slow(const rt_array& a, int n, const int32_t* subs) {
    if (a.count == 0 || n != a.dims) {
        raise_error(language_errors::subscript_out_of_range);
        return -1;
    }
    int64_t index = 0;
    for (int k = 0; k < n; ++k) {
        // The subtraction is done in 64 bits and then read as unsigned. A subscript below its
        // lower bound wraps to a huge value and fails the one compare: lower 1 and subscript 0
        // give 2^64 - 1.
        const uint64_t offset = uint64_t(int64_t(subs[k]) - a.lower[k]);
        if (offset >= uint64_t(a.extent[k])) {
            raise_error(language_errors::subscript_out_of_range);
            return -1;
        }
        index += int64_t(offset) * a.stride[k];
    }
    rt_invariant(index >= 0 && index < a.count);
    return index;
}

uint8_t* array_scratch(const rt_array& a) {
    scratch_reserve(a.element_size);
    // The whole block is zeroed on each call, so a value written through an earlier failed access
    // is not read back.
    memset(scratch, 0, size_t(scratch_size));
    return scratch;
}

rt_str* array_string_slot(rt_array& a, int64_t k) {
    if (k < 0 || a.kind != elem_string || k >= a.count) {
        // One string, made on first use, is shared by every failed access and emptied each time it
        // is handed out.
        if (!scratch_string) scratch_string = str_new(0, false);
        str_assign(scratch_string, empty_string);
        return scratch_string;
    }
    auto** slots = reinterpret_cast<rt_str**>(a.data);
    // String elements are created on first access; after that the same descriptor is returned.
    if (!slots[k]) slots[k] = str_new(0, false);
    return slots[k];
}

rt_str* array_fixed_slot(rt_array& a, int64_t k) {
    // A negative k is the -1 that array_index returns after error 9.
    if (k < 0 || k >= a.count) return str_fixed(array_scratch(a), a.element_size, true);
    return str_fixed(a.data + k * a.element_size, a.element_size, true);
}

uint8_t* array_bytes_from(rt_array& a, int64_t index, int64_t* available) {
    *available = 0;
    // A negative index means the subscript has already raised error 9, so nothing new is raised.
    if (pending_error.load() != 0 || index < 0) return nullptr;
    if (a.kind == elem_string) {
        raise_error(language_errors::type_mismatch);
        return nullptr;
    }
    if (index >= a.count) {
        raise_error(language_errors::subscript_out_of_range);
        return nullptr;
    }
    *available = a.bytes - index * a.element_size;
    return a.data + index * a.element_size;
}

void gfx_get_array(float x1, float y1, float x2, float y2, rt_array& a, int64_t index,
                   uint32_t off_colour, uint32_t flags) {
    int64_t available = 0;
    uint8_t* bytes = array_bytes_from(a, index, &available);
    if (!bytes) return;
    // available bounds what gfx_get may write, so a block larger than the rest of the array is
    // limited by it.
    gfx_get(x1, y1, x2, y2, bytes, size_t(available), off_colour, flags);
}

void gfx_put_array(float x, float y, rt_array& a, int64_t index, int32_t action,
                   uint32_t transparent, uint32_t flags) {
    int64_t available = 0;
    const uint8_t* bytes = array_bytes_from(a, index, &available);
    if (!bytes) return;
    gfx_put(x, y, bytes, size_t(available), action, transparent, flags);
}

void file_get_element(int32_t number, int64_t position, rt_array& a, int64_t index, int32_t given) {
    // Index -1 means error 9 has already been raised for the subscript.
    if (pending_error.load() != 0 || index < 0) return;
    if (a.kind == elem_string) {
        get_string(number, position, array_string_slot(a, index), given);
        return;
    }
    int64_t available = 0;
    uint8_t* bytes = array_bytes_from(a, index, &available);
    if (!bytes) return;
    // Only one element's bytes are moved, not the rest of the array that available counts.
    get_variable(number, position, bytes, a.element_size, given);
}

void file_put_element(int32_t number, int64_t position, rt_array& a, int64_t index, int32_t given) {
    if (pending_error.load() != 0 || index < 0) return;
    if (a.kind == elem_string) {
        put_string(number, position, array_string_slot(a, index), given);
        return;
    }
    int64_t available = 0;
    const uint8_t* bytes = array_bytes_from(a, index, &available);
    if (!bytes) return;
    put_variable(number, position, bytes, a.element_size, given);
}
