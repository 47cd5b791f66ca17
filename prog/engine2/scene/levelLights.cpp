// The "SH3L" record read field by field into the in-memory set; offsets, counts and lobe ranges are
// checked against the record before anything is copied.
#include <scene/mvu_levelLights.h>

#include <ioSys/mvu_genIo.h>
#include <memory/mvu_mem.h>

#include <math.h>
#include <memory>
#include <string.h>

namespace
{
constexpr int ELEMENT_SIZE = 32;
constexpr float TWO_PI = 6.2831855f;
constexpr float FOUR_PI = 12.566371f;

struct RecordReader
{
  const uint8_t *bytes;
  int size;

  float f32(int at) const
  {
    float v;
    memcpy(&v, bytes + at, 4);
    return v;
  }
  int32_t i32(int at) const
  {
    int32_t v;
    memcpy(&v, bytes + at, 4);
    return v;
  }
  Point3 p3(int at) const { return {f32(at), f32(at + 4), f32(at + 8)}; }
  Color3 c3(int at) const { return {f32(at), f32(at + 4), f32(at + 8)}; }

  // The element offsets of an array whose offset and count sit at `field`; false when it does not lie
  // inside the record.
  bool array(int field, int &offset, int &count) const
  {
    offset = i32(field);
    count = i32(field + 4);
    if (count == 0)
      return true;
    return count > 0 && offset >= 0 && int64_t(offset) + int64_t(count) * ELEMENT_SIZE <= size;
  }
};

bool read_record(const RecordReader &r, LevelLights &l)
{
  for (int k = 0; k < 9; k++)
    l.sky.sh[k] = r.c3(12 * k);
  l.toneExp = r.p3(112);
  l.toneScale = r.p3(124);
  int dirAt, dirCount, omniAt, omniCount, lobeAt, lobeCount;
  if (!r.array(136, dirAt, dirCount) || !r.array(144, omniAt, omniCount) || !r.array(152, lobeAt, lobeCount))
    return false;
  for (int i = 0; i < dirCount; i++)
  {
    const int at = dirAt + ELEMENT_SIZE * i;
    const Color3 c = r.c3(at);
    l.dirLights.push_back({{c.r / TWO_PI, c.g / TWO_PI, c.b / TWO_PI}, r.f32(at + 12), r.p3(at + 16), r.f32(at + 28)});
  }
  for (int i = 0; i < omniCount; i++)
  {
    const int at = omniAt + ELEMENT_SIZE * i;
    const int32_t first = r.i32(at + 16), n = r.i32(at + 20);
    if (n < 0 || (n > 0 && (first < 0 || int64_t(first) + n > lobeCount)))
      return false;
    const float bodySq = r.f32(at + 24);
    l.omniLights.push_back({r.p3(at), r.f32(at + 12), first, n, bodySq, sqrtf(bodySq)});
  }
  for (int i = 0; i < lobeCount; i++)
  {
    const int at = lobeAt + ELEMENT_SIZE * i;
    const Color3 c = r.c3(at + 16);
    l.lobes.push_back({r.p3(at), {c.r / FOUR_PI, c.g / FOUR_PI, c.b / FOUR_PI}, r.f32(at + 28)});
  }
  return true;
}
} // namespace

LevelLights *load_level_lights(IGenLoad &stream)
{
  if (stream.readInt() != LEVEL_LIGHTS_TAG)
    return nullptr;
  const int size = stream.readInt();
  if (size < 0)
    return nullptr;
  // Freed also when a replaced fatal handler throws out of the read.
  struct Record
  {
    uint8_t *bytes = static_cast<uint8_t *>(main_allocator->alloc(1));
    ~Record() { main_allocator->free(bytes); }
  } record;
  if (!read_in_pieces(stream, size, main_allocator, record.bytes) || size < LEVEL_LIGHTS_HEADER_SIZE)
    return nullptr;
  std::unique_ptr<LevelLights> lights(new LevelLights);
  if (!read_record({record.bytes, size}, *lights))
    return nullptr;
  return lights.release();
}

int LevelLightsList::addFromStream(IGenLoad &stream, int dumpId)
{
  LevelLights *lights = load_level_lights(stream);
  if (!lights)
    return -1;
  for (int i = 0; i < sets.size(); i++)
    if (!sets[i].lights)
    {
      sets[i] = {lights, dumpId};
      return i;
    }
  return sets.append({lights, dumpId});
}

void LevelLightsList::clear()
{
  for (Slot &s : sets)
  {
    delete s.lights;
    s = {nullptr, -1};
  }
  sets.clear();
}

bool LevelLightsList::getLightingAt(const Point3 &p, SH3Lighting &out) const
{
  for (const Slot &s : sets)
    if (s.lights)
    {
      s.lights->getLightingAt(p, out, rayTest);
      return true;
    }
  out = sh3_zero_lighting;
  return false;
}

bool LevelLightsSectionHandler::loadSection(int dumpId, uint32_t, IGenLoad &stream, Tab<TextureId> &)
{
  // Held by a unique_ptr: a damaged record ends in a fatal error that unwinds through the read.
  std::unique_ptr<LevelLightsList> fresh(new LevelLightsList);
  if (fresh->addFromStream(stream, dumpId) < 0)
    return true;
  fresh->rayTest = rayTest;
  delete list;
  list = fresh.release();
  return true;
}

void LevelLightsSectionHandler::setRayTest(LightRayCallback *rays)
{
  rayTest = rays;
  if (list)
    list->rayTest = rays;
}
