/*
 * Puts a class id, low byte first, directly in front of an object's data and saves the result with
 * a single write. The corpus function sends three small samples through that same path, so they
 * share the layout of any other saved resource.
 */
#include "resFileWriter.h"
#include <cstdio>
#include <sys/stat.h>

std::vector<uint8_t> resource_file_bytes(uint32_t classId, const std::vector<uint8_t> &objectData)
{
  std::vector<uint8_t> out;
  for (int i = 0; i < 4; i++)
    out.push_back(uint8_t(classId >> (8 * i)));
  out.insert(out.end(), objectData.begin(), objectData.end());
  return out;
}

static bool write_bytes(const char *path, const std::vector<uint8_t> &bytes)
{
  FILE *f = fopen(path, "wb");
  if (!f)
    return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and a failing close counts as failure too, since
  // buffered bytes may reach the disk only then.
  return fclose(f) == 0 && ok;
}

bool save_resource_file(const char *path, uint32_t classId, const std::vector<uint8_t> &objectData)
{
  return write_bytes(path, resource_file_bytes(classId, objectData));
}

int write_res_file_corpus(const char *folder)
{
  mkdir(folder, 0777);
  // The fuzz target registers "blob" (int32 length, then the bytes).
  struct Sample
  {
    const char *name;
    uint32_t classId;
    std::vector<uint8_t> data;
  } samples[] = {
    {"blob", make_class_id('b', 'l', 'o', 'b'), {4, 0, 0, 0, 1, 2, 3, 4}},
    {"blob_empty", make_class_id('b', 'l', 'o', 'b'), {0, 0, 0, 0}},
    {"unknown", make_class_id('D', 'd', 'y', 'n'), {1, 2, 3}},
  };
  int n = 0;
  for (const Sample &s : samples)
    n += save_resource_file((std::string(folder) + "/" + s.name).c_str(), s.classId, s.data) ? 1 : 0;
  return n;
}
