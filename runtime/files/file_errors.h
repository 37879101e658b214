// The BASIC error numbers the file statements raise, named once.
#pragma once

#include "runtime/core/errors.h"

#include <cstdint>

// Each name is an error number raised through raise_error. raw_code_error in file_table.cpp maps
// raw platform codes onto 54, 70 and 75.
constexpr int32_t error_field_overflow = 50;
constexpr int32_t error_bad_file_number = 52;
constexpr int32_t error_file_not_found = 53;
constexpr int32_t error_bad_file_mode = 54;
constexpr int32_t error_file_already_open = 55;
constexpr int32_t error_bad_record_length = 59;
constexpr int32_t error_bad_record_number = 63;
constexpr int32_t error_bad_file_name = 64;
constexpr int32_t error_device_unavailable = 68;
constexpr int32_t error_permission_denied = 70;
constexpr int32_t error_path_file_access = 75;
constexpr int32_t error_path_not_found = 76;
