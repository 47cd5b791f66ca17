// Binding: sampler states go to the device only when they differ from the stage's cache (every one
// while a state block records), the border colour only with border addressing.
#include "texFixture.h"

#include <generic/mvu_dynArray.h>

namespace
{
// Asks the device, not the driver's cache, so it shows what was really sent.
DWORD sampler(int stage, D3DSAMPLERSTATETYPE st)
{
  DWORD v = 0;
  Driver3d::get_device()->GetSamplerState(DWORD(stage), st, &v);
  return v;
}
// Writes past the driver, whose cache keeps the old value. If the poked value is still there after
// a settex(), the driver sent nothing for that state.
void poke(int stage, D3DSAMPLERSTATETYPE st, DWORD v) { Driver3d::get_device()->SetSamplerState(DWORD(stage), st, v); }
} // namespace

class DriverTexBind : public TextureTest
{
protected:
  void SetUp() override
  {
    TextureTest::SetUp();
    tex = Driver3d::create_tex(nullptr, 8, 8, TEXFMT_A8R8G8B8, 1, "a");
    // Created after tex; the texture list test relies on this order.
    other = Driver3d::create_tex(nullptr, 8, 8, TEXFMT_A8R8G8B8, 1, "b");
    ASSERT_TRUE(tex && other);
  }
  void TearDown() override
  {
    // The textures go while the driver is still running, before the base class tears down.
    tex->destroy();
    other->destroy();
    TextureTest::TearDown();
  }
  BaseTexture *tex = nullptr, *other = nullptr;
};

TEST_F(DriverTexBind, AnUnchangedRebindSendsNoSamplerStateAgain)
{
  tex->setFilter(TEXFILTER_POINT);
  tex->setAddress(D3DTADDRESS_CLAMP);
  ASSERT_TRUE(Driver3d::settex(0, tex));
  EXPECT_EQ(sampler(0, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_POINT));
  EXPECT_EQ(sampler(0, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_CLAMP));
  // Changed behind the driver's back: a re-bind with the same settings must not repair it.
  poke(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  poke(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  ASSERT_TRUE(Driver3d::settex(0, tex));
  EXPECT_EQ(sampler(0, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_LINEAR));
  EXPECT_EQ(sampler(0, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_MIRROR));
  // A changed setting is sent.
  tex->setFilter(TEXFILTER_NONE);
  // The cache holds POINT and the texture now asks for NONE, so this difference overrides the
  // LINEAR poked in earlier.
  ASSERT_TRUE(Driver3d::settex(0, tex));
  EXPECT_EQ(sampler(0, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_NONE));
  // Unbinding leaves the caches alone.
  ASSERT_TRUE(Driver3d::settex(0, nullptr));
  // The cache still holds NONE from before the unbind, and that equals the texture's filter. The
  // next bind therefore sends nothing and LINEAR stays; had the unbind cleared the cache, NONE
  // would come back.
  poke(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  ASSERT_TRUE(Driver3d::settex(0, tex));
  EXPECT_EQ(sampler(0, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_LINEAR));
}

TEST_F(DriverTexBind, BorderColourIsSentOnlyWithBorderAddressing)
{
  // A marker value: as long as it reads back, no border colour was sent to stage 1.
  poke(1, D3DSAMP_BORDERCOLOR, 0x11111111);
  other->setBorderColor(E3DCOLOR(0x22222222));
  ASSERT_TRUE(Driver3d::settex(1, other)); // wrap addressing
  EXPECT_EQ(sampler(1, D3DSAMP_BORDERCOLOR), 0x11111111u);
  // Border addressing on the U axis alone is enough for the colour to be sent.
  tex->setAddressU(D3DTADDRESS_BORDER);
  tex->setBorderColor(E3DCOLOR(0x33333333));
  ASSERT_TRUE(Driver3d::settex(1, tex));
  EXPECT_EQ(sampler(1, D3DSAMP_BORDERCOLOR), 0x33333333u);
  poke(1, D3DSAMP_BORDERCOLOR, 0x11111111);
  // The colour of other differs both from the marker and from the 0x33333333 sent last, yet it is
  // held back because its addressing is wrap.
  ASSERT_TRUE(Driver3d::settex(1, other));
  EXPECT_EQ(sampler(1, D3DSAMP_BORDERCOLOR), 0x11111111u);
}

TEST_F(DriverTexBind, RecordingAStateBlockSendsEverySamplerState)
{
  tex->setFilter(TEXFILTER_POINT);
  // Puts POINT into the stage's cache, so that the bind during recording finds nothing changed.
  ASSERT_TRUE(Driver3d::settex(2, tex));
  poke(2, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  ASSERT_TRUE(Driver3d::begin_state_block());
  // By the cache alone nothing would be sent here, and the block would lack the filter. While
  // recording, the driver has to send it regardless.
  ASSERT_TRUE(Driver3d::settex(2, tex));
  int block = Driver3d::end_state_block();
  ASSERT_GE(block, 0);
  // Poked again after the recording, so POINT can only come from applying the block.
  poke(2, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  ASSERT_TRUE(Driver3d::apply_state_block(block));
  EXPECT_EQ(sampler(2, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_POINT));
  Driver3d::delete_state_block(block);
}

TEST_F(DriverTexBind, DefaultFilterFollowsAnisotropyAndTheDevice)
{
  tex->setAnisotropy(4);
  ASSERT_TRUE(Driver3d::settex(0, tex));
  const bool aniso = Driver3d::get_driver_desc()->maxAnisotropy > 1;
  // With no filter set on the texture, anisotropy 4 picks the anisotropic filter if the device
  // goes above 1, and linear otherwise.
  EXPECT_EQ(sampler(0, D3DSAMP_MINFILTER), DWORD(aniso ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR));
  tex->setAnisotropy(1);
  // With anisotropy back at 1 and linear filtering marked as missing, the default falls to point.
  drv.texFilter.linear[0] = false;
  ASSERT_TRUE(Driver3d::settex(0, tex));
  EXPECT_EQ(sampler(0, D3DSAMP_MINFILTER), DWORD(D3DTEXF_POINT));
}

TEST_F(DriverTexBind, ReplacementModeBindsNothingForTwoDimensionalTextures)
{
  BaseTexture *cubeTex = Driver3d::create_cubetex(8, 0, 1, "cube");
  ASSERT_TRUE(cubeTex);
  Driver3d::driver_command(Driver3d::DRV3D_COMMAND_REPLACE_TEXTURES, nullptr, nullptr, nullptr);
  // GetTexture() adds a reference, dropped here at once, so the pointer serves for comparison
  // only.
  auto bound = [](int stage) {
    IDirect3DBaseTexture9 *b = nullptr;
    Driver3d::get_device()->GetTexture(DWORD(stage), &b);
    if (b)
      b->Release();
    return b;
  };
  // The call still reports success although the stage is left empty; callers cannot tell the mode
  // from the result.
  EXPECT_TRUE(Driver3d::settex(0, tex));
  EXPECT_EQ(bound(0), nullptr);
  // Cube textures are not affected by the mode and are bound as usual.
  EXPECT_TRUE(Driver3d::settex(1, cubeTex));
  EXPECT_EQ(bound(1), cube(cubeTex)->d3dTex);
  // With a texture given instead of null, tex is bound as itself, not as other.
  Driver3d::driver_command(Driver3d::DRV3D_COMMAND_REPLACE_TEXTURES, other, nullptr, nullptr);
  EXPECT_TRUE(Driver3d::settex(0, tex));
  EXPECT_EQ(bound(0), obj(tex)->d3dTex);
  Driver3d::driver_command(Driver3d::DRV3D_COMMAND_RESTORE_TEXTURES, nullptr, nullptr, nullptr);
  EXPECT_TRUE(Driver3d::settex(0, other));
  EXPECT_EQ(bound(0), obj(other)->d3dTex);
  // A cube texture as the first argument makes stretch_rect() fail.
  EXPECT_FALSE(Driver3d::stretch_rect(cubeTex, nullptr, nullptr, nullptr));
  cubeTex->destroy();
}

TEST_F(DriverTexBind, CommandListsLiveTexturesAndRunsOcclusionQueries)
{
  Tab<BaseTexture *> list;
  // Returns the count and fills the list in creation order: the two textures of the fixture.
  EXPECT_EQ(Driver3d::driver_command(Driver3d::DRV3D_COMMAND_TEXTURE_LIST, &list, nullptr, nullptr), 2);
  EXPECT_EQ(list[0], tex);
  EXPECT_EQ(list[1], other);
  // Without a list to fill the result is 0, not the count.
  EXPECT_EQ(Driver3d::driver_command(Driver3d::DRV3D_COMMAND_TEXTURE_LIST, nullptr, nullptr, nullptr), 0);
  EXPECT_GT(Driver3d::driver_command(Driver3d::DRV3D_COMMAND_TEXTURE_MEMORY, nullptr, nullptr, nullptr), 0);

  IDirect3DQuery9 *q = nullptr;
  // Begin and release take the address of the query pointer, because they create the query and set
  // the pointer to null; end and result take the query itself.
  Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_BEGIN, &q, nullptr, nullptr);
  ASSERT_TRUE(q);
  Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_END, q, nullptr, nullptr);
  // Nothing was drawn: no pixels, or -1 while the answer is not ready.
  const int r = Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_RESULT, q, reinterpret_cast<void *>(1), nullptr);
  EXPECT_TRUE(r == 0 || r == -1) << r;
  Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_RELEASE, &q, nullptr, nullptr);
  EXPECT_EQ(q, nullptr);
  // A null query answers 0, the same as a query that counted no pixels.
  EXPECT_EQ(Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_RESULT, nullptr, nullptr, nullptr), 0);
}
