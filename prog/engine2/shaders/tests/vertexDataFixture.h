// The headless device for vertex-data tests: started and released around each test with the
// declaration table emptied, a pass-through pixel shader, and the back buffer read back.
#pragma once
#include <testing/mvu_frameReadBack.h>
#include <3d/mvu_drv3d.h>
#include <d3d9.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaderAsm.h>
#include <testing/mvu_testing.h>
#include <vertexDataWriter.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>
#include <testing/mvu_headlessDriver.h>

// Derived fixtures that override SetUp must call this one first, as everything else here needs an
// open driver.
class VertexDataDevice : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    ASSERT_TRUE(open_headless_driver("vertex data"))
      << Driver3d::get_last_error();
  }
  void TearDown() override
  {
    // Has to run before the driver is released, because clearing the table deletes each
    // declaration through the driver. It also lets the next test count table entries from zero.
    clear_vdecl_table();
    Driver3d::release_driver();
  }

  static int vertex_shader(const char *text)
  {
    // The assembled words only need to live until the create call returns. Callers treat a
    // negative handle as a failure.
    const std::vector<uint32_t> words = assemble_shader(text);
    return Driver3d::create_vertex_shader(words.data());
  }
  static int pass_through_pixel_shader()
  {
    const std::vector<uint32_t> words = assemble_shader("ps_1_1\nmov r0, v0\n");
    return Driver3d::create_pixel_shader(words.data());
  }

  // The back buffer as 0xAARRGGBB pixels, rows top first.
  static std::vector<uint32_t> read_back(int &w, int &h)
  {
    // A render target can't normally be locked, so it is first copied into a system-memory
    // surface, which GetRenderTargetData requires to have the same size and format.
    IDirect3DDevice9 *d = Driver3d::get_device();
    IDirect3DSurface9 *bb = nullptr, *copy = nullptr;
    EXPECT_EQ(d->GetRenderTarget(0, &bb), D3D_OK);
    D3DSURFACE_DESC desc;
    bb->GetDesc(&desc);
    EXPECT_EQ(d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
      D3D_OK);
    EXPECT_EQ(d->GetRenderTargetData(bb, copy), D3D_OK);
    D3DLOCKED_RECT lr;
    copy->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    std::vector<uint32_t> px(size_t(desc.Width) * desc.Height);
    // Rows are copied one at a time because Pitch may be larger than the width times 4. The code
    // relies on a back buffer format of four bytes per pixel.
    for (UINT y = 0; y < desc.Height; y++)
      memcpy(&px[y * desc.Width], static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch, desc.Width * 4);
    copy->UnlockRect();
    copy->Release();
    bb->Release();
    w = int(desc.Width);
    h = int(desc.Height);
    return px;
  }

  static constexpr RgbMatch near_rgb{3};
};
