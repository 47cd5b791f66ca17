// Soups from OBJ files, and the sample sections of the fuzz corpus.
#include "rtDumpBuilder.h"

#include <toolInput.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

// Expects an empty soup, because positive OBJ indices are taken from its first vertex. Faces
// before any "usemtl" get material 0.
bool load_obj_soup(const char *path, RtSoup &soup, uint32_t flags)
{
  std::string text, error;
  if (!read_tool_input(path, text, error))
    return false;
  std::istringstream in(text);
  int material = 0;
  std::string line;
  while (std::getline(in, line))
  {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "v")
    {
      Point3 p;
      words >> p.x >> p.y >> p.z;
      soup.verts.push_back(p);
    }
    else if (kind == "usemtl")
    {
      std::string name;
      words >> name;
      // Each "usemtl" line adds an entry, even when the name was used before.
      material = int(soup.materials.size());
      soup.materials.push_back(name);
    }
    else if (kind == "f")
    {
      std::vector<int32_t> corners;
      for (std::string w; words >> w;)
      {
        const int i = std::stoi(w); // "v/vt/vn": the vertex comes first
        // OBJ counts from 1, and negative numbers count back from the latest vertex: after 8
        // vertices, 1 gives 0 and -1 gives 7. An index of 0 becomes -1 and is rejected.
        const int64_t corner = i < 0 ? int64_t(soup.verts.size()) + i : int64_t(i) - 1;
        if (corner < 0 || corner >= int64_t(soup.verts.size()))
          throw std::invalid_argument("face vertex " + w + " outside the " + std::to_string(soup.verts.size()) + " vertices");
        corners.push_back(int32_t(corner));
      }
      // Corners 0 1 2 3 give (0,1,2) and (0,2,3); fewer than three corners add no face.
      for (size_t k = 2; k < corners.size(); k++)
        soup.faces.push_back({{corners[0], corners[k - 1], corners[k]}, flags, material});
    }
  }
  return true;
}

namespace
{
// A floor, a wall on it and a box standing apart, with two materials.
RtSoup sample_room(uint32_t wall_flags)
{
  RtSoup s;
  s.materials = {"asphalt", "glass"};
  s.addTriangle({0, 0, 0}, {0, 0, 4}, {4, 0, 0});
  s.addTriangle({4, 0, 0}, {0, 0, 4}, {4, 0, 4});
  s.addTriangle({0, 0, 0}, {4, 0, 0}, {0, 3, 0}, wall_flags, 1);
  s.addTriangle({4, 0, 0}, {4, 3, 0}, {0, 3, 0}, wall_flags, 1);
  s.addTriangle({2, 1, 2}, {3, 1, 2}, {2, 2, 3}, 3);
  return s;
}
} // namespace

// Covers an empty soup, a chosen cell size, and fixed sizes 0.5 and 3 with leaves of at most 1 and
// 2 faces.
int write_rt_corpus(const char *folder)
{
  // The result is ignored because the folder may exist already; if it cannot be used, the fopen
  // calls fail.
  mkdir(folder, 0777);
  std::vector<std::vector<uint8_t>> samples;
  samples.push_back(rt_section_payload(RtSoup{}));
  samples.push_back(rt_section_payload(sample_room(1)));
  samples.push_back(rt_section_payload(sample_room(2), {0.5f, 2, 1}));
  samples.push_back(rt_section_payload(sample_room(3), {3, 2, 2}));
  int n = 0;
  for (size_t i = 0; i < samples.size(); i++)
  {
    const std::string path = std::string(folder) + "/rtsection" + std::to_string(i);
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
      continue;
    const bool ok = fwrite(samples[i].data(), 1, samples[i].size(), f) == samples[i].size();
    // fclose comes first in the condition, so the file is closed even after a short write.
    n += fclose(f) == 0 && ok ? 1 : 0;
  }
  return n;
}
