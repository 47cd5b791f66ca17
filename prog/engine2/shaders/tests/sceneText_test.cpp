// Levels written from the level writer's text form, read back through the level loader with the
// demo's shader classes: every lightmap kind drawn as texture x lightmap x colour, triangles, quads
// and boxes as node geometry, repeated copies, the shadow-receiver tree, and the text errors the
// writer names.
#include "frameReadBack.h"
#include "shaderTestDump.h"

#include <3d/mvu_drv3d.h>
#include <dataBlock/mvu_dataBlock.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <scene/mvu_binDump.h>
#include <scene/mvu_sceneShadows.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_renderScene.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_vertexChannels.h>
#include <testing/mvu_headlessDriver.h>

#include <levelText.h>
#include <levelWriter.h>
#include <shaderDump.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
// Collects the scenes that a load hands over and drops the environment ones. It frees none of
// them: the fixture unloads the dumps they came with.
class LevelClient final : public BinDumpLoadClientBase
{
public:
  void addEnviScene(int, RenderScene *) override {}
  void addScene(int, RenderScene *s) override { scenes.push_back(s); }
  std::vector<RenderScene *> scenes;
};

// Expects text that is well formed as a data block. Mistakes in what the level says pass through
// here and surface later, in text_level_bytes.
DataBlock parse(const std::string &text)
{
  DataBlock b;
  EXPECT_TRUE(b.loadTextCopy(text.data(), int(text.size()), "level text"));
  return b;
}

// One texture, one lightmap of the kind, one material; nodes as given.
std::string level_text(const std::string &kind, const std::string &nodes)
{
  // Nodes passed in must use material "m", the only one defined. The kind is pasted in unchecked,
  // which lets MistakesAreNamed pass an unknown one.
  return "lightmapKind:t=\"" + kind + "\"\n" +
         R"(texture{ name:t="t/half"; color:c=128, 255, 64, 255; size:i=4; }
lightmap{ color:c=255, 128, 255, 255; size:i=4; }
material{ name:t="m"; class:t="level_lightmap"; texture:t="t/half"; lightmap:i=0; diffuse:c=255, 255, 128, 255
  static:t="none"; static:t="none"; static:c=255, 255, 255, 255; }
)" + nodes;
}

// Covers the whole screen under the identity matrices that SetUp sets. Its width of 2 also enters
// the offsets expected in CopiesStandSideBySide.
const char *const FULL_QUAD = R"(node{ name:t="screen"; material:t="m"
  quad{ p:p3=-1, -1, 0.5; p:p3=1, -1, 0.5; p:p3=1, 1, 0.5; p:p3=-1, 1, 0.5; } }
)";
} // namespace

// The driver, shader dump and caches are process-wide, so each test builds them in SetUp and takes
// them down again in TearDown.
class SceneText : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    // A fatal failure here skips the test body, but googletest still runs TearDown.
    ASSERT_TRUE(open_headless_driver("scene text")) << Driver3d::get_last_error();
    load_dump_source(read_shader_source_folder(MVU_DEMO_SHADER_SOURCE));
    install_render_scene_dump_reader(true);
    // A process-wide switch: TearDown turns it on again for the tests that follow.
    RElemCache::setEnabled(false);
    // With view, projection and world all identity, vertex coordinates are clip coordinates, so a
    // level's x and y from -1 to 1 span the screen.
    for (int kind : {Driver3d::TM_VIEW, Driver3d::TM_PROJ})
      Driver3d::settm(kind, &Matrix44::IDENT);
    Driver3d::settm43(Driver3d::TM_WORLD, TMatrix::IDENT);
    camera_world_pos = Point3(0, 0, 0);
    shader_globals_changed = true;
  }
  void TearDown() override
  {
    // Levels are unloaded first, while the shader dump and driver they were loaded with still
    // exist; the driver is released last.
    for (BinaryDump *d : dumps)
      unload_binary_dump(d, true);
    install_render_scene_dump_reader(false);
    RElemCache::setEnabled(true);
    RElemCache::reset();
    shutdown_shader_state_blocks(true);
    reset_shader_snapshot_pools();
    shutdown_shader_material_pools();
    clear_vdecl_table();
    shader_dump.clear();
    Driver3d::release_driver();
  }

  // Writes the level to a file and reads it back, so both the writer and the loader are exercised.
  // Returns null unless the load succeeds with exactly one scene. A test may call it repeatedly:
  // the file is overwritten, while earlier scenes stay loaded until TearDown.
  RenderScene *load(const std::string &text, int copies = 1)
  {
    EXPECT_TRUE(save_bytes("text_level.bin", text_level_bytes(parse(text), copies)));
    // Without this, scenes from an earlier load in the same test would break the count of one
    // below.
    client.scenes.clear();
    BinaryDump *d = load_binary_dump("text_level.bin", client, 0, nullptr);
    if (!d || client.scenes.size() != 1)
      return nullptr;
    dumps.push_back(d);
    return client.scenes[0];
  }

  LevelClient client;
  std::vector<BinaryDump *> dumps;
};

TEST_F(SceneText, EveryLightmapKindDrawsTextureTimesLightmapTimesColour)
{
  // (128, 255, 64) x (255, 128, 255) x (255, 255, 128)
  for (const char *kind : {"DDS", "DUAL", "TGA", "HDR", "BUMP"})
  {
    RenderScene *s = load(level_text(kind, FULL_QUAD));
    ASSERT_TRUE(s) << kind;
    ASSERT_EQ(s->lightmaps.size(), 1) << kind;
    ASSERT_TRUE(s->lightmaps[0]) << kind;
    EXPECT_EQ(s->hasBumpComponents(), std::string(kind) == "BUMP");
    const Frame f = draw_frame([&] {
      // Depth goes back to 1, so the quad at 0.5 is not tested against the depth left by the
      // previous kind's quad.
      Driver3d::clearview(Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 255), 1.f, 0);
      shadermesh_reset_state();
      s->renderOpaque();
      shadermesh_end_render();
    });
    // Red is 128 x 1 x 1 = 128, green 1 x 128/255 x 255 = 128, blue 64 x 1 x 128/255 = 32, or
    // 0x20. Each factor lowers a different set of channels, so leaving one out shows: without the
    // lightmap green would be 255.
    EXPECT_PRED2(near_rgb, f.at(0.5f, 0.5f), 0x808020u) << kind;
  }
}

TEST_F(SceneText, TrianglesQuadsAndBoxesBecomeNodeGeometry)
{
  RenderScene *s = load(level_text("DDS", R"(
node{ name:t="tri"; material:t="m"; visRange:r=50; sortOrder:i=2; fileFlags:i=1
  tri{ p:p3=0, 0, 0; p:p3=1, 0, 0; p:p3=0, 2, 0; uv:p2=0, 0; uv:p2=1, 0; uv:p2=0, 1; } }
node{ name:t="box"; material:t="m"
  box{ min:p3=-1, 0, -2; max:p3=3, 5, 2; } }
)"));
  ASSERT_TRUE(s);
  ASSERT_EQ(s->nodes.size(), 2);
  const RenderSceneNode &tri = *s->nodes[0], &box = *s->nodes[1];
  EXPECT_STREQ(tri.name, "tri");
  EXPECT_EQ(tri.visRange, 50.f);
  EXPECT_EQ(tri.sortOrder, 2);
  EXPECT_EQ(s->revealList.size(), 1);
  EXPECT_EQ(tri.lods[0].mesh->elems[0].numFace, 1);
  EXPECT_EQ(tri.box.lim[1].y, 2.f);
  // Five sides of two triangles each.
  EXPECT_EQ(box.lods[0].mesh->elems[0].numFace, 10); // no bottom
  EXPECT_EQ(box.box.lim[0].x, -1.f);
  EXPECT_EQ(box.box.lim[1].y, 5.f);
  EXPECT_EQ(box.center.z, 0.f);
  // Half the box's extents are 2, 2.5 and 2, so the sphere reaches the corners: the square root of
  // 14.25, about 3.77.
  EXPECT_NEAR(box.radius, sqrtf(4 + 6.25f + 4), 1e-5f);
}

TEST_F(SceneText, CopiesStandSideBySide)
{
  RenderScene *s = load(level_text("DDS", FULL_QUAD), 3);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->nodes.size(), 3);
  // A copy's name is the node's name with # and the copy's index.
  EXPECT_STREQ(s->nodes[2]->name, "screen#2");
  // Copy i moves by i x (2 + 10), so copy 1 starts at 11 and copy 2 is centred on 24.
  EXPECT_EQ(s->nodes[1]->box.lim[0].x, -1.f + 12.f); // 2 wide, 10 apart
  EXPECT_EQ(s->nodes[2]->center.x, 24.f);
}

TEST_F(SceneText, ShadowsGiveTheSceneAReceiverTreeOverEveryTriangle)
{
  const std::string nodes = R"(node{ name:t="floor"; material:t="m"
  quad{ p:p3=-4, 0, -4; p:p3=-4, 0, 4; p:p3=4, 0, 4; p:p3=4, 0, -4; } }
node{ name:t="crate"; material:t="m"; box{ min:p3=1, 0, 1; max:p3=2, 1, 2; } }
)";
  RenderScene *plain = load(level_text("DDS", nodes));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->shadowReceiver, nullptr);
  // The plain scene is still loaded at this point, so the count of one below also shows that it
  // registered no receiver.
  RenderScene *s = load("shadows:b=yes\n" + level_text("DDS", nodes), 2);
  ASSERT_TRUE(s);
  ASSERT_NE(s->shadowReceiver, nullptr);
  EXPECT_EQ(shadow_receivers_count(), 1);
  // Adds up the triangles the tree offers a caster's box. A null entry counts as 0, and a null
  // light leaves out the test of which way triangles face.
  const auto faces_for = [&](const BBox3 &caster, const Point3 *light) {
    int faces = 0;
    if (const ShadowGeomEntry *e = s->shadowReceiver->prepareForCaster(caster, light))
      for (const ShadowGeomPiece &p : e->pieces)
        faces += p.faceCount;
    return faces;
  };
  // Reaches over the whole floor and the crate, and from below the floor to above the crate's top
  // at 1.
  BBox3 first;
  first.lim[0] = Point3(-4, -1, -4);
  first.lim[1] = Point3(4, 2, 4);
  BBox3 second = first;
  second.lim[0].x += 18, second.lim[1].x += 18; // the copy: 8 wide, 10 apart
  const Point3 down(0, -1, 0);
  // The floor's quad gives 2 triangles and the crate, a box without a bottom, gives 10.
  EXPECT_EQ(faces_for(first, nullptr), 2 + 10);
  EXPECT_EQ(faces_for(second, &down), 2 + 2); // the floor and the crate's top face the light
  BBox3 between;
  // The first floor ends at x = 4 and the copy's starts at 18 - 4 = 14, so 6 to 7 lies in the gap.
  // The box still spans the floor's height: only x keeps it clear.
  between.lim[0] = Point3(6, -1, -1);
  between.lim[1] = Point3(7, 1, 1);
  EXPECT_EQ(faces_for(between, nullptr), 0);
}

// Needs no driver or shader dump, as the errors arise while the level's bytes are made; hence a
// plain TEST without the fixture.
TEST(LevelText, MistakesAreNamed)
{
  // A valid quad, so that the unknown material is the only mistake in its case.
  const std::string quad = R"(quad{ p:p3=0, 0, 0; p:p3=1, 0, 0; p:p3=1, 1, 0; p:p3=0, 1, 0; })";
  const struct
  {
    // error is only a part of the message, so the writer may word the rest freely.
    std::string text, error;
  } cases[] = {
    {level_text("XYZ", ""), "unknown lightmap kind 'XYZ'"},
    {level_text("DDS", "node{ name:t=\"n\"; material:t=\"nope\"; " + quad + " }"), "unknown material 'nope'"},
    {level_text("DDS", "node{ name:t=\"n\"; material:t=\"m\"; }"), "node 'n' has no triangles"},
    {level_text("DDS", R"(node{ material:t="m"; quad{ p:p3=0, 0, 0; } })"), "a quad has four p"},
    {level_text("DDS", R"(node{ material:t="m"; tri{ p:p3=0, 0, 0; p:p3=0, 0, 1; } })"), "a tri has three p"},
    {R"(material{ name:t="m"; texture:t="missing"; })", "unknown texture 'missing'"},
    {R"(material{ name:t="m"; lightmap:i=1; })", "lightmap index outside the lightmaps"},
    {R"(material{ name:t="m"; static:t="tex"; })", "only \"none\""},
    {R"(texture{ name:t="t"; size:i=0; })", "image size"},
  };
  for (const auto &c : cases)
  {
    try
    {
      text_level_bytes(parse(c.text));
      // Reached only when nothing was thrown. An exception of another type is not caught here and
      // fails the test through googletest.
      ADD_FAILURE() << "no error for: " << c.error;
    }
    catch (const std::invalid_argument &e)
    {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.error));
    }
  }
}
