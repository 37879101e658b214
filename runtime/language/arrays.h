// Arrays of translated programs: one descriptor per array, its storage owned by the runtime.
//
// An array has one to eight dimensions, each with a lower and an upper bound; elements are laid
// out with the first subscript varying fastest (so GET of a block into a(0, k) fills a(0, k),
// a(1, k), ...). Storage sizes are 64-bit: arrays larger than 64 KB are ordinary. Every element
// access is checked against the bounds: a subscript out of range raises error 9 and the access
// is given a scratch element instead, so nothing outside the array is ever read or written.
//
// Invariants: data is null exactly when count is 0 (not dimensioned, or erased dynamic);
// extent[k] = upper[k] - lower[k] + 1 >= 1 for k < dims and 0 beyond, so a check of any
// subscript against extent fails on an array without storage; bytes = count * element_size.
// String elements hold an rt_str* each (null until first touched, read as the empty string).
// Program thread only; operations do nothing while an error is pending (accessors then give the
// scratch element).
//
// How generated code uses it: one `rt_array` global per array (module or SHARED) or per
// procedure-local array, described once with array_describe (kind, element size, static or
// dynamic); DIM calls array_dim, REDIM array_redim, ERASE array_erase; element reads and writes go
// through the typed accessors (`*arr_int(a, i) = v;`, `str_assign(arr_str(a, i, j), s);`).
#pragma once

#include "runtime/core/invariant.h"

#include <cstdint>

struct rt_str;

// Element kinds.
constexpr uint8_t elem_integer = 1;      // int16_t
constexpr uint8_t elem_long = 2;         // int32_t
constexpr uint8_t elem_single = 3;       // float
constexpr uint8_t elem_double = 4;       // double
constexpr uint8_t elem_string = 5;       // variable-length string: rt_str* per element
constexpr uint8_t elem_fixed_string = 6; // STRING * n: n bytes per element
constexpr uint8_t elem_record = 7;       // a user type: element_size bytes (zero-filled)

constexpr int array_max_dims = 8;

struct rt_array {
    uint8_t* data;
    int64_t count;        // elements
    int64_t bytes;        // count * element_size
    int32_t element_size; // bytes of one element (8 for a string element's pointer)
    uint8_t kind;
    uint8_t dims;    // set by DIM; fixed for the array's life
    uint8_t dynamic; // REDIM allowed, ERASE frees
    uint8_t reserved;
    int32_t lower[array_max_dims];
    int32_t upper[array_max_dims];
    int64_t extent[array_max_dims]; // 0 beyond dims and while not dimensioned
    int64_t stride[array_max_dims]; // elements between neighbours of dimension k
    // Calls running with one of the elements passed by reference: while any does, the storage
    // may not be freed or moved (REDIM and ERASE of a dynamic array are error 10).
    int32_t pins;
};

// OPTION BASE: the lower bound DIM uses for a dimension given only its upper bound (0 or 1).
extern int32_t option_base;
void option_base_statement(int32_t base);

// Sets kind, element size and storage class of an undimensioned array (a program's declaration;
// no storage, no error). element_size matters for fixed strings and records only.
void array_describe(rt_array& a, uint8_t kind, int32_t element_size, bool dynamic);
// DIM: dims pairs of bounds (lower[k], upper[k]); a dimension written with only an upper bound
// passes option_base as its lower. Error 10 when the array already has storage (a static array
// dimensioned twice or a dynamic one not erased), 9 when a lower bound exceeds its upper, 7 when
// the storage cannot be had (or its size does not fit in 63 bits). New elements are zero / empty.
void array_dim(rt_array& a, int dims, const int32_t* lower, const int32_t* upper);
// REDIM: error 10 for a static array; otherwise frees the old storage (its strings too) and
// dimensions anew. The number of dimensions may not change once set (error 9 otherwise).
void array_redim(rt_array& a, int dims, const int32_t* lower, const int32_t* upper);
// REDIM PRESERVE: as REDIM, but the elements are kept in storage order (first subscript
// fastest), so changing the last dimension's upper bound keeps every element at its subscripts;
// elements beyond the new size are released, new ones are zero. An array without storage is
// simply dimensioned; one that cannot get its new storage keeps the old.
void array_redim_preserve(rt_array& a, int dims, const int32_t* lower, const int32_t* upper);
// An element passed by reference keeps its array's storage in place until the call is over.
void array_pin(rt_array& a);
void array_unpin(rt_array& a);
// ERASE: a static array is cleared (numbers 0, strings released to empty, records zeroed); a
// dynamic one loses its storage and must be dimensioned again before use.
void array_erase(rt_array& a);
// The end of a procedure-local array's life: its storage (and its strings) go whatever the error
// state, so a procedure left through an error does not keep them.
void array_release(rt_array& a);
// LBOUND and UBOUND of dimension dim (1-based); error 9 for a dimension the array does not have
// or an array without storage.
int32_t array_lbound(const rt_array& a, int32_t dim);
int32_t array_ubound(const rt_array& a, int32_t dim);

// The element index (0-based, first subscript fastest) of the subscripts, or -1 with error 9
// raised. Out of line; the inline accessors below call it only when their fast check fails.
int64_t array_index_slow(const rt_array& a, int n, const int32_t* subs);
// The scratch element an access that failed gets (at least element_size bytes of zeros; for a
// string array, a string that belongs to no array).
uint8_t* array_scratch(const rt_array& a);

// Checked element index for one or two subscripts (the common cases, inline) and any count. The
// number of subscripts is fixed per array by the program, so the fast checks need not look at
// dims: an array with fewer dimensions has extent 0 beyond them, and the index of an array with
// more stays inside its first extents.
inline int64_t array_index(const rt_array& a, int32_t i) {
    const uint64_t k = uint64_t(int64_t(i) - a.lower[0]);
    if (k < uint64_t(a.extent[0])) [[likely]]
        return int64_t(k);
    return array_index_slow(a, 1, &i);
}
inline int64_t array_index(const rt_array& a, int32_t i, int32_t j) {
    const uint64_t k0 = uint64_t(int64_t(i) - a.lower[0]);
    const uint64_t k1 = uint64_t(int64_t(j) - a.lower[1]);
    if (k0 < uint64_t(a.extent[0]) && k1 < uint64_t(a.extent[1])) [[likely]]
        return int64_t(k0) + int64_t(k1) * a.stride[1];
    const int32_t subs[2] = {i, j};
    return array_index_slow(a, 2, subs);
}
template <typename... S>
requires(sizeof...(S) >= 3 && sizeof...(S) <= array_max_dims) inline int64_t
    array_index(const rt_array& a, S... subs) {
    const int32_t list[] = {int32_t(subs)...};
    return array_index_slow(a, int(sizeof...(S)), list);
}

// The element's bytes (the scratch element after error 9).
template <typename... S> inline uint8_t* array_element(rt_array& a, S... subs) {
    const int64_t k = array_index(a, subs...);
    if (k < 0) [[unlikely]]
        return array_scratch(a);
    return a.data + k * a.element_size;
}

// An element of a numeric or user-type array as T, whose size is the array's element size. The
// fast check is inline and nothing of the subscripts escapes it, so a loop keeps them in
// registers; everything else (error 9 and the scratch element, three or more subscripts) is out
// of line.
template <typename T, typename... S>
[[gnu::noinline, gnu::cold]] T* array_typed_slow(rt_array& a, S... subs) {
    const int32_t list[] = {int32_t(subs)...};
    const int64_t k = array_index_slow(a, int(sizeof...(S)), list);
    if (k < 0) return reinterpret_cast<T*>(array_scratch(a));
    return reinterpret_cast<T*>(a.data) + k;
}
// The element, or null after error 9 (out of line; the flag of the statement stays in a register).
template <typename T, typename... S>
[[gnu::noinline, gnu::cold]] T* array_typed_or_null(rt_array& a, S... subs) {
    const int32_t list[] = {int32_t(subs)...};
    const int64_t k = array_index_slow(a, int(sizeof...(S)), list);
    return k < 0 ? nullptr : reinterpret_cast<T*>(a.data) + k;
}
template <typename T, typename... S>
[[gnu::always_inline]] inline T* array_typed_reporting(bool& failed, rt_array& a, S... subs) {
    T* p = array_typed_or_null<T>(a, subs...);
    if (p == nullptr) {
        failed = true;
        p = reinterpret_cast<T*>(array_scratch(a));
    }
    return p;
}
template <typename T> [[gnu::always_inline]] inline T* array_typed(rt_array& a, int32_t i) {
    rt_invariant(a.element_size == int32_t(sizeof(T)));
    const uint64_t k = uint64_t(int64_t(i) - a.lower[0]);
    if (k < uint64_t(a.extent[0])) [[likely]]
        return reinterpret_cast<T*>(a.data) + k;
    return array_typed_slow<T>(a, i);
}
template <typename T>
[[gnu::always_inline]] inline T* array_typed(rt_array& a, int32_t i, int32_t j) {
    rt_invariant(a.element_size == int32_t(sizeof(T)));
    const uint64_t k0 = uint64_t(int64_t(i) - a.lower[0]);
    const uint64_t k1 = uint64_t(int64_t(j) - a.lower[1]);
    if (k0 < uint64_t(a.extent[0]) && k1 < uint64_t(a.extent[1])) [[likely]]
        return reinterpret_cast<T*>(a.data) + (int64_t(k0) + int64_t(k1) * a.stride[1]);
    return array_typed_slow<T>(a, i, j);
}
template <typename T, typename... S>
requires(sizeof...(S) >= 3) inline T* array_typed(rt_array& a, S... subs) {
    rt_invariant(a.element_size == int32_t(sizeof(T)));
    return array_typed_slow<T>(a, subs...);
}

// The same element access reporting a failure (error 9, the scratch element) through failed, for
// a statement that jumps to its check when one of its operations fails.
template <typename T>
[[gnu::always_inline]] inline T* array_typed(bool& failed, rt_array& a, int32_t i) {
    rt_invariant(a.element_size == int32_t(sizeof(T)));
    const uint64_t k = uint64_t(int64_t(i) - a.lower[0]);
    if (k < uint64_t(a.extent[0])) [[likely]]
        return reinterpret_cast<T*>(a.data) + k;
    return array_typed_reporting<T>(failed, a, i);
}
template <typename T>
[[gnu::always_inline]] inline T* array_typed(bool& failed, rt_array& a, int32_t i, int32_t j) {
    rt_invariant(a.element_size == int32_t(sizeof(T)));
    const uint64_t k0 = uint64_t(int64_t(i) - a.lower[0]);
    const uint64_t k1 = uint64_t(int64_t(j) - a.lower[1]);
    if (k0 < uint64_t(a.extent[0]) && k1 < uint64_t(a.extent[1])) [[likely]]
        return reinterpret_cast<T*>(a.data) + (int64_t(k0) + int64_t(k1) * a.stride[1]);
    return array_typed_reporting<T>(failed, a, i, j);
}
template <typename T, typename... S>
requires(sizeof...(S) >= 3) inline T* array_typed(bool& failed, rt_array& a, S... subs) {
    rt_invariant(a.element_size == int32_t(sizeof(T)));
    return array_typed_reporting<T>(failed, a, subs...);
}
template <typename... S>
[[gnu::always_inline]] inline int16_t* arr_int(bool& failed, rt_array& a, S... subs) {
    return array_typed<int16_t>(failed, a, subs...);
}
template <typename... S>
[[gnu::always_inline]] inline int32_t* arr_lng(bool& failed, rt_array& a, S... subs) {
    return array_typed<int32_t>(failed, a, subs...);
}
template <typename... S>
[[gnu::always_inline]] inline float* arr_sng(bool& failed, rt_array& a, S... subs) {
    return array_typed<float>(failed, a, subs...);
}
template <typename... S>
[[gnu::always_inline]] inline double* arr_dbl(bool& failed, rt_array& a, S... subs) {
    return array_typed<double>(failed, a, subs...);
}

// Typed accessors for generated code.
template <typename... S> [[gnu::always_inline]] inline int16_t* arr_int(rt_array& a, S... subs) {
    return array_typed<int16_t>(a, subs...);
}
template <typename... S> [[gnu::always_inline]] inline int32_t* arr_lng(rt_array& a, S... subs) {
    return array_typed<int32_t>(a, subs...);
}
template <typename... S> [[gnu::always_inline]] inline float* arr_sng(rt_array& a, S... subs) {
    return array_typed<float>(a, subs...);
}
template <typename... S> [[gnu::always_inline]] inline double* arr_dbl(rt_array& a, S... subs) {
    return array_typed<double>(a, subs...);
}
// A user-type element: T is the generated struct of the type, of the array's element size.
template <typename T, typename... S> inline T* arr_rec(rt_array& a, S... subs) {
    return array_typed<T>(a, subs...);
}
// A variable-length string element: its permanent descriptor, made on first touch.
rt_str* array_string_slot(rt_array& a, int64_t k);
template <typename... S> inline rt_str* arr_str(rt_array& a, S... subs) {
    const int64_t k = array_index(a, subs...);
    if (k >= 0) [[likely]] {
        rt_str* s = reinterpret_cast<rt_str**>(a.data)[k];
        if (s) [[likely]]
            return s;
    }
    return array_string_slot(a, k);
}
// A fixed-length string element: a temporary descriptor over the element's bytes (released with
// the statement's temporaries); assignments pad or cut to the element's length.
rt_str* array_fixed_slot(rt_array& a, int64_t k);
template <typename... S> inline rt_str* arr_fstr(rt_array& a, S... subs) {
    return array_fixed_slot(a, array_index(a, subs...));
}

// The bytes from an element to the end of the array: what GET and PUT of a graphics block or of a
// file record may touch when the program names an element. Null with error 9 for a bad subscript;
// error 13 ("Type mismatch") for an array of variable-length strings, whose elements are not
// bytes.
uint8_t* array_bytes_from(rt_array& a, int64_t index, int64_t* available);

// GET (x1, y1)-(x2, y2), a(subs) and PUT (x, y), a(subs): the graphics block statements with the
// array's bytes from the element on. Flags and actions as in graphics/gfx_get_put.h.
void gfx_get_array(float x1, float y1, float x2, float y2, rt_array& a, int64_t index,
                   uint32_t off_colour, uint32_t flags);
void gfx_put_array(float x, float y, rt_array& a, int64_t index, int32_t action,
                   uint32_t transparent, uint32_t flags);
// GET #n, position, a(subs) and PUT #n, position, a(subs): one element's bytes (a whole record of
// a user type, a number, a fixed string) straight between the file and the element; a
// variable-length string element goes with its record header as a string variable does. given
// as in files/get_put.h.
void file_get_element(int32_t number, int64_t position, rt_array& a, int64_t index, int32_t given);
void file_put_element(int32_t number, int64_t position, rt_array& a, int64_t index, int32_t given);
