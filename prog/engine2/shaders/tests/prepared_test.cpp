// Prepared element states on the recording driver: captures and their instance split, reuse by
// generation (and its wrap), drawing from snapshots, lightmap replay and instanced constants.
#include "elementFixture.h"

#include <testing/mvu_testing.h>

#include <cstring>

using ::testing::ElementsAre;
using ::testing::EndsWith;

namespace
{
template <class T>
T at(const uint8_t *p, int ofs)
{
  T v;
  memcpy(&v, p + ofs, sizeof(T));
  return v;
}

struct Lightmaps final : ILightmapSource
{
  uint8_t texture = 0;
  BaseTexture *getLightmapTex(int index) override { return index == 2 ? reinterpret_cast<BaseTexture *>(&texture) : nullptr; }
  bool setLightmapVars(int) override { return false; }
};
} // namespace

TEST_F(ElementTest, CaptureWithAndWithoutTheInstanceSplit)
{
  ASSERT_TRUE(set_shader_global_real(var("mode"), 1)); // the variant with constants 21 and 40
  ASSERT_TRUE(set_shader_global_int(var("count"), 3));
  ShaderMaterial &m = material("switched");
  ASSERT_TRUE(m.setColor4Variable(var("color"), Color4{1, 2, 3, 4}));
  ShaderElement &e = *m.makeElem();
  PreparedState whole;
  ASSERT_TRUE(e.prepareState(whole, 0, 0));
  EXPECT_EQ(whole.variantIndex, 1);
  EXPECT_EQ(whole.passBlocks, e.curPassBlocks());
  EXPECT_FALSE(whole.hasVprArray);
  ASSERT_EQ(whole.snapshotSize, 36);
  EXPECT_EQ(at<Color4>(whole.snapshot, 0), (Color4{0, 1, 0, 1}));
  EXPECT_EQ(at<Color4>(whole.snapshot, 16), (Color4{1, 2, 3, 4}));
  EXPECT_EQ(at<float>(whole.snapshot, 32), 3.f); // an int global the code reads as a real, converted
  EXPECT_FALSE(whole.sharedValues);
  EXPECT_EQ(whole.sharedSize, 0);

  ASSERT_TRUE(m.setRealVariable(var("level"), 2)); // stale: captured again, now split at [20, 24)
  PreparedState split;
  ASSERT_TRUE(e.prepareState(split, 20, 24));
  EXPECT_EQ(split.snapshotSize, 36);
  ASSERT_EQ(split.sharedSize, 20); // target 21 stays per instance; targets 0 and 40 are shared
  EXPECT_EQ(at<Color4>(split.sharedValues, 0), (Color4{0, 1, 0, 1}));
  EXPECT_EQ(at<float>(split.sharedValues, 16), 3.f);
}

TEST_F(ElementTest, PreparedStatesAreReusedUntilAGlobalOrTheVariantChanges)
{
  ShaderElement &e = element("switched");
  PreparedState a, b;
  ASSERT_TRUE(e.prepareState(a, 0, 0));
  // Written behind the setters' back: a reused state does not see it.
  Color4 *tint = static_cast<Color4 *>(shader_dump.globals.data[get_shader_global_slot(var("tint"))].value);
  *tint = Color4{9, 9, 9, 9};
  ASSERT_TRUE(e.prepareState(b, 0, 0));
  EXPECT_EQ(b.snapshot, a.snapshot);
  EXPECT_EQ(at<Color4>(b.snapshot, 0), (Color4{1, 0, 0, 1}));

  const int generation = shader_globals_generation();
  ASSERT_TRUE(set_shader_global_color4(var("tint"), Color4{0, 0, 1, 1}));
  ASSERT_TRUE(e.prepareState(b, 0, 0));
  EXPECT_NE(b.snapshot, a.snapshot);
  EXPECT_EQ(at<Color4>(b.snapshot, 0), (Color4{0, 0, 1, 1}));
  EXPECT_EQ(shader_globals_generation(), generation + 1);

  // A generation that would become -1 starts again at 0 and every prepared state is stale.
  ShaderElement &other = element("textured");
  PreparedState o;
  ASSERT_TRUE(other.prepareState(o, 0, 0));
  set_shader_globals_generation(-2);
  shader_globals_changed = true;
  *tint = Color4{0, 1, 1, 1};
  ASSERT_TRUE(e.prepareState(b, 0, 0));
  EXPECT_EQ(shader_globals_generation(), 0);
  EXPECT_EQ(e.preparedGeneration(), 0);
  EXPECT_EQ(at<Color4>(b.snapshot, 0), (Color4{0, 1, 1, 1}));
  EXPECT_EQ(other.preparedGeneration(), generation + 1);
  ASSERT_TRUE(other.prepareState(o, 0, 0));
  EXPECT_EQ(other.preparedGeneration(), 0);

  // Another dynamic variant is captured anew.
  ASSERT_TRUE(set_shader_global_real(var("mode"), 1));
  ASSERT_TRUE(e.prepareState(a, 0, 0));
  ASSERT_TRUE(set_shader_global_real(var("mode"), 0));
  shader_globals_changed = false;
  ASSERT_TRUE(e.prepareState(b, 0, 0));
  EXPECT_EQ(b.variantIndex, 0);
  EXPECT_EQ(b.snapshotSize, 20);
  EXPECT_NE(b.snapshot, a.snapshot);
}

TEST_F(ElementTest, DrawPreparedRunsStateCodeOnlyWhenTheBlockChanges)
{
  ShaderElement &e = element("switched");
  Lightmaps lightmaps;
  set_current_lightmap_source(&lightmaps);
  ShaderMaterial &lit = material("switched");
  lit.setLightmapIndex(2);
  ShaderElement &l = *lit.makeElem();
  PreparedState ps, lps;
  ASSERT_TRUE(e.prepareState(ps, 0, 0));
  ASSERT_TRUE(l.prepareState(lps, 0, 0));
  ASSERT_TRUE(set_shader_global_color4(var("tint"), Color4{0, 0, 1, 1})); // after the capture: not drawn
  reset_shader_transforms();
  drv.calls.clear();
  e.drawPrepared(0, 4, -1, 2, false, false, ps, 0, 0, nullptr, 0);
  const std::vector<std::string> first = take_calls();
  EXPECT_THAT(first, ::testing::Contains("set_ps_const 0 1: 1 0 0 1"));
  EXPECT_EQ(first.back(), "draw 4 0 2");

  // The same block again: no state code; with replayLightmaps only the lightmap is bound again.
  l.drawPrepared(0, 4, 6, 2, false, false, lps, 0, 0, nullptr, 0);
  EXPECT_THAT(take_calls(), ::testing::Contains("settex 2 tex"));
  l.drawPrepared(0, 4, 6, 2, false, false, lps, 0, 0, nullptr, 0);
  EXPECT_THAT(take_calls(), ElementsAre("drawind 4 0 4 6 2"));
  l.drawPrepared(0, 4, 6, 2, false, true, lps, 0, 0, nullptr, 0);
  EXPECT_THAT(take_calls(), ElementsAre("settex 2 tex", "drawind 4 0 4 6 2"));
  l.drawPrepared(0, 4, 6, 2, true, false, lps, 0, 0, nullptr, 0);
  const std::vector<std::string> forced = take_calls();
  EXPECT_THAT(forced, ::testing::Contains("settex 2 tex"));
  EXPECT_THAT(forced, ::testing::Contains("settex 1 null"));

  drv.failDraws = true;
  l.drawPrepared(0, 4, 6, 2, false, false, lps, 0, 0, nullptr, 0); // a failed indexed draw is ignored
  EXPECT_THAT(mvu::fatal_text_of([&] { l.drawPrepared(0, 4, -1, 2, false, false, lps, 0, 0, nullptr, 0); }),
    EndsWith("Driver3d error:\nrecorded driver error"));
  drv.failDraws = false;

  PreparedState none = {};
  drv.calls.clear();
  e.drawPrepared(0, 4, -1, 2, true, true, none, 0, 0, nullptr, 0);
  EXPECT_TRUE(drv.calls.empty());
  e.checkCapture(ps, 0, ps); // the capture of a loaded dump holds only capture opcodes
}

TEST_F(ElementTest, InstancedDrawsUploadEveryInstancesConstantsBehindTheRange)
{
  const Point4 array[4] = {{7, 7, 7, 7}, {8, 8, 8, 8}, {9, 9, 9, 9}, {6, 6, 6, 6}};
  const VprArray vpr = {array, 4};
  ShaderElement *elems[3];
  CachedInstance instances[3];
  PreparedState states[3];
  const TMatrix tm = TMatrix::IDENT;
  for (int j = 0; j < 3; j++)
  {
    ShaderMaterial &m = material("inst");
    m.setColor4Variable(var("color"), Color4{float(j + 1), 0, 0, 0});
    m.setVprArray(&vpr);
    elems[j] = m.makeElem();
    ASSERT_TRUE(elems[j]->prepareState(states[j], 20, 24));
    EXPECT_TRUE(states[j].hasVprArray);
    instances[j] = {elems[j], states[j].snapshot, &tm, j + 1};
  }
  reset_shader_transforms();
  drv.calls.clear();
  elems[0]->drawPrepared(0, 4, -1, 2, true, false, states[0], 20, 24, instances, 3);
  std::string upload;
  for (const std::string &c : drv.calls)
    if (c.rfind("set_vs_const 24 ", 0) == 0)
      upload = c;
  ASSERT_EQ(upload.rfind("set_vs_const 24 12:", 0), 0u) << upload;
  std::vector<float> values;
  std::istringstream in(upload.substr(upload.find(':') + 1));
  for (float v; in >> v;)
    values.push_back(v);
  ASSERT_EQ(values.size(), 48u);
  auto reg = [&](int r, int k) { return values[size_t(4 * (r - 24) + k)]; };
  for (int j = 0; j < 3; j++)
  {
    EXPECT_EQ(reg(24 + 4 * j + 1, 0), float(j + 1)) << j; // instance j's constant 21
    EXPECT_EQ(reg(24 + 4 * j + 2, 0), 1.f) << j;          // its matrix row 0 at 22, row 1 cut at the range's end
    EXPECT_EQ(reg(24 + 4 * j + 3, 0), 7.f) << j;          // the array at 23, cut to the one constant left
  }
  EXPECT_EQ(reg(33, 0), 3.f);
  EXPECT_EQ(reg(28, 0), 0.f); // instance 1's constant 20: neither the matrix nor the array ran into it
  EXPECT_EQ(reg(28, 2), 0.f);
}

TEST_F(ElementTest, InstancingAdmitsWhatTheUploadsCanHold)
{
  drv.description.maxVsConsts = 256;
  // instEnd + (instances + 1) x stride <= 256.
  EXPECT_TRUE(shader_instancing_admits(20, 24, 57));
  EXPECT_FALSE(shader_instancing_admits(20, 24, 58));
  EXPECT_TRUE(shader_instancing_admits(0, 10, 23));
  EXPECT_FALSE(shader_instancing_admits(0, 10, 24)); // 25 instances would write registers 10..259
  EXPECT_FALSE(shader_instancing_admits(10, 10, 0));
  drv.description.maxVsConsts = 96;
  EXPECT_TRUE(shader_instancing_admits(20, 24, 17));
  EXPECT_FALSE(shader_instancing_admits(20, 24, 18));
}
