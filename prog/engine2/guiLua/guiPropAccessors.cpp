// The GUI core's accessors: distances, rectangles, nodes, visuals and their child arrays.
#include "guiNames_local.h"
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <dataBlock/mvu_dataBlock.h>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{
// Gives GUI objects numbered, typed properties that Lua and data blocks reach by name. An index
// selects the same property in the type, name, get and set functions of an accessor, so their
// tables have to stay in step. Nodes and visuals share the tree accessor and supply only their
// name, rectangle, parent and child array. Accessors for a rectangle and a child array are made on
// first use and kept, and they point into the live object, so detach() has to reach them too.
const char *name_at(const char *const *names, int count, int index) { return index >= 0 && index < count ? names[index] : nullptr; }

const char *const distance_names[] = {"pixels", "screenWidth", "screenHeight", "parentWidth", "parentHeight", "fontWidth", "fontHeight"};
const char *const rect_names[] = {"xOffset", "yOffset", "xSize", "ySize", "alignX", "alignY", "left", "top", "width", "height"};
// Visuals use the first five names, nodes all eight. The last four stand in the order of the
// node's flag bits.
const char *const tree_names[] = {"name", "rect", "parent", "child", "hidden", "pressed", "hilited", "grayed"};

// While this is null, loadSubBlock() refuses "Button" blocks.
GuiNode *(*button_factory)() = nullptr;
} // namespace

void set_gui_button_factory(GuiNode *(*make_button)()) { button_factory = make_button; }

// Distances.
int GuiDistancePropertiesAccess::getPropType(int index) { return index >= 0 && index < 7 ? PROPTYPE_REAL : PROPTYPE_NONE; }
const char *GuiDistancePropertiesAccess::getPropName(int index) { return name_at(distance_names, 7, index); }

float *GuiDistancePropertiesAccess::field(int index)
{
  GuiDistance &d = *static_cast<GuiDistance *>(target);
  // Same order as distance_names; an index outside 0 to 6 gives null, which reads as 0 and makes a
  // write return false.
  float *fields[] = {&d.pixels, &d.screenWidth, &d.screenHeight, &d.parentWidth, &d.parentHeight, &d.fontWidth, &d.fontHeight};
  return index >= 0 && index < 7 ? fields[index] : nullptr;
}

float GuiDistancePropertiesAccess::getReal(int index)
{
  float *f = field(index);
  return f ? *f : 0.f;
}

bool GuiDistancePropertiesAccess::setReal(int index, float value)
{
  float *f = field(index);
  if (f)
    *f = value;
  return f != nullptr;
}

// Rectangles.
int GuiRectPropertiesAccess::getPropType(int index)
{
  if (index < 0 || index >= 10)
    return PROPTYPE_NONE;
  // 0 to 3 are the distances, 4 and 5 the alignments, 6 to 9 the computed left, top, width and
  // height.
  return index < 4 ? PROPTYPE_SUBPROP : index < 6 ? PROPTYPE_INT : PROPTYPE_REAL;
}

const char *GuiRectPropertiesAccess::getPropName(int index) { return name_at(rect_names, 10, index); }

int GuiRectPropertiesAccess::getInt(int index)
{
  int x = rect().align & GUI_ALIGN_X_MASK, y = rect().align & GUI_ALIGN_Y_MASK;
  // Alignment is shown as a sign: -1 for left or top, 0 for centred, 1 for right or bottom.
  if (index == 4)
    return x == GUI_ALIGN_LEFT ? -1 : x == GUI_ALIGN_RIGHT ? 1 : 0;
  if (index == 5)
    return y == GUI_ALIGN_TOP ? -1 : y == GUI_ALIGN_BOTTOM ? 1 : 0;
  return 0;
}

bool GuiRectPropertiesAccess::setInt(int index, int value)
{
  int &align = rect().align;
  // Only the sign of the value counts, so 7 is stored as right and reads back as 1. The mask
  // leaves the vertical bits alone.
  if (index == 4)
    align = (align & ~GUI_ALIGN_X_MASK) | (value < 0 ? GUI_ALIGN_LEFT : value > 0 ? GUI_ALIGN_RIGHT : GUI_ALIGN_CENTER_X);
  else if (index == 5)
    align = (align & ~GUI_ALIGN_Y_MASK) | (value < 0 ? GUI_ALIGN_TOP : value > 0 ? GUI_ALIGN_BOTTOM : GUI_ALIGN_CENTER_Y);
  else
    return false;
  return true;
}

float GuiRectPropertiesAccess::getReal(int index)
{
  const GuiRect &r = rect();
  // These are the results of the last recalc(), so they do not follow a changed distance until the
  // next layout.
  const float values[] = {r.left, r.top, r.width, r.height};
  return index >= 6 && index < 10 ? values[index - 6] : 0.f;
}

PropertiesAccess *GuiRectPropertiesAccess::getSubProp(int index)
{
  GuiDistance *d[] = {&rect().xOffset, &rect().yOffset, &rect().xSize, &rect().ySize};
  return index >= 0 && index < 4 ? d[index]->getPropertiesAccess() : nullptr;
}

// The shared part of nodes and visuals.
GuiTreePropertiesAccess::~GuiTreePropertiesAccess()
{
  // Gives back the references taken in getSubProp(); an accessor that somebody else still holds
  // lives on.
  if (rectAccess)
    rectAccess->delRef();
  if (childAccess)
    childAccess->delRef();
}

void GuiTreePropertiesAccess::detach()
{
  // The sub-accessors point into the same node or visual, so they have to let go of it as well.
  // They may outlive it when others hold references.
  if (rectAccess)
    rectAccess->detach();
  if (childAccess)
    childAccess->detach();
  PropertiesAccess::detach();
}

int GuiTreePropertiesAccess::getPropType(int index)
{
  const int types[] = {PROPTYPE_TEXT, PROPTYPE_SUBPROP, PROPTYPE_SUBPROP, PROPTYPE_SUBPROP, PROPTYPE_BOOL};
  return index >= 0 && index < 5 ? types[index] : PROPTYPE_NONE;
}

const char *GuiTreePropertiesAccess::getPropName(int index) { return name_at(tree_names, 5, index); }

const char *GuiTreePropertiesAccess::getText(int index) { return index == 0 ? gui_name_text(nameId()) : ""; }

bool GuiTreePropertiesAccess::setText(int index, const char *text)
{
  if (index != 0)
    return false;
  // A reference into the node or visual itself, so assigning to it below renames the object.
  int &id = nameId();
  // Taken before the old id is released, so giving an object its present name keeps that name
  // alive.
  int fresh = gui_name_map().addNameId(text);
  if (id >= 0)
    gui_name_map().delRef(id);
  id = fresh;
  return true;
}

PropertiesAccess *GuiTreePropertiesAccess::getSubProp(int index)
{
  switch (index)
  {
    case 1:
      if (!rectAccess)
      {
        rectAccess = new GuiRectPropertiesAccess(&rect());
        rectAccess->addRef();
      }
      return rectAccess;
    // Not cached like the other two, because an object can move to another parent; null at the
    // root.
    case 2: return parentAccess();
    case 3:
      if (!childAccess)
      {
        childAccess = makeChildArray();
        childAccess->addRef();
      }
      return childAccess;
    default: return nullptr;
  }
}

// Nodes.
int GuiNodePropertiesAccess::getPropType(int index)
{
  // Adds the three node-only flags; index 4, hidden, already comes from the shared part.
  return index >= 5 && index < 8 ? PROPTYPE_BOOL : GuiTreePropertiesAccess::getPropType(index);
}

const char *GuiNodePropertiesAccess::getPropName(int index) { return name_at(tree_names, 8, index); }

// Index 4 gives bit 1, 5 gives 2, 6 gives 4 and 7 gives 8. Other indices give 0, which reads as
// false and makes setBool() refuse.
static int node_flag_of(int index) { return index >= 4 && index < 8 ? 1 << (index - 4) : 0; }

bool GuiNodePropertiesAccess::getBool(int index) { return node()->flags & node_flag_of(index); }

bool GuiNodePropertiesAccess::setBool(int index, bool value)
{
  int flag = node_flag_of(index);
  if (!flag)
    return false;
  node()->flags = value ? node()->flags | flag : node()->flags & ~flag;
  return true;
}

int &GuiNodePropertiesAccess::nameId() { return node()->name; }
GuiRect &GuiNodePropertiesAccess::rect() { return node()->rect; }
PropertiesAccess *GuiNodePropertiesAccess::parentAccess() { return node()->parent ? node()->parent->getPropertiesAccess() : nullptr; }
// The accessor gets the address of the list, not a copy, so it follows children as they come and
// go.
PropertiesAccess *GuiNodePropertiesAccess::makeChildArray() { return new GuiNodeArrayPropertiesAccess(&node()->children); }

void GuiNodePropertiesAccess::pushObject(lua_State *L)
{
  if (GuiNode *n = node())
    n->pushToLua(L);
  else
    lua_pushnil(L);
}

bool GuiNodePropertiesAccess::loadSubBlock(const DataBlock &blk)
{
  // The shared part gets the first chance; only blocks it declines are tried as new children.
  if (GuiTreePropertiesAccess::loadSubBlock(blk))
    return true;
  GuiNode *target_node = node();
  const char *block = block_name_text(blk);
  bool is_node = strcmp(block, "Node") == 0, is_button = strcmp(block, "Button") == 0;
  if (!target_node || !(is_node || (is_button && button_factory)))
    return false;
  GuiNode *child = is_node ? new GuiNode(0, 0, 5) : button_factory();
  child->initControlHandlers();
  // Attached before loading, so the child already has its parent and screen when its properties
  // arrive.
  target_node->addChild(child);
  GlobalNameMap &names = gui_name_map();
  // These ids carry references only for the two lookups, so they are released afterwards and not
  // before.
  int renderer_name = names.addNameId(is_node ? "StdBox" : "StdButton"), hittester_name = names.addNameId("SolidBox");
  // When nothing is registered under the name, the child gets a null renderer and draws itself in
  // GuiNode::onEvent().
  child->setRenderer(get_gui_renderer_instance(renderer_name, *child));
  child->setHittester(get_gui_hittester_instance(hittester_name, *child));
  names.delRef(renderer_name);
  names.delRef(hittester_name);
  // Loaded after the default renderer and hit tester are set, so the block has the last word.
  child->getPropertiesAccess()->loadFromBlk(blk);
  return true;
}

// Visuals.
bool GuiVisualPropertiesAccess::getBool(int index) { return index == 4 && (visual()->flags & GuiVisual::FLAG_HIDDEN); }

bool GuiVisualPropertiesAccess::setBool(int index, bool value)
{
  if (index != 4)
    return false;
  // Goes through setVisible() rather than setting the bit, and the sense is inverted: hidden true
  // means visible false.
  visual()->setVisible(!value);
  return true;
}

int &GuiVisualPropertiesAccess::nameId() { return visual()->name; }
GuiRect &GuiVisualPropertiesAccess::rect() { return visual()->rect; }
PropertiesAccess *GuiVisualPropertiesAccess::parentAccess() { return visual()->parent ? visual()->parent->getPropertiesAccess() : nullptr; }
PropertiesAccess *GuiVisualPropertiesAccess::makeChildArray() { return new GuiVisualArrayPropertiesAccess(&visual()->children); }

void GuiVisualPropertiesAccess::pushObject(lua_State *L)
{
  if (GuiVisual *v = visual())
    v->pushToLua(L);
  else
    lua_pushnil(L);
}

// Arrays.
int GuiArrayPropertiesAccess::getPropType(int index) { return index >= 0 && index < array().count ? PROPTYPE_SUBPROP : PROPTYPE_NONE; }

// Only a whole decimal number names an element.
int GuiArrayPropertiesAccess::getPropIndex(const char *name)
{
  if (!name || !*name)
    return -1;
  // Signs, spaces and points are refused, so "-1" and "1.5" fail while "007" gives 7.
  for (const char *c = name; *c; c++)
    if (!isdigit((unsigned char)*c))
      return -1;
  long v = strtol(name, nullptr, 10);
  // strtol() clamps a number that is too long to the largest long, which this bound rejects. The
  // result is not compared with the count; element() does that.
  return v >= 0 && v < 0x7fffffff ? int(v) : -1;
}

void *GuiArrayPropertiesAccess::element(int index)
{
  return index >= 0 && index < array().count ? static_cast<void **>(array().data)[index] : nullptr;
}

PropertiesAccess *GuiArrayPropertiesAccess::getSubProp(int index)
{
  void *e = element(index);
  // A slot can be null while its owner is being destroyed, so an index in range may still yield no
  // accessor.
  return e ? elementAccess(e) : nullptr;
}

// The element arrives as void pointer, so the cast has to match the element type of the array
// given to makeChildArray()'s accessor.
PropertiesAccess *GuiNodeArrayPropertiesAccess::elementAccess(void *e) { return static_cast<GuiNode *>(e)->getPropertiesAccess(); }
PropertiesAccess *GuiVisualArrayPropertiesAccess::elementAccess(void *e) { return static_cast<GuiVisual *>(e)->getPropertiesAccess(); }

// Lua counts elements from 1; a key that is no number reads as 0 and fails the bounds.
int GuiArrayPropertiesAccess::luaKeyIndex(lua_State *L)
{
  int key = lua_gui_to_int(L, 1), count = array().count;
  // luaL_error() does not return. With three elements, keys 1 to 3 give 0 to 2, while 0 and 4
  // raise the error.
  if (count == 0)
    luaL_error(L, "array index '%d' out of bounds <empty array>!", key);
  if (key < 1 || key > count)
    luaL_error(L, "array index '%d' out of bounds [1..%d]!", key, count);
  return key - 1;
}

// The type is tested first, because lua_tostring() would turn a number key into a string in place
// and return null for other types.
static bool is_count_key(lua_State *L) { return lua_type(L, 1) == LUA_TSTRING && strcmp(lua_tostring(L, 1), "count") == 0; }

int GuiArrayPropertiesAccess::luaIndex(lua_State *L)
{
  // The count is answered before accessor keys and elements, so it takes precedence over both.
  if (is_count_key(L))
  {
    lua_gui_push_float(L, float(array().count));
    return 1;
  }
  // The accessor's own keys stay readable on arrays, so the accessor functions work on them.
  if (int pushed = luaAccessorKey(L))
    return pushed;
  return PropertiesAccess::luaIndex(L);
}

bool GuiArrayPropertiesAccess::luaNewIndex(lua_State *L)
{
  // The count follows from the array, so it can be read but not assigned.
  if (is_count_key(L))
    luaL_error(L, "cannot assign to this field!");
  return PropertiesAccess::luaNewIndex(L);
}
