// Occluders and portal meshes of a level dump written by the level writer reach the occlusion map and
// portal visibility, and leave them again when the dump unloads.
#include <3d/mvu_portalVis.h>
#include <scene/mvu_binDump.h>
#include <scene/mvu_occlusionMap.h>
#include <scene/mvu_portalDump.h>

#include <levelWriter.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <meshWriter.h>
#include <testing/mvu_testing.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
// The dumps in these tests are given only occluders and a portal mesh, so the scene callbacks have
// nothing to do.
class Client final : public BinDumpLoadClientBase
{
public:
  void addEnviScene(int, RenderScene *) override {}
  void addScene(int, RenderScene *) override {}
};

// One closed triangle pair of material 0 open along its rim: one sector with one outside portal.
std::vector<uint8_t> window_mesh(int version)
{
  // The four corners of a unit square at z = 0. The faces share the diagonal 0-2 and run along it
  // in opposite directions, which leaves the edges 0-1, 1-2, 2-3 and 3-0 used once each. Those
  // four form the closed contour of the portal.
  MeshStreamSource m;
  m.version = version;
  m.positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  m.faces = {{{0, 2, 1}, 0}, {{0, 3, 2}, 0}};
  return mesh_stream_bytes(m);
}

LevelOccluder quad_occluder()
{
  // The square spans -4 to 4, well past the -1 to 1 that is visible under an identity view, so it
  // covers the whole map at depth 0.5. The five sphere values are the centre (0, 0, 0.5), the
  // radius 0.5 and its square 0.25.
  LevelOccluder o;
  o.vertices = {-4, -4, 0.5f, 4, -4, 0.5f, 4, 4, 0.5f, -4, 4, 0.5f};
  o.indices = {0, 3, 2, 0, 2, 1};
  const float sphere[5] = {0, 0, 0.5f, 0.5f, 0.25f};
  std::copy(sphere, sphere + 5, o.sphere);
  return o;
}

class LevelVisibility : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    install_portal_dump_builder(true);
  }
  void TearDown() override
  {
    // Only the first test creates an occlusion map, so destroy_occlusion_map also runs when there
    // is none. The loop ends because a destroyed instance is no longer returned by
    // get_portal_visibility; it clears what a test that stopped early left behind.
    install_portal_dump_builder(false);
    destroy_occlusion_map();
    while (PortalVisibility *pv = get_portal_visibility())
      pv->destroy();
  }
  std::string save(const char *name, const LevelDumpWriter &w)
  {
    EXPECT_TRUE(w.save(name));
    return name;
  }
  Client client;
};
} // namespace

TEST_F(LevelVisibility, OccludersAndPortalsComeAndGoWithTheirDump)
{
  // The map is created once, before the first load, and serves both passes. The second pass finds
  // one occluder again only if the first unload removed its own.
  create_occlusion_map(16);
  for (int version : {1, 2})
  {
    LevelOccluder bad = quad_occluder();
    bad.indices[2] = 9; // past the vertices: refused, the rest of the section is kept
    LevelDumpWriter w;
    w.occluders({quad_occluder(), bad});
    w.portalMesh(window_mesh(version));
    w.end();
    const std::string path = save("level.bin", w);
    BinaryDump *dump = load_binary_dump(path.c_str(), client, 0, nullptr);
    ASSERT_NE(dump, nullptr) << version;
    EXPECT_EQ(get_occlusion_map()->occluderCount(), 1);
    // Asserted, because the next line dereferences get_portal_visibility(), which is null when no
    // instance exists.
    ASSERT_EQ(portal_visibility_count(), 1);
    EXPECT_EQ(get_portal_visibility()->sectors.size(), 1);
    EXPECT_EQ(get_outside_portal_ids().size(), 1);
    // With the identity matrix clip space equals world space, so the quad lies at depth 0.5 and
    // the box from 0.8 to 0.9 is wholly behind it.
    get_occlusion_map()->prepareFor(Matrix44::IDENT);
    BBox3 behind;
    behind.lim[0] = Point3(-0.1f, -0.1f, 0.8f);
    behind.lim[1] = Point3(0.1f, 0.1f, 0.9f);
    EXPECT_TRUE(get_occlusion_map()->isOccludedFor(behind, Matrix44::IDENT));

    ASSERT_TRUE(unload_binary_dump(dump, false));
    EXPECT_EQ(get_occlusion_map()->occluderCount(), 0);
    // The next level must not register into the old sectors.
    EXPECT_EQ(portal_visibility_count(), 0);
    EXPECT_EQ(get_portal_visibility(), nullptr);
    EXPECT_EQ(get_outside_portal_ids().size(), 0);
  }
}

TEST_F(LevelVisibility, ABadPortalMeshIsFatalAndLeavesNoInstance)
{
  MeshStreamSource m;
  m.positions = {0, 0, 0, 1, 0, 0};
  m.faces = {{{0, 0, 1}, 0}}; // a contour that cannot close
  LevelDumpWriter w;
  w.portalMesh(mesh_stream_bytes(m));
  w.end();
  const std::string path = save("bad.bin", w);
  // The load is expected to end in a fatal error, whose text is returned here; there is no dump to
  // unload afterwards.
  const std::string text = mvu::fatal_text_of([&] { load_binary_dump(path.c_str(), client, 0, nullptr); });
  EXPECT_NE(text.find("PortalVisibility error: invalid portal: can't close contour"), std::string::npos) << text;
  EXPECT_EQ(portal_visibility_count(), 0);
}

TEST_F(LevelVisibility, AnInstanceDestroyedEarlierIsNotDestroyedAgain)
{
  LevelDumpWriter w;
  w.portalMesh(window_mesh(2));
  w.end();
  const std::string path = save("early.bin", w);
  BinaryDump *dump = load_binary_dump(path.c_str(), client, 0, nullptr);
  ASSERT_NE(dump, nullptr);
  // The instance goes while its dump is still loaded. The unload below must still succeed and must
  // not touch the instance that is gone.
  get_portal_visibility()->destroy();
  EXPECT_TRUE(unload_binary_dump(dump, false));
  EXPECT_EQ(portal_visibility_count(), 0);
}
