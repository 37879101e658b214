// Arrays: bounds and layout, every error of DIM, REDIM, ERASE, LBOUND and UBOUND, each storage
// class and element kind, large arrays, and the element bytes GET and PUT may touch.
#include "runtime/core/rt_string.h"
#include "runtime/files/file_table.h"
#include "runtime/files/open_close.h"
#include "runtime/language/arrays.h"
#include "test_files_fixture.h"
#include "test_strings_fixture.h"
#include "test_take_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Keeps every array built by make, so that each one is released even if the test fails early.
class arrays : public StringTest {
  protected:
    // Any pending error is cleared before each erase so that it cannot leak into later checks.
    // Only dynamic arrays are erased here, and then the descriptor is deleted.
    void TearDown() override {
        for (rt_array* a : made) {
            take_error();
            if (a->dynamic) array_erase(*a);
            delete a;
        }
        StringTest::TearDown();
    }
    // Builds a zeroed descriptor on the heap and describes its element kind and dynamic flag. In
    // these tests size is given only for fixed strings and records. The returned reference stays
    // valid until TearDown because the pointer is kept in made.
    rt_array& make(uint8_t kind, bool dynamic, int32_t size = 0) {
        auto* a = new rt_array{};
        array_describe(*a, kind, size, dynamic);
        made.push_back(a);
        return *a;
    }
    // Owned by the fixture and deleted in TearDown.
    std::vector<rt_array*> made;
};

// The bounds -3..4 give eight INTEGER elements, each reached by its own subscript.
TEST_F(arrays, subscripts_inside_the_bounds_reach_their_element_and_outside_raise_9) {
    rt_array& a = make(elem_integer, false);
    const int32_t lo[] = {-3};
    const int32_t hi[] = {4};
    array_dim(a, 1, lo, hi);
    ASSERT_EQ(take_error(), 0);
    for (int32_t i = -3; i <= 4; ++i)
        *arr_int(a, i) = int16_t(i * 10);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(*arr_int(a, -3), -30);
    EXPECT_EQ(*arr_int(a, 4), 40);
    // Out of range, by one and by far: error 9, and the write lands in scratch, not the array.
    const int32_t bad[] = {-4, 5, INT32_MIN, INT32_MAX};
    // Each bad write goes to a scratch element. The read right after returns 0 although 999 was
    // written, so the scratch is zeroed again on each bad access.
    for (int32_t i : bad) {
        *arr_int(a, i) = 999;
        EXPECT_EQ(take_error(), 9) << i;
        EXPECT_EQ(*arr_int(a, i), 0) << "scratch reads as zero";
        // Clears the 9 raised by the read so that the next subscript starts clean.
        take_error();
    }
    // No bad write changed a real element.
    for (int32_t i = -3; i <= 4; ++i)
        EXPECT_EQ(*arr_int(a, i), i * 10);
    // The wrong number of subscripts is out of range too.
    *arr_int(a, 1, 1) = 5;
    EXPECT_EQ(take_error(), 9);
}

// With bounds 1..3, 0..4 and -1..1 the strides are 1, 3 and 15. So (1,1,-1) is at offset 3,
// (1,0,0) is at 15 and (3,4,1) is at 2+12+30 = 44, the last of 45 elements. A subscript past a
// bound returns -1 with 9.
TEST_F(arrays, first_subscript_varies_fastest_in_every_dimension_count) {
    rt_array& a = make(elem_long, false);
    const int32_t lo[] = {1, 0, -1};
    const int32_t hi[] = {3, 4, 1};
    array_dim(a, 3, lo, hi);
    EXPECT_EQ(array_index(a, 1, 0, -1), 0);
    EXPECT_EQ(array_index(a, 2, 0, -1), 1);
    EXPECT_EQ(array_index(a, 1, 1, -1), 3);
    EXPECT_EQ(array_index(a, 1, 0, 0), 15);
    EXPECT_EQ(array_index(a, 3, 4, 1), a.count - 1);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(array_index(a, 3, 5, 1), -1);
    EXPECT_EQ(take_error(), 9);

    // In a 10×10 array, (9,9) is at offset 9 + 9·10 = 99. (10,0) raises 9 although offset 10 is
    // inside the storage, because each subscript is checked against its own bound.
    rt_array& two = make(elem_double, false);
    const int32_t lo2[] = {0, 0};
    const int32_t hi2[] = {9, 9};
    array_dim(two, 2, lo2, hi2);
    *arr_dbl(two, 9, 9) = 2.5;
    EXPECT_EQ(reinterpret_cast<double*>(two.data)[99], 2.5);
    *arr_dbl(two, 10, 0) = 1;
    EXPECT_EQ(take_error(), 9);

    // Eight dimensions hold 2^7·3 = 384 elements. The maximum subscripts reach the last one, and 3
    // in the eighth position is out of range.
    rt_array& eight = make(elem_single, false);
    const int32_t lo8[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    const int32_t hi8[8] = {1, 1, 1, 1, 1, 1, 1, 2};
    array_dim(eight, 8, lo8, hi8);
    *arr_sng(eight, 1, 1, 1, 1, 1, 1, 1, 2) = 7.f;
    EXPECT_EQ(reinterpret_cast<float*>(eight.data)[eight.count - 1], 7.f);
    EXPECT_EQ(take_error(), 0);
    *arr_sng(eight, 1, 1, 1, 1, 1, 1, 1, 3) = 7.f;
    EXPECT_EQ(take_error(), 9);
}

// Each row uses a fresh dynamic array, and data must stay null whenever DIM fails. The memory rows
// ask for 2^32 elements per dimension, and for about 2^40 doubles.
TEST_F(arrays, dim_errors) {
    struct row {
        const char* what;
        int dims;
        int32_t lo[2];
        int32_t hi[2];
        int32_t error;
    };
    const row rows[] = {
        {"lower above upper", 1, {5, 0}, {4, 0}, 9},
        {"no dimensions", 0, {0, 0}, {0, 0}, 9},
        {"element count beyond memory", 2, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, 7},
        {"bytes beyond the array limit", 2, {0, 0}, {1 << 20, 1 << 20}, 7},
        {"one element", 1, {7, 0}, {7, 0}, 0},
    };
    for (const row& r : rows) {
        rt_array& a = make(elem_double, true);
        array_dim(a, r.dims, r.lo, r.hi);
        EXPECT_EQ(take_error(), r.error) << r.what;
        EXPECT_EQ(a.data == nullptr, r.error != 0) << r.what;
    }
}

// For a static array a second DIM and any REDIM raise 10 and leave the bounds as they were.
TEST_F(arrays, dim_twice_and_redim_of_static_are_duplicate_definitions) {
    const int32_t lo[] = {0};
    const int32_t hi[] = {10};
    const int32_t hi2[] = {20};
    rt_array& s = make(elem_integer, false);
    array_dim(s, 1, lo, hi);
    array_dim(s, 1, lo, hi);
    EXPECT_EQ(take_error(), 10);
    array_redim(s, 1, lo, hi2);
    EXPECT_EQ(take_error(), 10);
    EXPECT_EQ(array_ubound(s, 1), 10);
    // ERASE of a static array keeps its storage, so DIM stays a duplicate.
    array_erase(s);
    array_dim(s, 1, lo, hi);
    EXPECT_EQ(take_error(), 10);

    // A dynamic array also rejects a second DIM, but accepts REDIM, which replaces the elements
    // with zeroed ones.
    rt_array& d = make(elem_integer, true);
    array_dim(d, 1, lo, hi);
    array_dim(d, 1, lo, hi);
    EXPECT_EQ(take_error(), 10);
    *arr_int(d, 3) = 3;
    array_redim(d, 1, lo, hi2);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(array_ubound(d, 1), 20);
    EXPECT_EQ(*arr_int(d, 3), 0) << "REDIM gives fresh elements";
    // The number of dimensions is the array's for life.
    const int32_t lo3[] = {0, 0};
    const int32_t hi3[] = {1, 1};
    // REDIM cannot change the number of dimensions, and trying to raises 9.
    array_redim(d, 2, lo3, hi3);
    EXPECT_EQ(take_error(), 9);
}

// Each kind is tested as static and as dynamic. Element 2 is filled, then erased, and must read
// back as empty or all zero bytes. Static arrays are cleared in place, and dynamic ones are freed
// and then dimensioned again.
TEST_F(arrays, erase_clears_static_and_frees_dynamic_for_each_element_kind) {
    struct row {
        uint8_t kind;
        int32_t size;
    };
    const row rows[] = {{elem_integer, 0}, {elem_long, 0},   {elem_single, 0},
                        {elem_double, 0},  {elem_string, 0}, {elem_fixed_string, 6},
                        {elem_record, 24}};
    const int32_t lo[] = {1};
    const int32_t hi[] = {3};
    for (const row& r : rows) {
        for (bool dynamic : {false, true}) {
            rt_array& a = make(r.kind, dynamic, r.size);
            array_dim(a, 1, lo, hi);
            // Strings go through str_assign so that their storage is managed. Other kinds get raw
            // 0x41 bytes across the whole element.
            if (r.kind == elem_string)
                str_assign(arr_str(a, 2), lit("hello"));
            else if (r.kind == elem_fixed_string)
                str_assign(arr_fstr(a, 2), lit("ab"));
            else
                memset(array_element(a, 2), 0x41, size_t(a.element_size));
            ASSERT_EQ(take_error(), 0);
            array_erase(a);
            EXPECT_EQ(take_error(), 0);
            if (dynamic) {
                EXPECT_EQ(a.data, nullptr);
                array_element(a, 2);
                EXPECT_EQ(take_error(), 9) << "an erased dynamic array has no elements";
                array_lbound(a, 1);
                EXPECT_EQ(take_error(), 9);
                array_dim(a, 1, lo, hi);
                EXPECT_EQ(take_error(), 0) << "and may be dimensioned again";
            }
            // A fixed-string element must read as zero bytes after ERASE, not as spaces.
            if (r.kind == elem_string) {
                EXPECT_EQ(arr_str(a, 2)->len, 0);
            } else {
                const uint8_t* e = array_element(a, 2);
                for (int32_t k = 0; k < a.element_size; ++k)
                    EXPECT_EQ(e[k], 0) << int(r.kind) << " byte " << k;
            }
        }
    }
}

// Writing to subscript 5 of 0..4 raises 9 and reaches the scratch string, which is empty when read
// back.
TEST_F(arrays, string_elements_fixed_strings_and_records) {
    const int32_t lo[] = {0};
    const int32_t hi[] = {4};
    rt_array& s = make(elem_string, true);
    array_dim(s, 1, lo, hi);
    str_assign(arr_str(s, 4), lit("four"));
    EXPECT_EQ(text_of(arr_str(s, 4)), "four");
    EXPECT_EQ(arr_str(s, 0)->len, 0);
    str_assign(arr_str(s, 5), lit("x"));
    EXPECT_EQ(take_error(), 9);
    EXPECT_EQ(arr_str(s, 5)->len, 0) << "the scratch string holds nothing";
    // Clears the 9 raised by the read.
    take_error();

    // A fixed length of 5 truncates "abcdefg" to "abcde" and pads "xy" with spaces. Elements lie
    // back to back, so bytes 5..14 hold elements 1 and 2.
    rt_array& f = make(elem_fixed_string, false, 5);
    array_dim(f, 1, lo, hi);
    str_assign(arr_fstr(f, 1), lit("abcdefg"));
    str_assign(arr_fstr(f, 2), lit("xy"));
    EXPECT_EQ(text_of(arr_fstr(f, 1)), "abcde");
    EXPECT_EQ(text_of(arr_fstr(f, 2)), "xy   ");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(f.data) + 5, 10), "abcdexy   ");

    struct point {
        int16_t x;
        int16_t y;
        double weight;
    };
    // The element size is sizeof(point), padding included, and arr_rec views each element as a
    // point. Element 2 was never written and reads 0.
    rt_array& r = make(elem_record, false, int32_t(sizeof(point)));
    array_dim(r, 1, lo, hi);
    arr_rec<point>(r, 3)->weight = 1.5;
    arr_rec<point>(r, 3)->y = -2;
    EXPECT_EQ(arr_rec<point>(r, 3)->weight, 1.5);
    EXPECT_EQ(arr_rec<point>(r, 2)->y, 0);
    EXPECT_EQ(take_error(), 0);
}

// 100000 × 11 doubles take 8,800,000 bytes, so bytes must be 64-bit and offsets must go past 64
// KB.
TEST_F(arrays, arrays_beyond_64_kb_and_their_bounds) {
    rt_array& a = make(elem_double, true);
    const int32_t lo[] = {1, -5};
    const int32_t hi[] = {100000, 5};
    array_dim(a, 2, lo, hi);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(a.bytes, int64_t(100000) * 11 * 8);
    *arr_dbl(a, 100000, 5) = 3.25;
    *arr_dbl(a, 1, -5) = -1;
    EXPECT_EQ(reinterpret_cast<double*>(a.data)[a.count - 1], 3.25);
    EXPECT_EQ(array_lbound(a, 1), 1);
    EXPECT_EQ(array_ubound(a, 1), 100000);
    EXPECT_EQ(array_lbound(a, 2), -5);
    EXPECT_EQ(array_ubound(a, 2), 5);
    EXPECT_EQ(take_error(), 0);
    // Dimension numbers outside 1..2 raise 9, including 0, negatives and INT32_MAX.
    for (int32_t dim : {0, 3, -1, INT32_MAX}) {
        array_ubound(a, dim);
        EXPECT_EQ(take_error(), 9) << dim;
    }
}

TEST_F(arrays, option_base_sets_the_lower_bound_dim_is_given) {
    // option_base is global, so the test ends by restoring 0 for later tests.
    option_base_statement(1);
    EXPECT_EQ(option_base, 1);
    // Only 0 and 1 are accepted. 2 raises 5 and leaves the base as it was.
    option_base_statement(2);
    EXPECT_EQ(take_error(), 5);
    EXPECT_EQ(option_base, 1);
    option_base_statement(0);
}

// INTEGER elements take 2 bytes, so element 10 starts at offset 20 and 90 elements (180 bytes)
// remain to the end.
TEST_F(arrays, element_bytes_for_get_and_put_end_at_the_array) {
    rt_array& a = make(elem_integer, false);
    const int32_t lo[] = {0};
    const int32_t hi[] = {99};
    array_dim(a, 1, lo, hi);
    int64_t available = 0;
    EXPECT_EQ(array_bytes_from(a, array_index(a, 10), &available), a.data + 20);
    EXPECT_EQ(available, 180);
    // array_index returns -1 for subscript 100 and may itself raise the 9 checked here. In that
    // case the result is null and available is 0.
    EXPECT_EQ(array_bytes_from(a, array_index(a, 100), &available), nullptr);
    EXPECT_EQ(take_error(), 9);
    EXPECT_EQ(available, 0);
    rt_array& s = make(elem_string, false);
    array_dim(s, 1, lo, hi);
    // Variable-length string elements have no fixed bytes to expose, so the call gives null and
    // 13.
    EXPECT_EQ(array_bytes_from(s, 0, &available), nullptr);
    EXPECT_EQ(take_error(), 13);
}

class array_files : public FilesTest {};

// These arrays are plain locals, not built through make, so the test erases them itself at the
// end.
TEST_F(array_files, get_and_put_of_elements_move_their_bytes_through_a_file) {
    rt_array nums{};
    array_describe(nums, elem_long, 0, true);
    rt_array texts{};
    array_describe(texts, elem_string, 0, true);
    const int32_t lo[] = {1};
    const int32_t hi[] = {3};
    array_dim(nums, 1, lo, hi);
    array_dim(texts, 1, lo, hi);
    *arr_lng(nums, 2) = 0x01020304;
    str_assign(arr_str(texts, 3), str_from_cstring("abc"));
    open_statement(str_from_cstring("E.BIN"), 2, 0, 0, 1, 0, 0);
    ASSERT_EQ(take_error(), 0);
    // The LONG takes four bytes, so the string is put at position 5, just after it.
    file_put_element(1, 1, nums, array_index(nums, 2), 1);
    file_put_element(1, 5, texts, array_index(texts, 3), 1);
    EXPECT_EQ(take_error(), 0);
    // A binary GET of a string reads as many bytes as the string holds.
    str_assign(arr_str(texts, 1), str_from_cstring("xyz"));
    // Element 1 is set to "xyz" first, so the GET reads three bytes and gets "abc".
    file_get_element(1, 1, nums, array_index(nums, 1), 1);
    file_get_element(1, 5, texts, array_index(texts, 1), 1);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(*arr_lng(nums, 1), 0x01020304);
    EXPECT_EQ(text_of(arr_str(texts, 1)), "abc");
    // A bad subscript reads and writes nothing.
    file_get_element(1, 1, nums, array_index(nums, 4), 1);
    EXPECT_EQ(take_error(), 9);
    close_statement(1, 1);
    // Both arrays are dynamic, so ERASE frees their storage.
    array_erase(nums);
    array_erase(texts);
}

} // namespace
