// The level load from written level files: which sections reach which owner, the load's fatal
// errors, and a reload and an unload that leave nothing of the level behind.
#include <gamePhysWorld.h>
#include <gameScene.h>
#include <levelEnvironment.h>
#include <levelLoad.h>
#include <shLighting.h>
#include <worldTraces.h>

#include <levelWriter.h>
#include <rtDumpBuilder.h>

#include <3d/mvu_drv3d.h>
#include <ioSys/mvu_memIo.h>
#include <scene/mvu_physMat.h>
#include <shaders/mvu_shaders.h>
#include <testing/mvu_demoShaders.h>
#include <testing/mvu_testing.h>
#include <workCycle/mvu_startupModules.h>

#include <gtest/gtest.h>
#include <cstring>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Section = std::pair<uint32_t, std::vector<uint8_t>>;

// Appends the float's bit pattern unchanged; memcpy avoids reading a float through an integer
// pointer.
void put_float(std::vector<uint8_t> &out, float f)
{
  uint32_t u;
  memcpy(&u, &f, 4);
  put_u32(out, u);
}

std::vector<uint8_t> floats(std::initializer_list<float> values)
{
  std::vector<uint8_t> out;
  for (float f : values)
    put_float(out, f);
  return out;
}

// fog on, exp2 off, density 0.02, colour 0xFF102030, z 0.5 .. 800, then the given tail floats.
std::vector<uint8_t> envp(std::initializer_list<float> tail, bool second_colour = false)
{
  // The fixed part is six 4-byte values, 24 bytes. Each tail float adds 4 and the second colour
  // another 4, so three tail floats with the colour make 24 + 12 + 4 = 40.
  std::vector<uint8_t> out;
  put_u32(out, 1);
  put_u32(out, 0);
  put_float(out, 0.02f);
  put_u32(out, 0xFF102030);
  put_float(out, 0.5f);
  put_float(out, 800.f);
  size_t i = 0;
  for (float f : tail)
  {
    // The index advances just when a second colour is wanted. The colour goes in before the third
    // float, so a tail of fewer than three floats gets none.
    if (second_colour && i++ == 2)
      put_u32(out, 0xFF405060); // colour 2 stands third in the tail
    put_float(out, f);
  }
  return out;
}

// A floor at y = 0 over x, z in -50 .. 50.
std::vector<uint8_t> floor_tracer()
{
  RtSoup soup;
  soup.materials.push_back("road");
  // Both triangles share the diagonal from (-50, -50) to (50, 50) and are wound so that the cross
  // product of their edges points up; the normal test relies on y being +1.
  soup.addTriangle(Point3(-50, 0, -50), Point3(-50, 0, 50), Point3(50, 0, 50));
  soup.addTriangle(Point3(-50, 0, -50), Point3(50, 0, 50), Point3(50, 0, -50));
  return rt_section_payload(soup);
}

// Each test runs in its own temporary folder with a fresh device, so level names and file paths
// are relative to that folder. A test writes dumps under levels/, loads them by bare name and
// reads the result from the game's global scene, world and environment. As those globals outlive
// the test object, TearDown has to empty them.
class LevelLoad : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(open_demo_shader_device("level load")) << Driver3d::get_last_error();
    ASSERT_TRUE(getcwd(home, sizeof(home)));
    // mkdtemp replaces the X characters in place, so the template must be a writable array.
    char tmpl[] = "/tmp/levelLoadXXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    folder = tmpl;
    ASSERT_EQ(chdir(folder.c_str()), 0);
    mkdir("levels", 0755);
    skyScaleVar = get_shader_variable_id("sky_scale");
    PhysMat::init("config/physmat.blk");
  }
  void TearDown() override
  {
    // The level goes first, while the materials and the device it was loaded with still exist.
    unload_level();
    PhysMat::release();
    // The working directory is the folder about to be deleted, so the process steps out of it
    // first.
    EXPECT_EQ(chdir(home), 0);
    std::string cmd = "rm -rf " + folder;
    EXPECT_EQ(system(cmd.c_str()), 0);
    term_startup_modules(1);
    Driver3d::release_driver();
  }
  void write(const char *path, const std::vector<Section> &sections)
  {
    LevelDumpWriter w;
    for (const Section &s : sections)
      w.section(s.first, s.second);
    w.end();
    ASSERT_TRUE(w.save(path));
  }
  // Hands over the global dump pointer, which the tests then inspect: set after a .bin level, null
  // after a folder level.
  void load(const char *name) { load_level(name, level_dump); }

  char home[1024] = {};
  std::string folder;
  int skyScaleVar = -1;
  mvu::FatalThrowScope fatals;
};

// A payload and the tail groups expected to be read from it: sky scale, second fog side, sky
// angle.
struct EnvpCase
{
  const char *name;
  std::vector<uint8_t> payload;
  bool skyScale, secondFog, skyAngle;
};

TEST_F(LevelLoad, EnvpReadsEachTailGroupOnlyWhenItFits)
{
  ASSERT_GE(skyScaleVar, 0);
  // After the sky scale, the second fog side needs 12 bytes: density, colour and angle. With 32
  // bytes in all, 32 - 28 = 4 remain, too few for it, so they are taken as the sky angle. With 44,
  // 16 remain: 12 for the fog and 4 for the sky angle.
  const EnvpCase cases[] = {
    {"24 bytes", envp({}), false, false, false},
    {"28: sky scale that fits exactly", envp({3.f}), true, false, false},
    {"32: no room for density 2, the rest is the sky angle", envp({3.f, 0.25f}), true, false, true},
    {"40", envp({3.f, 0.04f, 0.7f}, true), true, true, false},
    {"44", envp({3.f, 0.04f, 0.7f, 1.5f}, true), true, true, true},
  };
  for (const EnvpCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    GameScene &scene = game_scene();
    // Marker values unlike those in the payloads, so a field the load leaves alone can be told
    // from one it writes.
    scene.baseFogColor[1] = E3DCOLOR(0xFF777777);
    scene.fogAngle = 0.1f;
    set_shader_global_real(skyScaleVar, 1.f);
    write("levels/envp.bin", {{make_dump_tag('E', 'N', 'V', 'P'), c.payload}});
    load("envp");
    EXPECT_TRUE(scene.levelFog);
    EXPECT_FALSE(scene.fogExp2);
    EXPECT_FLOAT_EQ(scene.fogDensity[0], 0.02f);
    EXPECT_EQ(scene.fogColor[0].u, 0xFF102030u);
    EXPECT_FLOAT_EQ(scene.zNear, 0.5f);
    EXPECT_FLOAT_EQ(scene.zFar, 800.f);
    float sky = 0;
    get_shader_global_real(skyScaleVar, sky);
    EXPECT_FLOAT_EQ(sky, c.skyScale ? 3.f : 1.f);
    // Without a second side, the density and colour in use are copied from the first side, while
    // the base colour and the fog angle below keep their markers.
    EXPECT_FLOAT_EQ(scene.fogDensity[1], c.secondFog ? 0.04f : 0.02f);
    EXPECT_EQ(scene.fogColor[1].u, c.secondFog ? 0xFF405060u : 0xFF102030u);
    EXPECT_EQ(scene.baseFogColor[1].u, c.secondFog ? 0xFF405060u : 0xFF777777u);
    EXPECT_FLOAT_EQ(scene.fogAngle, c.secondFog ? 0.7f : 0.1f);
    // Zero is expected again in the 40-byte case although the case before it loaded 0.25, so a sky
    // angle must not carry over between levels.
    EXPECT_FLOAT_EQ(level_environment().skyAngle, c.skyAngle ? (c.secondFog ? 1.5f : 0.25f) : 0.f);
    unload_level();
  }
}

TEST_F(LevelLoad, SectionsReachTheirOwnersAndOtherTracerTagsStayUnhandled)
{
  write("levels/sec.bin", {
    {make_dump_tag('N', 'L', '2', 'D'), floats({0.5f, 0.4f, 0.3f, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0.5f, 2, 4})},
    {make_dump_tag('a', 'C', 'A', 'M'), floats({1, 2})},
    {make_dump_tag('\0', '\0', 'R', 'T'), floor_tracer()},
    {make_dump_tag('U', '_', 'R', 'T'), floor_tracer()},
    {make_dump_tag('X', 'Y', 'Z', 'W'), floats({1})},
  });
  load("sec");
  ASSERT_TRUE(level_dump);
  ASSERT_TRUE(game_phys_world);
  // Two sections carry a valid floor, yet neither tag may add it to the world's tracers; the trace
  // test stores the same payload under the tag that does.
  EXPECT_EQ(game_phys_world->rayTracers.entryCount(), 0);
  float sh[27];
  get_sh_lighting_at(Point3(5, 5, 5), sh);
  const float expected[12] = {0.5f, 0.4f, 0.3f, 4, 4, 4, 12, 12, 12, 0.5f, 0.5f, 0.5f}; // c0, y * 2, z * 4, x * 0.5
  for (int i = 0; i < 12; i++)
    EXPECT_FLOAT_EQ(sh[i], expected[i]) << i;
  for (int i = 12; i < 27; i++)
    EXPECT_EQ(sh[i], 0.f) << i;
}

TEST_F(LevelLoad, TracesSeeTheWorldsTracerInDirectionUnits)
{
  write("levels/rt.bin", {{make_dump_tag('\0', 'F', 'R', 'T'), floor_tracer()}});
  float dist = 10;
  int mat = -7;
  EXPECT_FALSE(trace_ray(Point3(0, 5, 0), Point3(0, -2, 0), dist, mat)); // no level: no hit, outputs kept
  EXPECT_EQ(dist, 10.f);
  EXPECT_EQ(mat, -7);
  load("rt");
  ASSERT_TRUE(game_phys_world);
  EXPECT_EQ(get_level_ray_tracers(), &game_phys_world->rayTracers);
  EXPECT_EQ(game_phys_world->rayTracers.entryCount(), 1);
  EXPECT_TRUE(trace_ray(Point3(0, 5, 0), Point3(0, -2, 0), dist, mat));
  // The distance counts lengths of the direction vector: 5 units down at 2 units per step is 2.5.
  // It is the limit on entry and the hit distance on return.
  EXPECT_FLOAT_EQ(dist, 2.5f);
  Point3 normal(9, 9, 9);
  dist = 2;
  mat = -7;
  EXPECT_FALSE(trace_ray_with_normal(Point3(0, 5, 0), Point3(0, -2, 0), dist, normal, mat)); // reaches 4 of 5
  EXPECT_EQ(normal, Point3(9, 9, 9));
  dist = 3;
  EXPECT_TRUE(trace_ray_with_normal(Point3(0, 5, 0), Point3(0, -2, 0), dist, normal, mat));
  EXPECT_NEAR(normal.y, 1.f, 1e-5f);
  // The direction has length 1 here, so the limits are plain distances: 6 reaches the floor 5
  // below, 4 does not.
  EXPECT_TRUE(ray_hit_scene(Point3(0, 5, 0), Point3(0, -1, 0), 6));
  EXPECT_FALSE(ray_hit_scene(Point3(0, 5, 0), Point3(0, -1, 0), 4));

  // A camera below the floor is clipped back above it, half a radius short, then pushed out.
  clip_sphere_to_scene(Point3(0, -3, 0), Point3(0, 5, 0), 1.f);
  Point3 p;
  get_last_clipped_position(p);
  EXPECT_NEAR(p.x, 0.f, 1e-5f);
  // The way from the target at y = 5 to y = -3 meets the floor at 0; half a radius short of it is
  // 0.5. The push outward may raise the sphere further, so the test checks a range.
  EXPECT_GE(p.y, 0.5f - 1e-4f);
  EXPECT_LT(p.y, 5.f);
  // Nothing in the way and nothing near: the position itself.
  clip_sphere_to_scene(Point3(0, 20, 0), Point3(0, 30, 0), 1.f);
  get_last_clipped_position(p);
  EXPECT_EQ(p, Point3(0, 20, 0));
}

TEST_F(LevelLoad, FatalErrorsOfTheLoad)
{
  EXPECT_EQ(mvu::fatal_text_of([&] { load("nothere"); }).find("can't load scene nothere") != std::string::npos, true);
  ASSERT_TRUE(save_bytes("levels/bad.bin", {'D', 'B', 'L', 'X', 0, 0, 0, 0}));
  EXPECT_NE(mvu::fatal_text_of([&] { load("bad"); }).find("can't load binary level dump: levels/bad.bin"), std::string::npos);
  std::vector<uint8_t> roadmap;
  // The version is the first value of the section, and 2 is refused before anything else is needed
  // from it.
  put_u32(roadmap, 2);
  write("levels/road.bin", {{make_dump_tag('R', 'd', 'M', 'p'), roadmap}});
  EXPECT_NE(mvu::fatal_text_of([&] { load("road"); }).find("unsupported roadmap version [2]"), std::string::npos);
  write("levels/grass.bin", {{make_dump_tag('g', 'r', 's', 'H'), floats({1})}});
  // Three loads have just failed with no unload between them, so this also shows that a failed
  // load does not block the next one.
  load("grass"); // the high-detail grass is skipped unread
  EXPECT_TRUE(level_dump);
}

TEST_F(LevelLoad, TheBinFileWinsAndAReloadStartsFromNothing)
{
  mkdir("levels/both", 0755);
  // The folder and the file get different content, a tracer here and land parameters there, so the
  // checks can tell which was loaded.
  write("levels/both/master.bin", {{make_dump_tag('\0', 'F', 'R', 'T'), floor_tracer()}});
  std::vector<uint8_t> hset;
  for (int v : {2, 8, 5})
    put_u32(hset, uint32_t(v));
  write("levels/both.bin", {{make_dump_tag('h', 's', 'e', 't'), hset}});
  load("both");
  EXPECT_TRUE(level_dump);
  EXPECT_EQ(level_environment().rayTracers.entryCount(), 0);
  EXPECT_EQ(level_load_params.landParams[0], 2);
  EXPECT_EQ(level_load_params.landParams[2], 5);
  GamePhysWorld *first = game_phys_world;
  ASSERT_TRUE(first);
  EXPECT_EQ(game_scene().getPart(PART_PHYS_WORLD) != nullptr, true);

  unload_level();
  EXPECT_FALSE(level_dump);
  EXPECT_FALSE(game_phys_world);
  EXPECT_FALSE(game_scene().getPart(PART_PHYS_WORLD));
  EXPECT_FALSE(game_scene().sceneList);
  EXPECT_FALSE(game_scene().land);

  // The folder level: its master dump's tracer goes to the world.
  ASSERT_EQ(unlink("levels/both.bin"), 0);
  load("both");
  EXPECT_FALSE(level_dump);
  ASSERT_TRUE(game_phys_world);
  EXPECT_EQ(game_phys_world->rayTracers.entryCount(), 1);
  // The folder level has no land parameters of its own, so the 2, 8, 5 of the previous level must
  // have been reset to the defaults.
  EXPECT_EQ(level_load_params.landParams[0], 1); // back to 1, 4, 3
  EXPECT_EQ(level_load_params.landParams[1], 4);
  EXPECT_EQ(level_load_params.landParams[2], 3);
}
TEST_F(LevelLoad, TheWritersGameLevelsLoadWithEverySection)
{
  mkdir("corpus", 0755);
  const int n = write_game_level_corpus("corpus");
  ASSERT_GE(n, 3);
  for (int i = 0; i < n; i++)
  {
    const std::string from = "corpus/game" + std::to_string(i) + ".bin";
    // The rename replaces the previous level's file, so each pass loads new content under the same
    // name.
    ASSERT_EQ(rename(from.c_str(), "levels/corpus.bin"), 0);
    load("corpus");
    EXPECT_TRUE(level_dump) << i;
    // Contents are checked for the first level alone; the others have to load without a fatal
    // error and leave a dump.
    if (i == 0)
    {
      ASSERT_TRUE(game_phys_world);
      EXPECT_TRUE(game_phys_world->getPhysWorld()); // the static meshes' section
      EXPECT_EQ(game_phys_world->rayTracers.entryCount(), 1);
      EXPECT_FLOAT_EQ(game_scene().zFar, 900.f);
    }
    unload_level();
  }
}
// An "STRM" section's name: within the section, relative, no "..": else no streaming description.
TEST_F(LevelLoad, StreamingDescriptionNamesAreCheckedAndPadded)
{
  // Lies in the test's folder, so the plain relative name finds it.
  FILE *f = fopen("strm1.blk", "w");
  ASSERT_TRUE(f);
  fputs("regions:i=3\n", f);
  fclose(f);
  struct Case
  {
    const char *name;
    int32_t length; // -1: the name's own
    bool loads;
  };
  const Case cases[] = {
    {"strm1.blk", -1, true}, {"/tmp/strm1.blk", -1, false}, {"a/../strm1.blk", -1, false}, {"..", -1, false},
    {"strm1.blk", 400, false}, {"strm1.blk", -5, false}, {"", -1, false},
  };
  LevelEnvironment &env = level_environment();
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> payload;
    const std::string name = c.name;
    // The stated length may disagree with the name: 400 runs past the section's end and -5 is
    // negative. Both must be refused.
    put_u32(payload, uint32_t(c.length == -1 ? int32_t(name.size()) : c.length));
    payload.insert(payload.end(), name.begin(), name.end());
    // Pads length field and name together to a multiple of 4: 4 + 9 = 13 becomes 16.
    payload.resize((payload.size() + 3) / 4 * 4, 0);
    put_u32(payload, 0xABCD1234); // what follows the padding
    LevelDumpWriter w(false);
    w.section(make_dump_tag('S', 'T', 'R', 'M'), payload);
    MemoryLoadStream stream(w.bytes().data(), int(w.bytes().size()));
    const uint32_t tag = uint32_t(stream.beginTaggedBlock());
    Tab<TextureId> ids;
    // A refused name still counts as a handled section; the missing description is its only trace.
    EXPECT_TRUE(env.handleSection(-1, tag, stream, ids));
    ASSERT_EQ(env.streamingDesc != nullptr, c.loads);
    if (c.loads)
    {
      EXPECT_EQ(env.streamingDesc->getInt("regions", 0), 3);
      uint32_t next = 0;
      stream.read(&next, 4);
      EXPECT_EQ(next, 0xABCD1234u); // the padding of a 9-character name is 3 bytes
    }
    // The environment is global, so the pointer is cleared after the delete: the next case must
    // start from null, and the unload in TearDown must not meet a freed description.
    delete env.streamingDesc;
    env.streamingDesc = nullptr;
  }
}
} // namespace
