// GuiConsoleList: the console's output lines, their properties, their Lua class and the renderer
// "StdConsoleList" that draws them clipped to the node.
#include "guiNames_local.h"
#include <guiLua/mvu_guiConsole.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <memory/mvu_mem.h>
#include <string.h>

// Stores the console's text lines, offers them to Lua and as properties, and draws them from the
// bottom up. Changes to the text, font, spacing or scroll mark the list dirty, and the renderer
// calls layout, which then works out the content height and limits the scroll before anything is
// drawn. Lines are owned copies from string_allocator, with null standing for an empty line.
// lua_register_gui_console_list must run on a Lua state before its scripts can create the list.
static StaticNameIds console_class_ids(event_handler_class_name_map());
int CLSID_GuiConsoleList = console_class_ids.add("CLSID_GuiConsoleList");

namespace
{
// The text need not end at length, so a piece can be cut from the middle of a string.
char *copy_piece(const char *text, int length)
{
  char *s = static_cast<char *>(string_allocator->alloc(length + 1));
  memcpy(s, text, length);
  s[length] = 0;
  return s;
}

// Properties 8-12 after the node's own.
class GuiConsoleListPropertiesAccess final : public GuiNodePropertiesAccess
{
public:
  explicit GuiConsoleListPropertiesAccess(GuiConsoleList *list) : GuiNodePropertiesAccess(list) {}
  // Indices 0 to 7 belong to the node and 8 to 12 to the list; index 10, for example, reads entry
  // 2 of the tables below.
  int getPropCount() override { return 13; }
  int getPropType(int index) override
  {
    static const int types[5] = {PROPTYPE_E3DCOLOR, PROPTYPE_TEXT, PROPTYPE_REAL, PROPTYPE_REAL, PROPTYPE_REAL};
    return index >= 8 && index < 13 ? types[index - 8] : GuiNodePropertiesAccess::getPropType(index);
  }
  const char *getPropName(int index) override
  {
    static const char *const names[5] = {"textColor", "font", "borderX", "borderY", "textSpacing"};
    return index >= 8 && index < 13 ? names[index - 8] : GuiNodePropertiesAccess::getPropName(index);
  }
  E3DCOLOR getColor(int index) override { return index == 8 && list() ? list()->textColor : GuiNodePropertiesAccess::getColor(index); }
  bool setColor(int index, E3DCOLOR c) override
  {
    if (index != 8 || !list())
      return GuiNodePropertiesAccess::setColor(index, c);
    list()->textColor = c;
    return true;
  }
  const char *getText(int index) override
  {
    if (index != 9 || !list())
      return GuiNodePropertiesAccess::getText(index);
    const char *name = StdGuiRender::get_font_name(list()->font);
    return name ? name : "";
  }
  // The font is held as an id and shown by name. A name that is not found selects font 0.
  bool setText(int index, const char *text) override
  {
    if (index != 9 || !list())
      return GuiNodePropertiesAccess::setText(index, text);
    int id = StdGuiRender::get_font_id(text);
    if (id < 0)
      id = 0;
    // Another font may have another cell height, which changes the content height.
    if (id != list()->font)
      list()->dirty = true;
    list()->font = id;
    return true;
  }
  float getReal(int index) override
  {
    if (float *f = real(index))
      return *f;
    return GuiNodePropertiesAccess::getReal(index);
  }
  bool setReal(int index, float value) override
  {
    float *f = real(index);
    if (!f)
      return GuiNodePropertiesAccess::setReal(index, value);
    // Index 12 is the spacing, which goes into the content height.
    if (index == 12 && *f != value)
      list()->dirty = true;
    *f = value;
    return true;
  }

private:
  GuiConsoleList *list() { return static_cast<GuiConsoleList *>(node()); }
  // Null for an index that is not one of the list's numbers, which sends the caller on to the
  // node's own properties.
  float *real(int index)
  {
    GuiConsoleList *l = list();
    if (!l)
      return nullptr;
    switch (index)
    {
      case 10: return &l->borderX;
      case 11: return &l->borderY;
      case 12: return &l->textSpacing;
      default: return nullptr;
    }
  }
};

// The half-transparent dark-blue box behind the lines, over the whole node.
class ConsoleBackVisual final : public GuiVisual
{
public:
  ConsoleBackVisual()
  {
    rect.xSize.parentWidth = 100;
    rect.ySize.parentHeight = 100;
  }
  void render(Event &event) override
  {
    if (isHidden())
      return;
    StdGuiRender::render_box(rect.left, rect.top, rect.left + rect.width, rect.top + rect.height, E3DCOLOR(0x800A1E40u),
      E3DCOLOR(0xC8808080u), 1.f);
    GuiVisual::render(event);
  }
};

class StdConsoleList final : public GuiRenderer
{
public:
  StdConsoleList() { backVisual = new ConsoleBackVisual; }
  const char *getClassName() override { return "StdConsoleList"; }
  void render(GuiNode &node, Event &event) override
  {
    // The renderer can be set by name on any node, so the type is checked before the list's fields
    // are used.
    GuiConsoleList &list = gui_rtti_cast<GuiConsoleList>(node, CLSID_GuiConsoleList, "GuiConsoleList");
    backVisual->recalcRect(node.screen, &node.rect);
    backVisual->render(event);
    if (node.backVisual)
      node.backVisual->render(event);
    node.recalcLayout();
    // Must come before scroll is read below, since scrollUp and scrollDown leave it unlimited.
    list.layout();
    StdGuiRender::set_color(list.textColor);
    StdGuiRender::set_font(list.font, 0);
    const GuiRect &r = node.rect;
    BBox2 clip;
    // The text area is the node less its borders on all four sides; lines partly outside are cut
    // there.
    clip.lim[0] = Point2(r.left + list.borderX, r.top + list.borderY);
    clip.lim[1] = Point2(r.left + r.width - list.borderX, r.top + r.height - list.borderY);
    StdGuiRender::normalize_viewport_rect(clip);
    StdGuiRender::set_viewport(clip);
    // The same line height that layout uses, so the scroll limit matches what is drawn.
    const float step = StdGuiRender::get_font_cell_size(list.font).y + list.textSpacing;
    // With top 0, height 200, borderY 5 and no scroll, the newest line sits at 190 and with a step
    // of 20 the one before at 170. A scroll of 40 moves the newest to 230, below the clip, and
    // brings older lines into view.
    float baseline = r.top + r.height - 2 * list.borderY + list.scroll;
    // The baseline moves in the loop header, so an empty line draws nothing but still takes its
    // space.
    for (int i = list.count() - 1; i >= 0; i--, baseline -= step)
      if (*list.item(i))
      {
        StdGuiRender::goto_xy(Point2(r.left + list.borderX, baseline));
        StdGuiRender::draw_str(list.item(i));
      }
    // Restored before the front visual, which is not to be clipped to the text area.
    StdGuiRender::restore_viewport();
    if (node.frontVisual)
      node.frontVisual->render(event);
  }
};

int list_push_item(GuiConsoleList &l, lua_State *L)
{
  // Raises a Lua error if the argument is neither a string nor a number. The list has already been
  // taken from the call and arrives as l.
  l.pushItem(luaL_checkstring(L, 1));
  return 0;
}
int list_remove_item(GuiConsoleList &l, lua_State *)
{
  l.removeItem();
  return 0;
}
int list_clear_all(GuiConsoleList &l, lua_State *)
{
  l.clearAll();
  return 0;
}
int list_scroll_up(GuiConsoleList &l, lua_State *L)
{
  l.scrollUp(float(luaL_checknumber(L, 1)));
  return 0;
}
int list_scroll_down(GuiConsoleList &l, lua_State *L)
{
  l.scrollDown(float(luaL_checknumber(L, 1)));
  return 0;
}

// The null pair marks the end of the table.
const LuaGuiMethod console_list_methods[] = {{"pushItem", lua_gui_method<GuiConsoleList, list_push_item>},
  {"removeItem", lua_gui_method<GuiConsoleList, list_remove_item>}, {"clearAll", lua_gui_method<GuiConsoleList, list_clear_all>},
  {"scrollUp", lua_gui_method<GuiConsoleList, list_scroll_up>},
  {"scrollDown", lua_gui_method<GuiConsoleList, list_scroll_down>}, {nullptr, nullptr}};

// Lua keeps a void pointer, so it is made from the EventHandlerNode base, the same type pushToLua
// uses.
void *new_console_list(lua_State *) { return static_cast<EventHandlerNode *>(new GuiConsoleList); }

const LuaGuiClass lua_gui_console_list_class = {"GuiConsoleList", "GuiNode", new_console_list, lua_gui_node_destroy,
  console_list_methods, lua_gui_node_index, lua_gui_node_newindex, lua_gui_node_name, nullptr, nullptr};
} // namespace

GuiConsoleList::~GuiConsoleList() { clearAll(); }

bool GuiConsoleList::isSubOf(int class_id) { return same_class_id(class_id, CLSID_GuiConsoleList) || GuiNode::isSubOf(class_id); }

void GuiConsoleList::getClassId(int &class_id)
{
  event_handler_class_name_map().addRef(CLSID_GuiConsoleList);
  class_id = CLSID_GuiConsoleList;
}

void GuiConsoleList::pushToLua(lua_State *L) { lua_gui_push<EventHandlerNode>(L, this, "GuiConsoleList"); }

// Made on first use and kept; the reference added here is the list's own.
PropertiesAccess *GuiConsoleList::getPropertiesAccess()
{
  if (!properties)
  {
    properties = new GuiConsoleListPropertiesAccess(this);
    properties->addRef();
  }
  return properties;
}

// An empty line is stored as null and needs no allocation.
void GuiConsoleList::appendLine(const char *text, int length) { items.append(length ? copy_piece(text, length) : nullptr); }

// Needs at least one line in the list.
void GuiConsoleList::extendNewest(const char *text, int length)
{
  if (!length)
    return;
  // A reference to the array slot, so the assignment at the end replaces the stored pointer.
  char *&newest = items[items.size() - 1];
  const int old = newest ? int(strlen(newest)) : 0;
  char *joined = static_cast<char *>(string_allocator->alloc(old + length + 1));
  memcpy(joined, newest ? newest : "", old);
  memcpy(joined + old, text, length);
  joined[old + length] = 0;
  // Freed after its characters have been copied into the joined line.
  string_allocator->free(newest);
  newest = joined;
}

// Text continues the newest line until a line feed starts another. With "ab" in the list, "cd\nef"
// gives "abcd" and "ef". A text ending in a line feed leaves an empty last line, which the next
// call fills.
void GuiConsoleList::pushItem(const char *text)
{
  if (!text)
    text = "";
  for (bool first = true;; first = false)
  {
    const char *lf = strchr(text, '\n');
    int length = lf ? int(lf - text) : int(strlen(text));
    // The limit holds for each piece; what lies beyond it up to the next line feed is dropped.
    if (length > MAX_PIECE)
      length = MAX_PIECE;
    if (first && items.size())
      extendNewest(text, length);
    else
      appendLine(text, length);
    if (!lf)
      break;
    text = lf + 1;
  }
  // New text brings the view back to the newest line.
  scroll = 0;
  dirty = true;
}

// Removes the oldest line, the one at index 0; an empty list stays as it is.
void GuiConsoleList::removeItem()
{
  if (items.size())
  {
    string_allocator->free(items[0]);
    items.erase(0);
  }
  dirty = true;
}

void GuiConsoleList::clearAll()
{
  for (char *s : items)
    string_allocator->free(s);
  items.clear();
  // Gives the array's own storage back too, after the strings.
  dyn_array_free(&items);
  dirty = true;
}

// Positive pixels bring older lines into view. No limit is applied here; layout does that before
// the next drawing.
void GuiConsoleList::scrollUp(float pixels)
{
  if (pixels != 0)
    scroll += pixels, dirty = true;
}

void GuiConsoleList::scrollDown(float pixels)
{
  if (pixels != 0)
    scroll -= pixels, dirty = true;
}

// Each entry becomes one line as it is, without the splitting and cutting of pushItem. The old
// lines are freed first, so the argument must not share strings with this list.
void GuiConsoleList::setItems(const ConsoleStrList &lines)
{
  clearAll();
  for (const char *line : lines)
    appendLine(line ? line : "", line ? int(strlen(line)) : 0);
  scroll = 0;
  dirty = true;
}

void GuiConsoleList::layout()
{
  if (!dirty)
    return;
  dirty = false;
  const float ascent = StdGuiRender::get_font_cell_size(font).y;
  // The spacing lies between lines, so there is one less than lines: 10 lines of height 18 with
  // spacing 2 give 10 * 20 - 2 = 198.
  contentHeight = items.size() ? items.size() * (ascent + textSpacing) - textSpacing : 0;
  const float inner = rect.height - 2 * borderY;
  // Content that fits does not scroll. Otherwise the limit is the part that does not fit: 198 in
  // an inner height of 90 allows up to 108.
  if (contentHeight < inner)
    scroll = 0;
  else if (scroll > contentHeight - inner)
    scroll = contentHeight - inner;
  if (scroll < 0)
    scroll = 0;
}

void lua_register_gui_console_list(lua_State *L)
{
  // The class is registered for each Lua state, while the renderer is shared, so a second state
  // finds it by name and adds no other.
  lua_register_gui_class(L, lua_gui_console_list_class);
  static int renderer_name = gui_name_map().addNameId("StdConsoleList");
  if (!get_gui_renderer(renderer_name))
    add_gui_renderer(renderer_name, new StdConsoleList);
}
