// Render scenes drawn on the headless device: scenes of clip-space quads (identity transforms, so a
// vertex position is its clip position) written with the level writer and read back through the
// level-dump loader; materials of the drawing classes by name.
#pragma once
#include "frameReadBack.h"
#include "sceneTestSource.h"
#include "shaderTestDump.h"

#include <3d/mvu_drv3d.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <scene/mvu_binDump.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_renderScene.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <testing/mvu_headlessDriver.h>
#include <testing/mvu_testing.h>

#include <levelWriter.h>
#include <sceneWriter.h>
#include <shaderMeshWriter.h>
#include <vertexDataWriter.h>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

// {x0, y0, x1, y1, z} in clip space.
using ClipQuad = std::array<float, 5>;

// Gives each test a fresh headless driver with the test shader classes loaded, and takes both down
// again afterwards. A test fills a SceneBodyRecord with setQuads, mat, quadMesh and node, then
// load writes it to a level file and reads it back as a live scene for drawScene. Loaded dumps
// collect in dumps and own their scenes until unloadLast or TearDown. materialIndex holds
// positions in one record's material list, so a test that starts another record clears it first.
class SceneDrawDevice : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    ASSERT_TRUE(open_headless_driver("scene draw")) << Driver3d::get_last_error();
    load_dump_source(scene_test_source());
    install_render_scene_dump_reader(true);
    // A global switch, turned on again in TearDown. The precache test counts on finding it off.
    RElemCache::setEnabled(false);
    for (int kind : {Driver3d::TM_VIEW, Driver3d::TM_PROJ})
      Driver3d::settm(kind, &Matrix44::IDENT);
    Driver3d::settm43(Driver3d::TM_WORLD, TMatrix::IDENT);
    camera_world_pos = Point3(0, 0, 0);
    camera_world_tm = TMatrix::IDENT;
    shader_globals_changed = true;
  }
  void TearDown() override
  {
    // Passing true destroys the scenes along with their dumps. This comes first, while the
    // material pools and the driver the scenes were built on still exist.
    for (BinaryDump *d : dumps)
      unload_binary_dump(d, true);
    // A zero range means no far clip plane, so a range set by one test does not reach the next.
    scene_zfar_range = Point2(0, 0);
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

  // The stream form of a material of the class; lightmap: its lightmap index.
  std::vector<uint8_t> materialBytes(const std::string &cls, int lightmap = -1)
  {
    // Builds a live material from the loaded shader classes and saves it to memory. An unknown
    // class fails the test and gives empty bytes.
    MaterialData d;
    d.setClassName(cls.c_str());
    DObjectRef<ShaderMaterial> m(new_shader_material(d));
    EXPECT_TRUE(m.get()) << cls;
    if (!m.get())
      return {};
    if (lightmap >= 0)
      m->setLightmapIndex(lightmap);
    MemorySaveStream out;
    // Stores -1 for any texture, so the saved material names none.
    struct NoIds final : ITextureIdSaveMapper
    {
      int toStored(TextureId) override { return -1; }
    } ids;
    m->save(out, ids);
    return out.bytes();
  }

  // The record's index of the class's material, added on first use.
  int mat(SceneBodyRecord &r, const std::string &cls, int lightmap = -1)
  {
    // The lightmap index is part of the key: "draw_red#-1" and "draw_red#0" are two materials of
    // the record.
    const std::string key = cls + "#" + std::to_string(lightmap);
    auto it = materialIndex.find(key);
    if (it != materialIndex.end())
      return it->second;
    r.materials.push_back(materialBytes(cls, lightmap));
    return materialIndex[key] = int(r.materials.size()) - 1;
  }

  // Block 0: position-only quads; with uv, block 1: the same quads with texture coordinates 0..1.
  static void setQuads(SceneBodyRecord &r, const std::vector<ClipQuad> &quads, bool uv = false)
  {
    r.vertexData.clear();
    // Runs once, or twice with uv; withUv is also the number of the block being built.
    for (int withUv = 0; withUv <= int(uv); withUv++)
    {
      VertexDataRecord v;
      v.channels = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}};
      if (withUv)
        v.channels.push_back({CHANNEL_FLOAT2, CHANNEL_USAGE_TEXCOORD, 0});
      // Three floats of position take 12 bytes, two of texture coordinates 8 more.
      v.stride = withUv ? 20 : 12;
      for (const ClipQuad &q : quads)
        for (int k = 0; k < 4; k++)
        {
          // Bit 0 of k picks the x side and bit 1 the y side: k = 2 is (x0, y1).
          append_channel_value(v.vertexBytes, CHANNEL_FLOAT3, k & 1 ? q[2] : q[0], k & 2 ? q[3] : q[1], q[4]);
          if (withUv)
            append_channel_value(v.vertexBytes, CHANNEL_FLOAT2, float(k & 1), float(k >> 1));
        }
      v.vertexCount = int(quads.size()) * 4;
      v.faceCount = int(quads.size()) * 2;
      // Quad 1 owns vertices 4 to 7 and gets the indices 4, 5, 6, 6, 5, 7.
      for (int q = 0; q < int(quads.size()); q++)
        for (int i : {0, 1, 2, 2, 1, 3})
          v.indices16.push_back(uint16_t(q * 4 + i));
      r.vertexData.push_back(vertex_data_bytes(v));
    }
  }

  static std::vector<uint8_t> quadMesh(int material, int quad, bool trans = false, int block = 0)
  {
    return scene_quad_mesh(material, quad, trans, block);
  }

  static SceneNodeRecord node(std::vector<std::vector<uint8_t>> lods, Point3 centre = Point3(0, 0, 0))
  {
    // The centre serves distance and bounds only; the quad stays where its clip-space vertices put
    // it.
    SceneNodeRecord n;
    n.lods = std::move(lods);
    n.sphere[0] = centre.x, n.sphere[1] = centre.y, n.sphere[2] = centre.z;
    for (int a = 0; a < 3; a++)
      n.box[a] = centre[a] - 1, n.box[a + 3] = centre[a] + 1;
    return n;
  }

  // Loads the record as the one scene of a level; null when the load fails.
  RenderScene *load(const SceneBodyRecord &r, uint32_t tag = DUMP_TAG_SCN, uint32_t version = 0x20061207)
  {
    LevelDumpWriter w;
    w.scene(tag, scene_section_payload(version, uint32_t(r.lightmaps.size()), scene_section_body(version, r)));
    w.end();
    EXPECT_TRUE(w.save("scene_draw.bin"));
    // Leaves just this load's scenes in the list, so that element 0 below is the new one.
    client.scenes.clear();
    BinaryDump *d = load_binary_dump("scene_draw.bin", client, 0, nullptr);
    if (!d)
      return nullptr;
    dumps.push_back(d);
    // The client ignores ENVI scenes, so one of those is taken from the dump itself.
    return client.scenes.empty() ? d->enviScenes[0] : client.scenes[0];
  }
  void unloadLast()
  {
    // Destroys the scene too: the pointer load returned is dead after this.
    unload_binary_dump(dumps.back(), true);
    dumps.pop_back();
  }

  static Frame drawScene(RenderScene &s, bool trans = true)
  {
    return draw_frame([&] {
      shadermesh_reset_state();
      s.renderOpaque();
      if (trans)
        s.renderTrans();
      shadermesh_end_render();
    });
  }

  class Client final : public BinDumpLoadClientBase
  {
  public:
    void addEnviScene(int, RenderScene *) override {}
    void addScene(int, RenderScene *s) override { scenes.push_back(s); }
    std::vector<RenderScene *> scenes;
  } client;
  std::vector<BinaryDump *> dumps;
  std::map<std::string, int> materialIndex;
};

// 0xRRGGBB of a colour scaled by k.
inline uint32_t scaled_rgb(float r, float g, float b, float k)
{
  // Rounds to nearest: 0.5 gives 128. There is no clamp, so v * k has to stay within 0 to 1 or it
  // spills into the next channel.
  auto c = [&](float v) { return uint32_t(v * k * 255.f + 0.5f); };
  return c(r) << 16 | c(g) << 8 | c(b);
}
