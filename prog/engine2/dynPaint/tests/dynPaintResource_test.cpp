// The paintable model through the resource system: a "DynPaint" model whose texture reference names
// a PaintableTexture gets a template paint texture; clones get their own paint textures and
// materials, are painted by colour name and bake their textures in place.
#include "dynPaintFixture.h"

#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <grpWriter.h>
#include <modelWriter.h>
#include <resFileWriter.h>

#include <sys/stat.h>

using ::testing::HasSubstr;

namespace
{
std::vector<uint8_t> ints(std::initializer_list<int32_t> values)
{
  std::vector<uint8_t> out;
  for (int32_t v : values)
    for (int i = 0; i < 4; i++)
      out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  return out;
}

class DynPaintResourceTest : public DynPaintDevice
{
protected:
  static void SetUpTestSuite()
  {
    register_dynpaint_factory();
    register_dynpaint_factory(); // made once
    register_paintable_texture_gameres_factory();
    register_dynmodel_gameres_factory();
  }
  void SetUp() override
  {
    DynPaintDevice::SetUp();
    mkdir("res", 0777);
    GrpWriter w;
    std::vector<uint8_t> paint = paintable_texture_bytes(record(4, 4, 0xFF102030, std::vector<uint8_t>(16, 255)));
    const std::vector<uint8_t> id = ints({int32_t(PAINTABLE_TEXTURE_GAMERES_CLASS)});
    paint.insert(paint.end(), id.begin(), id.end());
    w.addData(PAINTABLE_TEXTURE_GAMERES_CLASS, "ptdata", paint);
    // The discarded word, then the model: texture slots "#0" .. "#2" and one empty level.
    ModelRecord car;
    car.block.textures = {"#0", "#1", "#2"};
    car.lods = {ModelLodRecord()};
    std::vector<uint8_t> carData = ints({77});
    const std::vector<uint8_t> carModel = model_bytes(car);
    carData.insert(carData.end(), carModel.begin(), carModel.end());
    w.addData(DYNMODEL_GAMERES_CLASS, "cardata", resource_file_bytes(DynPaintResource::classId, carData));
    w.addResource("car_paint", PAINTABLE_TEXTURE_GAMERES_CLASS, "ptdata");
    w.addResource("car", DYNMODEL_GAMERES_CLASS, "cardata", {"car_paint", "", "car"});
    ASSERT_TRUE(w.save("res/car.grp"));
    read_game_resource_pack_index("res/car.grp");
    model = reinterpret_cast<DynPaintResource *>(get_game_resource("car"));
    ASSERT_TRUE(model);
  }
  void TearDown() override
  {
    if (model)
      release_game_resource(reinterpret_cast<GameResource *>(model));
    DynPaintDevice::TearDown();
  }

  DynPaintResource *model = nullptr;
};
} // namespace

TEST_F(DynPaintResourceTest, TheModelsPaintableReferenceBecomesATemplate)
{
  EXPECT_TRUE(model->isSubOf(DynPaintResource::classId));
  EXPECT_TRUE(model->isSubOf(DynamicRenderableSceneLodsResource::classId));
  EXPECT_TRUE(model->isSubOf(DObject::classId));
  EXPECT_STREQ(model->getClassName(), "DynPaintResource");
  ASSERT_EQ(model->paintTextures.size(), 1);
  DynPaintTexture *t = model->paintTextures[0];
  EXPECT_EQ(t->tex, nullptr);
  ASSERT_TRUE(t->src);
  EXPECT_EQ(t->src->image->width, 4);
  ASSERT_EQ(model->textureCount(), 3);
  EXPECT_EQ(model->texture(0), t->texId);
  EXPECT_STREQ(texmgr_get_name(model->texture(0)), "dynpaint_srctex00000000");
  EXPECT_EQ(model->texture(1), BAD_TEXTUREID);
  // A reference to a resource of another class (the model itself) is no paintable texture.
  EXPECT_STREQ(texmgr_get_name(model->texture(2)), "#2");
  model->addPaintableTexture(model->texture(2), -1);
  model->addPaintableTexture(model->texture(2), get_game_resource_id("car"));
  EXPECT_EQ(model->paintTextures.size(), 1);
}

TEST_F(DynPaintResourceTest, ClonesPaintTheirOwnTextures)
{
  DObjectRef<DynPaintResource> a(model->clone()), b(model->clone());
  ASSERT_EQ(a->paintTextures.size(), 1);
  DynPaintTexture *pa = a->paintTextures[0], *pb = b->paintTextures[0];
  ASSERT_TRUE(pa->tex && pb->tex);
  EXPECT_STREQ(texmgr_get_name(a->texture(0)), "dynpaint_tex00000000");
  EXPECT_STREQ(texmgr_get_name(b->texture(0)), "dynpaint_tex00000001");
  EXPECT_EQ(model->texture(0), model->paintTextures[0]->texId); // the template keeps its own
  EXPECT_EQ(a->textureCount(), 3);
  ASSERT_EQ(a->lods.size(), 1u); // its own copy of the model
  EXPECT_NE(a->lods[0].scene.get(), model->lods[0].scene.get());

  a->setColorParam("Diffuse", Color4{0.5f, 1, -1, 1});
  EXPECT_EQ(texels(pa->image)[3], 0xFF90FF30u); // 0x10 + 128, 0x20 + 255 clamped, 0x30 + 0
  EXPECT_EQ(texels(pb->image)[3], 0xFF102030u);
  pa->readImage(true); // uploaded
  EXPECT_EQ(texels(pa->image)[3], 0xFF90FF30u);

  EXPECT_THAT(mvu::fatal_text_of([&] { a->setColorParam("ghost", Color4{}); }), HasSubstr("Shader variable 'ghost' not found."));

  const TextureId before = a->texture(0);
  a->compressTextures(true);
  EXPECT_NE(a->texture(0), before);
  EXPECT_EQ(a->texture(0), pa->texId);
  EXPECT_STREQ(texmgr_get_name(a->texture(0)), "compressed_dynpaint_tex00000000");
  a->compressTextures(true); // baked already: nothing
  EXPECT_EQ(a->texture(0), pa->texId);
  b->compressTextures(false);
  EXPECT_EQ(b->texture(0), pb->texId);
  EXPECT_EQ(pb->image, nullptr);

  // A clone of a baked clone keeps drawing the baked texture.
  DObjectRef<DynPaintResource> c(a->clone());
  EXPECT_EQ(c->paintTextures.size(), 0);
  EXPECT_EQ(c->texture(0), a->texture(0));
}

TEST_F(DynPaintResourceTest, DeletingACloneFreesItsPaintTextures)
{
  PaintableTexture *src = model->paintTextures[0]->src;
  const int refs = src->getRefCount();
  DynPaintResource *c = model->clone();
  c->addRef();
  EXPECT_EQ(src->getRefCount(), refs + 1);
  const TextureId id = c->texture(0);
  c->delRef();
  EXPECT_EQ(src->getRefCount(), refs);
  EXPECT_EQ(texmgr_get_name(id), nullptr);
}
