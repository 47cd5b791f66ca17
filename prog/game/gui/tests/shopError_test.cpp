// The game GUI scene told of a script error: the script closes and the text shows on a strip across
// the middle of the screen, against its right edge, until the next close.
#include "guiDevice.h"
#include <guiBase/mvu_stdGuiVisuals.h>
#include <guiLua/mvu_guiNode.h>
#include <shop.h>

namespace
{
class ShopError : public GuiDevice
{
};
} // namespace

TEST_F(ShopError, AScriptErrorShowsItsTextOnAStrip)
{
  load_box_fonts({box_font("shop_error", 10, 6)});
  ShopGuiScene &scene = shop_gui_scene();
  scene.onScriptError("BOOM");
  EXPECT_EQ(scene.luaState, nullptr);
  GuiNode *strip = scene.root;
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->rect.align, GUI_ALIGN_CENTER_X | GUI_ALIGN_CENTER_Y);
  EXPECT_EQ(strip->rect.xSize.parentWidth, 100.f);
  EXPECT_EQ(strip->rect.ySize.fontHeight, 4.f);
  auto *text = dynamic_cast<StdGuiSimpleTextVisual *>(strip->backVisual);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "BOOM");
  EXPECT_GT(text->textWidth, 0.f);
  EXPECT_EQ(text->textColor.u, 0xFF000000u);
  EXPECT_EQ(text->alignX, 1.f);
  EXPECT_EQ(text->alignY, 0.f);
  EXPECT_EQ(text->rect.xSize.parentWidth, 100.f);
  EXPECT_EQ(text->rect.ySize.parentHeight, 100.f);
  if (GuiNode *main = scene.getRoot()) {
    EXPECT_EQ(main->children[main->children.size() - 1], strip);
  }
  scene.closeLuaState();
  EXPECT_EQ(scene.root, nullptr);
}
