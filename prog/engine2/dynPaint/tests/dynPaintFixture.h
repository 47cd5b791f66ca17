// The headless device and paintable textures made in the test: a source of w x h texels with a mask
// of given weights, and images read as 0xAARRGGBB words.
#pragma once
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <dynPaint/mvu_dynPaint.h>
#include <image/mvu_image.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <paintTexWriter.h>
#include <testing/mvu_testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>
#include <testing/mvu_headlessDriver.h>

class DynPaintDevice : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    ASSERT_TRUE(open_headless_driver("dynamic paint"))
      << Driver3d::get_last_error();
    texture_quality = 0;
  }
  void TearDown() override
  {
    sources.clear();
    Driver3d::release_driver();
  }

  static PaintableTextureRecord record(int w, int h, uint32_t texel, const std::vector<uint8_t> &weights)
  {
    PaintableTextureRecord r;
    TextureFileInfo info;
    info.addrU = 3;
    info.addrV = 3;
    info.qualityLevel1 = 1;
    info.toBytes(r.description);
    r.width = w;
    r.height = h;
    r.texels.assign(size_t(w * h), texel);
    if (!weights.empty())
      r.mask = encode_paint_mask(weights);
    return r;
  }
  // A source held by the test (and by what is made from it).
  PaintableTexture *source(const PaintableTextureRecord &r)
  {
    const std::vector<uint8_t> bytes = paintable_texture_bytes(r);
    MemoryLoadStream stream(bytes.data(), int(bytes.size()));
    PaintableTexture *t = load_paintable_texture(stream);
    EXPECT_TRUE(t);
    sources.emplace_back(t);
    return t;
  }

  static std::vector<uint32_t> texels(const TexImage32 *image)
  {
    std::vector<uint32_t> out(size_t(image->width) * image->height);
    memcpy(out.data(), image->pixels(), out.size() * 4);
    return out;
  }
  static void fill(TexImage32 *image, uint32_t texel)
  {
    for (size_t i = 0; i < size_t(image->width) * image->height; i++)
      memcpy(image->pixels() + i * 4, &texel, 4);
  }

  std::vector<DObjectRef<PaintableTexture>> sources;
};
