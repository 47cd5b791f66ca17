// Baked animations: the track interval (both ends drawn), default keys, extrapolation before the
// first key and the last key held, the short way between quaternions, the zero quaternion, colour
// bytes rounded to even, indices checked against the blob, names as materials, and quads and
// meshes drawn headless.
#include "fxDrawFixture.h"

#include "bakedScriptedFx.h"
#include "commonFxFactories.h"

#include <byteWriter.h>
#include <effectWriter.h>
#include <fx/mvu_effectFactory.h>
#include <testing/mvu_testing.h>

#include <gmock/gmock.h>

#include <functional>
#include <memory>

using ::testing::HasSubstr;

namespace
{
// Goes through the blob and the factory, so the checks of the loader apply to each description
// used here.
std::unique_ptr<BakedScriptedFx> make(const BakedFxDesc &d)
{
  const Bytes blob = baked_scripted_fx_blob(d);
  std::unique_ptr<BakedScriptedFx> fx(static_cast<BakedScriptedFx *>(find_common_fx_factory("BakedScriptedFx")->create()));
  fx->loadParamsData(blob.data(), int(blob.size()), nullptr);
  return fx;
}

// update() takes a step, not a time, so the difference to fx.time brings the effect to t. Samples
// the first track only and passes its colour out through color.
TMatrix at(BakedScriptedFx &fx, float t, E3DCOLOR &color)
{
  fx.update(t - fx.time);
  return fx.trackMatrix(fx.tracks[0], color);
}

// A track shown from 1 to 3 with no keys; the tests add the channels they need.
BakedFxDesc one_track()
{
  BakedFxDesc d;
  d.tracks.resize(1);
  d.tracks[0].startTime = 1;
  d.tracks[0].endTime = 3;
  return d;
}
} // namespace

TEST(BakedScriptedFx, ChannelsSampleBetweenKeysExtrapolateBeforeAndHoldAfter)
{
  BakedFxDesc d = one_track();
  // Key times run on the clock of the effect, not from the start of the track. At time 1 the line
  // through both keys gives 0 + 2 * (1 - 1.5) = -1.
  d.tracks[0].pos = {{0, 0, 0, 1.5f}, {2, 0, 0, 2.5f}};
  d.tracks[0].scale = {{1, 1, 1, 1.5f}, {3, 1, 1, 2.5f}};
  d.tracks[0].color = {{0xFF000000, 1}, {0x01030000, 2}};
  auto fx = make(d);
  E3DCOLOR c;
  EXPECT_FLOAT_EQ(at(*fx, 1, c).col[3].x, -1); // before the first key: the first two extrapolated
  EXPECT_FLOAT_EQ(at(*fx, 2, c).col[3].x, 1);
  EXPECT_FLOAT_EQ(at(*fx, 2, c).col[0].x, 2);
  EXPECT_FLOAT_EQ(at(*fx, 3, c).col[3].x, 2); // after the last key it holds
  EXPECT_EQ(c.u, 0x01030000u);
  auto mid = make(d);
  at(*mid, 1.5f, c); // bytes half way: 0xFF..0x01 -> 128, 0x00..0x03 -> 1.5 -> 2 (ties to even)
  EXPECT_EQ(c.u, 0x80020000u);

  const BakedFxDesc bare = one_track();
  auto defaults = make(bare);
  // A channel without keys falls back to its default: no offset, no turn, scale 1 and opaque
  // white.
  EXPECT_EQ(at(*defaults, 2, c), TMatrix::IDENT);
  EXPECT_EQ(c.u, 0xFFFFFFFFu);
}

TEST(BakedScriptedFx, RotationsTurnTheShortWayAndAZeroQuaternionIsTheIdentity)
{
  // The sine and cosine of 45 degrees, the half angle of a quarter turn.
  const float s = 0.70710678f;
  BakedFxDesc d = one_track();
  // 0 and -90 degrees about z written as the negated quaternion: the short way passes -45.
  d.tracks[0].rot = {{0, 0, 0, 1, 1}, {0, 0, s, -s, 3}};
  auto fx = make(d);
  E3DCOLOR c;
  // Half way between the keys. Without choosing the nearer sign the turn would run through 270
  // degrees and stand at 135 here, with both components of opposite sign.
  const TMatrix m = at(*fx, 2, c);
  EXPECT_NEAR(m.col[0].x, s, 1e-3f);
  EXPECT_NEAR(m.col[0].y, -s, 1e-3f);
  // A zero quaternion has no length to normalize by. The scale of 2 shows that the rest of the
  // matrix is still applied.
  d.tracks[0].rot = {{0, 0, 0, 0, 1}};
  d.tracks[0].scale = {{2, 2, 2, 1}};
  const TMatrix zero = at(*make(d), 2, c);
  EXPECT_EQ(zero.col[0], Point3(2, 0, 0));
  EXPECT_EQ(zero.col[2], Point3(0, 0, 2));
}

TEST(BakedScriptedFx, IndicesOfTheBlobAreCheckedAgainstItsTables)
{
  // The low byte of the flags counts material names from 3, so 3 is name 0 and 0x105 is name 2.
  // Both fail here, as the description has no names.
  const struct
  {
    const char *text;
    std::function<void(BakedFxDesc &)> change;
  } cases[] = {
    {"material name 0 is not below 0", [](BakedFxDesc &d) { d.tracks[0].flags = 3; }},
    {"material name 2 is not below 0", [](BakedFxDesc &d) { d.tracks[0].flags = 0x105; }},
    {"mesh 1 is not below 1", [](BakedFxDesc &d) { d.tracks[0].mesh = 1; }},
    {"mesh vertex index 3 is not below 3", [](BakedFxDesc &d) { d.meshes[0].indices[2] = 3; }},
    {"mesh vertex index -1 is not below 3", [](BakedFxDesc &d) { d.meshes[0].indices[0] = -1; }},
    {"BakedScriptedEffect::loadParamsData() count 1000", [](BakedFxDesc &d) { d.tracks[0].pos.resize(1000); }},
  };
  for (const auto &c : cases)
  {
    BakedFxDesc d = one_track();
    d.meshes.push_back({{{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}}, {0, 1, 2}});
    // Proves the description good before the change, so the message can only come from the change.
    make(d); // loads as written
    c.change(d);
    Bytes blob = baked_scripted_fx_blob(d);
    // Each position key is four floats, 16 bytes, so 1000 keys take 16000. The count is then
    // larger than the bytes left can hold, and the loader must stop on it before it reads on.
    if (d.tracks[0].pos.size() == 1000)
      blob.resize(blob.size() - 16000); // the count stays, the keys are missing
    const std::string text = mvu::fatal_text_of([&] {
      std::unique_ptr<BaseEffectObject> fx(find_common_fx_factory("BakedScriptedFx")->create());
      fx->loadParamsData(blob.data(), int(blob.size()), nullptr);
    });
    EXPECT_THAT(text, HasSubstr(c.text));
  }
  BakedFxDesc d = one_track();
  Bytes blob = baked_scripted_fx_blob(d);
  // The version is the first integer of the blob.
  set_i32(blob, 0, 1);
  EXPECT_THAT(mvu::fatal_text_of([&] { BakedScriptedFx().loadParamsData(blob.data(), int(blob.size()), nullptr); }),
    HasSubstr("unsupported version 1 (expected 2)\nin prog/commonFx/commonFxGame/BakedScriptedFx:359, BakedScriptedEffect::loadParamsData()"));
}

class BakedDraw : public FxDevice
{};

TEST_F(BakedDraw, QuadsAndMeshesAreDrawnInsideTheirIntervalWithTheirMaterials)
{
  // Index 3 is a vertex far outside the view that no index uses. Of the five indices the first
  // three form the triangle; the others don't fill a second one.
  BakedFxDesc d;
  d.names = {"addsmooth_particles"};
  d.meshes.push_back({{{-0.8f, -0.8f, 0, 0, 0}, {-0.2f, -0.8f, 0, 1, 0}, {-0.8f, -0.2f, 0, 0, 1}, {9, 9, 9, 0, 0}},
    {0, 2, 1, 0, 1}}); // one triangle, the extra index dropped
  d.tracks.resize(2);
  BakedFxDesc::Track &quad = d.tracks[0];
  quad.flags = 0x100; // camera-facing, alpha blend
  quad.startTime = 1;
  quad.endTime = 2;
  quad.pos = {{0.3f, 0.3f, 0.5f, 0}};
  quad.scale = {{0.4f, 0.4f, 1, 0}};
  quad.color = {{0xFFFF0000, 0}};
  BakedFxDesc::Track &mesh = d.tracks[1];
  mesh.flags = 3; // the first name
  mesh.mesh = 0;
  mesh.endTime = 10;
  mesh.pos = {{0, 0, 0.5f, 0}};
  mesh.color = {{0xFF00FF00, 0}};
  auto fx = make(d);
  // Loading replaces the name number in the flags with the material that the name stands for.
  EXPECT_EQ(int(fx->tracks[1].flags), fx->materials[0]);
  EXPECT_EQ(fx->materials[0], FxInterface::MAT_ADDSMOOTH);
  // White textures let the key colours reach the screen unchanged.
  for (auto &t : fx->tracks)
    for (TextureId &tex : t.textures)
      tex = white;
  // Just outside and exactly on both ends of the interval from 1 to 2. The mesh, which lasts until
  // 10, must show at each of these times.
  const struct
  {
    float time;
    bool quadDrawn;
  } steps[] = {{0.5f, false}, {1, true}, {2, true}, {2.01f, false}};
  for (const auto &s : steps)
  {
    fx->update(s.time - fx->time);
    FxFrame f = draw([&] { fx->render(FX_STAGE_TRANSPARENT); });
    EXPECT_PRED2(near_rgb, f.clip(0.3f, 0.3f), s.quadDrawn ? 0xFF0000u : 0u) << s.time;
    EXPECT_PRED2(near_rgb, f.clip(0.45f, 0.15f), s.quadDrawn ? 0xFF0000u : 0u) << s.time;
    EXPECT_PRED2(near_rgb, f.clip(-0.65f, -0.65f), 0x00FF00u) << s.time;
    // The long side of the triangle runs along x + y = -1. This point, with a sum of -0.6, lies
    // beyond it; the one before, with -1.3, lies inside.
    EXPECT_PRED2(near_rgb, f.clip(-0.3f, -0.3f), 0u) << s.time;
  }
}
