// The GUI functions of the table "game" and the script class MinimapVisual.
#include "guiScriptApi.h"
#include <bindSquirrel/mvu_sqBind.h>
#include <debug/mvu_fatal.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <loadingScreen.h>
#include <workCycle/mvu_workCycle.h>
#include <string>

// Zero-initialised, so every hook is null until the GUI side fills it in; the functions below test
// a hook before calling it.
GuiScriptHooks gui_script_hooks{};

using SqPlus::Register;

namespace
{
// The hook is looked up when the action runs, not when it is queued, so the one installed at that
// moment is called.
class CloseGuiScriptAction final : public DelayedAction
{
public:
  void perform() override
  {
    if (gui_script_hooks.closeGuiScript)
      gui_script_hooks.closeGuiScript();
  }
};

void start_gui_script(const char *file)
{
  if (gui_script_hooks.startGuiScript)
    gui_script_hooks.startGuiScript(file);
}
// Only queues the close: the calling script carries on and returns before its GUI script is
// closed.
void close_gui_script() { add_delayed_action(new CloseGuiScriptAction); }
void visuallog(const char *text, int r, int g, int b) { add_screen_message(text, nullptr, 0, visuallog_color(r, g, b)); }
void play_movie_fn(const char *file) { play_movie(file); }

// Stands in as the class's constructor so that a script creating a MinimapVisual itself stops with
// a fatal error. An instance must refer to a live native visual, which script_minimap supplies.
SQInteger no_constructor(HSQUIRRELVM)
{
  MVU_FATAL("no use this constructor");
}

// These free functions take the visual as their first parameter, which lets func bind them as
// methods of the script class.
Point3 minimap_transform(MinimapVisual &m, const Point3 &p) { return m.transform(p); }
float minimap_size(MinimapVisual &m) { return m.getMinimapSize(); }
void minimap_texture_color(MinimapVisual &m, const char *texture, const Color4 &c) { m.setTextureColor(texture, c); }
void minimap_render_rect(MinimapVisual &m, const Point3 &p0, const Point3 &p1, const Point3 &p2, const Point3 &p3)
{
  m.renderRect(p0, p1, p2, p3);
}
float minimap_picture_width(MinimapVisual &m) { return m.getPictureWidth(); }
float minimap_picture_height(MinimapVisual &m) { return m.getPictureHeight(); }
} // namespace

// The class must be registered before this is called with a visual, or the push fails fatally.
SquirrelObject script_minimap(MinimapVisual *minimap)
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  if (!SqPlus::PushTracked(v, minimap))
    SqPlus::sq_plus_fatal("Push(): could not create INSTANCE (check registration name)");
  SquirrelObject value;
  // The object takes its own reference to the value on top of the stack, so it must attach before
  // the pop. The pop then leaves the stack as deep as it was found.
  value.AttachToStackObject(-1);
  sq_poptop(v);
  return value;
}

E3DCOLOR visuallog_color(int r, int g, int b)
{
  // Masking wraps out-of-range channels and does not clamp them: (300, 0, -1) gives 44, 0 and 255,
  // the colour 0xFF2C00FF.
  return E3DCOLOR(0xFF000000u + (unsigned(r) & 255) * 65536u + (unsigned(g) & 255) * 256u + (unsigned(b) & 255));
}

void register_gui_script_api()
{
  SquirrelObject game = get_or_create_script_table("game");
  Register(game, &start_gui_script, "startGuiScript");
  Register(game, &close_gui_script, "closeGuiScript");
  Register(game, &visuallog, "visuallog");
  Register(game, &play_movie_fn, "playMovie");
  SqPlus::SQClassDef<MinimapVisual>("MinimapVisual")
    .staticFuncVarArgs(&no_constructor, "constructor")
    .func(&minimap_transform, "transform")
    .func(&minimap_size, "getMinimapSize")
    .func(&minimap_texture_color, "setTextureColor")
    .func(&minimap_render_rect, "renderRect")
    .func(&minimap_picture_width, "getPictureWidth")
    .func(&minimap_picture_height, "getPictureHeight");
}
