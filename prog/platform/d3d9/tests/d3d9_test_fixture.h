// A headless device with a small back buffer, and read-back helpers that compare pixel centres.
#pragma once

#include "d3d9.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

// Google Test builds a new fixture object for each test, so a device, its states and params never
// carry over from one test to the next. A test draws through device, calls readBackBuffer, then
// picks pixels with at and compares them with the macros below.
class D3d9Test : public ::testing::Test {
protected:
  static constexpr UINT kWidth = 64, kHeight = 64;

  void SetUp() override
  {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    params = {};
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    params.BackBufferFormat = backBufferFormat();
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = 1;
    params.EnableAutoDepthStencil = 1;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
              D3D_OK);
    ASSERT_NE(device, nullptr);
    // Direct3D starts with lighting on, which would replace the vertex colours with lit ones; the
    // tests expect them unchanged.
    device->SetRenderState(D3DRS_LIGHTING, 0);
  }

  // SetUp asks for this while filling params, so a derived fixture gets another back buffer layout
  // by overriding it.
  virtual D3DFORMAT backBufferFormat() const { return D3DFMT_A8R8G8B8; }

  void TearDown() override
  {
    // TearDown also runs after a fatal failure in SetUp, when either pointer may still be null.
    if (device) {
      // A count above zero means that a reference is still held somewhere, so a test has to
      // release what it created or fetched.
      EXPECT_EQ(device->Release(), 0u);
    }
    if (d3d)
      d3d->Release();
  }

  // Pixels of a render target as A8R8G8B8 values, top row first.
  std::vector<uint32_t> readTarget(IDirect3DSurface9 *target)
  {
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    IDirect3DSurface9 *copy = nullptr;
    // GetRenderTargetData wants a system-memory surface of the target's own size and format, so
    // the conversion to A8R8G8B8 waits until readPixel.
    EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                  nullptr),
              D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint32_t> pixels(size_t(desc.Width) * desc.Height);
    // Source rows are Pitch bytes apart, which can be more than the pixels need; the result is
    // packed, with pixel (x, y) at y * Width + x.
    for (UINT y = 0; y < desc.Height; y++)
      for (UINT x = 0; x < desc.Width; x++)
        pixels[y * desc.Width + x] = readPixel(static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch, x, desc.Format);
    copy->UnlockRect();
    copy->Release();
    // at() multiplies by this width, so it fits only pixels from a target as wide as the one read
    // last.
    width_ = desc.Width;
    return pixels;
  }

  // One pixel of the presented frame (GetFrontBufferData's copy).
  uint32_t frontPixel(UINT x, UINT y)
  {
    IDirect3DSurface9 *front = nullptr;
    EXPECT_EQ(device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &front, nullptr),
              D3D_OK);
    EXPECT_EQ(device->GetFrontBufferData(0, front), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(front->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t value = *reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch + x * 4);
    front->UnlockRect();
    front->Release();
    return value;
  }

  std::vector<uint32_t> readBackBuffer()
  {
    IDirect3DSurface9 *bb = nullptr;
    EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
    std::vector<uint32_t> p = readTarget(bb);
    bb->Release();
    return p;
  }

  uint32_t at(const std::vector<uint32_t> &pixels, UINT x, UINT y) const { return pixels[y * width_ + x]; }

  // Compares channel by channel from the lowest byte (blue) up; without alpha the loop ends after
  // 24 bits.
  static bool near(uint32_t a, uint32_t b, int tolerance = 3, bool withAlpha = true)
  {
    for (int shift = 0; shift < (withAlpha ? 32 : 24); shift += 8)
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
        return false;
    return true;
  }

  // A failed ASSERT here leaves only this helper, and the calling test goes on.
  void clear(D3DCOLOR color)
  {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, color, 1.0f, 0), D3D_OK);
  }

  IDirect3D9 *d3d = nullptr;
  IDirect3DDevice9 *device = nullptr;
  // A member, so that a test can change a field and hand the whole set to Reset.
  D3DPRESENT_PARAMETERS params = {};

private:
  static uint32_t readPixel(const uint8_t *row, UINT x, D3DFORMAT format)
  {
    switch (format) {
    case D3DFMT_R5G6B5: {
      // The low bits stay zero instead of being filled: full red reads as 31 << 3 = 0xF8 and full
      // green as 63 << 2 = 0xFC. The format has no alpha, so opaque is reported.
      uint16_t v = uint16_t(row[2 * x] | (row[2 * x + 1] << 8));
      return 0xFF000000u | (uint32_t((v >> 11) << 3) << 16) | (uint32_t(((v >> 5) & 63) << 2) << 8) |
             uint32_t((v & 31) << 3);
    }
    default:
      return uint32_t(row[4 * x]) | (uint32_t(row[4 * x + 1]) << 8) | (uint32_t(row[4 * x + 2]) << 16) |
             (uint32_t(row[4 * x + 3]) << 24);
    }
  }

  UINT width_ = kWidth;
};

#define EXPECT_COLOR(actual, expected)                                                                                 \
  EXPECT_TRUE(D3d9Test::near((actual), (expected)))                                                                    \
    << std::hex << "actual 0x" << (actual) << " expected 0x" << (expected)
#define EXPECT_RGB(actual, expected)                                                                                  \
  EXPECT_TRUE(D3d9Test::near((actual), (expected), 3, false))                                                          \
    << std::hex << "actual 0x" << (actual) << " expected 0x" << (expected)
