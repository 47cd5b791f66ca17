// Clones of a paintable model with meshes: each clone draws its own paint texture through its own
// copies of the materials that use it, the template keeps its own, and colour names other than
// "diffuse" set that variable on the clone's opaque materials.
#include "dynPaintFixture.h"
#include "dynSceneTestSource.h"
#include "shaderTestDump.h"

#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <grpWriter.h>
#include <modelWriter.h>
#include <resFileWriter.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>

#include <sys/stat.h>

namespace
{
// The model classes with a colour variable of their own.
std::string paint_test_source()
{
  const std::string block = R"(block{ op:t="ZTEST: val=0"; op:t="ZWRITE_IMM: val=0"; op:t="CULL: val=1"; op:t="NOBLEND: "; })";
  return dynscene_test_source() + R"(class{ name:t="paint_flat"
var{ name:t="paint_color"; type:t="color4"; value:p4=1, 1, 1, 1; }
variant{ bind:t="paint_color"; vertexSize:i=24
)" + channel(0, 0, 0x20000, 0, 0) +
         channel(1, 0, 0x20000, 1, 0) +
         R"(dyn{ pass{ vs:t="vs_world"; ps:t="ps_flat"; draw{ op:t="GET_VEC: reg=0 var_ofs=paint_color"; op:t="FSH_CONST: ind=0 ofs=0"; op:t="GLOBTM: dest vpr_const[20]"; } )" +
         block + R"( } } } }
)";
}

class DynPaintCloneTest : public DynPaintDevice
{
protected:
  static void SetUpTestSuite()
  {
    register_dynpaint_factory();
    register_paintable_texture_gameres_factory();
    register_dynmodel_gameres_factory();
  }
  void SetUp() override
  {
    DynPaintDevice::SetUp();
    load_dump_source(paint_test_source());
    colorVid = get_shader_variable_id("paint_color");
    ASSERT_GE(colorVid, 0);
    mkdir("res", 0777);
    GrpWriter w;
    std::vector<uint8_t> paint = paintable_texture_bytes(record(4, 4, 0xFF102030, std::vector<uint8_t>(16, 255)));
    const uint32_t cls = PAINTABLE_TEXTURE_GAMERES_CLASS;
    for (int i = 0; i < 4; i++)
      paint.push_back(uint8_t(cls >> (8 * i)));
    w.addData(PAINTABLE_TEXTURE_GAMERES_CLASS, "ptdata", paint);
    // "body" uses the paint texture; "trim" uses none.
    ModelRecord car;
    car.block.textures = {"#0"};
    MaterialRecord painted, plain;
    painted.className = plain.className = "paint_flat";
    painted.textures[0] = 0;
    painted.values = plain.values = {{1, 1, 1, 1}}; // paint_color
    car.block.materials = {painted, plain};
    car.meshNames = {"body", "trim"};
    ModelLodRecord lod;
    ModelNodeRecord node;
    for (int m = 0; m < 2; m++)
    {
      const int vd = add_shape_vertex_data(car.block, box_shape(Point3(-1, -1, -1), Point3(1, 1, 1)), position_normal_layout());
      node.meshes.push_back({m, whole_block_mesh(car.block, vd, m)});
    }
    // A morph and a skinned mesh over the painted material too.
    const int morphVd = add_shape_vertex_data(car.block, box_shape(Point3(-1, -1, -1), Point3(1, 1, 1)), position_normal_layout());
    node.morphs = {{-1, {0}, 0.f, 1.f, whole_block_mesh(car.block, morphVd, 0)}};
    lod.nodes = {node};
    const int skinVd = add_shape_vertex_data(car.block, box_shape(Point3(-1, -1, -1), Point3(1, 1, 1)), position_normal_layout());
    SkinVariantRecord skin;
    skin.bones.resize(1);
    skin.parts = {{{0}, 0}};
    lod.skins = {skinned_mesh_bytes({40}, {skin_variant_bytes(skin, whole_block_mesh(car.block, skinVd, 0))})};
    car.lods = {lod};
    std::vector<uint8_t> carData = {0, 0, 0, 0};
    const std::vector<uint8_t> carModel = model_bytes(car);
    carData.insert(carData.end(), carModel.begin(), carModel.end());
    w.addData(DYNMODEL_GAMERES_CLASS, "paintcardata", resource_file_bytes(DynPaintResource::classId, carData));
    w.addResource("paintcar_paint", PAINTABLE_TEXTURE_GAMERES_CLASS, "ptdata");
    w.addResource("paintcar", DYNMODEL_GAMERES_CLASS, "paintcardata", {"paintcar_paint"});
    ASSERT_TRUE(w.save("res/paintcar.grp"));
    read_game_resource_pack_index("res/paintcar.grp");
    model = reinterpret_cast<DynPaintResource *>(get_game_resource("paintcar"));
    ASSERT_TRUE(model);
  }
  void TearDown() override
  {
    if (model)
      release_game_resource(reinterpret_cast<GameResource *>(model));
    shader_dump.clear();
    DynPaintDevice::TearDown();
  }

  // The material of the first element of mesh "body" (0) or "trim" (1).
  static ShaderMaterial *material(DynamicRenderableSceneLodsResource &r, int meshId)
  {
    ShaderMeshResource *mesh = r.lods.at(0).scene->findMesh(meshId);
    EXPECT_TRUE(mesh && mesh->getMesh() && mesh->getMesh()->elems.size() == 1);
    return mesh->getMesh()->elems[0].mat;
  }
  // The materials the morph, the skinned mesh and the skinned mesh's part draw with.
  static std::vector<ShaderMaterial *> deformed_materials(DynamicRenderableSceneLodsResource &r)
  {
    DynamicRenderableSceneResource &scene = *r.lods.at(0).scene;
    ShaderMorphMesh *morph = scene.nodes.at(0).morphs.at(0).resource->getMesh();
    ShaderSkinnedMesh *skin = scene.skins.at(0)->getMesh();
    EXPECT_TRUE(morph->mesh.elems.size() == 1 && skin->mesh.elems.size() == 1);
    return {morph->mesh.elems[0].mat, skin->mesh.elems[0].mat, skin->parts.at(0).mat.get()};
  }
  Color4 colour(DynamicRenderableSceneLodsResource &r, int meshId)
  {
    Color4 c{-1, -1, -1, -1};
    EXPECT_TRUE(material(r, meshId)->getColor4Variable(colorVid, c));
    return c;
  }

  DynPaintResource *model = nullptr;
  int colorVid = -1;
};
} // namespace

TEST_F(DynPaintCloneTest, EachCloneDrawsItsOwnPaintThroughItsOwnMaterials)
{
  ASSERT_EQ(model->paintTextures.size(), 1);
  const TextureId templateId = model->paintTextures[0]->texId;
  ASSERT_EQ(material(*model, 0)->getTexture(0), templateId);
  DObjectRef<DynPaintResource> a(model->clone()), b(model->clone());
  const TextureId idA = a->paintTextures[0]->texId, idB = b->paintTextures[0]->texId;
  ASSERT_NE(idA, idB);
  EXPECT_EQ(material(*a, 0)->getTexture(0), idA);
  EXPECT_EQ(material(*b, 0)->getTexture(0), idB);
  EXPECT_EQ(material(*model, 0)->getTexture(0), templateId);
  EXPECT_NE(material(*a, 0), material(*model, 0));
  EXPECT_NE(material(*a, 0), material(*b, 0));
  // A material without the paint texture stays shared.
  EXPECT_EQ(material(*a, 1), material(*model, 1));
  EXPECT_EQ(material(*a, 1)->getTexture(0), BAD_TEXTUREID);

  // Morphs and skinned meshes draw with the clone's one copy of the painted material.
  for (ShaderMaterial *m : deformed_materials(*model))
    EXPECT_EQ(m, material(*model, 0));
  for (ShaderMaterial *m : deformed_materials(*a))
    EXPECT_EQ(m, material(*a, 0));
  for (ShaderMaterial *m : deformed_materials(*b))
    EXPECT_EQ(m, material(*b, 0));

  // Baking a clone changes only that clone's materials.
  a->compressTextures(true);
  EXPECT_EQ(material(*a, 0)->getTexture(0), a->paintTextures[0]->texId);
  EXPECT_EQ(material(*b, 0)->getTexture(0), idB);
  EXPECT_EQ(material(*model, 0)->getTexture(0), templateId);
}

TEST_F(DynPaintCloneTest, AColourNameOtherThanDiffuseSetsThatVariable)
{
  DObjectRef<DynPaintResource> a(model->clone()), b(model->clone());
  a->setColorParam("paint_color", Color4{0.25f, 0.5f, 0.75f, 1});
  for (int mesh : {0, 1})
  {
    const Color4 c = colour(*a, mesh);
    EXPECT_FLOAT_EQ(c.r, 0.25f) << mesh;
    EXPECT_FLOAT_EQ(c.g, 0.5f) << mesh;
    EXPECT_FLOAT_EQ(c.b, 0.75f) << mesh;
  }
  // The painted material is the clone's own: the other clone and the template keep the default.
  EXPECT_FLOAT_EQ(colour(*b, 0).r, 1.0f);
  EXPECT_FLOAT_EQ(colour(*model, 0).r, 1.0f);
  // The paint textures are not touched by it.
  EXPECT_EQ(texels(a->paintTextures[0]->image)[0], 0xFF102030u);
}
