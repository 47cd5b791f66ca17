/*
 * Gathers data and resource records in memory and turns them into one pack. bytes() writes the
 * whole index first, with a zero in place of every data offset, then appends the payloads and goes
 * back to fill in where each one landed. Nothing is checked when records are added; a name that is
 * too long shows only when the pack is built, so save() can throw as well as return false. The
 * corpus function builds four small packs through the same calls.
 */
#include "grpWriter.h"
#include <blkWriter.h>
#include <gameRes/mvu_gameResSystem.h>
#include <ioSys/mvu_memIo.h>
#include <filesystem>
#include <stdexcept>

namespace
{
void write_name(MemorySaveStream &cwr, const std::string &name)
{
  // The length is stored in a single byte, so 256 would wrap to 0 and the reader would lose its
  // place.
  if (name.size() > 255)
    throw std::length_error("GRP0 names hold at most 255 bytes: " + name);
  cwr.writeUInt8(uint8_t(name.size()));
  cwr.write(name.data(), int(name.size()));
}
} // namespace

void GrpWriter::addData(uint32_t classId, const std::string &name, const std::vector<uint8_t> &bytes)
{
  data.push_back({classId, name, bytes});
}

void GrpWriter::addResource(const std::string &name, uint32_t classId, const std::string &dataName,
  const std::vector<std::string> &refs)
{
  resources.push_back({name, classId, dataName, refs});
}

std::vector<uint8_t> GrpWriter::bytes() const
{
  MemorySaveStream cwr;
  cwr.writeInt(GRP0_LABEL);
  cwr.writeInt(int32_t(data.size()));
  std::vector<int> offsetAt;
  for (const Data &d : data)
  {
    cwr.writeInt(int32_t(d.classId));
    write_name(cwr, d.name);
    // Remembers where this record's offset field lies, as the payload's position is not known
    // until the index is complete.
    offsetAt.push_back(cwr.tell());
    cwr.writeInt(0);
  }
  cwr.writeInt(int32_t(resources.size()));
  for (const Resource &r : resources)
  {
    write_name(cwr, r.name);
    cwr.writeInt(int32_t(r.classId));
    write_name(cwr, r.dataName);
    cwr.beginBlock();
    cwr.writeInt(int32_t(r.refs.size()));
    for (const std::string &ref : r.refs)
      write_name(cwr, ref);
    cwr.endBlock();
  }
  for (size_t i = 0; i < data.size(); i++)
  {
    // The zero written in the index stays and marks a record without bytes.
    if (data[i].bytes.empty())
      continue;
    int at = cwr.tell();
    cwr.write(data[i].bytes.data(), int(data[i].bytes.size()));
    int end = cwr.tell();
    // Patches the index, then returns to the end so that the next payload is appended rather than
    // written over the records behind this field.
    cwr.seekAbsolute(offsetAt[i]);
    cwr.writeInt(at);
    cwr.seekAbsolute(end);
  }
  return cwr.bytes();
}

bool GrpWriter::save(const char *path) const { return write_bytes_file(path, bytes()); }

int write_grp_corpus(const char *folder)
{
  std::filesystem::create_directories(folder);
  const std::vector<uint8_t> payload = {3, 0, 0, 0, 'a', 'b', 'c', 0x11, 0x22, 0x33, 0x44};
  std::vector<GrpWriter> packs(4);
  packs[0].addData(0x10, "mesh", payload);
  packs[0].addResource("model", 0x10, "mesh", {"tex", ""});
  packs[0].addData(0x20, "tex", {1, 0, 0, 0, 9});
  packs[0].addResource("tex", 0x20, "tex");
  packs[1].addData(0x10, "absent", {});
  packs[1].addResource("ghost", 0x10, "absent", {"model"});
  // A resource whose data name matches no data record of the pack.
  packs[2].addResource("orphan", 0x30, "nothing");
  packs[3].addData(0x10, "a", payload);
  packs[3].addData(0x10, "b", payload);
  // The two resources refer to each other, and the second also holds an empty and a repeated
  // reference.
  packs[3].addResource("first", 0x10, "a", {"second"});
  packs[3].addResource("second", 0x10, "b", {"first", "", "first"});
  int written = 0;
  for (size_t i = 0; i < packs.size(); i++)
  {
    std::string path = std::string(folder) + "/pack" + std::to_string(i) + ".grp";
    written += packs[i].save(path.c_str()) ? 1 : 0;
  }
  return written;
}
