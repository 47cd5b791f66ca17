// The cursor's modes and their visuals, and the module "GUI"'s standard cursor.
#include <guiBase/mvu_guiCursor.h>
#include <3d/mvu_texMgr.h>
#include <guiBase/mvu_guiModules.h>
#include <guiBase/mvu_stdGuiVisuals.h>
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <nameMap/mvu_nameMap.h>

namespace
{
// Keeps the current cursor and, for each mode id given to it, the visual drawn in that mode.
// Setting a mode stores the id and looks up the index of its entry, and render() places that
// entry's visual at the pointer. Stored ids hold references in the GUI name map.
// install_gui_cursor() fills the hooks of the draw seam, through which the cursor is created,
// updated, drawn and destroyed.
GuiCursor *current_cursor = nullptr;

struct NormalName
{
  NormalName() : id(gui_name_map().addNameId("normal")) {}
  ~NormalName() { gui_name_map().delRef(id); }
  int id;
} normal_name;

void take_id(int id)
{
  // Negative ids hold no reference, so taking and giving them back must both skip the map.
  if (id >= 0)
    gui_name_map().addRef(id);
}

void give_id(int id)
{
  if (id >= 0)
    gui_name_map().delRef(id);
}
} // namespace

// Must stay below normal_name: statics of one source file are initialized in the order of their
// definitions.
int GUI_CURSOR_NORMAL = normal_name.id;

GuiCursor::~GuiCursor() { give_id(mode); }

void GuiCursor::setMode(int mode_id)
{
  // Taken before the old id is given back, so setting the current mode again doesn't drop its last
  // reference.
  take_id(mode_id);
  give_id(mode);
  mode = mode_id;
}

void GuiCursor::pushToLua(lua_State *L) { lua_gui_push(L, this, "GuiCursor"); }

StdGuiCursor::~StdGuiCursor()
{
  for (Mode &m : modes)
  {
    delete m.visual;
    give_id(m.id);
  }
}

int StdGuiCursor::find(int mode_id) const
{
  // The hidden mode has no entry, whatever a freed id's name may be.
  for (size_t i = 0; mode_id >= 0 && i < modes.size(); i++)
    if (same_gui_name(modes[i].id, mode_id))
      return int(i);
  return -1;
}

void StdGuiCursor::setMode(int mode_id)
{
  GuiCursor::setMode(mode_id);
  // An index into modes, or -1 for a mode without an entry, in which case render() draws nothing.
  current = find(mode_id);
}

bool StdGuiCursor::setPictureMode(int mode_id, float width, float height, float hot_x, float hot_y, const char *picture)
{
  auto *p = new StdGuiPictureVisual;
  p->rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
  // Moves the picture back so that its hot spot lies on the pointer: with hot_x 8 the left edge is
  // 8 pixels left of it.
  p->rect.xOffset.pixels = -hot_x;
  p->rect.yOffset.pixels = -hot_y;
  p->rect.xSize.pixels = width;
  p->rect.ySize.pixels = height;
  p->setPicture(picture);
  setModeVisual(mode_id, p);
  return true;
}

// Takes ownership of the visual, which is deleted when replaced or with the cursor. Null is
// allowed: the entry stays and draws nothing.
void StdGuiCursor::setModeVisual(int mode_id, GuiVisual *visual)
{
  int i = find(mode_id);
  if (i < 0)
  {
    take_id(mode_id);
    modes.push_back({mode_id, nullptr});
    i = int(modes.size()) - 1;
  }
  // Setting the same visual again must not delete it, as it is stored again below.
  if (modes[size_t(i)].visual != visual)
    delete modes[size_t(i)].visual;
  modes[size_t(i)].visual = visual;
  // The entry just added may belong to the mode already set, whose index was -1 until now.
  current = find(mode);
}

GuiVisual *StdGuiCursor::getModeVisual(int mode_id)
{
  const int i = find(mode_id);
  return i < 0 ? nullptr : modes[size_t(i)].visual;
}

void StdGuiCursor::render(const Point2 &pos, const GuiScreenInfo *screen)
{
  GuiVisual *v = current < 0 ? nullptr : modes[size_t(current)].visual;
  if (!v)
    return;
  GuiRect at;
  at.left = pos.x;
  at.top = pos.y;
  // The parent rectangle is a point without size, so the visual's offsets count from the pointer.
  at.width = at.height = 0;
  v->recalcRect(screen, &at);
  Event event(RENDER_GUI_NODE_EVENT, nullptr, false);
  v->render(event);
}

void StdGuiCursor::pushToLua(lua_State *L) { lua_gui_push<GuiCursor>(L, this, "StdGuiCursor"); }

GuiCursor *get_gui_cursor() { return current_cursor; }
void set_gui_cursor(GuiCursor *cursor) { current_cursor = cursor; }

namespace
{
StdGuiCursor *arrow_pending = nullptr;

void make_arrow(StdGuiCursor &c) { c.setPictureMode(GUI_CURSOR_NORMAL, 32, 32, 8, 8, "ui/arrowcur.dds"); }

// Where the module starts before the texture system, the arrow waits for the first draw in the mode
// "normal", unless a script gave that mode an entry (a visual or none) before.
void make_pending_arrow(GuiCursor &c)
{
  if (&c != arrow_pending || !same_gui_name(c.mode, GUI_CURSOR_NORMAL))
    return;
  // Cleared even if no arrow is made, so this decision is taken once.
  arrow_pending = nullptr;
  if (static_cast<StdGuiCursor &>(c).find(GUI_CURSOR_NORMAL) < 0)
    make_arrow(static_cast<StdGuiCursor &>(c));
}
} // namespace

void install_gui_cursor()
{
  gui_draw_seam.createCursor = [] {
    auto *cursor = new StdGuiCursor;
    set_gui_cursor(cursor);
    cursor->setMode(GUI_CURSOR_HIDDEN);
    if (texmgr_get_default_factory())
      make_arrow(*cursor);
    else
      arrow_pending = cursor;
  };
  gui_draw_seam.destroyCursor = [] {
    delete get_gui_cursor();
    set_gui_cursor(nullptr);
    // It may point to the cursor just deleted.
    arrow_pending = nullptr;
  };
  gui_draw_seam.actCursor = [](float dt) {
    if (GuiCursor *c = get_gui_cursor())
      c->act(dt);
  };
  gui_draw_seam.cursorVisible = [] { return get_gui_cursor() && get_gui_cursor()->isVisible(); };
  gui_draw_seam.renderCursor = [](const Point2 &pos, const GuiScreenInfo &screen) {
    if (GuiCursor *c = get_gui_cursor())
    {
      make_pending_arrow(*c);
      c->render(pos, &screen);
    }
  };
}
