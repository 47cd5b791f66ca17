// The module "GUIbase": the fonts of its configuration file and the renderer come up with it and go
// with it; without a file name the renderer still comes up.
#include "guiDevice.h"
#include <guiBase/mvu_guiBaseModule.h>

namespace
{
class GuiBaseModule : public GuiDevice
{
protected:
  void SetUp() override {} // the module brings the renderer up itself
  void TearDown() override
  {
    if (StartupModule *m = get_gui_base_module())
    {
      if (m->state == 1)
        m->termPass(0x7fffffff);
      unregister_startup_module(m);
    }
  }
  static void write_font_list(const char *name, std::initializer_list<GuiFontDesc> fonts)
  {
    DataBlock blk;
    DataBlock *bins = blk.addBlock("fontbins");
    for (const GuiFontDesc &f : fonts)
    {
      write_font_file(f.name + ".bin", f);
      bins->addStr("font", f.name.c_str());
    }
    ASSERT_TRUE(blk.saveToTextFile(name));
  }
};
} // namespace

TEST_F(GuiBaseModule, LoadsTheFontsAndStartsTheRendererBeforeTheOtherGuiModules)
{
  write_font_list("test_fonts.blk", {box_font("fonts/first", 10, 4), box_font("fonts/second", 16, 7)});
  create_gui_base_module("test_fonts.blk");
  StartupModule *m = get_gui_base_module();
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->getModuleName(), "GUIbase");
  EXPECT_EQ(m->priority, 100);
  EXPECT_EQ(m->flags, 0x21);
  m->initPass(0x7fffffff);
  EXPECT_EQ(StdGuiRender::get_font_count(), 2);
  EXPECT_EQ(StdGuiRender::get_font_id("fonts/second"), 1);
  StdGuiRender::start_render(0, 0); // the renderer is up: a frame opens
  EXPECT_TRUE(StdGuiRender::is_render_started());
  StdGuiRender::end_render();
  m->termPass(0x7fffffff);
  EXPECT_EQ(StdGuiRender::get_font_count(), 0);
}

TEST_F(GuiBaseModule, WithoutAFileNameNoFontsAreLoaded)
{
  write_font_list("test_fonts.blk", {box_font("fonts/first", 10, 4)});
  create_gui_base_module("test_fonts.blk");
  create_gui_base_module(nullptr); // replaces the name: one module, registered once
  StartupModule *m = get_gui_base_module();
  int listed = 0;
  for (int i = 0; i < startup_module_count(); i++)
    listed += get_startup_module(i) == m;
  EXPECT_EQ(listed, 1);
  m->initPass(0x7fffffff);
  EXPECT_EQ(StdGuiRender::get_font_count(), 0);
  StdGuiRender::start_render(0, 0);
  EXPECT_TRUE(StdGuiRender::is_render_started());
  StdGuiRender::end_render();
}
