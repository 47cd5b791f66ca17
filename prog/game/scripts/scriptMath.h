// The arithmetic behind a few script functions, kept apart so that it can be checked on its own.
#pragma once
#include <math/mvu_math3d.h>
#include <stdint.h>

// Whether the segment from start along dir (of length |dir|) crosses the triangle a b c, either side;
// a negative zero barycentric coordinate counts as outside, a hit at t = |dir| does not count.
bool segment_hits_triangle(const Point3 &start, const Point3 &dir, const Point3 &a, const Point3 &b, const Point3 &c);
// The contact time of the x/z motions (-10000 when there is none).
float time_to_contact(const Point3 &p, const Point3 &v, const Point3 &q);
// The lookup2 hash of the bytes (12-byte blocks, then the tail).
uint32_t hash_string_lookup2(const char *text, uint32_t initial);
// A packed colour's r, g, b as 0..1 (bits 16-23, 8-15, 0-7).
Color3 unpacked_color3(E3DCOLOR c);
// Relative paths inside the game's folder only: no root, drive or "..", at most 511 characters.
bool script_path_allowed(const char *path);
