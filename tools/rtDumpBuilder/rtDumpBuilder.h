// Builder of "RTdump" collision images and of the level dump's ray-tracer section from a triangle
// soup: face records, a uniform grid sized to the soup, the octree over blocks of cells and a tree
// of bounding spheres per occupied cell. The level writer, tests, benchmarks and the fuzz corpus use it.
#pragma once
#include <math/mvu_math3d.h>
#include <scene/mvu_rtDumpFormat.h>

#include <cstdint>
#include <string>
#include <vector>

struct RtSoupFace
{
  int32_t v[3];
  uint32_t flags = rtdump::FACE_FRONT_SOLID; // bits 0-3 of the face flags
  int32_t material = 0;                      // index into RtSoup::materials
};

struct RtSoup
{
  std::vector<Point3> verts;
  std::vector<RtSoupFace> faces;
  std::vector<std::string> materials; // physical-material names of the section's name table

  // A face of the three points (new vertices), front side as given.
  void addTriangle(const Point3 &a, const Point3 &b, const Point3 &c, uint32_t flags = rtdump::FACE_FRONT_SOLID, int material = 0);
};

struct RtBuildParams
{
  float cellSize = 0;        // 0: chosen from the soup's size and face count
  float facesPerCell = 2;    // the face references an occupied cell should hold, when choosing
  int leafFaces = 16;        // most references in one sphere-tree leaf
};

// The image alone. Faces of no area keep their records but are listed in no cell. Throws
// std::invalid_argument for a vertex index outside the soup or flags above bit 3, and
// std::length_error for an image of 2 GB or more.
std::vector<uint8_t> build_rt_image(const RtSoup &soup, const RtBuildParams &params = {});
// The "RTdump" stream of an image: magic, version, size, image.
std::vector<uint8_t> rt_dump_stream(const std::vector<uint8_t> &image, uint16_t version = rtdump::VERSION);
// The payload of a ray-tracer section: the tracer block (int32 length, stream), the face material
// indices and the name table.
std::vector<uint8_t> rt_section_payload(const std::vector<uint8_t> &dump_stream, const RtSoup &soup);
std::vector<uint8_t> rt_section_payload(const RtSoup &soup, const RtBuildParams &params = {});

// Reads the "v" and "f" lines of a Wavefront OBJ file (polygons as fans); "usemtl" names the
// physical material of the faces that follow. False when the file cannot be read (or is not a regular
// file); throws std::invalid_argument for a face corner that names no vertex.
bool load_obj_soup(const char *path, RtSoup &soup, uint32_t flags);

// Writes sample sections into the folder (created when missing); the number of files written.
int write_rt_corpus(const char *folder);
