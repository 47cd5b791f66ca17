// The module "GUIbase".
#include <guiBase/mvu_guiBaseModule.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <dataBlock/mvu_dataBlock.h>
#include <workCycle/mvu_startupModules.h>
#include <string>

namespace
{
// Starts the standard GUI renderer with the engine, loading fonts first if a configuration was
// named, and on shutdown closes the renderer before the fonts. The creating function makes one
// instance and stores the path that init() reads later.
class GuiBaseModule final : public StartupModule
{
public:
  GuiBaseModule() : StartupModule(100, 0x21) {}
  const char *getModuleName() override { return "GUIbase"; }
  void init() override
  {
    if (!fontConfig.empty())
    {
      DataBlock fonts(fontConfig.c_str());
      StdGuiRender::load_fonts(fonts);
    }
    StdGuiRender::init();
  }
  void term() override
  {
    StdGuiRender::close_renderer();
    StdGuiRender::close_fonts();
  }

  std::string fontConfig;
};

GuiBaseModule *module = nullptr;
} // namespace

void create_gui_base_module(const char *font_config_file)
{
  if (!module)
    module = new GuiBaseModule;
  // Null becomes an empty path, for which init() skips font loading.
  module->fontConfig = font_config_file ? font_config_file : "";
  register_startup_module(module);
}

StartupModule *get_gui_base_module() { return module; }
