#pragma once
// Little-endian number writers shared by the test-file writers: each appends one stored field to a
// byte buffer in the order the engine reads it.

#include <math/mvu_math3d.h>

#include <cstddef>
#include <cstdint>
#include <vector>

void put_u16(std::vector<uint8_t> &out, uint16_t v);
void put_i32(std::vector<uint8_t> &out, int32_t v);
void put_f32(std::vector<uint8_t> &out, float f);
void put_point3(std::vector<uint8_t> &out, const Point3 &p);
// Overwrites the four bytes at `at`, for counts and offsets known only after what follows them.
void set_i32(std::vector<uint8_t> &out, size_t at, int32_t v);
// The whole file at path; false when it cannot be written in full.
bool write_bytes_file(const char *path, const std::vector<uint8_t> &bytes);
