// Writes fast-physics systems in their "fph0" stream form for tests, fuzz corpora and the demo data.
// Actions go to the update list unless toInit is set.
#pragma once
#include <math/mvu_math3d.h>
#include <cstdint>
#include <string>
#include <vector>

struct FastPhysWriterSegment
{
  int32_t a, b, steps;
};

class FastPhysWriter
{
public:
  FastPhysWriter &point(float gravity, float damping);
  FastPhysWriter &integrate(int32_t first, int32_t end);
  FastPhysWriter &pin(int32_t point, const Point3 &local, const std::string &node);
  FastPhysWriter &follow(int32_t point, const Point3 &local, const std::string &node);
  FastPhysWriter &stick(int32_t a, int32_t b, float damping);
  FastPhysWriter &elastic(int32_t a, int32_t b, float min_factor, float max_factor);
  FastPhysWriter &aim(int32_t a, int32_t b, const Point3 &aim, const std::string &node);
  FastPhysWriter &cone(const std::string &node, const Point3 &centre, const Point3 &axis, float radius, float half_angle,
    const std::vector<int32_t> &points, const std::vector<FastPhysWriterSegment> &segments);
  FastPhysWriter &wedge(const std::string &node, const Point3 &centre, const Point3 &axis1, const Point3 &axis2, float radius,
    float half_angle, const std::vector<int32_t> &points, const std::vector<FastPhysWriterSegment> &segments);
  FastPhysWriter &spring(int32_t a, int32_t b, const Point3 &axis, const std::string &node, float stiffness);
  // A record of any kind with the given fields, for damaged streams.
  FastPhysWriter &raw(int32_t kind, const std::vector<int32_t> &words);
  std::vector<uint8_t> bytes() const;

  bool toInit = false;

private:
  struct Record
  {
    std::vector<uint8_t> bytes;
    Record &i32(int32_t v);
    Record &f32(float v);
    Record &p3(const Point3 &p);
    Record &name(const std::string &s);
  };
  Record &add(int32_t kind);
  std::vector<std::pair<float, float>> points;
  std::vector<Record> initRecords, updateRecords;
};

// Sample systems for the fuzz_fastPhys starting corpus; returns the number written.
int write_fast_phys_corpus(const char *folder);
