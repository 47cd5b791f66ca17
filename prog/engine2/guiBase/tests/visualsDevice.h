// The headless device for the visuals: the box font "gui/system" (letters 10 x 14 on an advance of
// 12, the space and other bytes 3, lines 16 apart) and pictures in four coloured quadrants (red
// top-left, green top-right, blue bottom-left, white bottom-right); a Lua state with the visual
// classes whose native errors are captured.
#pragma once
#include "guiDevice.h"

#include <guiBase/mvu_guiPictures.h>
#include <guiBase/mvu_stdGuiVisuals.h>
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <lua.hpp>

inline constexpr uint32_t RED = 0xFF0000u, GREEN = 0x00FF00u, BLUE = 0x0000FFu, WHITE = 0xFFFFFFu, BLACK = 0;

class VisualsDevice : public GuiDevice
{
protected:
  void SetUp() override;
  void TearDown() override;
  // A texture of side n in the four quadrant colours, known to the picture table by name.
  void addQuadrantTexture(const char *name, int n);
  // A white texture.
  void addWhiteTexture(const char *name);
  // Draws the visual (laid out first against the whole screen as parent) in a frame of its own.
  std::vector<uint32_t> drawVisual(GuiVisual &v, uint32_t clear = 0);
  // Lays the visual out at a rectangle of pixels, left/top aligned.
  void place(GuiVisual &v, float x, float y, float w, float h);
  // The snippet run in the test's state; "error: " and the message when it raises.
  std::string run(const std::string &code);

  lua_State *L = nullptr;
  GuiScreenInfo screen{};

private:
  std::vector<std::pair<TextureId, BaseTexture *>> textures;
};
