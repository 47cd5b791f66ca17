// The demo's models, from their text descriptions, drawn with the demo's shader classes: every
// part in its material's colour under a constant spherical-harmonics light.
#include "dynSceneFixture.h"

#include <fstream>
#include <sstream>

namespace
{
class DemoModels : public DynSceneDevice
{
protected:
  std::string dumpSource() override { return read_shader_source_folder(MVU_DEMO_SHADER_SOURCE); }
};

// The irradiance of a constant set of 1 is 0.886227 of the diffuse colour.
uint32_t lit(float r, float g, float b)
{
  auto c = [](float v) { return uint32_t(v * 0.886227f * 255.f + 0.5f); };
  return c(r) << 16 | c(g) << 8 | c(b);
}
} // namespace

TEST_F(DemoModels, EachDescriptionDrawsInItsColours)
{
  const struct
  {
    const char *file;
    float scale, x, y;
    std::vector<std::array<float, 2>> spots; // frame positions
    std::vector<uint32_t> colours;
  } cases[] = {
    // The paint's clear coat blends 0.3 of the environment cube in: none is bound here (black).
    {"car_body.blk", 0.3f, 0, -0.2f, {{0.5f, 0.525f}, {0.9f, 0.5f}}, {lit(0.75f * 0.7f, 0.08f * 0.7f, 0.06f * 0.7f), 0}},
    {"street_lamp.blk", 0.35f, -0.3f, -0.9f, {{0.35f, 0.5f}, {0.55f, 0.1275f}}, {lit(0.45f, 0.47f, 0.5f), lit(1, 0.95f, 0.7f)}},
  };
  for (const auto &c : cases)
  {
    std::ifstream in(std::string(MVU_DEMO_MODELS) + "/" + c.file);
    std::stringstream text;
    text << in.rdbuf();
    ModelRecord model;
    std::string name, error;
    ASSERT_TRUE(model_from_text(text.str(), c.file, model, name, error)) << error;
    HeldRef<DynamicRenderableSceneLodsResource> lods = hold(load_lods(model_bytes(model)));
    DynamicRenderableSceneInstance inst(lods.get());
    TMatrix tm = TMatrix::IDENT;
    for (int a = 0; a < 3; a++)
      tm.col[a][a] = c.scale;
    tm.col[3] = Point3(c.x, c.y, 0.7f);
    inst.setNodeTm(0, tm);
    SH3Lighting sh = {};
    sh.sh[0] = Color3{1, 1, 1};
    inst.setLighting(sh);
    inst.update();
    const Frame f = draw_frame([&] {
      Driver3d::clearview(Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 255), 1.f, 0);
      shadermesh_reset_state();
      inst.render(1);
      inst.renderTrans(1);
      shadermesh_end_render();
    });
    for (size_t i = 0; i < c.spots.size(); i++)
      EXPECT_PRED2(near_rgb, f.at(c.spots[i][0], c.spots[i][1]), c.colours[i]) << c.file << " " << i;
  }
}
