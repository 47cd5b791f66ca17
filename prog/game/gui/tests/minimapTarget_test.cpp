// The minimap visual on the headless device: its target is made at the first update at twice its
// size under its own name, remade when the size changes, absent for a visual without area; the
// shared buffer comes with the first minimap and goes with the last.
#include "guiDevice.h"
#include "minimap.h"
#include <3d/mvu_baseTexture.h>
#include <3d/mvu_drv3dTex.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <cstdio>
#include <lua.hpp>
#include <string>

namespace
{
class MinimapTarget : public GuiDevice
{
};

void size_to(GuiMinimapVisual &m, float w, float h) { m.rect.width = w, m.rect.height = h; }

std::string name_of(const GuiMinimapVisual &m)
{
  char name[48];
  snprintf(name, sizeof(name), "minimap%p", static_cast<const void *>(&m));
  return name;
}
} // namespace

TEST_F(MinimapTarget, TargetFollowsTheDoubledSize)
{
  auto *m = new GuiMinimapVisual;
  EXPECT_EQ(live_minimap_count(), 1);
  EXPECT_TRUE(minimap_buffer_exists());
  size_to(*m, 200, 100);
  m->update();
  ASSERT_NE(m->targetId, BAD_TEXTUREID);
  EXPECT_EQ(texmgr_get_name(m->targetId), name_of(*m));
  EXPECT_EQ(m->targetSize, Point2(400, 200));
  TextureInfo info;
  ASSERT_TRUE(static_cast<Tex *>(m->target)->getinfo(&info, 0));
  EXPECT_EQ(info.width, 400);
  EXPECT_EQ(info.height, 200);
  EXPECT_FALSE(m->redrawPending); // the new target was drawn in that update

  const TextureId first = m->targetId;
  m->update(); // same size, not drawn since: no redraw, same target
  EXPECT_EQ(m->targetId, first);
  size_to(*m, 50, 60);
  m->update();
  ASSERT_NE(m->targetId, BAD_TEXTUREID);
  ASSERT_TRUE(static_cast<Tex *>(m->target)->getinfo(&info, 0));
  EXPECT_EQ(info.width, 100);
  EXPECT_EQ(info.height, 120);
  delete m;
  EXPECT_EQ(live_minimap_count(), 0);
  EXPECT_FALSE(minimap_buffer_exists());
}

TEST_F(MinimapTarget, AVisualWithoutAreaHasNoTarget)
{
  struct Case
  {
    float w, h;
  } cases[] = {{0, 100}, {100, 0}, {0.25f, 50}};
  for (const Case &c : cases)
  {
    GuiMinimapVisual m;
    size_to(m, 100, 100);
    m.update();
    ASSERT_NE(m.targetId, BAD_TEXTUREID);
    size_to(m, c.w, c.h); // shrinking to nothing drops the target
    m.update();
    EXPECT_EQ(m.targetId, BAD_TEXTUREID);
    EXPECT_EQ(m.target, nullptr);
  }
}

TEST_F(MinimapTarget, TheSharedBufferLivesWithTheMinimaps)
{
  auto *a = new GuiMinimapVisual, *b = new GuiMinimapVisual;
  EXPECT_EQ(live_minimap_count(), 2);
  delete a;
  EXPECT_TRUE(minimap_buffer_exists());
  delete b;
  EXPECT_FALSE(minimap_buffer_exists());
  GuiMinimapVisual again;
  EXPECT_TRUE(minimap_buffer_exists());
}

TEST_F(MinimapTarget, DiscFanAndRectangle)
{
  GuiMinimapVisual m;
  m.rect.left = 100, m.rect.top = 50, m.rect.width = 200, m.rect.height = 100;
  m.buildDisc();
  EXPECT_EQ(m.disc[0].x, 200);
  EXPECT_EQ(m.disc[0].y, 100);
  EXPECT_NEAR(m.disc[1].x, 200, 1e-3); // at the top
  EXPECT_NEAR(m.disc[1].y, 50, 1e-3);
  EXPECT_NEAR(m.disc[1].u, 0.5f, 1e-6);
  EXPECT_NEAR(m.disc[1].v, 0.f, 1e-6);
  EXPECT_GT(m.disc[2].x, m.disc[1].x); // clockwise on the screen
  for (int f = 0; f < 31; f++)
  {
    EXPECT_EQ(m.discIndices[3 * f], 0);
    EXPECT_EQ(m.discIndices[3 * f + 1], f + 1);
    EXPECT_EQ(m.discIndices[3 * f + 2], f == 30 ? 1 : f + 2);
  }
}

// The visual's Lua class: a script makes one, its setters take the call's last argument (a call
// without one changes nothing), and the object is the visual the game draws.
TEST_F(MinimapTarget, TheScriptsClassAndSetters)
{
  lua_State *L = luaL_newstate();
  luaL_openlibs(L);
  lua_register_gui_core_classes(L);
  lua_register_minimap_visual(L);
  auto run = [L](const char *code) {
    const bool ok = !luaL_loadstring(L, code) && !lua_pcall(L, 0, 0, 0);
    std::string error = ok ? "" : lua_tostring(L, -1);
    lua_settop(L, 0);
    return error;
  };
  ASSERT_EQ(run("m = MinimapVisual()"), "");
  lua_getglobal(L, "m");
  auto *m = static_cast<GuiMinimapVisual *>(lua_gui_check<GuiVisual>(L, -1, "GuiVisual"));
  lua_settop(L, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(live_minimap_count(), 1);
  EXPECT_EQ(m->cameraDistance, 400.f);
  EXPECT_EQ(run("m:setCameraDistance(60) m:setLookAngle(1, 35) m:setFov(50) m:setZNear(0.5) m:setZFar(900)"
                " m:setCircuitShape(false)"),
    "");
  EXPECT_EQ(m->cameraDistance, 60.f);
  EXPECT_EQ(m->lookAngle, 35.f);
  EXPECT_EQ(m->fov, 50.f);
  EXPECT_EQ(m->zNear, 0.5f);
  EXPECT_EQ(m->zFar, 900.f);
  EXPECT_FALSE(m->circuitShape);
  EXPECT_EQ(run("m:setCameraDistance() m:setLookAngle() m:setCircuitShape() m:setPreviewRace()"), "");
  EXPECT_EQ(m->cameraDistance, 60.f);
  EXPECT_EQ(m->lookAngle, 35.f);
  EXPECT_FALSE(m->circuitShape);
  EXPECT_EQ(m->previewMode, nullptr);
  EXPECT_EQ(run("m:delete()"), "");
  EXPECT_EQ(live_minimap_count(), 0);
  lua_close(L);
}
