/*
 * Builds a stream in memory through chained calls and writes a small set of sample streams to
 * disk. Points go into one list; each action becomes a record that starts with its kind number and
 * goes into the init or the update list, as toInit stands at the time of the call. Nothing is
 * checked on the way, so point indices, node names and unknown kinds reach the stream as given.
 * bytes() then joins the header, the points and both lists, and can be called again after more
 * records are added.
 */
#include "fastPhysWriter.h"
#include <byteWriter.h>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

FastPhysWriter::Record &FastPhysWriter::Record::i32(int32_t v)
{
  put_i32(bytes, v);
  return *this;
}

FastPhysWriter::Record &FastPhysWriter::Record::f32(float v)
{
  put_f32(bytes, v);
  return *this;
}

FastPhysWriter::Record &FastPhysWriter::Record::p3(const Point3 &p) { return f32(p.x).f32(p.y).f32(p.z); }

// A two-byte length, low byte first, then the characters with no terminator: "Head" gives 4, 0 and
// four letters.
FastPhysWriter::Record &FastPhysWriter::Record::name(const std::string &s)
{
  bytes.push_back(uint8_t(s.size()));
  bytes.push_back(uint8_t(s.size() >> 8));
  bytes.insert(bytes.end(), s.begin(), s.end());
  return *this;
}

// The returned reference points into the vector, so the next add to the same list may invalidate
// it; callers finish a record's fields before starting another.
FastPhysWriter::Record &FastPhysWriter::add(int32_t kind)
{
  std::vector<Record> &list = toInit ? initRecords : updateRecords;
  list.emplace_back();
  return list.back().i32(kind);
}

// Actions refer to points by index, which is the order of these calls starting at 0; toInit has no
// effect here.
FastPhysWriter &FastPhysWriter::point(float gravity, float damping)
{
  points.emplace_back(gravity, damping);
  return *this;
}

FastPhysWriter &FastPhysWriter::integrate(int32_t first, int32_t end)
{
  add(1).i32(first).i32(end);
  return *this;
}

FastPhysWriter &FastPhysWriter::pin(int32_t point, const Point3 &local, const std::string &node)
{
  add(2).i32(point).p3(local).name(node);
  return *this;
}

FastPhysWriter &FastPhysWriter::follow(int32_t point, const Point3 &local, const std::string &node)
{
  add(3).i32(point).p3(local).name(node);
  return *this;
}

FastPhysWriter &FastPhysWriter::stick(int32_t a, int32_t b, float damping)
{
  add(4).i32(a).i32(b).f32(damping);
  return *this;
}

FastPhysWriter &FastPhysWriter::elastic(int32_t a, int32_t b, float min_factor, float max_factor)
{
  add(5).i32(a).i32(b).f32(min_factor).f32(max_factor);
  return *this;
}

FastPhysWriter &FastPhysWriter::aim(int32_t a, int32_t b, const Point3 &aim, const std::string &node)
{
  add(6).i32(a).i32(b).p3(aim).name(node);
  return *this;
}

namespace
{
// Shared end of the cone and wedge records. It is a template because Record is private to the
// writer and cannot be named here, while its type can still be deduced.
template <class R>
void shape_tail(R &r, float radius, float half_angle, const std::vector<int32_t> &points, const std::vector<FastPhysWriterSegment> &segments)
{
  r.f32(radius).f32(half_angle).i32(int32_t(points.size()));
  for (int32_t p : points)
    r.i32(p);
  r.i32(int32_t(segments.size()));
  for (const FastPhysWriterSegment &s : segments)
    r.i32(s.a).i32(s.b).i32(s.steps);
}
} // namespace

FastPhysWriter &FastPhysWriter::cone(const std::string &node, const Point3 &centre, const Point3 &axis, float radius, float half_angle,
  const std::vector<int32_t> &pts, const std::vector<FastPhysWriterSegment> &segments)
{
  shape_tail(add(7).name(node).p3(centre).p3(axis), radius, half_angle, pts, segments);
  return *this;
}

FastPhysWriter &FastPhysWriter::wedge(const std::string &node, const Point3 &centre, const Point3 &axis1, const Point3 &axis2,
  float radius, float half_angle, const std::vector<int32_t> &pts, const std::vector<FastPhysWriterSegment> &segments)
{
  shape_tail(add(8).name(node).p3(centre).p3(axis1).p3(axis2), radius, half_angle, pts, segments);
  return *this;
}

FastPhysWriter &FastPhysWriter::spring(int32_t a, int32_t b, const Point3 &axis, const std::string &node, float stiffness)
{
  add(9).i32(a).i32(b).p3(axis).name(node).f32(stiffness);
  return *this;
}

FastPhysWriter &FastPhysWriter::raw(int32_t kind, const std::vector<int32_t> &words)
{
  Record &r = add(kind);
  for (int32_t w : words)
    r.i32(w);
  return *this;
}

// Records carry no byte length, so a reader has to know the fields of each kind to find the next
// one. The init list comes first, and an empty list still writes its zero count: a writer with no
// calls gives 16 bytes.
std::vector<uint8_t> FastPhysWriter::bytes() const
{
  std::vector<uint8_t> out;
  put_i32(out, 0x30687066); // "fph0"
  put_i32(out, int32_t(points.size()));
  for (const auto &p : points)
  {
    put_f32(out, p.first);
    put_f32(out, p.second);
  }
  for (const std::vector<Record> *list : {&initRecords, &updateRecords})
  {
    put_i32(out, int32_t(list->size()));
    for (const Record &r : *list)
      out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  }
  return out;
}

int write_fast_phys_corpus(const char *folder)
{
  // The result is ignored so that an existing folder is accepted; if the folder cannot be made,
  // the opens below fail and the count stays 0.
  mkdir(folder, 0777);
  FastPhysWriter tail;
  tail.point(0, 0).point(9.8f, 0.5f).point(9.8f, 0.5f);
  tail.toInit = true;
  tail.pin(0, {0, 0, 0}, "Head").follow(1, {0, -1, 0}, "head");
  tail.toInit = false;
  tail.pin(0, {0, 0, 0}, "Head").integrate(1, 3).stick(0, 1, 0.5f).elastic(1, 2, 0.9f, 1.1f).aim(0, 1, {0, -1, 0}, "Head");
  tail.cone("Head", {0, 0, 0}, {0, 1, 0}, 0.5f, 0.7f, {1, 2}, {{1, 2, 4}, {0, 1, 0}});
  tail.wedge("Root", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 0.5f, 0.3f, {2}, {{1, 2, -1}});
  tail.spring(0, 1, {0, 1, 0}, "Head", 2.0f);
  FastPhysWriter empty;
  FastPhysWriter bad;
  // No named method writes kind 12; they use 1 to 9.
  bad.point(1, 1).raw(12, {0});
  const std::vector<std::vector<uint8_t>> samples = {tail.bytes(), empty.bytes(), bad.bytes()};
  int n = 0;
  for (const std::vector<uint8_t> &s : samples)
  {
    const std::string path = std::string(folder) + "/system" + std::to_string(n);
    if (FILE *f = fopen(path.c_str(), "wb"))
    {
      fwrite(s.data(), 1, s.size(), f);
      fclose(f);
      // Counts only files that opened, which also keeps the numbers in the file names consecutive.
      n++;
    }
  }
  return n;
}
