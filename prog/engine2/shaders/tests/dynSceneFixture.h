// Dynamic models on the headless device: the model test classes loaded with the model pass
// variables, models written with tools/modelWriter and read back as LOD sets.
#pragma once
#include "dynSceneTestSource.h"
#include "meshDrawFixture.h"

#include <ioSys/mvu_memIo.h>
#include <shaders/mvu_dynSceneRes.h>

#include <modelWriter.h>

#include <bit>

// A counted reference a fixture member can hold (DObjectRef's release may throw).
struct DelRef
{
  void operator()(DObject *o) const { o->delRef(); }
};
template <class T>
using HeldRef = std::unique_ptr<T, DelRef>;
template <class T>
HeldRef<T> hold(const DObjectRef<T> &r)
{
  r->addRef();
  return HeldRef<T>(r.get());
}

class DynSceneDevice : public MeshDevice
{
protected:
  std::string dumpSource() override { return dynscene_test_source(); }
  void SetUp() override
  {
    MeshDevice::SetUp();
    init_dynscene_shader_vars();
    material_pass_no_vid = get_shader_variable_id("material_pass_no");
    RElemCache::initInstancing();
    RElemCache::instancingEnabled = false; // the classes read their matrix from c20
  }

  static MaterialRecord material_record(const char *cls)
  {
    MaterialRecord m;
    m.className = cls;
    if (m.className == "model_two_pass")
      m.values = {{std::bit_cast<float>(int32_t(2)), 0, 0, 0}}; // its pass count, an int
    return m;
  }

  // One box mesh of that class over a vertex block of its own.
  static ModelMeshRecord box_mesh(ModelRecord &m, int material, const Point3 &lo, const Point3 &hi, int nameId = -1,
    const std::vector<ShaderChannel> &layout = position_normal_layout(), int padTo = 0)
  {
    const int vd = add_shape_vertex_data(m.block, box_shape(lo, hi), layout, padTo);
    const bool trans = m.block.materials[size_t(material)].className == "model_trans";
    return {nameId, whole_block_mesh(m.block, vd, material, trans)};
  }

  static DObjectRef<DynamicRenderableSceneLodsResource> load_lods(const std::vector<uint8_t> &bytes, int flags = 0)
  {
    DObjectRef<DynamicRenderableSceneLodsResource> lods = new DynamicRenderableSceneLodsResource;
    MemoryLoadStream s(bytes.data(), int(bytes.size()));
    lods->load(s, flags);
    EXPECT_EQ(s.tell(), int(bytes.size()));
    return lods;
  }
};
