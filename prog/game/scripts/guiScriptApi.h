// Where the Squirrel game scripts meet the GUI: the functions of the table "game" that start and close
// the game GUI's script, write coloured lines on the screen and play a movie, and the script class
// MinimapVisual through which a game mode draws the minimap's track.
#pragma once
#include <math/mvu_math3d.h>
#include <sqplus/mvu_sqplus.h>

// The minimap visual of the game GUI as the scripts see it. Script values refer to it without owning
// it and are cut off when it goes: their methods then fail as "Invalid Instance Type".
class MinimapVisual
{
public:
  // The world point in the picture's coordinates; the visual widens its bounds of projected points.
  virtual Point3 transform(const Point3 &p) = 0;
  // Twice the visual's map radius.
  virtual float getMinimapSize() = 0;
  // The texture (empty: none) and colour of the quads drawn next.
  virtual void setTextureColor(const char *texture, const Color4 &color) = 0;
  // One quad, drawn only when all four corners lie between the visual's near and far planes.
  virtual void renderRect(const Point3 &p0, const Point3 &p1, const Point3 &p2, const Point3 &p3) = 0;
  // The picture's size in pixels.
  virtual float getPictureWidth() = 0;
  virtual float getPictureHeight() = 0;

protected:
  ~MinimapVisual() { SqPlus::forget_native_refs(this); }
};

// The game GUI scene's side (null: nothing). startGuiScript runs at the call (it stores the name and
// queues the scene's restart); closeGuiScript runs as a delayed action of the next work-cycle pass;
// callGuiLua is the native behind call_gui_lua.
struct GuiScriptHooks
{
  void (*startGuiScript)(const char *file);
  void (*closeGuiScript)();
  SQInteger (*callGuiLua)(HSQUIRRELVM v);
};
extern GuiScriptHooks gui_script_hooks;

// startGuiScript, closeGuiScript, visuallog and playMovie into "game" (made when missing), and the
// class MinimapVisual.
void register_gui_script_api();
// visuallog's colour: opaque, each channel the low 8 bits of its argument.
E3DCOLOR visuallog_color(int r, int g, int b);

// The script value of a minimap: a reference cut off when the visual goes (null for null).
SquirrelObject script_minimap(MinimapVisual *minimap);
