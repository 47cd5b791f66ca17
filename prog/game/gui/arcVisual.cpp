// The arc band: 20 steps from minAngle, the last one a step short of maxAngle, end caps of the
// picture at both angles.
#include "effectVisuals.h"
#include "effectVisuals_local.h"
#include <guiLua/mvu_luaGuiCore.h>
#include <cmath>

// Draws a curved band inside the visual's rectangle as a mesh of inner and outer vertex pairs,
// then an optional picture at both ends, and offers its settings to Lua. The index list is fixed
// at construction, while the vertices are rebuilt on each render, so a setter only has to store
// its value. Scripts give angles in degrees; they are kept in radians.
ArcVisual::ArcVisual() : GuiClassVisual(CLSID_GuiVisual, "ArcVisual")
{
  // Even vertices are inner and odd ones outer, so k = 0 gives triangles 0,1,2 and 1,2,3, which
  // wind in opposite directions. The last k, 36, reaches vertex 39: 19 segments, 38 triangles, 114
  // indices.
  for (int k = 0, n = 0; k <= 36; k += 2)
    for (int t : {k, k + 1, k + 2, k + 1, k + 2, k + 3})
      indices[n++] = t;
}

ArcVisual::~ArcVisual() { gui_picture_ref_release(picture); }

void ArcVisual::setColor(int r, int g, int b, int a) { color = E3DCOLOR(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)); }

// Thickness is given for a screen 1280 wide: 10 becomes 15 at a width of 1920. It is scaled when
// set, so a later change of width does not alter it.
void ArcVisual::setThickness(float t) { thickness = t * StdGuiRender::screen_width() / 1280.f; }

void ArcVisual::buildBand()
{
  const float hw = rect.width / 2, hh = rect.height / 2;
  const float cx = rect.left + hw, cy = rect.top + hh;
  for (int i = 0; i < VERTEX_COUNT / 2; i++)
  {
    // From 0 to 180 degrees the step is 9 degrees, and i = 19 ends at 171.
    const float a = minAngle + float(i) * (maxAngle - minAngle) / 20.f;
    const float c = std::cos(a), s = std::sin(a);
    vertices[2 * i] = {cx + c * (hw - thickness), cy + s * (hh - thickness), color, 0, 0};
    vertices[2 * i + 1] = {cx + c * hw, cy + s * hh, color, 0, 0};
  }
}

// Gives the point half a thickness in from the outer edge, on the band's middle line. The
// picture's quad starts there and extends by half the thickness in +x and +y.
Point2 ArcVisual::capCorner(float angle) const
{
  const float s = thickness / 2, hw = rect.width / 2, hh = rect.height / 2;
  return {rect.left + hw + std::cos(angle) * (hw - s), rect.top + hh + std::sin(angle) * (hh - s)};
}

void ArcVisual::render(Event &event)
{
  StdGuiRender::set_texture(BAD_TEXTUREID);
  buildBand();
  StdGuiRender::render_faces(vertices, VERTEX_COUNT, indices, FACE_COUNT);
  if (picture.texture != BAD_TEXTUREID)
  {
    StdGuiRender::set_color(0xFFFFFFFFu);
    StdGuiRender::set_texture(picture.texture);
    const float s = thickness / 2;
    for (float a : {minAngle, maxAngle})
    {
      const Point2 p = capCorner(a);
      const Point2 *tc = picture.corners;
      // Corners run origin, +y, +x, then both, so picture.corners has to be in that same order.
      StdGuiRender::render_quad(p, Point2(p.x, p.y + s), Point2(p.x + s, p.y), Point2(p.x + s, p.y + s), tc[0], tc[1],
        tc[2], tc[3]);
    }
  }
  GuiVisual::render(event);
}

namespace
{
constexpr float degrees = 3.1415927f / 180.f;
int last(lua_State *L) { return lua_gettop(L); }
// The last argument; a call without one reads nothing.
bool last_number(lua_State *L, float &v)
{
  if (lua_gettop(L) < 1)
    return false;
  // Written only on this path; after a false return v is untouched, so callers must test the
  // result before using it.
  v = lua_gui_to_float(L, last(L));
  return true;
}

int arc_picture(ArcVisual &v, lua_State *L)
{
  // lua_isstring also accepts numbers, so a number is taken as a picture name in text form.
  if (lua_gettop(L) >= 1 && lua_isstring(L, last(L)))
    gui_picture_ref_set(lua_tostring(L, last(L)), v.picture);
  return 0;
}
int arc_color(ArcVisual &v, lua_State *L)
{
  v.setColor(lua_gui_to_int(L, 1), lua_gui_to_int(L, 2), lua_gui_to_int(L, 3), lua_gui_to_int(L, 4));
  return 0;
}
int arc_thickness(ArcVisual &v, lua_State *L)
{
  float t;
  if (last_number(L, t))
    v.setThickness(t);
  return 0;
}
int arc_min(ArcVisual &v, lua_State *L)
{
  float d;
  if (last_number(L, d))
    v.minAngle = d * degrees;
  return 0;
}
int arc_max(ArcVisual &v, lua_State *L)
{
  float d;
  if (last_number(L, d))
    v.maxAngle = d * degrees;
  return 0;
}

const LuaGuiMethod arc_methods[] = {{"setPicture", lua_gui_method<ArcVisual, arc_picture>},
  {"setColor", lua_gui_method<ArcVisual, arc_color>}, {"setThickness", lua_gui_method<ArcVisual, arc_thickness>},
  {"setMin", lua_gui_method<ArcVisual, arc_min>}, {"setMax", lua_gui_method<ArcVisual, arc_max>}, {nullptr, nullptr}};

// Converted to GuiVisual before it becomes a void pointer, so code receiving it must cast back to
// GuiVisual, not to ArcVisual.
void *new_arc(lua_State *) { return static_cast<GuiVisual *>(new ArcVisual); }
} // namespace

const LuaGuiClass arc_visual_lua_class = {"ArcVisual", "GuiVisual", new_arc, lua_gui_visual_destroy, arc_methods,
  lua_gui_visual_index, lua_gui_visual_newindex, lua_gui_visual_name, nullptr, nullptr};
