/*
 * Turns a data-block text into a light set description, and samples such a set at a point. Parsing
 * fills a LevelLightsDesc and reports bad input by throwing; write_text_level_lights catches that
 * at the outer edge and turns it into a message and false. For sampling, the description is first
 * serialised and loaded back by the engine's reader, so the samples come from the stored form and
 * not from the description directly.
 */
#include "levelLightsText.h"

#include <byteWriter.h>
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <scene/mvu_levelLights.h>
#include <toolInput.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace
{
void put_color(Color3 &c, const Point3 &p) { c = {p.x, p.y, p.z}; }

// The default goes through the same check as a value from the text. The test is written as a
// negation so that a NaN, which compares false with everything, is refused too.
float positive(const DataBlock &b, const char *key, float def)
{
  const float v = b.getReal(key, def);
  if (!(v > 0))
    throw std::invalid_argument(std::string(key) + " must be positive");
  return v;
}

void omni_from_text(const DataBlock &b, LevelLightsDesc &d)
{
  LightsOmniDesc o;
  o.pos = b.getPoint3("pos", Point3(0, 0, 0));
  const float range = positive(b, "range", 10), body = b.getReal("bodyRadius", 0.5f);
  o.rangeSq = range * range;
  o.bodyRadiusSq = body * body;
  // All omni lights share one lobe array, and each light owns a contiguous run of it. The start is
  // taken before this light's lobes are appended: after a light with two lobes, the next one with
  // a single lobe gets firstLobe 2 and lobeCount 1.
  o.firstLobe = int32_t(d.lobes.size());
  for (int i = 0; i < b.blockCount(); i++)
  {
    const DataBlock &l = *b.getBlock(i);
    if (strcmp(block_name_text(l), "lobe") != 0)
      throw std::invalid_argument(std::string("unknown block '") + block_name_text(l) + "' in an omni light");
    LightsLobeDesc lobe;
    lobe.dir = l.getPoint3("dir", Point3(0, -1, 0)).normalized();
    put_color(lobe.color, l.getPoint3("color", Point3(0, 0, 0)));
    // A lobe without a range of its own inherits the light's, and like it is stored squared: 10
    // becomes 100.
    const float r = positive(l, "range", range);
    lobe.rangeSq = r * r;
    d.lobes.push_back(lobe);
  }
  o.lobeCount = int32_t(d.lobes.size()) - o.firstLobe;
  d.omnis.push_back(o);
}
} // namespace

LevelLightsDesc level_lights_from_text(const DataBlock &text)
{
  LevelLightsDesc d;
  const int skyId = text.getNameId("sky");
  int k = 0;
  // The sky parameter repeats under one name, so the parameters are walked by index and their
  // order in the text numbers the coefficients. Coefficient 2 fills sky[6] to sky[8]; a tenth is
  // refused before it could write past the 27 floats.
  for (int i = 0; i < text.paramCount(); i++)
    if (text.getParamNameId(i) == skyId)
    {
      if (k == 9)
        throw std::invalid_argument("more than 9 sky coefficients");
      const Point3 c = text.getPoint3(i);
      d.sky[3 * k] = c.x, d.sky[3 * k + 1] = c.y, d.sky[3 * k + 2] = c.z;
      k++;
    }
  d.toneExp = text.getPoint3("toneExp", Point3(1, 1, 1));
  d.toneScale = text.getPoint3("toneScale", Point3(1, 1, 1));
  for (int i = 0; i < text.blockCount(); i++)
  {
    const DataBlock &b = *text.getBlock(i);
    if (strcmp(block_name_text(b), "dir") == 0)
    {
      LightsDirDesc l;
      put_color(l.color, b.getPoint3("color", Point3(0, 0, 0)));
      l.dir = b.getPoint3("dir", Point3(0, 1, 0)).normalized();
      l.rayLength = positive(b, "rayLength", 100);
      l.cosAngle = b.getReal("cosAngle", 0.99f);
      d.dirs.push_back(l);
    }
    else if (strcmp(block_name_text(b), "omni") == 0)
      omni_from_text(b, d);
    else
      throw std::invalid_argument(std::string("unknown block '") + block_name_text(b) + "'");
  }
  return d;
}

LevelLightsDesc read_text_level_lights(const char *textPath)
{
  std::string bytes, error;
  if (!read_tool_input(textPath, bytes, error))
    throw std::invalid_argument(std::string("can't read '") + textPath + "': " + error);
  DataBlock text;
  if (!text.loadTextCopy(bytes.data(), int(bytes.size()), textPath))
    throw std::invalid_argument(std::string("can't parse '") + textPath + "'");
  return level_lights_from_text(text);
}

bool write_text_level_lights(const char *textPath, const char *recordPath)
{
  try
  {
    return write_bytes_file(recordPath, level_lights_bytes(read_text_level_lights(textPath)));
  }
  catch (const std::exception &e)
  {
    fprintf(stderr, "levelLightsWriter: %s: %s\n", textPath, e.what());
    return false;
  }
}

std::unique_ptr<LevelLights> load_described_lights(const LevelLightsDesc &desc)
{
  const std::vector<uint8_t> bytes = level_lights_bytes(desc);
  // The stream is given a pointer into bytes, so bytes must stay alive and unchanged while the
  // lights load.
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  std::unique_ptr<LevelLights> lights(load_level_lights(stream));
  if (!lights)
    throw std::invalid_argument("the light set does not read back");
  return lights;
}

void sample_level_lights(const LevelLights &lights, const Point3 &p, float out[27])
{
  SH3Lighting sh;
  lights.getLightingAt(p, sh, nullptr);
  // Copies the structure whole, so SH3Lighting must be exactly 27 packed floats, 108 bytes, to
  // fill out without overrunning it.
  memcpy(out, &sh, sizeof(sh));
}
