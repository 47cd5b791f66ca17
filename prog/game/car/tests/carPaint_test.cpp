// Car paint on the headless device: a paintable body from the resource system, its paint image saved
// as "%s.%d.tga" under folders made on the way, loaded back only from files of its own size, paths
// kept inside the game folder, the part colours with the reflect scale, vinyl strokes (and their
// mirror) kept or dropped, and the script class.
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
#include <3d/mvu_drv3dTex.h>
#include <3d/mvu_texMgr.h>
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

// The top face y = 1 of the body box alone, its texture spanning x -1..1 as u and z -2..2 as v.
ModelShape top_face()
{
  ModelShape s;
  for (int k = 0; k < 4; k++)
  {
    const float x = (k & 1) ? HI.x : LO.x, z = (k & 2) ? HI.z : LO.z;
    s.positions.push_back(Point3(x, HI.y, z));
    s.normals.push_back(Point3(0, 1, 0));
    s.uvs.push_back(Point3((x + 1) / 2, (z + 2) / 4, 0));
  }
  s.indices = {0, 2, 1, 1, 2, 3};
  return s;
}

class CarPaintTest : public DynSceneDevice
{
protected:
  // model_lit with texture coordinates after the normal.
  std::string dumpSource() override
  {
    std::string src = dynscene_test_source();
    const size_t from = src.find("class{ name:t=\"model_lit\""), to = src.find("class{", from + 1);
    std::string painted = src.substr(from, to - from);
    painted.replace(painted.find("model_lit"), 9, "model_painted");
    painted.insert(painted.find('\n') + 1, "var{ name:t=\"min_reflect\"; type:t=\"color4\"; value:p4=0, 0, 0, 0; }\n"
                                            "var{ name:t=\"MAX_REFLECT\"; type:t=\"color4\"; value:p4=0, 0, 0, 0; }\n");
    painted.replace(painted.find("vertexSize:i=24"), 15, "vertexSize:i=32");
    const std::string normal = channel(1, 0, 0x20000, 1, 0);
    painted.insert(painted.find(normal) + normal.size(), channel(3, 0, 0x10000, 3, 0));
    return src + painted;
  }
  void SetUp() override
  {
    DynSceneDevice::SetUp();
    init_case_tables();
    add_base_path("./");
    register_dynpaint_factory();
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
  // withWindow: a second node "window_front" whose mesh shares the body's material; uvMapped: the body
  // is the top face alone, with texture coordinates, at paintSize x paintSize texels.
  void makeCar(bool withWindow, bool uvMapped = false)
  {
    const int size = uvMapped ? PAINT_SIZE : 4;
    static int serial = 0;
    const std::string id = std::to_string(serial++);
    PaintableTextureRecord paint;
    TextureFileInfo info;
    info.toBytes(paint.description);
    paint.width = paint.height = uint16_t(size);
    paint.texels.assign(size_t(size * size), 0xFF102030);
    paint.mask = encode_paint_mask(std::vector<uint8_t>(size_t(size * size), 255));
    std::vector<uint8_t> paintData = paintable_texture_bytes(paint);
    for (int i = 0; i < 4; i++)
      paintData.push_back(uint8_t(PAINTABLE_TEXTURE_GAMERES_CLASS >> (8 * i)));
    ModelRecord car;
    car.block.textures = {"#0"};
    MaterialRecord lit = material_record(uvMapped ? "model_painted" : "model_lit");
    lit.textures[0] = 0;
    if (uvMapped)
      lit.values = {{0, 0, 0, 0}, {0, 0, 0, 0}}; // the painted class's two reflection colours
    car.block.materials = {lit};
    car.nodeNames = {"body"};
    ModelLodRecord lod;
    ModelNodeRecord node;
    if (uvMapped)
    {
      std::vector<ShaderChannel> layout = position_normal_layout();
      layout.push_back({CHANNEL_FLOAT2, CHANNEL_USAGE_TEXCOORD, 0});
      const int vd = add_shape_vertex_data(car.block, top_face(), layout);
      car.meshNames = {"body"}; // found by its id, as shader variables are set
      node.meshes = {{0, whole_block_mesh(car.block, vd, 0)}};
    }
    else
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
  // The texel of the paint image under the body's top-face point (x, z).
  uint32_t texelAt(float x, float z)
  {
    const int tx = int((x + 1) / 2 * PAINT_SIZE), ty = int((z + 2) / 4 * PAINT_SIZE);
    return texel(image(), ty * PAINT_SIZE + tx);
  }
  // An opaque red vinyl of 4 x 4 texels under that name.
  static void addVinyl(const char *name)
  {
    TexImage32 *img = alloc_image32(4, 4, main_allocator);
    for (int i = 0; i < 16; i++)
      reinterpret_cast<uint32_t *>(img->pixels())[i] = 0xFFFF0000;
    texmgr_add_texture(name, Driver3d::create_tex(img, 0, 0, TEXCF_BITS32 | TEXCF_ALPHA8, 1, name));
    main_allocator->free(img);
  }

  static constexpr int PAINT_SIZE = 32;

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
TEST_F(CarPaintTest, ReflectionColoursAreFiveTimesTheGivenOneUnderHdr)
{
  makeCar(false, true); // the painted class, which has the variables
  int nameId = -1;
  ShaderMaterial *mat = copy->lods[0].scene->getNodeMesh(0, 0, nameId)->getMesh()->elems[0].mat;
  // The names are the shader's own; the reflection names are known whatever their case.
  for (const char *variable : {"min_reflect", "MAX_REFLECT"})
    for (float scale : {1.f, 5.f}) // the world renderer's factor: 5 with HDR, 1 without
    {
      SCOPED_TRACE(std::string(variable) + " " + std::to_string(scale));
      const int id = get_shader_variable_id(variable);
      ASSERT_GE(id, 0);
      set_paint_reflect_scale(scale);
      painter.setPartColor("Body", variable, Color3{0.2f, 0.1f, 0.05f});
      Color4 c;
      ASSERT_TRUE(mat->getColor4Variable(id, c));
      EXPECT_FLOAT_EQ(c.r, 0.2f * scale);
      EXPECT_FLOAT_EQ(c.g, 0.1f * scale);
      EXPECT_FLOAT_EQ(c.b, 0.05f * scale);
      EXPECT_FLOAT_EQ(c.a, 1);
    }
  set_paint_reflect_scale(1);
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

// A dab straight down at (0.5, 1, 1) paints the red vinyl there (the painter writes alpha 0 where the
// vinyl is opaque) and nowhere else; with mirror on its twin lands at x = -0.5. Dropping a stroke
// uploads the committed image again.
TEST_F(CarPaintTest, VinylStrokesPaintUnderThePointAndTheirMirror)
{
  makeCar(false, true);
  addVinyl("vinyl_red");
  const uint32_t base = 0xFF102030u, painted = 0x00FF0000u;
  const Point3 at(0.5f, 1, 1), down(0, -1, 0);
  CarPaint idle;
  EXPECT_FALSE(idle.vinylPaint(at, down, false)); // no target
  EXPECT_FALSE(painter.vinylPaint(at, down, false)); // no vinyl chosen
  painter.startVinylPaint("vinyl_red", 0.5f, 0, Color4{1, 1, 1, 1});
  struct
  {
    bool mirror;
    uint32_t right, left;
  } cases[] = {{false, painted, base}, {true, painted, painted}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.mirror);
    painter.vinylPaintFlags(false, false, c.mirror, false);
    EXPECT_TRUE(painter.vinylPaint(at, down, false));
    painter.endVinylPaint();
    EXPECT_EQ(texelAt(0.5f, 1), c.right);
    EXPECT_EQ(texelAt(-0.5f, 1), c.left);
    EXPECT_EQ(texelAt(0.5f, -1), base); // far from the dab
    EXPECT_EQ(texelAt(0.9f, 1), base);  // beyond its half width of 0.25
    makeCar(false, true);
    painter.startVinylPaint("vinyl_red", 0.5f, 0, Color4{1, 1, 1, 1});
  }
  // Not committed: the next commit reads back the restored texture.
  EXPECT_TRUE(painter.vinylPaint(at, down, false));
  painter.endPaint();
  painter.endVinylPaint();
  EXPECT_EQ(texelAt(0.5f, 1), base);
}

TEST_F(CarPaintTest, AStrokeOnAReleasedPaintImageIsFatal)
{
  makeCar(false, true);
  addVinyl("vinyl_red2");
  painter.startVinylPaint("vinyl_red2", 0.5f, 0, Color4{1, 1, 1, 1});
  DynPaintTexture *t = painter.slotTexture(0);
  TexImage32 *kept = t->image;
  t->image = nullptr;
  const std::string text = mvu::fatal_text_of([&] { painter.vinylPaint(Point3(0.5f, 1, 1), Point3(0, -1, 0), false); });
  EXPECT_NE(text.find("try paint on released image!"), std::string::npos) << text;
  t->image = kept;
}
} // namespace
