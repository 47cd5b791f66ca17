// The table "console", the class BBox3 and the class DebugRender.
#include "gameScripts.h"
#include "sqAutoWrapper.h"

#include <3d/mvu_debug3d.h>
#include <bindSquirrel/mvu_sqBind.h>
#include <console/mvu_console.h>
#include <debugRender.h>
#include <sceneFog.h>

using SqPlus::SQClassDef;

namespace
{
bool console_command(const char *line) { return console::command(line); }

Point3 bbox_center(BBox3 &b) { return (b.lim[0] + b.lim[1]) * 0.5f; }
Point3 bbox_width(BBox3 &b) { return b.lim[1] - b.lim[0]; }

// The native side of a DebugRender instance: drawn with the debug-render group "script".
class ScriptDebugRender final : public DebugRenderObject, public SqAutoWrapper
{
public:
  // The script's debugRender is looked up once, here, and may be missing. Without a registry the
  // object is simply not added to one.
  explicit ScriptDebugRender(HSQUIRRELVM v) : DebugRenderObject("script"), SqAutoWrapper(v, HOLD_INSTANCE)
  {
    debugRenderFn = getMember("debugRender");
    if (DebugRenderRegistry *registry = get_debug_render_registry())
      registry->add(this);
  }
  ~ScriptDebugRender() override
  {
    // The registry was given a pointer to this object, so it is taken out before the object goes.
    if (DebugRenderRegistry *registry = get_debug_render_registry())
      registry->remove(this);
  }

  void render() override
  {
    if (!debugRenderFn.IsNull())
      SquirrelFunction<void>(getInstance(), debugRenderFn)();
    // The script may have called setTm while drawing. Going back to the identity keeps its matrix
    // from moving lines that are drawn later.
    set_cached_debug_lines_tm(TMatrix::IDENT);
  }

  void setTm(const TMatrix &tm) { set_cached_debug_lines_tm(tm); }
  void setColor(const Color4 &c) { color = script_color_to_e3d(c); }
  void drawLine(const Point3 &from, const Point3 &to) { draw_cached_debug_line(from, to, color); }
  void drawSphere(const Point3 &c, float r) { draw_cached_debug_sphere(c, r, color, 24); }
  void drawBox(const Point3 &lo, const Point3 &hi)
  {
    // The corners are used as given, without sorting lo and hi.
    BBox3 box;
    box.lim[0] = lo;
    box.lim[1] = hi;
    draw_cached_debug_box(box, color);
  }

  static SQInteger construct(HSQUIRRELVM v)
  {
    ScriptDebugRender *self = new ScriptDebugRender(v);
    // Binding comes before callPostConstruct, so script code reached from there finds the native
    // object already attached.
    bind(v, self);
    self->callPostConstruct();
    return 0;
  }

private:
  E3DCOLOR color{0xFFFFFFFFu}; // white until the first setColor
  SquirrelObject debugRenderFn;
};
} // namespace

E3DCOLOR script_color_to_e3d(const Color4 &c)
{
  // Alpha goes in the top byte, then red, green and blue: channel bytes 255, 16, 32, 48 give
  // 0xFF102030. The casts come before the shifts because a byte would be promoted to a signed int,
  // and alpha shifted by 24 could reach its sign bit.
  return E3DCOLOR(uint32_t(fog_channel_byte(c.a)) << 24 | uint32_t(fog_channel_byte(c.r)) << 16 |
                  uint32_t(fog_channel_byte(c.g)) << 8 | fog_channel_byte(c.b));
}

void register_console_and_bbox()
{
  // A new table is stored under "console", replacing any earlier value of that root key.
  SquirrelObject console_table = SquirrelVM::CreateTable();
  SquirrelVM::GetRootTable().SetValue("console", console_table);
  SqPlus::Register(console_table, &console_command, "command");
  SQClassDef<BBox3>("BBox3").func(&bbox_center, "center").func(&bbox_width, "width");
}

void register_debug_render_class()
{
  SQClassDef<ScriptDebugRender>("DebugRender")
    .staticFuncVarArgs(&ScriptDebugRender::construct, "constructor")
    .func(&ScriptDebugRender::setTm, "setTm")
    .func(&ScriptDebugRender::setColor, "setColor")
    .func(&ScriptDebugRender::drawLine, "drawLine")
    .func(&ScriptDebugRender::drawSphere, "drawSphere")
    .func(&ScriptDebugRender::drawBox, "drawBox");
}
