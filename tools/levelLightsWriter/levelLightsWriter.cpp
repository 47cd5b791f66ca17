/*
 * Lays a light set out as a tagged binary record and writes sample records for the fuzz corpus.
 * The arrays are located by offsets computed up front from the element counts, so the sizes
 * assumed there must agree with the fields written afterwards. The corpus mixes well-formed
 * records with ones damaged by patching finished bytes.
 */
#include "levelLightsWriter.h"

#include <byteWriter.h>

#include <filesystem>
#include <string>

namespace
{
void put_color(std::vector<uint8_t> &out, const Color3 &c)
{
  put_f32(out, c.r);
  put_f32(out, c.g);
  put_f32(out, c.b);
}
} // namespace

std::vector<uint8_t> level_lights_bytes(const LevelLightsDesc &d)
{
  std::vector<uint8_t> out;
  put_i32(out, 0x32760000);
  // Holds the place of the size, which is set at the end once the length is known.
  put_i32(out, 0);
  for (float v : d.sky)
    put_f32(out, v);
  put_f32(out, 0);
  put_point3(out, d.toneExp);
  put_point3(out, d.toneScale);
  // Offsets count from the end of the 8-byte tag and size. The fixed part is 160 bytes and an
  // element of any of the three arrays is 32, so two directional and three omni lights give 160,
  // 224 and 320. A new field would have to change these numbers too.
  const int32_t dirAt = 160, omniAt = dirAt + 32 * int32_t(d.dirs.size()), lobeAt = omniAt + 32 * int32_t(d.omnis.size());
  for (int32_t v : {dirAt, int32_t(d.dirs.size()), omniAt, int32_t(d.omnis.size()), lobeAt, int32_t(d.lobes.size())})
    put_i32(out, v);
  for (const LightsDirDesc &l : d.dirs)
  {
    put_color(out, l.color);
    put_f32(out, l.rayLength);
    put_point3(out, l.dir);
    put_f32(out, l.cosAngle);
  }
  for (const LightsOmniDesc &l : d.omnis)
  {
    put_point3(out, l.pos);
    put_f32(out, l.rangeSq);
    put_i32(out, l.firstLobe);
    put_i32(out, l.lobeCount);
    put_f32(out, l.bodyRadiusSq);
    put_f32(out, 0); // the body radius is computed at load
  }
  for (const LightsLobeDesc &l : d.lobes)
  {
    put_point3(out, l.dir);
    put_f32(out, 0);
    put_color(out, l.color);
    put_f32(out, l.rangeSq);
  }
  set_i32(out, 4, int32_t(out.size() - 8));
  return out;
}

int write_level_lights_corpus(const char *folder)
{
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  LevelLightsDesc sky;
  for (int i = 0; i < 27; i++)
    sky.sky[i] = 0.1f * float(i % 5);
  LevelLightsDesc full = sky;
  full.toneExp = {0.8f, 1.0f, 1.2f};
  full.toneScale = {2, 1, 0.5f};
  full.dirs = {{{3, 3, 2}, 200, {0.6f, 0.8f, 0}, 0.98f}, {{1, 0, 0}, 50, {0, 1, 0}, 0.5f}};
  // The lobe runs are 0 to 1, then 2, then none, which together cover the three lobes below.
  full.omnis = {{{2, 1, 0}, 400, 0, 2, 0.25f}, {{-5, 2, 1}, 25, 2, 1, 4}, {{0, 0, 9}, 81, 0, 0, 1}};
  full.lobes = {{{0, -1, 0}, {5, 4, 3}, 400}, {{-1, 0, 0}, {1, 1, 1}, 100}, {{0.6f, 0, 0.8f}, {2, 0, 0}, 25}};
  std::vector<uint8_t> badRange = level_lights_bytes(full);
  // Skips the two 32-byte directional lights, then 16 bytes of position and squared range to reach
  // firstLobe. Starting at 2 with a count of 2 needs four lobes where three exist.
  set_i32(badRange, LIGHTS_ARRAYS_START + 64 + 16, 2); // the first omni light's lobes run past the end
  std::vector<uint8_t> wrongTag = level_lights_bytes(sky);
  wrongTag[3] = 0x33;
  const std::vector<std::vector<uint8_t>> files = {level_lights_bytes(LevelLightsDesc{}), level_lights_bytes(sky), level_lights_bytes(full),
    badRange, wrongTag};
  int written = 0;
  for (size_t i = 0; i < files.size(); i++)
    written += write_bytes_file((std::string(folder) + "/lights" + std::to_string(i) + ".bin").c_str(), files[i]);
  return written;
}
