// A frame drawn with byte-code shaders from buffers and read back, and a simulated device loss survived.
#include "drvFixture.h"
#include "../drvBuffers.h"

#include <3d/mvu_drv3dBuffers.h>
#include <shaderAsm.h>

namespace
{
// Draws one coloured triangle through the driver and checks the resulting pixels, then uses the
// same setup to test culling, device loss, clears, shader handles, window messages and screen
// captures. SetUp creates the shaders, the declaration and the filled buffers; drawFrame binds
// them and opens and closes its own scene. Pixels are read back after that scene has ended. The
// device loss test depends on the buffers from SetUp regaining their content, because it draws
// with them again after the reset.
struct ColorVertex
{
  float x, y, z;
  uint32_t color;
};

// Declaration tokens: stream 0, position as float3 in v0, colour as D3DCOLOR in register 5.
const uint32_t colour_decl[] = {0x20000000, 0x40020000, 0x40040005, 0xFFFFFFFF};

// The shader reads colour from v1 while the declaration names register 5. Direct3D 9 matches the
// two by usage, and register 5 converts to colour usage 0. m4x4 reads c0 to c3, so four constant
// registers must be set before drawing.
const char *const vs_text = "vs_1_1\ndcl_position v0\ndcl_color v1\nm4x4 oPos, v0, c0\nmov oD0, v1\n";
const char *const ps_text = "ps_1_1\nmov r0, v0\n";
const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Kept at file scope so that the reset hooks, which capture nothing, can append to it.
std::vector<std::string> reset_log;
} // namespace

class DriverFrame : public DriverTest
{
protected:
  void SetUp() override
  {
    DriverTest::SetUp();
    ASSERT_TRUE(start()) << lastError;
    std::vector<uint32_t> vsCode = assemble_shader(vs_text), psCode = assemble_shader(ps_text);
    vs = Driver3d::create_vertex_shader(vsCode.data());
    ps = Driver3d::create_pixel_shader(psCode.data());
    decl = Driver3d::create_vdecl(colour_decl);
    ASSERT_GE(vs, 0) << Driver3d::get_last_error();
    ASSERT_GE(ps, 0) << Driver3d::get_last_error();
    ASSERT_GE(decl, 0) << Driver3d::get_last_error();
    // Three vertices of 16 bytes, 48 in all. VBCF_NOBACKUP is not passed, and the device loss test
    // relies on that to get the triangle back after a reset.
    vb = Driver3d::create_vb(0, 3 * sizeof(ColorVertex), 0);
    ib = Driver3d::create_ib(3 * sizeof(uint16_t), 0);
    ASSERT_TRUE(vb && ib);
    // The lower-left half of the screen.
    const ColorVertex tri[3] = {{-1, -1, 0.5f, 0xFF20C040}, {-1, 1, 0.5f, 0xFF20C040}, {1, -1, 0.5f, 0xFF20C040}};
    void *p = nullptr;
    ASSERT_TRUE(vb->lock(0, 0, &p, 0));
    memcpy(p, tri, sizeof(tri));
    ASSERT_TRUE(vb->unlock());
    uint16_t *idx = nullptr;
    ASSERT_TRUE(ib->lock(0, 0, &idx, 0));
    idx[0] = 0, idx[1] = 1, idx[2] = 2;
    ASSERT_TRUE(ib->unlock());
  }

  // A failed ASSERT marks the test as failed but returns only from this helper, so the calling
  // test carries on. These macros also require the helper to return void.
  void drawFrame(uint32_t clearColor, int cull = D3DCULL_NONE)
  {
    ASSERT_TRUE(Driver3d::beginscene()) << Driver3d::get_last_error();
    ASSERT_TRUE(Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(clearColor), 1.f, 0));
    ASSERT_TRUE(Driver3d::set_cull(cull));
    ASSERT_TRUE(Driver3d::setvdecl(decl));
    ASSERT_TRUE(Driver3d::set_vertex_shader(vs));
    ASSERT_TRUE(Driver3d::set_pixel_shader(ps));
    // The identity matrix leaves the vertex positions as clip coordinates, which lets the tests
    // work out pixel positions directly.
    ASSERT_TRUE(Driver3d::set_vs_const(0, identity, 4));
    ASSERT_TRUE(Driver3d::setvsrc(0, vb, sizeof(ColorVertex)));
    ASSERT_TRUE(Driver3d::setind(ib, 0));
    ASSERT_TRUE(Driver3d::drawind(Driver3d::PRIM_TRILIST, 0, 3, 0, 1)) << Driver3d::get_last_error();
    ASSERT_TRUE(Driver3d::endscene());
  }

  void expectTriangle(uint32_t clearColor)
  {
    int w = 0;
    std::vector<uint32_t> px = readBackBuffer(w);
    // Pixels are indexed as row * w + column. Column 16, row 48 is about (-0.5, -0.5) in clip
    // space, inside the triangle; column 48, row 16 is about (0.5, 0.5), beyond its diagonal, and
    // shows the clear colour.
    EXPECT_TRUE(near_rgb(px[48 * w + 16], 0x20C040)) << std::hex << px[48 * w + 16];
    EXPECT_TRUE(near_rgb(px[16 * w + 48], clearColor)) << std::hex << px[16 * w + 48];
  }

  int vs = -1, ps = -1, decl = -1;
  Vbuffer *vb = nullptr;
  Ibuffer *ib = nullptr;
};

TEST_F(DriverFrame, ShadedTriangleIsReadBack)
{
  drawFrame(0xFF000080);
  expectTriangle(0x000080);
  EXPECT_TRUE(Driver3d::update_screen(false));
  int w, h, stride;
  uint8_t *bits = static_cast<uint8_t *>(Driver3d::fast_capture_screen(w, h, stride));
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(w, 64);
  uint32_t centreLeft;
  // The row offset uses the returned stride in bytes, not w * 4, as rows may be padded. The pixel
  // is copied out before the capture is ended.
  memcpy(&centreLeft, bits + 48 * stride + 16 * 4, 4);
  EXPECT_TRUE(near_rgb(centreLeft, 0x20C040));
  Driver3d::end_fast_capture_screen();
}

// The triangle winds clockwise on the screen: the default mode (cull counter-clockwise) keeps it, and
// the inversion mirrored passes use swaps which side goes.
TEST_F(DriverFrame, CullInversionSwapsTheCulledSide)
{
  const struct
  {
    int cull;
    bool inverted, drawn;
  } cases[] = {
    {D3DCULL_CCW, false, true}, {D3DCULL_CW, false, false}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, true, true},
    {D3DCULL_NONE, true, true},
  };
  for (const auto &c : cases)
  {
    if (c.inverted)
    {
      // The inversion is switched on before drawFrame calls set_cull, so it has to affect modes
      // set later. It is a toggle, so the second call below is needed to leave the next case
      // uninverted.
      ASSERT_TRUE(Driver3d::toggle_cull_invert());
    }
    drawFrame(0xFF000080, c.cull);
    if (c.inverted)
    {
      ASSERT_TRUE(Driver3d::toggle_cull_invert());
    }
    int w = 0;
    std::vector<uint32_t> px = readBackBuffer(w);
    // With D3DCULL_NONE the triangle shows even when inverted, since there is no opposite side to
    // swap to.
    EXPECT_TRUE(near_rgb(px[48 * w + 16], c.drawn ? 0x20C040 : 0x000080)) << c.cull << " inverted " << c.inverted;
    EXPECT_TRUE(near_rgb(px[16 * w + 48], 0x000080)) << c.cull << " inverted " << c.inverted;
  }
}

TEST_F(DriverFrame, DeviceLossIsSurvived)
{
  drawFrame(0xFF000080);
  // Records a block before the loss, so that the test can later see its handle refused and then
  // reused.
  ASSERT_TRUE(Driver3d::begin_state_block());
  Driver3d::set_alpha_blend(true);
  int block = Driver3d::end_state_block();
  ASSERT_GE(block, 0);
  // The three buffers cover different flags: one without a backup, one in system memory whose
  // bytes are checked afterwards, and one with 32-bit indices.
  Vbuffer *nobackup = Driver3d::create_vb(0, 64, VBCF_NOBACKUP);
  Vbuffer *sysmem = Driver3d::create_vb(0, 64, VBCF_SYSMEM);
  Ibuffer *ib32 = Driver3d::create_ib(64, VBCF_INDEX32);
  ASSERT_TRUE(nobackup && sysmem && ib32);
  void *p;
  ASSERT_TRUE(sysmem->lock(0, 0, &p, 0));
  memset(p, 0x5A, 64);
  ASSERT_TRUE(sysmem->unlock());

  // Static, because the hooks have no captures and could not reach a local variable.
  static Vbuffer *watched;
  watched = vb;
  reset_log.clear();
  Driver3d::TextureHooks hooks = {};
  // Each hook logs whether the vertex buffer has its device object at that moment. The expected
  // log shows that buffers are released before textures and recreated before them too.
  hooks.releaseForReset = [] { reset_log.push_back(watched->impl()->primary ? "textures, buffers held" : "textures"); };
  hooks.recreateAfterReset = [] {
    reset_log.push_back(watched->impl()->primary ? "textures again, buffers back" : "textures again");
    return true;
  };
  Driver3d::set_texture_hooks(hooks);

  d3d9_make_device_lost(Driver3d::get_device());
  EXPECT_FALSE(Driver3d::beginscene());
  EXPECT_EQ(error_text(), "device lost");
  // On a lost device the two argument values give different results: true reports success and
  // false reports failure.
  EXPECT_TRUE(Driver3d::update_screen(true));
  EXPECT_FALSE(Driver3d::update_screen(false));
  // Starts as false, so the later check proves that the query wrote the value.
  bool canReset = false;
  ASSERT_TRUE(Driver3d::is_device_lost(&canReset));
  EXPECT_TRUE(canReset);

  // What the work cycle's reset-if-lost does around the driver's reset.
  reset_log.push_back("before");
  ASSERT_TRUE(Driver3d::reset_device()) << Driver3d::get_last_error();
  reset_log.push_back("after");
  Driver3d::set_texture_hooks({});
  EXPECT_EQ(reset_log, (std::vector<std::string>{"before", "textures", "textures again, buffers back", "after"}));
  EXPECT_FALSE(Driver3d::is_device_lost(nullptr));

  // Copied buffers come back with their content; state blocks are emptied for their owners to record again.
  drawFrame(0xFF800000);
  expectTriangle(0x800000);
  // The handle number is still known but its block is empty, hence this message and not the one
  // for a number out of range.
  EXPECT_FALSE(Driver3d::apply_state_block(block));
  EXPECT_EQ(error_text(), "invalid state block in apply");
  // Only the existence of the device object is checked for the buffer without a backup, not its
  // bytes.
  EXPECT_TRUE(nobackup->impl()->primary != nullptr);
  ASSERT_TRUE(sysmem->lock(0, 0, &p, VBLOCK_READONLY));
  EXPECT_EQ(static_cast<uint8_t *>(p)[63], 0x5A);
  ASSERT_TRUE(sysmem->unlock());
  uint32_t *i32 = nullptr;
  EXPECT_TRUE(ib32->lock32(0, 0, &i32, 0));
  EXPECT_TRUE(ib32->unlock());
  Driver3d::delete_state_block(block);
  // Deleting the emptied block frees its number, and the next recording receives it.
  ASSERT_TRUE(Driver3d::begin_state_block());
  EXPECT_EQ(Driver3d::end_state_block(), block);
  nobackup->destroy();
  sysmem->destroy();
  ib32->destroy();
}

TEST_F(DriverFrame, ClearMaskingAndViewport)
{
  ASSERT_TRUE(Driver3d::beginscene());
  // Only depth with no stencil bits: the stencil flag is masked off; a clear of nothing succeeds.
  EXPECT_TRUE(Driver3d::clearview(Driver3d::CLEAR_STENCIL, E3DCOLOR(0xFFFF0000), 1.f, 0));
  ASSERT_TRUE(Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(0xFF00FF00), 1.f, 0));
  ASSERT_TRUE(Driver3d::setview(0, 0, 32, 64, 0.f, 1.f));
  // The viewport limits this clear to columns 0 to 31. Column 8 turns blue, while column 56 keeps
  // the green of the full clear before it.
  ASSERT_TRUE(Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_STENCIL, E3DCOLOR(0xFF0000FF), 1.f, 0));
  int x, y, w, h;
  float zn, zf;
  ASSERT_TRUE(Driver3d::getview(x, y, w, h, zn, zf));
  EXPECT_EQ(w, 32);
  ASSERT_TRUE(Driver3d::endscene());
  int width = 0;
  std::vector<uint32_t> px = readBackBuffer(width);
  EXPECT_TRUE(near_rgb(px[32 * width + 8], 0x0000FF));
  EXPECT_TRUE(near_rgb(px[32 * width + 56], 0x00FF00));

  // Without a depth surface, depth and stencil go and the colour stays.
  IDirect3DSurface9 *depth = drv.bb.depth;
  // The depth pointer is taken out only for this one call and put back afterwards, since the
  // driver goes on using it. With depth masked off nothing is left to clear, and that still counts
  // as success.
  drv.bb.depth = nullptr;
  EXPECT_TRUE(Driver3d::clearview(Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0xFFFFFFFF), 1.f, 0));
  drv.bb.depth = depth;
}

TEST_F(DriverFrame, ShaderHandlesAndTokenPrograms)
{
  std::vector<uint32_t> vsCode = assemble_shader(vs_text);
  int more[4];
  for (int &h : more)
    h = Driver3d::create_vertex_shader(vsCode.data());
  // SetUp already took handle 0, so these four are 1 to 4 and more[2] is 3. Deleting 3 leaves a
  // gap, which the next creation fills in place of giving out 5.
  EXPECT_EQ(more[2], 3);
  Driver3d::delete_vertex_shader(3);
  EXPECT_EQ(Driver3d::create_vertex_shader(vsCode.data()), 3);
  EXPECT_FALSE(Driver3d::set_vertex_shader(99));
  EXPECT_EQ(error_text(), "Bad VPROG");
  // -1 is accepted and is not treated as a bad handle.
  EXPECT_TRUE(Driver3d::set_vertex_shader(-1));

  std::vector<uint32_t> psCode = assemble_shader(ps_text);
  for (int i = 1; i < 5; i++)
    EXPECT_EQ(Driver3d::create_pixel_shader(psCode.data()), i);
  Driver3d::delete_pixel_shader(1);
  Driver3d::delete_pixel_shader(4);
  // Freed pixel shader handles come back last in, first out: 1 and then 4 were deleted, so 4 is
  // given out first.
  EXPECT_EQ(Driver3d::create_pixel_shader(psCode.data()), 4);
  EXPECT_EQ(Driver3d::create_pixel_shader(psCode.data()), 1);
  EXPECT_FALSE(Driver3d::set_pixel_shader(77));
  EXPECT_EQ(error_text(), "invalid pixel shader handle");

  // fsh: version ps_1_1, mov r0, v0, end.
  const int32_t fsh[] = {1, 1, 4, 36, 0, 38, 3};
  int h = Driver3d::create_pixel_shader_morvu(fsh, 7);
  ASSERT_GE(h, 0) << Driver3d::get_last_error();
  EXPECT_TRUE(Driver3d::set_pixel_shader(h));
  // A length of zero is refused with the same error as a null program.
  EXPECT_EQ(Driver3d::create_vertex_shader_morvu(fsh, 0), -1);
  EXPECT_EQ(error_text(), "NULL in create_vprog");

  // The first and last tokens are a proper ps_1_1 version and end token, so the failure must come
  // from the one between them.
  const uint32_t bad[] = {0xFFFF0101, 0x12345678, 0x0000FFFF};
  EXPECT_EQ(Driver3d::create_pixel_shader(bad), -1);
  EXPECT_EQ(lastErrorLine(), "create_pixel_shader error");

  // A device without pixel shaders refuses quietly.
  Driver3d::set_error("untouched");
  uint32_t mask = drv.desc.psVersionMask;
  drv.desc.psVersionMask = 0;
  // h was accepted a moment ago, so the cleared version mask alone causes this refusal. The
  // earlier error text must survive it.
  EXPECT_FALSE(Driver3d::set_pixel_shader(h));
  drv.desc.psVersionMask = mask;
  EXPECT_EQ(lastErrorLine().substr(0, 9), "untouched");
}

TEST_F(DriverFrame, WindowProcedureAndCaptures)
{
  HWND window = Driver3d::get_main_window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Driver3d::window_proc(window, 0x000F, 0, 0), 1); // paint
  EXPECT_EQ(Driver3d::window_proc(window, 0x0014, 0, 0), 1); // erase background
  EXPECT_EQ(Driver3d::window_proc(window, 0x0100, 0, 0), 1); // no callback: the default procedure
  // Paint and erase are answered by the driver itself, so only the third message reaches the
  // default procedure.
  EXPECT_EQ(host.messagesToDefault, 1);

  drawFrame(0xFF000080);
  ASSERT_TRUE(Driver3d::update_screen(true));
  host.clientX = -16; // half off the left edge
  int w = 0, h = 0, stride = 0;
  EXPECT_NE(Driver3d::capture_screen(w, h, stride), nullptr) << Driver3d::get_last_error();
  // The client area is 64 wide and starts at -16, so 64 - 16 = 48 columns remain on the screen. At
  // -100 none remain and the capture fails.
  EXPECT_EQ(w, 48);
  EXPECT_EQ(h, 64);
  Driver3d::release_capture_buffer();
  host.clientX = -100;
  EXPECT_EQ(Driver3d::capture_screen(w, h, stride), nullptr);
  EXPECT_EQ(error_text(), "window out of screen");

  Driver3d::forget_window(window);
  EXPECT_EQ(Driver3d::get_main_window(), nullptr);
}

// Uses the base fixture because the window host has to be replaced before start() runs;
// DriverFrame would already have started the driver.
TEST_F(DriverTest, PresentsIntoItsOwnWin32Window)
{
  Driver3d::set_window_host(nullptr);
  ASSERT_TRUE(start()) << lastError;
  ASSERT_NE(Driver3d::window_host().drawable(Driver3d::get_main_window()), nullptr);
  ASSERT_TRUE(Driver3d::beginscene());
  ASSERT_TRUE(Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(0xFF3060A0), 1.f, 0));
  ASSERT_TRUE(Driver3d::endscene());
  ASSERT_TRUE(Driver3d::update_screen(true));
  int w = 0, h = 0, stride = 0;
  uint8_t *bits = static_cast<uint8_t *>(Driver3d::fast_capture_screen(w, h, stride));
  ASSERT_NE(bits, nullptr);
  uint32_t v;
  memcpy(&v, bits + (h / 2) * stride + (w / 2) * 4, 4);
  EXPECT_TRUE(near_rgb(v, 0x3060A0)) << std::hex << v;
  Driver3d::end_fast_capture_screen();
}
