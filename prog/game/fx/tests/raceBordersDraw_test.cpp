// Race borders on the headless device: the shader class must exist and take the three channels, a
// border shows where it stands, and more segments than one batch holds are drawn in chunks of whole
// segments (2048 to a batch) instead of overrunning the dynamic buffer.
#include "fxDrawFixture.h"
#include "gameFxTest.h"

#include <raceBorders.h>

#include <gmock/gmock.h>

namespace
{
// Position, the side vector as a colour in the normal's place, texture coordinates; the side vector
// is the colour drawn.
const char *const BORDER_CLASS = R"(
vertexShader{ name:t="vs_race_border_test"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="dcl_normal v1"
  asm:t="dcl_texcoord v2"; asm:t="m4x4 oPos, v0, c0"; asm:t="mov oD0, v1"; }
class{ name:t="race_border_test"
  variant{ vertexSize:i=24
    channel{ u:i=0; ui:i=0; t:i=131072; vbu:i=0; vbui:i=0; mod:i=0; } channel{ u:i=1; ui:i=0; t:i=262144; vbu:i=1; vbui:i=0; mod:i=0; }
    channel{ u:i=3; ui:i=0; t:i=65536; vbu:i=3; vbui:i=0; mod:i=0; }
    dyn{ pass{ vs:t="vs_race_border_test"; ps:t="ps_traffic_simple"; draw{ op:t="GLOBTM: dest vpr_const[0]"; }
      block{ op:t="ZTEST: val=0"; op:t="ZWRITE_IMM: val=0"; op:t="CULL: val=0"; op:t="NOBLEND: "; } } }
  }
}
)";

class RaceBordersDraw : public FxDevice
{
protected:
  RaceBordersDraw() { moreClasses = BORDER_CLASS; }
};

// n segments along x, half a metre long and half a metre apart: no corner is shared.
void add_apart(RaceBorders &b, int n)
{
  for (int k = 0; k < n; k++)
  {
    const Point3 p0(float(k), 0, 0.5f), p1(float(k) + 0.5f, 0, 0.5f);
    b.addBorder(p0, p1, p0, p1, Point3(float(k), 0, 5));
  }
}
} // namespace

TEST_F(RaceBordersDraw, TheShaderClassMustExistAndTakeTheThreeChannels)
{
  RaceBorders b;
  EXPECT_THAT(mvu::fatal_text_of([&] { b.setShader("no_such_class", Color4{1, 1, 1, 1}); }),
    ::testing::HasSubstr("race borders - shader 'no_such_class' not found!"));
  EXPECT_THAT(mvu::fatal_text_of([&] { b.setShader("fx_test_own", Color4{1, 1, 1, 1}); }),
    ::testing::HasSubstr("race borders - invalid channels for shader 'fx_test_own'!"));
  b.setShader("race_border_test", Color4{1, 1, 1, 1});
  EXPECT_NE(b.element, nullptr);
}

TEST_F(RaceBordersDraw, ABorderShowsWhereItStands)
{
  RaceBorders b;
  b.setShader("race_border_test", Color4{1, 1, 1, 1});
  // From x -0.5 to 0.5 at y -0.5, one unit high: the side vector (0, 0, 1) is the colour (128, 128, 255).
  b.addBorder(Point3(-0.5f, -0.5f, 0.5f), Point3(0.5f, -0.5f, 0.5f), Point3(-0.5f, 0, 0.5f), Point3(0.5f, 0, 0.5f),
    Point3(0, 0, 5));
  const FxFrame f = draw([&] { b.render(); });
  EXPECT_TRUE(near_rgb(f.clip(0, 0), 0x8080FF)) << std::hex << f.clip(0, 0);
  EXPECT_TRUE(near_rgb(f.clip(0, 0.7f), 0)) << std::hex << f.clip(0, 0.7f);
  EXPECT_TRUE(near_rgb(f.clip(0.8f, 0), 0)) << std::hex << f.clip(0.8f, 0);
}

TEST_F(RaceBordersDraw, MoreSegmentsThanABatchHoldsAreDrawnInChunks)
{
  const struct
  {
    int segments, calls;
  } cases[] = {{1, 1}, {2048, 1}, {2049, 2}, {4100, 3}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.segments);
    RaceBorders b;
    b.setShader("race_border_test", Color4{1, 1, 1, 1});
    add_apart(b, c.segments);
    ASSERT_EQ(b.vertices.size(), size_t(4 * c.segments));
    ASSERT_TRUE(Driver3d::beginscene());
    const Driver3d::DrawStats before = Driver3d::get_draw_stats();
    b.render();
    const Driver3d::DrawStats after = Driver3d::get_draw_stats();
    EXPECT_TRUE(Driver3d::endscene());
    EXPECT_EQ(after.calls - before.calls, c.calls);
    EXPECT_EQ(after.primitives - before.primitives, 2 * c.segments);
  }
}
