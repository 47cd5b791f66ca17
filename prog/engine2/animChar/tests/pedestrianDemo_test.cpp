// The demo's pedestrian, written from its text description into a pack and made by the Character
// factory, drawn mid-walk seen from its side: its shirt colour on the torso, the background around,
// and a leg that is forward at one time of the walk and under the body at another.
#include "charFixture.h"

#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <shaders/mvu_shaderMesh.h>
#include <testing/mvu_frameReadBack.h>

#include <sys/stat.h>

namespace
{
struct Frame
{
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  uint32_t at(float fx, float fy) const { return px[size_t(int(fy * float(h))) * size_t(w) + size_t(int(fx * float(w)))]; }
};

constexpr RgbMatch near_rgb{8};

// Under a constant light of 1 the class gives 0.886227 of the diffuse colour.
uint32_t lit(float r, float g, float b)
{
  auto c = [](float v) { return uint32_t(v * 0.886227f * 255.f + 0.5f); };
  return c(r) << 16 | c(g) << 8 | c(b);
}

class PedestrianDemo : public CharacterDevice
{
protected:
  void SetUp() override
  {
    CharacterDevice::SetUp();
    static bool registered = false;
    if (!registered)
    {
      register_dynmodel_gameres_factory();
      register_anim2data_gameres_factory();
      register_geom_node_tree_gameres_factory();
      register_character_gameres_factory();
      register_anim_gameres_factories();
      registered = true;
    }
    mkdir("res", 0777);
    std::string error;
    ASSERT_TRUE(write_character_pack("res/demo_chars.grp", {std::string(MVU_DEMO_CHARACTERS) + "/pedestrian.blk"}, error)) << error;
    read_game_resource_pack_index("res/demo_chars.grp");
  }

  Frame draw(IAnimCharacter2 *ch)
  {
    EXPECT_TRUE(Driver3d::beginscene());
    Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 255), 1.f, 0);
    shadermesh_reset_state();
    ch->render();
    shadermesh_end_render();
    EXPECT_TRUE(Driver3d::endscene());
    Frame f;
    f.px = read_back_frame(f.w, f.h);
    EXPECT_FALSE(f.px.empty());
    return f;
  }
};
} // namespace

TEST_F(PedestrianDemo, DrawnMidWalkInItsColours)
{
  auto *ch = reinterpret_cast<IAnimCharacter2 *>(get_game_resource("demo_pedestrian"));
  ASSERT_NE(ch, nullptr);
  ASSERT_NE(ch->getGraphState(), nullptr);
  // Its forward axis along +x of the view, 3 m in front of the camera, feet 0.9 below the eye.
  TMatrix tm = TMatrix::IDENT;
  tm.col[0] = Point3(0, 0, -1);
  tm.col[2] = Point3(1, 0, 0);
  tm.col[3] = Point3(0, -0.9f, 3);
  ch->setTm(tm);
  float light[27] = {1, 1, 1};
  ch->setLighting(light);
  frontCamera(1.5f);

  const uint32_t shirt = lit(0.2f, 0.35f, 0.8f), trousers = lit(0.25f, 0.2f, 0.15f);
  const float forwardFoot = 0.5f + 0.15f / 2, footY = 0.5f + 0.225f / 2;
  ch->act(0.1f); // first stride: the left leg forward
  ch->beforeRender();
  ASSERT_TRUE(ch->isVisible());
  Frame stride = draw(ch);
  EXPECT_PRED2(near_rgb, stride.at(0.5f, 0.4f), shirt);
  EXPECT_PRED2(near_rgb, stride.at(0.1f, 0.1f), 0u);
  EXPECT_PRED2(near_rgb, stride.at(0.9f, 0.5f), 0u);
  EXPECT_PRED2(near_rgb, stride.at(forwardFoot, footY), trousers);

  ch->act(0.25f); // the legs pass under the body
  ch->beforeRender();
  Frame pass = draw(ch);
  EXPECT_PRED2(near_rgb, pass.at(0.5f, 0.4f), shirt);
  EXPECT_PRED2(near_rgb, pass.at(forwardFoot, footY), 0u);
  EXPECT_PRED2(near_rgb, pass.at(0.5f, footY), trousers);
  release_game_resource(reinterpret_cast<GameResource *>(ch));
}
