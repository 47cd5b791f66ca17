// Car paint on the headless device: a paintable body from the resource system, its paint image saved
// as "%s.%d.tga" under folders made on the way, loaded back only from files of its own size, paths
// kept inside the game folder, the part colours with the reflect scale, and the script class.
#include "carTestVm.h"
#include "dynSceneFixture.h"
#include <carPaint.h>
#include <worldRenderer.h>
#include <dynPaint/mvu_dynPaint.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <grpWriter.h>
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <paintTexWriter.h>
#include <phys/mvu_physResource.h>
#include <resFileWriter.h>
#include <filesystem>

namespace
{
namespace fs = std::filesystem;
const Point3 LO(-1, 0, -2), HI(1, 1, 2);

// A body model as the car presents it: a render instance that is a scene instance.
class BodyPart final : public PhysRenderInstance, public DynamicRenderableSceneInstance
{
public:
  explicit BodyPart(DynamicRenderableSceneLodsResource *lods) : DynamicRenderableSceneInstance(lods) {}
  ~BodyPart() noexcept override {}
  int nodeCount() override { return DynamicRenderableSceneInstance::nodeCount(); }
  const char *nodeName(int) override { return nullptr; }
  void setNodeTm(int node, const TMatrix &tm) override { DynamicRenderableSceneInstance::setNodeTm(node, tm); }
  void setMainNode(int) override {}
};

uint32_t texel(const TexImage32 *image, int i) { return reinterpret_cast<const uint32_t *>(image->pixels())[i]; }

class CarPaintTest : public DynSceneDevice
{
protected:
  void SetUp() override
  {
    DynSceneDevice::SetUp();
    init_case_tables();
    add_base_path("./");
    register_dynpaint_resource_factory();
    register_paintable_texture_gameres_factory();
    register_dynmodel_gameres_factory();
    register_texture_gameres_factory();
    makeCar(false);
  }
  void TearDown() override
  {
    body.reset();
    copy.reset();
    DynSceneDevice::TearDown();
  }
  // withWindow: a second node "window_front" whose mesh shares the body's material.
  void makeCar(bool withWindow)
  {
    static int serial = 0;
    const std::string id = std::to_string(serial++);
    PaintableTextureRecord paint;
    TextureFileInfo info;
    info.toBytes(paint.description);
    paint.width = paint.height = 4;
    paint.texels.assign(16, 0xFF102030);
    paint.mask = encode_paint_mask(std::vector<uint8_t>(16, 255));
    std::vector<uint8_t> paintData = paintable_texture_bytes(paint);
    for (int i = 0; i < 4; i++)
      paintData.push_back(uint8_t(PAINTABLE_TEXTURE_GAMERES_CLASS >> (8 * i)));
    ModelRecord car;
    car.block.textures = {"#0"};
    MaterialRecord lit = material_record("model_lit");
    lit.textures[0] = 0;
    car.block.materials = {lit};
    car.nodeNames = {"body"};
    ModelLodRecord lod;
    ModelNodeRecord node;
    node.meshes = {box_mesh(car, 0, LO, HI)};
    lod.nodes = {node};
    if (withWindow)
    {
      car.nodeNames.push_back("window_front");
      ModelNodeRecord glass;
      glass.nodeId = 1;
      glass.meshes = {box_mesh(car, 0, Point3(-0.7f, 0.9f, 0.7f), Point3(0.7f, 1.2f, 0.75f))};
      lod.nodes.push_back(glass);
    }
    car.lods = {lod};
    std::vector<uint8_t> carData(4, 0);
    const std::vector<uint8_t> carModel = model_bytes(car);
    carData.insert(carData.end(), carModel.begin(), carModel.end());
    GrpWriter w;
    w.addData(PAINTABLE_TEXTURE_GAMERES_CLASS, "paint" + id, paintData);
    w.addData(DYNMODEL_GAMERES_CLASS, "car" + id, resource_file_bytes(DynPaintResource::classId, carData));
    w.addResource("car_paint" + id, PAINTABLE_TEXTURE_GAMERES_CLASS, "paint" + id);
    w.addResource("painted_car" + id, DYNMODEL_GAMERES_CLASS, "car" + id, {"car_paint" + id});
    fs::create_directories("res");
    const std::string pack = "res/painted" + id + ".grp";
    ASSERT_TRUE(w.save(pack.c_str()));
    read_game_resource_pack_index(pack.c_str());
    auto *model = reinterpret_cast<DynPaintResource *>(get_game_resource(("painted_car" + id).c_str()));
    ASSERT_TRUE(model);
    body.reset();
    copy = hold(DObjectRef<DynamicRenderableSceneLodsResource>(model->clone()));
    release_game_resource(reinterpret_cast<GameResource *>(model));
    body = std::make_unique<BodyPart>(copy.get());
    fakeCar.body = body.get();
    painter.startPaint(&fakeCar);
  }
  TexImage32 *image() { return painter.slotTexture(0)->image; }

  HeldRef<DynamicRenderableSceneLodsResource> copy;
  std::unique_ptr<BodyPart> body;
  FakeCar fakeCar;
  CarPaint painter;
};

TEST_F(CarPaintTest, OnlyTheBodySlotIsSavedUnderFoldersMadeOnTheWay)
{
  ASSERT_NE(painter.slotTexture(0), nullptr);
  EXPECT_EQ(painter.slotTexture(1), nullptr);
  EXPECT_EQ(painter.slotTexture(2), nullptr); // no attached models
  ASSERT_TRUE(painter.saveDiffuse("garage/cars/my"));
  EXPECT_TRUE(fs::is_directory("garage/cars"));
  EXPECT_TRUE(fs::exists("garage/cars/my.0.tga"));
  for (const char *never : {"garage/cars/my.1.tga", "garage/cars/my.2.tga", "garage/cars/my.3.tga"})
    EXPECT_FALSE(fs::exists(never)) << never;
  TexImage32 *saved = load_tga32("garage/cars/my.0.tga", main_allocator);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->width, 4);
  EXPECT_EQ(texel(saved, 5), texel(image(), 5));
  main_allocator->free(saved);
}

TEST_F(CarPaintTest, LoadingTakesOnlyAnImageOfTheSameSize)
{
  const uint32_t original = texel(image(), 0);
  ASSERT_TRUE(painter.saveDiffuse("paint/a"));
  reinterpret_cast<uint32_t *>(image()->pixels())[0] = 0xFF00FF00;
  EXPECT_TRUE(painter.loadDiffuse("paint/a"));
  EXPECT_EQ(texel(image(), 0), original);
  // A bigger picture under the same name is not read into the 4 x 4 paint image.
  TexImage32 *big = alloc_image32(64, 64, main_allocator);
  memset(big->pixels(), 0x7F, 64 * 64 * 4);
  ASSERT_TRUE(save_tga32("paint/b.0.tga", big));
  main_allocator->free(big);
  EXPECT_FALSE(painter.loadDiffuse("paint/b"));
  EXPECT_EQ(texel(image(), 0), original);
  EXPECT_FALSE(painter.loadDiffuse("paint/none"));
}

TEST_F(CarPaintTest, PathsStayInsideTheGameFolder)
{
  const std::string longPath(600, 'a');
  const struct
  {
    std::string path;
    bool ok;
  } cases[] = {
    {"garage/cars/my", true}, {"my", true}, {"a/..b/c", true}, {"/tmp/x", false}, {"../x", false}, {"a/../../x", false},
    {"a\\..\\x", false}, {"C:/x", false}, {"", false}, {"a/..", false}, {longPath, false},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.path.substr(0, 40));
    EXPECT_EQ(is_confined_paint_path(c.path.c_str()), c.ok);
    if (!c.ok)
    {
      EXPECT_FALSE(painter.saveDiffuse(c.path.c_str()));
    }
  }
  EXPECT_FALSE(fs::exists("../x.0.tga"));
  EXPECT_EQ(paint_file_name("garage/cars/my", 3), "garage/cars/my.3.tga");
  CarPaint idle; // without a target nothing is written
  EXPECT_FALSE(idle.saveDiffuse("idle"));
  EXPECT_FALSE(fs::exists("idle.0.tga"));
}

TEST_F(CarPaintTest, PartColoursRepaintThePaintableParts)
{
  painter.setPartColor("roof", "diffuse", Color3{1, 0, 0}); // no such part
  EXPECT_EQ(texel(image(), 0), 0xFF102030u);
  painter.setPartColor("Body", "diffuse", Color3{1, 0, 0}); // full weight: red added, saturating
  EXPECT_EQ(texel(image(), 0), 0xFFFF2030u);
  painter.setPartColor("wheels", "diffuse", Color3{0, 1, 0}); // the car has no wheel models
  EXPECT_EQ(texel(image(), 0), 0xFFFF2030u);
  // Discarding uploads the committed image again.
  painter.endPaint();
  painter.endVinylPaint();
}
// Windows sharing the body's material get a copy of their own before their variables are set; a
// shader without the glass variables is fatal.
TEST_F(CarPaintTest, WindowsGetAMaterialOfTheirOwn)
{
  painter.setWindowsColor(Color3{0, 0, 1}, 0.5f, 0.1f); // no window nodes: nothing happens
  makeCar(true);
  auto mesh_of = [&](int node) {
    int nameId = -1;
    return copy->lods[0].scene->getNodeMesh(node, 0, nameId)->getMesh();
  };
  ShaderMaterial *shared = mesh_of(0)->elems[0].mat;
  ASSERT_EQ(mesh_of(1)->elems[0].mat, shared);
  const bool hasGlass = get_shader_variable_id("opacity") >= 0 && get_shader_variable_id("glass_color_multiply") >= 0 &&
                        get_shader_variable_id("min_reflect") >= 0;
  std::string text = mvu::fatal_text_of([&] { painter.setWindowsColor(Color3{0, 0, 1}, 0.5f, 0.1f); });
  EXPECT_EQ(mesh_of(0)->elems[0].mat, shared);
  ShaderMaterial *glass = mesh_of(1)->elems[0].mat;
  EXPECT_NE(glass, shared);
  if (hasGlass)
  {
    EXPECT_EQ(text, "");
    float opacity = 0;
    EXPECT_TRUE(glass->getRealVariable(get_shader_variable_id("opacity"), opacity));
    EXPECT_FLOAT_EQ(opacity, 0.5f);
  }
  else
    EXPECT_NE(text.find("Shader variable '"), std::string::npos) << text;
  mvu::fatal_text_of([&] { painter.setWindowsColor(Color3{0, 1, 0}, 0.5f, 0.1f); }); // no longer shared: no second copy
  EXPECT_EQ(mesh_of(1)->elems[0].mat, glass);
}
} // namespace
