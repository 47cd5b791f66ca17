// Scene shadow test helpers: floors of unit quads as readable vertex data on the headless device, a
// vertex-data map over them, a stand-in object-shadow system with a material that checks channels,
// and a clock the tests set.
#pragma once
#include <shadowTreeWriter.h>

#include <3d/mvu_drv3dBuffers.h>
#include <ioSys/mvu_memIo.h>
#include <scene/mvu_sceneShadows.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_shMaterial.h>
#include <testing/mvu_headlessDriver.h>
#include <testing/mvu_testing.h>

#include <gtest/gtest.h>

#include <memory>

namespace shadowtest
{
inline int clock_now = 100000;
inline int test_clock() { return clock_now; }

// Quads of 1 m on y = 0 over [0, n] x [0, n], two faces each facing +y, quad (x, z) faces 2 (z n + x)
// and 2 (z n + x) + 1; extraFaces more copies of the first face (for long runs).
inline std::unique_ptr<GlobalVertexData> floor_data(int n, int extraFaces = 0, int extraVertices = 0)
{
  GlobalVertexDataSrc src;
  src.channels.append({CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0});
  src.stride = 12;
  std::vector<float> v;
  for (int z = 0; z <= n; z++)
    for (int x = 0; x <= n; x++)
      v.insert(v.end(), {float(x), 0, float(z)});
  v.resize(v.size() + 3 * size_t(extraVertices));
  std::vector<uint16_t> idx;
  auto at = [&](int x, int z) { return uint16_t(z * (n + 1) + x); };
  for (int z = 0; z < n; z++)
    for (int x = 0; x < n; x++)
      idx.insert(idx.end(), {at(x, z), at(x, z + 1), at(x + 1, z), at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
  for (int i = 0; i < extraFaces; i++)
    idx.insert(idx.end(), {at(0, 0), at(0, 1), at(1, 0)});
  src.numVerts = int(v.size() / 3);
  src.numFaces = int(idx.size() / 3);
  src.vData.insert(0, reinterpret_cast<const uint8_t *>(v.data()), int(v.size() * 4));
  src.iData.insert(0, idx.data(), int(idx.size()));
  auto data = std::make_unique<GlobalVertexData>();
  data->create(src, nullptr, true);
  return data;
}

// Both faces of every quad of an n x n floor, with their centres.
inline std::vector<ShadowFaceDesc> floor_faces(int n, int32_t ref = 0)
{
  std::vector<ShadowFaceDesc> faces;
  for (int z = 0; z < n; z++)
    for (int x = 0; x < n; x++)
      for (int k = 0; k < 2; k++)
        faces.push_back({{x + (k ? 0.67f : 0.33f), 0, z + (k ? 0.67f : 0.33f)}, ref, 2 * (z * n + x) + k, 0});
  return faces;
}

inline BBox3 box(const Point3 &lo, const Point3 &hi)
{
  BBox3 b;
  b.lim[0] = lo;
  b.lim[1] = hi;
  return b;
}

struct VertexDataMap final : IShadowVertexDataMap
{
  std::vector<GlobalVertexData *> data;
  GlobalVertexData *vertexDataOf(int32_t reference) override
  {
    return reference >= 0 && reference < int(data.size()) ? data[size_t(reference)] : nullptr;
  }
};

class CheckingMaterial final : public ShaderMaterial
{
public:
  CheckingMaterial() : ShaderMaterial(ShaderMaterialParams()) {}
  bool checkChannels(const ShaderChannel *channels, int count) override
  {
    checked.assign(channels, channels + count);
    return accept;
  }
  ShaderElement *makeElem(const char *, LoadStallCallback *) override
  {
    elemsMade++;
    return nullptr;
  }
  std::vector<ShaderChannel> checked;
  bool accept = true;
  int elemsMade = 0;
};

class StandInObjectShadows final : public IShadowReceiverMaterials
{
public:
  StandInObjectShadows() { set_shadow_receiver_materials(this); }
  ~StandInObjectShadows() { set_shadow_receiver_materials(nullptr); }
  ShadowMaterialHolder *createReceiverMaterial(const char *shaderClass) override
  {
    classes.push_back(shaderClass);
    holder.material = &material;
    return &holder;
  }
  void addRef() override { refs++; }
  void delRef() override { refs--; }

  CheckingMaterial material;
  ShadowMaterialHolder holder;
  std::vector<std::string> classes;
  int refs = 0;
};

class SceneShadowsTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(open_headless_driver("scene shadows")); }
  void SetUp() override
  {
    clock_now = 100000;
    set_shadow_clock(test_clock);
  }
  void TearDown() override { set_shadow_clock(nullptr); }

  std::unique_ptr<SceneShadowReceiver> load(const std::vector<uint8_t> &bytes, int *endPos = nullptr)
  {
    MemoryLoadStream stream(bytes.data(), int(bytes.size()));
    std::unique_ptr<SceneShadowReceiver> r(load_scene_shadow_receiver(stream, map));
    if (endPos)
      *endPos = stream.tell();
    return r;
  }

  VertexDataMap map;
};

// The faces of a piece, read back from its index buffer.
inline std::vector<uint16_t> piece_indices(const ShadowGeomPiece &p)
{
  uint16_t *i = nullptr;
  EXPECT_TRUE(p.ib->lock(0, 0, &i, VBLOCK_READONLY));
  std::vector<uint16_t> out(i, i + 3 * size_t(p.faceCount));
  p.ib->unlock();
  return out;
}
} // namespace shadowtest
