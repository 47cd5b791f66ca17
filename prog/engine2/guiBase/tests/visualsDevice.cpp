/*
 * Gives each test a headless GUI device with one box font, a Lua state and a table of textures.
 * SetUp fills screen, which place uses for layout, and L, in which run executes its snippets.
 * Textures are listed in textures as they are made, and TearDown destroys them after the Lua state
 * and the pictures are closed.
 */
#include "visualsDevice.h"
#include "luaRun.h"

#include <bindLua/mvu_luaColorVector3.h>
#include <bindLua/mvu_scriptSys.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <guiLua/mvu_scriptEventHandler.h>
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <fstream>

// The script system links against the GUI's registration entry and screen messages, which the GUI
// Lua library gives; the tests stand in for both.
int __registerGUIFunctions(lua_State *) { return 0; }
void add_screen_message(const char *, bool (*)(bool, void *), int, E3DCOLOR) {}

void VisualsDevice::SetUp()
{
  GuiDevice::SetUp();
  load_box_fonts({box_font("gui/system", 14, 10)});
  screen = GuiScreenInfo{width, height, 3, 14};
  // Being a static local, this adds the base path once per process, however many tests run SetUp.
  static const bool based = add_base_path("");
  (void)based;
  // The temporary stream closes at the end of this statement, so the empty file is on disk before
  // the state is created.
  std::ofstream("common.lua") << "";
  L = create_lua_state();
  ASSERT_NE(L, nullptr);
  register_lua_color_class(L);
  lua_register_gui_core_classes(L);
  lua_register_gui_visual_classes(L);
  set_gui_lua_error_capture(true);
}

void VisualsDevice::TearDown()
{
  close_gui_lua_state(L);
  set_gui_lua_error_capture(false);
  close_gui_pictures();
  for (auto &t : textures)
  {
    // The manager's entry goes first, while the texture it names still exists.
    texmgr_evict(t.first);
    t.second->destroy();
  }
  GuiDevice::TearDown();
}

static void add_texture(const char *name, int n, uint32_t (*texel)(int x, int y, int n),
  std::vector<std::pair<TextureId, BaseTexture *>> &out)
{
  TexImage32 *image = alloc_image32(n, n, main_allocator);
  uint8_t *p = reinterpret_cast<uint8_t *>(image->pixels());
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++, p += 4)
    {
      const uint32_t c = texel(x, y, n);
      // The colour is 0xRRGGBB and the low byte is stored first: RED, 0xFF0000, becomes the bytes
      // 0, 0, 255, 255.
      p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = 255; // B, G, R, A
    }
  BaseTexture *tex = Driver3d::create_tex(image, 0, 0, 0, 1, name);
  // Freed before the assertion, which returns from this function on failure and would leak the
  // image.
  main_allocator->free(image);
  ASSERT_TRUE(tex) << Driver3d::get_last_error();
  out.push_back({texmgr_add_texture(name, tex), tex});
}

void VisualsDevice::addQuadrantTexture(const char *name, int n)
{
  add_texture(name, n,
    [](int x, int y, int n) {
      const bool right = x >= n / 2, bottom = y >= n / 2;
      return bottom ? (right ? WHITE : BLUE) : (right ? GREEN : RED);
    },
    textures);
}

void VisualsDevice::addWhiteTexture(const char *name)
{
  add_texture(name, 2, [](int, int, int) { return WHITE; }, textures);
}

std::vector<uint32_t> VisualsDevice::drawVisual(GuiVisual &v, uint32_t clear)
{
  return draw_frame(
    [&] {
      Event render(RENDER_GUI_NODE_EVENT, nullptr, false);
      v.render(render);
    },
    clear);
}

void VisualsDevice::place(GuiVisual &v, float x, float y, float w, float h)
{
  v.rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
  v.rect.xOffset.pixels = x;
  v.rect.yOffset.pixels = y;
  v.rect.xSize.pixels = w;
  v.rect.ySize.pixels = h;
  v.recalcRect(&screen, nullptr);
}

std::string VisualsDevice::run(const std::string &code) { return run_lua_code(L, code); }
