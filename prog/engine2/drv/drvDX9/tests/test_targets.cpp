// Render targets: another level or face of the bound texture can be bound, the depth-size check, and a
// multisampled texture target drawn into the back buffer and resolved when the target changes.
#include "drvFixture.h"

namespace
{
// Stand-ins for the driver's texture objects: the driver only passes them to the texture hook.
struct TestTexture
{
  IDirect3DBaseTexture9 *tex;
  int restype;
  uint32_t flags;
};
// Such a pointer may only be handed through the driver and cast back: no BaseTexture object lies
// behind it, so calling a method on it is undefined.
TestTexture *as_test(BaseTexture *t) { return reinterpret_cast<TestTexture *>(t); }
BaseTexture *as_base(TestTexture &t) { return reinterpret_cast<BaseTexture *>(&t); }

// Fills the description by position: texture, resource type, flags. t is read unchecked, so a null
// texture has to be turned away before this hook is reached.
bool target_info(BaseTexture *t, DrvTargetTexture &out)
{
  out = {as_test(t)->tex, as_test(t)->restype, as_test(t)->flags};
  return true;
}
} // namespace

class DriverTargets : public DriverTest
{
protected:
  void SetUp() override
  {
    DriverTest::SetUp();
    // Set before start() so the driver comes up with it; the multisampling test expects
    // get_max_aa() to return 4.
    directx()->setInt("maxaa", 4);
    ASSERT_TRUE(start()) << lastError;
    Driver3d::TextureHooks hooks = {};
    hooks.targetInfo = target_info;
    Driver3d::set_texture_hooks(hooks);
    IDirect3DDevice9 *d = Driver3d::get_device();
    IDirect3DTexture9 *t2d = nullptr;
    IDirect3DCubeTexture9 *cube = nullptr;
    // Two levels, 32x32 and 16x16, so a test can tell them apart by size as well as by surface.
    ASSERT_EQ(d->CreateTexture(32, 32, 2, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t2d, nullptr), D3D_OK);
    ASSERT_EQ(d->CreateCubeTexture(16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr), D3D_OK);
    // The second field is 0 for the plain texture and 1 for the cube. Flags start at 0; a test
    // changes them before it binds.
    tex = {t2d, 0, 0};
    cubeTex = {cube, 1, 0};
  }
  void TearDown() override
  {
    // The back buffer is bound first, while the hooks are still set, so the textures are no longer
    // targets when they are released. The base class comes last, because default-pool textures
    // must go before their device. The null checks cover a SetUp() that stopped early, since gtest
    // runs TearDown() even then.
    Driver3d::set_backbuf_render_target();
    Driver3d::set_texture_hooks({});
    if (tex.tex)
      tex.tex->Release();
    if (cubeTex.tex)
      cubeTex.tex->Release();
    DriverTest::TearDown();
  }
  // GetRenderTarget() adds a reference, which is dropped at once. The result is meant for
  // comparing pointers and must not be released by the caller.
  IDirect3DSurface9 *bound()
  {
    IDirect3DSurface9 *s = nullptr;
    Driver3d::get_device()->GetRenderTarget(0, &s);
    if (s)
      s->Release();
    return s;
  }
  // The texture owns its level surfaces, so the pointer stays good as long as tex lives. l must be
  // 0 or 1: for another level the call fails and s stays null.
  IDirect3DSurface9 *level(int l)
  {
    IDirect3DSurface9 *s = nullptr;
    static_cast<IDirect3DTexture9 *>(tex.tex)->GetSurfaceLevel(UINT(l), &s);
    s->Release();
    return s;
  }
  // Reads the middle texel through a system-memory copy, as GetRenderTargetData() needs a plain
  // surface of the same size and format. Texels must be four bytes wide. For 32x32 the offset is
  // 16 * Pitch + 16 * 4.
  uint32_t centre_of(IDirect3DSurface9 *s)
  {
    D3DSURFACE_DESC d;
    s->GetDesc(&d);
    IDirect3DSurface9 *copy = nullptr;
    Driver3d::get_device()->CreateOffscreenPlainSurface(d.Width, d.Height, d.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    EXPECT_EQ(Driver3d::get_device()->GetRenderTargetData(s, copy), D3D_OK);
    D3DLOCKED_RECT lr;
    copy->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    uint32_t v;
    memcpy(&v, static_cast<uint8_t *>(lr.pBits) + (d.Height / 2) * lr.Pitch + (d.Width / 2) * 4, 4);
    copy->UnlockRect();
    copy->Release();
    return v;
  }
  TestTexture tex = {}, cubeTex = {};
};

TEST_F(DriverTargets, AnotherLevelOrFaceOfTheBoundTextureIsBound)
{
  ASSERT_TRUE(Driver3d::set_tex_render_target(as_base(tex), 0, false)) << Driver3d::get_last_error();
  EXPECT_EQ(bound(), level(0));
  // The texture is the same as before, so a bind that compared textures alone would wrongly leave
  // level 0 in place.
  ASSERT_TRUE(Driver3d::set_tex_render_target(as_base(tex), 1, false)) << Driver3d::get_last_error();
  EXPECT_EQ(bound(), level(1));
  int w = 0, h = 0;
  Driver3d::get_target_size(w, h);
  // Level 1 of a 32-texel texture: 32 / 2 = 16.
  EXPECT_EQ(w, 16);
  RenderTarget saved;
  Driver3d::get_render_target(saved);
  EXPECT_EQ(saved.level, 1);

  ASSERT_TRUE(Driver3d::set_cube_render_target(as_base(cubeTex), 0, 0, false));
  ASSERT_TRUE(Driver3d::set_cube_render_target(as_base(cubeTex), 3, 0, false));
  IDirect3DSurface9 *face3 = nullptr;
  // Face index 3 is negative Y in Direct3D's order +X, -X, +Y, -Y, +Z, -Z.
  static_cast<IDirect3DCubeTexture9 *>(cubeTex.tex)->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Y, 0, &face3);
  EXPECT_EQ(bound(), face3);
  face3->Release();

  // The cube face is bound by now, so the restore has to bring back both the other texture and its
  // level 1.
  ASSERT_TRUE(Driver3d::restore_render_target(saved));
  EXPECT_EQ(bound(), level(1));
  ASSERT_TRUE(Driver3d::set_backbuf_render_target());
  EXPECT_EQ(bound(), drv.bb.color);
  EXPECT_FALSE(Driver3d::set_tex_render_target(nullptr, 0, false));
  EXPECT_EQ(error_text(), "NULL in set_render_target");
}

TEST_F(DriverTargets, TextureLargerThanTheDepthBufferCannotUseIt)
{
  IDirect3DTexture9 *big = nullptr;
  ASSERT_EQ(Driver3d::get_device()->CreateTexture(128, 128, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
              D3DPOOL_DEFAULT, &big, nullptr), D3D_OK);
  TestTexture t = {big, 0, 0};
  EXPECT_FALSE(Driver3d::set_tex_render_target(as_base(t), 0, true));
  EXPECT_EQ(lastErrorLine(), "texture cannot use zbuffer, size exceeds screen size");
  EXPECT_NE(Driver3d::get_last_error(), std::string()); // with the code 0
  // The same texture and the same request for depth now pass, so the refusal depends on this flag
  // as well as on the size.
  t.flags = TEXCF_ZBUF_RT;
  EXPECT_TRUE(Driver3d::set_tex_render_target(as_base(t), 0, true));
  // Unbound before the release, so the device does not keep the texture as its target.
  Driver3d::set_backbuf_render_target();
  big->Release();
}

TEST_F(DriverTargets, MultisampledTargetIsResolvedWhenTheTargetChanges)
{
  ASSERT_EQ(Driver3d::get_max_aa(), 4);
  IDirect3DDevice9 *d = Driver3d::get_device();
  // Level 0 is made black through the device itself, so red found there later can only have come
  // from the resolve.
  d->SetRenderTarget(0, level(0));
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.f, 0);
  Driver3d::set_backbuf_render_target();
  // The direct call above went past the driver, so the back buffer is also put back directly
  // instead of relying on the driver to notice the change.
  d->SetRenderTarget(0, drv.bb.color);

  tex.flags = TEXCF_RTARGET_AA;
  ASSERT_TRUE(Driver3d::beginscene());
  ASSERT_TRUE(Driver3d::set_tex_render_target(as_base(tex), 0, true)) << Driver3d::get_last_error();
  EXPECT_EQ(bound(), drv.bb.color); // drawn into the multisampled back buffer
  int w = 0, h = 0;
  Driver3d::get_target_size(w, h);
  // The size is the texture's own, although the surface bound is the back buffer.
  EXPECT_EQ(w, 32);
  ASSERT_TRUE(Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(0xFFFF0000), 1.f, 0));
  EXPECT_TRUE(near_rgb(centre_of(level(0)), 0x000000)); // the texture waits for the resolve
  // Leaving the target is what triggers the copy into the texture: the same texel reads black
  // before this call and red after it.
  ASSERT_TRUE(Driver3d::set_backbuf_render_target());
  EXPECT_TRUE(near_rgb(centre_of(level(0)), 0xFF0000)) << std::hex << centre_of(level(0));
  ASSERT_TRUE(Driver3d::endscene());
}
