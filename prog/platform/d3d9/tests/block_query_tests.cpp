/*
 * Exercises state blocks, occlusion queries, device loss and Reset, reference counts,
 * multisampling and render target locks through the public Direct3D interfaces. Most tests use the
 * fixture's device, its present parameters and its helpers for clearing and reading back; the
 * multisample test creates a device of its own. The usual pattern is to set a state or draw,
 * trigger the operation, and then compare getters or pixels with values chosen to differ from the
 * defaults. Objects are released by hand, and some of those releases are checked as well.
 */
#include "d3d9_geometry.h"
#include "d3d9_test_fixture.h"

#include <thread>

using D3d9Blocks = D3d9Test;

// Between BeginStateBlock and EndStateBlock the setters fill the new block and leave the device as
// it was; Apply then makes the recorded values current.
TEST_F(D3d9Blocks, RecordingCapturesWithoutChangingTheDevice)
{
  ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
  // Recordings do not nest: a second begin is refused and the first stays open.
  EXPECT_EQ(device->BeginStateBlock(), D3DERR_INVALIDCALL);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF112233);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  // Stage 1 and sampler 2 are used rather than 0, so that Apply has to split the mask's combined
  // index into the right pair.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  device->SetSamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  IDirect3DStateBlock9 *block = nullptr;
  ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
  // With no recording open the call must fail and leave block untouched, since the pointer is used
  // again below.
  EXPECT_EQ(device->EndStateBlock(&block), D3DERR_INVALIDCALL);
  DWORD v = 0;
  device->GetRenderState(D3DRS_TEXTUREFACTOR, &v);
  // This and the cull mode below are the Direct3D defaults, which shows that the recorded calls
  // did not reach the device.
  EXPECT_EQ(v, 0xFFFFFFFFu);
  device->GetRenderState(D3DRS_CULLMODE, &v);
  EXPECT_EQ(v, DWORD(D3DCULL_CCW));
  device->SetRenderState(D3DRS_ALPHAREF, 9); // not in the block: left alone by Apply
  ASSERT_EQ(block->Apply(), D3D_OK);
  device->GetRenderState(D3DRS_TEXTUREFACTOR, &v);
  EXPECT_EQ(v, 0xFF112233u);
  device->GetRenderState(D3DRS_CULLMODE, &v);
  EXPECT_EQ(v, DWORD(D3DCULL_CW));
  device->GetTextureStageState(1, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, DWORD(D3DTOP_ADD));
  device->GetSamplerState(2, D3DSAMP_ADDRESSU, &v);
  EXPECT_EQ(v, DWORD(D3DTADDRESS_MIRROR));
  device->GetRenderState(D3DRS_ALPHAREF, &v);
  EXPECT_EQ(v, 9u);
  block->Release();
}

// Takes a texture, a render state and a transform through one D3DSBT_ALL block, first with the
// values from its creation and then with those of a later Capture.
TEST_F(D3d9Blocks, CreatedBlockCapturesAndRestoresEverything)
{
  IDirect3DTexture9 *tex = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
  device->SetTexture(0, tex);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
  D3DMATRIX world = identity_matrix();
  // One element away from identity is enough to tell the saved matrix from the one set before
  // Apply.
  world._41 = 3;
  device->SetTransform(D3DTS_WORLD, &world);
  IDirect3DStateBlock9 *all = nullptr;
  // Creating the block also captures the current values, so no Capture call is needed before the
  // first Apply.
  ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &all), D3D_OK);
  // Each of the three states is moved away from its captured value, so a state that Apply skipped
  // would show.
  device->SetTexture(0, nullptr);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  D3DMATRIX id = identity_matrix();
  device->SetTransform(D3DTS_WORLD, &id);
  ASSERT_EQ(all->Apply(), D3D_OK);
  DWORD v = 0;
  device->GetRenderState(D3DRS_ZFUNC, &v);
  EXPECT_EQ(v, DWORD(D3DCMP_GREATER));
  D3DMATRIX back;
  device->GetTransform(D3DTS_WORLD, &back);
  EXPECT_EQ(back._41, 3.0f);
  IDirect3DBaseTexture9 *bound = nullptr;
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9 *>(tex));
  // GetTexture handed out a reference of its own; if it were kept, the final Release would not
  // return 0.
  if (bound)
    bound->Release();
  // Capture takes the device's current values into the block.
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_EQUAL);
  ASSERT_EQ(all->Capture(), D3D_OK);
  // D3DCMP_NEVER differs from both the first captured value and the second, so reading
  // D3DCMP_EQUAL proves that Capture replaced the old value and Apply restored the new one.
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER);
  all->Apply();
  device->GetRenderState(D3DRS_ZFUNC, &v);
  EXPECT_EQ(v, DWORD(D3DCMP_EQUAL));
  // Removes the device's binding first, so that the block and the test are the last to hold the
  // texture.
  device->SetTexture(0, nullptr);
  all->Release(); // the block's reference to the texture goes with it
  EXPECT_EQ(tex->Release(), 0u);
}

// Both blocks capture the defaults before the states change, so applying one resets only the
// states of its own kind.
TEST_F(D3d9Blocks, PixelAndVertexBlocksSplitTheStates)
{
  IDirect3DStateBlock9 *pixel = nullptr, *vertex = nullptr;
  ASSERT_EQ(device->CreateStateBlock(D3DSBT_PIXELSTATE, &pixel), D3D_OK);
  ASSERT_EQ(device->CreateStateBlock(D3DSBT_VERTEXSTATE, &vertex), D3D_OK);
  device->SetRenderState(D3DRS_ALPHAREF, 50);     // pixel state
  device->SetRenderState(D3DRS_FOGVERTEXMODE, 3); // vertex state
  // Puts ALPHAREF back to 0 but must leave the fog mode at 3, which belongs to the vertex block.
  pixel->Apply();
  DWORD v = 0;
  device->GetRenderState(D3DRS_ALPHAREF, &v);
  EXPECT_EQ(v, 0u);
  device->GetRenderState(D3DRS_FOGVERTEXMODE, &v);
  EXPECT_EQ(v, 3u);
  vertex->Apply();
  device->GetRenderState(D3DRS_FOGVERTEXMODE, &v);
  EXPECT_EQ(v, 0u);
  pixel->Release();
  vertex->Release();
}

// Draws one quad in the open and one behind it, and expects the exact number of pixels that pass
// the depth test.
TEST_F(D3d9Blocks, OcclusionQueryCountsVisiblePixels)
{
  IDirect3DQuery9 *query = nullptr;
  // A null result pointer only asks whether the query type is supported; no object is created.
  EXPECT_EQ(device->CreateQuery(D3DQUERYTYPE_OCCLUSION, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), D3D_OK);
  // The occlusion result is a single DWORD, the same size as the variable that poll passes to
  // GetData.
  EXPECT_EQ(query->GetDataSize(), 4u);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetFVF(kScreenFvf);
  clear(0);
  auto poll = [&]() {
    DWORD visible = 0;
    HRESULT hr = S_FALSE;
    // Polled, as the engine does, until the rasteriser has finished.
    while (hr == S_FALSE) {
      // S_FALSE means the result is not ready yet. The flush flag pushes pending commands out, so
      // that the wait can end.
      hr = query->GetData(&visible, sizeof(visible), D3DGETDATA_FLUSH);
      std::this_thread::yield();
    }
    EXPECT_EQ(hr, D3D_OK);
    return visible;
  };
  // The quad covers 32 by 32 pixels at depth 0.2, and all 1024 must be counted.
  auto near = screen_quad(0, 0, 32, 32, 0xFFFFFFFF, 0.2f);
  query->Issue(D3DISSUE_BEGIN);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, near.data(), sizeof(ScreenVertex));
  query->Issue(D3DISSUE_END);
  EXPECT_EQ(poll(), 32u * 32u);
  // These 16 by 16 pixels lie inside the first quad at depth 0.8, further away than the stored
  // 0.2, so none passes.
  auto hidden = screen_quad(8, 8, 24, 24, 0xFFFFFFFF, 0.8f); // behind the first
  query->Issue(D3DISSUE_BEGIN);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, hidden.data(), sizeof(ScreenVertex));
  query->Issue(D3DISSUE_END);
  EXPECT_EQ(poll(), 0u);
  query->Release();
  // An unsupported type is refused. The pointer passed here was released above and is not used
  // again.
  EXPECT_EQ(device->CreateQuery(D3DQUERYTYPE_VCACHE, &query), D3DERR_NOTAVAILABLE);
}

// Follows a device from loss to a successful Reset: what calls return while it is lost, what
// blocks the Reset, and what survives it.
TEST_F(D3d9Blocks, LostDeviceResetBringsResourcesBack)
{
  IDirect3DTexture9 *managed = nullptr, *target = nullptr;
  // One managed texel with a distinct colour, drawn after the Reset to show that its contents came
  // back without a new upload by the test.
  ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
  D3DLOCKED_RECT lr;
  managed->LockRect(0, &lr, nullptr, 0);
  *static_cast<uint32_t *>(lr.pBits) = 0xFF00C000;
  managed->UnlockRect(0);
  ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  // Differs from the default, so the check after Reset can tell whether the states were really
  // reset.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678);

  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  d3d9_make_device_lost(device);
  // The first poll after the loss reports the device as lost and the next one as ready to be
  // reset, so the order of these two checks matters.
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  auto quad = screen_quad(0, 0, 8, 8, 0xFFFFFFFF);
  device->SetFVF(kScreenFvf);
  // Unlike Present, drawing on a lost device still reports success.
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(ScreenVertex)), D3D_OK);

  // A default-pool resource still held makes Reset fail; so do a state block and a held back buffer.
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  target->Release();
  IDirect3DStateBlock9 *block = nullptr;
  // The render target is gone by now, so the block alone must make the next Reset fail.
  device->CreateStateBlock(D3DSBT_ALL, &block);
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  block->Release();
  IDirect3DSurface9 *bb = nullptr;
  // GetBackBuffer adds a reference, and that reference is what blocks the Reset until bb is
  // released.
  device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  bb->Release();
  // Changes the size along with the Reset, so that the viewport check below can see the new back
  // buffer size take effect.
  params.BackBufferWidth = 32;
  params.BackBufferHeight = 32;
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  DWORD v = 0;
  device->GetRenderState(D3DRS_TEXTUREFACTOR, &v);
  EXPECT_EQ(v, 0xFFFFFFFFu); // states are back at their defaults
  D3DVIEWPORT9 vp;
  device->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 32u);

  // The managed texture survived and draws.
  device->SetRenderState(D3DRS_LIGHTING, 0);
  // The Reset put every state back to its default, so culling and the texture stage have to be set
  // up again before drawing.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetTexture(0, managed);
  // Outputs the texture colour alone, without the default modulation by the vertex colour.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  clear(0);
  auto full = screen_tex_quad(0, 0, 32, 32);
  device->SetFVF(kScreenTexFvf);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, full.data(), sizeof(ScreenTexVertex)), D3D_OK);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_EQ(p.size(), 32u * 32u);
  // The quad covers the whole back buffer with a single texel, so the centre pixel must have
  // exactly the colour written before the loss.
  EXPECT_COLOR(at(p, 16, 16), 0xFF00C000u);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  device->SetTexture(0, nullptr);
  managed->Release();
}

// A Reset refused on a working device leaves it lost until a Reset succeeds.
TEST_F(D3d9Blocks, FailedResetLeavesTheDeviceLost)
{
  // A render target lives in the default pool, so holding it is enough to make Reset fail.
  IDirect3DSurface9 *target = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &target, nullptr), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  // The device worked before the refused Reset; now it goes through the same two polls as after a
  // real loss, first lost and then not reset.
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // The target is still held, so a second try fails too and must not move the device out of its
  // waiting state.
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET); // still waiting for its Reset
  target->Release();

  // A Reset that fails for its parameters loses the device too.
  D3DPRESENT_PARAMETERS bad = params;
  // A block-compressed format cannot be a back buffer, so this Reset fails although no resource is
  // held any more.
  bad.BackBufferFormat = D3DFMT_DXT1;
  // Brings the device back first, so that the next failure starts from a working device.
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  // Only the failure matters here, not its exact code.
  EXPECT_NE(device->Reset(&bad), D3D_OK);
  EXPECT_NE(device->TestCooperativeLevel(), D3D_OK);
  // Good parameters recover the device even after a Reset that failed for bad ones.
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// Public references and the device's internal ones are counted apart: a bound buffer outlives its
// last public reference.
TEST_F(D3d9Blocks, UnboundObjectsAreFreedWithTheirLastReference)
{
  IDirect3DVertexBuffer9 *vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  device->SetStreamSource(0, vb, 0, 16);
  // The return value counts public references only, so it is 0 while the stream binding keeps the
  // buffer alive.
  EXPECT_EQ(vb->Release(), 0u); // the device still holds it internally
  IDirect3DVertexBuffer9 *back = nullptr;
  UINT offset = 0, stride = 0;
  // Hands out a public reference again, taking the count from 0 back to 1; the Release below
  // returns it.
  device->GetStreamSource(0, &back, &offset, &stride);
  EXPECT_EQ(back, vb);
  EXPECT_EQ(stride, 16u);
  back->Release();
  // Unbinding drops the last hold on the buffer, so neither vb nor back may be used after this.
  device->SetStreamSource(0, nullptr, 0, 0);
}

// A multisampled back buffer and depth buffer: drawing works, read-back goes through a resolve (StretchRect),
// and Present resolves into the kept frame.
TEST(D3d9Multisample, DrawResolveAndPresent)
{
  IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferWidth = pp.BackBufferHeight = 32;
  pp.BackBufferFormat = D3DFMT_A8R8G8B8;
  // The automatic depth buffer is made along with this back buffer, and the two must agree in
  // sample count to be used together.
  pp.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
  pp.Windowed = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.EnableAutoDepthStencil = 1;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  IDirect3DDevice9 *device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  // Covers the left half only, columns 0 to 15, so that both the white quad and the black clear
  // colour can be checked.
  auto quad = screen_quad(0, 0, 16, 32, 0xFFFFFFFF);
  device->SetFVF(kScreenFvf);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(ScreenVertex)), D3D_OK);

  IDirect3DSurface9 *bb = nullptr, *resolved = nullptr, *copy = nullptr;
  device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
  D3DSURFACE_DESC desc;
  bb->GetDesc(&desc);
  EXPECT_EQ(desc.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
  device->CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  EXPECT_EQ(device->GetRenderTargetData(bb, copy), D3DERR_INVALIDCALL); // multisampled: resolve first
  ASSERT_EQ(device->CreateRenderTarget(32, 32, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &resolved, nullptr), D3D_OK);
  // Copying from a multisampled surface to a single-sampled one of the same size resolves the
  // samples; the result can then be read back.
  ASSERT_EQ(device->StretchRect(bb, nullptr, resolved, nullptr, D3DTEXF_NONE), D3D_OK);
  ASSERT_EQ(device->GetRenderTargetData(resolved, copy), D3D_OK);
  D3DLOCKED_RECT lr;
  copy->LockRect(&lr, nullptr, D3DLOCK_READONLY);
  // Pitch is in bytes, so the row is found on a byte pointer before the cast. In row 16, column 4
  // lies inside the quad and column 28 outside it.
  const uint32_t *row = reinterpret_cast<const uint32_t *>(static_cast<uint8_t *>(lr.pBits) + 16 * lr.Pitch);
  EXPECT_EQ(row[4], 0xFFFFFFFFu);
  EXPECT_EQ(row[28], 0xFF000000u);
  copy->UnlockRect();
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // Reads the presented frame instead of the back buffer, so the white pixel must have come
  // through the resolve in Present.
  ASSERT_EQ(device->GetFrontBufferData(0, copy), D3D_OK);
  copy->LockRect(&lr, nullptr, D3DLOCK_READONLY);
  row = reinterpret_cast<const uint32_t *>(static_cast<uint8_t *>(lr.pBits) + 16 * lr.Pitch);
  EXPECT_EQ(row[4], 0xFFFFFFFFu);
  copy->UnlockRect();

  // A multisampled depth buffer of its own works with a multisampled target of the same kind.
  IDirect3DSurface9 *msTarget = nullptr, *msDepth = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(32, 32, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 0, 0, &msTarget, nullptr),
            D3D_OK);
  ASSERT_EQ(device->CreateDepthStencilSurface(32, 32, D3DFMT_D24S8, D3DMULTISAMPLE_4_SAMPLES, 0, 1, &msDepth, nullptr),
            D3D_OK);
  // Target and depth buffer are swapped as a pair; both have four samples and the same size.
  device->SetRenderTarget(0, msTarget);
  device->SetDepthStencilSurface(msDepth);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->StretchRect(msTarget, nullptr, resolved, nullptr, D3DTEXF_NONE), D3D_OK);
  device->GetRenderTargetData(resolved, copy);
  copy->LockRect(&lr, nullptr, D3DLOCK_READONLY);
  // The clear fills the whole target with one colour, so checking the first pixel is enough.
  EXPECT_EQ(static_cast<const uint32_t *>(lr.pBits)[0], 0xFF00FF00u);
  copy->UnlockRect();
  // Puts the back buffer in place again before the test gives up its reference to msTarget.
  device->SetRenderTarget(0, bb);
  msTarget->Release();
  msDepth->Release();
  resolved->Release();
  copy->Release();
  bb->Release();
  // A result of 0 shows that no public reference to the device is left once the surfaces are
  // released.
  EXPECT_EQ(device->Release(), 0u);
  d3d->Release();
}

// Lockable render targets read back on lock and take the written pixels on unlock.
TEST_F(D3d9Blocks, LockingARenderTargetSurface)
{
  IDirect3DSurface9 *rt = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 1, &rt, nullptr), D3D_OK);
  IDirect3DSurface9 *bb = nullptr;
  device->GetRenderTarget(0, &bb);
  device->SetRenderTarget(0, rt);
  // The colour is produced by OpenGL, so the locked memory can only show it if LockRect reads the
  // pixels back.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF445566, 1.0f, 0);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(rt->LockRect(&lr, nullptr, 0), D3D_OK);
  // A row is 8 pixels of 4 bytes, so index 9 is row 1, column 1.
  EXPECT_EQ(static_cast<uint32_t *>(lr.pBits)[9], 0xFF445566u);
  // Changes a single pixel; unlocking writes the whole surface, and the other pixels must keep the
  // colour read at lock time.
  static_cast<uint32_t *>(lr.pBits)[0] = 0xFF010203;
  rt->UnlockRect();
  device->SetRenderTarget(0, bb);
  std::vector<uint32_t> p = readTarget(rt);
  EXPECT_EQ(p[0], 0xFF010203u);
  // Index 63 is row 7, column 7, the last pixel, which was not written and so still has the clear
  // colour.
  EXPECT_EQ(p[63], 0xFF445566u);
  bb->Release();
  rt->Release();
}
