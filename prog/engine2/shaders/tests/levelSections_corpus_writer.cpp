// Writes the starting corpus of fuzz_levelSections into the folder given: levels of the sample
// scene with a portal mesh of two rooms and the scene's placement in them, a ray-tracer section and
// a level-lights record, together and each alone.
#include <levelLightsWriter.h>
#include <levelWriter.h>
#include <meshWriter.h>
#include <rtDumpBuilder.h>
#include <sceneWriter.h>
#include <scene/mvu_levelLights.h>
#include <scene/mvu_sceneRayTracers.h>

#include <cstdio>
#include <string>

namespace
{
constexpr uint32_t SCENE_VERSION = 0x20061207;

struct Parts
{
  bool portals = false, tracer = false, lights = false;
  uint32_t outsideSector = 0; // the sector of the scene's first node
};

std::vector<uint8_t> placement(uint32_t sector)
{
  std::vector<uint8_t> p;
  put_u32(p, 0);
  put_u32(p, 0);
  put_u32(p, 1); // the first node: in one sector
  put_u32(p, sector);
  put_u32(p, 0);
  put_u32(p, 0); // the second: outside
  put_u32(p, 1);
  return p;
}

std::vector<uint8_t> level(const Parts &parts)
{
  LevelDumpWriter w(true, 0);
  w.textureListDone();
  const SceneBodyRecord r = sample_scene_record(level_tag('\0', 'D', 'D', 'S'), 1);
  w.scene(level_tag('\0', 'S', 'C', 'N'), scene_section_payload(SCENE_VERSION, 1, scene_section_body(SCENE_VERSION, r)));
  if (parts.portals)
  {
    w.portalMesh(mesh_stream_bytes(two_open_cubes(2)));
    w.portalPlacement(placement(parts.outsideSector));
  }
  if (parts.tracer)
  {
    RtSoup soup;
    soup.materials = {"asphalt", "grass"};
    soup.addTriangle({-4, 0, -4}, {-4, 0, 4}, {4, 0, -4});
    soup.addTriangle({4, 0, -4}, {-4, 0, 4}, {4, 0, 4}, rtdump::FACE_FRONT_SOLID, 1);
    w.section(uint32_t(RAYTRACER_SECTION_TAG), rt_section_payload(soup));
  }
  if (parts.lights)
  {
    LevelLightsDesc d;
    d.sky[0] = 0.5f;
    d.dirs.push_back({});
    d.omnis.push_back({});
    d.lobes.push_back({});
    w.section(LEVEL_LIGHTS_SECTION_TAG, level_lights_bytes(d));
  }
  w.end();
  return w.bytes();
}
} // namespace

int main(int argc, char **argv)
{
  if (argc != 2)
  {
    fprintf(stderr, "usage: levelSections_corpus_writer <folder>\n");
    return 2;
  }
  const std::pair<const char *, Parts> cases[] = {{"all", {true, true, true, 0}}, {"portals", {true, false, false, 1}},
    {"portals_far_sector", {true, false, false, 7}}, {"tracer", {false, true, false, 0}}, {"lights", {false, false, true, 0}},
    {"scene", {}}};
  for (const auto &[name, parts] : cases)
    if (!save_bytes((std::string(argv[1]) + "/" + name).c_str(), level(parts)))
      return 1;
  return 0;
}
