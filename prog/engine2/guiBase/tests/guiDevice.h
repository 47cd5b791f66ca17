// The headless device with the demo's shader dump and the GUI renderer on it; small fonts written
// with tools/fontWriter into the test's folder; frames read back as 0xRRGGBB pixels.
#pragma once
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <dataBlock/mvu_dataBlock.h>
#include <fontWriter.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <testing/mvu_demoShaders.h>
#include <testing/mvu_frameReadBack.h>
#include <testing/mvu_testing.h>
#include <workCycle/mvu_startupModules.h>

#include <byteWriter.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A font of solid glyphs: every letter 'A'..'Z' and digit a box of boxW x ascent pixels with the
// advance boxW + 2, glyph 0 draws nothing and advances 3; one texture, fully opaque.
inline GuiFontDesc box_font(const char *name, int ascent, int boxW)
{
  GuiFontDesc f;
  f.name = name;
  f.ascent = uint8_t(ascent);
  f.lineSpacing = uint8_t(ascent + 2);
  f.biasY = int16_t(-ascent);
  GuiFontGlyph blank{0, 0, 0, 0, 0, 0, 0, 0, 3, 1};
  GuiFontGlyph box{0.25f, 0.25f, 0.75f, 0.75f, 0, 0, uint8_t(boxW), uint8_t(ascent), int16_t(boxW + 2), 0};
  f.glyphs = {blank, box};
  for (int c = 'A'; c <= 'Z'; c++)
    f.glyphIndex[c] = 1;
  for (int c = '0'; c <= '9'; c++)
    f.glyphIndex[c] = 1;
  f.textures.push_back({4, 4, std::vector<uint8_t>(16, 255)});
  return f;
}

inline bool write_file_in_folder(const std::string &path, const std::vector<uint8_t> &bytes)
{
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty())
    std::filesystem::create_directories(folder);
  return write_bytes_file(path.c_str(), bytes);
}

inline void write_font_file(const std::string &path, const GuiFontDesc &f)
{
  ASSERT_TRUE(write_file_in_folder(path, write_gui_font(f)));
}

class GuiDevice : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    if (!Driver3d::is_driver_created())
    {
      ASSERT_TRUE(open_demo_shader_device("gui")) << Driver3d::get_last_error();
      // Names without a texture of their own stay without one.
      texmgr_set_default_factory(get_stub_texture_factory());
    }
  }
  static void TearDownTestSuite()
  {
    term_startup_modules(1);
    Driver3d::release_driver();
  }
  void SetUp() override
  {
    StdGuiRender::init();
    Driver3d::get_target_size(width, height);
  }
  void TearDown() override
  {
    StdGuiRender::close_renderer();
    StdGuiRender::close_fonts();
  }

  // Loads fonts listed by base name, after writing each as "<name>.bin".
  void load_box_fonts(std::initializer_list<GuiFontDesc> list)
  {
    DataBlock blk;
    DataBlock *bins = blk.addBlock("fontbins");
    for (const GuiFontDesc &f : list)
    {
      write_font_file(f.name + ".bin", f);
      bins->addStr("font", f.name.c_str());
    }
    StdGuiRender::load_fonts(blk);
  }

  // Draws inside a frame and reads the back buffer.
  template <class F>
  std::vector<uint32_t> draw_frame(F &&draw, uint32_t clearColor = 0)
  {
    Driver3d::beginscene();
    Driver3d::setview(0, 0, width, height, 0, 1);
    Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(clearColor), 1, 0);
    StdGuiRender::start_render(0, 0);
    draw();
    StdGuiRender::end_render();
    Driver3d::endscene();
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = read_back_frame(w, h);
    EXPECT_EQ(w, width);
    return pixels;
  }
  uint32_t at(const std::vector<uint32_t> &f, int x, int y) const { return f[size_t(y) * size_t(width) + size_t(x)]; }

  int width = 0, height = 0;
};

// The message of a fatal error without its source location.
template <class F>
std::string fatal_message(F &&call)
{
  const std::string text = mvu::fatal_text_of(call);
  const size_t at = text.find("\n    ");
  return at == std::string::npos ? text : text.substr(at + 5);
}

// Colour channels within a tolerance.
inline bool near_rgb(uint32_t a, uint32_t b)
{
  for (int s = 0; s < 24; s += 8)
  {
    const int d = int((a >> s) & 255) - int((b >> s) & 255);
    if (d < -6 || d > 6)
      return false;
  }
  return true;
}
