// The "RTdump" collision image: the stream header and the byte layout of the image that the static
// scene ray tracer uses in place and the tools' builder writes. Offsets are bytes from the image
// start, or from the grid header's start where the record says so; every field is 32-bit LE.
#pragma once
#include <cstdint>

namespace rtdump
{
inline constexpr char MAGIC[6] = {'R', 'T', 'd', 'u', 'm', 'p'};
inline constexpr uint16_t VERSION = 338;

// Image header fields (byte offsets).
enum HeaderField : int
{
  HDR_BOX_MIN = 0,
  HDR_BOX_MAX = 12,
  HDR_SPHERE_CENTER = 24,
  HDR_SPHERE_RADIUS = 36,
  HDR_SPHERE_RADIUS2 = 40,
  HDR_CELL_SIZE = 44,
  HDR_CELL_LO = 56,
  HDR_CELL_HI = 68,
  HDR_VERTS = 80,
  HDR_VERT_COUNT = 84,
  HDR_FACE_VERTS = 88,
  HDR_FACE_COUNT = 92,
  HDR_FACE_RECORDS = 96,
  HDR_FACE_REFS = 100,
  HDR_FACE_REF_COUNT = 104,
  HDR_GRID = 108,
  HEADER_SIZE = 112,
};

inline constexpr int VERTEX_SIZE = 12;
inline constexpr int FACE_VERTS_SIZE = 12;
inline constexpr int FACE_RECORD_SIZE = 28; // normal x3, sphere centre x3, squared radius
inline constexpr int GRID_HEADER_SIZE = 16; // cell records (grid offset), their count, levels, block span
inline constexpr int CELL_RECORD_SIZE = 44; // 8 child grid offsets, then the block's lowest cell x, y, z
inline constexpr int OCTREE_NODE_SIZE = 32; // 8 child grid offsets
inline constexpr int SPHERE_NODE_SIZE = 24; // centre x3, squared radius, left, right (interior)
inline constexpr int SPHERE_LEAF_SIZE = 28; // centre x3, squared radius, 0, first ref, end ref (image offsets)

inline constexpr uint32_t REF_FACE_MASK = 0xFFFFFF;
inline constexpr int REF_FLAGS_SHIFT = 24;

// Face flags.
inline constexpr uint32_t FACE_FRONT_SOLID = 1;
inline constexpr uint32_t FACE_BACK_SOLID = 2;
inline constexpr uint32_t FACE_CHARACTERS = 4;
inline constexpr uint32_t FACE_NO_PHYSICS = 8;
inline constexpr uint32_t FACE_CAMERA = 16;
inline constexpr uint32_t FACE_BULLETS = 32;
inline constexpr uint32_t FACE_CHARACTERS2 = 64;
inline constexpr uint32_t FACE_CHARACTERS3 = 128;

inline constexpr int octant(int x_bit, int y_bit, int z_bit) { return x_bit + 2 * y_bit + 4 * z_bit; }
} // namespace rtdump
