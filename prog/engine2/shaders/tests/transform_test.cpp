// The shaders' transform state: the world override by key, lazy products, the current block.
#include <shaders/mvu_shDriver.h>
#include <shaders/mvu_shStcode.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
class TransformState : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The same view in two forms: the move of 10 along z is in the fourth column of one matrix and
    // the fourth row of the other. The projection doubles x, which makes its part in a product
    // visible.
    drv.view = TMatrix::IDENT;
    drv.view.col[3] = Point3(0, 0, 10);
    drv.view44 = Matrix44::IDENT;
    drv.view44.m[3][2] = 10;
    drv.proj44 = Matrix44::IDENT;
    drv.proj44.m[0][0] = 2;
    set_shader_driver(&drv);
    // The reset reads the view from the driver, so the driver must be installed first.
    reset_shader_transforms();
  }
  void TearDown() override { set_shader_driver(nullptr); }
  RecordingShaderDriver drv;
};
} // namespace

TEST_F(TransformState, ResetCapturesTheViewAndSelectsTheIdentityWorld)
{
  EXPECT_THAT(drv.calls, ElementsAre("settm 256"));
  EXPECT_EQ(get_shader_world_tm(), &TMatrix::IDENT);
  EXPECT_EQ(get_shader_inv_world_view_tm()->col[3], Point3(0, 0, -10));
  EXPECT_EQ(get_shader_world_view_proj_tm()->m[3][2], 10.f);
  EXPECT_EQ(get_shader_color_write_mask(), 0xFu);
}

TEST_F(TransformState, TheKeyDecidesWhetherTheWorldChanges)
{
  TMatrix a = TMatrix::IDENT, b = TMatrix::IDENT;
  a.col[3] = Point3(1, 0, 0);
  b.col[3] = Point3(5, 0, 0);
  EXPECT_TRUE(set_shader_tm_override(7, &a));
  // View and world together move by (1, 0, 10), and the inverse negates that.
  EXPECT_EQ(get_shader_inv_world_view_tm()->col[3], Point3(-1, 0, -10));
  EXPECT_FALSE(set_shader_tm_override(7, &b)); // same key: ignored
  // The address is kept, not a copy of the matrix, so the caller's matrix must live as long as it
  // is selected.
  EXPECT_EQ(get_shader_world_tm(), &a);
  EXPECT_EQ(get_shader_world_view_proj_tm()->m[3][0], 2.f); // (1 + 0) * 2
  EXPECT_TRUE(set_shader_tm_override(0, &b)); // key 0: the identity whatever is passed
  EXPECT_EQ(get_shader_world_tm(), &TMatrix::IDENT);
  EXPECT_TRUE(set_shader_tm_override(8, &b));
  // A new key drops the earlier product: 5 * 2 = 10 replaces the 2 computed for key 7.
  EXPECT_EQ(get_shader_world_view_proj_tm()->m[3][0], 10.f);
  // A rotated world: the inverse takes the view's position into object space.
  TMatrix r = TMatrix::IDENT;
  r.col[0] = Point3(0, 1, 0), r.col[1] = Point3(-1, 0, 0);
  set_shader_tm_override(9, &r);
  const TMatrix &inv = *get_shader_inv_world_view_tm();
  // The point (3, 4, 5) turns into (-4, 3, 5), the view moves it to (-4, 3, 15), and the inverse
  // brings it back. A mere negation of the translation would fail here.
  EXPECT_EQ(inv * (drv.view * r * Point3(3, 4, 5)), Point3(3, 4, 5));
}

TEST_F(TransformState, StateBlocksAndUnbinding)
{
  drv.calls.clear();
  // After the reset no block is current, so asking for none changes nothing.
  EXPECT_FALSE(apply_shader_state_block(-1));
  EXPECT_TRUE(apply_shader_state_block(4));
  EXPECT_FALSE(apply_shader_state_block(4));
  // Any negative number seems equal to none; leaving block 4 counts as a change, yet no call goes
  // to the driver.
  EXPECT_TRUE(apply_shader_state_block(-5));
  EXPECT_THAT(drv.calls, ElementsAre("apply_state_block 4"));
  drv.calls.clear();
  unbind_current_shaders();
  EXPECT_THAT(drv.calls, ElementsAre("set_pixel_shader -1", "set_vertex_shader -1"));
  drv.calls.clear();
  unbind_current_shaders(); // neither bound nor a block
  EXPECT_THAT(drv.calls, IsEmpty());
  // Shaders set by state code are not tracked by a block, so this flag alone has to make the next
  // unbinding send both calls.
  set_shaders_bound_by_stcode(true);
  unbind_current_shaders();
  EXPECT_EQ(drv.calls.size(), 2u);
}
