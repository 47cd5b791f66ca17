// GuiFXRenderVisual: an effect of the effects library shown inside the GUI, centred on the visual's
// rectangle under an orthographic projection of its own. Effects advance only through actAll, with
// the game's act steps; drawing never advances them.
#pragma once
#include <guiBase/mvu_stdGuiVisuals.h>
#include <string>

class BaseEffectObject;

class GuiFXRenderVisual : public GuiClassVisual
{
public:
  GuiFXRenderVisual() : GuiClassVisual(CLSID_GuiVisual, "GuiFXRenderVisual") {}
  ~GuiFXRenderVisual() override;
  void render(Event &event) override;

  // A clone of the named effect resource (none when there is no such resource); listed either way.
  void init(const char *name);
  void setFxOffset(float x, float y, float z);
  // Scales for an 800 x 600 screen, applied at the current GUI frame's logical size.
  void setFxScale(float sx, float sy, float sz);
  // axis "X", "Y" or "Z" in either case; any other leaves the matrix alone.
  void setFxRotateAngles(const char *axis, float degrees);
  void resetFxMatrix() { tm = TMatrix::IDENT; }
  void setFxLife(float life);
  // Every listed visual's effect, in list order.
  static void actAll(float dt);

  BaseEffectObject *effect = nullptr; // owned
  std::string effectName;
  TMatrix tm = TMatrix::IDENT; // the effect's placement about the rectangle's centre, in pixels

private:
  // M <- R * M: every column of the matrix, the translation included.
  template <class F>
  void transformColumns(F &&f)
  {
    for (Point3 &c : tm.col)
      c = f(c);
  }
};

// Draws the effect in its stages 0-2 at tm about the rectangle's centre (pixels, y up), the GUI frame
// ended around it and restarted at its logical size, every transform put back.
void render_gui_effect(BaseEffectObject &effect, const GuiRect &rect, const TMatrix &tm);

// The class under GuiVisual; after the core classes.
void lua_register_gui_fx_visual(lua_State *L);
