// Handle lists: handle order and reuse, lookups of bad handles, records that never move and keep
// their alignment, and a locked list shared by several threads.
#include "runtime/display/handle_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// Lists live as long as the process, as in the runtime: keep every test's lists reachable.
// (the vector itself is never destroyed, so they stay reachable at exit).
std::vector<handle_list*>* kept_lists = new std::vector<handle_list*>();

handle_list* test_list(int32_t item_size, bool locked = false) {
    kept_lists->push_back(locked ? new_locked_list(item_size) : new_list(item_size));
    return kept_lists->back();
}

} // namespace

// Handles come out 1, 2, 3, ... and every record has bytes of its own, across every growth of the
// list: each record is filled to its last byte and all of them still read back.
TEST(HandleList, HandlesCountUpAndEveryRecordHasItsOwnBytes) {
    for (int32_t item_size : {1, 13, 72}) {
        handle_list* list = test_list(item_size);
        constexpr int32_t records = 3000;
        for (int32_t h = 1; h <= records; h++) {
            ASSERT_EQ(list_add(list), h) << item_size;
            std::memset(list_get(list, h), h & 0xFF, size_t(item_size));
        }
        int32_t damaged = 0;
        for (int32_t h = 1; h <= records; h++) {
            const auto* bytes = static_cast<const uint8_t*>(list_get(list, h));
            for (int32_t i = 0; i < item_size; i++)
                damaged += bytes[i] != (h & 0xFF);
            EXPECT_EQ(list_index_of(list, bytes), h) << item_size;
        }
        EXPECT_EQ(damaged, 0) << item_size;
    }
}

TEST(HandleList, ReleasedHandlesAreReusedNewestFirst) {
    handle_list* list = test_list(20);
    ASSERT_EQ(list_add(list), 1);
    ASSERT_EQ(list_add(list), 2);
    ASSERT_EQ(list_add(list), 3);
    EXPECT_EQ(list_remove(list, 2), -1);
    EXPECT_EQ(list_remove(list, 1), -1);
    EXPECT_EQ(list_remove(list, 1), 0) << "second removal";
    EXPECT_EQ(list_add(list), 1);
    EXPECT_EQ(list_add(list), 2);
    EXPECT_EQ(list_add(list), 4);
}

TEST(HandleList, BadHandlesFindNothing) {
    handle_list* list = test_list(8);
    EXPECT_EQ(list_get(list, 1), nullptr) << "empty list";
    const int32_t a = list_add(list);
    const int32_t b = list_add(list);
    for (int32_t h : {0, -1, -2147483647 - 1, b + 1, 2147483647})
        EXPECT_EQ(list_get(list, h), nullptr) << h;
    for (int32_t h : {0, -5, b + 1})
        EXPECT_EQ(list_remove(list, h), 0) << h;
    void* record = list_get(list, a);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(list_index_of(list, record), a);
    EXPECT_EQ(list_remove(list, a), -1);
    EXPECT_EQ(list_get(list, a), nullptr);
    EXPECT_EQ(list_index_of(list, record), 0);
    EXPECT_NE(list_get(list, b), nullptr);
}

TEST(HandleList, ReusedRecordIsZeroFilled) {
    handle_list* list = test_list(112);
    const int32_t h = list_add(list);
    std::memset(list_get(list, h), 0xAB, 112);
    list_add(list);
    ASSERT_EQ(list_remove(list, h), -1);
    ASSERT_EQ(list_add(list), h);
    const auto* bytes = static_cast<const uint8_t*>(list_get(list, h));
    int32_t nonzero = 0;
    for (int32_t i = 0; i < 112; i++)
        nonzero += bytes[i] != 0;
    EXPECT_EQ(nonzero, 0);
    EXPECT_EQ(list_index_of(list, bytes), h);
}

TEST(HandleList, RecordsNeverMoveAndStayAligned) {
    for (int32_t item_size : {8, 20, 72, 112, 1, 13}) {
        handle_list* list = test_list(item_size);
        std::vector<void*> first;
        for (int32_t i = 0; i < 10; i++)
            first.push_back(list_get(list, list_add(list)));
        for (int32_t i = 0; i < 5000; i++)
            list_add(list);
        for (int32_t i = 0; i < 10; i++) {
            EXPECT_EQ(list_get(list, i + 1), first[size_t(i)]) << item_size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(first[size_t(i)]) % 8, 0u) << item_size;
        }
        for (int32_t h = 1; h <= 5010; h += 997)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(list_get(list, h)) % 8, 0u) << item_size;
        EXPECT_EQ(list->count.load(), 5010);
    }
}

// Several threads add and remove on a locked list while another only looks records up; every
// thread checks that the records it holds keep what it wrote and that no handle is given twice.
TEST(HandleList, LockedListSharedByThreads) {
    handle_list* list = test_list(72, true);
    constexpr int32_t writers = 4;
    constexpr int32_t rounds = 3000;
    std::atomic<bool> done{false};
    std::atomic<int32_t> faults{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < writers; t++) {
        threads.emplace_back([&, t] {
            std::vector<int32_t> held;
            for (int32_t i = 0; i < rounds; i++) {
                const int32_t h = list_add(list);
                auto* rec = static_cast<int64_t*>(list_get(list, h));
                if (!rec || rec[0] != 0) faults++;
                if (rec) rec[0] = int64_t(t) << 32 | h;
                held.push_back(h);
                if (i % 3 == 2) {
                    const int32_t drop = held[held.size() / 2];
                    held.erase(held.begin() + ptrdiff_t(held.size() / 2));
                    if (list_remove(list, drop) != -1) faults++;
                }
            }
            for (int32_t h : held) {
                auto* rec = static_cast<int64_t*>(list_get(list, h));
                if (!rec || rec[0] != (int64_t(t) << 32 | h)) faults++;
            }
        });
    }
    std::thread reader([&] {
        while (!done.load()) {
            const int32_t count = list->count.load();
            for (int32_t h = 1; h <= count; h += 7) {
                void* rec = list_get(list, h);
                if (rec && list_index_of(list, rec) > count) faults++;
            }
        }
    });
    for (std::thread& t : threads)
        t.join();
    done.store(true);
    reader.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_LE(list->count.load(), writers * rounds);
}
