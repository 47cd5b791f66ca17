// Property reflection: a PropertiesAccess lists an object's properties by index, name and type,
// reads and writes them, nests (sub-accessors, arrays), loads them from a DataBlock and serves
// Lua's field reads and writes. The GUI core's accessors for nodes, visuals, rectangles, distances
// and child arrays are here; widgets extend them by numbering their properties after the base ones.
#pragma once
#include <generic/mvu_DObject.h>
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>

class DataBlock;
class GuiNode;
class GuiVisual;
class GuiDistance;
struct GuiRect;
struct lua_State;

enum
{
  PROPTYPE_NONE = 0,
  PROPTYPE_BOOL = 1,
  PROPTYPE_INT = 2,
  PROPTYPE_REAL = 3,
  PROPTYPE_POINT3 = 4,
  PROPTYPE_E3DCOLOR = 5,
  PROPTYPE_TEXT = 6,
  PROPTYPE_SUBPROP = 7,
};

class PropertiesAccess : public DObject
{
public:
  using LuaRoot = PropertiesAccess;
  explicit PropertiesAccess(void *target_object) : target(target_object) {}
  const char *getClassName() override { return "PropertiesAccess"; }

  virtual void *getTarget() { return target; }
  // The owner goes: the accessor (which Lua values may keep) no longer reaches it, nor do the
  // sub-accessors it made. Owners call it before their release.
  virtual void detach() { target = nullptr; }
  bool isDetached() const { return !target; }
  // Detaches and releases the owner's reference.
  static void releaseOwned(PropertiesAccess *&owned);
  virtual bool isArray() { return false; }
  virtual int getPropCount() = 0;
  // PROPTYPE_NONE and null outside the range.
  virtual int getPropType(int index) = 0;
  virtual const char *getPropName(int index) = 0;
  // Exact match over the names; -1 for none or a null name.
  virtual int getPropIndex(const char *name);

  virtual bool getBool(int) { return false; }
  virtual int getInt(int) { return 0; }
  virtual float getReal(int index) { return defaultGetReal(index); }
  virtual Point3 getPoint3(int) { return Point3(0, 0, 0); }
  virtual E3DCOLOR getColor(int index) { return defaultGetColor(index); }
  virtual const char *getText(int) { return ""; }
  // Borrowed; null when none.
  virtual PropertiesAccess *getSubProp(int) { return nullptr; }

  // The refusing setter that fills every setter an accessor does not write: changes nothing, false.
  template <class T>
  static bool rejectSet(int, const T &) { return false; }
  // False: refused (read-only or unknown).
  virtual bool setBool(int index, bool v) { return rejectSet(index, v); }
  virtual bool setInt(int index, int v) { return rejectSet(index, v); }
  virtual bool setReal(int index, float v) { return rejectSet(index, v); }
  virtual bool setPoint3(int index, const Point3 &v) { return rejectSet(index, v); }
  virtual bool setColor(int index, E3DCOLOR v) { return rejectSet(index, v); }
  virtual bool setText(int index, const char *v) { return rejectSet(index, v); }

  // Parameters through the setters of their types (others skipped), then every sub-block.
  virtual void loadFromBlk(const DataBlock &blk);
  // A SUBPROP of the block's name with an accessor loads the block; false otherwise.
  virtual bool loadSubBlock(const DataBlock &blk);

  // A value that holds a reference until it is collected, so it never outlives the accessor.
  virtual void pushToLua(lua_State *L);
  // Key at stack index 1: the count of values pushed (0: not a property of this accessor).
  virtual int luaIndex(lua_State *L);
  // Key at 1, value at 2: false when the key names no property; raises for a refused write.
  virtual bool luaNewIndex(lua_State *L);
  // What a SUBPROP read of this accessor gives Lua: the accessor itself by default.
  virtual void pushObject(lua_State *L) { pushToLua(L); }

  static float defaultGetReal(int) { return 0.f; }
  static E3DCOLOR defaultGetColor(int) { return E3DCOLOR(0u); }

protected:
  // The index a Lua key names (the array bounds errors raised here), -1 for none.
  virtual int luaKeyIndex(lua_State *L);
  // "__properties" and the five accessor functions: 1 when the key is one of them, else 0.
  int luaAccessorKey(lua_State *L);
  // A cached sub-accessor made on first request, holding one reference.
  static PropertiesAccess *cached(PropertiesAccess *&slot, PropertiesAccess *(*make)(void *), void *target);
  void *target;
};

// Every property is REAL: pixels, screenWidth, screenHeight, parentWidth, parentHeight, fontWidth,
// fontHeight.
class GuiDistancePropertiesAccess : public PropertiesAccess
{
public:
  explicit GuiDistancePropertiesAccess(GuiDistance *d) : PropertiesAccess(d) {}
  int getPropCount() override { return 7; }
  int getPropType(int index) override;
  const char *getPropName(int index) override;
  float getReal(int index) override;
  bool setReal(int index, float value) override;

private:
  float *field(int index);
};

// xOffset, yOffset, xSize, ySize (SUBPROP), alignX, alignY (INT -1/0/1), left, top, width, height
// (REAL, read-only).
class GuiRectPropertiesAccess : public PropertiesAccess
{
public:
  explicit GuiRectPropertiesAccess(GuiRect *r) : PropertiesAccess(r) {}
  int getPropCount() override { return 10; }
  int getPropType(int index) override;
  const char *getPropName(int index) override;
  int getInt(int index) override;
  float getReal(int index) override;
  bool setInt(int index, int value) override;
  PropertiesAccess *getSubProp(int index) override;

private:
  GuiRect &rect() { return *static_cast<GuiRect *>(target); }
};

// The shared part of the node and visual accessors: name, rect, parent, child, hidden.
class GuiTreePropertiesAccess : public PropertiesAccess
{
public:
  using PropertiesAccess::PropertiesAccess;
  ~GuiTreePropertiesAccess() override;
  void detach() override;
  int getPropCount() override { return 5; }
  int getPropType(int index) override;
  const char *getPropName(int index) override;
  const char *getText(int index) override;
  bool setText(int index, const char *text) override;
  PropertiesAccess *getSubProp(int index) override;

protected:
  virtual int &nameId() = 0;
  virtual GuiRect &rect() = 0;
  virtual PropertiesAccess *parentAccess() = 0;
  virtual PropertiesAccess *makeChildArray() = 0;
  PropertiesAccess *rectAccess = nullptr, *childAccess = nullptr;
};

// Node properties 0-7: name, rect, parent, child, hidden, pressed, hilited, grayed.
class GuiNodePropertiesAccess : public GuiTreePropertiesAccess
{
public:
  explicit GuiNodePropertiesAccess(GuiNode *node) : GuiTreePropertiesAccess(node) {}
  int getPropCount() override { return 8; }
  int getPropType(int index) override;
  const char *getPropName(int index) override;
  bool getBool(int index) override;
  bool setBool(int index, bool value) override;
  // Base sub-blocks, then "Node" and "Button" blocks become new children.
  bool loadSubBlock(const DataBlock &blk) override;
  void pushObject(lua_State *L) override;

protected:
  GuiNode *node() { return static_cast<GuiNode *>(target); }
  int &nameId() override;
  GuiRect &rect() override;
  PropertiesAccess *parentAccess() override;
  PropertiesAccess *makeChildArray() override;
};

class GuiVisualPropertiesAccess : public GuiTreePropertiesAccess
{
public:
  explicit GuiVisualPropertiesAccess(GuiVisual *visual) : GuiTreePropertiesAccess(visual) {}
  bool getBool(int index) override;
  bool setBool(int index, bool value) override;
  void pushObject(lua_State *L) override;

protected:
  GuiVisual *visual() { return static_cast<GuiVisual *>(target); }
  int &nameId() override;
  GuiRect &rect() override;
  PropertiesAccess *parentAccess() override;
  PropertiesAccess *makeChildArray() override;
};

// An array of elements that have accessors: count, elements SUBPROP without names, indices by a
// whole decimal name (0-based), and "count" in Lua.
class GuiArrayPropertiesAccess : public PropertiesAccess
{
public:
  explicit GuiArrayPropertiesAccess(DynArray *elements) : PropertiesAccess(elements) {}
  bool isArray() override { return true; }
  int getPropCount() override { return array().count; }
  int getPropType(int index) override;
  const char *getPropName(int) override { return nullptr; }
  int getPropIndex(const char *name) override;
  PropertiesAccess *getSubProp(int index) override;
  int luaIndex(lua_State *L) override;
  bool luaNewIndex(lua_State *L) override;

protected:
  DynArray &array() { return *static_cast<DynArray *>(target); }
  void *element(int index);
  virtual PropertiesAccess *elementAccess(void *element) = 0;
  int luaKeyIndex(lua_State *L) override;
};

class GuiNodeArrayPropertiesAccess : public GuiArrayPropertiesAccess
{
public:
  using GuiArrayPropertiesAccess::GuiArrayPropertiesAccess;

protected:
  PropertiesAccess *elementAccess(void *element) override;
};

// Over any DynArray of GuiVisual pointers (a visual's children, a list widget's items).
class GuiVisualArrayPropertiesAccess : public GuiArrayPropertiesAccess
{
public:
  using GuiArrayPropertiesAccess::GuiArrayPropertiesAccess;

protected:
  PropertiesAccess *elementAccess(void *element) override;
};

// The field "__properties" of the value at the index: null when nil, the accessor when it is one,
// else Lua's argument error naming "PropertiesAccess". The stack is left as it was.
PropertiesAccess *lua_get_properties_access(lua_State *L, int index);

// The node class that "Button" blocks create (the widgets register it); none: such blocks are
// skipped.
void set_gui_button_factory(GuiNode *(*make_button)());
